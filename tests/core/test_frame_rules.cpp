// test_frame_rules.cpp -- the frame's plain rules: menu help, drive kinds and focus steps, page
// arithmetic, the printer entry, and the command lines of the user's and the mail programs.
#include <gtest/gtest.h>

#include "manager/frame/core/frame_rules.h"

namespace {

// Runs the frame's helper functions over tables of inputs and compares the answers with those in
// the rows, without opening a window or a printer. The tests share no state, since their tables
// are local, so they can run in any order. Helpers that may refuse return an optional: an empty
// one stands for an id without help, a page that can't be laid out or a program name that can't be
// quoted.
TEST(MenuHelp, ManagerAndExpressTwinsKeepTheirOwnContexts) {
  struct Case {
    unsigned id;
    int string_id;  // 0: no entry
    uint32_t context;
  } cases[] = {
      {900, 2001, 7016},  {4000, 2001, 7043}, {906, 2019, 2003},  {4004, 2019, 2003}, {910, 2023, 7019},
      {973, 2023, 7061},  {4007, 2023, 7047}, {986, 2038, 7031},  {985, 2039, 7031},  {1000, 2056, 7084},
      {4031, 2056, 7084}, {4032, 2057, 7083}, {952, 2012, 2003},  {4041, 2012, 2003}, {1052, 2080, 7087},
      {4044, 0, 0},       {6000, 0, 0},       {1053, 0, 0},       {4039, 0, 0},       {5100, 0, 0},
      {0, 0, 0},          {999, 0, 0},        {936, 0, 0},        {961, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<mgr::MenuHelp> h = mgr::FindMenuHelp(c.id);
    if (!c.string_id) {
      EXPECT_FALSE(h) << c.id;
      continue;
    }
    ASSERT_TRUE(h) << c.id;
    EXPECT_EQ(c.string_id, h->string_id) << c.id;
    EXPECT_EQ(c.context, h->context) << c.id;
  }
}

TEST(DriveBar, KindsAndTheirBitmaps) {
  using namespace mgr;
  struct Case {
    int type;
    char letter;
    long net_error;
    const char* label;
    int kind;
    const char* bitmap;
  } cases[] = {
      {kTypeRemovable, 'A', 0, "", kDriveFloppy, "floppy"},
      {kTypeRemovable, 'b', 0, "", kDriveFloppy, "floppy"},
      {kTypeRemovable, 'E', 0, "", kDriveHard, "harddrive"},
      {kTypeFixed, 'C', 0, "", kDriveHard, "harddrive"},
      {kTypeRemote, 'N', 0, "", kDriveNetwork, "netdrv"},
      {kTypeRemote, 'N', 59, "", kDriveNetDisabled, "netdisabled"},
      {kTypeRemote, 'N', 1222, "", kDriveNetwork, "netdrv"},
      {kTypeCdrom, 'D', 0, "", kDriveCdrom, "cdrom"},
      {kTypeRamDisk, 'R', 0, "MS-RAMDRIVE", kDriveRam, "ramdrive"},
      {kTypeRamDisk, 'R', 0, "RAM.DISK", kDriveRam, "ramdrive"},
      {kTypeRamDisk, 'R', 0, "ramdrive", kDriveHard, "harddrive"},
      {kTypeRamDisk, 'R', 0, "SCRATCH", kDriveHard, "harddrive"},
      {kTypeUnknown, 'X', 0, "", kDriveHard, "harddrive"},
      {kTypeNoRoot, 'X', 0, "", kDriveHard, "harddrive"},
  };
  for (const Case& c : cases) {
    // The letter matters for removable drives: A and b are floppies, E is a hard drive. On a
    // remote drive error 59 means disabled, while 1222 keeps the plain network kind. A RAM disk is
    // known by its label, and lower-case ramdrive does not match.
    int kind = DriveKindFor(c.type, c.letter, c.net_error, c.label);
    EXPECT_EQ(c.kind, kind) << c.type << c.letter << c.label;
    EXPECT_STREQ(c.bitmap, DriveBitmapName(kind)) << kind;
  }
  EXPECT_STREQ("harddrive", DriveBitmapName(17));
}

TEST(DriveBar, FocusStepsAndCommandIds) {
  struct Case {
    int index, count;
    bool right;
    int to;
  } cases[] = {
      {2, 3, true, 1}, {0, 3, true, 1}, {1, 2, true, 1}, {0, 2, true, 1}, {0, 3, false, 1},
      {2, 3, false, 1}, {0, 1, true, 0}, {0, 1, false, 0}, {1, 2, false, 0},
  };
  // A step off either end lands on index 1: from 2 of 3 to the right, and from 0 of 3 to the left.
  // With a single drive the focus stays at 0.
  for (const Case& c : cases)
    EXPECT_EQ(c.to, mgr::NextDriveFocus(c.index, c.count, c.right)) << c.index << "/" << c.count << c.right;
  EXPECT_EQ(100, mgr::DriveCommandId('A'));
  EXPECT_EQ(103, mgr::DriveCommandId('d'));
  EXPECT_EQ(125, mgr::DriveCommandId('Z'));
  // '[' comes right after 'Z' in ASCII, so this catches a range check that is one too wide.
  EXPECT_EQ(0, mgr::DriveCommandId('['));
}

TEST(Printing, PageMetricsAndPages) {
  // Across, 2400 / 25 gives 96 characters. Down, a line takes 50 + 4 = 54 units, and 3168 / 54 =
  // 58.67 is cut to 58 whole lines.
  std::optional<mgr::PageMetrics> m = mgr::ComputePageMetrics(2400, 3168, 25, 50, 4);
  ASSERT_TRUE(m);
  EXPECT_EQ(25, m->char_width);
  EXPECT_EQ(54, m->line_height);
  EXPECT_EQ(96, m->chars_per_line);
  EXPECT_EQ(58, m->lines_per_page);
  EXPECT_FALSE(mgr::ComputePageMetrics(2400, 3168, 0, 50, 4)) << "no width: no layout, not a division by zero";
  EXPECT_FALSE(mgr::ComputePageMetrics(2400, 3168, 25, 0, 0));

  struct Case {
    int64_t lines;
    int32_t per_page, pages;
  } pages[] = {{0, 58, 1}, {1, 58, 1}, {58, 58, 1}, {59, 58, 2}, {116, 58, 2}, {117, 58, 3}, {10, 0, 1}};
  // Pages round up, so 117 lines at 58 a page need 3. No lines still make one page, and a page
  // size of 0 gives 1 instead of a division by zero.
  for (const Case& c : pages) EXPECT_EQ(c.pages, mgr::PagesFor(c.lines, c.per_page)) << c.lines << "/" << c.per_page;
  EXPECT_EQ(0, mgr::LineTop(0, 54));
  EXPECT_EQ(162, mgr::LineTop(3, 54));
}

TEST(Printing, DeviceEntrySplitsAtTheFirstTwoCommas) {
  struct Case {
    const char* text;
    const char* device;
    const char* driver;
    const char* port;
  } cases[] = {
      {"HP LaserJet,HPPCL5MS,LPT1:", "HP LaserJet", "HPPCL5MS", "LPT1:"},
      {"HP LaserJet, HPPCL5MS,  LPT1:", "HP LaserJet", "HPPCL5MS", "LPT1:"},
      {"Generic,winspool", "Generic", "winspool", ""},
      {"Lonely", "Lonely", "", ""},
      {"", "", "", ""},
      {"A,B,C,D", "A", "B", "C,D"},
  };
  // Blanks after a comma are dropped, absent parts come back empty, and a third comma stays in the
  // port: A,B,C,D gives the port C,D.
  for (const Case& c : cases) {
    mgr::PrinterEntry e = mgr::SplitDeviceEntry(c.text);
    EXPECT_EQ(c.device, e.device) << c.text;
    EXPECT_EQ(c.driver, e.driver) << c.text;
    EXPECT_EQ(c.port, e.port) << c.text;
  }
}

TEST(CommandLines, TheProgramStaysOneArgument) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* line;  // nullptr: refused
  } cases[] = {
      {"C:\\TOOLS\\EDIT.EXE", "-a readme.txt", "C:\\TOOLS\\EDIT.EXE -a readme.txt"},
      {"C:\\My Tools\\edit.exe", "-a", "\"C:\\My Tools\\edit.exe\" -a"},
      {"\"C:\\My Tools\\edit.exe\"", "", "\"C:\\My Tools\\edit.exe\" "},
      {"", "readme.txt", " readme.txt"},
      {"C:\\odd\"name.exe", "x", nullptr},
      {"C:\\tab\there.exe", "", "\"C:\\tab\there.exe\" "},
  };
  for (const Case& c : cases) {
    // A space or tab in the program gets it quoted, unless it already is. A quote in the middle is
    // refused, because it would end the quoted word early. One blank follows the program even when
    // there are no arguments.
    std::optional<std::string> line = mgr::UserCommandLine(c.program, c.arguments);
    if (!c.line) {
      EXPECT_FALSE(line) << c.program;
    } else {
      ASSERT_TRUE(line) << c.program;
      EXPECT_EQ(c.line, *line) << c.program;
    }
  }
}

TEST(CommandLines, MailProgramFromTheOpenCommand) {
  struct Case {
    const char* command;
    const char* program;
  } cases[] = {
      {"C:\\EXCHANGE\\EXCHNG32.EXE /s %1", "C:\\EXCHANGE\\EXCHNG32.EXE"},
      {"C:\\Program Files\\Mail\\mailer.exe %1", "\"C:\\Program Files\\Mail\\mailer.exe\""},
      {"\"C:\\Program Files\\Mail\\mailer.exe\" /open \"%1\"", "\"C:\\Program Files\\Mail\\mailer.exe\""},
      {"MAILER", "MAILER"},
      {"", ""},
  };
  // The blank inside Program Files does not end an unquoted program, but the one before /s or %1
  // does. A path with blanks comes back quoted, ready for a command line.
  for (const Case& c : cases) EXPECT_EQ(c.program, mgr::MailProgramFromOpenCommand(c.command)) << c.command;
}

}  // namespace
