// explode.cpp -- imploded members: bit-length tables, inverted-code trees, literals and copies.
#include "engines/unzip/codec/explode.h"

#include <cstring>
#include <new>

#include "shared/codec/bit_input.h"
#include "shared/codec/huffman_table.h"

namespace tk::unzip {
using namespace codec;  // the shared bit input and Huffman tables
namespace {

// Decodes an imploded member: the bit-length tables at the front of the stream become two or three
// Huffman tables, then single flag bits choose between literals and copies out of a sliding
// window. Explode puts the working state in one allocated block, Run prepares it, and Trees builds
// the tables and calls Codes. Output bytes go through Put, which writes the window out each time
// it fills, and Trees writes the rest. Everything reads from one shared bit input, so the order of
// reads must follow the stream.
constexpr size_t kWindow = 32768;
constexpr size_t kInBufSize = 4096;
constexpr unsigned kLitWidth = 9;
constexpr unsigned kLenWidth = 7;
constexpr uint32_t kWideDistanceAbove = 200000;

struct State {
  BitInput in;
  uint8_t window[kWindow];
  size_t pos;
  // Holds one table's code lengths at a time; each tree is built before the next table overwrites
  // them.
  uint16_t lengths[256];
  uint16_t len_base[64];
  uint8_t len_extra[64];
  uint16_t dist_base[64];
  uint8_t dist_extra[64];
  uint8_t inbuf[kInBufSize];
};

class Exploder {
 public:
  Exploder(const DecoderIo& io, State& s) : io_(io), s_(s) {}

  int Run(uint16_t flags, uint32_t size) {
    s_.in.Init(&io_.in, s_.inbuf, kInBufSize);
    std::memset(s_.window, 0, kWindow);  // zeros stand for data before the member's start
    s_.pos = 0;
    int r = Trees(flags, size);
    // Trees can return early from many points, so the tables are released here whatever the
    // result.
    FreeHuffmanTable(io_.alloc, &lit_);
    FreeHuffmanTable(io_.alloc, &len_);
    FreeHuffmanTable(io_.alloc, &dist_);
    return r;
  }

 private:
  // n + 1 bytes, each giving (high nibble + 1) codes of length (low nibble + 1), in code order.
  bool ReadBitLengthTable(uint16_t* lengths, unsigned count) {
    uint32_t n;
    if (!s_.in.Read(8, &n)) return false;
    unsigned k = 0;
    for (uint32_t i = 0; i <= n; ++i) {
      uint32_t b;
      if (!s_.in.Read(8, &b)) return false;
      // Both nibbles are stored less one: 0x23 gives 3 codes of length 4.
      unsigned codes = (b >> 4) + 1, len = (b & 15) + 1;
      if (k + codes > count) return false;
      while (codes--) lengths[k++] = uint16_t(len);
    }
    return k == count;
  }

  int Trees(uint16_t flags, uint32_t size) {
    const bool literal_tree = flags & kExplodeLiteralTree;
    const bool big = flags & kExplode8KDictionary;
    lw_ = kLitWidth;
    lenw_ = kLenWidth;
    dw_ = ExplodeDistanceWidth(io_.in.CompressedSize());
    for (unsigned i = 0; i < 64; ++i) {
      // Symbol 5 means length 8 with a literal tree and 7 without. Symbol 63 has 8 extra bits, so
      // the longest copy is 63 + 3 + 255 = 321.
      s_.len_base[i] = uint16_t(i + (literal_tree ? 3 : 2));
      s_.len_extra[i] = i == 63 ? 8 : 0;
      // With the 8 KB dictionary, symbol 2 gives 1 + 2 * 128 = 257, and Codes adds the 7 low bits.
      // The farthest distance is 1 + 63 * 128 + 127 = 8192, well inside the window.
      s_.dist_base[i] = uint16_t(1 + (i << (big ? 7 : 6)));
      s_.dist_extra[i] = 0;
    }
    int r;
    if (literal_tree) {
      if (!ReadBitLengthTable(s_.lengths, 256)) return kExplodeBadBitLengths;
      if ((r = BuildHuffmanTable(s_.lengths, 256, 256, nullptr, nullptr, io_.alloc, &lit_, &lw_)) != 0) return r;
    }
    if (!ReadBitLengthTable(s_.lengths, 64)) return kExplodeBadBitLengths;
    if ((r = BuildHuffmanTable(s_.lengths, 64, 0, s_.len_base, s_.len_extra, io_.alloc, &len_, &lenw_)) != 0) return r;
    if (!ReadBitLengthTable(s_.lengths, 64)) return kExplodeBadBitLengths;
    if ((r = BuildHuffmanTable(s_.lengths, 64, 0, s_.dist_base, s_.dist_extra, io_.alloc, &dist_, &dw_)) != 0)
      return r;

    r = Codes(literal_tree, big ? 7 : 6, size);
    if (r == kDecodeWriteFailed) return r;
    // Runs after bad data as well, so the bytes decoded before it still reach the sink. pos is 0
    // right after a full window went out, so nothing is written twice.
    if (s_.pos && !io_.out.Write(s_.window, s_.pos)) return kDecodeWriteFailed;
    if (r != kExplodeOk) return r;
    return s_.in.BytesConsumed() < io_.in.CompressedSize() ? kExplodeLeftOver : kExplodeOk;
  }

  // The codes are stored bit-inverted, so the tables are indexed by the complement of the bits.
  bool Decode(const HuffmanTable& t, unsigned w, uint32_t* out) {
    BitInput& in = s_.in;
    if (!in.Need(w)) return false;
    uint32_t e = t.entries[~in.bb & LowBits(w)];
    unsigned op = EntryOp(e);
    // A longer code continues in a second-level table: the entry's value is where that table
    // starts in the same array, and op - kOpLiteral is the number of bits that index it.
    if (op > kOpLiteral && op != kOpInvalid) {
      in.Drop(EntryBits(e));
      unsigned sub = op - kOpLiteral;
      if (!in.Need(sub)) return false;
      e = t.entries[EntryValue(e) + (~in.bb & LowBits(sub))];
      op = EntryOp(e);
    }
    if (op > kOpLiteral) return false;
    in.Drop(EntryBits(e));
    *out = e;
    // The lookup may ask for more bits than the code uses, so running past the end of the input is
    // judged only once the code's own bits are dropped.
    return !in.PhantomConsumed();
  }

  bool Put(uint8_t b) {
    s_.window[s_.pos++] = b;
    if (s_.pos == kWindow) {
      s_.pos = 0;
      if (!io_.out.Write(s_.window, kWindow)) return false;
    }
    return true;
  }

  int Codes(bool literal_tree, unsigned low_bits, uint32_t size) {
    BitInput& in = s_.in;
    uint32_t remaining = size;
    while (remaining) {
      uint32_t v, e;
      if (!in.Read(1, &v)) return kExplodeBadData;
      if (v) {
        if (literal_tree) {
          if (!Decode(lit_, lw_, &e)) return kExplodeBadData;
          v = EntryValue(e);
        } else if (!in.Read(8, &v)) {
          return kExplodeBadData;
        }
        if (!Put(uint8_t(v))) return kDecodeWriteFailed;
        --remaining;
        continue;
      }
      uint32_t low;
      // A copy is stored as low distance bits, distance code, length code, then the extra length
      // bits if the symbol has them.
      if (!in.Read(low_bits, &low)) return kExplodeBadData;
      if (!Decode(dist_, dw_, &e)) return kExplodeBadData;
      size_t dist = EntryValue(e) + low;
      if (!Decode(len_, lenw_, &e)) return kExplodeBadData;
      uint32_t len = EntryValue(e);
      if (EntryOp(e)) {
        if (!in.Read(EntryOp(e), &v)) return kExplodeBadData;
        len += v;
      }
      if (len > remaining) len = remaining;
      remaining -= len;
      // Adding kWindow first keeps the unsigned difference from wrapping: pos 10 and distance 100
      // give 32678, still zero if the window has not filled yet.
      size_t src = (s_.pos + kWindow - dist) % kWindow;
      // Goes byte by byte because source and destination may overlap: distance 1 repeats the last
      // byte len times.
      while (len--) {
        uint8_t b = s_.window[src];
        if (++src == kWindow) src = 0;
        if (!Put(b)) return kDecodeWriteFailed;
      }
    }
    return kExplodeOk;
  }

  const DecoderIo& io_;
  State& s_;
  HuffmanTable lit_, len_, dist_;
  unsigned lw_ = 0, lenw_ = 0, dw_ = 0;
};

}  // namespace

unsigned ExplodeDistanceWidth(uint32_t compressed_size) { return compressed_size > kWideDistanceAbove ? 8 : 7; }

int Explode(const DecoderIo& io, uint16_t flags, uint32_t uncompressed_size) {
  void* block = io.alloc.Allocate(sizeof(State));
  if (!block) return kExplodeNoMemory;
  State* s = new (block) State;
  int r = Exploder(io, *s).Run(flags, uncompressed_size);
  s->~State();
  io.alloc.Free(block);
  return r;
}

}  // namespace tk::unzip
