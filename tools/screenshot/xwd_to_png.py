#!/usr/bin/env python3
"""xwd_to_png.py -- turns an X window dump of a TrueColor screen (xwd -root) into a PNG.

    xwd_to_png.py dump.xwd out.png [x y width height]
"""
import struct
import sys
import zlib


def read_xwd(data, region=None):
    """Width, height and RGB rows of the dump, or of region (x, y, width, height) within it."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise SystemExit("not an X11 window dump (version %d)" % version)
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit("only 24- and 32-bit dumps are handled (got %d)" % bits_per_pixel)
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    left, top, right, bottom = 0, 0, width, height
    if region:
        left, top = max(0, region[0]), max(0, region[1])
        right, bottom = min(width, region[0] + region[2]), min(height, region[1] + region[3])
    rows = []
    for y in range(top, bottom):
        line = pixels[y * bytes_per_line + left * step:y * bytes_per_line + right * step]
        out = bytearray((right - left) * 3)
        for x in range(right - left):
            p = line[x * step:x * step + step]
            v = struct.unpack(order + "I", p if step == 4 else (p + b"\0" if order == "<" else b"\0" + p))[0]
            out[x * 3] = (v & red_mask) >> rs
            out[x * 3 + 1] = (v & green_mask) >> gs
            out[x * 3 + 2] = (v & blue_mask) >> bs
        rows.append(bytes(out))
    return right - left, bottom - top, rows


def write_png(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) not in (3, 7):
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as f:
        region = tuple(int(v) for v in sys.argv[3:7]) if len(sys.argv) == 7 else None
        width, height, rows = read_xwd(f.read(), region)
    write_png(sys.argv[2], width, rows)


if __name__ == "__main__":
    main()
