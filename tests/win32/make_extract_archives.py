#!/usr/bin/env python3
"""make_extract_archives.py -- archives from other ZIP writers, and crafted ones, for the extraction tests.

Run at configure time: python3 make_extract_archives.py OUTDIR. Writes OUTDIR/src (the originals),
archives made by Python's zipfile and, when "7z" is on the path, by 7-Zip, and small crafted
archives whose member names try to leave the extraction directory or whose date names no moment.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import zip_writers  # noqa: E402
from zip_writers import Unseekable  # noqa: E402

STAMP = (2004, 5, 6, 7, 8, 10)


def info(name, method, *args, **kwargs):
    return zip_writers.info(name, method, STAMP, *args, **kwargs)


def originals():
    rnd = random.Random(53)
    text = "".join("Line %05d: the quick brown fox jumps over the lazy dog.\r\n" % i for i in range(60000))
    return {
        "BIG.TXT": text.encode(),  # several megabytes
        "NOISE.BIN": bytes(rnd.getrandbits(8) for _ in range(300000)),
        "SMALL.TXT": b"small\r\n",
        "EMPTY.TXT": b"",
        "SUB/INNER.DOC": b"inner document\r\n" * 100,
    }


def main(out):
    src = os.path.join(out, "src")
    files = originals()
    for name, data in files.items():
        path = os.path.join(src, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    for label, method in (("py_stored.zip", zipfile.ZIP_STORED), ("py_deflated.zip", zipfile.ZIP_DEFLATED)):
        with zipfile.ZipFile(os.path.join(out, label), "w") as z:
            z.writestr(info("SUB/", zipfile.ZIP_STORED), b"")
            for name, data in files.items():
                z.writestr(info(name, method), data)

    # Data descriptors (flag bit 3): the sizes and CRC are only in the central directory.
    s = Unseekable()
    with zipfile.ZipFile(s, "w") as z:
        for name, data in files.items():
            z.writestr(info(name, zipfile.ZIP_DEFLATED), data)
    with open(os.path.join(out, "py_descriptor.zip"), "wb") as f:
        f.write(s.data)

    if shutil.which("7z"):
        for label, method in (("7z_deflated.zip", "Deflate"), ("7z_stored.zip", "Copy")):
            target = os.path.join(out, label)
            if os.path.exists(target):
                os.remove(target)
            subprocess.run(["7z", "a", "-tzip", "-mm=" + method, target, "."], cwd=src, check=True,
                           stdout=subprocess.DEVNULL)

    # Names that try to reach outside the target.
    with zipfile.ZipFile(os.path.join(out, "escape.zip"), "w") as z:
        for name in ("../UP.TXT", "..\\..\\UP2.TXT", "OK/../../UP3.TXT", "C:/DRIVE.TXT", "/ROOT.TXT",
                     "\\\\SERVER\\SHARE\\UNC.TXT", "OK/GOOD.TXT"):
            zi = info("x", zipfile.ZIP_STORED)
            zi.filename = name  # as stored, without the library's clean-up
            z.writestr(zi, name.encode())

    # Attributes: a read-only member from a DOS host, and one from a Unix host.
    with zipfile.ZipFile(os.path.join(out, "attrs.zip"), "w") as z:
        ro = info("RO.TXT", zipfile.ZIP_STORED)
        ro.external_attr = 0x21
        z.writestr(ro, b"read-only")
        ux = info("UNIX.TXT", zipfile.ZIP_STORED)
        ux.create_system = 3
        ux.external_attr = (0o444 << 16) | 0x01
        z.writestr(ux, b"from unix")

    # A member whose DOS date and time are 0, as streaming writers leave them: no moment at all.
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr(info("NODATE.TXT", zipfile.ZIP_STORED), b"no date\r\n")
    b = bytearray(buf.getvalue())
    struct.pack_into("<HH", b, 10, 0, 0)  # local header: time, date
    central = b.find(b"PK\x01\x02")
    struct.pack_into("<HH", b, central + 12, 0, 0)
    with open(os.path.join(out, "nodate.zip"), "wb") as f:
        f.write(bytes(b))

    # Text conversion: CR LF pairs and a Ctrl-Z that ends the data.
    with zipfile.ZipFile(os.path.join(out, "text.zip"), "w") as z:
        z.writestr(info("LINES.TXT", zipfile.ZIP_DEFLATED), b"one\r\ntwo\r\n" * 1000 + b"\x1a")


if __name__ == "__main__":
    main(sys.argv[1])
