// crc32.cpp -- table-driven CRC-32, eight bytes a step.
#include "engines/common/core/crc32.h"

namespace tk {
namespace {

// Computes a CRC-32 from eight tables that are built once, on the first call. Table 0 advances the
// CRC by one byte, and table k gives the effect of a byte with k zero bytes after it. Crc32 can
// therefore fold eight bytes with eight lookups and finish the tail bytewise.
struct Tables {
  uint32_t t[8][256];
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t len) {
  const Tables& tb = T();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  while (len >= 8) {
    // The old CRC touches the first four bytes only, put together low byte first on any host.
    uint32_t a = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    crc = tb.t[7][a & 0xFF] ^ tb.t[6][(a >> 8) & 0xFF] ^ tb.t[5][(a >> 16) & 0xFF] ^ tb.t[4][a >> 24] ^
          tb.t[3][p[4]] ^ tb.t[2][p[5]] ^ tb.t[1][p[6]] ^ tb.t[0][p[7]];
    p += 8;
    len -= 8;
  }
  while (len--) crc = tb.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace tk
