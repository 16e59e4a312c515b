#!/usr/bin/env python3
"""append_payload.py -- makes a self-installing program: the program file, then a ZIP archive,
with the archive's start written at offset 0x38 of the program's MZ header.

Usage: append_payload.py PROGRAM.EXE PAYLOAD.ZIP OUT.EXE

The archive's own offsets stay relative to its start; the installer's reader learns where it
begins from the word at 0x38.
"""

import struct
import sys


def main():
    program, payload, out = sys.argv[1:4]
    with open(program, "rb") as f:
        exe = bytearray(f.read())
    with open(payload, "rb") as f:
        archive = f.read()
    if exe[:2] != b"MZ" or len(exe) < 0x40:
        sys.exit(f"{program}: not an MZ program")
    struct.pack_into("<I", exe, 0x38, len(exe))
    with open(out, "wb") as f:
        f.write(bytes(exe) + archive)


if __name__ == "__main__":
    main()
