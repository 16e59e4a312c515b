#!/usr/bin/env python3
"""convert_check.py -- checks an archive a conversion wrote, with two independent readers.

Usage: convert_check.py ARCHIVE NAME[,NAME...]. 7-Zip must test it clean and Python's zipfile
must hold exactly the named files (by full stored name, any order; folder entries aside), each
with content(base name).
Prints what differs; exit status 0 when all holds.
"""
import hashlib
import os
import subprocess
import sys
import zipfile


def content(name):
    """What every test member named name holds; a "noise" member 40,000 bytes that do not
    compress, so that an archive of it is as large made anew as it was."""
    if name.startswith("noise"):
        out, seed = b"", name.encode()
        while len(out) < 40000:
            seed = hashlib.sha256(seed).digest()
            out += seed
        return out[:40000]
    return ("%s\n" % name * 40).encode() + bytes(range(256))


def main():
    archive, names = sys.argv[1], sorted(sys.argv[2].split(","))
    problems = []
    r = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0 or b"Everything is Ok" not in r.stdout:
        problems.append("7z t failed: %s" % r.stdout.decode(errors="replace")[-300:])
    try:
        with zipfile.ZipFile(archive) as z:
            files = [i for i in z.infolist() if not i.is_dir()]
            got = sorted(i.filename for i in files)
            if got != names:
                problems.append("members: want %s got %s" % (names, got))
            for i in files:
                if z.read(i) != content(os.path.basename(i.filename)):
                    problems.append("contents of %s differ" % i.filename)
    except Exception as e:
        problems.append("zipfile: %s" % e)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
