#!/usr/bin/env python3
"""make_tree.py CORPUS OUT [FOLDERS FILES]: the benchmark's tree, 5,000 files in 50 folders cut
from the corpus (FOLDERS folders of FILES files when given).

Sizes run from 100 B to 100 KB (about 120 MB in all); names, bytes and times are the same on
every run, so that every run archives the same thing. A smaller tree starts with the same
files: "1 1" gives the first file alone.
"""
import os
import random
import sys

FOLDERS = 50
FILES_PER_FOLDER = 100
EXTENSIONS = [".TXT", ".DAT", ".HTM", ".BIN", ".DOC"]


def main():
    corpus_dir, out = sys.argv[1], sys.argv[2]
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else FOLDERS
    files_per_folder = int(sys.argv[4]) if len(sys.argv) > 4 else FILES_PER_FOLDER
    corpus = b"".join(open(os.path.join(corpus_dir, n), "rb").read()
                      for n in sorted(os.listdir(corpus_dir)) if not n.startswith("."))
    rng = random.Random(20)
    base_time = 1262347200  # 2010-01-01 12:00 UTC, even seconds for DOS times
    total = 0
    for d in range(folders):
        folder = os.path.join(out, "DIR%02d" % d)
        os.makedirs(folder, exist_ok=True)
        for f in range(files_per_folder):
            size = 100 + int(99900 * rng.random() ** 3)
            start = rng.randrange(len(corpus))
            data = (corpus[start:] + corpus)[:size]
            path = os.path.join(folder, "F%04d%s" % (f, EXTENSIONS[f % len(EXTENSIONS)]))
            with open(path, "wb") as fh:
                fh.write(data)
            t = base_time + 2 * (d * files_per_folder + f)
            os.utime(path, (t, t))
            total += size
    print("tree: %d files, %d bytes" % (folders * files_per_folder, total))


if __name__ == "__main__":
    main()
