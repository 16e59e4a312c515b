#!/usr/bin/env python3
"""draw_icon.py -- draws one .ico from a text pixel map with the image tool's parser and writer.

Usage: draw_icon.py MAP.txt OUT.ico

The image tool itself checks the manager's set of maps; a program with a single icon of its
own uses this instead.
"""

import os
import sys

sys.dont_write_bytecode = True  # the tool folder stays as it is in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
import make_images  # noqa: E402


def main():
    source, out = sys.argv[1], sys.argv[2]
    with open(source, encoding="ascii") as f:
        m = make_images.parse_map(f.read(), os.path.splitext(os.path.basename(source))[0], source)
    data = make_images.file_bytes(m)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
