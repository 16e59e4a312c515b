#!/usr/bin/env python3
"""make_vtsetup_payloads.py -- the self-installing programs that VTSETUP's run test installs from.

Each case is VTSETUP.EXE with a ZIP payload appended by tools/payload/append_payload.py; the
payload is written by Python's zipfile. The good case's files are also left as a folder, the
reference the installed files are compared with byte for byte.

Usage: make_vtsetup_payloads.py VTSETUP.EXE VANTOR.DLL APPEND_PAYLOAD.PY OUTDIR

  good.exe      vantor.dll, vtdriv.exe, VANTOR.WRI (stored), HELP/VANTOR.HLP (deflated)
  damaged.exe   the same, with one byte of VANTOR.WRI's data changed (its CRC no longer holds)
  climbing.exe  the good members and one named ../ESCAPED.TXT
  cut_data.exe  the good payload cut in the middle of VANTOR.WRI's data
  cut_header.exe  the good payload cut inside HELP/VANTOR.HLP's local header
  looping.exe   the good members and one named ../LOOP.TXT whose local header gives a stored
                size of 4 GB less the header's length (as a 32-bit offset, back onto itself)
"""

import os
import struct
import subprocess
import sys
import zipfile

DATE = (1996, 5, 17, 10, 30, 20)


def members(dll):
    with open(dll, "rb") as f:
        dll_bytes = f.read()
    return [
        ("vantor.dll", dll_bytes, zipfile.ZIP_DEFLATED),
        ("vtdriv.exe", b"MZ" + bytes(range(256)) * 12, zipfile.ZIP_DEFLATED),
        ("VANTOR.WRI", b"Pelta Vantor v2.01: the latest information.\r\n" * 20, zipfile.ZIP_STORED),
        ("HELP/VANTOR.HLP", b"Help topic text, deflated.\r\n" * 80, zipfile.ZIP_DEFLATED),
    ]


def write_zip(path, files):
    with zipfile.ZipFile(path, "w") as z:
        for name, data, method in files:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = method
            z.writestr(info, data)


def damage_stored(path, name):
    """Changes one byte in the middle of a stored member's data, leaving every header alone."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, "r+b") as f:
        f.seek(info.header_offset + 26)
        n, m = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
        at = info.header_offset + 30 + n + m + info.compress_size // 2
        f.seek(at)
        b = f.read(1)[0]
        f.seek(at)
        f.write(bytes([b ^ 0x5A]))


def cut_in(path, name, into_data):
    """Cuts the archive inside a member's data, or 12 bytes into its local header."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, "rb") as f:
        data = f.read()
    at = info.header_offset + 12
    if into_data:
        n, m = struct.unpack_from("<HH", data, info.header_offset + 26)
        at = info.header_offset + 30 + n + m + info.compress_size // 2
    with open(path, "wb") as f:
        f.write(data[:at])


def loop_back(path, name):
    """Sets a member's stored size in its local header to 4 GB less the header's length."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, "r+b") as f:
        f.seek(info.header_offset + 18)
        f.write(struct.pack("<I", 2**32 - (30 + len(name.encode()))))


def main():
    program, dll, append, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    files = members(dll)
    ref = os.path.join(out, "good")
    for name, data, _ in files:
        p = os.path.join(ref, *name.split("/"))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    cases = {
        "good": files,
        "damaged": files,
        "climbing": files + [("../ESCAPED.TXT", b"must stay out\r\n", zipfile.ZIP_STORED)],
        "cut_data": files,
        "cut_header": files,
        "looping": files[:2] + [("../LOOP.TXT", b"must stay out\r\n", zipfile.ZIP_STORED)] + files[2:],
    }
    for case, content in cases.items():
        z = os.path.join(out, case + ".zip")
        write_zip(z, content)
        if case == "damaged":
            damage_stored(z, "VANTOR.WRI")
        elif case == "cut_data":
            cut_in(z, "VANTOR.WRI", True)
        elif case == "cut_header":
            cut_in(z, "HELP/VANTOR.HLP", False)
        elif case == "looping":
            loop_back(z, "../LOOP.TXT")
        subprocess.run([sys.executable, append, program, z, os.path.join(out, case + ".exe")], check=True)


if __name__ == "__main__":
    main()
