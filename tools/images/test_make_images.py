#!/usr/bin/env python3
"""test_make_images.py -- the image writers read back, bad maps refused, and the manager's maps
sized as its drawing code needs them.

Environment (set by cmake/images.cmake): TK_IMAGE_MAPS the map folder, TK_IMAGE_SCRATCH a
folder the test may write in, TK_IMAGE_RC (optional) the .rc that names the generated files.
"""

import os
import re
import shutil
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as M  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.environ.get("TK_IMAGE_MAPS", os.path.join(HERE, "..", "..", "manager", "res", "images"))
SCRATCH = os.environ.get("TK_IMAGE_SCRATCH")
RC = os.environ.get("TK_IMAGE_RC")


def info_header(data, at):
    size, w, h, planes, bits = struct.unpack_from("<IiiHH", data, at)
    return size, w, h, planes, bits


class Writers(unittest.TestCase):
    """A map written and read back: headers, palette, pixels and masks where the loader reads them."""

    ICON = "\n".join(["icon 4 2", "k.W.", "R..b", "icon 2 2", "..", "Ck"]) + "\n"

    def test_bitmap_round_trip(self):
        # 5 pixels a row: 3 bytes, padded to 4; rows stored bottom-up.
        m = M.parse_map("bitmap 5 2\nkrgyb\nWCMB-\n", "t")
        data = M.bmp_bytes(m.images[0])
        magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
        self.assertEqual((magic, size, offset), (b"BM", len(data), 14 + 40 + 64))
        self.assertEqual(info_header(data, 14), (40, 5, 2, 1, 4))
        self.assertEqual(struct.unpack_from("<I", data, 30)[0], 0)  # BI_RGB
        self.assertEqual(data[54 + 7 * 4:54 + 8 * 4], bytes([192, 192, 192, 0]))  # silver, BGR0
        self.assertEqual(data[offset:offset + 4], bytes([0xFE, 0xDC, 0x70, 0]))
        self.assertEqual(data[offset + 4:offset + 8], bytes([0x01, 0x23, 0x40, 0]))

    def test_icon_round_trip(self):
        m = M.parse_map(self.ICON, "t")
        data = M.ico_bytes(m.images)
        self.assertEqual(struct.unpack_from("<HHH", data, 0), (0, 1, 2))
        w, h, colors, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6)
        self.assertEqual((w, h, colors, planes, bits), (4, 2, 16, 1, 4))
        self.assertEqual(info_header(data, offset), (40, 4, 4, 1, 4))  # height counts both masks
        xor = offset + 40 + 64
        self.assertEqual(data[xor:xor + 2], bytes([0x90, 0x04]))  # bottom row first: R . . b
        mask = xor + 8
        self.assertEqual(data[mask], 0b01100000)  # transparent pixels set in the AND mask
        self.assertEqual(data[mask + 4], 0b01010000)
        self.assertEqual(offset + length, struct.unpack_from("<I", data, 22 + 12)[0])
        second = struct.unpack_from("<BBBBHHII", data, 22)
        self.assertEqual(second[:2], (2, 2))
        self.assertEqual(second[6] + second[7], len(data))

    def test_cursor_round_trip(self):
        m = M.parse_map("cursor 8 2 hotspot 3 1\nkW.~kkkk\nkkkkkkkk\n", "t")
        data = M.cur_bytes(m.images[0])
        self.assertEqual(struct.unpack_from("<HHH", data, 0), (0, 2, 1))
        w, h, _, _, hx, hy, length, offset = struct.unpack_from("<BBBBHHII", data, 6)
        self.assertEqual((w, h, hx, hy), (8, 2, 3, 1))
        self.assertEqual(info_header(data, offset), (40, 8, 4, 1, 1))
        xor = offset + 40 + 8
        self.assertEqual(data[xor + 4], 0b01010000)  # top row: white and inverted set
        self.assertEqual(data[xor + 8 + 4], 0b00110000)  # AND: screen and inverted set
        self.assertEqual(offset + length, len(data))

    def test_strip_joins_frames(self):
        m = M.parse_map("strip 2 1 3\nframe 0 a\nkk\nframe 1 b\nWW\nframe 2 c\nRR\n", "t")
        self.assertEqual(m.images[0].rows, ["kkWWRR"])


class MalformedMaps(unittest.TestCase):
    """Each bad map is refused with the reason and the line it is on."""

    CASES = [
        ("row too short", "bitmap 3 2\nkkk\nkk\n", ":3: row is 2 pixels wide, 3 expected"),
        ("row too long", "bitmap 3 1\nkkkk\n", ":2: row is 4 pixels wide"),
        ("unknown character", "bitmap 3 1\nkxk\n", "unknown character 'x' at column 2"),
        ("transparent in a bitmap", "bitmap 2 1\nk.\n", "unknown character '.'"),
        ("colour in a cursor", "cursor 2 1 hotspot 0 0\nkR\n", "unknown character 'R'"),
        ("rows missing", "bitmap 2 3\nkk\nkk\n", "image has 2 rows, 3 expected"),
        ("hot spot outside", "cursor 2 2 hotspot 2 0\nkk\nkk\n", "outside the 2 x 2 cursor"),
        ("no header", "kk\nkk\n", "expected an image header"),
        ("bad size", "bitmap 0 2\n", "width must be a number"),
        ("frame out of order", "strip 1 1 2\nframe 1\nk\n", "expected 'frame 0 ...'"),
        ("two bitmaps", "bitmap 1 1\nk\nbitmap 1 1\nk\n", "only an icon map may hold"),
        ("empty", "# nothing\n", "no image in the map"),
    ]

    def test_refused(self):
        for label, text, reason in self.CASES:
            with self.subTest(label):
                with self.assertRaises(M.MapError) as e:
                    M.parse_map(text, "bad", "bad.txt")
                self.assertIn(reason, str(e.exception))

    def test_command_line_writes_nothing_for_a_bad_map(self):
        if not SCRATCH:
            self.skipTest("TK_IMAGE_SCRATCH not set")
        src, out = os.path.join(SCRATCH, "maps"), os.path.join(SCRATCH, "out")
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(src)
        for name in M.REQUIRED:
            shutil.copy(os.path.join(MAPS, name + ".txt"), src)
        with open(os.path.join(src, "file.txt"), "a") as f:
            f.write("icon 2 2\n..\n..\n")
        self.assertEqual(M.main(["make_images.py", src, out]), 1)
        self.assertFalse(os.path.exists(out))
        os.remove(os.path.join(src, "file.txt"))
        self.assertEqual(M.main(["make_images.py", src, out]), 1)  # a required map is missing


class ManagerMaps(unittest.TestCase):
    """The maps the manager loads exist, with the kinds and sizes its painting relies on."""

    @classmethod
    def setUpClass(cls):
        cls.maps = {m.name: m for m in M.load_maps(MAPS)}

    def test_required_maps_and_sizes(self):
        M.check_required(list(self.maps.values()))
        self.assertEqual(M.REQUIRED["toolbar"], ("bitmap", [(340, 17)]))

    def test_list_bitmaps_share_one_size_and_fit_before_the_text(self):
        # List text starts 18 pixels in; every line bitmap must fit before it.
        lists = [n for n, (_, s) in M.REQUIRED.items() if s == [M.LIST_SIZE]]
        self.assertEqual(len(lists), 16)
        self.assertLessEqual(M.LIST_SIZE[0], 18)

    def test_backgrounds(self):
        # Toolbar and drive buttons sit on the button face, list bitmaps on the window colour.
        for name, bg in [("toolbar", "-"), ("harddrive", "-"), ("file", "W"), ("dir", "W")]:
            with self.subTest(name):
                self.assertEqual(self.maps[name].images[0].rows[0][0], bg)

    def test_every_map_writes(self):
        if not SCRATCH:
            self.skipTest("TK_IMAGE_SCRATCH not set")
        out = os.path.join(SCRATCH, "all")
        shutil.rmtree(out, ignore_errors=True)
        self.assertEqual(M.main(["make_images.py", MAPS, out]), 0)
        with open(os.path.join(out, "toolbar.bmp"), "rb") as f:
            self.assertEqual(info_header(f.read(), 14), (40, 340, 17, 1, 4))
        with open(os.path.join(out, "resize.cur"), "rb") as f:
            data = f.read()
        self.assertEqual(struct.unpack_from("<BBBBHH", data, 6)[:2], (32, 32))
        with open(os.path.join(out, "tk4.ico"), "rb") as f:
            data = f.read()
        self.assertEqual(struct.unpack_from("<HHH", data, 0), (0, 1, 2))

    def test_rc_names_every_resource(self):
        if not RC:
            self.skipTest("TK_IMAGE_RC not set")
        kinds = {"BITMAP": "bitmap", "ICON": "icon", "CURSOR": "cursor"}
        named = {}
        with open(RC) as f:
            for line in f:
                hit = re.match(r'\s*(\w+)\s+(BITMAP|ICON|CURSOR)\s+"([^"]+)"', line)
                if hit:
                    stem, ext = os.path.splitext(hit.group(3))
                    self.assertEqual(M.EXTENSION[kinds[hit.group(2)]], ext, line)
                    named[stem] = (hit.group(1), kinds[hit.group(2)])
        for stem, (kind, _) in M.REQUIRED.items():
            with self.subTest(stem):
                self.assertIn(stem, named)
                self.assertEqual(named[stem][1], kind)
        self.assertEqual(named["toolbar"][0], "102")
        self.assertEqual(named["banner"][0], "426")
        for stem, (res, _) in named.items():
            if stem not in ("toolbar", "banner"):
                self.assertEqual(res.lower(), stem)


if __name__ == "__main__":
    unittest.main(verbosity=2)
