// test_huffman_table.cpp -- BuildHuffmanTable's results and lookup widths, and that its tables decode every code.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "shared/codec/huffman_table.h"
#include "engines/unzip/codec/memory_io.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;
using namespace tk::codec;

// One row of the table test. The builder takes width_in as the first-level width asked for and
// overwrites it; width_out is compared only for results up to kHuffmanIncomplete.
struct BuildCase {
  const char* name;
  std::vector<uint16_t> lengths;
  unsigned width_in;
  int result;
  unsigned width_out;
};

// Expands (count, length) runs in symbol order: {{1, 1}, {5, 0}} gives 1, 0, 0, 0, 0, 0.
std::vector<uint16_t> Repeat(std::initializer_list<std::pair<unsigned, uint16_t>> runs) {
  std::vector<uint16_t> v;
  for (auto r : runs) v.insert(v.end(), r.first, r.second);
  return v;
}

TEST(HuffmanTable, ResultsAndWidths) {
  const BuildCase cases[] = {
      {"complete", Repeat({{4, 2}}), 7, kHuffmanComplete, 2},
      {"width lowered to the longest code", Repeat({{2, 1}}), 9, kHuffmanComplete, 1},
      {"width raised to the shortest code", Repeat({{16, 4}}), 3, kHuffmanComplete, 4},
      {"all lengths zero: empty table", Repeat({{19, 0}}), 7, kHuffmanComplete, 0},
      {"one code of length 1 counts as complete", Repeat({{1, 1}, {5, 0}}), 6, kHuffmanComplete, 1},
      {"incomplete", Repeat({{1, 1}, {1, 2}}), 6, kHuffmanIncomplete, 2},
      {"fixed distance code: 30 of 32", Repeat({{30, 5}}), 5, kHuffmanIncomplete, 5},
      {"over-subscribed", Repeat({{3, 1}}), 6, kHuffmanOverSubscribed, 6},
      {"over-subscribed at depth", Repeat({{1, 1}, {1, 2}, {3, 3}}), 6, kHuffmanOverSubscribed, 6},
  };
  for (const auto& c : cases) {
    HeapAllocator alloc;
    HuffmanTable t;
    // A copy, because the builder writes the width it settled on back through the pointer.
    unsigned w = c.width_in;
    int r = BuildHuffmanTable(c.lengths.data(), unsigned(c.lengths.size()), unsigned(c.lengths.size()), nullptr,
                              nullptr, alloc, &t, &w);
    EXPECT_EQ(r, c.result) << c.name;
    if (r <= kHuffmanIncomplete) EXPECT_EQ(w, c.width_out) << c.name;
    // Runs for failed builds too, so the live count must return to zero whatever the result.
    FreeHuffmanTable(alloc, &t);
    EXPECT_EQ(alloc.live, 0) << c.name;
  }
}

TEST(HuffmanTable, AllocationFailureGivesNoMemory) {
  HeapAllocator alloc(0);
  HuffmanTable t;
  // Eight codes of 3 bits fill the code space exactly (8/8), so the lengths themselves give no
  // reason to fail.
  std::vector<uint16_t> l(8, 3);
  unsigned w = 9;
  EXPECT_EQ(BuildHuffmanTable(l.data(), 8, 8, nullptr, nullptr, alloc, &t, &w), kHuffmanNoMemory);
  EXPECT_EQ(t.entries, nullptr);
  EXPECT_EQ(alloc.live, 0);
}

// Walks every code of a deep code through the first level and its sub-tables.
uint32_t Lookup(const HuffmanTable& t, unsigned w, uint32_t bits) {
  uint32_t e = t.entries[bits & ((1u << w) - 1)];
  // An op above kOpLiteral, other than kOpInvalid, links to a sub-table: the excess is its index
  // width, the value its offset in the same array, and the entry's bits are those to skip first.
  if (EntryOp(e) > kOpLiteral && EntryOp(e) != kOpInvalid) {
    unsigned sub = EntryOp(e) - kOpLiteral;
    e = t.entries[EntryValue(e) + ((bits >> EntryBits(e)) & ((1u << sub) - 1))];
  }
  return e;
}

TEST(HuffmanTable, EveryCodeOfADeepCodeDecodes) {
  // Lengths 1 to 15 and two of 16: complete, up to seven bits past a 9-bit first level.
  std::vector<unsigned> len;
  for (unsigned l = 1; l <= 15; ++l) len.push_back(l);
  // Lengths 1 to 15 leave 1/32768 of the code space free, which two 16-bit codes fill exactly.
  len.push_back(16);
  len.push_back(16);
  std::vector<uint16_t> l16(len.begin(), len.end());
  std::vector<uint16_t> bases(len.size());
  std::vector<uint8_t> extra(len.size());
  for (size_t i = 0; i < len.size(); ++i) {
    // A distinct base per symbol shows which one was decoded; the extra counts wrap, so symbols 14
    // to 16 get 0 to 2.
    bases[i] = uint16_t(1000 + i);
    extra[i] = uint8_t(i % 14);
  }
  HeapAllocator alloc;
  HuffmanTable t;
  unsigned w = 9;
  ASSERT_EQ(BuildHuffmanTable(l16.data(), unsigned(len.size()), 0, bases.data(), extra.data(), alloc, &t, &w),
            kHuffmanComplete);
  auto codes = CanonicalCodes(len);
  for (size_t s = 0; s < len.size(); ++s) {
    uint32_t bits = 0;  // the code as it arrives: most significant code bit first
    // Reverses the code: 110 of length 3 becomes binary 011, its first bit lowest.
    for (unsigned i = 0; i < len[s]; ++i) bits |= ((codes[s] >> (len[s] - 1 - i)) & 1u) << i;
    // Whatever follows a code must not change its entry, so the bits above it are tried as all
    // zeros and as ones.
    for (uint32_t pad : {0u, 0xFFFFu}) {
      uint32_t e = Lookup(t, w, bits | (pad << len[s]));
      EXPECT_EQ(EntryValue(e), 1000 + s) << s;
      EXPECT_EQ(EntryOp(e), s % 14) << s;
    }
  }
  FreeHuffmanTable(alloc, &t);
}

}  // namespace
