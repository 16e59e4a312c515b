// test_lzh_format.cpp -- PMLZH32's header walk over the LZH fixtures and crafted archives, and its LHA command lines.
#include <gtest/gtest.h>

#include "viewer/modules/lzh/lzh_format.h"
#include "viewer_test_util.h"

using namespace tk::viewer;
using namespace tk::viewer::lzh;
using viewer_test::CraftedPath;
using viewer_test::Slurp;

namespace {

struct Listing {
  uint32_t count = 0;
  int result = 0;
  std::vector<LzhMember> members;
};

Listing List(const std::string& bytes, bool exe) {
  MemoryFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  Listing l;
  uint64_t start = exe ? FindLzhStart(f) : 0;
  l.count = CountLzhMembers(f, start);
  l.result = ListLzhMembers(f, start, l.count, exe, &l.members);
  return l;
}

}  // namespace

TEST(LzhFixtures, ListedAs7zListsThem) {
  for (const std::string& archive : viewer_test::ExpectedArchives("lzh")) {
    Listing l = List(Slurp(viewer_test::FixturePath("lzh", archive)), false);
    std::vector<viewer_test::Expected> want;
    for (const auto& e : viewer_test::ExpectedMembers("lzh"))
      if (e.archive == archive) want.push_back(e);
    EXPECT_EQ(l.result, 0) << archive;
    ASSERT_EQ(l.members.size(), want.size()) << archive;
    EXPECT_EQ(l.count, want.size()) << archive;
    for (size_t i = 0; i < want.size(); ++i) {
      const LzhMember& m = l.members[i];
      EXPECT_EQ(m.name, want[i].name) << archive << " " << i;
      EXPECT_EQ(m.folder, want[i].folder) << archive << " " << i;
      EXPECT_EQ(m.size, want[i].size) << archive << " " << i;
      EXPECT_EQ(uint32_t(m.dos_date) << 16 | m.dos_time, want[i].time) << archive << " " << i;
      EXPECT_EQ(std::string(m.method).substr(0, 3), "-lh") << archive << " " << i;
    }
  }
}

TEST(LzhWalk, CraftedArchives) {
  struct Case {
    const char* file;
    bool exe;
    int result;
    std::vector<std::string> names;  // folder|name
  } cases[] = {
      // A level-1 header with two folder names lists them joined by "\".
      {"folders.lzh", false, 0, {"ONE\\TWO|FILE.TXT", "|PLAIN.TXT"}},
      // A self-extractor's names carry their folder after a "\".
      {"sfx.exe", true, 0, {"DOCS|README.TXT", "|TOP.TXT"}},
      {"long_name.lzh", false, 0, {"|" + std::string(120, 'L') + ".TXT"}},
      {"spaced name.lzh", false, 0, {"|MY FILE.TXT"}},
      // Fields that run past the header or the file: 17, never a read beyond them.
      {"folder_past_end.lzh", false, 17, {}},
      {"name_past_header.lzh", false, 17, {}},
  };
  for (const Case& c : cases) {
    Listing l = List(Slurp(CraftedPath(c.file)), c.exe);
    EXPECT_EQ(l.result, c.result) << c.file;
    std::vector<std::string> got;
    for (const LzhMember& m : l.members) got.push_back(m.folder + "|" + m.name);
    EXPECT_EQ(got, c.names) << c.file;
  }
  std::string nolzh = Slurp(CraftedPath("nolzh.exe"));
  MemoryFile f(reinterpret_cast<const uint8_t*>(nolzh.data()), nolzh.size());
  EXPECT_EQ(FindLzhStart(f), 0u);
  std::string sfx = Slurp(CraftedPath("sfx.exe"));
  MemoryFile g(reinterpret_cast<const uint8_t*>(sfx.data()), sfx.size());
  EXPECT_EQ(FindLzhStart(g), 1202u);  // "MZ", 1,200 bytes of stub: the window overlap finds it
  EXPECT_TRUE(IsExePath("C:\\A\\SETUP.exe"));
  EXPECT_FALSE(IsExePath("C:\\A.EXE\\SETUP"));
}

TEST(LzhCommands, EachCommandAsATable) {
  struct Case {
    const char* what;
    std::string got;
    const char* want;
  } cases[] = {
      {"tagged, -m and /x", ExtractCommand("-m/x", "C:\\ARC\\A.LZH", "C:\\OUT\\", ListFileArg("C:\\TEMP\\$PM$.$$$")),
       "e /p -m/x C:\\ARC\\A.LZH C:\\OUT\\ @C:\\TEMP\\$PM$.$$$"},
      {"empty folder: two blanks", ExtractCommand("", "C:\\A.LZH", "", "*.*"), "e /p  C:\\A.LZH  *.*"},
      {"highlighted with folder", ExtractCommand("", "C:\\A.LZH", "C:\\OUT\\", MemberArg("DOCS", "README.TXT")),
       "e /p  C:\\A.LZH C:\\OUT\\ DOCS\\README.TXT"},
      {"absent folder", ExtractCommand("", "C:\\A.LZH", "C:\\OUT\\", MemberArg(" ", "README.TXT")),
       "e /p  C:\\A.LZH C:\\OUT\\ README.TXT"},
      {"blanks are quoted", ExtractCommand("", "C:\\My Files\\A B.LZH", "C:\\Out Dir\\", MemberArg("", "MY FILE.TXT")),
       "e /p  \"C:\\My Files\\A B.LZH\" \"C:\\Out Dir\\\\\" \"MY FILE.TXT\""},
      {"a quote stays inside its argument", MemberArg("", "A\" & DEL *.* \"B"), "\"A\\\" & DEL *.* \\\"B\""},
      {"list file with a blank", ListFileArg("C:\\My Temp\\$PM$.$$$"), "\"@C:\\My Temp\\$PM$.$$$\""},
      {"ExtractIt", ExtractItCommand("C:\\A.LZH", "C:\\OUT\\", MemberArg("", "X.TXT")), "e /p C:\\A.LZH C:\\OUT\\ X.TXT"},
      {"delete tagged", DeleteCommand("C:\\A.LZH", ListFileArg("C:\\T\\$PM$.$$$")), "d /p C:\\A.LZH @C:\\T\\$PM$.$$$"},
      {"delete highlighted", DeleteCommand("C:\\A.LZH", MemberArg("D", "X.TXT")), "d /p C:\\A.LZH D\\X.TXT"},
      {"update", RezipCommand("C:\\A.LZH", "NEW.TXT"), " u C:\\A.LZH NEW.TXT"},
      {"self-extractor", SfxCommand("C:\\My Files\\A.LZH"), "s /x2 \"C:\\My Files\\A.LZH\""},
      {"too long for the field", ExtractCommand("", "C:\\" + std::string(250, 'A') + ".LZH", "", "*.*"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(LzhCommands, TaggedListAndProgramName) {
  EXPECT_EQ(TaggedListText({{"DOCS", "A.TXT"}, {"", "B.TXT"}, {"\x01", "C.TXT"}, {"", "BAD\r\nD.TXT"}}),
            "DOCS/A.TXT\r\nB.TXT\r\nC.TXT\r\n");
  EXPECT_EQ(SfxProgramName("ARC.LZH"), "ARC.EXE");
  EXPECT_EQ(SfxProgramName("ARC"), "ARC.EXE");
  uint16_t d, t;
  UnixToDos(1706792099, &d, &t);  // 2024-02-01 12:54:59 UTC
  EXPECT_EQ(d, uint16_t((44 << 9) | (2 << 5) | 1));
  EXPECT_EQ(t, uint16_t((12 << 11) | (54 << 5) | 29));
}

TEST(LzhWalk, DamagedFixturesNeverCrash) {
  std::string bytes = Slurp(viewer_test::FixturePath("lzh", "LH5.LZH"));
  for (size_t i = 0; i < 200; ++i) {
    std::string bad = bytes;
    bad[i] = char(bad[i] ^ 0xA5);
    List(bad, i % 2 == 0);
  }
}
