#!/usr/bin/env python3
"""link_check.py -- checks what the link library left, with independent readers.

Usage: link_check.py VERDICT same REFERENCE.ZIP MEMBER FILE [MEMBER FILE ...]
       link_check.py VERDICT deleted NEW.ZIP ORIGINAL.ZIP REMOVED [REMOVED ...]
       link_check.py VERDICT same7z ARCHIVE MEMBER FILE [MEMBER FILE ...]
"same": each FILE holds exactly the bytes Python's zipfile reads for MEMBER of REFERENCE.
"same7z": the same, with the bytes 7-Zip extracts (for the archive kinds zipfile cannot read).
"deleted": 7-Zip tests NEW clean, and zipfile finds in it ORIGINAL's names less REMOVED, in
order, each with the same CRC-32, sizes and contents. Writes "OK" or what differs into VERDICT
(whole, by rename, since Wine does not wait for a Unix program).
"""
import os
import subprocess
import sys
import zipfile


def unix(p):
    if len(p) > 2 and p[1] == ':' and p[0] in 'zZ':
        p = p[2:]
    return p.replace('\\', '/')


def same(ref, pairs):
    out = []
    with zipfile.ZipFile(ref) as z:
        for member, path in pairs:
            want = z.read(member)
            try:
                got = open(path, 'rb').read()
            except OSError as e:
                out.append('%s: %s' % (member, e))
                continue
            if got != want:
                out.append('%s: %d bytes differ from %d' % (member, len(got), len(want)))
    return out


def same7z(archive, pairs):
    out = []
    for member, path in pairs:
        r = subprocess.run(['7z', 'e', '-so', archive, member], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            got = open(path, 'rb').read()
        except OSError as e:
            out.append('%s: %s' % (member, e))
            continue
        if r.returncode != 0 or got != r.stdout:
            out.append('%s: %d bytes differ from the %d 7-Zip extracts' % (member, len(got), len(r.stdout)))
    return out


def deleted(new, orig, removed):
    out = []
    r = subprocess.run(['7z', 't', new], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0 or b'Everything is Ok' not in r.stdout:
        out.append('7z t failed: ' + r.stdout.decode('latin-1')[-400:])
    with zipfile.ZipFile(orig) as zo, zipfile.ZipFile(new) as zn:
        want = [i for i in zo.infolist() if i.filename not in removed]
        got = zn.infolist()
        if [i.filename for i in got] != [i.filename for i in want]:
            out.append('names %s, want %s' % ([i.filename for i in got], [i.filename for i in want]))
        for a, b in zip(want, got):
            if (a.CRC, a.compress_size, a.file_size, a.compress_type) != (b.CRC, b.compress_size, b.file_size, b.compress_type):
                out.append('%s changed' % a.filename)
            elif a.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED) and zo.read(a) != zn.read(b):
                out.append('%s contents changed' % a.filename)
    return out


def main():
    verdict, mode, args = unix(sys.argv[1]), sys.argv[2], [unix(a) if ('\\' in a or a[1:2] == ':') else a for a in sys.argv[3:]]
    try:
        if mode == 'same':
            problems = same(args[0], list(zip(args[1::2], args[2::2])))
        elif mode == 'same7z':
            problems = same7z(args[0], list(zip(args[1::2], args[2::2])))
        else:
            problems = deleted(args[0], args[1], set(args[2:]))
    except Exception as e:  # noqa: BLE001 -- any failure is the verdict
        problems = ['checker: %r' % e]
    with open(verdict + '.part', 'w') as f:
        f.write('\n'.join(problems) if problems else 'OK')
    os.replace(verdict + '.part', verdict)


main()
