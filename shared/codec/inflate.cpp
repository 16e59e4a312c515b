// inflate.cpp -- deflate decoding: stored, fixed and dynamic blocks, table-driven with a fast inner loop.
#include "shared/codec/inflate.h"

#include <cstring>
#include <new>

#include "shared/codec/bit_input.h"
#include "shared/codec/huffman_table.h"

namespace tk::codec {
namespace {

// The window holds 32 KB of history below the write position. Data is decoded straight into it
// and flushed when the position passes kFlushAt; then the last 32 KB move down to the start, so
// that the inner loop never has to wrap.
constexpr size_t kHistory = 32768;
constexpr size_t kFlushAt = kHistory + 4 * kHistory;
// A copy starting just below kFlushAt may run 258 bytes past it, and word-wide copies write up to
// 16 bytes past their end.
constexpr size_t kWindowSize = kFlushAt + 258 + 64;

constexpr size_t kInBufSize = 16384;
// The fast loop reads whole words and needs this many input bytes ahead of it.
constexpr ptrdiff_t kFastInput = 16;

constexpr unsigned kLitWidth = 9;
constexpr unsigned kDistWidth = 6;
constexpr unsigned kCodeLenWidth = 7;
constexpr size_t kLitCapacity = 2048;  // a 9-bit first level with its sub-tables needs at most 852
constexpr size_t kDistCapacity = 2048;  // a 6-bit first level with its sub-tables needs at most 592
constexpr size_t kCodeLenCapacity = 128;

constexpr unsigned kMaxLitCodes = 286;
constexpr unsigned kMaxDistCodes = 30;

// Lengths of codes 257 to 287; 286 and 287 exist only in the fixed code and decode as invalid.
constexpr uint16_t kLengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, kOpInvalid, kOpInvalid};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum : int { kContinue = -1 };

struct State {
  BitInput in;
  size_t pos;      // write position in window
  size_t flushed;  // window[flushed, pos) is not yet written out
  bool fixed_built;
  unsigned fixed_lit_width, fixed_dist_width;
  uint32_t lit[kLitCapacity];
  uint32_t dist[kDistCapacity];
  uint32_t codelen[kCodeLenCapacity];
  uint32_t fixed_lit[512];
  uint32_t fixed_dist[64];
  uint8_t inbuf[kInBufSize];
  uint8_t window[kWindowSize];
};

class Inflater {
 public:
  Inflater(ByteSource& in, OutputSink& out, State& s) : src_(in), out_(out), s_(s) {}

  int Run() {
    s_.in.Init(&src_, s_.inbuf, kInBufSize);
    s_.pos = 0;
    s_.flushed = 0;
    s_.fixed_built = false;
    int r;
    bool last = false;
    do {
      r = InflateBlock(&last);
    } while (r == kInflateOk && !last);
    if (r == kInflateOk && s_.in.PhantomConsumed()) r = kInflateBadData;
    if (r == kDecodeWriteFailed) return r;
    if (!FlushWindow()) return kDecodeWriteFailed;
    return r;
  }

 private:
  bool FlushWindow() {
    if (s_.pos > s_.flushed && !out_.Write(s_.window + s_.flushed, s_.pos - s_.flushed)) return false;
    s_.flushed = s_.pos;
    return true;
  }

  // Writes out the new data and keeps the last 32 KB as history at the window's start.
  bool Slide() {
    if (!FlushWindow()) return false;
    std::memmove(s_.window, s_.window + s_.pos - kHistory, kHistory);
    s_.pos = s_.flushed = kHistory;
    return true;
  }

  int InflateBlock(bool* last) {
    BitInput& in = s_.in;
    if (!in.Need(3)) return kInflateBadData;
    *last = in.bb & 1;
    unsigned type = (in.bb >> 1) & 3;
    in.Drop(3);
    switch (type) {
      case 0:
        return InflateStored();
      case 1:
        return InflateFixed();
      case 2:
        return InflateDynamic();
      default:
        return kInflateBadCode;
    }
  }

  int InflateStored() {
    BitInput& in = s_.in;
    in.Drop(in.bc & 7);
    uint32_t len, nlen;
    if (!in.Read(16, &len) || !in.Read(16, &nlen)) return kInflateBadData;
    if (len != (~nlen & 0xFFFF)) return kInflateBadData;
    // The bit buffer may still hold whole bytes; they come first.
    while (len && in.bc >= 8) {
      if (in.bc - 8 < in.phantom * 8) return kInflateBadData;
      if (s_.pos >= kFlushAt && !Slide()) return kDecodeWriteFailed;
      s_.window[s_.pos++] = uint8_t(in.bb);
      in.Drop(8);
      --len;
    }
    while (len) {
      if (in.p == in.end && !in.TopUp()) return kInflateBadData;
      if (s_.pos >= kFlushAt && !Slide()) return kDecodeWriteFailed;
      size_t n = len;
      if (n > size_t(in.end - in.p)) n = size_t(in.end - in.p);
      if (n > kFlushAt - s_.pos) n = kFlushAt - s_.pos;
      std::memcpy(s_.window + s_.pos, in.p, n);
      in.p += n;
      s_.pos += n;
      len -= uint32_t(n);
    }
    return kInflateOk;
  }

  int InflateFixed() {
    if (!s_.fixed_built) {
      uint16_t lengths[288];
      for (unsigned i = 0; i < 144; ++i) lengths[i] = 8;
      for (unsigned i = 144; i < 256; ++i) lengths[i] = 9;
      for (unsigned i = 256; i < 280; ++i) lengths[i] = 7;
      for (unsigned i = 280; i < 288; ++i) lengths[i] = 8;
      size_t used;
      s_.fixed_lit_width = kLitWidth;
      BuildHuffmanTableInto(lengths, 288, 257, kLengthBase, kLengthExtra, s_.fixed_lit, 512, &used,
                            &s_.fixed_lit_width);
      for (unsigned i = 0; i < 30; ++i) lengths[i] = 5;
      // 30 of the 32 five-bit codes: incomplete, which the fixed code is allowed to be.
      s_.fixed_dist_width = kDistWidth;
      BuildHuffmanTableInto(lengths, 30, 0, kDistBase, kDistExtra, s_.fixed_dist, 64, &used, &s_.fixed_dist_width);
      WidenRoot(s_.fixed_lit, &s_.fixed_lit_width, kLitWidth);
      WidenRoot(s_.fixed_dist, &s_.fixed_dist_width, kDistWidth);
      s_.fixed_built = true;
    }
    return InflateCodes(s_.fixed_lit, s_.fixed_lit_width, s_.fixed_dist, s_.fixed_dist_width);
  }

  int InflateDynamic() {
    BitInput& in = s_.in;
    uint32_t hlit, hdist, hclen;
    if (!in.Read(5, &hlit) || !in.Read(5, &hdist) || !in.Read(4, &hclen)) return kInflateBadData;
    unsigned nlit = hlit + 257, ndist = hdist + 1, nclen = hclen + 4;
    if (nlit > kMaxLitCodes || ndist > kMaxDistCodes) return kInflateBadData;

    uint16_t lengths[kMaxLitCodes + kMaxDistCodes];
    uint16_t cl[19] = {};
    for (unsigned i = 0; i < nclen; ++i) {
      uint32_t v;
      if (!in.Read(3, &v)) return kInflateBadData;
      cl[kCodeLenOrder[i]] = uint16_t(v);
    }
    unsigned clw = kCodeLenWidth;
    size_t used;
    int r = BuildHuffmanTableInto(cl, 19, 19, nullptr, nullptr, s_.codelen, kCodeLenCapacity, &used, &clw);
    if (r != kHuffmanComplete) return r;

    const unsigned n = nlit + ndist;
    unsigned prev = 0;
    for (unsigned i = 0; i < n;) {
      if (!in.Need(clw)) return kInflateBadData;
      uint32_t e = s_.codelen[in.bb & LowBits(clw)];
      if (EntryOp(e) != kOpLiteral) return kInflateBadData;
      in.Drop(EntryBits(e));
      unsigned sym = EntryValue(e);
      unsigned repeat, value;
      uint32_t v;
      if (sym < 16) {
        lengths[i++] = uint16_t(sym);
        prev = sym;
        continue;
      } else if (sym == 16) {
        if (i == 0) return kInflateBadData;  // a repeat with no length before it to repeat
        if (!in.Read(2, &v)) return kInflateBadData;
        repeat = 3 + v;
        value = prev;
      } else if (sym == 17) {
        if (!in.Read(3, &v)) return kInflateBadData;
        repeat = 3 + v;
        value = 0;
        prev = 0;
      } else {
        if (!in.Read(7, &v)) return kInflateBadData;
        repeat = 11 + v;
        value = 0;
        prev = 0;
      }
      if (i + repeat > n) return kInflateBadData;
      while (repeat--) lengths[i++] = uint16_t(value);
    }
    if (in.PhantomConsumed()) return kInflateBadData;

    unsigned lw = kLitWidth;
    r = BuildHuffmanTableInto(lengths, nlit, 257, kLengthBase, kLengthExtra, s_.lit, kLitCapacity, &used, &lw);
    if (r == kHuffmanIncomplete) return kInflateIncompleteLiteralTree;
    if (r != kHuffmanComplete) return r;
    WidenRoot(s_.lit, &lw, kLitWidth);
    unsigned dw = kDistWidth;
    r = BuildHuffmanTableInto(lengths + nlit, ndist, 0, kDistBase, kDistExtra, s_.dist, kDistCapacity, &used, &dw);
    if (r == kHuffmanIncomplete) return kInflateIncompleteDistanceTree;
    if (r != kHuffmanComplete) return r;
    WidenRoot(s_.dist, &dw, kDistWidth);
    return InflateCodes(s_.lit, lw, s_.dist, dw);
  }

  // A table whose first level came out narrower than the lookup width (no code that long) is
  // repeated up to it, so that the fast loop masks with a constant. Such a table has no sub-tables.
  static void WidenRoot(uint32_t* t, unsigned* w, unsigned want) {
    if (*w >= want) return;
    const size_t have = size_t(1) << *w;
    for (size_t i = have; i < (size_t(1) << want); ++i) t[i] = t[i & (have - 1)];
    *w = want;
  }

  // Decodes literals and copies up to the end of the block. The fast loop runs while enough input
  // is buffered and the window has room; the careful one handles the member's last bytes.
  int InflateCodes(const uint32_t* lt, unsigned lw, const uint32_t* dt, unsigned dw) {
    BitInput& in = s_.in;
    const bool fast = lw == kLitWidth && dw == kDistWidth;
    for (;;) {
      if (s_.pos >= kFlushAt && !Slide()) return kDecodeWriteFailed;
      if (in.end - in.p < kFastInput) in.TopUp();
      int r;
      if (fast && in.end - in.p >= kFastInput)
        r = FastCodes(lt, dt);
      else
        r = CarefulCode(lt, lw, dt, dw);
      if (r != kContinue) return r;
    }
  }

  // Decodes one symbol with every bit counted; kContinue after a literal or a copy.
  int CarefulCode(const uint32_t* lt, unsigned lw, const uint32_t* dt, unsigned dw) {
    BitInput& in = s_.in;
    uint32_t e;
    if (!Decode(lt, lw, &e)) return kInflateBadData;
    unsigned op = EntryOp(e);
    if (op == kOpLiteral) {
      s_.window[s_.pos++] = uint8_t(EntryValue(e));
      return kContinue;
    }
    if (op == kOpEndOfBlock) return kInflateOk;
    uint32_t extra;
    if (!in.Read(op, &extra)) return kInflateBadData;
    size_t len = EntryValue(e) + extra;
    if (!Decode(dt, dw, &e)) return kInflateBadData;
    if (!in.Read(EntryOp(e), &extra)) return kInflateBadData;
    size_t dist = EntryValue(e) + extra;
    if (dist > s_.pos) return kInflateBadData;
    uint8_t* d = s_.window + s_.pos;
    const uint8_t* src = d - dist;
    for (size_t i = 0; i < len; ++i) d[i] = src[i];
    s_.pos += len;
    return kContinue;
  }

  // One code through the first level and, for long codes, a sub-table.
  bool Decode(const uint32_t* t, unsigned w, uint32_t* out) {
    BitInput& in = s_.in;
    if (!in.Need(w)) return false;
    uint32_t e = t[in.bb & LowBits(w)];
    unsigned op = EntryOp(e);
    if (op > kOpLiteral && op != kOpInvalid) {
      in.Drop(EntryBits(e));
      unsigned sub = op - kOpLiteral;
      if (!in.Need(sub)) return false;
      e = t[EntryValue(e) + (in.bb & LowBits(sub))];
      op = EntryOp(e);
    }
    if (op > kOpLiteral) return false;
    in.Drop(EntryBits(e));
    *out = e;
    return !in.PhantomConsumed();
  }

  // Tables must have the full lookup widths (see WidenRoot).
  int FastCodes(const uint32_t* lt, const uint32_t* dt);

  ByteSource& src_;
  OutputSink& out_;
  State& s_;
};

// Both words are read before either is written: the source ends at least 16 bytes back.
inline void Copy16(uint8_t* d, const uint8_t* s) {
  uint64_t a, b;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + 8, 8);
  std::memcpy(d, &a, 8);
  std::memcpy(d + 8, &b, 8);
}

// The inner loop. The bit buffer is refilled a word at a time without branches: after a refill it
// holds at least kBitBufBits - 8 bits (56 or 24), and the bits above the count are the stream's
// next bits, so a refill may OR them in again. 56 bits cover a length code with its extra bits and
// a distance code with its extra bits; the 32-bit build refills between them.
int Inflater::FastCodes(const uint32_t* lt, const uint32_t* dt) {
  BitInput& bi = s_.in;
  const uint8_t* in = bi.p;
  const uint8_t* const in_stop = bi.end - kFastInput;
  uint8_t* const win = s_.window;
  uint8_t* out = win + s_.pos;
  uint8_t* const out_stop = win + kFlushAt;
  BitBuf bb = bi.bb;
  unsigned bc = bi.bc;
  constexpr BitBuf lmask = (BitBuf(1) << kLitWidth) - 1, dmask = (BitBuf(1) << kDistWidth) - 1;
  constexpr bool kWide = kBitBufBits == 64;
  int result = kContinue;

#define TK_REFILL()                               \
  do {                                            \
    bb |= LoadWord(in) << bc;                     \
    in += (kBitBufBits - 1 - bc) >> 3;            \
    bc |= kBitBufBits - 8;                        \
  } while (0)
#define TK_DROP(n) \
  do {             \
    unsigned n_ = (n); \
    bb >>= n_;     \
    bc -= n_;      \
  } while (0)

  // At the top of the loop the bit buffer is refilled and e is the entry of its low bits: the next
  // entry is looked up before a copy is made, so the two overlap.
  TK_REFILL();
  uint32_t e = lt[bb & lmask];
  for (;;) {
    if (e & kLiteralFlag) {
      TK_DROP(EntryBits(e));
      *out++ = uint8_t(e >> 16);
      e = lt[bb & lmask];
      if (e & kLiteralFlag) {
        TK_DROP(EntryBits(e));
        *out++ = uint8_t(e >> 16);
        if (kWide) {
          // Four first-level literals take at most 36 of the 56 bits and leave 9 for the lookup.
          e = lt[bb & lmask];
          if (e & kLiteralFlag) {
            TK_DROP(EntryBits(e));
            *out++ = uint8_t(e >> 16);
            e = lt[bb & lmask];
            if (e & kLiteralFlag) {
              TK_DROP(EntryBits(e));
              *out++ = uint8_t(e >> 16);
              e = lt[bb & lmask];
            }
          }
        } else {
          TK_REFILL();
          e = lt[bb & lmask];
        }
      }
      TK_REFILL();
      if (in > in_stop || out >= out_stop) break;
      continue;
    }
    unsigned op = EntryOp(e);
    if (op > kOpLiteral) {
      if (op == kOpInvalid) {
        result = kInflateBadData;
        break;
      }
      TK_DROP(EntryBits(e));
      e = lt[EntryValue(e) + (bb & LowBits(op - kOpLiteral))];
      op = EntryOp(e);
      if (op == kOpLiteral) {
        TK_DROP(EntryBits(e));
        *out++ = uint8_t(e >> 16);
        TK_REFILL();
        e = lt[bb & lmask];
        if (in > in_stop || out >= out_stop) break;
        continue;
      }
      if (op > kOpLiteral) {
        result = kInflateBadData;
        break;
      }
    }
    if (op == kOpEndOfBlock) {
      TK_DROP(EntryBits(e));
      result = kInflateOk;
      break;
    }
    unsigned n = EntryBits(e);
    size_t len = EntryValue(e) + size_t((bb >> n) & LowBits(op));
    TK_DROP(n + op);
    if (!kWide) TK_REFILL();

    e = dt[bb & dmask];
    op = EntryOp(e);
    if (op > kOpExtraMax) {
      if (op == kOpInvalid) {
        result = kInflateBadData;
        break;
      }
      TK_DROP(EntryBits(e));
      e = dt[EntryValue(e) + (bb & LowBits(op - kOpLiteral))];
      op = EntryOp(e);
      if (op > kOpExtraMax) {
        result = kInflateBadData;
        break;
      }
    }
    n = EntryBits(e);
    if (!kWide) {
      TK_DROP(n);
      TK_REFILL();
      n = 0;
    }
    size_t dist = EntryValue(e) + size_t((bb >> n) & LowBits(op));
    TK_DROP(n + op);
    if (dist > size_t(out - win)) {
      result = kInflateBadData;
      break;
    }
    TK_REFILL();
    e = lt[bb & lmask];

    uint8_t* d = out;
    const uint8_t* src = out - dist;
    out += len;
    if (dist >= 16) {
      do {
        Copy16(d, src);
        d += 16;
        src += 16;
      } while (d < out);
    } else if (dist >= 8) {
      do {
        uint64_t w;
        std::memcpy(&w, src, 8);
        std::memcpy(d, &w, 8);
        d += 8;
        src += 8;
      } while (d < out);
    } else if (dist == 1) {
      uint64_t v = 0x0101010101010101ull * *src;
      do {
        std::memcpy(d, &v, 8);
        std::memcpy(d + 8, &v, 8);
        d += 16;
      } while (d < out);
    } else {
      // Spread the pattern over the first 8 bytes, then copy words from a whole number of
      // periods back, at least 8 bytes behind.
      for (int i = 0; i < 8; ++i) d[i] = src[i];
      const size_t step = dist * ((8 + dist - 1) / dist);
      src = d + 8 - step;
      d += 8;
      while (d < out) {
        uint64_t w;
        std::memcpy(&w, src, 8);
        std::memcpy(d, &w, 8);
        d += 8;
        src += 8;
      }
    }
    if (in > in_stop || out >= out_stop) break;
  }
#undef TK_REFILL
#undef TK_DROP

  // Hand back an exact bit buffer: whole bytes read ahead go back to the input as far as the
  // buffer still holds them (bytes taken before a top-up stay in the bit buffer), and the bits
  // above the count are cleared.
  size_t back = bc >> 3;
  if (back > size_t(in - bi.buf)) back = size_t(in - bi.buf);
  in -= back;
  bc -= unsigned(back) * 8;
  bb &= LowBits(bc);
  bi.p = in;
  bi.bb = bb;
  bi.bc = bc;
  s_.pos = size_t(out - win);
  return result;
}

}  // namespace

int Inflate(ByteSource& in, OutputSink& out, Allocator& alloc, uint64_t* consumed) {
  if (consumed) *consumed = 0;
  void* block = alloc.Allocate(sizeof(State));
  if (!block) return kInflateNoMemory;
  State* s = new (block) State;
  int r = Inflater(in, out, *s).Run();
  if (consumed) *consumed = s->in.BytesConsumed();
  s->~State();
  alloc.Free(block);
  return r;
}

}  // namespace tk::codec
