// bit_input.h -- the decoders' buffered byte input and least-significant-bit-first bit buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/codec/decoder_io.h"

namespace tk::codec {

// Register-sized, so that the inflate fast loop keeps it in one register on either build.
using BitBuf = size_t;
constexpr unsigned kBitBufBits = sizeof(BitBuf) * 8;

inline BitBuf LowBits(unsigned n) { return (BitBuf(1) << n) - 1; }

inline BitBuf LoadWord(const uint8_t* p) {
  BitBuf v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = sizeof v == 8 ? BitBuf(__builtin_bswap64(uint64_t(v))) : BitBuf(__builtin_bswap32(uint32_t(v)));
#endif
  return v;
}

// Bytes come from the source into a buffer owned by the decoder's state. Past the end of the
// member's data the bit buffer is topped up with zero bytes ("phantom" bytes) so that a table
// lookup may look ahead of the last code; consuming any of those bits means the member was cut
// short, and more than kMaxPhantom of them ends the decoding.
struct BitInput {
  static constexpr uint32_t kMaxPhantom = 4;

  ByteSource* src = nullptr;
  uint8_t* buf = nullptr;  // cap bytes
  size_t cap = 0;
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  bool eof = false;
  uint32_t phantom = 0;  // zero bytes fed after the end
  uint64_t fetched = 0;  // bytes taken from the source
  BitBuf bb = 0;         // valid bits in the low bc bits; the bits above are zero
  unsigned bc = 0;

  void Init(ByteSource* source, uint8_t* buffer, size_t capacity) {
    src = source;
    buf = buffer;
    cap = capacity;
    p = end = buffer;
    eof = false;
    phantom = 0;
    fetched = 0;
    bb = 0;
    bc = 0;
  }

  // Moves the unread bytes to the buffer's start and reads until it is full or the data ends.
  // Returns whether any byte came.
  bool TopUp() {
    if (eof) return false;
    size_t rest = size_t(end - p);
    if (rest && p != buf) std::memmove(buf, p, rest);
    p = buf;
    uint8_t* e = buf + rest;
    size_t got_total = 0;
    while (size_t(e - buf) < cap) {
      size_t got = src->Read(e, cap - size_t(e - buf));
      if (got == 0) {
        eof = true;
        break;
      }
      e += got;
      got_total += got;
    }
    end = e;
    fetched += got_total;
    return got_total != 0;
  }

  // Makes at least n (<= kBitBufBits - 8) bits valid; false once too many phantom bytes were needed.
  bool Need(unsigned n) { return bc >= n || NeedMore(n); }

  bool NeedMore(unsigned n) {
    while (bc < n) {
      if (p == end && !TopUp()) {
        if (++phantom > kMaxPhantom) return false;
        bc += 8;
        continue;
      }
      bb |= BitBuf(*p++) << bc;
      bc += 8;
    }
    return true;
  }

  // Adds real bytes until at least n bits are valid or the data ends; false when none came.
  bool FillReal(unsigned n) {
    bool any = false;
    while (bc < n) {
      if (p == end && !TopUp()) break;
      bb |= BitBuf(*p++) << bc;
      bc += 8;
      any = true;
    }
    return any;
  }

  void Drop(unsigned n) {
    bb >>= n;
    bc -= n;
  }

  // Reads n bits; false when that needed bits past the member's end.
  bool Read(unsigned n, uint32_t* v) {
    if (!Need(n)) return false;
    *v = uint32_t(bb & LowBits(n));
    Drop(n);
    return !PhantomConsumed();
  }

  bool PhantomConsumed() const { return phantom * 8 > bc; }

  // Whole compressed bytes taken by the decoding so far (a partly used byte counts).
  uint64_t BytesConsumed() const {
    uint64_t unread = uint64_t(end - p);
    unsigned real_bits = PhantomConsumed() ? 0 : bc - phantom * 8;
    return fetched - unread - real_bits / 8;
  }
};

}  // namespace tk::codec
