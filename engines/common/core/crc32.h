// crc32.h -- the CRC-32 of ZIP members (polynomial 0xEDB88320, reflected).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk {

// Continues a CRC over len bytes. Start with crc = 0; the result is the finished value,
// so Crc32(Crc32(0, a), b) equals the CRC of a followed by b.
uint32_t Crc32(uint32_t crc, const void* data, size_t len);

}  // namespace tk
