#!/usr/bin/env python3
"""make_listing_expectations.py -- what independent readers see in the ZIP and ARJ fixtures.

    make_listing_expectations.py <out-dir>

Writes <out-dir>/listing.txt for the fixtures beside the project: for each archive a line
"archive<TAB>path relative to the fixtures folder, with \\<TAB>members", then one
"member<TAB>name<TAB>size<TAB>packed<TAB>YYYY-MM-DD HH:MM" per member, names with "\\".
ZIP members come from Python's zipfile, ARJ members from 7-Zip.
"""
import os
import subprocess
import sys
import zipfile


def zip_members(path):
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            y, mo, d, h, mi, _ = i.date_time
            yield i.filename.replace("/", "\\"), i.file_size, i.compress_size, "%04d-%02d-%02d %02d:%02d" % (y, mo, d, h, mi)


def arj_members(path):
    out = subprocess.run(["7z", "l", "-slt", path], capture_output=True, text=True, check=True).stdout
    block = {}
    started = False
    for line in out.splitlines() + [""]:
        if line.startswith("----------"):
            started = True
            continue
        if not started:
            continue
        if not line.strip():
            if "Path" in block:
                yield block["Path"].replace("/", "\\"), int(block["Size"]), int(block["Packed Size"]), block["Modified"][:16]
            block = {}
            continue
        if " = " in line:
            k, v = line.split(" = ", 1)
            block[k] = v


def main():
    outdir = sys.argv[1]
    fixtures = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "fixtures"))
    os.makedirs(outdir, exist_ok=True)
    lines = []
    for root, _, files in sorted(os.walk(fixtures)):
        for f in sorted(files):
            path = os.path.join(root, f)
            low = f.lower()
            if low.endswith(".zip"):
                try:
                    members = list(zip_members(path))
                except zipfile.BadZipFile:
                    continue
            elif low.endswith(".arj"):
                members = list(arj_members(path))
            else:
                continue
            rel = os.path.relpath(path, fixtures).replace("/", "\\")
            lines.append("archive\t%s\t%d" % (rel, len(members)))
            lines += ["member\t%s\t%d\t%d\t%s" % m for m in members]
    with open(os.path.join(outdir, "listing.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
