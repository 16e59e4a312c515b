#!/usr/bin/env python3
"""make_extract_archives.py -- archives from other ZIP writers, and crafted ones, for the extraction tests.

Run at configure time: python3 make_extract_archives.py OUTDIR. Writes OUTDIR/src (the originals),
archives made by Python's zipfile and, when "7z" is on the path, by 7-Zip, small crafted
archives whose member names try to leave the extraction directory or name a device, or whose
date names no moment, and archives of the methods and forms the engine refuses.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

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

    # Names Windows takes for a device in any folder.
    with zipfile.ZipFile(os.path.join(out, "devices.zip"), "w") as z:
        for name in ("NUL", "SUB/CON.TXT", "com1.bin", "AUX/INNER.TXT", "KEPT.TXT"):
            z.writestr(info(name, zipfile.ZIP_STORED), name.encode())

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

    refused_members(out)

    # Text conversion (written last: the build takes it as the sign that all are made): CR LF
    # pairs and a Ctrl-Z that ends the data.
    with zipfile.ZipFile(os.path.join(out, "text.zip"), "w") as z:
        z.writestr(info("LINES.TXT", zipfile.ZIP_DEFLATED), b"one\r\ntwo\r\n" * 1000 + b"\x1a")


def set_method(path, method, data, plain):
    """The archive's one member made a member of a method zipfile cannot write: its data
    replaced by data, which is plain packed by method."""
    with open(path, "rb") as f:
        b = bytearray(f.read())
    n, e = struct.unpack_from("<HH", b, 26)
    (old,) = struct.unpack_from("<I", b, 18)
    start = 30 + n + e
    b[start:start + old] = data
    central = start + len(data)
    fields = (zlib.crc32(plain), len(data), len(plain))
    struct.pack_into("<H", b, 8, method)
    struct.pack_into("<III", b, 14, *fields)
    struct.pack_into("<H", b, central + 10, method)
    struct.pack_into("<III", b, central + 16, *fields)
    struct.pack_into("<I", b, b.rfind(b"PK\x05\x06") + 16, central)
    with open(path, "wb") as f:
        f.write(b)


def zstd_frame(data):
    """One Zstandard frame holding data as a raw block (no checksum)."""
    assert len(data) < 256
    return b"\x28\xb5\x2f\xfd" + bytes([0x20, len(data)]) + struct.pack("<I", 1 | len(data) << 3)[:3] + data


def refused_members(out):
    """One archive per method or form the engine does not read: that member, and KEPT.TXT stored
    behind it. Python's zipfile writes bzip2, LZMA and a ZIP64 member, 7-Zip (when on the path)
    PPMd, xz and AES; zstd is crafted. Whole-archive ZIP64: zipfile's own form, and the one with
    the end record's fields all ones."""
    text = b"a member of today's writers, compressible. " * 40

    def with_kept(path):
        with zipfile.ZipFile(path, "a") as z:
            z.writestr(info("KEPT.TXT", zipfile.ZIP_STORED), KEPT)

    for label, name, method in (("bzip2.zip", "BZIP2.TXT", zipfile.ZIP_BZIP2), ("lzma.zip", "LZMA.TXT", zipfile.ZIP_LZMA)):
        path = os.path.join(out, label)
        with zipfile.ZipFile(path, "w") as z:
            z.writestr(info(name, method), text)
        with_kept(path)

    path = os.path.join(out, "zip64_member.zip")
    with zipfile.ZipFile(path, "w") as z:
        with z.open(info("ZIP64.TXT", zipfile.ZIP_DEFLATED), "w", force_zip64=True) as f:
            f.write(text)
    # Older zipfiles (Debian's 3.11.2) put the ZIP64 form in the local header only and leave the
    # directory's version needed at 2.0: both say 4.5, as today's writers have it.
    with open(path, "rb") as f:
        b = bytearray(f.read())
    struct.pack_into("<H", b, 4, max(45, struct.unpack_from("<H", b, 4)[0]))
    central = b.find(b"PK\x01\x02")
    struct.pack_into("<H", b, central + 6, max(45, struct.unpack_from("<H", b, central + 6)[0]))
    with open(path, "wb") as f:
        f.write(b)
    with_kept(path)

    path = os.path.join(out, "zstd.zip")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(info("ZSTD.TXT", zipfile.ZIP_STORED), b"x" * 20)
    set_method(path, 93, zstd_frame(b"zstd member\r\n"), b"zstd member\r\n")
    with_kept(path)

    if shutil.which("7z"):
        with tempfile.TemporaryDirectory() as src:
            for label, name, args in (("ppmd.zip", "PPMD.TXT", ["-mm=PPMd"]), ("xz.zip", "XZ.TXT", ["-mm=XZ"]),
                                      ("aes.zip", "AES.TXT", ["-mem=AES256", "-psecret"])):
                with open(os.path.join(src, name), "wb") as f:
                    f.write(text)
                path = os.path.join(out, label)
                subprocess.run(["7z", "a", "-tzip"] + args + [path, name], cwd=src, check=True,
                               stdout=subprocess.DEVNULL)
                with_kept(path)

    def two(z):
        z.writestr(info("KEPT.TXT", zipfile.ZIP_STORED), KEPT)
        z.writestr(info("OTHER.TXT", zipfile.ZIP_DEFLATED), text)

    zip_writers.zip64_closed(os.path.join(out, "zip64.zip"), two)
    zip_writers.zip64_closed(os.path.join(out, "zip64_python.zip"), two, sentinels=False)


KEPT = b"kept beside the refused member\r\n"


if __name__ == "__main__":
    main(sys.argv[1])
