"""zip_raw.py -- writes ZIP archives from members' raw stored bytes, with the traditional PKWARE
encryption when asked: what the TV engine's tests need beyond Python's zipfile, which neither
encrypts nor writes shrunk or imploded members."""

import struct
import zlib

_TABLE = [0] * 256
for _n in range(256):
    _c = _n
    for _ in range(8):
        _c = 0xEDB88320 ^ (_c >> 1) if _c & 1 else _c >> 1
    _TABLE[_n] = _c


def _crc_byte(crc, b):
    return _TABLE[(crc ^ b) & 0xFF] ^ (crc >> 8)


class Keys:
    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k = self.k
        k[0] = _crc_byte(k[0], b)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = _crc_byte(k[2], k[1] >> 24)

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            t = (self.k[2] & 0xFFFF) | 2
            out.append(((t * (t ^ 1)) >> 8) & 0xFF ^ b)
            self.update(b)
        return bytes(out)


def encrypt(raw, password, check):
    keys = Keys(password)
    header = bytes((i * 37 + 11) & 0xFF for i in range(11)) + bytes([check])
    return keys.encrypt(header + raw)


def archive(members):
    """members: dicts with name, raw (stored bytes), method, crc, size, and optional flags,
    time, date, password, descriptor (write sizes in a data descriptor)."""
    out = bytearray()
    central = bytearray()
    for m in members:
        flags = m.get("flags", 0)
        t, d = m.get("time", 0x5000 | 0x28A), m.get("date", 0x20B1)
        raw = m["raw"]
        desc = m.get("descriptor", False)
        if desc:
            flags |= 8
        if "password" in m:
            flags |= 1
            check = (t >> 8) & 0xFF if desc else (m["crc"] >> 24) & 0xFF
            raw = encrypt(raw, m["password"].encode(), check)
        name = m["name"].encode("cp437")
        offset = len(out)
        hcrc, hcs, hus = (0, 0, 0) if desc else (m["crc"], len(raw), m["size"])
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, m["method"], t, d, hcrc, hcs, hus, len(name), 0)
        out += name + raw
        if desc:
            out += struct.pack("<IIII", 0x08074B50, m["crc"], len(raw), m["size"])
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, m["method"], t, d, m["crc"], len(raw),
                               m["size"], len(name), 0, 0, 0, 0, 0, offset)
        central += name
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), start, 0)
    return bytes(out)


def deflated(name, data, **kw):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = c.compress(data) + c.flush()
    return dict(name=name, raw=raw, method=8, crc=zlib.crc32(data), size=len(data), **kw)


def stored(name, data, **kw):
    return dict(name=name, raw=data, method=0, crc=zlib.crc32(data), size=len(data), **kw)


def members_of(path):
    """The raw members of an archive made by another program: dicts as archive() takes them."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.rfind(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    out, at = [], start
    for _ in range(count):
        (_, _, _, flags, method, t, d, crc, cs, us, nl, xl, cl, _, _, _, off) = struct.unpack_from(
            "<IHHHHHHIIIHHHHHII", data, at)
        name = data[at + 46:at + 46 + nl].decode("cp437")
        at += 46 + nl + xl + cl
        lnl, lxl = struct.unpack_from("<HH", data, off + 26)
        raw = data[off + 30 + lnl + lxl:off + 30 + lnl + lxl + cs]
        out.append(dict(name=name, raw=raw, method=method, crc=crc, size=us, flags=flags & 6, time=t, date=d))
    return out
