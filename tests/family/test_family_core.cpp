// test_family_core.cpp -- the family's portable rules: the drive bar's layout table, first place
// and five-digit numbers, the drive list filter, and setup's install folder, comparisons,
// browser slots and the texts it writes (quoted open commands, one Program Manager name for
// each item deleted and added).
#include <gtest/gtest.h>

#include <map>

#include "family/core/family_rules.h"

using namespace tk::family;

namespace {

// Checks the family's portable rules by calling them with literal values and comparing the
// results, without a window, the registry or a file. The drive bar tests cover geometry, stored
// numbers, the choice of drives and the command line; the setup tests cover paths, progress,
// browser slots, registry rows and Program Manager commands. The tests share nothing and can run
// in any order. Rules that need outside data get it as an argument, such as the drive list or the
// function reading viewer slots.
TEST(DriveBarLayout, SizeTableInRowsAndColumns) {
  // The extra strip, which adds to the height in both orientations. A line holds up to six buttons
  // of 26 pixels, and 2 pixels are added each way. For 13 buttons in rows that is 6 x 26 + 2 = 158
  // wide and 9 + 3 x 26 + 2 = 89 high. No buttons still take the depth of one line.
  const int c = 9;
  struct Case {
    int n, rows_w, rows_h, cols_w, cols_h;
  } cases[] = {
      {0, 2, c + 28, 28, 2 + c},       {1, 28, c + 28, 28, 28 + c},     {6, 158, c + 28, 28, 158 + c},
      {7, 158, c + 54, 54, c + 158},   {12, 158, c + 54, 54, c + 158},  {13, 158, c + 80, 80, c + 158},
      {19, 158, c + 106, 106, c + 158}, {25, 158, c + 132, 132, c + 158}, {26, 158, c + 132, 132, c + 158},
  };
  for (const Case& k : cases) {
    Size r = BarSize(k.n, true, c), col = BarSize(k.n, false, c);
    EXPECT_EQ(k.rows_w, r.width) << k.n;
    EXPECT_EQ(k.rows_h, r.height) << k.n;
    EXPECT_EQ(k.cols_w, col.width) << k.n;
    EXPECT_EQ(k.cols_h, col.height) << k.n;
  }
}

TEST(DriveBarLayout, SeventhButtonStartsTheSecondLine) {
  // Indexes count from 0, so 6 is the seventh button. It goes back to the start of the line and
  // one button size across.
  Point rows = ButtonPlace(6, true, 9), cols = ButtonPlace(6, false, 9);
  EXPECT_EQ(0, rows.x);
  EXPECT_EQ(9 + 26, rows.y);
  EXPECT_EQ(26, cols.x);
  EXPECT_EQ(9, cols.y);
  EXPECT_EQ(26 * 5, ButtonPlace(5, true, 9).x);
}

TEST(DriveBarLayout, FirstPlaceKeepsTheBarOnTheScreen) {
  // A left beyond 1024 - 26 = 998 is not cut to that limit but set to 1024 - 78 = 946. The top
  // does stop at its limit, 768 - 26 = 742.
  Point p = FirstBarPlace(2000, 900, 1024, 768);
  EXPECT_EQ(946, p.x);
  EXPECT_EQ(742, p.y);
  p = FirstBarPlace(998, 742, 1024, 768);  // at the limits nothing moves
  EXPECT_EQ(998, p.x);
  EXPECT_EQ(742, p.y);
}

TEST(DriveBarSettings, FiveDigits) {
  // Values outside 0 to 99999 are clamped, so the text keeps its five digits and carries no sign.
  const std::map<long long, std::string> cases = {{0, "00000"}, {10, "00010"}, {946, "00946"},
                                                  {99999, "99999"}, {123456, "99999"}, {-5, "00000"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(text, ProfileNumber(v)) << v;
}

TEST(DriveBarDrives, ListOrderAndTheDrivesValue) {
  std::vector<std::string> list = {"[-a-]", "[-c-]", "[-d-]", "[-n-]", "x", "[-z-]"};
  // The result holds letter indexes, a = 0, in the order of the list and not of the setting: "dc"
  // gives 2, 3. The entry "x" lacks the drive form and is skipped, so 23 is absent below although
  // the setting names x.
  EXPECT_EQ((std::vector<int>{2, 3}), ChosenDrives(list, "dc"));
  EXPECT_EQ((std::vector<int>{0, 2, 3, 13, 25}), ChosenDrives(list, "abcdefghijklmnopqrstuvwxyz"));
  EXPECT_TRUE(ChosenDrives(list, "q").empty());
  EXPECT_EQ(-1, FaceBitmap(0, false));
  EXPECT_EQ(-1, FaceBitmap(1, true));
  // Both hits fit (type - 2) x 2, plus 1 when the flag is set: type 2 gives 1 and type 6 gives 8.
  // Types 0 and 1 have no face.
  EXPECT_EQ(1, FaceBitmap(2, true));
  EXPECT_EQ(8, FaceBitmap(6, false));
  EXPECT_EQ("C:\\KORVEL\\KV32.EXE 2", FileManagerCommand("C:\\KORVEL\\", 2));
  EXPECT_EQ("\"C:\\Korvel Gold\\KV32.EXE\" 3", FileManagerCommand("C:\\Korvel Gold\\", 3));
}

TEST(SetupWhereTo, FoldersBuiltFromTheTypedText) {
  struct Case {
    const char* typed;
    const char* dir;
    // The folders to make, parents before children. A drive root or a server's share is never
    // among them, as neither can be created as a folder.
    std::vector<std::string> create;
  } cases[] = {
      {"C:\\KVG95", "C:\\KVG95", {"C:\\KVG95"}},
      {"D:\\A\\B", "D:\\A\\B", {"D:\\A", "D:\\A\\B"}},
      {"C:\\\\A\\\\\\B\\", "C:\\A\\B", {"C:\\A", "C:\\A\\B"}},
      {"\\KVG95", "\\KVG95", {"\\KVG95"}},  // the current drive's root, not a relative folder
      {"KVG95\\SUB", "KVG95\\SUB", {"KVG95", "KVG95\\SUB"}},
      {"\\\\server\\share\\kv", "\\\\server\\share\\kv", {"\\\\server\\share\\kv"}},
      {"\\\\server\\share", "\\\\server\\share\\", {}},
      {"C:", "C:\\", {}},
      {"C:\\", "C:\\", {}},
  };
  for (const Case& k : cases) {
    InstallPath p = BuildInstallDir(k.typed);
    EXPECT_TRUE(p.ok) << k.typed;
    EXPECT_EQ(k.dir, p.dir) << k.typed;
    EXPECT_EQ(k.create, p.create) << k.typed;
  }
  // Refused: no text at all, and a server without a share, which names no place for files.
  EXPECT_FALSE(BuildInstallDir("").ok);
  EXPECT_FALSE(BuildInstallDir("\\\\server").ok);
}

TEST(SetupWhereTo, SameFolderIsCaseBlind) {
  EXPECT_TRUE(SameFolder("c:\\kvg95", "C:\\KVG95\\"));
  EXPECT_TRUE(SameFolder("C:\\", "c:\\"));
  // One name being the beginning of the other is not enough.
  EXPECT_FALSE(SameFolder("C:\\KVG95", "C:\\KVG9"));
}

TEST(SetupCopying, PercentAndShownName) {
  EXPECT_EQ(0, CopyPercent(0, 8));
  EXPECT_EQ(87, CopyPercent(7, 8));  // the last of n files: (n - 1) x 100 / n
  // A total of 0 gives -1 instead of a division by zero.
  EXPECT_EQ(-1, CopyPercent(3, 0));
  EXPECT_EQ("KV32.EXE", ShownName("C:\\KVG95\\KV32.EXE"));
  EXPECT_EQ("KV32.EXE", ShownName("KV32.EXE"));
  EXPECT_EQ(3, BandHeight(480));
  EXPECT_EQ(1, BandHeight(163));
  EXPECT_EQ(160, BandBlue(0));
  EXPECT_EQ(255, BandBlue(161));
}

TEST(SetupBrowser, IniNameSlotsAndCommand) {
  EXPECT_EQ("MOSAIC.INI", BrowserIniName("C:\\MOSAIC\\mosaic.exe"));
  EXPECT_EQ("NETSCAN.INI", BrowserIniName("C:\\NETSCAPE\\NETSCAN.EXE"));
  EXPECT_EQ("", BrowserIniName("MOSAIC.EXE"));
  std::map<int, std::string> viewers = {{0, "text/html"}, {1, "image/gif"}};
  // Captures the map by reference, so slot 2 filled below is seen by the next search. A slot that
  // does not exist reads as empty, which marks it free.
  auto read = [&](int n) { return viewers.count(n) ? viewers[n] : std::string(); };
  EXPECT_EQ(2, FindViewerSlot(read, "application/zip"));
  viewers[2] = "application/zip";
  // A type already present gets its own slot back, so repeating the registration does not use up
  // another one.
  EXPECT_EQ(2, FindViewerSlot(read, "application/zip"));
  EXPECT_EQ(3, FindViewerSlot(read, "application/lzh"));
  EXPECT_EQ("\"C:\\KVG95\\ZA32.EXE %ls\"", BrowserViewerCommand("C:\\KVG95"));
}

TEST(SetupRegistry, RowsCarryOneClassIdAndQuotedCommands) {
  std::vector<ClassesRow> ext = ShellExtensionRows("C:\\KVG95");
  // Asserted, as the fixed indexes below need the rows to exist.
  ASSERT_EQ(6u, ext.size());
  // A class id is 36 characters plus its two braces.
  EXPECT_EQ(38u, std::string(kShellExtensionClassId).size());
  EXPECT_EQ("ThreadingModel", ext[1].name);
  EXPECT_EQ("C:\\KVG95\\LBSHELL.DLL", ext[2].data);
  EXPECT_EQ(kShellExtensionClassId, ext[3].data);
  std::map<std::string, std::string> rows;
  for (const ClassesRow& r : AssociationRows("C:\\KVG95\\")) rows[r.key] = r.data;
  EXPECT_EQ("C:\\KVG95\\ZA32.EXE  \"%1\"", rows[".tar\\shell\\open\\command"]);
  EXPECT_EQ("", rows[".gz"]);
  EXPECT_EQ("C:\\KVG95\\DU32.EXE \"@%1\"", rows[".LBZ\\shell\\open\\command"]);
  EXPECT_EQ("C:\\KVG95\\LBSFX.exe  \"%1\" /Q", rows[".zip\\shell\\lbsfx\\command"]);
  EXPECT_EQ("C:\\KVG95\\ZA32.EXE  \"%1\"", rows["exefile\\shell\\Prismet\\command"]);
  // A long folder with a blank (no short form) is quoted as a whole.
  std::map<std::string, std::string> long_rows;
  for (const ClassesRow& r : AssociationRows("C:\\Korvel Gold\\")) long_rows[r.key] = r.data;
  EXPECT_EQ("\"C:\\Korvel Gold\\ZA32.EXE\"  \"%1\"", long_rows[".zip\\shell\\open\\command"]);
}

TEST(SetupProgramManager, EveryAddedItemIsDeletedFirst) {
  std::vector<std::string> cmds = ProgramManagerCommands("C:\\KVG95");
  ASSERT_FALSE(cmds.empty());
  // The group comes first because the items are added to it.
  EXPECT_EQ("[creategroup(Korvel Gold, Korvel)]", cmds[0]);
  EXPECT_EQ("[AddItem(\"C:\\KVG95\\KVFORM32.EXE\", FormatDisk )]", cmds[7]);
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (cmds[i].compare(0, 9, "[AddItem(") != 0) continue;
    // Cuts the name out of the command: from [AddItem("...KVFORM32.EXE", FormatDisk )] the text
    // after the quote, comma and blank is "FormatDisk )]", and dropping three characters leaves
    // "FormatDisk". The command just before must delete that very name.
    std::string description = cmds[i].substr(cmds[i].find("\", ") + 3);
    description.resize(description.size() - 3);  // " )]"
    ASSERT_GT(i, 0u);
    EXPECT_EQ("[DeleteItem(" + description + ")]", cmds[i - 1]) << i;
  }
}

}  // namespace
