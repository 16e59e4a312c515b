#!/usr/bin/env python3
"""make_operation_archives.py -- the archive the operation tests start from, by an independent writer.

    make_operation_archives.py <out-dir>

ops.zip: a.txt (deflated), b.txt (stored), sub/c.txt (deflated) and a member named "-o" (stored),
whose name the unzip engine would read as an option if it reached it as a token.
same.zip: X.TXT at the root, SUB/X.TXT of the same name in a folder, and KEEP.TXT.
picks.zip: X.TXT, the folder entry SUB/, and SUB/X.TXT with a member comment.
many.zip: m000.txt to m599.txt (deflated), each holding its own name: an extraction long enough
to pump messages many times.
pair.zip: X.TXT and SUB/X.TXT alone.
secret.zip: same.zip's members, each encrypted with the password "Secret42".
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "installer"))
import zip_raw  # noqa: E402


def content(name):
    return ("%s\n" % name * 40).encode() + bytes(range(256))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, "ops.zip"), "w") as z:
        for name, method in (("a.txt", zipfile.ZIP_DEFLATED), ("b.txt", zipfile.ZIP_STORED),
                             ("sub/c.txt", zipfile.ZIP_DEFLATED), ("-o", zipfile.ZIP_STORED)):
            z.writestr(zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10)), content(name), compress_type=method)
    with zipfile.ZipFile(os.path.join(out, "same.zip"), "w") as z:
        for name in ("X.TXT", "SUB/X.TXT", "KEEP.TXT"):
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), content(name), compress_type=zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(out, "picks.zip"), "w") as z:
        z.writestr(zipfile.ZipInfo("X.TXT", (2021, 3, 4, 5, 6, 8)), content("X.TXT"), compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("SUB/", (2021, 3, 4, 5, 6, 8)), b"")
        sub = zipfile.ZipInfo("SUB/X.TXT", (2021, 3, 4, 5, 6, 8))
        sub.comment = b"folder note"
        z.writestr(sub, content("SUB/X.TXT"), compress_type=zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(out, "many.zip"), "w") as z:
        for i in range(600):
            name = "m%03d.txt" % i
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), content(name), compress_type=zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(out, "pair.zip"), "w") as z:
        for name in ("X.TXT", "SUB/X.TXT"):
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), content(name), compress_type=zipfile.ZIP_DEFLATED)
    with open(os.path.join(out, "secret.zip"), "wb") as f:
        f.write(zip_raw.archive([zip_raw.deflated(n, content(n), password="Secret42")
                                 for n in ("X.TXT", "SUB/X.TXT", "KEEP.TXT")]))


main()
