#!/usr/bin/env python3
"""make_tree.py CORPUS OUT: the benchmark's tree, 5,000 files in 50 folders cut from the corpus.

Sizes run from 100 B to 100 KB (about 120 MB in all); names, bytes and times are the same on
every run, so that every run archives the same thing.
"""
import os
import random
import sys

FOLDERS = 50
FILES_PER_FOLDER = 100
EXTENSIONS = [".TXT", ".DAT", ".HTM", ".BIN", ".DOC"]


def main():
    corpus_dir, out = sys.argv[1], sys.argv[2]
    corpus = b"".join(open(os.path.join(corpus_dir, n), "rb").read()
                      for n in sorted(os.listdir(corpus_dir)) if not n.startswith("."))
    rng = random.Random(20)
    base_time = 1262347200  # 2010-01-01 12:00 UTC, even seconds for DOS times
    total = 0
    for d in range(FOLDERS):
        folder = os.path.join(out, "DIR%02d" % d)
        os.makedirs(folder, exist_ok=True)
        for f in range(FILES_PER_FOLDER):
            size = 100 + int(99900 * rng.random() ** 3)
            start = rng.randrange(len(corpus))
            data = (corpus[start:] + corpus)[:size]
            path = os.path.join(folder, "F%04d%s" % (f, EXTENSIONS[f % len(EXTENSIONS)]))
            with open(path, "wb") as fh:
                fh.write(data)
            t = base_time + 2 * (d * FILES_PER_FOLDER + f)
            os.utime(path, (t, t))
            total += size
    print("tree: %d files, %d bytes" % (FOLDERS * FILES_PER_FOLDER, total))


if __name__ == "__main__":
    main()
