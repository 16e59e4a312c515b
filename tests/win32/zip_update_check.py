#!/usr/bin/env python3
"""zip_update_check.py -- checks an archive the zip engine wrote with two independent readers.

Usage: zip_update_check.py ARCHIVE EXPECT.json. 7-Zip must test it clean ("7z t"), and Python's
zipfile must read it whole (testzip) with the expected names in order, contents, DOS times,
member comments and archive comment. EXPECT holds:
  {"names": [...], "data": {name: hex}, "times": {name: [y, m, d, H, M, S]},
   "comments": {name: text}, "comment": text, "prefix": hex}
Every key but "names" may be left out. Prints what differs; exit status 0 when all holds.
"""
import json
import subprocess
import sys
import zipfile


def main():
    archive, expect_path = sys.argv[1], sys.argv[2]
    with open(expect_path) as f:
        want = json.load(f)
    problems = []
    r = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0 or b"Everything is Ok" not in r.stdout:
        problems.append("7z t failed (%d): %s" % (r.returncode, r.stdout.decode(errors="replace")[-400:]))
    try:
        with zipfile.ZipFile(archive) as z:
            bad = z.testzip()
            if bad is not None:
                problems.append("zipfile testzip: bad member %s" % bad)
            names = z.namelist()
            if names != want["names"]:
                problems.append("names: want %s got %s" % (want["names"], names))
            for name, hexdata in want.get("data", {}).items():
                if name in names and z.read(name) != bytes.fromhex(hexdata):
                    problems.append("contents of %s differ" % name)
            for name, t in want.get("times", {}).items():
                if name in names and list(z.getinfo(name).date_time) != t:
                    problems.append("time of %s: want %s got %s" % (name, t, list(z.getinfo(name).date_time)))
            for name, c in want.get("comments", {}).items():
                if name in names and z.getinfo(name).comment != c.encode("latin-1"):
                    problems.append("comment of %s: want %r got %r" % (name, c, z.getinfo(name).comment))
            if "comment" in want and z.comment != want["comment"].encode("latin-1"):
                problems.append("archive comment: want %r got %r" % (want["comment"], z.comment))
    except Exception as e:  # a reader that cannot open it at all
        problems.append("zipfile: %s" % e)
    if "prefix" in want:
        with open(archive, "rb") as f:
            p = bytes.fromhex(want["prefix"])
            if f.read(len(p)) != p:
                problems.append("archive does not begin with the kept stub")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
