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
      // An empty folder is the current one, still given as a folder: LHA never takes a member for it.
      {"empty folder", ExtractCommand("", "C:\\A.LZH", "", "*.*"), "e /p  C:\\A.LZH .\\ *.*"},
      {"folder without its \\", ExtractItCommand("C:\\A.LZH", "C:\\OUT", "X.TXT"), "e /p C:\\A.LZH C:\\OUT\\ X.TXT"},
      {"empty folder, ExtractIt", ExtractItCommand("C:\\A.LZH", "", "X.TXT"), "e /p C:\\A.LZH .\\ X.TXT"},
      {"highlighted with folder", ExtractCommand("", "C:\\A.LZH", "C:\\OUT\\", MemberArg("DOCS", "README.TXT")),
       "e /p  C:\\A.LZH C:\\OUT\\ DOCS\\README.TXT"},
      {"absent folder", ExtractCommand("", "C:\\A.LZH", "C:\\OUT\\", MemberArg(" ", "README.TXT")),
       "e /p  C:\\A.LZH C:\\OUT\\ README.TXT"},
      // Quoted whole, as LHA reads quotes: nothing inside is an escape.
      {"blanks are quoted", ExtractCommand("", "C:\\My Files\\A B.LZH", "C:\\Out Dir\\", MemberArg("", "MY FILE.TXT")),
       "e /p  \"C:\\My Files\\A B.LZH\" \"C:\\Out Dir\\\" \"MY FILE.TXT\""},
      // A quote has no form LHA reads: the member, or the command, is refused.
      {"a quote in a member", MemberArg("", "x\" ????????.???"), ""},
      {"a quote in the archive", DeleteCommand("C:\\A\"B.LZH", "X.TXT"), ""},
      {"a member refused", DeleteCommand("C:\\A.LZH", MemberArg("", "*.*")), ""},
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
  std::vector<std::string> lines = {"untouched"};
  ASSERT_TRUE(TaggedListLines({{"DOCS", "A.TXT"}, {"", "B.TXT"}, {"\x01", "C.TXT"}}, &lines));
  EXPECT_EQ(TaggedListText(lines), "DOCS/A.TXT\r\nB.TXT\r\nC.TXT\r\n");
  // A line break would add lines of its own; a list that left the name out would do less than asked.
  lines = {"untouched"};
  EXPECT_FALSE(TaggedListLines({{"", "B.TXT"}, {"", "BAD\r\nD.TXT"}}, &lines));
  EXPECT_EQ(lines, std::vector<std::string>{"untouched"});
  EXPECT_EQ(SfxProgramName("ARC.LZH"), "ARC.EXE");
  EXPECT_EQ(SfxProgramName("ARC"), "ARC.EXE");
  uint16_t d, t;
  UnixToDos(1706792099, &d, &t);  // 2024-02-01 12:54:59 UTC
  EXPECT_EQ(d, uint16_t((44 << 9) | (2 << 5) | 1));
  EXPECT_EQ(t, uint16_t((12 << 11) | (54 << 5) | 29));
}

// A damaged byte changes the field that holds it and nothing else; where it makes the walk
// uncertain (sizes, level, name length, method), the result is 0 or 17 and nothing is read past
// what a header gives.
TEST(LzhWalk, DamagedFixturesNeverCrash) {
  std::string bytes = Slurp(viewer_test::FixturePath("lzh", "LH5.LZH"));
  const Listing good = List(bytes, false);
  ASSERT_EQ(good.result, 0);
  ASSERT_GT(good.members.size(), 1u);
  const size_t name_length = uint8_t(bytes[21]), header_end = uint8_t(bytes[0]) + 2u;
  auto fields = [](const LzhMember& m) {
    return std::string(m.method, 5) + "|" + m.folder + "|" + m.name + "|" + std::to_string(m.packed) + "|" +
           std::to_string(m.size) + "|" + std::to_string(m.dos_date) + "|" + std::to_string(m.dos_time) + "|" +
           std::to_string(m.crc);
  };
  for (size_t i = 0; i < 200; ++i) {
    std::string bad = bytes;
    bad[i] = char(bad[i] ^ 0xA5);
    const Listing l = List(bad, i % 2 == 0);
    EXPECT_TRUE(l.result == 0 || l.result == 17) << i;
    EXPECT_LE(l.members.size(), l.count) << i;
    for (const LzhMember& m : l.members) EXPECT_LE(m.folder.size(), kMaxFolder) << i;
    const bool name = i >= 22 && i < 22 + name_length, crc = i == 22 + name_length || i == 23 + name_length;
    const bool size = i >= 11 && i < 15, stamp = i >= 15 && i < 19;
    if (i < header_end && !name && !crc && !size && !stamp) continue;
    // The member's data, its name, CRC, size or time: the walk is the same, that field aside.
    ASSERT_EQ(l.result, 0) << i;
    ASSERT_EQ(l.members.size(), good.members.size()) << i;
    for (size_t k = 1; k < l.members.size(); ++k) EXPECT_EQ(fields(l.members[k]), fields(good.members[k])) << i;
    LzhMember want = good.members[0], got = l.members[0];
    if (name) got.name = want.name;
    if (crc) got.crc = want.crc;
    if (size) got.size = want.size;
    if (stamp) got.dos_date = want.dos_date, got.dos_time = want.dos_time;
    EXPECT_EQ(fields(got), fields(want)) << i;
    if (name) EXPECT_NE(l.members[0].name, want.name) << i;
  }
}

// A level-2 header whose file ends within its 26 base bytes: its CRC and first extended size
// were never read, so it is 17, never a member.
TEST(LzhWalk, Level2HeaderCutWithinItsBaseBytes) {
  std::string h(26, '\0');
  h[0] = 26;
  h.replace(2, 5, "-lh0-");
  h[7] = 1;   // packed
  h[11] = 1;  // size
  h[19] = 0x20;
  h[20] = 2;
  std::string whole = h + "x" + std::string(1, '\0');
  Listing l = List(whole, false);
  EXPECT_EQ(l.result, 0);
  ASSERT_EQ(l.members.size(), 1u);
  for (size_t cut = 21; cut < 26; ++cut) {
    List(whole, false);  // what a whole header leaves behind must not stand in for the missing bytes
    Listing c = List(whole.substr(0, cut), false);
    EXPECT_EQ(c.result, 17) << cut;
    EXPECT_TRUE(c.members.empty()) << cut;
  }
}

// The members the listing leaves out, as LHA meets them: an empty file, a folder entry (by its
// path), an empty member whose name climbs.
TEST(LzhWalk, UnlistedMembersAsLhaMeetsThem) {
  struct Case {
    const char* file;
    std::vector<std::string> names;  // folder|name
  } cases[] = {{"unlisted.lzh", {"|OLD\\NOTES.TXT", "|DOCS"}},
               {"unlisted_climb.lzh", {"|..\\EMPTY.TXT"}},
               {"hostile.lzh", {}}};
  for (const Case& c : cases) {
    std::string bytes = Slurp(CraftedPath(c.file));
    MemoryFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<std::string> got;
    for (const ListName& n : UnlistedLzhNames(f, 0, false)) got.push_back(n.folder + "|" + n.name);
    EXPECT_EQ(got, c.names) << c.file;
  }
}

// LHA reads every name as a pattern, a leading "-", "/" or "@" as an option or a list, an argument
// ending in "\" or ":" as its output folder: a member is named only in a form it takes literally.
TEST(LzhCommands, HostileNamesHaveNoPatternAndTakeOneMemberOnly) {
  struct Case {
    const char* folder;
    const char* name;
    const char* pattern;  // "" refused
  } cases[] = {
      {"", "PLAIN.TXT", "PLAIN.TXT"},  {"DOCS", "-a", "DOCS\\-a"},      {" ", "A.TXT", "A.TXT"},
      {"", "DOCS\\A.TXT", "DOCS\\A.TXT"},  // a level-0 name with its folder
      {"", "*.*", ""},                {"", "????????.???", ""},         {"", "A*", ""},
      {"", "-rf.txt", ""},            {"", "/x.txt", ""},               {"", "@list", ""},
      {"@D", "A.TXT", ""},            {"", "..\\", ""},                 {"", "C:", ""},
      {"", "C:X.TXT", ""},            {"..", "X.TXT", ""},              {"A\\..\\..", "X.TXT", ""},
      {"", "NUL", ""},                {"SUB", "nul.txt", ""},           {"CON", "X.TXT", ""},
      {"", "A\\", ""},                {"", "x\" ????????.???", ""},      {"", "BAD\r\nNAME", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberPattern(c.folder, c.name), c.pattern) << c.folder << "|" << c.name;
  for (const Case& c : cases)
    if (!*c.pattern) EXPECT_EQ(MemberArg(c.folder, c.name), "") << c.name;

  // Whether a command may go: no pattern may take a member that was not chosen.
  const std::vector<ListName> listing = {{"", "A.B"}, {"", "AB"}, {"DOCS", "X.TXT"}, {"", "X.TXT"}};
  struct Take {
    std::vector<std::string> patterns;
    std::vector<bool> chosen;
    bool only;
  } takes[] = {
      {{MemberPattern("", "AB")}, {false, true, false, false}, true},
      {{MemberPattern("DOCS", "X.TXT")}, {false, false, true, false}, true},
      {{MemberPattern("", "X.TXT")}, {false, false, false, true}, false},  // a name alone takes DOCS\X.TXT too
      {{"DOCS/X.TXT"}, {false, false, true, false}, true},                 // a list line
      {{}, {true, true, true, true}, false},
  };
  for (const Take& t : takes)
    EXPECT_EQ(TakesOnlyChosen(t.patterns, listing, t.chosen), t.only) << (t.patterns.empty() ? "" : t.patterns[0]);
  // "*.*" takes every member: each must be a plain path inside the folder.
  EXPECT_TRUE(AllMembersPlain(listing));
  EXPECT_TRUE(AllMembersPlain({{"", "-RF"}, {"", "*.*"}}));
  for (const ListName& bad : std::vector<ListName>{{"", "NUL"}, {"..", "X"}, {"", "C:X"}, {"", "..\\X"}})
    EXPECT_FALSE(AllMembersPlain({{"", "A"}, bad})) << bad.folder << "|" << bad.name;
}
