#!/usr/bin/env python3
"""make_family_images.py -- draws the family programs' bitmaps and icons in the 16 VGA colours.

Usage: make_family_images.py drivebar|setup OUTDIR

The pictures are composed here from a few shapes on a canvas of legend characters (the image
tool's legend: k black, - silver, d grey, W white, B blue, ...) and written with the image
tool's writer, so they stay readable sources like the manager's text maps.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "images"))
import make_images  # noqa: E402


class Canvas:
    def __init__(self, w, h, fill="-"):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, ch):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.px[y][x] = ch

    def frame(self, x0, y0, x1, y1, light, dark):
        self.rect(x0, y0, x1, y0, light)
        self.rect(x0, y0, x0, y1, light)
        self.rect(x0, y1, x1, y1, dark)
        self.rect(x1, y0, x1, y1, dark)

    def image(self):
        return make_images.Image(self.w, self.h, ["".join(r) for r in self.px])


# The face of each drive type: its colours and a small emblem in the upper 16 rows (the lower
# ten rows carry the letter).
FACES = {
    "floppy": ("b", "W"),   # navy disk with a white label
    "hard": ("d", "G"),     # grey box with a green light
    "net": ("c", "Y"),      # teal box with a yellow cable
    "ram": ("g", "R"),      # green chip with red pins
    "cd": ("Y", "B"),       # yellow disc with a blue hole
}


def drive_face(kind, pressed):
    c = Canvas(26, 26, "-")
    light, dark = ("d", "W") if pressed else ("W", "d")
    c.frame(0, 0, 25, 25, light, dark)
    c.rect(0, 25, 25, 25, "k" if not pressed else "W")
    c.rect(25, 0, 25, 25, "k" if not pressed else "W")
    body, mark = FACES[kind]
    o = 1 if pressed else 0
    if kind == "cd":
        for y in range(3, 15):
            for x in range(5, 21):
                if (x - 12.5) ** 2 + (y - 8.5) ** 2 <= 36:
                    c.px[y + o][x + o] = body
        c.rect(12 + o, 8 + o, 13 + o, 9 + o, mark)
    else:
        c.rect(5 + o, 3 + o, 20 + o, 14 + o, body)
        c.rect(5 + o, 3 + o, 20 + o, 3 + o, "k")
        if kind == "floppy":
            c.rect(8 + o, 4 + o, 17 + o, 8 + o, mark)
        elif kind == "hard":
            c.rect(17 + o, 12 + o, 19 + o, 13 + o, mark)
        elif kind == "net":
            c.rect(12 + o, 11 + o, 13 + o, 14 + o, mark)
            c.rect(7 + o, 14 + o, 18 + o, 14 + o, mark)
        elif kind == "ram":
            for x in range(6, 20, 3):
                c.rect(x + o, 13 + o, x + o, 14 + o, mark)
    return c.image()


# A 5 x 7 font of the capitals, one string of five bits per row.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
}


def alpha_strip():
    c = Canvas(520, 7, "-")
    for i, letter in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZ"):
        for y, bits in enumerate(FONT[letter].split()):
            for x, b in enumerate(bits):
                if b == "1":
                    c.px[y][20 * i + 7 + x] = "k"
    return c.image()


def letter_block(c, text, x0, y0, ch, scale=1):
    for i, letter in enumerate(text):
        for y, bits in enumerate(FONT[letter].split()):
            for x, b in enumerate(bits):
                if b == "1":
                    c.rect(x0 + (6 * i + x) * scale, y0 + y * scale,
                           x0 + (6 * i + x) * scale + scale - 1, y0 + y * scale + scale - 1, ch)


def icon(size, body, mark):
    c = Canvas(size, size, ".")
    m = size // 8
    c.rect(m, m, size - m - 1, size - m - 1, body)
    c.frame(m, m, size - m - 1, size - m - 1, "W", "k")
    if size >= 32:
        letter_block(c, "KV", 6, 12, mark, 2)
    else:
        c.rect(5, 5, 10, 10, mark)
    return c.image()


def symbol(back, sign):
    """A 32 x 32 message-box symbol: a round badge with a sign drawn in two strokes."""
    c = Canvas(32, 32, "-")
    for y in range(32):
        for x in range(32):
            if (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 196:
                c.px[y][x] = back
    if sign == "stop":
        c.rect(8, 14, 23, 17, "W")
    elif sign == "info":
        c.rect(14, 7, 17, 10, "W")
        c.rect(14, 13, 17, 24, "W")
    elif sign == "!":
        c.rect(14, 6, 17, 19, "k")
        c.rect(14, 22, 17, 25, "k")
    else:  # "?"
        c.rect(10, 7, 21, 9, "W")
        c.rect(19, 9, 21, 14, "W")
        c.rect(14, 13, 20, 15, "W")
        c.rect(14, 15, 17, 19, "W")
        c.rect(14, 22, 17, 25, "W")
    return c.image()


def logo_pair():
    """The backdrop's logo (white where the backdrop shows) and its mask (white where opaque)."""
    w, h = 240, 60
    logo = Canvas(w, h, "W")
    mask = Canvas(w, h, "k")
    def both(x0, y0, x1, y1, ch):
        logo.rect(x0, y0, x1, y1, ch)
        mask.rect(x0, y0, x1, y1, "W")
    letter_block(logo, "KORVEL", 4, 4, "Y", 6)
    letter_block(mask, "KORVEL", 4, 4, "W", 6)
    both(4, 50, 210, 53, "C")
    return logo.image(), mask.image()


def welcome_bitmap():
    c = Canvas(64, 48, "B")
    c.frame(0, 0, 63, 47, "W", "k")
    letter_block(c, "KV", 9, 10, "Y", 4)
    return c.image()


def write(outdir, name, data):
    path = os.path.join(outdir, name)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    which, outdir = argv[1], argv[2]
    os.makedirs(outdir, exist_ok=True)
    if which == "drivebar":
        for kind in FACES:
            write(outdir, kind + "up.bmp", make_images.bmp_bytes(drive_face(kind, False)))
            write(outdir, kind + "dn.bmp", make_images.bmp_bytes(drive_face(kind, True)))
        write(outdir, "alpha.bmp", make_images.bmp_bytes(alpha_strip()))
        write(outdir, "kvbb.ico", make_images.ico_bytes([icon(32, "b", "Y"), icon(16, "b", "Y")]))
    elif which == "setup":
        logo, mask = logo_pair()
        write(outdir, "logo.bmp", make_images.bmp_bytes(logo))
        write(outdir, "mask.bmp", make_images.bmp_bytes(mask))
        write(outdir, "kvbmp.bmp", make_images.bmp_bytes(welcome_bitmap()))
        write(outdir, "stopbmp.bmp", make_images.bmp_bytes(symbol("R", "stop")))
        write(outdir, "info.bmp", make_images.bmp_bytes(symbol("B", "info")))
        write(outdir, "exclamation.bmp", make_images.bmp_bytes(symbol("Y", "!")))
        write(outdir, "question.bmp", make_images.bmp_bytes(symbol("B", "?")))
        write(outdir, "kvsetup.ico", make_images.ico_bytes([icon(32, "B", "W"), icon(16, "B", "W")]))
    else:
        print("unknown set " + which, file=sys.stderr)
        return 1
    with open(os.path.join(outdir, which + ".stamp"), "w") as f:
        f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
