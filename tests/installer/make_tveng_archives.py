#!/usr/bin/env python3
"""make_tveng_archives.py -- the ZIP files the TV engine's tests open, each small, with a manifest.

Written by Python's zipfile (an independent writer) and then placed behind program stubs, cut or
patched. For every archive X the file X.list holds, one member a line, what an independent
reader (zipfile) sees: name, compressed size, size, CRC-32 (hex) and method, tab-separated.

Usage: make_tveng_archives.py OUTDIR [PERIOD_ZIP]

PERIOD_ZIP, an archive of the period DOS program, only gets its manifest.
"""

import io
import os
import struct
import sys
import zipfile

FILES = [
    ("README.TXT", b"Vantor setup test file.\r\n" * 3, zipfile.ZIP_STORED),
    ("DIR/DATA.BIN", bytes(range(256)) * 40, zipfile.ZIP_DEFLATED),
    ("Docs/Manual.txt", b"The manual, deflated.\r\n" * 50, zipfile.ZIP_DEFLATED),
    ("EMPTY.DAT", b"", zipfile.ZIP_STORED),
]
DATE = (1996, 5, 17, 10, 30, 20)


class Unseekable(io.RawIOBase):
    """A write-only stream: zipfile then writes a data descriptor behind every member."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def zip_bytes(files, streamed=False):
    out = Unseekable() if streamed else io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in files:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = method
            z.writestr(info, data)
    return bytes(out.data) if streamed else out.getvalue()


def stub(offset_word, decoy=True):
    """A small MZ program: header block with the payload offset at 0x38, then code holding a
    local header signature that is not the archive."""
    head = bytearray(b"MZ" + b"\x90" * 0x3E)
    struct.pack_into("<I", head, 0x38, offset_word)
    body = b"\xb8\x00\x4c\xcd\x21" + (b"PK\x03\x04" + b"\x14\x00" * 10 if decoy else b"") + b"\xcc" * 200
    return bytes(head) + body


def write(outdir, name, data, listing_from=None):
    path = os.path.join(outdir, name)
    with open(path, "wb") as f:
        f.write(data)
    source = listing_from if listing_from is not None else path
    try:
        with zipfile.ZipFile(source) as z:
            lines = [f"{i.filename}\t{i.compress_size}\t{i.file_size}\t{i.CRC:08x}\t{i.compress_type}" for i in z.infolist()]
    except zipfile.BadZipFile:
        lines = []
    with open(path + ".list", "w", encoding="ascii", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    plain = zip_bytes(FILES)
    streamed = zip_bytes(FILES, streamed=True)
    write(outdir, "plain.zip", plain)
    write(outdir, "streamed.zip", streamed)

    # Behind a program, as VTSETUP carries its payload: the offset word at 0x38 names it.
    s = stub(0)
    write(outdir, "sfx_word.exe", stub(len(s)) + plain, listing_from=io.BytesIO(plain))
    write(outdir, "sfx_streamed.exe", stub(len(s)) + streamed, listing_from=io.BytesIO(streamed))
    # Without the word: the archive's offsets count from its own start ...
    write(outdir, "sfx_noword.exe", s + plain, listing_from=io.BytesIO(plain))
    # ... or from the file's start, as zipfile writes when it appends to a program.
    path = os.path.join(outdir, "sfx_adjusted.exe")
    with open(path, "wb") as f:
        f.write(s)
    with zipfile.ZipFile(path, "a") as z:
        for name, data, method in FILES:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = method
            z.writestr(info, data)
    with open(path, "rb") as f:
        adjusted = f.read()
    write(outdir, "sfx_adjusted.exe", adjusted)

    # A spanned set's first disk begins with the spanning marker.
    write(outdir, "spanned.zip", b"PK\x07\x08" + plain, listing_from=io.BytesIO(plain))
    # The last disk of a set: no "PK" at its start, an end record on disk 1.
    last = b"\x00" * 64 + struct.pack("<IHHHHIIH", 0x06054B50, 1, 0, 0, 4, 200, 10, 0)
    write(outdir, "lastdisk.zip", last)

    # Damaged end records behind a program: cut inside the record, and pointing outside the file.
    write(outdir, "sfx_cut_end.exe", s + plain[:-10])
    bad = bytearray(plain)
    end = bad.rfind(b"PK\x05\x06")
    struct.pack_into("<II", bad, end + 12, 0x7FFFFFF0, 0x10)
    write(outdir, "sfx_bad_end.exe", s + bytes(bad))
    # A plain archive whose end record is cut: its local headers still read.
    write(outdir, "plain_cut_end.zip", plain[:-10], listing_from=io.BytesIO(plain))

    # Local headers patched: method 2 on the first member; two members marked encrypted.
    m2 = bytearray(plain)
    struct.pack_into("<H", m2, 8, 2)
    write(outdir, "method2.zip", bytes(m2))
    enc = bytearray(plain)
    at = 0
    for _ in range(2):
        at = enc.find(b"PK\x03\x04", at)
        enc[at + 6] |= 1
        at += 4
    write(outdir, "encrypted.zip", bytes(enc))

    if len(sys.argv) > 2:
        with open(sys.argv[2], "rb") as f:
            period = f.read()
        write(outdir, os.path.basename(sys.argv[2]), period)


if __name__ == "__main__":
    main()
