// test_lha_standin.cpp -- the LHA.EXE stand-in's reader and decoders over the LZH fixtures: every
// -lh5- member must expand to the bytes its -lh0- twin stores, with the CRC-16 its header holds,
// and damaged data must fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "standins/lha/lzh_archive.h"
#include "viewer_test_util.h"

using namespace standin::lha;

namespace {

std::map<std::string, std::vector<uint8_t>> Expand(const std::string& archive, std::vector<std::string>* methods) {
  std::string bytes = viewer_test::Slurp(viewer_test::FixturePath("lzh", archive));
  const auto* a = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<Member> members;
  EXPECT_TRUE(ReadMembers(a, bytes.size(), 0, &members)) << archive;
  std::map<std::string, std::vector<uint8_t>> out;
  for (const Member& m : members) {
    std::vector<uint8_t> data;
    Decoded d = DecodeMember(a + m.data_offset, m.packed, m, &data);
    if (d == Decoded::kUnsupported) continue;
    EXPECT_EQ(d, Decoded::kOk) << archive << " " << m.name;
    EXPECT_EQ(data.size(), m.size) << archive << " " << m.name;
    out[m.folder.empty() ? m.name : m.folder + "\\" + m.name] = data;
    methods->push_back(m.method);
  }
  return out;
}

}  // namespace

TEST(LhaStandIn, ExpandsEveryServedMethodToTheStoredBytes) {
  std::vector<std::string> methods;
  auto stored = Expand("LH0.LZH", &methods);
  auto packed = Expand("LH5.LZH", &methods);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(stored == packed);
  // Level-2 headers, stored and -lh5- members side by side.
  std::vector<std::string> big;
  EXPECT_EQ(Expand("LHA114.LZH", &big).size(), 15u);
  EXPECT_NE(std::find(big.begin(), big.end(), "-lh5-"), big.end());
  // -lh1- is not served: skipped, never mistaken for data.
  std::vector<std::string> none;
  EXPECT_TRUE(Expand("LH113.LZH", &none).empty());
}

TEST(LhaStandIn, DamagedDataFailsCleanly) {
  std::string bytes = viewer_test::Slurp(viewer_test::FixturePath("lzh", "LH5.LZH"));
  const auto* a = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<Member> members;
  ASSERT_TRUE(ReadMembers(a, bytes.size(), 0, &members));
  const Member& m = members[2];
  for (size_t at : {size_t(0), size_t(1), size_t(m.packed / 2), size_t(m.packed) - 1}) {
    std::string broken = bytes;
    broken[m.data_offset + at] = char(broken[m.data_offset + at] ^ 0x5A);
    std::vector<uint8_t> out;
    EXPECT_NE(DecodeMember(reinterpret_cast<const uint8_t*>(broken.data()) + m.data_offset, m.packed, m, &out),
              Decoded::kOk)
        << at;
  }
  // A header cut short is reported, with the members before it kept.
  std::vector<Member> cut;
  EXPECT_FALSE(ReadMembers(a, m.data_offset - 3, 0, &cut));
  EXPECT_EQ(cut.size(), 2u);
}
