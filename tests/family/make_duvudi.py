#!/usr/bin/env python3
"""make_duvudi.py -- the family's packed archive DUVUDI.BIN and its variants for setup's tests.

Usage: make_duvudi.py OUTDIR

    small/DUVUDI.BIN   placeholder files of the family's programs, stored and deflated
    small/expected/    the same files unpacked, for byte comparison
    big/DUVUDI.BIN     many members, so that the Copying dialog stays up long enough to stop
    broken/DUVUDI.BIN  the small archive cut short inside its central directory
    damaged/DUVUDI.BIN the small archive, its directory sound, one stored member's data changed
"""

import os
import random
import sys
import zipfile

PROGRAMS = ["KV32.EXE", "KVBB32.EXE", "KVFORM32.EXE", "KVCOPY32.EXE", "KVGUN.EXE", "DU32.EXE",
            "ZA32.EXE", "LBSFX.exe", "LBSHELL.DLL", "KV32.HLP"]


def placeholder(name, rng):
    head = ("MZ placeholder of %s for the Korvel family's setup tests\r\n" % name).encode()
    return head + bytes(rng.randrange(256) for _ in range(700)) + head * 40


def main(outdir):
    rng = random.Random(23)
    small = os.path.join(outdir, "small")
    os.makedirs(os.path.join(small, "expected"), exist_ok=True)
    with zipfile.ZipFile(os.path.join(small, "DUVUDI.BIN"), "w") as z:
        for i, name in enumerate(PROGRAMS):
            data = placeholder(name, rng)
            with open(os.path.join(small, "expected", name), "wb") as f:
                f.write(data)
            z.writestr(zipfile.ZipInfo(name, (1996, 5, 17, 12, 0, 0)), data,
                       zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)
    big = os.path.join(outdir, "big")
    os.makedirs(big, exist_ok=True)
    with zipfile.ZipFile(os.path.join(big, "DUVUDI.BIN"), "w", zipfile.ZIP_DEFLATED) as z:
        for name in PROGRAMS:
            z.writestr(name, placeholder(name, rng))
        for i in range(1500):
            z.writestr("PART%04d.DAT" % i, placeholder("part %d" % i, rng))
    broken = os.path.join(outdir, "broken")
    os.makedirs(broken, exist_ok=True)
    with open(os.path.join(small, "DUVUDI.BIN"), "rb") as f:
        data = f.read()
    with open(os.path.join(broken, "DUVUDI.BIN"), "wb") as f:
        f.write(data[:len(data) - 60])
    damaged = os.path.join(outdir, "damaged")
    os.makedirs(damaged, exist_ok=True)
    with zipfile.ZipFile(os.path.join(small, "DUVUDI.BIN")) as z:
        first = z.infolist()[0]
    at = first.header_offset + 30 + len(first.filename) + 100
    bad = bytearray(data)
    bad[at] ^= 0xFF
    with open(os.path.join(damaged, "DUVUDI.BIN"), "wb") as f:
        f.write(bytes(bad))
    with open(os.path.join(outdir, "duvudi.ok"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main(sys.argv[1])
