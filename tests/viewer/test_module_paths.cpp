// test_module_paths.cpp -- the modules' shared path arithmetic: default folders, folder creation levels,
// the chooser's result, safe member paths and the percent bar's split.
#include <gtest/gtest.h>

#include "viewer/modules/common/module_paths.h"

using namespace tk::viewer;

// A recorded folder wins as it stands. Only an empty record falls back to the archive's path
// without its file name, and a bare file name then leaves the folder empty.
TEST(ModulePaths, DefaultOutputFolder) {
  struct Case {
    const char* record;
    const char* archive;
    const char* want;
  } cases[] = {
      {"D:\\OUT", "C:\\ARC\\A.TAR", "D:\\OUT"},
      {"", "C:\\ARC\\A.TAR", "C:\\ARC"},
      {"", "C:\\A.TAR", "C:\\"},  // the root of a drive keeps its "\"
      {"", "A.TAR", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultOutputFolder(c.record, c.archive), c.want) << c.archive;
}

TEST(ModulePaths, AppendBackslashAndFileName) {
  EXPECT_EQ(AppendBackslash("C:\\OUT"), "C:\\OUT\\");
  EXPECT_EQ(AppendBackslash("C:\\OUT\\"), "C:\\OUT\\");
  // An empty path stays empty, since a lone "\" would turn the current folder into the root of the
  // drive.
  EXPECT_EQ(AppendBackslash(""), "");
  EXPECT_EQ(FileNamePart("C:\\ARC\\A.TAR"), "A.TAR");
  EXPECT_EQ(FileNamePart("A.TAR"), "A.TAR");
}

TEST(ModulePaths, FolderLevelsNeverTryTheDrive) {
  // Parents come before their children, because a folder can only be made once the one above it
  // exists.
  EXPECT_EQ(FolderLevels("C:\\A\\B\\C"), (std::vector<std::string>{"C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}));
  // A trailing separator is dropped, so the last step does not meet the folder just made.
  EXPECT_EQ(FolderLevels("C:\\A\\B\\"), (std::vector<std::string>{"C:\\A", "C:\\A\\B"}));
  // With no drive to skip, the first part is itself a level to create.
  EXPECT_EQ(FolderLevels("OUT\\SUB"), (std::vector<std::string>{"OUT", "OUT\\SUB"}));
  EXPECT_TRUE(FolderLevels("C:\\").empty());
}

TEST(ModulePaths, BrowseResultCutBeforeTheFileName) {
  EXPECT_EQ(CutBrowseResult("C:\\OUT\\SUB\\A.TAR"), "C:\\OUT\\SUB");
  // Cutting at the last "\" alone would leave "C:", which means the drive's current folder and not
  // its root.
  EXPECT_EQ(CutBrowseResult("C:\\A.TAR"), "C:\\");
}

TEST(ModulePaths, SafeRelativePathKeepsMembersInsideTheFolder) {
  struct Case {
    const char* stored;
    // False leaves only the last part, yet the whole stored path is still checked:
    // "COM1/readme.txt" is refused although "readme.txt" alone would pass. A ".." is refused, not
    // resolved, so "ok/../x" fails too.
    bool keep;
    bool ok;
    const char* want;
  } cases[] = {
      {"docs/readme.txt", true, true, "docs\\readme.txt"},
      {"docs/readme.txt", false, true, "readme.txt"},
      {"./docs//readme.txt", true, true, "docs\\readme.txt"},
      {"/etc/passwd", true, true, "etc\\passwd"},
      {"C:\\WINDOWS\\win.ini", true, true, "WINDOWS\\win.ini"},
      {"\\\\server\\share\\x", true, true, "server\\share\\x"},
      {"a:b.txt", true, true, "b.txt"},  // a drive, dropped
      {"x/a:b.txt", true, true, "x\\a_b.txt"},
      {"../evil.txt", true, false, ""},
      {"../evil.txt", false, false, ""},
      {"a\\..\\..\\evil.txt", true, false, ""},
      {"ok/../x", true, false, ""},
      {"..", false, false, ""},
      {"/", true, false, ""},
      {"", true, false, ""},
      // A device in any part, with or without an extension: the file would be the device.
      {"NUL", false, false, ""},
      {"sub/NUL.TXT", true, false, ""},
      {"sub/nul.txt", false, false, ""},
      {"con", true, false, ""},
      {"PRN.tar.gz", true, false, ""},
      {"AUX .txt", true, false, ""},
      {"COM1/readme.txt", false, false, ""},
      {"x\\LPT9", true, false, ""},
      {"NULL.TXT", true, true, "NULL.TXT"},
      {"COM10", true, true, "COM10"},
      {"LPT0.TXT", true, true, "LPT0.TXT"},
      {"CONSOLE", true, true, "CONSOLE"},
  };
  for (const Case& c : cases) {
    // The marker tells an output left alone from one cleared to "", so a refusal must not write to
    // it at all.
    std::string out = "untouched";
    EXPECT_EQ(SafeRelativePath(c.stored, c.keep, &out), c.ok) << c.stored;
    if (c.ok) EXPECT_EQ(out, c.want) << c.stored;
    else EXPECT_EQ(out, "untouched") << c.stored;
  }
}

TEST(ModulePaths, PlainNames) {
  for (const char* name : {"README", "a b.txt", "-rf", "NULL"}) EXPECT_TRUE(IsPlainName(name)) << name;
  // "com3.log" shows that device names match in either case and with an extension.
  for (const char* name : {"", ".", "..", "a\\b", "a/b", "C:x", "x:y", "NUL", "com3.log", "a\tb"})
    EXPECT_FALSE(IsPlainName(name)) << name;
}

TEST(ModulePaths, PercentBarSplit) {
  EXPECT_EQ(PercentBarSplit(198, 99), 198);  // 99, not 100, fills the bar
  // 198 * 100 / 99 would be 200, so the result is held to the bar's width.
  EXPECT_EQ(PercentBarSplit(198, 100), 198);
  EXPECT_EQ(PercentBarSplit(198, 0), 0);
  // 198 * 50 / 99 is 100, where a scale of 100 would give 99.
  EXPECT_EQ(PercentBarSplit(198, 50), 100);
}
