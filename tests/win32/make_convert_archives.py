#!/usr/bin/env python3
"""make_convert_archives.py -- the archives the conversion and scan tests start from.

    make_convert_archives.py <out-dir>

conv.zip: a.txt (deflated), b.txt (stored), sub/c.txt (deflated), by Python's zipfile.
sfx.exe: a small program stub with a ZIP of a.txt and b.txt appended, as a ZIP self-extractor is.
crc.zip: good.txt, and bad.txt whose CRC-32 fields are wrong, so no extraction can prove it.
conv.arc: one.txt and two.txt, stored (method 2) ARC members with their CRC-16.
conv.lzh: three.txt and four.bin, stored ("-lh0-") LZH members with level-0 headers.
big.zip: a.txt and noise.bin, 40,000 bytes that do not compress, stored.
namesakes.zip: X.TXT, which carries the DOS scanner's test signature, then a clean SUB/X.TXT.
namesakes.lzh: X.TXT and SUB\\X.TXT, level-0 headers as DOS LHA writes them (the folder in the name).
Every member holds content(base name), which convert_check.py recomputes.
"""
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_check import content  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zip_writers import crc16  # noqa: E402


def arc(members):
    out = b""
    for name in members:
        data = content(name)
        out += b"\x1a\x02" + name.encode().ljust(13, b"\0")
        out += struct.pack("<IHHHI", len(data), 0x5CA6, 0x6000, crc16(data), len(data)) + data
    return out + b"\x1a\x00"


def lzh(members):
    out = b""
    for name in members:
        data = content(name)
        head = b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), 0x5CA66000, 0x20, 0, len(name))
        head += name.encode() + struct.pack("<H", crc16(data))
        out += bytes([len(head), sum(head) & 0xFF]) + head + data
    return out + b"\x00"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, "conv.zip"), "w") as z:
        for name, method in (("a.txt", zipfile.ZIP_DEFLATED), ("b.txt", zipfile.ZIP_STORED),
                             ("sub/c.txt", zipfile.ZIP_DEFLATED)):
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(os.path.basename(name)),
                       compress_type=method)
    stub = b"MZ" + b"\0" * 1022
    with open(os.path.join(out, "sfx.exe"), "wb") as f:
        f.write(stub)
    with zipfile.ZipFile(os.path.join(out, "sfx.exe"), "a") as z:
        for name in ("a.txt", "b.txt"):
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(name), compress_type=zipfile.ZIP_DEFLATED)
    path = os.path.join(out, "crc.zip")
    with zipfile.ZipFile(path, "w") as z:
        for name in ("good.txt", "bad.txt"):
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(name))
    raw = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        bad = z.getinfo("bad.txt")
    wrong = struct.pack("<I", bad.CRC ^ 0x5A5A5A5A)
    raw[bad.header_offset + 14:bad.header_offset + 18] = wrong
    at = raw.find(b"bad.txt", raw.find(b"PK\x01\x02"))  # its name in the central directory
    raw[at - 46 + 16:at - 46 + 20] = wrong
    open(path, "wb").write(bytes(raw))
    with zipfile.ZipFile(os.path.join(out, "big.zip"), "w") as z:
        for name in ("a.txt", "noise.bin"):
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(name), compress_type=zipfile.ZIP_STORED)
    with zipfile.ZipFile(os.path.join(out, "namesakes.zip"), "w") as z:
        z.writestr(zipfile.ZipInfo("X.TXT", (2020, 5, 6, 7, 8, 10)), b"TK-SCAN-TEST-SIGNATURE\r\n")
        z.writestr(zipfile.ZipInfo("SUB/X.TXT", (2020, 5, 6, 7, 8, 10)), b"clean\r\n")
    open(os.path.join(out, "conv.arc"), "wb").write(arc(["one.txt", "two.txt"]))
    open(os.path.join(out, "conv.lzh"), "wb").write(lzh(["three.txt", "four.bin"]))
    open(os.path.join(out, "namesakes.lzh"), "wb").write(lzh(["X.TXT", "SUB\\X.TXT"]))


main()
