#!/usr/bin/env python3
"""check_pictures.py -- fails unless each named PNG exists, is at least 16x16 and holds three colours or
more (an all-one-colour picture is blank).

    check_pictures.py DIR NAME...
"""
import os
import struct
import sys
import zlib


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                raise ValueError("only 8-bit RGB pictures are read")
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    line = width * 3 + 1
    # The writer uses no filters: each row is a 0 byte and its RGB pixels.
    return width, height, [raw[y * line + 1:(y + 1) * line] for y in range(height)]


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder, bad = sys.argv[1], []
    for name in sys.argv[2:]:
        path = os.path.join(folder, name + ".png")
        try:
            width, height, rows = pixels(path)
        except (OSError, ValueError, zlib.error) as e:
            bad.append("%s: %s" % (name, e))
            continue
        colours = {r[i:i + 3] for r in rows for i in range(0, len(r), 3)}
        if width < 16 or height < 16 or len(colours) < 3:
            bad.append("%s: blank (%dx%d, %d colours)" % (name, width, height, len(colours)))
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
