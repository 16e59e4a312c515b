"""zip_writers.py -- what the configure-time archive makers share: DOS-host members, a stream
without seek, which makes Python's zipfile write data descriptors (flag bit 3), the CRC-16 of
ARC and LZH members, and archives closed by ZIP64's end records."""
import io
import struct
import zipfile


def info(name, method, stamp, comment=b"", extra=b""):
    """A member from a DOS host with the archive attribute."""
    zi = zipfile.ZipInfo(name, stamp)
    zi.compress_type = method
    zi.comment = comment
    zi.extra = extra
    zi.create_system = 0
    zi.external_attr = 0x20
    return zi


class Unseekable(io.RawIOBase):
    """Collects what is written; cannot seek."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def seekable(self):
        return False

    def write(self, b):
        self.data += b
        return len(b)


def crc16(data):
    """The CRC-16 (polynomial 0xA001, reflected) that ARC and LZH headers hold."""
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def zip64_closed(path, write_members, sentinels=True):
    """An archive that zipfile closes with ZIP64's end record and locator, as it does for more than
    65,535 members: its limit is lowered while it closes. With sentinels the end record's counts,
    size and offset then hold 0xFFFF and 0xFFFFFFFF, as writers leave them when the values do not
    fit. zipfile reads either form back through the ZIP64 record; that is checked here."""
    limit = zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP_FILECOUNT_LIMIT = 0
    try:
        with zipfile.ZipFile(path, "w") as z:
            write_members(z)
    finally:
        zipfile.ZIP_FILECOUNT_LIMIT = limit
    with open(path, "rb") as f:
        data = bytearray(f.read())
    end = data.rfind(b"PK\x05\x06")
    if data[end - 20:end - 16] != b"PK\x06\x07":
        raise RuntimeError("zipfile wrote no ZIP64 locator in " + path)
    if sentinels:
        struct.pack_into("<HHII", data, end + 8, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(data)
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise RuntimeError("zipfile cannot read back " + path)
