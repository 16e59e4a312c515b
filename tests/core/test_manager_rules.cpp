// test_manager_rules.cpp -- the manager's plain rules: command-line names, layout, gauge,
// list-line fields and path routines.
#include <gtest/gtest.h>

#include <map>

#include "manager/core/layout.h"
#include "manager/core/list_lines.h"
#include "manager/core/paths.h"
#include "manager/core/start_rules.h"
#include "shared/wildcard.h"

namespace {

// Two classifiers judge the same name by different rules. An .EXE counts as a ZIP at start but as
// nothing when handed over, while .A01 is invalid at start and ARJ when handed over. An empty name
// opens an empty window only at start.
TEST(CommandLineNames, StartAndHandOverTable) {
  using mgr::HandOverOpen;
  using mgr::StartOpen;
  struct Case {
    const char* name;
    StartOpen at_start;
    HandOverOpen handed_over;
  } cases[] = {
      {"", StartOpen::kEmptyWindow, HandOverOpen::kNothing},
      {"C:\\DATA\\A.ZIP", StartOpen::kZip, HandOverOpen::kZip},
      {"c:\\data\\a.zip", StartOpen::kZip, HandOverOpen::kZip},
      {"C:\\DATA\\SETUP.EXE", StartOpen::kZip, HandOverOpen::kNothing},
      {"C:\\DATA\\README.TXT", StartOpen::kInvalid, HandOverOpen::kNothing},
      {"C:\\DATA\\BACKUP.ARJ", StartOpen::kArj, HandOverOpen::kArj},
      {"C:\\DATA\\BACKUP.A01", StartOpen::kInvalid, HandOverOpen::kArj},
      {"C:\\My Files\\two words.zip", StartOpen::kZip, HandOverOpen::kZip},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.at_start, mgr::ClassifyStartArgument(c.name)) << c.name;
    EXPECT_EQ(c.handed_over, mgr::ClassifyHandedOver(c.name)) << c.name;
  }
}

TEST(CommandLineNames, TailAndFolders) {
  // Blanks around the tail and a pair of quotes are cut, but blanks inside the path stay. A lone
  // quote has no partner and comes back unchanged.
  EXPECT_EQ("C:\\My Files\\a.zip", mgr::ArchiveNameFromTail("C:\\My Files\\a.zip"));
  EXPECT_EQ("C:\\My Files\\a.zip", mgr::ArchiveNameFromTail("  \"C:\\My Files\\a.zip\" "));
  EXPECT_EQ("", mgr::ArchiveNameFromTail("   "));
  EXPECT_EQ("\"", mgr::ArchiveNameFromTail("\""));

  // StartFolder drops the backslash before the file name except at a root, where "C:" alone would
  // mean the drive's current directory. HandOverFolder keeps it in both cases. A bare name gives
  // no value, and "-" makes that differ from any folder expected here.
  EXPECT_EQ("C:\\DATA", mgr::StartFolder("C:\\DATA\\A.ZIP").value_or("-"));
  EXPECT_EQ("C:\\", mgr::StartFolder("C:\\A.ZIP").value_or("-"));
  EXPECT_FALSE(mgr::StartFolder("A.ZIP"));
  EXPECT_EQ("C:\\DATA\\", mgr::HandOverFolder("C:\\DATA\\A.ZIP").value_or("-"));
  EXPECT_EQ("C:\\", mgr::HandOverFolder("C:\\A.ZIP").value_or("-"));
  EXPECT_FALSE(mgr::HandOverFolder("A.ZIP"));
}

TEST(FrameLayout, Table) {
  struct Case {
    const char* label;
    int w, h;
    bool toolbar, drive_bar;
    bool fits;
    mgr::Box mdi;
    // An MDI height is what the bars leave: with both bars the area starts at 28 + 28 + 1 = 57,
    // and 480 - 57 - 21 = 402. The bars need 28 + 28 + 21 = 77, so 70 fails and 77 fits, although
    // the extra 1 then makes the height -1.
    int drive_bar_y;  // -1: not placed
  } cases[] = {
      // toolbar 28 high, list lines 13: the status bar is 21 high.
      {"both bars", 640, 480, true, true, true, {0, 57, 640, 402}, 28},
      {"neither bar", 640, 480, false, false, true, {0, 1, 640, 458}, -1},
      {"drive bar alone sits at the top", 640, 480, false, true, true, {0, 29, 640, 430}, 0},
      {"too low for the bars", 640, 70, true, true, false, {}, -1},
      {"exactly the bars", 640, 77, true, true, true, {0, 57, 640, -1}, 28},
  };
  for (const Case& c : cases) {
    mgr::FrameLayout l = mgr::LayOutFrame(c.w, c.h, c.toolbar, c.drive_bar, 28, 13);
    EXPECT_EQ(c.fits, l.fits) << c.label;
    // A frame that doesn't fit has no expected boxes in its row, so only the flag is compared.
    if (!l.fits) continue;
    EXPECT_EQ(c.mdi, l.mdi) << c.label << ": " << l.mdi.x << "," << l.mdi.y << " " << l.mdi.width << "x" << l.mdi.height;
    EXPECT_EQ(c.drive_bar_y, l.drive_bar ? l.drive_bar->y : -1) << c.label;
    EXPECT_EQ(mgr::Box({0, c.h - 21, c.w, 21}), l.status_bar) << c.label;
  }
}

TEST(StatusPanes, EightHundredWide) {
  // Each box is x, y, width, height. The 15 leaves 3 above and 3 below in a bar 21 high, and the
  // last pane ends at 694 + 100 = 794 of 800.
  mgr::StatusPanes p = mgr::LayOutStatusPanes(800, 21);
  EXPECT_EQ(mgr::Box({3, 3, 223, 15}), p.help);
  EXPECT_EQ(mgr::Box({233, 3, 223, 15}), p.dir);
  EXPECT_EQ(mgr::Box({466, 3, 223, 15}), p.archive);
  EXPECT_EQ(mgr::Box({694, 3, 100, 15}), p.mode);
  EXPECT_EQ("0 Bytes In 0 Files.", mgr::FormatDirTotals("%ld Bytes In %d Files.", 0, 0));
  // Zero sizes must give 0.0, not a division by zero. The ratio is the share saved: 250 left of
  // 1000 gives 75.0, and an archive that grew goes below zero.
  EXPECT_EQ("0 Files at 0.0%", mgr::FormatArchiveTotals("%d Files at %.1f%%", 0, mgr::SavingRatio(0, 0)));
  EXPECT_EQ("3 Files at 75.0%", mgr::FormatArchiveTotals("%d Files at %.1f%%", 3, mgr::SavingRatio(250, 1000)));
  EXPECT_LT(mgr::SavingRatio(1200, 1000), 0.0) << "an archive larger than its members";
  // The first flag puts the text near the middle, the second against the right edge with 4 to
  // spare: 100 - 50 - 4 = 46. With neither, it starts 4 from the left.
  EXPECT_EQ(-21, mgr::PaneTextX(100, 140, true, false)) << "a text wider than its pane starts left of it";
  EXPECT_EQ(46, mgr::PaneTextX(100, 50, false, true));
  EXPECT_EQ(4, mgr::PaneTextX(100, 50, false, false));
}

TEST(Gauge, PercentTextAndBar) {
  struct Case {
    uint32_t pos, max;
    const char* text;
    // Both results round down: 7 of 9 is 77.7 percent, shown as 77, and 7 * 200 / 9 = 155.5 gives
    // 155. A maximum of 0 counts as full. The number is padded to three places so the text keeps
    // its width.
    int bar;  // in an inner area 200 wide
  } cases[] = {
      {50, 200, " 25%", 50}, {0, 200, "  0%", 0}, {1, 0, "100%", 200}, {200, 200, "100%", 200}, {7, 9, " 77%", 155},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, mgr::GaugeText(mgr::GaugePercent(c.pos, c.max))) << c.pos << "/" << c.max;
    EXPECT_EQ(c.bar, mgr::GaugeBarRight(c.pos, c.max, 200)) << c.pos << "/" << c.max;
  }
  // Across, the box is centred: (640 - 300) / 2 = 170. Down, it sits at 60, higher than the
  // halfway 90. A box wider than the screen keeps its negative start, (640 - 700) / 2 = -30.
  EXPECT_EQ(170, mgr::CenterOnScreenPosition(640, 480, 300, 300).x);
  EXPECT_EQ(60, mgr::CenterOnScreenPosition(640, 480, 300, 300).y);
  EXPECT_EQ(-30, mgr::CenterOnScreenPosition(640, 480, 700, 200).x);
}

TEST(ListLines, Fields) {
  // Tabs part the fields: name, short name, length, size, ratio. A field after the name counts
  // only if a tab closes it, so a length needs three tabs and a size four; otherwise numbers read
  // as 0 and the short name has no value.
  const std::string full = "LONG NAME.TXT\tLONGNA~1.TXT\t1234\t567\t45%";
  EXPECT_EQ("LONG NAME.TXT", mgr::GetLineName(full).value_or("-"));
  EXPECT_EQ("LONGNA~1.TXT", mgr::GetLineShortName(full).value_or("-"));
  EXPECT_EQ(1234, mgr::GetLineLength(full));
  EXPECT_EQ(567, mgr::GetLineSize(full));
  EXPECT_EQ(0, mgr::GetLineLength("name\tshort\t123")) << "the third tab must exist";
  EXPECT_EQ(0, mgr::GetLineSize("name\tshort\t123\t45"));
  EXPECT_FALSE(mgr::GetLineShortName("[..]"));
  EXPECT_FALSE(mgr::GetLineName("[-c-]"));
  EXPECT_FALSE(mgr::GetLineShortName("name\tonly one tab"));
  // With no short name to show, the line's own text is displayed.
  EXPECT_EQ("[..]", mgr::LineDisplayName("[..]", true));
  EXPECT_EQ("LONGNA~1.TXT", mgr::LineDisplayName(full, true));
}

TEST(Paths, SplitFileSpecCases) {
  struct Case {
    const char* path;
    // Joined again, the four parts give the path back, with "/" turned into "\\". The directory
    // keeps its closing separator and the extension its dot, and only the last dot splits, so
    // "b.tar.gz" has the base "b.tar".
    const char *drive, *dir, *name, *ext;
  } cases[] = {
      {"C:\\a\\b\\c.txt", "C:", "\\a\\b\\", "c", ".txt"}, {"c:\\name.ext", "c:", "\\", "name", ".ext"},
      {"a/b.tar.gz", "", "a\\", "b.tar", ".gz"},          {"C:dir\\f.txt", "C:", "dir\\", "f", ".txt"},
      {"C:file.txt", "C:", "", "file", ".txt"},            {"C:\\c.txt", "C:", "\\", "c", ".txt"},
      {"noext", "", "", "noext", ""},
  };
  for (const Case& c : cases) {
    tk::FileSpecParts p = tk::SplitFileSpec(c.path);
    EXPECT_EQ(c.drive, p.drive) << c.path;
    EXPECT_EQ(c.dir, p.directory) << c.path;
    EXPECT_EQ(c.name, p.base) << c.path;
    EXPECT_EQ(c.ext, p.extension) << c.path;
  }
}

TEST(Paths, ProgramPathShortPathAndChains) {
  EXPECT_EQ("C:\\TK\\ARJ.EXE", mgr::ProgramPathFrom("C:\\TK\\TK53INTL.EXE", "ARJ.EXE"));
  EXPECT_EQ("C:ARJ.EXE", mgr::ProgramPathFrom("C:TK53INTL.EXE", "ARJ.EXE"));
  // The directory is 3 + 244 + 1 = 248 long, and "ARJ.EXE" would make it 255. That is too long, so
  // "?" takes the name's place.
  std::string deep = "C:\\" + std::string(244, 'd') + "\\TK53INTL.EXE";  // directory part 248 long
  EXPECT_EQ("C:\\" + std::string(244, 'd') + "\\?", mgr::ProgramPathFrom(deep, "ARJ.EXE"));

  // Keys are full long paths; each entry holds the long name, the short name and a directory flag.
  // An empty short name, as for DOS, means the long one is used.
  std::map<std::string, mgr::FoundEntry> fs = {
      {"C:\\Program Files", {"Program Files", "PROGRA~1", true}},
      {"C:\\Program Files\\notes.text", {"notes.text", "NOTES~1.TEX", false}},
      {"C:\\DOS", {"DOS", "", true}},
  };
  mgr::FindFirst find = [&](const std::string& p) -> std::optional<mgr::FoundEntry> {
    auto it = fs.find(p);
    if (it == fs.end()) return std::nullopt;
    return it->second;
  };
  // Each part is looked up by its long path, even after an earlier part was shortened;
  // "C:\\PROGRA~1\\notes.text" would not be found here. A root needs no entry, but one missing
  // folder fails the whole path.
  EXPECT_EQ("C:\\PROGRA~1\\NOTES~1.TEX", mgr::ShortPathOf("C:\\Program Files\\notes.text", find).value_or("-"));
  EXPECT_EQ("C:\\DOS", mgr::ShortPathOf("C:\\DOS", find).value_or("-"));
  EXPECT_EQ("C:\\", mgr::ShortPathOf("C:\\", find).value_or("-"));
  EXPECT_FALSE(mgr::ShortPathOf("C:\\Missing\\notes.text", find));
  EXPECT_FALSE(mgr::ShortPathOf("\\\\server\\share", find));
  EXPECT_FALSE(mgr::ShortPathOf("relative\\x", find));

  using V = std::vector<std::string>;
  // Parents come before children, so the folders can be made in this order. A closing backslash
  // adds no step, and a root has none.
  EXPECT_EQ(V({"C:\\a", "C:\\a\\b", "C:\\a\\b\\c"}), mgr::CreatePathSteps("C:\\a\\b\\c"));
  EXPECT_EQ(V({"C:\\a", "C:\\a\\b"}), mgr::CreatePathSteps("C:\\a\\b\\"));
  EXPECT_EQ(V({"C:\\a"}), mgr::CreatePathSteps("C:\\a"));
  EXPECT_EQ(V(), mgr::CreatePathSteps("C:\\"));
}

TEST(Messages, ComposeAndHistory) {
  EXPECT_EQ(std::string(190, 'm'), mgr::ComposeMessage(std::string(190, 'm'), std::string(20, 'x')));
  EXPECT_EQ("Not found: C:\\A.ZIP", mgr::ComposeMessage("Not found:", "C:\\A.ZIP"));
  // Here 179 + 1 + 20 = 200 characters still fit. One more letter would make 201, and then the
  // second text is left out whole, not cut.
  EXPECT_EQ(std::string(179, 'm') + " " + std::string(20, 'x'), mgr::ComposeMessage(std::string(179, 'm'), std::string(20, 'x')));
  EXPECT_EQ(std::string(180, 'm'), mgr::ComposeMessage(std::string(180, 'm'), std::string(20, 'x')));

  EXPECT_EQ("C:\\DATA", mgr::HistorySelection({"A:\\", "C:\\DATA", "D:\\"}));
  EXPECT_EQ("a:\\x", mgr::HistorySelection({"a:\\x", "B:\\"}));
  EXPECT_EQ("", mgr::HistorySelection({"A:\\", "", "C:\\"}));
}

TEST(DropBlock, EightBitAndWideNames) {
  std::vector<uint8_t> b = mgr::NewDropFiles(10, -2, false, false);
  // An empty block is a 20-byte header and one closing zero. Each name adds its length and its own
  // zero, 8 + 1 and 10 + 1, and the closing zero stays last.
  EXPECT_EQ(21u, b.size());
  mgr::AddDropFile(&b, "C:\\A.TXT");
  mgr::AddDropFile(&b, "C:\\B C.TXT");
  EXPECT_EQ(20u + 9 + 11 + 1, b.size());
  EXPECT_EQ(std::vector<std::string>({"C:\\A.TXT", "C:\\B C.TXT"}), mgr::DropFileNames(b));
  // The header follows the Windows DROPFILES layout: byte 0 starts the offset of the names, and
  // byte 8 the y position, where -2 has the low byte 0xfe.
  EXPECT_EQ(20, b[0]);
  EXPECT_EQ(0xfe, b[8]);

  std::vector<uint8_t> w = mgr::NewDropFiles(0, 0, true, true);
  EXPECT_EQ(22u, w.size());
  mgr::AddDropFile(&w, "X");
  // Wide characters take two bytes: "X" is 2, and its own zero and the closing one make 4.
  EXPECT_EQ(20u + 2 * 1 + 4, w.size());
  EXPECT_EQ(std::vector<std::string>({"X"}), mgr::DropFileNames(w));
  EXPECT_EQ(1, w[12]);
}

}  // namespace
