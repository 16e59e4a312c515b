#!/usr/bin/env python3
"""make_window_archives.py -- archives of an independent writer for the archive window tests.

    make_window_archives.py <out-dir>

streamed.zip: Python's zipfile writing to a stream, so every member carries a data descriptor.
zip64.zip: closed by ZIP64's end records, which the list reader refuses with its message.
folders.zip (written last, the sign that all are made): names with "/" and a comment on one
member and on the archive.
"""
import io
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import zip_writers  # noqa: E402


class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    stream = Unseekable()
    with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(3):
            z.writestr("streamed%d.txt" % i, ("line %d\n" % i) * 200)
    with open(os.path.join(out, "streamed.zip"), "wb") as f:
        f.write(stream.data)
    zip_writers.zip64_closed(os.path.join(out, "zip64.zip"), lambda z: z.writestr("big.txt", "x" * 100))
    with zipfile.ZipFile(os.path.join(out, "folders.zip"), "w", zipfile.ZIP_STORED) as z:
        info = zipfile.ZipInfo("docs/readme.txt", (2001, 5, 6, 18, 7, 0))
        info.comment = b"about the docs"
        z.writestr(info, "read me\n")
        z.writestr(zipfile.ZipInfo("docs/sub/a.txt", (1999, 12, 31, 0, 5, 0)), "a")
        z.comment = b"folders archive\nsecond line"


if __name__ == "__main__":
    main()
