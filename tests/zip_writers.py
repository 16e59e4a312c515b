"""zip_writers.py -- what the configure-time archive makers share: DOS-host members, a stream
without seek, which makes Python's zipfile write data descriptors (flag bit 3), and the CRC-16 of
ARC and LZH members."""
import io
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
