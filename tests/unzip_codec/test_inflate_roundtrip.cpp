// test_inflate_roundtrip.cpp -- zlib's raw deflate output of the corpus and of generated data inflates to the original.
//
// zlib is the control: its streams cover stored, fixed and dynamic blocks, every strategy, long
// and short distances and windows crossed many times. Each case is checked by bytes and by CRC.
#include <gtest/gtest.h>

#include <zlib.h>

#include "codec_test_util.h"
#include "test_paths.h"

namespace {

using namespace codec_test;

void ExpectRoundTrip(const Bytes& data, const Bytes& z, size_t piece, const std::string& what) {
  Decoded d = RunInflate(z, piece);
  EXPECT_EQ(d.result, 0) << what;
  EXPECT_EQ(d.out.size(), data.size()) << what;
  EXPECT_EQ(Crc(d.out), Crc(data)) << what;
  EXPECT_TRUE(d.out == data) << what;
  EXPECT_TRUE(d.messages.empty()) << what;
  EXPECT_EQ(d.live_blocks, 0) << what;
}

TEST(InflateRoundTrip, CorpusFilesAtSeveralLevels) {
  auto names = ListFiles(TK_CORPUS_DIR);
  ASSERT_FALSE(names.empty());
  for (const auto& n : names) {
    Bytes data = ReadFile(JoinPath(TK_CORPUS_DIR, n));
    for (int level : {1, 6, 9}) ExpectRoundTrip(data, ZlibDeflate(data, level), SIZE_MAX, n + " level " + std::to_string(level));
  }
}

TEST(InflateRoundTrip, CorpusAsOneRunInEnginePieces) {
  Bytes all;
  for (const auto& n : ListFiles(TK_CORPUS_DIR)) {
    Bytes b = ReadFile(JoinPath(TK_CORPUS_DIR, n));
    all.insert(all.end(), b.begin(), b.end());
  }
  ExpectRoundTrip(all, ZlibDeflate(all, 6), 2048, "corpus in 2,048-byte pieces");
}

struct Shape {
  const char* name;
  int level;
  int strategy;
  int mem_level;
};

// Strategies give the block kinds: Z_FIXED fixed codes only, Z_HUFFMAN_ONLY literals only, Z_RLE
// distance 1 only, level 0 stored blocks; memLevel 1 gives many small dynamic blocks.
const Shape kShapes[] = {
    {"stored", 0, Z_DEFAULT_STRATEGY, 8},   {"fast", 1, Z_DEFAULT_STRATEGY, 8},
    {"default", 6, Z_DEFAULT_STRATEGY, 8},  {"best", 9, Z_DEFAULT_STRATEGY, 9},
    {"fixed", 6, Z_FIXED, 8},               {"huffman only", 6, Z_HUFFMAN_ONLY, 8},
    {"rle", 6, Z_RLE, 8},                   {"filtered", 6, Z_FILTERED, 8},
    {"small blocks", 6, Z_DEFAULT_STRATEGY, 1},
};

TEST(InflateRoundTrip, GeneratedInputsInEveryBlockShape) {
  std::vector<std::pair<std::string, Bytes>> inputs;
  inputs.push_back({"empty", {}});
  inputs.push_back({"one byte", {0x41}});
  inputs.push_back({"zeros 300K", Bytes(300000, 0)});
  inputs.push_back({"random 200K", RandomBytes(200000, 7)});
  inputs.push_back({"text 1M", SampleText(1000000, 3)});
  Bytes mixed = SampleText(70000, 11);
  Bytes r = RandomBytes(70000, 12);
  mixed.insert(mixed.end(), r.begin(), r.end());
  Bytes pattern;
  for (int i = 0; i < 100000; ++i) pattern.push_back(uint8_t("abcabcdabcde"[i % 12]));
  mixed.insert(mixed.end(), pattern.begin(), pattern.end());
  inputs.push_back({"mixed", mixed});
  for (const auto& in : inputs)
    for (const auto& s : kShapes)
      ExpectRoundTrip(in.second, ZlibDeflate(in.second, s.level, s.strategy, s.mem_level), SIZE_MAX,
                      in.first + " / " + s.name);
}

// Served a byte or a few bytes at a time, every refill and top-up lands at every bit offset.
TEST(InflateRoundTrip, TinyInputPieces) {
  Bytes data = SampleText(150000, 21);
  Bytes r = RandomBytes(20000, 22);
  data.insert(data.end(), r.begin(), r.end());
  for (const auto& s : kShapes) {
    Bytes z = ZlibDeflate(data, s.level, s.strategy, s.mem_level);
    for (size_t piece : {size_t(1), size_t(3), size_t(17)})
      ExpectRoundTrip(data, z, piece, std::string(s.name) + " piece " + std::to_string(piece));
  }
}

}  // namespace
