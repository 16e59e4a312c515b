// deflate_tables.h -- RFC 1951's length and distance codes, their extra bits, and the fixed codes.
#pragma once

#include <cstdint>

#include "engines/zip/codec/deflate_state.h"

namespace tk::zip::detail {

inline constexpr uint8_t kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint8_t kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr uint8_t kExtraBLBits[kBLCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the code-length code lengths are sent.
inline constexpr uint8_t kBLOrder[kBLCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct CodeTables {
  uint8_t length_code[256];  // match length - 3 to length code (0-28)
  uint8_t dist_code[512];    // distance - 1 to distance code: below 256 directly, else by / 128
  uint16_t base_length[kLengthCodes];
  uint16_t base_dist[kDCodes];
  // The fixed codes of RFC 1951 3.2.6, reversed for sending; 288 literal/length codes.
  uint16_t static_lcode[288];
  uint16_t static_llen[288];
  uint16_t static_dcode[kDCodes];
  uint16_t static_dlen[kDCodes];

  constexpr CodeTables()
      : length_code(), dist_code(), base_length(), base_dist(), static_lcode(), static_llen(),
        static_dcode(), static_dlen() {
    unsigned length = 0;
    for (unsigned code = 0; code < kLengthCodes - 1; ++code) {
      base_length[code] = uint16_t(length);
      for (unsigned n = 0; n < (1u << kExtraLBits[code]); ++n) length_code[length++] = uint8_t(code);
    }
    // Length 258 (255 here) has its own code; the loop above gave it to code 27.
    length_code[255] = uint8_t(kLengthCodes - 1);
    base_length[kLengthCodes - 1] = 255;
    unsigned dist = 0;
    for (unsigned code = 0; code < 16; ++code) {
      base_dist[code] = uint16_t(dist);
      for (unsigned n = 0; n < (1u << kExtraDBits[code]); ++n) dist_code[dist++] = uint8_t(code);
    }
    dist >>= 7;
    for (unsigned code = 16; code < kDCodes; ++code) {
      base_dist[code] = uint16_t(dist << 7);
      for (unsigned n = 0; n < (1u << (kExtraDBits[code] - 7)); ++n) dist_code[256 + dist++] = uint8_t(code);
    }
    for (unsigned n = 0; n < 288; ++n) static_llen[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
    // Canonical codes from the lengths, as for any tree.
    unsigned count[10] = {};
    for (unsigned n = 0; n < 288; ++n) ++count[static_llen[n]];
    unsigned next[10] = {};
    unsigned c = 0;
    for (unsigned bits = 1; bits <= 9; ++bits) {
      c = (c + count[bits - 1]) << 1;
      next[bits] = c;
    }
    for (unsigned n = 0; n < 288; ++n) static_lcode[n] = Reverse(next[static_llen[n]]++, static_llen[n]);
    for (unsigned n = 0; n < kDCodes; ++n) {
      static_dlen[n] = 5;
      static_dcode[n] = Reverse(n, 5);
    }
  }

  static constexpr uint16_t Reverse(unsigned code, unsigned len) {
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i) {
      r = (r << 1) | (code & 1);
      code >>= 1;
    }
    return uint16_t(r);
  }
};

inline constexpr CodeTables kCodes{};

inline unsigned DistCode(unsigned dist_minus_1) {
  return dist_minus_1 < 256 ? kCodes.dist_code[dist_minus_1] : kCodes.dist_code[256 + (dist_minus_1 >> 7)];
}

// Records one symbol; true when the block should end here.
// The count is kept in a local: a store to lbuf may alias any member, so the compiler would
// otherwise load last_lit again after it.
inline bool DeflateState::TallyLiteral(unsigned c, unsigned pos) {
  const unsigned n = last_lit + 1;
  lbuf[n - 1] = uint8_t(c);
  dbuf[n - 1] = 0;
  last_lit = n;
  ++ltree.freq[c];
  if (level > 2 && (n & 0xFFF) == 0 && TruncateBlock(pos)) return true;
  return n == kLitBufSize - 1;
}

inline bool DeflateState::TallyMatch(unsigned dist, unsigned lc, unsigned pos) {
  const unsigned n = last_lit + 1;
  lbuf[n - 1] = uint8_t(lc);
  dbuf[n - 1] = uint16_t(dist);
  last_lit = n;
  ++last_dist;
  ++ltree.freq[kCodes.length_code[lc] + kLiterals + 1];
  ++dtree.freq[DistCode(dist - 1)];
  if (level > 2 && (n & 0xFFF) == 0 && TruncateBlock(pos)) return true;
  return n == kLitBufSize - 1;
}

}  // namespace tk::zip::detail
