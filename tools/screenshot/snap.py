#!/usr/bin/env python3
"""snap.py -- photographs a part of the X screen ($DISPLAY) as a PNG.

    snap.py out.png x y width height

A window just shown may not have painted yet: while the part is all one colour the screen is
taken again, for up to ten seconds. The picture appears under its name only once it is complete.
A part still all one colour then is no picture: nothing is written under the name, an empty
out.png.blank tells the caller so, and the exit code is 1.
"""
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import xwd_to_png  # noqa: E402


def one_colour(rows):
    first = rows[0][:3] if rows and rows[0] else b""
    return all(r == first * (len(r) // 3) for r in rows)


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:])
    rows = None
    for _ in range(20):
        dump = subprocess.run(["xwd", "-root", "-silent"], check=True, stdout=subprocess.PIPE).stdout
        width, height, rows = xwd_to_png.read_xwd(dump, (x, y, w, h))
        if not one_colour(rows):
            break
        time.sleep(0.5)
    else:
        print("snap.py: %s stayed all one colour; not saved" % out, file=sys.stderr)
        with open(out + ".blank", "wb"):
            pass
        sys.exit(1)
    part = out + ".part"
    xwd_to_png.write_png(part, width, rows)
    os.replace(part, out)


if __name__ == "__main__":
    main()
