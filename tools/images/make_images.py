#!/usr/bin/env python3
"""make_images.py -- turns the manager's text pixel maps into .bmp, .ico and .cur files.

A map is a text file, one character per pixel, in a fixed legend of the 16 VGA colours:

    k black        r maroon      g green       y olive
    b navy         m purple      c teal        - silver (192,192,192: button face)
    d grey         R red         G lime        Y yellow
    B blue         M fuchsia     C aqua        W white
    .  transparent (icons and cursors only)
    ~  inverted screen (cursors only)

Lines starting with '#' are comments; blank lines are ignored. An image starts with a header:

    bitmap W H                 one 4-bit bitmap, W x H rows follow
    strip W H N                N frames of W x H, each after a line "frame <i> <text>",
                               placed side by side into one (W*N) x H bitmap
    icon W H                   one image of an icon; an .ico holds every icon image of its map
    cursor W H hotspot X Y     a monochrome cursor (k, W, . and ~ only)

The map <name>.txt becomes <name>.bmp, <name>.ico or <name>.cur.

Usage:
    make_images.py MAPDIR OUTDIR       check every map, then write the files and OUTDIR/images.stamp
    make_images.py --check MAPDIR      check only (malformed maps, missing resources, wrong sizes)
    make_images.py --list MAPDIR       print the output file names, one a line
    make_images.py --png FILE MAPDIR [NAME...]
                                       write a contact sheet of every (or each named) image as a PNG
A malformed map stops the run with "file:line: reason" and exit code 1; nothing is written.
"""

import os
import struct
import sys
import zlib

# Index order is the standard 16-colour palette of a 4-bit DIB.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
LEGEND = "krgybmc-dRGYBMCW"
TRANSPARENT = "."
INVERT = "~"
CURSOR_CHARS = "kW" + TRANSPARENT + INVERT

# What the manager loads, and the sizes its drawing code relies on (None: any size).
TOOLBAR_SIZE = (340, 17)
DRIVE_SIZE = (22, 12)
LIST_SIZE = (16, 14)
ICON_SIZES = [(32, 32), (16, 16)]
CURSOR_SIZES = [(32, 32)]
REQUIRED = {"toolbar": ("bitmap", [TOOLBAR_SIZE]), "banner": ("bitmap", None)}
for _n in ("harddrive", "floppy", "ramdrive", "cdrom", "netdrv", "netdisabled"):
    REQUIRED[_n] = ("bitmap", [DRIVE_SIZE])
for _n in ("arjfile", "zipfile", "wavefile", "exefile", "textfile", "file", "avifile", "dir",
           "doubledots", "comment", "lbfd", "lbhd", "lbcdrom", "lbramdrive", "lbnetdrive",
           "lbnetdisabled"):
    REQUIRED[_n] = ("bitmap", [LIST_SIZE])
for _n in ("tk4", "zip", "arj", "noarchive"):
    REQUIRED[_n] = ("icon", ICON_SIZES)
for _n in ("copy", "filemov", "multcopy", "multmove", "nodrop", "resize"):
    REQUIRED[_n] = ("cursor", CURSOR_SIZES)

EXTENSION = {"bitmap": ".bmp", "icon": ".ico", "cursor": ".cur"}


class MapError(Exception):
    pass


class Image:
    """One picture: rows of legend characters, plus the cursor's hot spot."""

    def __init__(self, width, height, rows, hotspot=None):
        self.width, self.height, self.rows, self.hotspot = width, height, rows, hotspot


class PixelMap:
    """A parsed map: its kind ('bitmap', 'icon' or 'cursor') and its images."""

    def __init__(self, name, kind, images):
        self.name, self.kind, self.images = name, kind, images


def _number(text, where, what):
    if not text.isdigit() or not 0 < int(text) <= 1024:
        raise MapError("%s: %s must be a number from 1 to 1024, not %r" % (where, what, text))
    return int(text)


def parse_map(text, name, source="<map>"):
    """Parses the text of one map; raises MapError naming the file and line of the fault."""
    lines = [(i + 1, l.rstrip("\r\n")) for i, l in enumerate(text.split("\n"))]
    lines = [(n, l) for n, l in lines if l.strip() and not l.startswith("#")]
    kind, images, pos = None, [], 0

    def rows_of(width, height, allowed, header_no):
        nonlocal pos
        rows = []
        while len(rows) < height:
            if pos >= len(lines):
                raise MapError("%s:%d: image has %d rows, %d expected"
                               % (source, header_no, len(rows), height))
            no, row = lines[pos]
            if len(row) != width:
                raise MapError("%s:%d: row is %d pixels wide, %d expected"
                               % (source, no, len(row), width))
            for col, ch in enumerate(row):
                if ch not in allowed:
                    raise MapError("%s:%d: unknown character %r at column %d for a %s"
                                   % (source, no, ch, col + 1, kind))
            rows.append(row)
            pos += 1
        return rows

    while pos < len(lines):
        no, line = lines[pos]
        where = "%s:%d" % (source, no)
        words = line.split()
        head = words[0]
        if head not in ("bitmap", "strip", "icon", "cursor"):
            raise MapError("%s: expected an image header (bitmap, strip, icon, cursor), got %r"
                           % (where, line[:40]))
        this_kind = "bitmap" if head == "strip" else head
        if kind is not None and (this_kind != kind or kind != "icon"):
            raise MapError("%s: only an icon map may hold more than one image" % where)
        kind = this_kind
        pos += 1
        if head == "bitmap" or head == "icon":
            if len(words) != 3:
                raise MapError("%s: expected '%s W H'" % (where, head))
            w, h = _number(words[1], where, "width"), _number(words[2], where, "height")
            allowed = LEGEND + (TRANSPARENT if head == "icon" else "")
            images.append(Image(w, h, rows_of(w, h, allowed, no)))
        elif head == "cursor":
            if len(words) != 6 or words[3] != "hotspot":
                raise MapError("%s: expected 'cursor W H hotspot X Y'" % where)
            w, h = _number(words[1], where, "width"), _number(words[2], where, "height")
            if not (words[4].isdigit() and words[5].isdigit()):
                raise MapError("%s: hot spot must be two numbers" % where)
            x, y = int(words[4]), int(words[5])
            if x >= w or y >= h:
                raise MapError("%s: hot spot (%d, %d) lies outside the %d x %d cursor"
                               % (where, x, y, w, h))
            images.append(Image(w, h, rows_of(w, h, CURSOR_CHARS, no), (x, y)))
        else:
            if len(words) != 4:
                raise MapError("%s: expected 'strip W H N'" % where)
            w, h = _number(words[1], where, "width"), _number(words[2], where, "height")
            count = _number(words[3], where, "frame count")
            frames = []
            for i in range(count):
                if pos >= len(lines):
                    raise MapError("%s: strip has %d frames, %d expected" % (where, i, count))
                fno, fline = lines[pos]
                fw = fline.split()
                if len(fw) < 2 or fw[0] != "frame" or fw[1] != str(i):
                    raise MapError("%s:%d: expected 'frame %d ...'" % (source, fno, i))
                pos += 1
                frames.append(rows_of(w, h, LEGEND, fno))
            rows = ["".join(f[y] for f in frames) for y in range(h)]
            images.append(Image(w * count, h, rows))
    if not images:
        raise MapError("%s: no image in the map" % source)
    return PixelMap(name, kind, images)


def load_maps(mapdir):
    """Parses every *.txt of the folder, sorted by name."""
    maps = []
    for fn in sorted(os.listdir(mapdir)):
        if fn.endswith(".txt"):
            path = os.path.join(mapdir, fn)
            with open(path, encoding="ascii", errors="replace") as f:
                maps.append(parse_map(f.read(), fn[:-4], path))
    return maps


def check_required(maps):
    """Raises MapError when a resource the manager loads is missing or has the wrong size."""
    by_name = {m.name: m for m in maps}
    faults = []
    for name, (kind, sizes) in sorted(REQUIRED.items()):
        m = by_name.get(name)
        if m is None:
            faults.append("%s.txt: missing (the manager loads it)" % name)
            continue
        if m.kind != kind:
            faults.append("%s.txt: is a %s, must be a %s" % (name, m.kind, kind))
            continue
        got = [(i.width, i.height) for i in m.images]
        if sizes is not None and got != sizes:
            faults.append("%s.txt: sizes %s, must be %s" % (name, got, sizes))
    if faults:
        raise MapError("\n".join(faults))


# --- writers -------------------------------------------------------------------------------

def _palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def _pack_rows(rows, bits, value):
    """Bottom-up DIB rows of `bits` per pixel, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        acc = bytearray()
        cur, used = 0, 0
        for ch in row:
            cur = (cur << bits) | value(ch)
            used += bits
            if used == 8:
                acc.append(cur)
                cur, used = 0, 0
        if used:
            acc.append(cur << (8 - used))
        acc.extend(b"\0" * (-len(acc) % 4))
        out += acc
    return bytes(out)


def _color_index(ch):
    return 0 if ch in (TRANSPARENT, INVERT) else LEGEND.index(ch)


def _info_header(width, height, bits, image_size, colors):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0, colors, 0)


def bmp_bytes(image):
    """A 4-bit BI_RGB .bmp file of the image."""
    bits = _pack_rows(image.rows, 4, _color_index)
    offset = 14 + 40 + 64
    return (struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
            + _info_header(image.width, image.height, 4, len(bits), 16) + _palette_bytes() + bits)


def _icon_image(image):
    xor = _pack_rows(image.rows, 4, _color_index)
    mask = _pack_rows(image.rows, 1, lambda ch: 1 if ch == TRANSPARENT else 0)
    return (_info_header(image.width, image.height * 2, 4, len(xor) + len(mask), 16)
            + _palette_bytes() + xor + mask)


def _cursor_image(image):
    # Monochrome: AND 0 / XOR 0 black, 0/1 white, 1/0 screen, 1/1 inverted screen.
    xor = _pack_rows(image.rows, 1, lambda ch: 1 if ch in ("W", INVERT) else 0)
    mask = _pack_rows(image.rows, 1, lambda ch: 1 if ch in (TRANSPARENT, INVERT) else 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    return (_info_header(image.width, image.height * 2, 1, len(xor) + len(mask), 2)
            + palette + xor + mask)


def _directory(kind_code, images, blobs, entry):
    out = struct.pack("<HHH", 0, kind_code, len(images))
    offset = 6 + 16 * len(images)
    for image, blob in zip(images, blobs):
        out += entry(image) + struct.pack("<II", len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def ico_bytes(images):
    """An .ico of 4-bit images, each with its AND mask."""
    blobs = [_icon_image(i) for i in images]
    return _directory(1, images, blobs, lambda i: struct.pack(
        "<BBBBHH", i.width % 256, i.height % 256, 16, 0, 1, 4))


def cur_bytes(image):
    """A .cur of one monochrome image; the directory entry carries the hot spot."""
    blob = _cursor_image(image)
    return _directory(2, [image], [blob], lambda i: struct.pack(
        "<BBBBHH", i.width % 256, i.height % 256, 0, 0, i.hotspot[0], i.hotspot[1]))


def output_name(m):
    return m.name + EXTENSION[m.kind]


def file_bytes(m):
    if m.kind == "bitmap":
        return bmp_bytes(m.images[0])
    if m.kind == "icon":
        return ico_bytes(m.images)
    return cur_bytes(m.images[0])


def write_outputs(maps, outdir):
    os.makedirs(outdir, exist_ok=True)
    for m in maps:
        data = file_bytes(m)
        path = os.path.join(outdir, output_name(m))
        # Leave unchanged files alone so that the resource compiler does not rerun for nothing.
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    with open(os.path.join(outdir, "images.stamp"), "w") as f:
        f.write("\n".join(output_name(m) for m in maps) + "\n")


# --- contact sheet -------------------------------------------------------------------------

def png_bytes(width, height, pixels):
    """A truecolour PNG of rows of (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, color):
        self.width, self.height = width, height
        self.px = [[color] * width for _ in range(height)]

    def put(self, image, x0, y0, scale, background, hotspot_mark=True):
        for y, row in enumerate(image.rows):
            for x, ch in enumerate(row):
                if ch == TRANSPARENT:
                    c = background
                elif ch == INVERT:
                    c = tuple(255 - v for v in background)
                else:
                    c = PALETTE[LEGEND.index(ch)]
                for dy in range(scale):
                    line = self.px[y0 + y * scale + dy]
                    for dx in range(scale):
                        line[x0 + x * scale + dx] = c
        if image.hotspot and hotspot_mark and scale > 1:
            hx, hy = image.hotspot
            cx, cy = x0 + hx * scale + scale // 2, y0 + hy * scale + scale // 2
            for d in range(-scale, scale + 1):
                for px, py in ((cx + d, cy), (cx, cy + d)):
                    if 0 <= px < self.width and 0 <= py < self.height:
                        self.px[py][px] = (255, 0, 0)


def contact_sheet(maps):
    """Lays out every image, enlarged and at its natural size, on the background it is drawn on:
    list bitmaps also on the selection colour, icons and cursors on a teal desktop and on white,
    a cursor's hot spot marked with a red cross in the enlarged copy."""
    face, white, navy, desk = PALETTE[7], PALETTE[15], PALETTE[4], PALETTE[6]
    by = {m.name: m for m in maps}
    drive = [n for n, (_, s) in REQUIRED.items() if s == [DRIVE_SIZE]]
    lists = [n for n, (_, s) in REQUIRED.items() if s == [LIST_SIZE]]
    order = [("toolbar", face, 3), ("toolbar", face, 1)]
    rows = [[(by[n].images[0], b, s) for n, b, s in order if n in by]]
    for scale in (4, 1):
        rows.append([(by[n].images[0], face, scale) for n in drive if n in by])
    for scale, bg in ((4, white), (1, white), (1, navy)):
        rows.append([(by[n].images[0], bg, scale) for n in lists if n in by])
    icons = [m for m in maps if m.kind == "icon"]
    for scale in (4, 1):
        rows.append([(i, desk, scale) for m in icons for i in m.images])
    curs = [m for m in maps if m.kind == "cursor"]
    for scale in (3, 1):
        rows.append([(m.images[0], desk, scale) for m in curs])
        rows.append([(m.images[0], white, scale) for m in curs])
    if "banner" in by:
        rows.append([(by["banner"].images[0], face, 2)])
        rows.append([(by["banner"].images[0], face, 1)])
    others = [m for m in maps if m.name not in REQUIRED]
    if others:
        rows.append([(m.images[0], face, 2) for m in others])
    pad = 6
    width = max(sum(i.width * s + pad for i, _, s in r) + pad for r in rows if r)
    height = sum(max(i.height * s for i, _, s in r) + pad for r in rows if r) + pad
    canvas = Canvas(width, height, (96, 96, 96))
    y = pad
    for r in rows:
        if not r:
            continue
        x = pad
        for image, bg, scale in r:
            for yy in range(y - 1, y + image.height * scale + 1):
                for xx in range(x - 1, x + image.width * scale + 1):
                    canvas.px[yy][xx] = bg
            canvas.put(image, x, y, scale, bg)
            x += image.width * scale + pad
        y += max(i.height * s for i, _, s in r) + pad
    return png_bytes(canvas.width, canvas.height, canvas.px)


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--check":
            maps = load_maps(argv[2])
            check_required(maps)
            print("%d maps are sound" % len(maps))
        elif len(argv) == 3 and argv[1] == "--list":
            for m in load_maps(argv[2]):
                print(output_name(m))
        elif len(argv) >= 4 and argv[1] == "--png":
            maps = load_maps(argv[3])
            if argv[4:]:
                maps = [m for m in maps if m.name in argv[4:]]
            with open(argv[2], "wb") as f:
                f.write(contact_sheet(maps))
        elif len(argv) == 3 and not argv[1].startswith("-"):
            maps = load_maps(argv[1])
            check_required(maps)
            write_outputs(maps, argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except MapError as e:
        sys.stderr.write("make_images: %s\n" % e)
        return 1
    except OSError as e:
        sys.stderr.write("make_images: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
