#!/usr/bin/env python3
"""make_more_archives.py -- the archives of the comment, repair and self-extractor tests, by an independent writer.

    make_more_archives.py <out-dir>

notes.zip: a.txt (deflated), b.txt (stored), sub/c.txt (deflated), no comments.
damaged.zip: keep1.txt, keep2.bin (stored), bad.txt and keep3.txt, then damaged twice: the
bytes of bad.txt's data flipped, and the central directory and end record cut off and
replaced by junk. No reader opens it whole; its three good members can be saved.
"""
import io
import os
import sys
import zipfile


def content(name):
    return ("%s\n" % name * 40).encode() + bytes(range(256))


def build(members):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, method in members:
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), content(name), compress_type=method)
    return buf.getvalue()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    d, s = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
    with open(os.path.join(out, "notes.zip"), "wb") as f:
        f.write(build([("a.txt", d), ("b.txt", s), ("sub/c.txt", d)]))
    data = bytearray(build([("keep1.txt", d), ("keep2.bin", s), ("bad.txt", d), ("keep3.txt", d)]))
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as z:
        bad = z.getinfo("bad.txt")
        cd_start = z.start_dir
    at = bad.header_offset + 30 + len("bad.txt") + 10
    for i in range(8):
        data[at + i] ^= 0x5A
    damaged = bytes(data[:cd_start]) + b"junk after the members, no directory" * 3
    with open(os.path.join(out, "damaged.zip"), "wb") as f:
        f.write(damaged)


main()
