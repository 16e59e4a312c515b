#!/usr/bin/env python3
"""write_faults_check.py -- checks every archive the write fault runs called complete.

Usage: write_faults_check.py LIST.json. LIST holds [{"archive": path, "members": [[name, file],
...]}, ...]: each archive must test clean in 7-Zip ("7z t") and in Python's zipfile, hold exactly
the named members in that order, and each member the bytes of its file. Prints what differs;
exit status 0 when all holds.
"""
import json
import subprocess
import sys
import zipfile


def problems_of(archive, members):
    r = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = r.stdout.decode(errors="replace")
    if r.returncode != 0 or "Everything is Ok" not in out:
        yield "7z t failed (%d): %s" % (r.returncode, out[-300:])
    try:
        with zipfile.ZipFile(archive) as z:
            bad = z.testzip()
            if bad is not None:
                yield "zipfile: bad CRC in %s" % bad
            names = z.namelist()
            want = [m[0] for m in members]
            if names != want:
                yield "names: want %s got %s" % (want, names)
            for name, path in members:
                with open(path, "rb") as f:
                    if name in names and z.read(name) != f.read():
                        yield "contents of %s differ" % name
    except Exception as e:  # a reader that cannot open it at all
        yield "zipfile: %s" % e


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)
    failed = 0
    for run in runs:
        for p in problems_of(run["archive"], run["members"]):
            print("%s: %s" % (run["archive"], p))
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
