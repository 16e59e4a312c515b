#!/usr/bin/env python3
"""make_archives.py -- writes the archives that other ZIP writers make, for the directory tests.

Run at configure time: python3 make_archives.py OUTDIR. Python's zipfile makes its archives
always; 7-Zip's are made when "7z" is on the path. Contents and times are fixed, so the tests
can hold what each archive must show. Archive members are listed in test_generated_archives.cpp.
"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import zip_writers  # noqa: E402
from zip_writers import Unseekable  # noqa: E402

STAMP = (2003, 7, 14, 18, 7, 30)


def info(name, method, *args, **kwargs):
    return zip_writers.info(name, method, STAMP, *args, **kwargs)


def text_data():
    return "".join("Line %04d of the Tamrik test text, repeated to compress.\r\n" % i for i in range(200)).encode()


def binary_data():
    return bytes((i * 7 + (i >> 8)) & 0xFF for i in range(1000))


def make_python(out):
    # Data descriptors on a deflated and a stored member.
    s = Unseekable()
    with zipfile.ZipFile(s, "w") as z:
        z.writestr(info("text.txt", zipfile.ZIP_DEFLATED), text_data())
        z.writestr(info("stored.bin", zipfile.ZIP_STORED), binary_data())
    with open(os.path.join(out, "py_descriptor.zip"), "wb") as f:
        f.write(s.data)

    # Archive and member comments, a directory entry, an extra field of our own.
    lines = "".join("Comment line %03d of the archive.\r\n" % i for i in range(80))
    with zipfile.ZipFile(os.path.join(out, "py_comments.zip"), "w") as z:
        z.comment = lines.encode()
        d = info("docs/", zipfile.ZIP_STORED)
        d.external_attr = 0x10
        z.writestr(d, b"")
        z.writestr(info("docs/readme.txt", zipfile.ZIP_DEFLATED, comment=b"The read-me file."), text_data())
        z.writestr(info("data.bin", zipfile.ZIP_STORED, comment=b"x" * 300,
                        extra=b"\x99\x99\x06\x00abcdef"), binary_data())
        z.writestr(info("empty.txt", zipfile.ZIP_STORED), b"")

    # No members at all: only the end record.
    with zipfile.ZipFile(os.path.join(out, "py_empty.zip"), "w"):
        pass

    plain = io.BytesIO()
    with zipfile.ZipFile(plain, "w") as z:
        z.writestr(info("one.txt", zipfile.ZIP_DEFLATED), text_data())
        z.writestr(info("two.bin", zipfile.ZIP_STORED), binary_data())
    stub = b"MZ" + bytes(range(98))  # 100 bytes, like a program in front

    # A program joined in front whose offsets were not moved: every offset is 100 short.
    with open(os.path.join(out, "joined.zip"), "wb") as f:
        f.write(stub + plain.getvalue())

    # A self-extractor made properly: the archive is appended and its offsets count the stub.
    path = os.path.join(out, "py_sfx.exe")
    with open(path, "wb") as f:
        f.write(stub)
    with zipfile.ZipFile(path, "a") as z:
        z.writestr(info("one.txt", zipfile.ZIP_DEFLATED), text_data())
        z.writestr(info("two.bin", zipfile.ZIP_STORED), binary_data())

    # An empty archive behind a program: its end record records where it stands.
    path = os.path.join(out, "py_empty_sfx.exe")
    with open(path, "wb") as f:
        f.write(stub)
    with zipfile.ZipFile(path, "a"):
        pass


def make_7z(out):
    exe = shutil.which("7z")
    if not exe:
        return
    env = dict(os.environ, TZ="UTC")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(os.path.join(src, "sub"))
        files = {"text.txt": text_data(), "binary.bin": binary_data(), "sub/tiny.txt": b"tiny\r\n"}
        for name, data in files.items():
            with open(os.path.join(src, name), "wb") as f:
                f.write(data)
        # 2003-07-14 18:07:30 UTC.
        stamp = 1058206050
        for name in list(files) + ["sub"]:
            os.utime(os.path.join(src, name), (stamp, stamp))
        names = ["text.txt", "binary.bin", "sub"]

        def run(args, stdout=None):
            subprocess.run([exe] + args, cwd=src, env=env, check=True, stdout=stdout or subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

        run(["a", "-tzip", "-mm=Deflate", os.path.join(out, "7z_deflate.zip")] + names)
        run(["a", "-tzip", "-mm=Copy", os.path.join(out, "7z_store.zip")] + names)
        # Written to a pipe, the archive cannot be sought back into: data descriptors.
        with open(os.path.join(out, "7z_stream.zip"), "wb") as f:
            run(["a", "-tzip", "-mm=Deflate", "-so", "x.zip", "text.txt", "binary.bin"], stdout=f)


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    make_python(out)
    try:
        make_7z(out)
    except (OSError, subprocess.CalledProcessError) as e:
        print("make_archives: 7-Zip archives not made: %s" % e, file=sys.stderr)


if __name__ == "__main__":
    main()
