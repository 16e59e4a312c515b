// test_windows_archive.cpp -- archive windows in the in-process manager: every ZIP and ARJ
// fixture listed one line per member, streamed members, comment lines, the directory list, the
// layout and splitter rules, the columns, the window limit, and the slot freed on close.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "manager/core/list_lines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// A pilot step that was never used fails the test just as an unexpected problem does, so a message
// that should have appeared but did not is caught. Steps added later through Add count as well.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

// Copies the list box text line by line. LB_GETTEXTLEN does not count the terminating null, hence
// the extra byte in each buffer. On an error LB_GETCOUNT gives -1, and the result is then empty.
std::vector<std::string> Lines(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::vector<char> buf(SendMessageA(list, LB_GETTEXTLEN, i, 0) + 1, 0);
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
    out.push_back(buf.data());
  }
  return out;
}

// Keeps the member lines only: lines starting with '>' are comments. Where GetLineName finds no
// name, the whole line stands in, so an odd line shows up in a comparison instead of vanishing.
std::vector<std::string> MemberNames(HWND list) {
  std::vector<std::string> names;
  for (const std::string& l : Lines(list))
    if (!l.empty() && l[0] != '>') names.push_back(mgr::GetLineName(l).value_or(l));
  return names;
}

// Turns the -1 that OpenArchiveWindow gives on refusal into nullptr, so that callers can use
// ASSERT_TRUE. The handle is taken before the messages are pumped: a window that closes itself
// while pumping still comes back non-null, which is why the tests of failed reading count the
// slots in use instead.
HWND Open(const std::string& path, int kind) {
  char buf[300];
  lstrcpynA(buf, path.c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kind, "*.*", "*.*");
  Pump(20);
  return w == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)) ? nullptr : w;
}

// Goes through the MDI client and not through SC_CLOSE, the path on which the rule about the last
// window is tested.
void DestroyArchiveWindow(HWND w) {
  SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  Pump(10);
}

TEST(ArchiveWindows, EveryFixtureListsItsMembers) {
  pilot::Pilot p;
  Manager m("windows fixtures");
  std::ifstream exp(TK_LISTING_EXPECTATIONS);
  ASSERT_TRUE(exp) << TK_LISTING_EXPECTATIONS;
  std::string row, rel;
  std::vector<std::string> want;
  int archives = 0;
  // Checks the group collected so far. It runs when the next "archive" row arrives, so on the
  // first such row rel is still empty and there is nothing to check.
  auto check = [&] {
    if (rel.empty()) return;
    std::string path = std::string(TK_FIXTURES_DIR) + "\\" + rel;
    // The length test keeps substr in range: "A.ARJ" has 5 characters and is compared from index
    // 1.
    bool arj = rel.size() > 4 && lstrcmpiA(rel.substr(rel.size() - 4).c_str(), ".ARJ") == 0;
    HWND w = Open(path, arj ? kListArj : kListZip);
    ASSERT_TRUE(w) << path;
    ArchiveWindowSlot* slot = SlotOf(w);
    ASSERT_TRUE(slot) << path;
    EXPECT_EQ(want, MemberNames(slot->ArchiveList)) << path;
    // The window's own count must equal the number of "member" rows, so comment lines are not part
    // of it.
    EXPECT_EQ(static_cast<LONG>(want.size()), GetWindowLongA(w, kLongMemberCount)) << path;
    EXPECT_EQ(path, WindowText(w));
    DestroyArchiveWindow(w);
    ++archives;
    want.clear();
  };
  while (std::getline(exp, row)) {
    std::stringstream ss(row);
    std::vector<std::string> f;
    std::string x;
    while (std::getline(ss, x, '\t')) f.push_back(x);
    // Rows are split at tabs; a row of another kind, or one without a second field, is passed
    // over.
    if (f.size() >= 2 && f[0] == "archive") {
      check();
      rel = f[1];
    } else if (f.size() >= 2 && f[0] == "member") {
      want.push_back(f[1]);
    }
  }
  // No "archive" row follows the last group, so it needs its own call.
  check();
  // Without a lower bound, an empty expectations file would pass with nothing compared.
  EXPECT_GE(archives, 20);
  EXPECT_PILOT_CLEAN(p);
}

TEST(ArchiveWindows, StreamedMembersCommentsAndDamage) {
  // This answer is for EMPTY.ZIP further down; streamed.zip must open without raising the message.
  pilot::Pilot p({pilot::Press("Tamrik", "may be damaged", IDOK)});
  Manager m("windows streamed");
  HWND w = Open(std::string(TK_WINDOW_ARCHIVES) + "\\streamed.zip", kListZip);
  ASSERT_TRUE(w);
  EXPECT_EQ(std::vector<std::string>({"streamed0.txt", "streamed1.txt", "streamed2.txt"}), MemberNames(SlotOf(w)->ArchiveList))
      << "data descriptors are no damage";

  HWND f = Open(std::string(TK_WINDOW_ARCHIVES) + "\\folders.zip", kListZip);
  ASSERT_TRUE(f);
  // Comment lines share the list with members, so a line's index is not a member's number: here 0
  // and 2 are comments, 1 and 3 members.
  std::vector<std::string> lines = Lines(SlotOf(f)->ArchiveList);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(0u, lines[0].find("> Title Comment: ")) << lines[0];
  EXPECT_EQ("docs\\readme.txt\tdocs\\readme.txt\t8\t8\t00%\t05-06-01\t 6:07p", lines[1]);
  EXPECT_EQ(0u, lines[2].find("> File Comment: ")) << lines[2];
  EXPECT_EQ("docs\\sub\\a.txt\tdocs\\sub\\a.txt\t1\t1\t00%\t12-31-99\t12:05a", lines[3]);

  // The zero-byte file is damaged: the message, and the window goes.
  int before = ArchiveWindowsInUse();
  Open(std::string(TK_FIXTURES_DIR) + "\\zip\\other\\EMPTY.ZIP", kListZip);
  // Open pumps only briefly; the message has to be answered and the window closed before the slots
  // are counted again.
  Pump(100);
  EXPECT_EQ(before, ArchiveWindowsInUse()) << "a window whose reading failed closes itself";
  // A ZIP64 archive is not damaged: its own message, and the window goes too.
  const std::string zip64 = std::string(TK_WINDOW_ARCHIVES) + "\\zip64.zip";
  p.Add(pilot::Press("Tamrik", "Can't read " + zip64 + ":\nit is a ZIP64 archive", IDOK));
  Open(zip64, kListZip);
  Pump(100);
  EXPECT_EQ(before, ArchiveWindowsInUse());
  EXPECT_PILOT_CLEAN(p);
}

// A comment line's offset and length read the comment from the archive file; a bare line feed
// becomes a line of its own.
TEST(ArchiveWindows, ArchiveCommentReadsTheCommentFromTheFile) {
  pilot::Pilot p;
  Manager m("windows comment");
  HWND f = Open(std::string(TK_WINDOW_ARCHIVES) + "\\folders.zip", kListZip);
  ASSERT_TRUE(f);
  // ShowArchiveComment is passed only the frame, so the archive window is set through this global
  // first.
  ActiveArchiveWindow = f;
  HWND list = SlotOf(f)->ArchiveList;
  // Selects one line, runs the comment dialog and returns the text it showed. LB_SETSEL works on
  // multiple-selection lists and LB_SETCURSEL on single-selection ones, so the pair covers either
  // style.
  auto shown = [&](int line) {
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, line);
    SendMessageA(list, LB_SETCURSEL, line, 0);
    std::string text;
    pilot::Step ok = pilot::Press("Read Archive Comment", "Archive File Comment", IDOK);
    // The text must be read while the dialog is still open, before OK is pressed. Capturing the
    // local by reference works because ShowArchiveComment returns before the lambda does.
    ok.before = [&text] {
      char buf[300] = "";
      GetDlgItemTextA(FindWindowA("#32770", "Read Archive Comment"), IDC_COMMENT_TEXT, buf, sizeof buf);
      text = buf;
    };
    p.Add(ok);
    EXPECT_EQ(IDOK, ShowArchiveComment(FrameWindow)) << line;
    return text;
  };
  EXPECT_EQ("folders archive\r\nsecond line", shown(0));
  EXPECT_EQ("about the docs", shown(2));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ArchiveWindows, DirectoryListLayoutAndClose) {
  pilot::Pilot p;
  Manager m("windows dirlist");
  std::string dir = testutil::ScratchDir("windows dirlist data");
  CreateDirectoryA((dir + "\\Sub Folder").c_str(), nullptr);
  testutil::WriteFile(dir + "\\b.txt", "12345");
  testutil::WriteFile(dir + "\\A.TXT", "1");
  testutil::WriteFile(dir + "\\c.zip", "");
  testutil::SetLocalWriteTime(dir + "\\b.txt", 1996, 7, 15, 0, 5, 0);
  // The window is opened without a path and takes its folder from the process, so this must come
  // before Open.
  SetCurrentDirectoryA(dir.c_str());
  HWND w = Open("", kListZip);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_TRUE(slot);
  EXPECT_EQ(dir, slot->CurrentDirectory);
  std::vector<std::string> lines = Lines(slot->DirectoryList);
  ASSERT_GE(lines.size(), 6u);
  // The number of drives depends on the machine, so the drive lines are counted and everything
  // after them is addressed relative to first_dir.
  size_t first_dir = 0;
  while (first_dir < lines.size() && lines[first_dir].compare(0, 2, "[-") == 0) ++first_dir;
  EXPECT_GT(first_dir, 0u) << "drives first";
  // The five are the parent folder, Sub Folder, A.TXT, b.txt and c.zip.
  ASSERT_EQ(first_dir + 5, lines.size());
  EXPECT_EQ("[..]\t[..]\t", lines[first_dir]);
  EXPECT_EQ(0u, lines[first_dir + 1].find("[Sub Folder]\t["));
  EXPECT_EQ(0u, lines[first_dir + 2].find("A.TXT\t"));
  EXPECT_EQ(0u, lines[first_dir + 3].find("b.txt\t"));
  // Five past midnight is 00:05a here, with a four-digit year, while the archive list writes that
  // hour as 12:05a.
  EXPECT_NE(std::string::npos, lines[first_dir + 3].find("\t5\t07/15/1996\t00:05a")) << lines[first_dir + 3];
  EXPECT_EQ(0u, lines[first_dir + 4].find("c.zip\t"));
  EXPECT_EQ(static_cast<int32_t>(lines.size()), slot->DirEntryCount);
  // 5 bytes of b.txt, 1 of A.TXT and 0 of c.zip; folders and drives add nothing.
  EXPECT_EQ(6, slot->DirByteTotal);
  EXPECT_EQ(dir, WindowText(slot->DirectoryHeader));

  // Masks with blanks after the semicolons; folders only when they match.
  lstrcpynA(slot->DirMask, "*.zip; *.TXT", kPathField);
  RefreshDirList(slot);
  std::vector<std::string> masked = Lines(slot->DirectoryList);
  EXPECT_EQ(first_dir + 3, masked.size()) << "drives, A.TXT, b.txt, c.zip; no folders";

  // Layout: the splitter rules on a restored window.
  ShowWindow(w, SW_RESTORE);
  // A splitter of 0 gives the default of 280. 100 and 129 both become 125 while 130 stays, so the
  // threshold is not the value it falls back to. 500 is too far right for a width of 400 and
  // becomes 200.
  struct {
    int splitter, width, want;
  } cases[] = {{0, 600, 280}, {100, 600, 125}, {129, 600, 125}, {130, 600, 130}, {500, 400, 200}};
  for (const auto& c : cases) {
    // The layout writes the corrected position back into this field, so it has to be set afresh
    // for each case.
    slot->SplitterX = c.splitter;
    SendMessageA(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, 300));
    EXPECT_EQ(c.want, slot->SplitterX) << c.splitter << " in " << c.width;
    EXPECT_EQ(c.want, ChildRect(slot->DirectoryList).right - ChildRect(slot->DirectoryList).left);
    // The splitter takes 6 pixels: with a directory list 130 wide, the archive list starts at 136.
    EXPECT_EQ(c.want + 6, ChildRect(slot->ArchiveList).left);
    int row = static_cast<int>(SendMessageA(slot->DirectoryList, LB_GETITEMHEIGHT, 0, 0));
    int height = ChildRect(slot->DirectoryList).bottom - ChildRect(slot->DirectoryList).top;
    EXPECT_EQ(0, height % row) << "whole lines";
  }

  // The last window cannot be closed by the user; with two it can, and the slot is freed.
  int index = static_cast<int>(slot - WindowSlots);
  // The rule applies only when w is alone, so any other window is destroyed first.
  while (ArchiveWindowsInUse() > 1)
    for (int i = 0; i < kMaxWindows; ++i)
      if (WindowSlots[i].InUse && WindowSlots[i].ChildWindow != w) DestroyArchiveWindow(WindowSlots[i].ChildWindow);
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump(20);
  EXPECT_TRUE(IsWindow(w)) << "the last archive window stays";
  HWND second = Open("", kListZip);
  ASSERT_TRUE(second);
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump(50);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(0, WindowSlots[index].InUse);
  EXPECT_PILOT_CLEAN(p);
}

TEST(ArchiveWindows, ColumnsWidenWithLinesAndNarrowAfterEmptying) {
  pilot::Pilot p;
  Manager m("windows columns");
  HWND w = Open("", kListZip);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  HWND list = slot->ArchiveList;
  // The columns are measured as lines arrive, so adding a line by message is enough to update
  // them.
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A\tA\t1\t1\t00%\t01-01-96\t 1:00a"));
  int short_name = slot->ZipColumns[0];
  int short_extent = ListExtentOf(list);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("AB"));
  EXPECT_EQ(short_name, slot->ZipColumns[0]) << "names under 3 characters measure as wwwwwwww.www";
  // 60 capitals are far wider than the least width for names, so the first column has to grow.
  std::string wide = std::string(60, 'W') + "\t" + std::string(60, 'W') + "\t1\t1\t00%\t01-01-96\t 1:00a";
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  EXPECT_GT(slot->ZipColumns[0], short_name);
  EXPECT_GT(ListExtentOf(list), short_extent);
  EXPECT_LT(slot->ZipColumns[0], slot->ZipColumns[1]);
  EXPECT_LT(slot->ZipColumns[3], slot->ZipColumns[4]);
  // Emptying must also forget the widest line; otherwise the short line added next would keep the
  // wide columns.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, ListExtentOf(list));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A\tA\t1\t1\t00%\t01-01-96\t 1:00a"));
  EXPECT_EQ(short_name, slot->ZipColumns[0]) << "emptied, the columns start again";
  EXPECT_PILOT_CLEAN(p);
}

TEST(ArchiveWindows, ThirtyTwoWindowsAndTheThirtyThirdRefused) {
  pilot::Pilot p({pilot::Press("Tamrik", "The maximum window limit is: 32.", IDOK),
                  pilot::Press("Tamrik", "Requested archive file is already open!", IDOK)});
  Manager m("windows limit");
  // The zip is opened when five windows are in use, the others without a path. The assertion
  // inside the loop also ends it if an opening fails, since the count would then stop rising.
  std::string zip = std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP";
  while (ArchiveWindowsInUse() < kMaxWindows) ASSERT_TRUE(Open(ArchiveWindowsInUse() == 5 ? zip : "", kListZip));
  EXPECT_EQ(nullptr, Open("", kListZip));
  EXPECT_EQ(kMaxWindows, ArchiveWindowsInUse());
  // Frees one slot, so that the next refusal cannot come from the window limit. A window without a
  // path is chosen, because the one holding the zip must stay open for the duplicate test.
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowSlots[i].InUse && !WindowSlots[i].ArchivePath[0]) {
      DestroyArchiveWindow(WindowSlots[i].ChildWindow);
      break;
    }
  std::string other_case = zip;
  for (char& c : other_case) c = static_cast<char>(tolower(c));
  EXPECT_EQ(nullptr, Open(other_case, kListZip)) << "the same archive in another case";
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
