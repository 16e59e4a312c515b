#!/usr/bin/env python3
"""zip_update_check.py -- checks an archive the zip engine wrote with two independent readers.

Usage: zip_update_check.py ARCHIVE EXPECT.json. 7-Zip must test it clean ("7z t"), and Python's
zipfile must read it whole with the expected names in order, contents, DOS times, member
comments and archive comment. Members of the old methods a reader lacks (7-Zip has no reduce,
zipfile only stored and deflate) are left to the other reader and to the unzip engine.
EXPECT holds:
  {"names": [...], "data": {name: hex}, "times": {name: [y, m, d, H, M, S]},
   "comments": {name: text}, "comment": text, "prefix": hex,
   "same_as": path, "removed": [...], "password": text}
With "same_as", an archive the run started from: the names are its names less "removed", then
"names" (new ones; an old name there is written anew in its place), and every other old entry
must keep its method, times, CRC, sizes and compressed bytes.
With "password", both readers decrypt with it. Every key may be left out. Prints what differs; exit status 0 when all holds.
"""
import json
import struct
import subprocess
import sys
import zipfile


ZIPFILE_METHODS = (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED)
REDUCE_METHODS = (2, 3, 4, 5)


def raw_data(path, info):
    """The compressed bytes of a member, read past its local header."""
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        head = f.read(30)
        name_len, extra_len = struct.unpack("<HH", head[26:30])
        f.seek(info.header_offset + 30 + name_len + extra_len)
        return f.read(info.compress_size)


def seven_zip_problem(archive, methods, password=None):
    command = ["7z", "t", archive] + (["-p" + password] if password else [])
    r = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = r.stdout.decode(errors="replace")
    if r.returncode == 0 and "Everything is Ok" in out:
        return None
    errors = [l for l in out.splitlines() if l.startswith("ERROR:")]
    unsupported = "ERROR: Unsupported Method : "
    if errors and all(l.startswith(unsupported) and methods.get(l[len(unsupported):].strip()) in REDUCE_METHODS
                      for l in errors):
        return None
    return "7z t failed (%d): %s" % (r.returncode, out[-400:])


def main():
    archive, expect_path = sys.argv[1], sys.argv[2]
    with open(expect_path) as f:
        want = json.load(f)
    problems = []
    try:
        with zipfile.ZipFile(archive) as z:
            if "password" in want:
                z.setpassword(want["password"].encode())
            infos = z.infolist()
            names = [i.filename for i in infos]
            methods = {i.filename: i.compress_type for i in infos}
            p = seven_zip_problem(archive, methods, want.get("password"))
            if p:
                problems.append(p)
            for i in infos:
                if i.compress_type in ZIPFILE_METHODS:
                    try:
                        z.read(i)
                    except Exception as e:
                        problems.append("zipfile cannot read %s: %s" % (i.filename, e))
            want_names = want.get("names", [])
            if "same_as" in want:
                with zipfile.ZipFile(want["same_as"]) as old:
                    old_infos = {i.filename: i for i in old.infolist()}
                    old_names = [i.filename for i in old.infolist()]
                kept = [n for n in old_names if n not in want.get("removed", [])]
                want_names = kept + [n for n in want_names if n not in kept]
                for n in kept:
                    if n in want.get("names", []) or n not in methods:
                        continue
                    a, b = old_infos[n], z.getinfo(n)
                    if ((a.compress_type, a.date_time, a.CRC, a.compress_size, a.file_size) !=
                            (b.compress_type, b.date_time, b.CRC, b.compress_size, b.file_size) or
                            raw_data(want["same_as"], a) != raw_data(archive, b)):
                        problems.append("entry %s was not copied unchanged" % n)
            if names != want_names:
                problems.append("names: want %s got %s" % (want_names, names))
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
