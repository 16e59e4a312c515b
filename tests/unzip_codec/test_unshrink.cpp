// test_unshrink.cpp -- hand-made shrink streams: partial clearing, code size steps, the code defined by itself, damage.
//
// The real archives cover long members with many clears; these streams pin down which codes a
// partial clear frees and reuses, and that damaged tables end as bad data.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "engines/unzip/codec/unshrink.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;

struct Code {
  unsigned value;
  unsigned bits;
};

Decoded Unshrink(const std::vector<Code>& codes, size_t piece = SIZE_MAX) {
  BitWriter w;
  for (const auto& c : codes) w.Put(c.value, c.bits);
  Bytes b = w.Finish();
  return DecodeMethod(1, 0, b.data(), b.size(), 0, piece);
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// 9-bit codes of a string's letters and of codes above 256.
std::vector<Code> Nine(std::initializer_list<unsigned> v) {
  std::vector<Code> c;
  for (unsigned x : v) c.push_back({x, 9});
  return c;
}

std::vector<Code> operator+(std::vector<Code> a, const std::vector<Code>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Code> kPartialClear = Nine({256, 2});

TEST(Unshrink, CodeDefinedByItselfRepeatsThePreviousString) {
  // 257 is read while it is the free code: the previous string plus its own first byte.
  Decoded r = Unshrink(Nine({'A', 257, 'B', 258}));
  EXPECT_EQ(r.result, kUnshrinkOk);
  // A; 257 (read while free) AA; B, which defines 258 as 257 + B; 258 AAB.
  EXPECT_EQ(Text(r.out), "A" "AA" "B" "AAB");
}

TEST(Unshrink, PartialClearFreesUnusedCodesAndRefillsFromTheLowest) {
  // A B C D give 257 AB, 258 BC, 259 CD; 257 gives 260 DA; 258 gives 261 = 257+B; F gives 262 = 258+F.
  // The clear keeps 257 and 258 (prefixes of 261 and 262) and frees 259..262; G then defines 259
  // (F+G), 259 defines 260 (G+F), and 258 and the new 261 still decode.
  auto codes = Nine({'A', 'B', 'C', 'D', 257, 258, 'F'}) + kPartialClear + Nine({'G', 259, 258, 261});
  Decoded r = Unshrink(codes);
  EXPECT_EQ(r.result, kUnshrinkOk);
  EXPECT_EQ(Text(r.out), "ABCD" "AB" "BC" "F" "G" "FG" "BC" "FGB");
}

TEST(Unshrink, PartialClearOfTheOnlyCode) {
  // Without the clear 257 would stay AB; cleared, it becomes B+C.
  Decoded r = Unshrink(Nine({'A', 'B'}) + kPartialClear + Nine({'C', 257}));
  EXPECT_EQ(r.result, kUnshrinkOk);
  EXPECT_EQ(Text(r.out), "ABCBC");
}

TEST(Unshrink, CodeSizeGrowsUpToThirteenBits) {
  std::vector<Code> codes = Nine({'x'});
  unsigned size = 9;
  std::string expect = "x";
  for (int step = 0; step < 4; ++step) {
    codes.push_back({256, size});
    codes.push_back({1, size});
    ++size;
    codes.push_back({unsigned('a' + step), size});
    expect += char('a' + step);
  }
  // 257 = xa, read as a 13-bit code.
  codes.push_back({257, 13});
  expect += "xa";
  Decoded r = Unshrink(codes);
  EXPECT_EQ(r.result, kUnshrinkOk);
  EXPECT_EQ(Text(r.out), expect);
}

TEST(Unshrink, UnknownSubCodesAreIgnored) {
  Decoded r = Unshrink(Nine({'p', 256, 7, 'q'}));
  EXPECT_EQ(r.result, kUnshrinkOk);
  EXPECT_EQ(Text(r.out), "pq");
}

TEST(Unshrink, EndOfInputEndsTheMember) {
  EXPECT_EQ(Unshrink({}).result, kUnshrinkOk);
  EXPECT_TRUE(Unshrink({}).out.empty());
  // Input ending after a control code or inside its sub-code ends the member too.
  EXPECT_EQ(Text(Unshrink(Nine({'a', 256})).out), "a");
}

struct DamageCase {
  const char* name;
  std::vector<Code> codes;
  std::string before;  // output before the damage was found
};

TEST(Unshrink, DamagedStreamsEndAsBadData) {
  std::vector<Code> too_wide = Nine({'a'});
  for (unsigned size = 9; size <= 13; ++size) {
    too_wide.push_back({256, size});
    too_wide.push_back({1, size});
  }
  too_wide.push_back({'b', 14});
  const DamageCase cases[] = {
      {"first code is not a byte", Nine({300, 'a'}), ""},
      {"code size above 13 bits", too_wide, "a"},
      // 300 is neither defined nor the free code; the code defined after it takes it as prefix,
      // and reading that code twice makes the string walk loop through the previous code.
      {"string walk that loops", Nine({'A', 'B'}) + kPartialClear + Nine({300, 'C', 258, 258}), "ABBBCCCC"},
  };
  for (const auto& c : cases) {
    Decoded r = Unshrink(c.codes);
    EXPECT_EQ(r.result, kUnshrinkBadData) << c.name;
    EXPECT_EQ(Text(r.out), c.before) << c.name;
    EXPECT_EQ(r.live_blocks, 0) << c.name;
  }
}

// Random bytes as a shrink stream: whatever the tables become, the decoder ends.
TEST(Unshrink, RandomDataEndsCleanly) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Bytes junk = RandomBytes(50 + seed * 37, seed);
    Decoded r = DecodeMethod(1, 0, junk.data(), junk.size(), 0);
    EXPECT_TRUE(r.result == kUnshrinkOk || r.result == kUnshrinkBadData);
    EXPECT_LE(r.out.size(), junk.size() * 8 / 9 * 8192 + 8192);
    EXPECT_EQ(r.live_blocks, 0);
  }
}

}  // namespace
