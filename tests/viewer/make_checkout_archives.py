#!/usr/bin/env python3
"""make_checkout_archives.py -- the archives the Check Out and Send To tests open.

Writes into the folder given:
  TOOLS.ZIP   a program's files: one without an extension, a DLL and a BIN (any case) that get
              no Program Manager item, and a name with a blank (quoted as a Send To parameter)
  TWINS.ZIP   a/README and b/README with different data, and NOTES.TXT: without stored folders
              both READMEs land on one file
  WILD.ZIP    members literally named "a*", "a?", "ab" and "ac"
  QUOTE.ZIP   a member whose name holds a double quote, and a plain one
  DEVICES.ZIP members named as devices (NUL, sub/CON.TXT) and a plain one
  DAMAGED.ZIP TOOLS.ZIP with one stored member's data changed: its directory is sound, its CRC
              is not
  INFECTED.ZIP a clean text and VIRUS.EXE, which carries the scanner stand-in's test signature
  KEEP.ZIP    BIG.DAT, 40,000 bytes that do not pack, and SMALL.TXT: a kept group whose copy
              a small drive cannot take
"""
import os
import random
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
members = [
    ('README', b'Read me first.\r\n' * 20),
    ('SETUP.EXE', b'MZ' + bytes(range(256)) * 8),
    ('HELPER.DLL', b'MZ' + b'\x00\x01' * 300),
    ('DATA.Bin', bytes(range(255, -1, -1)) * 5),
    ('NOTES.TXT', b'Notes.\r\n' * 100),
    ('READ ME.TXT', b'A name with a blank.\r\n'),
]
with zipfile.ZipFile(os.path.join(out, 'TOOLS.ZIP'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in members:
        z.writestr(zipfile.ZipInfo(name, (1996, 2, 1, 12, 0, 0)), data, zipfile.ZIP_DEFLATED)


def write(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(out, name), 'w') as z:
        for n, data in entries:
            z.writestr(zipfile.ZipInfo(n, (1996, 2, 1, 12, 0, 0)), data, method)


write('TWINS.ZIP', [('a/README', b'The first README.\r\n' * 30), ('b/README', b'The second one.\r\n' * 7),
                    ('NOTES.TXT', b'Notes.\r\n' * 100)])
write('WILD.ZIP', [('a*', b'literally a star\r\n'), ('a?', b'literally a question mark\r\n'), ('ab', b'ab\r\n' * 10),
                   ('ac', b'ac\r\n' * 20)])
write('QUOTE.ZIP', [('say"hi".txt', b'quoted\r\n'), ('PLAIN.TXT', b'plain\r\n')])
write('DEVICES.ZIP', [('NUL', b'nul\r\n'), ('sub/CON.TXT', b'con\r\n'), ('PLAIN.TXT', b'plain\r\n')])
write('DAMAGED.ZIP', members, zipfile.ZIP_STORED)
with zipfile.ZipFile(os.path.join(out, 'DAMAGED.ZIP')) as z:
    last = z.infolist()[-1]
with open(os.path.join(out, 'DAMAGED.ZIP'), 'r+b') as f:
    at = last.header_offset + 30 + len(last.filename) + 3
    f.seek(at)
    b = f.read(1)
    f.seek(at)
    f.write(bytes([b[0] ^ 0xFF]))
write('INFECTED.ZIP', [('CLEAN.TXT', b'Nothing to see.\r\n' * 10),
                       ('VIRUS.EXE', b'MZ' + b'\x00' * 64 + b'TK-IMS-TEST-SIGNATURE' + b'\x00' * 64)])
write('KEEP.ZIP', [('BIG.DAT', random.Random(7).randbytes(40000)), ('SMALL.TXT', b'small\r\n')], zipfile.ZIP_STORED)
with open(os.path.join(out, 'checkout_archives.ok'), 'w') as f:
    f.write('ok\n')
