// test_inflate_streams.cpp -- hand-made deflate streams for the edges zlib never writes, and damaged streams with their results.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "engines/unzip/codec/codec_messages.h"
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;

// Writes deflate blocks symbol by symbol.
class Deflater {
 public:
  BitWriter w;

  void Stored(bool final, const Bytes& data) {
    w.Put(final, 1);
    w.Put(0, 2);
    w.AlignToByte();
    w.Put(uint32_t(data.size()), 16);
    w.Put(uint32_t(~data.size()) & 0xFFFF, 16);
    for (uint8_t b : data) w.Byte(b);
  }

  void BeginFixed(bool final) {
    w.Put(final, 1);
    w.Put(1, 2);
    lit_.assign(288, 0);
    for (unsigned i = 0; i < 288; ++i) lit_[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    dist_.assign(30, 5);
    MakeCodes();
  }

  // A dynamic block header for these lengths, every length sent as its own code-length symbol
  // (symbols 0 to 15 with 4-bit codes), unless clen_lengths is given.
  void BeginDynamic(bool final, const std::vector<unsigned>& lit, const std::vector<unsigned>& dist) {
    w.Put(final, 1);
    w.Put(2, 2);
    lit_ = lit;
    dist_ = dist;
    w.Put(unsigned(lit.size()) - 257, 5);
    w.Put(unsigned(dist.size()) - 1, 5);
    w.Put(19 - 4, 4);
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<unsigned> cl(19, 0);
    for (unsigned i = 0; i < 16; ++i) cl[i] = 4;
    for (unsigned i = 0; i < 19; ++i) w.Put(cl[order[i]], 3);
    auto clc = CanonicalCodes(cl);
    for (unsigned l : lit) w.PutCode(clc[l], 4);
    for (unsigned l : dist) w.PutCode(clc[l], 4);
    MakeCodes();
  }

  void Literal(unsigned sym) { w.PutCode(litc_[sym], lit_[sym]); }
  void End() { Literal(256); }

  // A copy with the length and distance symbols and extra bits of RFC 1951.
  void Copy(unsigned len, unsigned dist) {
    static const unsigned lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    unsigned li = 28;
    while (lbase[li] > len) --li;
    Literal(257 + li);
    w.Put(len - lbase[li], lextra[li]);
    unsigned di = 0, base = 1;
    for (unsigned i = 0;; ++i) {
      unsigned extra = i < 4 ? 0 : (i - 2) / 2;
      unsigned next = base + (1u << extra);
      if (dist < next) {
        di = i;
        break;
      }
      base = next;
    }
    unsigned extra = di < 4 ? 0 : (di - 2) / 2;
    w.PutCode(distc_[di], dist_[di]);
    w.Put(dist - base, extra);
  }

  void DistanceCode(unsigned di) { w.PutCode(distc_[di], dist_[di]); }

  Bytes Finish() { return w.Finish(); }

 private:
  void MakeCodes() {
    litc_ = CanonicalCodes(lit_);
    distc_ = CanonicalCodes(dist_);
  }
  std::vector<unsigned> lit_, dist_;
  std::vector<uint32_t> litc_, distc_;
};

// Literal/length lengths that form a complete code: every symbol of 0..285 has one.
std::vector<unsigned> CompleteLitLengths() {
  // 226 of length 8 and 60 of length 9: 226/256 + 60/512 = 1.
  std::vector<unsigned> l(286, 9);
  for (unsigned i = 0; i < 226; ++i) l[i] = 8;
  return l;
}

TEST(InflateStreams, StoredBlocksAcrossTheWindowEndAndALongDistanceCopy) {
  // Three full stored blocks cross the 32 KB window several times; then a copy reaches back the
  // full 32,768 bytes, over the point where the window was last flushed.
  Deflater d;
  Bytes expect;
  for (uint32_t k = 0; k < 3; ++k) {
    Bytes part = RandomBytes(65535, 40 + k);
    d.Stored(false, part);
    expect.insert(expect.end(), part.begin(), part.end());
  }
  d.BeginFixed(true);
  for (int i = 0; i < 40; ++i) {
    d.Copy(258, 32768);
    for (int k = 0; k < 258; ++k) expect.push_back(expect[expect.size() - 32768]);
  }
  d.End();
  for (size_t piece : {SIZE_MAX, size_t(2048), size_t(1)}) {
    Decoded r = RunInflate(d.Finish(), piece);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.out == expect) << "piece " << piece;
  }
}

TEST(InflateStreams, DistanceOneRepeatsThePreviousByte) {
  Deflater d;
  d.BeginFixed(true);
  d.Literal('x');
  d.Copy(258, 1);
  d.Copy(3, 1);
  d.Literal('y');
  d.Copy(5, 2);
  d.End();
  Bytes expect(1 + 258 + 3, 'x');
  expect.push_back('y');
  for (const char* s = "xyxyx"; *s; ++s) expect.push_back(uint8_t(*s));
  Decoded r = RunInflate(d.Finish());
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.out == expect);
}

TEST(InflateStreams, ShortPeriodsOfEveryDistanceBelowSixteen) {
  // The fast loop copies distances below 8 by spreading the pattern; check each of them,
  // with lengths on both sides of the word size.
  Deflater d;
  d.BeginFixed(true);
  Bytes expect;
  for (unsigned i = 0; i < 16; ++i) {
    d.Literal('a' + i);
    expect.push_back(uint8_t('a' + i));
  }
  for (unsigned dist = 1; dist <= 16; ++dist)
    for (unsigned len : {3u, 7u, 8u, 9u, 17u, 100u}) {
      d.Copy(len, dist);
      for (unsigned k = 0; k < len; ++k) expect.push_back(expect[expect.size() - dist]);
    }
  d.End();
  // Enough copies that the middle of the stream runs in the fast loop.
  Decoded r = RunInflate(d.Finish());
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.out == expect);
}

TEST(InflateStreams, SingleDistanceCodeOfLengthOneIsAccepted) {
  std::vector<unsigned> dist(1, 1);
  Deflater d;
  d.BeginDynamic(true, CompleteLitLengths(), dist);
  d.Literal('q');
  d.Literal('r');
  d.Literal(257);  // length 3
  d.DistanceCode(0);  // distance 1
  d.End();
  Decoded r = RunInflate(d.Finish());
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.out == (Bytes{'q', 'r', 'r', 'r', 'r'}));
  EXPECT_TRUE(r.messages.empty());
}

TEST(InflateStreams, BlocksWithoutDistanceCodesDecodeTheirLiterals) {
  // All distance lengths zero: an empty distance code is allowed as long as no copy uses it.
  Deflater d;
  d.BeginDynamic(true, CompleteLitLengths(), std::vector<unsigned>(1, 0));
  d.Literal('k');
  d.End();
  Decoded r = RunInflate(d.Finish());
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.out == Bytes{'k'});
}

Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

TEST(InflateStreams, CodesOfEveryLengthUpToFifteenBits) {
  // Two maximally skewed codes, lengths 1 to 15 (the last twice), so that literals, lengths, the
  // end of block and distances sit at every depth: in the first level of the tables, and past it,
  // with and without extra bits, up to a 15-bit distance code with 12 extra bits. Enough symbols
  // for the fast loop, which then hands the last ones to the careful loop.
  const unsigned lit_order[16] = {'a', 257, 'b', 268, 'c', 284, 'd', 285, 'e', 270, 'f', 266, 'g', 272, 256, 'h'};
  const unsigned dist_order[16] = {0, 3, 10, 4, 20, 5, 25, 6, 29, 1, 27, 2, 28, 7, 26, 24};
  std::vector<unsigned> lit(286, 0), dist(30, 0);
  for (unsigned i = 0; i < 16; ++i) {
    lit[lit_order[i]] = i < 15 ? i + 1 : 15;
    dist[dist_order[i]] = i < 15 ? i + 1 : 15;
  }
  static const unsigned lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const unsigned lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const unsigned dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                     193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  const unsigned len_syms[] = {257, 268, 284, 285, 270, 266, 272};
  Deflater d;
  d.BeginDynamic(true, lit, dist);
  Bytes expect;
  uint32_t seed = 5;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  while (expect.size() < 300000) {
    if (expect.size() < 40000 || next(3) == 0) {
      const unsigned sym = "abcdefgh"[next(8)];
      d.Literal(sym);
      expect.push_back(uint8_t(sym));
      continue;
    }
    const unsigned ls = len_syms[next(7)] - 257;
    const unsigned len = lbase[ls] + next(1u << lextra[ls]);
    unsigned ds;
    do ds = dist_order[next(16)];
    while (dbase[ds] > expect.size());
    const unsigned dextra = ds < 4 ? 0 : (ds - 2) / 2;
    const unsigned dist_value = std::min<size_t>(dbase[ds] + next(1u << dextra), expect.size());
    d.Copy(len, dist_value);
    for (unsigned k = 0; k < len; ++k) expect.push_back(expect[expect.size() - dist_value]);
  }
  d.End();
  const Bytes stream = d.Finish();
  Bytes control;
  ASSERT_TRUE(ZlibInflate(stream, &control));
  ASSERT_TRUE(control == expect);
  for (size_t piece : {SIZE_MAX, size_t(7), size_t(1)}) {
    Decoded r = RunInflate(stream, piece);
    EXPECT_EQ(r.result, 0) << "piece " << piece;
    EXPECT_TRUE(r.out == expect) << "piece " << piece;
  }
  // Cut anywhere, the stream gives damaged data and only bytes it really holds.
  for (size_t keep : {stream.size() - 1, stream.size() - 5, stream.size() / 2, size_t(100)}) {
    Decoded r = RunInflate(Cut(stream, keep));
    EXPECT_EQ(r.result, kInflateBadData) << keep;
    EXPECT_TRUE(r.out.size() <= expect.size() && std::equal(r.out.begin(), r.out.end(), expect.begin())) << keep;
  }
}

struct Damaged {
  const char* name;
  Bytes stream;
  int result;
  int message;  // 0: none
};

std::vector<Damaged> DamagedStreams() {
  std::vector<Damaged> v;
  auto add = [&](const char* name, Bytes s, int result, int message = 0) { v.push_back({name, s, result, message}); };

  add("no data at all", {}, kInflateBadData);
  add("block type 3", {0x07}, kInflateBadCode);
  {
    Deflater d;
    d.w.Put(1, 1);
    d.w.Put(0, 2);
    d.w.AlignToByte();
    d.w.Put(5, 16);
    d.w.Put(5, 16);
    add("stored length complement mismatch", d.Finish(), kInflateBadData);
  }
  {
    Deflater d;
    d.Stored(true, Bytes(100, 'z'));
    add("stored block cut short", Cut(d.Finish(), 60), kInflateBadData);
  }
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(30, 5);  // 287 literal/length codes
    w.Put(0, 5);
    w.Put(0, 4);
    add("dynamic block with 287 literal/length codes", w.Finish(), kInflateBadData);
  }
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 5);
    w.Put(30, 5);  // 31 distance codes
    w.Put(0, 4);
    add("dynamic block with 31 distance codes", w.Finish(), kInflateBadData);
  }
  {
    std::vector<unsigned> dist = {1, 2};  // half of the code space unused
    Deflater d;
    d.BeginDynamic(true, CompleteLitLengths(), dist);
    d.Literal('a');
    d.End();
    add("incomplete distance tree", d.Finish(), kInflateBadData, kMsgIncompleteDistanceTree);
  }
  {
    std::vector<unsigned> lit = CompleteLitLengths();
    lit[285] = 0;
    Deflater d;
    d.BeginDynamic(true, lit, std::vector<unsigned>(30, 5));
    add("incomplete literal tree", d.Finish(), kInflateBadData, kMsgIncompleteLiteralTree);
  }
  {
    // Regression: only long codes make the first level as wide as the shortest code (15 bits);
    // that must still be the incomplete-tree message, not out of memory.
    Deflater d;
    d.BeginDynamic(true, CompleteLitLengths(), std::vector<unsigned>(30, 15));
    add("incomplete distance tree of 15-bit codes", d.Finish(), kInflateBadData, kMsgIncompleteDistanceTree);
    Deflater e;
    e.BeginDynamic(true, std::vector<unsigned>(286, 15), std::vector<unsigned>(30, 5));
    add("incomplete literal tree of 15-bit codes", e.Finish(), kInflateBadData, kMsgIncompleteLiteralTree);
  }
  {
    std::vector<unsigned> lit = CompleteLitLengths();
    lit[0] = 7;
    Deflater d;
    d.BeginDynamic(true, lit, std::vector<unsigned>(30, 5));
    add("over-subscribed literal tree", d.Finish(), kInflateBadCode);
  }
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(0, 4);
    for (int i = 0; i < 4; ++i) w.Put(1, 3);  // four code-length codes of length 1
    add("over-subscribed code length tree", w.Finish(), kInflateBadCode);
  }
  {
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(0, 4);
    w.Put(0, 3);
    w.Put(0, 3);
    w.Put(2, 3);  // only symbol 18 has a code, of length 2: incomplete
    w.Put(0, 3);
    add("incomplete code length tree", w.Finish(), kInflateBadData);
  }
  {
    // Only symbols 17 and 18 have codes (one bit each); 18 asks for 138 zeros twice: past 258.
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(0, 4);
    w.Put(0, 3);  // 16
    w.Put(1, 3);  // 17
    w.Put(1, 3);  // 18
    w.Put(0, 3);  // 0
    w.PutCode(1, 1);
    w.Put(127, 7);  // 138 zeros
    w.PutCode(1, 1);
    w.Put(127, 7);  // 276 > 258
    add("code length repeat past the number of codes", w.Finish(), kInflateBadData);
  }
  {
    Deflater d;
    d.BeginFixed(true);
    d.Copy(3, 1);
    d.End();
    add("copy before the member's start", d.Finish(), kInflateBadData);
  }
  {
    Deflater d;
    d.BeginFixed(true);
    d.Literal('a');
    d.Literal('b');
    d.Copy(4, 3);
    d.End();
    add("distance beyond the bytes written", d.Finish(), kInflateBadData);
  }
  {
    Deflater d;
    d.BeginFixed(true);
    d.Literal('a');
    d.Literal(286);
    add("fixed literal/length code 286", d.Finish(), kInflateBadData);
  }
  {
    Deflater d;
    d.BeginFixed(true);
    d.Literal('a');
    d.Literal(257);
    d.w.PutCode(30, 5);
    add("fixed distance code 30", d.Finish(), kInflateBadData);
  }
  {
    // A fixed block that never ends: the zeros fed after the data would decode as end of block.
    Deflater d;
    d.BeginFixed(true);
    for (int i = 0; i < 10; ++i) d.Literal('a' + i);
    add("fixed block without its end", d.Finish(), kInflateBadData);
  }
  {
    // A non-final block followed by nothing: the decoder must not invent further blocks.
    Deflater d;
    d.BeginFixed(false);
    d.Literal('a');
    d.End();
    add("last block missing", d.Finish(), kInflateBadData);
  }
  {
    Bytes text = SampleText(100000, 9);
    Bytes z = ZlibDeflate(text, 6);
    add("zlib stream cut in the middle", Cut(z, z.size() / 2), kInflateBadData);
    add("zlib stream without its last byte", Cut(z, z.size() - 1), kInflateBadData);
  }
  return v;
}

TEST(InflateStreams, DamagedStreamsGiveTheirResults) {
  for (const auto& c : DamagedStreams()) {
    for (size_t piece : {SIZE_MAX, size_t(1)}) {
      Decoded r = RunInflate(c.stream, piece);
      EXPECT_EQ(r.result, c.result) << c.name;
      if (c.message)
        EXPECT_EQ(r.messages, std::vector<int>{c.message}) << c.name;
      else
        EXPECT_TRUE(r.messages.empty()) << c.name;
      EXPECT_EQ(r.live_blocks, 0) << c.name;
      EXPECT_LE(r.out.size(), 1032 * c.stream.size() + 65536) << c.name;
    }
  }
}

// Every byte decoded before damage is found has reached the sink.
TEST(InflateStreams, DataBeforeTheDamageIsWrittenOut) {
  Bytes text = SampleText(300000, 4);
  Bytes z = ZlibDeflate(text, 6);
  Decoded r = RunInflate(Cut(z, z.size() - 20));
  EXPECT_EQ(r.result, kInflateBadData);
  ASSERT_GT(r.out.size(), 250000u);
  EXPECT_TRUE(std::equal(r.out.begin(), r.out.begin() + 250000, text.begin()));
}

// Streams decoded one after another into one lent buffer: each one's history starts at its own
// output, so a copy reaching back past it is damage though the buffer holds bytes there, and the
// bytes before it stay as they were. The copy comes at the stream's end, after one literal (the
// careful loop), and with input to spare behind it after 25 KB of output (the fast loop).
TEST(InflateStreams, LentBufferHistoryStartsAtEachStream) {
  const Bytes text = SampleText(70000, 9);
  const Bytes whole = ZlibDeflate(text, 6);
  Bytes reach_first, reach_later;
  {
    Deflater d;
    d.BeginFixed(true);
    d.Literal('a');
    d.Copy(3, 2);
    d.End();
    reach_first = d.Finish();
  }
  {
    Deflater d;
    d.BeginFixed(true);
    d.Literal('a');
    for (int i = 0; i < 100; ++i) d.Copy(258, 1);
    d.Copy(3, 1 + 100 * 258 + 1);
    for (int i = 0; i < 200; ++i) d.Literal('b');
    d.End();
    reach_later = d.Finish();
  }
  for (const Bytes* bad : {&reach_first, &reach_later}) {
    Bytes buf(2 * text.size() + 50000);
    BufferSink sink(buf.data(), buf.size());
    HeapAllocator alloc;
    MessageList messages;
    Bytes expect;
    for (const Bytes* stream : {&whole, bad, &whole}) {
      MemorySource in(stream->data(), stream->size());
      DecoderIo io{in, sink, alloc, messages};
      const int r = Inflate(io);
      if (stream == bad) {
        EXPECT_EQ(r, kInflateBadData);
        // What came before the copy is kept.
        expect.insert(expect.end(), bad == &reach_first ? 1u : 1u + 100 * 258, uint8_t('a'));
      } else {
        EXPECT_EQ(r, kInflateOk);
        expect.insert(expect.end(), text.begin(), text.end());
      }
      ASSERT_EQ(sink.size(), expect.size());
    }
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), buf.begin()));
    EXPECT_EQ(alloc.live, 0);
  }
}

// Leaving a lent buffer that is full can fail three ways; each stops the decoding with its result,
// and what the buffer holds reaches the sink unless the sink refused it (the buffer is left when
// the next literal or copy would not fit, so it may hold up to a copy's 258 bytes less).
TEST(InflateStreams, LeavingAFullLentBufferFails) {
  const Bytes text = SampleText(70000, 5);
  const Bytes z = ZlibDeflate(text, 6);
  struct Case {
    const char* name;
    size_t limit;
    long fail_at;  // the allocation that fails: 0 the state, 1 the window
    int result;
    size_t kept;  // at most, and at least 258 less
  } cases[] = {
      {"no memory for the window", SIZE_MAX, 1, kInflateNoMemory, 1000},
      {"the sink refuses the buffer", 500, -1, kDecodeWriteFailed, 0},
      {"the sink refuses what follows it", 1000, -1, kDecodeWriteFailed, 1000},
  };
  for (const Case& c : cases) {
    MemorySource in(z.data(), z.size());
    VectorSink out(c.limit, 1000);
    HeapAllocator alloc(c.fail_at);
    MessageList messages;
    DecoderIo io{in, out, alloc, messages};
    EXPECT_EQ(Inflate(io), c.result) << c.name;
    ASSERT_LE(out.data.size(), c.kept) << c.name;
    ASSERT_GE(out.data.size() + 258, c.kept) << c.name;
    EXPECT_TRUE(std::equal(out.data.begin(), out.data.end(), text.begin())) << c.name;
    EXPECT_EQ(alloc.live, 0) << c.name;
  }
}

// Damage real streams at random and ask only that the decoder ends cleanly with bounded output,
// and that when zlib accepts a damaged stream we decode it to the same bytes.
TEST(InflateStreams, RandomDamageEndsCleanly) {
  Bytes text = SampleText(40000, 6);
  Bytes r = RandomBytes(4000, 6);
  text.insert(text.end(), r.begin(), r.end());
  const Bytes streams[] = {ZlibDeflate(text, 6), ZlibDeflate(text, 1, 1 /* Z_FILTERED */),
                           ZlibDeflate(text, 6, 4 /* Z_FIXED */)};
  uint32_t seed = 77;
  for (const Bytes& good : streams) {
    for (int round = 0; round < 150; ++round) {
      Bytes bad = good;
      seed = seed * 1103515245u + 12345u;
      int flips = 1 + int(seed >> 28);
      for (int f = 0; f < flips; ++f) {
        seed = seed * 1103515245u + 12345u;
        bad[(seed >> 8) % bad.size()] ^= uint8_t(1u << (seed & 7));
      }
      if (round % 5 == 0) bad.resize((seed >> 4) % bad.size());
      Decoded d = RunInflate(bad);
      EXPECT_TRUE(d.result == 0 || d.result == 1 || d.result == 2) << round;
      EXPECT_EQ(d.live_blocks, 0);
      EXPECT_LE(d.out.size(), 1032 * bad.size() + 65536);
      Bytes control;
      if (ZlibInflate(bad, &control)) {
        EXPECT_EQ(d.result, 0) << "round " << round;
        EXPECT_TRUE(d.out == control) << "round " << round;
      }
    }
  }
}

}  // namespace
