// inflate.cpp -- deflate decoding: stored, fixed and dynamic blocks, table-driven with a fast inner loop.
#include "shared/codec/inflate.h"

#include <atomic>
#include <cstring>
#include <new>

#include "shared/codec/bit_input.h"
#include "shared/codec/huffman_table.h"  // the results of table builds

namespace tk::codec {
namespace {

// The window holds 32 KB of history below the write position. Data is decoded straight into it
// and flushed when the position passes kFlushAt; then the last 32 KB move down to the start, so
// that the inner loop never has to wrap. Where the sink lends a buffer, the decoding starts in
// that, which neither turns nor is flushed; only output that passes its end needs a window, which
// takes the last 32 KB of it as history.
constexpr size_t kHistory = 32768;
constexpr size_t kFlushAt = kHistory + 4 * kHistory;
// The inner loop stops this far before the window's end: a copy starting there may run 258 bytes,
// and word-wide copies write up to 40 bytes past their end.
constexpr size_t kFastRoom = 258 + 64;
constexpr size_t kWindowSize = kFlushAt + kFastRoom;
constexpr size_t kWindowAlign = 64;

constexpr size_t kInBufSize = 16384;
// The fast loop reads whole words and needs this many input bytes ahead of it.
constexpr ptrdiff_t kFastInput = 16;

// Decoding tables. The first level is indexed by the next kLitBits (kDistBits) bits, wide enough
// that nearly every code is found in one lookup; longer codes go on to a sub-table. An entry is
// 32 bits:
//   bits 0-7    the bits the entry takes at its level: the code's own and its extra bits
//               (a link to a sub-table: the first level's bits)
//   bits 8-11   the code's own bits at its level, where its extra bits start (a link: the
//               sub-table's index bits)
//   bit 13      end of block
//   bit 14      link to a sub-table
//   bit 15      set on every entry that is neither a literal nor a length or distance: links,
//               end of block, and codes that do not exist
//   bits 16-30  the literal byte, the length or distance base, or the sub-table's first entry
//   bit 31      literal
// so that the fast loop tests one bit per case, and takes a code with its extra bits in one shift.
constexpr unsigned kLitBits = 11;
constexpr unsigned kDistBits = 8;
constexpr unsigned kMaxCodeBits = 15;
constexpr uint32_t kEntryLiteral = 0x80000000u;
constexpr uint32_t kEntrySpecial = 0x8000u;
constexpr uint32_t kEntryLink = 0x4000u;
constexpr uint32_t kEntryEnd = 0x2000u;
constexpr uint32_t kEntryInvalid = kEntrySpecial;

inline unsigned Taken(uint32_t e) { return e & 0xFF; }
inline unsigned CodeBits(uint32_t e) { return (e >> 8) & 0xF; }
inline unsigned ExtraBits(uint32_t e) { return Taken(e) - CodeBits(e); }
inline unsigned Base(uint32_t e) { return (e >> 16) & 0x7FFF; }

// A complete code's sub-table holds at least two codes and at most 2^(15 - first level) entries,
// so these bound every table built (incomplete codes are refused before they are built, but for
// the fixed distance code, which has no long codes).
constexpr size_t kLitCapacity = (size_t(1) << kLitBits) + 288 / 2 * (size_t(1) << (kMaxCodeBits - kLitBits));
constexpr size_t kDistCapacity = (size_t(1) << kDistBits) + 32 / 2 * (size_t(1) << (kMaxCodeBits - kDistBits));
constexpr unsigned kCodeLenBits = 7;  // code-length codes are at most 7 bits long

constexpr unsigned kMaxLitCodes = 286;
constexpr unsigned kMaxDistCodes = 30;

constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Each symbol's entry before its code's bits are added: literals, the end of block, the lengths of
// codes 257 to 285 and the distances with their extra bits (286, 287 and distances 30 and 31 exist
// only in the fixed code, and decode as invalid), and the code-length symbols.
struct SymbolEntries {
  uint32_t lit[288];
  uint32_t dist[32];
  uint32_t codelen[19];
};

constexpr SymbolEntries MakeSymbolEntries() {
  constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  SymbolEntries t{};
  for (unsigned s = 0; s < 256; ++s) t.lit[s] = kEntryLiteral | uint32_t(s) << 16;
  t.lit[256] = kEntrySpecial | kEntryEnd;
  for (unsigned s = 257; s < 286; ++s) t.lit[s] = uint32_t(kLengthBase[s - 257]) << 16 | kLengthExtra[s - 257];
  t.lit[286] = t.lit[287] = kEntryInvalid;
  for (unsigned s = 0; s < 30; ++s) t.dist[s] = uint32_t(kDistBase[s]) << 16 | kDistExtra[s];
  t.dist[30] = t.dist[31] = kEntryInvalid;
  for (unsigned s = 0; s < 19; ++s) t.codelen[s] = uint32_t(s) << 16;
  return t;
}
constexpr SymbolEntries kSymbols = MakeSymbolEntries();

// The canonical code after code (of len bits, first bit lowest, as the stream sends it): one added
// at its last bit, carried towards the first.
inline uint32_t NextCode(uint32_t code, unsigned len) {
  uint32_t bit = 1u << (len - 1);
  while (code & bit) {
    code ^= bit;
    bit >>= 1;
  }
  return code | bit;
}

// Builds the table of the canonical code with the given lengths (each 0 to 15) over count symbols
// whose entries are symbols[], with a first level of root bits, into table (capacity entries).
// Results as BuildHuffmanTable's: an over-subscribed code builds nothing; an incomplete one (but
// for a single code of length 1) builds nothing unless build_incomplete, and then its missing
// codes decode as invalid entries; an empty code (all lengths 0) is complete, every entry invalid.
int BuildDecodeTable(const uint16_t* lengths, unsigned count, const uint32_t* symbols, unsigned root,
                     uint32_t* table, size_t capacity, bool build_incomplete) {
  unsigned cnt[kMaxCodeBits + 1] = {};
  for (unsigned i = 0; i < count; ++i) ++cnt[lengths[i]];
  int left = 1;
  for (unsigned l = 1; l <= kMaxCodeBits; ++l) {
    left = (left << 1) - int(cnt[l]);
    if (left < 0) return kHuffmanOverSubscribed;
  }
  const size_t size = size_t(1) << root;
  if (cnt[0] == count) {
    for (size_t i = 0; i < size; ++i) table[i] = kEntryInvalid;
    return kHuffmanComplete;
  }
  unsigned maxl = kMaxCodeBits;
  while (cnt[maxl] == 0) --maxl;
  const int result = (left > 0 && maxl != 1) ? kHuffmanIncomplete : kHuffmanComplete;
  if (result == kHuffmanIncomplete && !build_incomplete) return result;
  if (left > 0)
    for (size_t i = 0; i < size; ++i) table[i] = kEntryInvalid;

  uint16_t offs[kMaxCodeBits + 2];
  offs[1] = 0;
  for (unsigned l = 1; l <= kMaxCodeBits; ++l) offs[l + 1] = uint16_t(offs[l] + cnt[l]);
  uint16_t sorted[288];
  for (unsigned s = 0; s < count; ++s)
    if (lengths[s]) sorted[offs[lengths[s]]++] = uint16_t(s);

  // Codes are taken in canonical order, rev the current one as the stream sends it. Codes up to
  // the first level's width are each written once, at their length, into a table of 2^l entries,
  // which doubles (its upper half a copy of the lower) before the next length.
  uint32_t rev = 0;
  unsigned k = 0;
  unsigned l = 1;
  for (; l <= root; ++l) {
    for (unsigned i = 0; i < cnt[l]; ++i) {
      table[rev] = symbols[sorted[k++]] + (l << 8) + l;
      rev = NextCode(rev, l);
    }
    if (l < root) std::memcpy(table + (size_t(1) << l), table, sizeof *table << l);
  }
  if (maxl <= root) return result;

  unsigned remaining[kMaxCodeBits + 1];
  for (unsigned i = 0; i <= kMaxCodeBits; ++i) remaining[i] = cnt[i];
  size_t next = size;
  uint32_t sub_prefix = ~0u;
  size_t sub_start = 0;
  unsigned sub_bits = 0;
  for (; l <= maxl; ++l) {
    for (unsigned i = 0; i < cnt[l]; ++i, --remaining[l]) {
      const uint32_t prefix = rev & uint32_t(size - 1);
      if (prefix != sub_prefix) {
        const unsigned sb = SubTableBits(remaining, l, root, maxl);
        sub_prefix = prefix;
        sub_start = next;
        sub_bits = sb;
        next += size_t(1) << sb;
        if (next > capacity) return kHuffmanNoMemory;
        if (left > 0)
          for (size_t j = sub_start; j < next; ++j) table[j] = kEntryInvalid;
        table[prefix] = kEntrySpecial | kEntryLink | uint32_t(sub_start) << 16 | sb << 8 | root;
      }
      const unsigned sl = l - root;
      const uint32_t e = symbols[sorted[k++]] + (sl << 8) + sl;
      for (size_t j = rev >> root; j < (size_t(1) << sub_bits); j += size_t(1) << sl) table[sub_start + j] = e;
      rev = NextCode(rev, l);
    }
  }
  return result;
}

enum : int { kContinue = -1 };

struct State {
  BitInput in;
  uint8_t* window;  // kWindowSize bytes, or the sink's lent buffer
  size_t size;      // the window's bytes
  size_t limit;     // where the window turns (kFlushAt), or the lent buffer's end
  size_t fast_end;  // the inner loop runs while pos is below this
  bool lent;        // window is the lent buffer, not yet handed back
  void* own;        // the window's block, where it was allocated apart from the state
  size_t pos;      // write position in window
  size_t flushed;  // window[flushed, pos) is not yet written out
  bool tables_fixed;  // lit and dist hold the fixed code's tables
  uint32_t lit[kLitCapacity];
  uint32_t dist[kDistCapacity];
  uint32_t codelen[size_t(1) << kCodeLenBits];
  uint8_t inbuf[kInBufSize];

  // Decodes into w from here on: size bytes, turning (or, lent, ending) at limit.
  void UseWindow(uint8_t* w, size_t bytes, size_t turn_at, bool is_lent) {
    window = w;
    size = bytes;
    limit = turn_at;
    fast_end = bytes > kFastRoom ? bytes - kFastRoom : 0;
    lent = is_lent;
  }
};

inline uint8_t* AlignWindow(void* at) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(at);
  return static_cast<uint8_t*>(at) + (kWindowAlign - a % kWindowAlign) % kWindowAlign;
}

// Word copies; each word is read before it is written, so a source at least a word back is safe.
inline void CopyWord(uint8_t* d, const uint8_t* s) {
  BitBuf w;
  std::memcpy(&w, s, sizeof w);
  std::memcpy(d, &w, sizeof w);
}

// The inner loop, without bounds checks: it runs while kFastInput bytes of input are buffered and
// the window has room for a copy. The bit buffer is refilled a word at a time without branches:
// after a refill it holds at least kBitBufBits - 8 bits (56 or 24), and every bit of the word is
// the stream's (the bits above the count are the next ones, so a refill may OR them in again and
// a lookup may read them). A refill is ORed in before the next code's bits are dropped, so that
// it does not wait for the entry. 56 bits cover a length with its extra bits and a distance with
// its extra bits, or three literals; the 32-bit build refills between a length and its distance.
//
// The bit count is kept in the low byte of bits: whole entries are subtracted from it (their low
// byte is the bits they take), and shifts take the entry or the count as they are, since the
// machine's shifts use only their low bits.
template <bool kCheckDistance>
inline __attribute__((always_inline)) int FastLoop(State& s) {
  BitInput& bi = s.in;
  const uint8_t* in = bi.p;
  const uint8_t* const in_stop = bi.end - kFastInput;
  uint8_t* out = s.window + s.pos;
  // With the distance check, the loop stops where the window comes to hold 32 KB.
  uint8_t* const out_stop = s.window + (kCheckDistance && s.fast_end > kHistory ? kHistory : s.fast_end);
  BitBuf bb = bi.bb;
  uint32_t bits = bi.bc;
  constexpr unsigned kShift = kBitBufBits - 1;
  constexpr BitBuf lmask = (BitBuf(1) << kLitBits) - 1, dmask = (BitBuf(1) << kDistBits) - 1;
  constexpr bool kWide = kBitBufBits == 64;
  constexpr size_t W = sizeof(BitBuf);
  int result = kContinue;

#define TK_REFILL()                                     \
  do {                                                  \
    const BitBuf word_ = LoadWord(in);                  \
    in += W - 1 - ((bits >> 3) & (W - 1));              \
    bb |= word_ << (bits & kShift);                     \
    bits |= kBitBufBits - 8;                            \
  } while (0)
#define TK_DROP_ENTRY(e)     \
  do {                       \
    bb >>= (e) & kShift;     \
    bits -= (e);             \
  } while (0)
// A length's or distance's value: the base plus the extra bits that follow the code, taken from
// the buffer as it was before the entry's bits were dropped.
#define TK_VALUE(e, saved) (((e) >> 16) + size_t(((saved) ^ (bb << ((e) & kShift))) >> (((e) >> 8) & kShift)))
#define TK_LITERAL()            \
  do {                          \
    TK_DROP_ENTRY(e);           \
    *out++ = uint8_t(e >> 16);  \
  } while (0)
#define TK_STOP() (in > in_stop || out >= out_stop)

  // e is always the entry of the bit buffer's low bits, looked up before a copy is made so that
  // the two overlap.
  TK_REFILL();
  uint32_t e = s.lit[bb & lmask];
  for (;;) {
    // 64 bits: the refill of this round. After a round the buffer holds at least 8 bits by count
    // and 16 of the stream's, enough for the entry looked up at its end.
    if (kWide) TK_REFILL();
    if (e & kEntryLiteral) {
      TK_LITERAL();
      e = s.lit[bb & lmask];
      if (e & kEntryLiteral) {
        TK_LITERAL();
        if (kWide) {
          // First-level literals take at most 11 bits each.
          e = s.lit[bb & lmask];
          if (e & kEntryLiteral) {
            TK_LITERAL();
            e = s.lit[bb & lmask];
          }
        } else {
          TK_REFILL();
          e = s.lit[bb & lmask];
        }
      } else if (!kWide) {
        TK_REFILL();
      }
      if (TK_STOP()) break;
      continue;
    }
    BitBuf saved = bb;
    if (e & kEntrySpecial) {
      if (e & kEntryLink) {
        TK_DROP_ENTRY(e);
        e = s.lit[Base(e) + (bb & LowBits(CodeBits(e)))];
        saved = bb;
        if (e & kEntryLiteral) {
          TK_LITERAL();
          if (!kWide) TK_REFILL();
          e = s.lit[bb & lmask];
          if (TK_STOP()) break;
          continue;
        }
      }
      // The end of the block, or a code that does not exist.
      if (e & kEntrySpecial) {
        if (e & kEntryEnd) {
          TK_DROP_ENTRY(e);
          result = kInflateOk;
        } else {
          result = kInflateBadData;
        }
        break;
      }
    }
    // A length: its code and extra bits at once.
    TK_DROP_ENTRY(e);
    const size_t len = TK_VALUE(e, saved);
    e = s.dist[bb & dmask];
    if (!kWide) TK_REFILL();
    saved = bb;
    if (e & kEntrySpecial) {
      if (!(e & kEntryLink)) {
        result = kInflateBadData;
        break;
      }
      TK_DROP_ENTRY(e);
      e = s.dist[Base(e) + (bb & LowBits(CodeBits(e)))];
      saved = bb;
      if (e & kEntrySpecial) {
        result = kInflateBadData;
        break;
      }
    }
    size_t dist;
    if (kWide || Taken(e) <= (bits & 0xFF)) {
      TK_DROP_ENTRY(e);
      dist = TK_VALUE(e, saved);
    } else {
      // A long distance code with many extra bits can pass the 24 bits of the 32-bit build.
      const unsigned code = CodeBits(e), n = ExtraBits(e);
      bb >>= code;
      bits -= code;
      TK_REFILL();
      dist = Base(e) + size_t(bb & LowBits(n));
      bb >>= n;
      bits -= n;
    }
    if (kCheckDistance && dist > size_t(out - s.window)) {
      result = kInflateBadData;
      break;
    }
    if (!kWide) TK_REFILL();
    e = s.lit[bb & lmask];

    uint8_t* d = out;
    const uint8_t* src = out - dist;
    out += len;
    if (dist >= W) {
      // Most copies are short: the first words go unconditionally.
      CopyWord(d, src);
      CopyWord(d + W, src + W);
      CopyWord(d + 2 * W, src + 2 * W);
      CopyWord(d + 3 * W, src + 3 * W);
      if (kWide) CopyWord(d + 4 * W, src + 4 * W);
      constexpr size_t kFirst = kWide ? 5 * W : 4 * W;
      if (len > kFirst) {
        d += kFirst;
        src += kFirst;
        do {
          CopyWord(d, src);
          CopyWord(d + W, src + W);
          d += 2 * W;
          src += 2 * W;
        } while (d < out);
      }
    } else if (dist == 1) {
      const BitBuf v = BitBuf(0x0101010101010101ull) * *src;
      do {
        std::memcpy(d, &v, W);
        std::memcpy(d + W, &v, W);
        d += 2 * W;
      } while (d < out);
    } else {
      // Spread the pattern over the first word, then copy words from a whole number of periods
      // back, at least a word behind.
      for (size_t i = 0; i < W; ++i) d[i] = src[i];
      const size_t step = dist * ((W + dist - 1) / dist);
      src = d + W - step;
      d += W;
      while (d < out) {
        CopyWord(d, src);
        d += W;
        src += W;
      }
    }
    if (TK_STOP()) break;
  }
#undef TK_REFILL
#undef TK_DROP_ENTRY
#undef TK_VALUE
#undef TK_LITERAL
#undef TK_STOP

  // Hand back an exact bit buffer: whole bytes read ahead go back to the input as far as the
  // buffer still holds them (bytes taken before a top-up stay in the bit buffer), and the bits
  // above the count are cleared.
  unsigned bc = bits & 0xFF;
  size_t back = bc >> 3;
  if (back > size_t(in - bi.buf)) back = size_t(in - bi.buf);
  in -= back;
  bc -= unsigned(back) * 8;
  bb &= LowBits(bc);
  bi.p = in;
  bi.bb = bb;
  bi.bc = bc;
  s.pos = size_t(out - s.window);
  return result;
}

// The fast loop as the build targets the processor and, on x86, once more with the BMI2 shifts,
// which take their count from any register; which one runs is chosen per call, not per symbol.
// Each build of it (under 2 KB of code) starts on a 2 KB boundary, so that it never straddles a
// 4 KB page: where the linker happened to put one across a page, the loop ran 2-4% slower.
#define TK_FAST_LOOP_ALIGN __attribute__((aligned(2048), noinline))
template <bool kCheckDistance>
TK_FAST_LOOP_ALIGN int FastLoopPlain(State& s) {
  return FastLoop<kCheckDistance>(s);
}

#if defined(__x86_64__) || defined(__i386__)
template <bool kCheckDistance>
TK_FAST_LOOP_ALIGN __attribute__((target("bmi2"))) int FastLoopBmi2(State& s) {
  return FastLoop<kCheckDistance>(s);
}

bool HaveBmi2() {
  static const bool have = __builtin_cpu_supports("bmi2");
  return have;
}
#endif

std::atomic<bool> g_fast_shifts{true};

// No distance reaches past 32 KB of history: once the window holds that much, none is checked.
int FastCodes(State& s) {
  const bool check = s.pos < kHistory;
#if defined(__x86_64__) || defined(__i386__)
  if (g_fast_shifts.load(std::memory_order_relaxed) && HaveBmi2())
    return check ? FastLoopBmi2<true>(s) : FastLoopBmi2<false>(s);
#endif
  return check ? FastLoopPlain<true>(s) : FastLoopPlain<false>(s);
}

class Inflater {
 public:
  Inflater(ByteSource& in, OutputSink& out, Allocator& alloc, State& s) : src_(in), out_(out), alloc_(alloc), s_(s) {}

  int Run() {
    s_.in.Init(&src_, s_.inbuf, kInBufSize);
    s_.pos = 0;
    s_.flushed = 0;
    s_.tables_fixed = false;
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
    if (s_.pos > s_.flushed) {
      if (s_.lent ? !out_.Filled(s_.pos - s_.flushed) : !out_.Write(s_.window + s_.flushed, s_.pos - s_.flushed))
        return false;
    }
    s_.flushed = s_.pos;
    return true;
  }

  // Room for a stored byte at pos: a full window turns, a full lent buffer is left for a window.
  int MakeRoom() {
    if (s_.pos < s_.limit) return kInflateOk;
    if (s_.lent) return LeaveLentBuffer();
    return Slide() ? kInflateOk : kDecodeWriteFailed;
  }

  // The lent buffer is full: its last 32 KB (or all it holds) go to a window of the decoder's own
  // as history, then the buffer goes back to the sink; the decoding goes on in the window.
  int LeaveLentBuffer() {
    void* block = alloc_.Allocate(kWindowSize + kWindowAlign - 1);
    if (!block) return kInflateNoMemory;
    s_.own = block;
    uint8_t* const w = AlignWindow(block);
    const size_t keep = s_.pos < kHistory ? s_.pos : kHistory;
    std::memcpy(w, s_.window + s_.pos - keep, keep);
    const size_t filled = s_.pos - s_.flushed;
    s_.UseWindow(w, kWindowSize, kFlushAt, false);
    s_.pos = s_.flushed = keep;
    if (filled && !out_.Filled(filled)) return kDecodeWriteFailed;
    return kInflateOk;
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
      if (const int r = MakeRoom()) return r;
      s_.window[s_.pos++] = uint8_t(in.bb);
      in.Drop(8);
      --len;
    }
    while (len) {
      if (in.p == in.end && !in.TopUp()) return kInflateBadData;
      if (const int r = MakeRoom()) return r;
      size_t n = len;
      if (n > size_t(in.end - in.p)) n = size_t(in.end - in.p);
      if (n > s_.limit - s_.pos) n = s_.limit - s_.pos;
      std::memcpy(s_.window + s_.pos, in.p, n);
      in.p += n;
      s_.pos += n;
      len -= uint32_t(n);
    }
    return kInflateOk;
  }

  int InflateFixed() {
    if (!s_.tables_fixed) {
      uint16_t lengths[288];
      for (unsigned i = 0; i < 144; ++i) lengths[i] = 8;
      for (unsigned i = 144; i < 256; ++i) lengths[i] = 9;
      for (unsigned i = 256; i < 280; ++i) lengths[i] = 7;
      for (unsigned i = 280; i < 288; ++i) lengths[i] = 8;
      BuildDecodeTable(lengths, 288, kSymbols.lit, kLitBits, s_.lit, kLitCapacity, false);
      // 30 of the 32 five-bit codes: incomplete, which the fixed code is allowed to be.
      for (unsigned i = 0; i < 30; ++i) lengths[i] = 5;
      BuildDecodeTable(lengths, 30, kSymbols.dist, kDistBits, s_.dist, kDistCapacity, true);
      s_.tables_fixed = true;
    }
    return InflateCodes();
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
    int r = BuildDecodeTable(cl, 19, kSymbols.codelen, kCodeLenBits, s_.codelen, sizeof s_.codelen / 4, false);
    if (r != kHuffmanComplete) return r;

    // A code-length symbol with its extra bits takes at most 14 bits; the buffer is filled with
    // as many real bytes as it holds before each one that might not find them.
    constexpr unsigned kMaxSymbolBits = kCodeLenBits + 7;
    // Symbols 16 to 18: the last length 3 to 6 times, 3 to 10 zeros, 11 to 138 zeros.
    constexpr uint8_t kRepeatExtra[3] = {2, 3, 7}, kRepeatMin[3] = {3, 3, 11};
    const unsigned n = nlit + ndist;
    unsigned prev = 0;
    for (unsigned i = 0; i < n;) {
      if (in.bc < kMaxSymbolBits) {
        in.FillReal(kBitBufBits - 8);
        if (!in.Need(kMaxSymbolBits)) return kInflateBadData;
      }
      const uint32_t e = s_.codelen[in.bb & LowBits(kCodeLenBits)];
      if (e & kEntrySpecial) return kInflateBadData;
      in.Drop(CodeBits(e));
      const unsigned sym = Base(e);
      if (sym < 16) {
        lengths[i++] = uint16_t(sym);
        prev = sym;
        continue;
      }
      if (sym == 16 && i == 0) return kInflateBadData;  // a repeat with no length before it to repeat
      const unsigned k = sym - 16;
      unsigned repeat = kRepeatMin[k] + unsigned(in.bb & LowBits(kRepeatExtra[k]));
      in.Drop(kRepeatExtra[k]);
      if (in.PhantomConsumed()) return kInflateBadData;
      const unsigned value = sym == 16 ? prev : 0;
      prev = value;
      if (i + repeat > n) return kInflateBadData;
      while (repeat--) lengths[i++] = uint16_t(value);
    }
    if (in.PhantomConsumed()) return kInflateBadData;

    s_.tables_fixed = false;
    r = BuildDecodeTable(lengths, nlit, kSymbols.lit, kLitBits, s_.lit, kLitCapacity, false);
    if (r == kHuffmanIncomplete) return kInflateIncompleteLiteralTree;
    if (r != kHuffmanComplete) return r;
    r = BuildDecodeTable(lengths + nlit, ndist, kSymbols.dist, kDistBits, s_.dist, kDistCapacity, false);
    if (r == kHuffmanIncomplete) return kInflateIncompleteDistanceTree;
    if (r != kHuffmanComplete) return r;
    return InflateCodes();
  }

  // Decodes literals and copies up to the end of the block. The fast loop runs while enough input
  // is buffered and the window has room; the careful one handles the member's last bytes and
  // those near a lent buffer's end.
  int InflateCodes() {
    BitInput& in = s_.in;
    for (;;) {
      if (s_.pos >= s_.limit && !s_.lent && !Slide()) return kDecodeWriteFailed;
      // The inner loop stops with less than kFastInput bytes ahead, and hands back up to a word of
      // them: top up below that, or it would be entered again for a round or two.
      if (in.end - in.p < kFastInput + ptrdiff_t(sizeof(BitBuf))) in.TopUp();
      int r;
      if (in.end - in.p >= kFastInput && s_.pos < s_.fast_end)
        r = FastCodes(s_);
      else
        r = CarefulCode();
      if (r != kContinue) return r;
    }
  }

  // Decodes one symbol with every bit counted; kContinue after a literal or a copy. The window
  // always has room for one (it turns first); a lent buffer without it is left for a window.
  int CarefulCode() {
    BitInput& in = s_.in;
    uint32_t e;
    if (!Decode(s_.lit, kLitBits, &e)) return kInflateBadData;
    if (e & kEntryLiteral) {
      if (s_.pos == s_.size)
        if (const int r = LeaveLentBuffer()) return r;
      s_.window[s_.pos++] = uint8_t(e >> 16);
      return kContinue;
    }
    if (e & kEntrySpecial) return kInflateOk;  // Decode lets only the end of block through
    uint32_t extra;
    if (!in.Read(ExtraBits(e), &extra)) return kInflateBadData;
    size_t len = Base(e) + extra;
    if (!Decode(s_.dist, kDistBits, &e)) return kInflateBadData;
    if (!in.Read(ExtraBits(e), &extra)) return kInflateBadData;
    size_t dist = Base(e) + extra;
    if (dist > s_.pos) return kInflateBadData;
    if (len > s_.size - s_.pos)
      if (const int r = LeaveLentBuffer()) return r;
    uint8_t* d = s_.window + s_.pos;
    const uint8_t* src = d - dist;
    for (size_t i = 0; i < len; ++i) d[i] = src[i];
    s_.pos += len;
    return kContinue;
  }

  // One code through the first level and, for long codes, a sub-table; its extra bits are left.
  bool Decode(const uint32_t* t, unsigned root, uint32_t* out) {
    BitInput& in = s_.in;
    if (!in.Need(root)) return false;
    uint32_t e = t[in.bb & LowBits(root)];
    if (e & kEntryLink) {
      in.Drop(root);
      unsigned sub = CodeBits(e);
      if (!in.Need(sub)) return false;
      e = t[Base(e) + (in.bb & LowBits(sub))];
    }
    if ((e & kEntrySpecial) && !(e & kEntryEnd)) return false;
    in.Drop(CodeBits(e));
    *out = e;
    return !in.PhantomConsumed();
  }

  ByteSource& src_;
  OutputSink& out_;
  Allocator& alloc_;
  State& s_;
};

}  // namespace

void SetInflateFastShifts(bool allowed) { g_fast_shifts.store(allowed, std::memory_order_relaxed); }

int Inflate(ByteSource& in, OutputSink& out, Allocator& alloc, uint64_t* consumed) {
  if (consumed) *consumed = 0;
  size_t room = 0;
  uint8_t* lent = out.Lend(&room);
  if (!room) lent = nullptr;
  // Without a lent buffer the window comes in the state's block: one allocation, as ever.
  void* block = alloc.Allocate(sizeof(State) + (lent ? 0 : kWindowSize + kWindowAlign - 1));
  if (!block) return kInflateNoMemory;
  State* s = new (block) State;
  s->own = nullptr;
  if (lent)
    s->UseWindow(lent, room, room, true);
  else
    s->UseWindow(AlignWindow(s + 1), kWindowSize, kFlushAt, false);
  int r = Inflater(in, out, alloc, *s).Run();
  if (consumed) *consumed = s->in.BytesConsumed();
  void* const own = s->own;
  s->~State();
  alloc.Free(own);
  alloc.Free(block);
  return r;
}

}  // namespace tk::codec
