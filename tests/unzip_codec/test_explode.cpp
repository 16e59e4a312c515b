// test_explode.cpp -- hand-made imploded streams: both dictionaries, with and without the literal tree, damage.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "engines/unzip/codec/explode.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;

// Writes an imploded member: the trees as bit-length tables, codes bit-inverted.
class Imploder {
 public:
  Imploder(uint16_t flags, std::vector<unsigned> lit, std::vector<unsigned> len, std::vector<unsigned> dist)
      : flags_(flags), lit_(lit), len_(len), dist_(dist) {
    if (flags & kExplodeLiteralTree) Table(lit_);
    Table(len_);
    Table(dist_);
    litc_ = CanonicalCodes(lit_);
    lenc_ = CanonicalCodes(len_);
    distc_ = CanonicalCodes(dist_);
  }
  // Uniform trees: 256 literal codes of 8 bits, 64 length and 64 distance codes of 6 bits.
  explicit Imploder(uint16_t flags)
      : Imploder(flags, std::vector<unsigned>(256, 8), std::vector<unsigned>(64, 6), std::vector<unsigned>(64, 6)) {}

  // Runs of up to 16 equal lengths, one byte each.
  void Table(const std::vector<unsigned>& lengths) {
    Bytes b;
    for (size_t i = 0; i < lengths.size();) {
      size_t n = 1;
      while (i + n < lengths.size() && lengths[i + n] == lengths[i] && n < 16) ++n;
      b.push_back(uint8_t((n - 1) << 4 | (lengths[i] - 1)));
      i += n;
    }
    w.Byte(uint8_t(b.size() - 1));
    for (uint8_t x : b) w.Byte(x);
  }

  void Literal(uint8_t c) {
    w.Put(1, 1);
    if (flags_ & kExplodeLiteralTree)
      Inverted(litc_[c], lit_[c]);
    else
      w.Byte(c);
  }

  void Copy(unsigned dist, unsigned len) {
    const unsigned low_bits = (flags_ & kExplode8KDictionary) ? 7 : 6;
    const unsigned min = (flags_ & kExplodeLiteralTree) ? 3 : 2;
    w.Put(0, 1);
    w.Put((dist - 1) & ((1u << low_bits) - 1), low_bits);
    unsigned dc = (dist - 1) >> low_bits;
    Inverted(distc_[dc], dist_[dc]);
    unsigned lc = len - min;
    if (lc >= 63) {
      Inverted(lenc_[63], len_[63]);
      w.Put(lc - 63, 8);
    } else {
      Inverted(lenc_[lc], len_[lc]);
    }
  }

  Bytes Finish() { return w.Finish(); }
  BitWriter w;

 private:
  void Inverted(uint32_t code, unsigned len) { w.PutCode(code ^ ((1u << len) - 1), len); }
  uint16_t flags_;
  std::vector<unsigned> lit_, len_, dist_;
  std::vector<uint32_t> litc_, lenc_, distc_;
};

Decoded ExplodeMember(Imploder& m, uint16_t flags, uint32_t usize, size_t piece = SIZE_MAX) {
  Bytes b = m.Finish();
  return DecodeMethod(6, flags, b.data(), b.size(), usize, piece);
}

TEST(Explode, PlainLiteralsFourKDictionaryMinimumMatchTwo) {
  Imploder m(0);
  m.Literal('A');
  m.Copy(1, 2);         // the shortest copy without a literal tree
  m.Literal('B');
  m.Copy(4, 3);         // ABAAB...
  m.Copy(4096, 2);      // the farthest a 4 KB dictionary reaches: before the start, zeros
  Decoded d = ExplodeMember(m, 0, 1 + 2 + 1 + 3 + 2);
  EXPECT_EQ(d.result, kExplodeOk);
  EXPECT_TRUE(d.out == (Bytes{'A', 'A', 'A', 'B', 'A', 'A', 'A', 0, 0}));
}

TEST(Explode, LengthCode63TakesEightMoreBits) {
  Imploder m(0);
  m.Literal('z');
  m.Copy(1, 65 + 255);
  Decoded d = ExplodeMember(m, 0, 1 + 320);
  EXPECT_EQ(d.result, kExplodeOk);
  EXPECT_TRUE(d.out == Bytes(321, 'z'));
}

// Complete trees with codes longer than the lookup widths, so sub-tables are used: 64 codes of
// lengths 1, 2, 3, 4, 5, then 5 of 10 and 54 of 11 bits; 256 codes of 1, 2, 3, then 3 of 10 and
// 250 of 11 bits.
std::vector<unsigned> Deep(size_t n) {
  std::vector<unsigned> l;
  if (n == 64) {
    l = {1, 2, 3, 4, 5};
    l.resize(10, 10);
    l.resize(64, 11);
  } else {
    l = {1, 2, 3};
    l.resize(6, 10);
    l.resize(256, 11);
  }
  return l;
}

TEST(Explode, LiteralTreeEightKDictionaryMinimumMatchThree) {
  const uint16_t flags = kExplodeLiteralTree | kExplode8KDictionary;
  Imploder m(flags, Deep(256), Deep(64), Deep(64));
  Bytes expect;
  for (int c : {0, 1, 2, 5, 200, 255}) {
    m.Literal(uint8_t(c));
    expect.push_back(uint8_t(c));
  }
  m.Copy(2, 3);  // the shortest copy with a literal tree
  for (int k = 0; k < 3; ++k) expect.push_back(expect[expect.size() - 2]);
  m.Copy(8192, 4);  // the farthest an 8 KB dictionary reaches: before the start, zeros
  for (int k = 0; k < 4; ++k) expect.push_back(0);
  m.Copy(129, 66 + 255);  // distance code 1 (1 + 128 + low bits 0), the longest copy
  for (int k = 0; k < 66 + 255; ++k) expect.push_back(expect.size() < 129 ? 0 : expect[expect.size() - 129]);
  for (size_t piece : {SIZE_MAX, size_t(1)}) {
    Decoded d = ExplodeMember(m, flags, uint32_t(expect.size()), piece);
    EXPECT_EQ(d.result, kExplodeOk);
    EXPECT_TRUE(d.out == expect);
  }
}

TEST(Explode, CopyPastTheSizeIsCutThere) {
  Imploder m(0);
  m.Literal('c');
  m.Copy(1, 40);
  Decoded d = ExplodeMember(m, 0, 10);
  EXPECT_EQ(d.result, kExplodeOk);
  EXPECT_TRUE(d.out == Bytes(10, 'c'));
}

TEST(Explode, BytesLeftOverAreReportedButNoError) {
  Imploder m(0);
  m.Literal('c');
  Bytes b = m.Finish();
  b.push_back(0x55);
  Decoded d = DecodeMethod(6, 0, b.data(), b.size(), 1);
  EXPECT_EQ(d.result, kExplodeLeftOver);
  EXPECT_TRUE(d.out == Bytes{'c'});
}

struct TreeCase {
  const char* name;
  std::vector<unsigned> len_tree;  // lengths given to the length tree (any count)
  int result;
};

TEST(Explode, BadTreesGiveTheirResults) {
  const TreeCase cases[] = {
      {"bit lengths for 63 codes", std::vector<unsigned>(63, 6), kExplodeBadBitLengths},
      {"bit lengths for 65 codes", std::vector<unsigned>(65, 6), kExplodeBadBitLengths},
      {"over-subscribed: 64 codes of 5 bits", std::vector<unsigned>(64, 5), kExplodeOverSubscribed},
      {"incomplete: 64 codes of 7 bits", std::vector<unsigned>(64, 7), kExplodeBadData},
  };
  for (const auto& c : cases) {
    Imploder tables(0);
    tables.w = BitWriter();  // only the trees below
    tables.Table(c.len_tree);
    tables.Table(std::vector<unsigned>(64, 6));
    for (int i = 0; i < 8; ++i) tables.w.Byte(0xFF);
    Bytes b = tables.Finish();
    Decoded d = DecodeMethod(6, 0, b.data(), b.size(), 4);
    EXPECT_EQ(d.result, c.result) << c.name;
    EXPECT_EQ(d.live_blocks, 0) << c.name;
  }
}

TEST(Explode, DataEndingBeforeTheSizeIsBadData) {
  Imploder m(0);
  m.Literal('a');
  m.Copy(1, 5);
  Bytes b = m.Finish();
  Decoded d = DecodeMethod(6, 0, b.data(), b.size(), 100);
  EXPECT_EQ(d.result, kExplodeBadData);
  EXPECT_TRUE(d.out == Bytes(6, 'a'));
  // Cut inside the trees: the bit-length table cannot be read.
  EXPECT_EQ(DecodeMethod(6, 0, b.data(), 3, 100).result, kExplodeBadBitLengths);
}

TEST(Explode, RandomDataEndsCleanly) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Bytes junk = RandomBytes(20 + seed * 11, seed);
    // Mostly valid trees, random data after them.
    Imploder m(uint16_t(seed & 6), Deep(256), Deep(64), Deep(64));
    Bytes b = m.Finish();
    b.insert(b.end(), junk.begin(), junk.end());
    for (const Bytes* in : {&junk, &b}) {
      Decoded d = DecodeMethod(6, uint16_t(seed & 6), in->data(), in->size(), 5000);
      EXPECT_TRUE(d.result >= 0 && d.result <= 5) << seed;
      EXPECT_LE(d.out.size(), 5000u);
      EXPECT_EQ(d.live_blocks, 0);
    }
  }
}

}  // namespace
