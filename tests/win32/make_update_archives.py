#!/usr/bin/env python3
"""make_update_archives.py -- the starting archives of the zip update tests, made at configure time.

Run as: make_update_archives.py OUTDIR. Python's zipfile writes py.zip (deflated and stored
members, a member comment, an extra field, an archive comment), py_desc.zip (data descriptors)
sfx.exe (a stub in front of a zip, offsets counting it) and two archives closed by ZIP64's end
records; 7-Zip writes 7z.zip when "7z" is on the path. Names, contents and times are fixed; test_zip_update.cpp holds what each must show.
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import zip_writers  # noqa: E402
from zip_writers import Unseekable  # noqa: E402

STAMP = (2004, 5, 6, 7, 8, 10)


def info(name, method, *args, **kwargs):
    return zip_writers.info(name, method, STAMP, *args, **kwargs)


def data(name):
    return ("%s: " % name).encode() + b"".join(b"line %05d of the update test\r\n" % i for i in range(100))


def shift_offsets(zbytes, by):
    """The same archive with every stored offset moved by `by` bytes (a stub in front)."""
    b = bytearray(zbytes)
    end = b.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", b, end + 10)
    struct.pack_into("<I", b, end + 16, offset + by)
    p = offset
    for _ in range(count):
        n, e, c = struct.unpack_from("<HHH", b, p + 28)
        (lo,) = struct.unpack_from("<I", b, p + 42)
        struct.pack_into("<I", b, p + 42, lo + by)
        p += 46 + n + e + c
    return bytes(b)


def main(out):
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, "py.zip"), "w") as z:
        z.writestr(info("keep.txt", zipfile.ZIP_DEFLATED, b"kept comment", b"\xfe\xca\x02\x00hi"), data("keep.txt"))
        z.writestr(info("a.txt", zipfile.ZIP_STORED), data("old a.txt"))
        z.comment = b"python archive comment"
    s = Unseekable()
    with zipfile.ZipFile(s, "w") as z:
        z.writestr(info("desc1.txt", zipfile.ZIP_DEFLATED), data("desc1.txt"))
        z.writestr(info("desc2.bin", zipfile.ZIP_STORED), bytes(range(256)) * 4)
    with open(os.path.join(out, "py_desc.zip"), "wb") as f:
        f.write(s.data)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr(info("inside.txt", zipfile.ZIP_DEFLATED), data("inside.txt"))
    stub = b"MZ" + b"\x00" * 62 + b"self-extractor stub" + b"\x00" * 45
    with open(os.path.join(out, "sfx.exe"), "wb") as f:
        f.write(stub + shift_offsets(buf.getvalue(), len(stub)))
    # Closed by ZIP64's end records: zipfile's own form, and the end record's fields all ones.
    def members(z):
        z.writestr(info("keep.txt", zipfile.ZIP_DEFLATED), data("keep.txt"))
        z.writestr(info("a.txt", zipfile.ZIP_STORED), data("old a.txt"))

    zip_writers.zip64_closed(os.path.join(out, "zip64.zip"), members)
    zip_writers.zip64_closed(os.path.join(out, "zip64_python.zip"), members, sentinels=False)
    if shutil.which("7z"):
        src = tempfile.mkdtemp()
        try:
            for name in ("one.txt", "two.txt", "three.dat"):
                with open(os.path.join(src, name), "wb") as f:
                    f.write(data(name))
                t = 1084000000
                os.utime(os.path.join(src, name), (t, t))
            target = os.path.abspath(os.path.join(out, "7z.zip"))
            if os.path.exists(target):
                os.remove(target)
            subprocess.run(["7z", "a", "-tzip", target, "one.txt", "two.txt", "three.dat"], cwd=src, check=True,
                           stdout=subprocess.DEVNULL)
        finally:
            shutil.rmtree(src)


if __name__ == "__main__":
    main(sys.argv[1])
