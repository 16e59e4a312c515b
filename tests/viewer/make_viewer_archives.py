#!/usr/bin/env python3
"""make_viewer_archives.py -- the viewer module tests' expectations and crafted archives.

Writes into the folder given:
  expect.txt      one line per fixture member as the independent readers see it:
                  kind|archive|name|folder|size|time   (tar and gzip: Unix time; lzh: DOS date<<16|time)
  ref/<archive>/<name>  each gzip and tar member's bytes, from Python's gzip and tarfile
  crafted/...     damaged and hostile archives, made here
"""
import gzip
import io
import os
import struct
import subprocess
import sys
import tarfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zip_writers import crc16  # noqa: E402

out = sys.argv[1]
fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'shared', 'fixtures')
fixtures = os.path.normpath(fixtures)
os.makedirs(os.path.join(out, 'ref'), exist_ok=True)
crafted = os.path.join(out, 'crafted')
os.makedirs(crafted, exist_ok=True)
lines = []


def ref(archive, name, data):
    d = os.path.join(out, 'ref', archive)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def seven_zip_listing(path):
    """Path, Size and Modified of each member, from 7z l -slt."""
    text = subprocess.run(['7z', 'l', '-slt', path], capture_output=True, text=True, check=True).stdout
    members, cur, started = [], {}, False
    for line in text.splitlines():
        if line.startswith('----------'):
            started = True
            continue
        if not started:
            continue
        if not line.strip():
            if 'Path' in cur:
                members.append(cur)
            cur = {}
            continue
        if ' = ' in line:
            k, v = line.split(' = ', 1)
            cur[k] = v
    if 'Path' in cur:
        members.append(cur)
    return members


# gzip: the first member's bytes from Python's gzip reader (zlib with the gzip wrapper), the name
# the header stores as 7z lists it, MTIME from the header.
for name in sorted(os.listdir(os.path.join(fixtures, 'gzip'))):
    path = os.path.join(fixtures, 'gzip', name)
    raw = open(path, 'rb').read()
    data = zlib.decompressobj(31).decompress(raw)
    assert data == gzip.decompress(raw)[:len(data)]
    flg = raw[3]
    if flg == 8:
        listed = seven_zip_listing(path)[0]['Path']
    else:
        listed = os.path.splitext(name)[0]
    mtime = struct.unpack('<I', raw[4:8])[0]
    lines.append('gzip|%s|%s||%d|%d' % (name, listed, len(data), mtime))
    ref(name, listed, data)

# tar: the regular members, as Python's tarfile lists them.
for name in sorted(os.listdir(os.path.join(fixtures, 'tar'))):
    with tarfile.open(os.path.join(fixtures, 'tar', name)) as t:
        for m in t.getmembers():
            if not m.isfile() or m.size == 0:
                continue
            folder, _, base = m.name.rpartition('/')
            lines.append('tar|%s|%s|%s|%d|%d' % (name, base, folder, m.size, int(m.mtime)))
            ref(name, base, t.extractfile(m).read())

# lzh: 7z's listing; DOS date and time from its Modified field.
for name in sorted(os.listdir(os.path.join(fixtures, 'lzh'))):
    for m in seven_zip_listing(os.path.join(fixtures, 'lzh', name)):
        date, time = m['Modified'].split(' ')
        y, mo, d = (int(x) for x in date.split('-'))
        h, mi, s = (int(x) for x in time.split('.')[0].split(':'))
        dos = ((y - 1980) << 9 | mo << 5 | d) << 16 | (h << 11 | mi << 5 | s // 2)
        folder, _, base = m['Path'].replace('/', '\\').rpartition('\\')
        lines.append('lzh|%s|%s|%s|%s|%d' % (name, base, folder, m['Size'], dos))

with open(os.path.join(out, 'expect.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')

# ---- crafted gzip files
TEXT = b'The quick brown fox jumps over the lazy dog.\n' * 200


def gz(data=TEXT, flags=0, name=None, mtime=1234567890, extra=None, comment=None, magic=b'\x1f\x8b', method=8,
       crc=None, isize=None, body=None):
    h = magic + bytes([method, flags]) + struct.pack('<I', mtime) + b'\x00\x03'
    if extra is not None:
        h += struct.pack('<H', len(extra)) + extra
    if name is not None:
        h += name + b'\x00'
    if comment is not None:
        h += comment + b'\x00'
    if body is None:
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        body = c.compress(data) + c.flush()
    t = struct.pack('<II', zlib.crc32(data) if crc is None else crc, len(data) if isize is None else isize)
    return h + body + t


def put(name, data):
    with open(os.path.join(crafted, name), 'wb') as f:
        f.write(data)


put('named.gz', gz(flags=8, name=b'INSIDE.TXT'))
put('climb.gz', gz(flags=8, name=b'..\\..\\evil.txt'))
put('absolute.gz', gz(flags=8, name=b'/etc/evil.txt'))
put('dotdot.gz', gz(flags=8, name=b'..'))
put('longname.gz', gz(flags=8, name=b'N' * 300))
put('comment.gz', gz(flags=0x18, name=b'INSIDE.TXT', comment=b'a comment'))
put('device.gz', gz(flags=8, name=b'NUL'))
# A weekly report whose header stores another name beside its comment.
put('REPORT.GZ', gz(data=b'The report.\n' * 50, flags=0x18, name=b'NOTES.TXT', comment=b'weekly'))
put('extra.gz', gz(flags=0x0C, extra=b'AB\x02\x00xy', name=b'EXTRA.TXT'))
put('old_magic.gz', gz(magic=b'\x1f\x9e'))
put('two_members.gz', gz(data=b'first member\n') + gz(data=b'second member\n'))
put('empty.gz', gz(data=b''))
put('bad_crc.gz', gz(crc=0x12345678))
put('bad_length.gz', gz(isize=len(TEXT) + 1))
put('header_crc.gz', gz(flags=0x02))
put('encrypted.gz', gz(flags=0x20))
put('reserved_flags.gz', gz(flags=0x40))
put('not_gzip.gz', b'PK\x03\x04 this is not a gzip file at all')
put('method7.gz', gz(method=7))
put('truncated.gz', gz()[:60])
put('no_trailer.gz', gz()[:-8])
put('garbage.gz', gz(body=b'\xff' * 40))
# Dynamic blocks whose literal/length (or distance) code leaves code space unused; zlib refuses both.
def find_incomplete(kind):
    # HLIT=0, HDIST=0, HCLEN=15; code-length code: symbols 1 and 2 of length 1 each.
    def stream(lit_lengths, dist_lengths):
        acc = []

        def pb(v, k):
            for i in range(k):
                acc.append((v >> i) & 1)
        pb(1, 1); pb(2, 2); pb(0, 5); pb(0, 5); pb(15, 4)
        order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
        cl = {0: 2, 1: 2, 2: 2, 18: 2}
        for s in order:
            pb(cl.get(s, 0), 3)
        code = {0: 0b00, 1: 0b01, 2: 0b10, 18: 0b11}   # canonical, bits sent MSB first

        def sym(s, extra=None):
            c = code[s]
            acc.append((c >> 1) & 1); acc.append(c & 1)
            if s == 18:
                pb(extra - 11, 7)
        for L in lit_lengths + dist_lengths:
            if isinstance(L, tuple):
                sym(18, L[1])
            else:
                sym(L)
        by = bytearray()
        for i in range(0, len(acc), 8):
            v = 0
            for j, b in enumerate(acc[i:i + 8]):
                v |= b << j
            by.append(v)
        return bytes(by) + b'\x00' * 8
    if kind == 'literal':
        # 257 literal/length lengths: literal 65 and 256 of length 2 (incomplete), distance 0 length 1.
        lit = [0] * 65 + [2] + [(18, 138), (18, 52)] + [2]
        return stream(lit, [1])
    lit = [0] * 65 + [1] + [(18, 138), (18, 52)] + [1]
    return stream(lit, [2])


put('incomplete_literal.gz', gz(body=find_incomplete('literal')))
put('incomplete_distance.gz', gz(body=find_incomplete('distance')))

# ---- crafted tar files
def tar_header(name, size, mtime=1000000000, typeflag=b'0', numbers_end=b' '):
    h = bytearray(512)
    nb = name.encode('latin-1')[:100]
    h[0:len(nb)] = nb
    h[100:108] = b'0000644\x00'
    h[108:116] = b'0000000\x00'
    h[116:124] = b'0000000\x00'
    h[124:136] = ('%011o' % size).encode() + numbers_end
    h[136:148] = ('%011o' % mtime).encode() + numbers_end
    h[156:157] = typeflag
    h[257:263] = b'ustar\x00'
    h[263:265] = b'00'
    h[148:156] = b' ' * 8
    s = sum(h)
    h[148:156] = ('%06o\x00 ' % s).encode()
    return bytes(h)


def tar(members, closing=True):
    b = b''
    for m in members:
        name, data = m[0], m[1]
        typeflag = m[2] if len(m) > 2 else b'0'
        b += tar_header(name, len(data), typeflag=typeflag) + data + b'\x00' * (-len(data) % 512)
    if closing:
        b += b'\x00' * 1024
    return b


put('hostile.tar', tar([('../../evil1.txt', b'one\n'), ('/abs/evil2.txt', b'two\n'),
                        ('C:/evil3.txt', b'three\n'), ('a\\..\\..\\evil4.txt', b'four\n'),
                        ('ok/../../evil5.txt', b'five\n'), ('./docs/readme.txt', b'fine\n')]))
put('folders.tar', tar([('./docs/readme.txt', b'readme\n'), ('docs/', b'', b'5'), ('empty.txt', b''),
                        ('src/main.c', b'int main;\n'), ('other/main.c', b'other main\n'), ('top.txt', b'top\n')]))
put('no_closing_small.tar', tar([('first.txt', b'x' * 3000), ('last.txt', b'y' * 1000)], closing=False))
put('no_closing_big.tar', tar([('first.txt', b'x' * 3000), ('last.txt', b'y' * 1100)], closing=False))
put('past_end.tar', tar([('good.txt', b'good\n')], closing=False) + tar_header('cut.txt', 100000) + b'z' * 3000)
put('cut_header.tar', tar([('good.txt', b'good\n' * 500)], closing=False) + b'partial header')
# Names Windows reads as devices, and one that "\\" splits as "/" does.
put('devices.tar', tar([('NUL', b'nul\n'), ('sub/NUL.TXT', b'nul txt\n'), ('ok.txt', b'ok\n'),
                        ('..\\..\\x.exe', b'MZ climbing\n')]))
put('pax.tar', tar([('PaxHeader/a.txt', b'30 mtime=1000000000.5\n', b'x'), ('a.txt', b'aaa\n')]))

# ---- crafted LZH files
def lzh0(name, data, method=b'-lh0-', time=0x5A3C, date=0x5AEB, crc=None):
    nb = name.encode('latin-1')
    base = method + struct.pack('<IIHH', len(data), len(data), time, date) + b'\x20\x00' + bytes([len(nb)]) + nb + \
        struct.pack('<H', crc16(data) if crc is None else crc)
    h = bytes([len(base), sum(base) & 0xFF]) + base
    return h + data


def lzh1(name, folder_parts, data, method=b'-lh0-', folder_raw=None):
    nb = name.encode('latin-1')
    if folder_raw is None:
        folder_raw = b''.join(p.encode('latin-1') + b'\xff' for p in folder_parts)
    ext = b'\x02' + folder_raw
    ext_size = len(ext) + 2
    # The directory header, then a closing 5-byte attribute header, then the end of the chain.
    attr = b'\x54' + b'\x00\x00'
    exts = ext + struct.pack('<H', len(attr) + 2) + attr + struct.pack('<H', 0)
    base = method + struct.pack('<IIHH', len(data) + len(exts), len(data), 0x5A3C, 0x5AEB) + b'\x20\x01' + \
        bytes([len(nb)]) + nb + struct.pack('<H', 0x4321) + b'M' + struct.pack('<H', ext_size)
    h = bytes([len(base), sum(base) & 0xFF]) + base
    return h + exts + data


put('folders.lzh', lzh1('FILE.TXT', ['ONE', 'TWO'], b'hello\n') + lzh0('PLAIN.TXT', b'plain\n') + b'\x00')
put('sfx.exe', b'MZ' + b'\x90' * 1200 + lzh0('DOCS\\README.TXT', b'readme\n') + lzh0('TOP.TXT', b'top\n') + b'\x00')
put('nolzh.exe', b'MZ' + b'\x90' * 3000)
put('long_name.lzh', lzh0('L' * 120 + '.TXT', b'long\n') + b'\x00')
put('folder_past_end.lzh', lzh1('FILE.TXT', ['ONE'], b'hello\n')[:40])
put('name_past_header.lzh', bytes([30, 0]) + b'-lh0-' + struct.pack('<IIHH', 5, 5, 0, 0) + b'\x20\x00' +
    bytes([200]) + b'SHORT' + b'\x00' * 20)
put('spaced name.lzh', lzh0('MY FILE.TXT', b'spaced\n') + b'\x00')
# Members whose names LHA would read as patterns or options.
put('patterns.lzh', lzh0('*.*', b'star\n') + lzh0('A.B', b'ab\n') + lzh0('-RF', b'rf\n') + lzh0('PLAIN.TXT', b'plain\n') + b'\x00')
# Members whose names LHA would take for its output folder, for patterns that take other members,
# or for two arguments; a device; and two plain members, one of which the user has a file of.
put('hostile.lzh', lzh0('..\\', b'climb\n') + lzh0('C:', b'drive\n') + lzh0('????????.???', b'wild\n') +
    lzh0('x" ????????.???', b'quote\n') + lzh0('NUL', b'device\n') + lzh0('NOTES.TXT', b'archived notes\n') +
    lzh0('README.TXT', b'readme\n') + b'\x00')
# Members LHA meets that the listing leaves out: an empty namesake of a listed member in another
# folder, a folder entry, and an empty member whose name climbs.
put('unlisted.lzh', lzh0('NOTES.TXT', b'archived notes\n') + lzh0('OLD\\NOTES.TXT', b'') +
    lzh0('DOCS\\', b'', method=b'-lhd-') + lzh0('README.TXT', b'readme\n') + b'\x00')
put('unlisted_climb.lzh', lzh0('README.TXT', b'readme\n') + lzh0('..\\EMPTY.TXT', b'') + b'\x00')
# A member that fails its CRC: LHA extracts the others and ends with an error.
put('badcrc.lzh', lzh0('GOOD.TXT', b'good\n') + lzh0('BAD.EXE', b'MZ bad program', crc=0x1234) + b'\x00')

with open(os.path.join(out, 'viewer_archives.ok'), 'w') as f:
    f.write('made\n')
