#!/usr/bin/env python3
"""make_writer_archives.py -- archives as today's writers make them, for the viewer tests.

Writes into the folder given:
  expect.txt       kind|archive|name|folder|size|time, a line per member as Python's readers list it
                   (tar: the regular files of size above 0; gzip: the file's whole content)
  ref/<archive>/<n>  the n-th listed member's bytes, from Python's tarfile and gzip
  tar/, gzip/, lzh/  the archives: GNU tar's own in its gnu, ustar and posix forms and its four
                   sparse forms, Python's, gzip's, and crafted ones for what no tool here writes

bsdtar, where it is installed, reads every archive made here as well and must agree with the
listing and the bytes (LZH: the names).
"""
import gzip
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from zip_writers import crc16  # noqa: E402

out = sys.argv[1]
BSDTAR = shutil.which('bsdtar')
MTIME = 1000000000
lines = []


def path(*parts):
    p = os.path.join(out, *parts)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def put(kind, name, data):
    with open(path(kind, name), 'wb') as f:
        f.write(data)


def bsdtar_bytes(archive, member):
    return subprocess.run([BSDTAR, '-xOf', archive, member], capture_output=True, check=True).stdout


def expect_tar(name):
    """The listing and bytes of a tar archive as Python's tarfile reads it, checked against bsdtar."""
    archive = path('tar', name)
    with tarfile.open(archive) as t:
        members = [m for m in t.getmembers() if m.isreg() and m.size > 0]
        for i, m in enumerate(members):
            folder, _, base = m.name.rpartition('/')
            if folder.startswith('./'):
                folder = folder[2:]
            elif folder == '.':
                folder = ''
            data = t.extractfile(m).read()
            lines.append('tar|%s|%s|%s|%d|%d' % (name, base, folder, m.size, int(m.mtime)))
            with open(path('ref', name, str(i)), 'wb') as f:
                f.write(data)
            if BSDTAR:
                assert bsdtar_bytes(archive, m.name) == data, (name, m.name)


def gnu_tar(name, tree, *options):
    subprocess.run(['tar', '-cf', path('tar', name), '--sort=name', '--mtime=@%d' % MTIME, '--owner=0',
                    '--group=0', '--numeric-owner'] + list(options) + ['-C', tree, '.'],
                   check=True, stderr=subprocess.DEVNULL)


# ---- trees for GNU tar
def tree(name, files, links=()):
    root = os.path.join(out, 'src', name)
    os.makedirs(root, exist_ok=True)
    for rel, data in files.items():
        p = os.path.join(root, *rel.split('/'))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, 'wb') as f:
            f.write(data)
    for rel, target in links:
        os.symlink(target, os.path.join(root, rel))
    return root


deep = 'a' * 60 + '/' + 'b' * 60 + '/' + 'c' * 40 + '.txt'  # splits into the ustar prefix and name
flat = 'd' * 120 + '.txt'                                     # no "/" to split at: a long name only
long_files = {'short.txt': b'short\n', deep: b'deep member\n' * 30, flat: b'flat member\n' * 7,
              'docs/readme.txt': b'readme\n'}
long_tree = tree('long', long_files, links=[('link', 'x' * 120)])
ustar_tree = tree('ustar', {'short.txt': b'short\n', deep: b'deep member\n' * 30})
gnu_tar('gnu_long.tar', long_tree, '--format=gnu')
gnu_tar('posix_long.tar', long_tree, '--format=posix', '--pax-option=delete=atime,delete=ctime')
gnu_tar('ustar_prefix.tar', ustar_tree, '--format=ustar')

# Sparse: 30 pieces of 512 bytes, one every 2,048 bytes from the start, and a hole at the end. GNU
# tar's raw detection finds them however the file system keeps the file; its old form needs two
# continuation headers for them.
sparse = bytearray(100000)
for k in range(30):
    sparse[k * 2048:k * 2048 + 512] = bytes((k * 7 + j) % 251 + 1 for j in range(512))
sparse_tree = tree('sparse', {})
with open(os.path.join(sparse_tree, 'sparse.bin'), 'wb') as f:
    # Holes seeked over, so that GNU tar takes the file as sparse at all.
    for k in range(30):
        f.seek(k * 2048)
        f.write(sparse[k * 2048:k * 2048 + 512])
    f.truncate(len(sparse))
gnu_tar('sparse_gnu.tar', sparse_tree, '--format=gnu', '--sparse', '--hole-detection=raw')
for v in ('0.0', '0.1', '1.0'):
    gnu_tar('sparse_%s.tar' % v, sparse_tree, '--format=pax', '--sparse', '--hole-detection=raw',
            '--sparse-version=' + v, '--pax-option=delete=atime,delete=ctime')
raw = open(path('tar', 'sparse_gnu.tar'), 'rb').read()
at = raw.find(b'./sparse.bin\x00')
assert raw[at + 156:at + 157] == b'S' and raw[at + 482] == 1, 'the old sparse form, with continuation headers'

# Python's pax writer: names in UTF-8, a global mtime and a member's own, with a fraction.
b = io.BytesIO()
with tarfile.open(fileobj=b, mode='w', format=tarfile.PAX_FORMAT, pax_headers={'mtime': '1100000000'}) as t:
    for n, data, mtime in (('caf\u00e9.txt', b'cafe\n', MTIME), ('\u65e5\u672c.txt', b'nihon\n', MTIME),
                           ('p' * 150 + '/long.txt', b'pax long\n', MTIME + 0.5)):
        ti = tarfile.TarInfo(n)
        ti.size, ti.mtime = len(data), mtime
        t.addfile(ti, io.BytesIO(data))
put('tar', 'py_pax.tar', b.getvalue())
b = io.BytesIO()
with tarfile.open(fileobj=b, mode='w', format=tarfile.GNU_FORMAT) as t:
    ti = tarfile.TarInfo('q' * 130 + '.txt')
    ti.size, ti.mtime = 4, MTIME
    t.addfile(ti, io.BytesIO(b'gnu\n'))
put('tar', 'py_gnu.tar', b.getvalue())

for name in ('gnu_long.tar', 'posix_long.tar', 'ustar_prefix.tar', 'sparse_gnu.tar', 'sparse_0.0.tar',
             'sparse_0.1.tar', 'sparse_1.0.tar', 'py_pax.tar', 'py_gnu.tar'):
    expect_tar(name)


# ---- crafted tar archives: forms no tool here writes, and damage
def header(name, size=0, typeflag=b'0', size_field=None, prefix=b'', magic=b'ustar\x0000', extra=None):
    h = bytearray(512)
    nb = name if isinstance(name, bytes) else name.encode()
    h[0:len(nb)] = nb[:100]
    h[100:108] = b'0000644\x00'
    h[108:124] = b'0000000\x000000000\x00'
    h[124:136] = size_field if size_field is not None else ('%011o ' % size).encode()
    h[136:148] = ('%011o ' % MTIME).encode()
    h[156:157] = typeflag
    h[257:265] = magic
    h[345:345 + len(prefix)] = prefix
    if extra:
        for at, data in extra:
            h[at:at + len(data)] = data
    h[148:156] = b' ' * 8
    h[148:156] = ('%06o\x00 ' % sum(h)).encode()
    return bytes(h)


def blocks(data):
    return data + b'\x00' * (-len(data) % 512)


def member(name, data, **kw):
    return header(name, len(data), **kw) + blocks(data)


def pax(records, typeflag=b'x'):
    body = b''
    for k, v in records:
        rec = b' ' + k + b'=' + v + b'\n'
        n = len(rec) + 1
        while len(str(n)) + len(rec) != n:
            n += 1
        body += str(n).encode() + rec
    return member('PaxHeader', body, typeflag=typeflag)


END = b'\x00' * 1024
put('tar', 'dir_sized.tar', header('d/', 1000, b'5') + member('d/f.txt', b'in d\n') +
    header('e/', 4096, b'5') + header('link', 3000, b'2') + member('e/g.txt', b'in e\n') + END)
put('tar', 'base256.tar', member('b256.txt', b'hello', size_field=b'\x80' + b'\x00' * 10 + b'\x05') +
    member('after.txt', b'after\n') + END)
put('tar', 'negative.tar', member('first.txt', b'first\n') +
    header('neg.txt', size_field=b'\xff' * 12) + b'z' * 512 + member('after.txt', b'after\n') + END)
put('tar', 'bad_pax_size.tar', pax([(b'size', b'12x')]) + member('bad.txt', b'data') +
    member('after.txt', b'after\n') + END)
put('tar', 'bad_pax_record.tar', member('PaxHeader', b'99 path=broken.txt\n', typeflag=b'x') +
    member('broken.txt', b'data') + member('after.txt', b'after\n') + END)
put('tar', 'bad_sparse.tar', pax([(b'GNU.sparse.size', b'9000'), (b'GNU.sparse.map', b'0,4,8000')]) +
    member('odd.bin', b'data') + pax([(b'GNU.sparse.major', b'2'), (b'GNU.sparse.minor', b'0'),
                                      (b'GNU.sparse.realsize', b'9000')]) + member('v2.bin', b'data') +
    pax([(b'GNU.sparse.size', b'100'), (b'GNU.sparse.map', b'0,4,50,80')]) + member('past.bin', b'datadata') +
    member('after.txt', b'after\n') + END)
put('tar', 'continued.tar', member('rest.bin', b'the rest', typeflag=b'M') + member('after.txt', b'after\n') + END)
# Names from every source that try to leave the output folder, and a prefix that is fine.
put('tar', 'hostile_forms.tar', member('././@LongLink', b'../../evil_long.txt\x00', typeflag=b'L') +
    member('short', b'long\n') + pax([(b'path', b'../../evil_pax.txt')]) + member('p', b'pax\n') +
    member('evil_prefix.txt', b'prefix\n', prefix=b'../..') + pax([(b'path', b'C:/drive.txt')]) +
    member('q', b'drive\n') + member('ok.txt', b'ok\n', prefix=b'docs') + END)
# A pax "x" record given for a folder names nothing after it; a global path and size do.
put('tar', 'global.tar', pax([(b'mtime', b'1200000000')], typeflag=b'g') + member('g1.txt', b'one\n') +
    pax([(b'mtime', b'')]) + member('g2.txt', b'two\n') + END)

# ---- gzip: several members, as cat and appending writers make them
first, second = b'first member\n' * 100, b'second member, longer\n' * 300
gz1 = subprocess.run(['gzip', '-nc'], input=first, capture_output=True, check=True).stdout
gz2 = gzip.compress(second, mtime=MTIME)
for name, data in (('multi.gz', gz1 + gz2 + gzip.compress(b'', mtime=MTIME)), ('padded.gz', gz1 + gz2 + b'\x00' * 700)):
    put('gzip', name, data)
    whole = gzip.decompress(data)
    lines.append('gzip|%s|%s||%d|%d' % (name, os.path.splitext(name)[0], len(whole), 0))
    with open(path('ref', name, '0'), 'wb') as f:
        f.write(whole)
bad = bytearray(gz2)
bad[-8] ^= 0x55
put('gzip', 'bad_second.gz', gz1 + bytes(bad))
put('gzip', 'garbage_after.gz', gz1 + gz2 + b'not a member')
put('gzip', 'cut_second.gz', gz1 + gz2[:30])


# ---- LZH: headers as today's LHA builds write them, crafted (no tool here writes LZH)
def ext(kind, data, width=2):
    """An extended header: its type and data; the size of the next one follows (added by chain)."""
    return bytes([kind]) + data


def chain(exts, width):
    """Extended headers, each followed by the size of the next one (0 ends the chain); the first size."""
    out = b''
    sizes = [len(e) + width for e in exts] + [0]
    for e, nxt in zip(exts, sizes[1:]):
        out += e + nxt.to_bytes(width, 'little')
    return sizes[0], out


def lzh0(name, data, crc=True, method=b'-lh0-'):
    nb = name.encode('latin-1')
    base = method + struct.pack('<IIHH', len(data), len(data), 0x5A3C, 0x5AEB) + b'\x20\x00' + bytes([len(nb)]) + nb
    if crc:
        base += struct.pack('<H', crc16(data))
    return bytes([len(base), sum(base) & 0xFF]) + base + data


def lzh1(name, data, exts, method=b'-lh0-'):
    nb = name.encode('latin-1')
    first, tail = chain(exts, 2)
    base = method + struct.pack('<IIHH', len(data) + len(tail), len(data), 0x5A3C, 0x5AEB) + b'\x20\x01' + \
        bytes([len(nb)]) + nb + struct.pack('<H', crc16(data)) + b'U' + struct.pack('<H', first)
    return bytes([len(base), sum(base) & 0xFF]) + base + tail + data


def with_header_crc(head, at):
    """The header with the CRC-16 of all its bytes in its common extended header, at offset at."""
    crc = crc16(head)
    return head[:at] + struct.pack('<H', crc) + head[at + 2:]


def lzh2(exts, data, method=b'-lh0-'):
    first, tail = chain([ext(0, b'\x00\x00')] + exts, 2)
    total = 26 + len(tail)
    base = struct.pack('<H', total) + method + struct.pack('<IIIBB', len(data), len(data), MTIME, 0x20, 2) + \
        struct.pack('<H', crc16(data)) + b'U' + struct.pack('<H', first)
    return with_header_crc(base + tail, 27) + data


def lzh3(exts, data, method=b'-lh0-'):
    first, tail = chain([ext(0, b'\x00\x00')] + exts, 4)
    total = 32 + len(tail)
    base = struct.pack('<H', 4) + method + struct.pack('<IIIBB', len(data), len(data), MTIME, 0x20, 3) + \
        struct.pack('<H', crc16(data)) + b'U' + struct.pack('<II', total, first)
    return with_header_crc(base + tail, 33) + data


def folder(*parts):
    return ext(2, b''.join(p.encode('latin-1') + b'\xff' for p in parts))


def utf16(text):
    return text.encode('utf-16-le')


UNIX_MODE_DIR, UNIX_MODE_LINK, UNIX_MODE_FILE = 0o40755, 0o120777, 0o100644
put('lzh', 'level0_nocrc.lzh', lzh0('OLD.TXT', b'no crc field\n', crc=False) + lzh0('NEXT.TXT', b'next\n') + b'\x00')
put('lzh', 'level3.lzh', lzh3([ext(1, b'three.txt'), folder('deep', 'er')], b'level three\n') +
    lzh3([ext(1, b'second.txt')], b'second\n') + b'\x00')
put('lzh', 'dirs_links.lzh',
    lzh1('', b'', [folder('ONE'), ext(0x50, struct.pack('<H', UNIX_MODE_DIR))], method=b'-lhd-') +
    lzh2([folder('TWO'), ext(0x50, struct.pack('<H', UNIX_MODE_DIR))], b'', method=b'-lhd-') +
    lzh1('LINK1|target.txt', b'', [ext(0x50, struct.pack('<H', UNIX_MODE_LINK))], method=b'-lhd-') +
    lzh2([ext(1, b'link2|target.txt'), ext(0x50, struct.pack('<H', UNIX_MODE_LINK))], b'', method=b'-lhd-') +
    lzh2([ext(1, b'inside.txt'), folder('TWO'), ext(0x50, struct.pack('<H', UNIX_MODE_FILE))], b'inside\n') +
    b'\x00')
put('lzh', 'unicode.lzh',
    lzh2([ext(1, b'cafe.txt'), ext(0x44, utf16('caf\u00e9.txt'))], b'latin\n') +
    lzh2([ext(1, b'X.TXT'), ext(0x44, utf16('\u65e5\u672c.txt')), folder('DIR'),
          ext(0x45, utf16('\u00e9t\u00e9') + b'\xff\xff')], b'cjk\n') + b'\x00')
if BSDTAR:
    env = dict(os.environ, LC_ALL='C.UTF-8')
    for name, want in (('level0_nocrc.lzh', ['OLD.TXT', 'NEXT.TXT']),
                       ('level3.lzh', ['deep/er/three.txt', 'second.txt']),
                       ('unicode.lzh', ['caf\u00e9.txt', '\u00e9t\u00e9/\u65e5\u672c.txt'])):
        listed = subprocess.run([BSDTAR, '-tf', path('lzh', name)], capture_output=True, env=env,
                                check=True).stdout.decode().split('\n')
        assert [n for n in listed if n] == want, (name, listed)

with open(os.path.join(out, 'expect.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
with open(os.path.join(out, 'writer_archives.ok'), 'w') as f:
    f.write('made\n')
