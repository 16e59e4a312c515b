#!/usr/bin/env python3
"""make_drag_archives.py -- the archives the drag tests start from, by an independent writer.

    make_drag_archives.py <out-dir>

drag.zip: a.txt (deflated), b.txt (stored), sub/c.txt (deflated) and "-o" (stored), a name the
unzip engine would read as an option. target.zip: keep.txt (deflated), the other window's archive.
twin.zip: old/six.txt holding what a file six.txt holds, the same file under a folder.
"""
import os
import sys
import zipfile


def content(name):
    return ("%s\n" % name * 40).encode() + bytes(range(256))


def write(path, members):
    with zipfile.ZipFile(path, "w") as z:
        for name, method in members:
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(name), compress_type=method)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "target.zip"), [("keep.txt", zipfile.ZIP_DEFLATED)])
    write(os.path.join(out, "drag.zip"), [("a.txt", zipfile.ZIP_DEFLATED), ("b.txt", zipfile.ZIP_STORED),
                                          ("sub/c.txt", zipfile.ZIP_DEFLATED), ("-o", zipfile.ZIP_STORED)])
    with zipfile.ZipFile(os.path.join(out, "twin.zip"), "w") as z:
        z.writestr(zipfile.ZipInfo("old/six.txt", (2020, 5, 6, 7, 8, 10)), content("six.txt"),
                   compress_type=zipfile.ZIP_DEFLATED)


main()
