// unreduce.cpp -- reduced members: follower-set byte decoding, then the run expansion over a 16 KB window.
#include "engines/unzip/codec/unreduce.h"

#include <cstring>
#include <new>

#include "shared/codec/bit_input.h"

namespace tk::unzip {
using namespace codec;  // the shared bit input and Huffman tables
namespace {

// Decodes a reduced member in two layers: ReadByte recovers bytes using the follower set of the
// byte before, and Decode expands the runs among them through a sliding window. UnreduceMember
// allocates the state and turns the method into a factor, and Run prepares the window and writes
// what is left in it at the end. The follower sets come first in the stream and must be loaded
// before any byte is read.
constexpr size_t kWindow = 16384;
constexpr size_t kInBufSize = 4096;
constexpr unsigned kRunMark = 144;

struct State {
  BitInput in;
  uint8_t followers[256][64];
  // At most 63, being read from 6 bits, so a set fits its 64 slots.
  uint8_t count[256];
  uint8_t window[kWindow];
  size_t pos;
  uint8_t inbuf[kInBufSize];
};

// Bits that index a follower set of n (1 to 63) bytes.
unsigned IndexBits(unsigned n) {
  // Starts at 1, so a set of one byte still takes an index bit: n = 1 or 2 gives 1, 3 gives 2, 5
  // gives 3 and 63 gives 6.
  unsigned b = 1;
  while ((1u << b) < n) ++b;
  return b;
}

class Unreducer {
 public:
  Unreducer(const DecoderIo& io, State& s, unsigned factor) : io_(io), s_(s), factor_(factor) {}

  int Run(uint32_t size) {
    s_.in.Init(&io_.in, s_.inbuf, kInBufSize);
    // Zeros stand for data before the member's start.
    std::memset(s_.window, 0, kWindow);
    s_.pos = 0;
    int r = Decode(size);
    if (r == kDecodeWriteFailed) return r;
    // Bad data does not skip this write, so the bytes decoded before it are kept.
    if (s_.pos && !io_.out.Write(s_.window, s_.pos)) return kDecodeWriteFailed;
    return r;
  }

 private:
  bool LoadFollowerSets() {
    // The sets are stored from byte 255 down to 0.
    for (int x = 255; x >= 0; --x) {
      uint32_t n;
      if (!s_.in.Read(6, &n)) return false;
      s_.count[x] = uint8_t(n);
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t v;
        if (!s_.in.Read(8, &v)) return false;
        s_.followers[x][i] = uint8_t(v);
      }
    }
    return true;
  }

  bool ReadByte(unsigned last, unsigned* c) {
    BitInput& in = s_.in;
    uint32_t v;
    unsigned n = s_.count[last];
    if (n == 0) {
      if (!in.Read(8, &v)) return false;
      *c = v;
      return true;
    }
    // A 1 bit announces a plain 8-bit byte, a 0 bit an index into the set. An empty set has no
    // such flag.
    if (!in.Read(1, &v)) return false;
    if (v) {
      if (!in.Read(8, &v)) return false;
      *c = v;
      return true;
    }
    if (!in.Read(IndexBits(n), &v) || v >= n) return false;
    *c = s_.followers[last][v];
    return true;
  }

  bool Put(uint8_t b) {
    s_.window[s_.pos++] = b;
    if (s_.pos == kWindow) {
      s_.pos = 0;
      if (!io_.out.Write(s_.window, kWindow)) return false;
    }
    return true;
  }

  int Decode(uint32_t size) {
    if (!LoadFollowerSets()) return kUnreduceBadData;
    // Factor 2 gives a length mask of 0x3F, a shift of 6 and a distance mask of 3: the low 6 bits
    // of v hold the length, the top 2 the high part of the distance.
    const unsigned len_mask = 0x7Fu >> (factor_ - 1);
    const unsigned shift = 8 - factor_;
    const unsigned dist_mask = (1u << factor_) - 1;
    uint32_t remaining = size;
    unsigned last = 0, state = 0, v = 0, len = 0;
    while (remaining) {
      unsigned c;
      if (!ReadByte(last, &c)) return kUnreduceBadData;
      // Follows every byte read, including run marks, lengths and distances, not just those that
      // are output.
      last = c;
      switch (state) {
        case 0:
          if (c == kRunMark) {
            state = 1;
          } else {
            if (!Put(uint8_t(c))) return kDecodeWriteFailed;
            --remaining;
          }
          break;
        case 1:
          // The mark followed by 0 stands for a literal byte 144.
          if (c == 0) {
            if (!Put(kRunMark)) return kDecodeWriteFailed;
            --remaining;
            state = 0;
          } else {
            v = c;
            len = v & len_mask;
            // A length field with all bits set means one more byte is to be added to it; otherwise
            // the distance byte comes next.
            state = len == len_mask ? 2 : 3;
          }
          break;
        case 2:
          len += c;
          state = 3;
          break;
        default: {
          // With factor 2, v = 0x85 and c = 10, the distance is 2 * 256 + 10 + 1 = 523 and the run
          // is 5 + 3 = 8 bytes.
          size_t dist = ((v >> shift) & dist_mask) * 256 + c + 1;
          uint32_t n = len + 3;
          if (n > remaining) n = remaining;
          remaining -= n;
          size_t src = (s_.pos + kWindow - dist) % kWindow;
          // A run may overlap its own output, so each byte must be stored before the next is
          // fetched.
          while (n--) {
            uint8_t b = s_.window[src];
            if (++src == kWindow) src = 0;
            if (!Put(b)) return kDecodeWriteFailed;
          }
          state = 0;
          break;
        }
      }
    }
    return kUnreduceOk;
  }

  const DecoderIo& io_;
  State& s_;
  unsigned factor_;
};

}  // namespace

int UnreduceMember(const DecoderIo& io, int method, uint32_t uncompressed_size) {
  // Keeps the factor at 1 to 4, which the shifts in Decode depend on.
  if (method < 2 || method > 5) return kUnreduceBadData;
  void* block = io.alloc.Allocate(sizeof(State));
  if (!block) return kUnreduceNoMemory;
  State* s = new (block) State;
  int r = Unreducer(io, *s, unsigned(method - 1)).Run(uncompressed_size);
  s->~State();
  io.alloc.Free(block);
  return r;
}

}  // namespace tk::unzip
