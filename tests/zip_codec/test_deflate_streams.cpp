// test_deflate_streams.cpp -- what the compressor's streams must be like besides decoding right:
// long runs become long matches, noise becomes stored blocks, the first block tells text from
// binary; and how it fails: a bad level, a sink that stops taking bytes.
#include <gtest/gtest.h>

#include <functional>

#include "codec_util.h"

namespace {

using namespace codec_test;

TEST(DeflateStreams, EqualBytesBecomeLongMatches) {
  // 100,000 equal bytes: one literal, then matches of 258 at distance 1.
  const Bytes data(100000, 'z');
  tk::zip::Deflater deflater;
  for (int level = 1; level <= 9; ++level) {
    Bytes s = Deflate(deflater, data, level);
    EXPECT_LT(s.size(), 200u) << "level " << level;
    Bytes back;
    ASSERT_TRUE(ZlibInflate(s, &back));
    EXPECT_TRUE(back == data);
  }
}

TEST(DeflateStreams, NoiseGoesIntoStoredBlocks) {
  // A stored block costs 5 bytes over its data, and a block holds at most 16,383 literals.
  const Bytes data = Random(300000, 41);
  const size_t bound = data.size() + 5 * (data.size() / 16383 + 1) + 8;
  tk::zip::Deflater deflater;
  for (int level : {1, 5, 9}) {
    Bytes s = Deflate(deflater, data, level);
    EXPECT_LE(s.size(), bound) << "level " << level;
    Bytes back;
    ASSERT_TRUE(ZlibInflate(s, &back));
    EXPECT_TRUE(back == data);
  }
}

// The symbols of alphabet in an order that repeats no three-byte string (a de Bruijn sequence),
// so that every byte stays a literal; the first n bytes.
Bytes NoRepeats(const Bytes& alphabet, size_t n) {
  const size_t k = alphabet.size();
  std::vector<size_t> a(3 * k, 0);
  Bytes seq;
  // The standard recursive construction for words of length 3.
  std::function<void(size_t, size_t)> db = [&](size_t t, size_t p) {
    if (t > 3) {
      if (3 % p == 0)
        for (size_t j = 1; j <= p; ++j) seq.push_back(alphabet[a[j]]);
      return;
    }
    a[t] = a[t - p];
    db(t + 1, p);
    for (size_t j = a[t - p] + 1; j < k; ++j) {
      a[t] = j;
      db(t + 1, t);
    }
  };
  db(1, 1);
  seq.resize(n);
  return seq;
}

TEST(DeflateStreams, FirstBlockTellsTextFromBinary) {
  Bytes letters, high;
  for (int c = 'a'; c < 'a' + 20; ++c) letters.push_back(uint8_t(c));
  for (int c = 0xC0; c < 0xC0 + 13; ++c) high.push_back(uint8_t(c));
  const Bytes text8000 = NoRepeats(letters, 8000);
  struct Case {
    const char* what;
    Bytes data;
    uint16_t file_type;
  } cases[] = {
      {"letters", Words(5000, 1), 1},
      // Binary literals against a quarter of the text literals.
      {"a quarter binary is text", Concat({text8000, NoRepeats(high, 2000)}), 1},
      {"more than a quarter binary", Concat({text8000, NoRepeats(high, 2001)}), 0},
      {"control bytes", Bytes(3000, 0x01), 0},
      // Only the first block counts: text after a binary block leaves the entry binary.
      {"binary first block", Concat({Random(40000, 5), Words(400000, 6)}), 0},
  };
  tk::zip::Deflater deflater;
  for (const auto& c : cases) {
    tk::zip::DeflateResult r;
    Deflate(deflater, c.data, 6, 0xFFFFFFFFu, &r);
    EXPECT_EQ(c.file_type, r.file_type) << c.what;
  }
}

TEST(DeflateStreams, LevelOutsideOneToNineIsRefused) {
  tk::zip::Deflater deflater;
  const Bytes data = Words(1000, 7);
  for (int level : {0, -1, 10}) {
    MemoryInput in(data);
    MemoryOutput out;
    tk::zip::DeflateResult r = deflater.Compress(in, out, level);
    EXPECT_EQ(5, r.code) << level;
    EXPECT_STREQ("bad pack level", r.detail);
    EXPECT_EQ(0, in.reads);
    EXPECT_TRUE(out.data().empty());
  }
}

TEST(DeflateStreams, WriteFailureEndsCompression) {
  // The sink refuses its first write, or one in the middle of the stream; compression stops
  // at the next block end instead of reading the rest of the input.
  const Bytes data = Concat({Words(2000000, 8), Random(2000000, 9)});
  tk::zip::Deflater deflater;
  for (size_t fail_at : {size_t(0), size_t(100000)}) {
    MemoryInput in(data);
    MemoryOutput out;
    out.fail_at = fail_at;
    tk::zip::DeflateResult r = deflater.Compress(in, out, 6);
    EXPECT_EQ(5, r.code) << fail_at;
    EXPECT_STREQ("write error on zip file", r.detail);
    EXPECT_LT(in.pos(), data.size() / 2) << fail_at;
  }
  // The deflater is whole again for the next entry.
  Bytes s = Deflate(deflater, data, 1);
  Bytes back;
  ASSERT_TRUE(ZlibInflate(s, &back));
  EXPECT_TRUE(back == data);
}

TEST(DeflateStreams, ReadErrorEndsTheInput) {
  // The compressor takes -1 like the end: the stream is whole and holds what was read.
  const Bytes data = Words(200000, 10);
  MemoryInput in(data);
  in.fail_after = 70000;
  MemoryOutput out;
  tk::zip::Deflater deflater;
  tk::zip::DeflateResult r = deflater.Compress(in, out, 6);
  EXPECT_EQ(0, r.code);
  EXPECT_EQ(70000u, r.input_size);
  Bytes back;
  ASSERT_TRUE(ZlibInflate(out.data(), &back));
  EXPECT_TRUE(back == Bytes(data.begin(), data.begin() + 70000));
}

}  // namespace
