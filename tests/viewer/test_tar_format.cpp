// test_tar_format.cpp -- PMTAR32's walk over the tar fixtures and crafted archives, and its target paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "viewer/modules/tar/tar_format.h"
#include "viewer_test_util.h"

using namespace tk::viewer;
using namespace tk::viewer::tar;
using viewer_test::CraftedPath;
using viewer_test::Slurp;

namespace {

std::vector<TarMember> Walk(const std::string& bytes) {
  MemoryFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return WalkTar(f);
}

std::vector<std::string> Names(const std::vector<TarMember>& ms) {
  std::vector<std::string> out;
  for (const TarMember& m : ms) out.push_back(m.folder.empty() ? m.name : m.folder + "|" + m.name);
  return out;
}

}  // namespace

TEST(TarFixtures, ListedAsPythonsTarfileListsThem) {
  for (const std::string& archive : viewer_test::ExpectedArchives("tar")) {
    std::string bytes = Slurp(viewer_test::FixturePath("tar", archive));
    std::vector<TarMember> got = Walk(bytes);
    std::vector<viewer_test::Expected> want;
    for (const auto& e : viewer_test::ExpectedMembers("tar"))
      if (e.archive == archive) want.push_back(e);
    ASSERT_EQ(got.size(), want.size()) << archive;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, want[i].name) << archive << " " << i;
      EXPECT_EQ(got[i].folder, want[i].folder) << archive << " " << i;
      EXPECT_EQ(got[i].size, want[i].size) << archive << " " << i;
      EXPECT_EQ(got[i].mtime, want[i].time) << archive << " " << i;
      EXPECT_TRUE(bytes.substr(got[i].data_offset, got[i].size) ==
                  Slurp(viewer_test::ReferencePath(archive, want[i].name)))
          << archive << " " << i;
    }
  }
}

TEST(TarWalk, CraftedArchives) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
  } cases[] = {
      // Size 0 members (folders, empty files) are not listed; "./" leads to the folder after it.
      {"folders.tar", {"docs|readme.txt", "src|main.c", "other|main.c", "top.txt"}},
      // Without the two closing blocks a last member of at most 1,024 bytes is not read.
      {"no_closing_small.tar", {"first.txt"}},
      {"no_closing_big.tar", {"first.txt", "last.txt"}},
      // A member whose data would run past the end, or a header cut short, ends the walk.
      {"past_end.tar", {"good.txt"}},
      {"cut_header.tar", {"good.txt"}},
      // A pax extended header describes the next member and is no member itself.
      {"pax.tar", {"a.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(Walk(Slurp(CraftedPath(c.file)))), c.names) << c.file;
  std::vector<TarMember> f = Walk(Slurp(CraftedPath("folders.tar")));
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].data_offset, 512u);
  EXPECT_EQ(f[0].mtime, 1000000000u);
}

// A tar archive of 6 GB whose second member claims 5 GB: the headers are real, the rest reads as zeros.
class HugeTar : public ByteFile {
 public:
  HugeTar() : head_(1536, '\0') {
    Header(0, "first.txt", "00000000005 ");
    head_.replace(512, 5, "first");
    Header(1024, "big.bin", "50000000000 ");  // 5 x 2^30
  }
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t max) override {
    if (offset >= Size()) return 0;
    size_t n = size_t(std::min<uint64_t>(max, Size() - offset));
    for (size_t i = 0; i < n; ++i) dst[i] = offset + i < head_.size() ? uint8_t(head_[size_t(offset + i)]) : 0;
    return n;
  }
  uint64_t Size() override { return 6ull << 30; }

 private:
  void Header(size_t at, const std::string& name, const char* size) {
    head_.replace(at, name.size(), name);
    head_.replace(at + kSizeOffset, kNumberField, size);
    head_.replace(at + kTimeOffset, kNumberField, "00000000001 ");
  }
  std::string head_;
};

TEST(TarWalk, AMemberOfFourGigabytesOrMoreIsListedRefusedNeverCut) {
  HugeTar f;
  std::vector<TarMember> ms = WalkTar(f);
  EXPECT_EQ(Names(ms), (std::vector<std::string>{"first.txt", "big.bin"}));
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].refusal, Refusal::kTooLarge);
  EXPECT_EQ(ms[1].size, 0u);
}

TEST(TarWalk, OctalFields) {
  struct Case {
    const char* field;  // 12 bytes
    uint64_t want;
  } cases[] = {{"00000003731 ", 2009}, {"00000003731\0", 2009}, {"     3731   ", 2009},
               {"777777777777", 0777777777777ull}, {"0000000x731 ", 0}, {"            ", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseOctal(reinterpret_cast<const uint8_t*>(c.field)), c.want) << c.field;
}

TEST(TarWalk, HostileNamesNeverLeaveTheOutputFolder) {
  std::vector<TarMember> ms = Walk(Slurp(CraftedPath("hostile.tar")));
  ASSERT_EQ(ms.size(), 6u);
  EXPECT_EQ(ms[3].name, "evil4.txt");
  EXPECT_EQ(ms[3].folder, "a/../..");
  struct Want {
    bool ok_keep;
    const char* file_keep;
    bool ok_flat;
    const char* file_flat;
  } want[] = {
      {false, "", true, "evil1.txt"},            // ../../evil1.txt: the name alone is harmless
      {true, "abs\\evil2.txt", true, "evil2.txt"},
      {true, "evil3.txt", true, "evil3.txt"},  // the drive is dropped
      {false, "", true, "evil4.txt"},             // a\..\..\evil4.txt: "\" separates as "/" does
      {false, "", true, "evil5.txt"},
      {true, "docs\\readme.txt", true, "readme.txt"},
  };
  for (size_t i = 0; i < ms.size(); ++i) {
    std::string folder, file;
    EXPECT_EQ(TarTargetPath(ms[i], true, &folder, &file), want[i].ok_keep) << i;
    if (want[i].ok_keep) EXPECT_EQ(file, want[i].file_keep) << i;
    EXPECT_EQ(TarTargetPath(ms[i], false, &folder, &file), want[i].ok_flat) << i;
    if (want[i].ok_flat) {
      EXPECT_EQ(file, want[i].file_flat) << i;
      EXPECT_EQ(folder, "") << i;
    }
  }
}

TEST(TarWalk, DamagedFixturesNeverCrash) {
  std::string bytes = Slurp(viewer_test::FixturePath("tar", "bsd_ustar.tar"));
  for (size_t i = 0; i < 3 * 512; i += 3) {
    std::string bad = bytes;
    bad[i] = char(bad[i] ^ 0x37);
    for (const TarMember& m : Walk(bad)) EXPECT_LE(uint64_t(m.data_offset) + m.size, bad.size()) << i;
  }
}
