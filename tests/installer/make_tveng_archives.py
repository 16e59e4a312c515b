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
import zlib

import zip_raw

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "fixtures", "zip")
PASSWORD = "vantor"

FILES = [
    ("README.TXT", b"Vantor setup test file.\r\n" * 3, zipfile.ZIP_STORED),
    ("DIR/DATA.BIN", bytes(range(256)) * 40, zipfile.ZIP_DEFLATED),
    ("Docs/Manual.txt", b"The manual, deflated.\r\n" * 50, zipfile.ZIP_DEFLATED),
    ("EMPTY.DAT", b"", zipfile.ZIP_STORED),
]
DATE = (1996, 5, 17, 10, 30, 20)
COMMENT = b"Vantor setup \x81 1.0\r\nThe archive's own comment."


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

    # Payloads cut short: inside the second member's data, inside its local header, and just
    # before the central directory (every member whole, the directory gone).
    with zipfile.ZipFile(io.BytesIO(plain)) as z:
        second = z.infolist()[1]
        central = plain.rfind(b"PK\x05\x06") - sum(46 + len(i.filename.encode()) for i in z.infolist())
    name_len = len(second.filename.encode())
    write(outdir, "cut_data.exe", stub(len(s)) + plain[:second.header_offset + 30 + name_len + second.compress_size // 2])
    write(outdir, "cut_header.exe", stub(len(s)) + plain[:second.header_offset + 12])
    write(outdir, "cut_central.exe", stub(len(s)) + plain[:central])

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

    # A climbing member whose stored size is 4 GB less its header's length: read as a signed
    # 32-bit offset it would lead back onto its own header.
    looping = bytearray(zip_bytes(FILES[:2] + [("../LOOP.TXT", b"must stay out\r\n", zipfile.ZIP_STORED)]
                                  + FILES[2:]))
    with zipfile.ZipFile(io.BytesIO(bytes(looping))) as z:
        info = z.getinfo("../LOOP.TXT")
    struct.pack_into("<I", looping, info.header_offset + 18, 2**32 - (30 + len(info.filename)))
    write(outdir, "looping.exe", stub(len(s)) + bytes(looping), listing_from=io.BytesIO(bytes(looping)))

    write_expansion_archives(outdir)
    write_update_archives(outdir)
    write_tree_archive(outdir)

    if len(sys.argv) > 2:
        with open(sys.argv[2], "rb") as f:
            period = f.read()
        write(outdir, os.path.basename(sys.argv[2]), period)


def write_expansion_archives(outdir):
    """Archives whose members the engine expands: every method it reads, encrypted and not,
    damaged members, names that climb out of the folder and a deflate stream that repeats a
    length before any."""
    fixtures = os.environ.get("TK_ZIP_FIXTURES", FIXTURES)
    shrunk = zip_raw.members_of(os.path.join(fixtures, "other", "HWSHRINK.ZIP"))
    imploded = zip_raw.members_of(os.path.join(fixtures, "other", "HWIMPODE.ZIP"))  # literal tree, 8 KB
    period = zip_raw.members_of(os.path.join(fixtures, "pkzip", "PKZ110EX.ZIP"))
    bmp = [m for m in period if m["name"] == "TEST.BMP"][0]  # implode, 4 KB, no literal tree
    ans = [m for m in period if m["name"] == "TEST.ANS"][0]  # shrink
    text = b"The product's read-me, deflated.\r\n" * 400
    plain = [dict(m, name="S" + m["name"]) for m in shrunk] + [dict(m, name="I" + m["name"]) for m in imploded]
    plain += [dict(bmp), dict(ans), zip_raw.deflated("DEFL.TXT", text), zip_raw.stored("STORED.TXT", b"stored\r\n" * 9)]
    write(outdir, "methods.zip", zip_raw.archive(plain))
    secret = [dict(m, password=PASSWORD) for m in plain]
    secret.append(zip_raw.deflated("STREAMED.TXT", text[:999], password=PASSWORD, descriptor=True))
    write(outdir, "methods_encrypted.zip", zip_raw.archive(secret))

    # A deflated member with a byte changed, then a good one; a stored member cut short.
    bad = zip_raw.deflated("BAD.TXT", text)
    raw = bytearray(bad["raw"])
    raw[len(raw) // 2] ^= 0x55
    bad["raw"] = bytes(raw)
    first = zip_raw.stored("KEEP.TXT", b"an earlier member\r\n")
    write(outdir, "damaged.zip", zip_raw.archive([first, bad, zip_raw.deflated("AFTER.TXT", b"after\r\n" * 30)]))

    # Names that climb out of the folder, between two that do not.
    climb = [zip_raw.stored("ok.txt", b"inside\r\n"), zip_raw.stored("../up.txt", b"outside\r\n"),
             zip_raw.stored("a/../../up2.txt", b"outside\r\n"), zip_raw.stored("D:x.txt", b"drive\r\n"),
             zip_raw.stored("sub/last.txt", b"inside too\r\n")]
    write(outdir, "climb.zip", zip_raw.archive(climb))

    # Names Windows takes for a device in any folder, between two that it does not.
    devices = [zip_raw.stored("ok.txt", b"inside\r\n"), zip_raw.stored("NUL", b"device\r\n"),
               zip_raw.stored("sub/com1.txt", b"device\r\n"), zip_raw.stored("Aux/x.txt", b"device\r\n"),
               zip_raw.stored("sub/nulled.txt", b"inside too\r\n")]
    write(outdir, "devices.zip", zip_raw.archive(devices))

    # A dynamic block whose first code length is a repeat (16) of a length that was never sent.
    repeat = dict(name="REPEAT.BIN", raw=bytes.fromhex("05000224") + b"\0" * 8, method=8,
                  crc=zlib.crc32(b""), size=0)
    write(outdir, "repeat_first.zip", zip_raw.archive([repeat]))


def write_update_archives(outdir):
    """Archives an update must keep whole or leave alone: a member that needs the password
    between two plain ones, a name longer than the engine reads, a damaged directory record,
    names that differ in letter case alone beside a folder entry, a program in front, and an
    archive comment."""
    mixed = [zip_raw.stored("A.TXT", b"plain before\r\n" * 3),
             zip_raw.deflated("B.TXT", b"the secret member\r\n" * 20, password=PASSWORD),
             zip_raw.deflated("C.TXT", b"plain after\r\n" * 30)]
    write(outdir, "mixed_secret.zip", zip_raw.archive(mixed))
    write(outdir, "long_name.zip", zip_raw.archive([zip_raw.stored("FIRST.TXT", b"first\r\n"),
                                                    zip_raw.stored("L" * 300 + ".TXT", b"long\r\n"),
                                                    zip_raw.stored("LAST.TXT", b"last\r\n")]))
    three = zip_raw.archive([zip_raw.stored(n, n.encode() * 5) for n in ("ONE.TXT", "TWO.TXT", "THREE.TXT")])
    bad = bytearray(three)
    second = bad.find(b"PK\x01\x02", bad.find(b"PK\x01\x02") + 4)
    bad[second + 2] ^= 0x40
    write(outdir, "bad_central.zip", bytes(bad))
    cased = io.BytesIO()
    with zipfile.ZipFile(cased, "w") as z:
        for name, data in (("Readme.txt", b"the first readme\r\n"), ("readme.txt", b"the second readme\r\n"),
                           ("empty/", b""), ("Docs/One.txt", b"one\r\n"), ("docs/two.txt", b"two\r\n")):
            info = zipfile.ZipInfo(name, DATE)
            if name.endswith("/"):
                info.external_attr = 0x10
            z.writestr(info, data)
    write(outdir, "cased.zip", cased.getvalue())
    # An archive comment (two lines, a byte of the OEM code page), plain and behind a program.
    commented = io.BytesIO()
    with zipfile.ZipFile(commented, "w") as z:
        z.comment = COMMENT
        for name, data, method in FILES[:2]:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = method
            z.writestr(info, data)
    write(outdir, "commented.zip", commented.getvalue())
    s = stub(0)
    write(outdir, "sfx_commented.exe", stub(len(s)) + commented.getvalue(), listing_from=commented)


def write_tree_archive(outdir):
    """Nested folders for the catalogue: a folder whose two files share one time, one month,
    one year, a range across 2000, folders named in two letter cases, a folder entry and a name
    that climbs above the top."""
    members = [
        ("ROOT.TXT", 100, (1996, 1, 1, 10, 0, 0)),
        ("SAME/A.TXT", 10, (1997, 3, 5, 12, 0, 0)),
        ("SAME/B.TXT", 20, (1997, 3, 5, 12, 0, 0)),
        ("MONTH/X.TXT", 30, (2001, 7, 3, 9, 0, 0)),
        ("MONTH/Y.TXT", 40, (2001, 7, 19, 9, 0, 0)),
        ("YEAR/P.TXT", 50, (2003, 2, 10, 8, 0, 0)),
        ("YEAR/DEEP/R.TXT", 70, (1998, 6, 1, 8, 0, 0)),
        ("YEAR/Q.TXT", 60, (2003, 11, 20, 8, 0, 0)),
        ("a/b/c.txt", 5, (2004, 4, 2, 8, 0, 0)),
        ("A/B/D.TXT", 6, (2004, 4, 2, 8, 0, 0)),
        ("EMPTY/", 0, (1996, 1, 1, 10, 0, 0)),
        ("../UP.TXT", 7, (1996, 1, 1, 10, 0, 0)),
    ]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for i, (name, size, date) in enumerate(members):
            info = zipfile.ZipInfo(name, date)
            info.compress_type = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
            z.writestr(info, bytes((i * 31 + k) & 0xFF for k in range(size)))
    write(outdir, "tree.zip", out.getvalue())


if __name__ == "__main__":
    main()
