#!/usr/bin/env python3
"""make_checkout_archives.py -- the archives the Check Out and Send To tests open.

Writes into the folder given:
  TOOLS.ZIP   a program's files: one without an extension, a DLL and a BIN (any case) that get
              no Program Manager item, and a name with a blank (quoted as a Send To parameter)
"""
import os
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
with open(os.path.join(out, 'checkout_archives.ok'), 'w') as f:
    f.write('ok\n')
