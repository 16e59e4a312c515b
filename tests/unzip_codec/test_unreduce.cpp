// test_unreduce.cpp -- hand-made reduced streams: follower sets, the 144 escape, runs, runs before the start, damage.
#include <gtest/gtest.h>

#include <map>

#include "codec_test_util.h"
#include "engines/unzip/codec/unreduce.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;

// A reduced stream: the follower sets (none unless given), then the byte codes.
class Reducer {
 public:
  explicit Reducer(std::map<int, Bytes> sets = {}) : sets_(std::move(sets)) {
    for (int x = 255; x >= 0; --x) {
      const Bytes& s = sets_[x];
      w_.Put(unsigned(s.size()), 6);
      for (uint8_t b : s) w_.Byte(b);
    }
  }
  // A byte read after `last`: a literal when last's set is empty or the byte is not in it.
  void Byte(uint8_t b) {
    const Bytes& s = sets_[last_];
    last_ = b;
    if (s.empty()) return w_.Byte(b);
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == b) {
        w_.Put(0, 1);
        unsigned bits = 1;
        while ((1u << bits) < s.size()) ++bits;
        w_.Put(unsigned(i), bits);
        return;
      }
    w_.Put(1, 1);
    w_.Byte(b);
  }
  void Bytes_(std::initializer_list<int> v) {
    for (int b : v) Byte(uint8_t(b));
  }
  BitWriter& bits() { return w_; }
  Bytes Finish() { return w_.Finish(); }

 private:
  std::map<int, Bytes> sets_;
  BitWriter w_;
  int last_ = 0;
};

Decoded Unreduce(Reducer& r, int method, uint32_t usize, size_t piece = SIZE_MAX) {
  Bytes b = r.Finish();
  return DecodeMethod(method, 0, b.data(), b.size(), usize, piece);
}

TEST(Unreduce, EmptyFollowerSetsMeanEightBitBytes) {
  Reducer r;
  r.Bytes_({'a', 'b', 'c'});
  Decoded d = Unreduce(r, 2, 3);
  EXPECT_EQ(d.result, kUnreduceOk);
  EXPECT_TRUE(d.out == (Bytes{'a', 'b', 'c'}));
}

TEST(Unreduce, FollowerSetsSelectedByTheLastByteRead) {
  // Byte 0 (the start) is followed by X or Y; Y's set is empty, so 'z' after it is 8 plain bits;
  // 'z' is followed by 1, 2, 3.
  Reducer r({{0, {'X', 'Y'}}, {'z', {1, 2, 3}}});
  r.Bytes_({'Y', 'z', 3, 'q'});
  Decoded d = Unreduce(r, 5, 4);
  EXPECT_EQ(d.result, kUnreduceOk);
  EXPECT_TRUE(d.out == (Bytes{'Y', 'z', 3, 'q'}));
}

TEST(Unreduce, EscapeByteFollowedByZeroIsTheByteItself) {
  Reducer r;
  r.Bytes_({'a', 144, 0, 'b'});
  Decoded d = Unreduce(r, 3, 3);
  EXPECT_EQ(d.result, kUnreduceOk);
  EXPECT_TRUE(d.out == (Bytes{'a', 144, 'b'}));
}

struct RunCase {
  const char* name;
  int method;
  std::vector<int> codes;
  Bytes expect;
};

TEST(Unreduce, RunsByFactor) {
  // After 144, V holds the length in its low bits and the distance's high part above them; the
  // next byte is the distance's low part minus one. A length equal to the mask takes one more byte.
  Bytes far = {'x', 'y'};
  far.resize(2 + 23, 0);
  const RunCase cases[] = {
      {"factor 1, V 2: five bytes from distance 1", 2, {'a', 144, 2, 0}, Bytes(6, 'a')},
      {"factor 1, distance 258 reaches before the start: zeros", 2, {'b', 'c', 144, 0x81, 1},
       {'b', 'c', 0, 0, 0, 0}},
      {"factor 4, length at the mask takes a byte more; distance 289: zeros", 5, {'x', 'y', 144, 0x1F, 5, 0x20}, far},
      {"factor 2, distance 511 reaches before the start: zeros", 3, {'u', 'v', 144, 0x40 | 1, 0xFE}, {'u', 'v', 0, 0, 0, 0}},
      {"factor 3, distance 2", 4, {'u', 'v', 144, 0x01, 1}, {'u', 'v', 'u', 'v', 'u', 'v'}},
  };
  for (const auto& c : cases) {
    Reducer r;
    for (int b : c.codes) r.Byte(uint8_t(b));
    Decoded d = Unreduce(r, c.method, uint32_t(c.expect.size()));
    EXPECT_EQ(d.result, kUnreduceOk) << c.name;
    EXPECT_TRUE(d.out == c.expect) << c.name;
  }
}

TEST(Unreduce, LongRunsCrossTheWindowAndAreCutAtTheSize) {
  // Factor 4: V = 0x0F (length 15 + extra), distance low byte 0 -> distance 1.
  Reducer r;
  r.Byte('m');
  for (int i = 0; i < 100; ++i) r.Bytes_({144, 0x0F, 255, 0});
  const uint32_t usize = 1 + 100 * (15 + 255 + 3) - 50;  // the last run is cut
  Decoded d = Unreduce(r, 5, usize, 7);
  EXPECT_EQ(d.result, kUnreduceOk);
  EXPECT_TRUE(d.out == Bytes(usize, 'm'));
}

TEST(Unreduce, DamagedStreamsEndAsBadData) {
  {
    Reducer r;
    r.Bytes_({'a', 'b'});
    Decoded d = Unreduce(r, 2, 10);
    EXPECT_EQ(d.result, kUnreduceBadData) << "data ended before the size";
    EXPECT_TRUE(d.out == (Bytes{'a', 'b'}));
  }
  {
    Reducer r({{0, {'X', 'Y', 'Z'}}});
    r.bits().Put(0, 1);
    r.bits().Put(3, 2);  // index 3 of a set of three
    Decoded d = Unreduce(r, 2, 1);
    EXPECT_EQ(d.result, kUnreduceBadData) << "follower index past the set";
  }
  {
    Bytes b(100, 0);
    EXPECT_EQ(DecodeMethod(2, 0, b.data(), 10, 1).result, kUnreduceBadData) << "follower sets cut short";
  }
}

}  // namespace
