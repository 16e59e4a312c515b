// test_deflate_roundtrip.cpp -- every level's output inflates, with zlib as the control, to the
// input and its CRC: corpus, fixture texts and generated inputs that make the window slide,
// end blocks on matches, and mix stored and coded blocks.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "codec_util.h"
#include "test_paths.h"

namespace {

using namespace codec_test;

struct Input {
  std::string name;
  Bytes data;
};

std::vector<Input> FilesIn(const std::string& dir, const std::string& suffix = "") {
  std::vector<Input> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n[0] == '.' || n.size() < suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix))
        continue;
      out.push_back({n, ReadFile(dir + "/" + n)});
    }
    closedir(d);
  }
  return out;
}

// Inflates with zlib (the control) and with the unzip engine's decoder where it is built, and
// compares bytes and CRC; reports the case on failure.
void ExpectRoundTrip(const Bytes& stream, const Bytes& data, const std::string& what) {
  Bytes back;
  ASSERT_TRUE(ZlibInflate(stream, &back)) << what << ": zlib refuses the stream";
  ASSERT_EQ(data.size(), back.size()) << what;
  EXPECT_TRUE(back == data) << what << ": bytes differ";
  EXPECT_EQ(ZlibCrc(data), ZlibCrc(back)) << what;
#ifdef HAVE_TK_UNZIP_CODEC
  Bytes own;
  EXPECT_TRUE(OwnInflate(stream, &own)) << what << ": the unzip engine's inflate refuses the stream";
  EXPECT_TRUE(own == data) << what << ": the unzip engine's inflate gives other bytes";
#endif
}

void RoundTripAllLevels(const std::vector<Input>& inputs, uint32_t piece = 0xFFFFFFFFu) {
  tk::zip::Deflater deflater;
  for (const auto& in : inputs)
    for (int level = 1; level <= 9; ++level) {
      Bytes s = Deflate(deflater, in.data, level, piece);
      ExpectRoundTrip(s, in.data, in.name + " level " + std::to_string(level));
    }
}

TEST(DeflateRoundTrip, Corpus) {
  auto files = FilesIn(TK_CORPUS_DIR);
  ASSERT_FALSE(files.empty()) << "no corpus in " << TK_CORPUS_DIR;
  RoundTripAllLevels(files);
}

TEST(DeflateRoundTrip, FixtureTexts) {
  auto files = FilesIn(std::string(TK_FIXTURES_DIR) + "/text", ".TXT");
  ASSERT_EQ(3u, files.size());
  RoundTripAllLevels(files);
}

TEST(DeflateRoundTrip, GeneratedInputs) {
  const Bytes r64 = Random(65536, 7);
  std::vector<Input> inputs = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two bytes", {0x00, 0xFF}},
      {"three equal bytes", {7, 7, 7}},
      {"100,000 equal bytes", Bytes(100000, 'x')},
      {"random 100 KB", Random(100000, 1)},
      {"words just over 64 KB", Words(65537, 2)},
      {"words, 5 x 64 KB + 3", Words(5 * 65536 + 3, 3)},
      {"random exactly 64 KB", r64},
      // Repeats at the largest distance the window allows, and one byte beyond it.
      {"repeat at 32,506", Concat({Random(32506, 4), Random(32506, 4), Random(32506, 4)})},
      {"repeat at 32,507", Concat({Random(32507, 5), Random(32507, 5), Random(32507, 5)})},
      // Text and noise in turn: the block choice flips between coded and stored.
      {"text and noise", Concat({Words(40000, 6), Random(30000, 6), Words(70000, 8), Random(20000, 9),
                                 Bytes(5000, 0), Words(100, 10)})},
      {"all byte values", [] {
         Bytes d;
         for (int k = 0; k < 600; ++k)
           for (int i = 0; i < 256; ++i) d.push_back(uint8_t(i * (k % 7 + 1)));
         return d;
       }()},
  };
  RoundTripAllLevels(inputs);
}

// The window is filled by whatever the source gives: with short reads it slides at other
// points and runs with a lookahead just above 262 bytes.
TEST(DeflateRoundTrip, ShortReads) {
  const Bytes data = Concat({Words(150000, 11), Random(9000, 12), Words(90000, 13)});
  tk::zip::Deflater deflater;
  for (int level : {1, 6, 9})
    for (uint32_t piece : {1u, 261u, 4093u}) {
      Bytes s = Deflate(deflater, data, level, piece);
      ExpectRoundTrip(s, data, "level " + std::to_string(level) + " piece " + std::to_string(piece));
    }
}

// A block that ends on a match (16,383 symbols fill a block at levels 1 and 2) must neither
// lose nor repeat the match's last byte, also when the next block is stored.
TEST(DeflateRoundTrip, BlockEndingOnAMatch) {
  tk::zip::Deflater deflater;
  for (size_t lead = 16370; lead <= 16390; ++lead) {
    Bytes head = Random(lead, uint32_t(lead));
    Bytes data = Concat({head, Bytes(head.begin(), head.begin() + 300), Random(40000, 99), head});
    for (int level : {1, 2}) {
      Bytes s = Deflate(deflater, data, level);
      ExpectRoundTrip(s, data, "lead " + std::to_string(lead) + " level " + std::to_string(level));
    }
  }
}

// The match finder walks four-byte chains and counts the three-byte chain's budget by rank; it
// must find exactly the matches of the plain walk along the three-byte chain.
TEST(DeflateRoundTrip, FourByteChainsFindThePlainChainsMatches) {
  std::vector<Input> inputs = FilesIn(TK_CORPUS_DIR);
  inputs.push_back({"text and noise", Concat({Words(300000, 31), Random(50000, 32), Words(70000, 33)})});
  inputs.push_back({"short runs", [] {
                      Bytes d = Random(200000, 34);
                      for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(d[i] % 3 + (i / 4096) % 2);
                      return d;
                    }()});
  tk::zip::Deflater fast, plain;
  tk::zip::detail::UsePlainChainSearch(plain, true);
  for (const auto& in : inputs)
    for (int level = 1; level <= 9; ++level)
      EXPECT_TRUE(Deflate(fast, in.data, level) == Deflate(plain, in.data, level)) << in.name << " level " << level;
}

// One deflater serves a whole run: an entry's stream must not depend on the entries before it.
TEST(DeflateRoundTrip, ReusedDeflaterGivesTheSameStreamAsAFreshOne) {
  const Bytes a = Concat({Words(200000, 21), Random(3000, 22)});
  const Bytes b = Words(70001, 23);
  for (int level : {1, 5, 9}) {
    tk::zip::Deflater reused, fresh;
    Deflate(reused, a, level);
    EXPECT_TRUE(Deflate(reused, b, level) == Deflate(fresh, b, level)) << "level " << level;
  }
}

}  // namespace
