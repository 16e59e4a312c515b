// test_lists_files.cpp -- the lists' file work in the in-process manager: drops between
// directory lists that copy and move whole files, the copier's same-file, overwrite, full-drive
// and read-error roads, DeleteTree and the delete drop, a stale menu Move, a drag out onto
// another program, the double-click actions and the listing report of a ZIP and an ARJ fixture.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "manager/common/free_space.h"
#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/frame/drive_bar.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"
#include "write_seam.h"

namespace {

using namespace manager_test;

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Select(HWND list, const std::vector<std::string>& names) {
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (const std::string& n : names) {
    int i = IndexOf(list, n);
    ASSERT_GE(i, 0) << n;
    SendMessageA(list, LB_SETSEL, TRUE, i);
  }
}

std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 31 + (i >> 7));
  return s;
}

LRESULT Drop(HWND source_list, HWND target, int mode) {
  DragMode = mode;
  DropRecord r = {source_list, target};
  LRESULT result = DispatchDrop(GetParent(source_list), kListDropMessage, 0, &r);
  Pump(50);
  return result;
}

// The frame on the screen above other programs' windows, and two archive windows side by
// side in it, the left one active: every point a drag aims at is ours.
void SideBySide(const Manager& m, HWND left, HWND right) {
  SetWindowPos(m.frame(), HWND_TOPMOST, 0, 0, 1000, 720, 0);
  Pump(50);
  RECT client;
  GetClientRect(MdiClientWindow, &client);
  MoveWindow(left, 0, 0, client.right / 2, client.bottom, TRUE);
  MoveWindow(right, client.right / 2, 0, client.right / 2, client.bottom, TRUE);
  Pump(50);
  Activate(left);
}

// Two archive windows on these folders (the right one on an archive, when named), side by
// side; null windows when the manager opened none.
struct Pair {
  HWND left = nullptr, right = nullptr;
  ArchiveWindowSlot *l = nullptr, *r = nullptr;
};
Pair OpenSideBySide(const Manager& m, const std::string& left, const std::string& right,
                    const std::string& right_archive = "", int right_kind = kListZip) {
  Pair w;
  w.right = OpenIn(right, right_archive, right_kind);
  w.left = OpenIn(left);
  if (!w.left || !w.right) return w;
  SideBySide(m, w.left, w.right);
  w.l = SlotOf(w.left);
  w.r = SlotOf(w.right);
  return w;
}

// A plain drag as the mouse makes it: the button goes down on the line of name (which selects
// it alone), the pointer moves, and the button comes up over the middle of target.
void ScreenDrag(HWND source, const std::string& name, HWND target) {
  int row = IndexOf(source, name);
  ASSERT_GE(row, 0) << name;
  SendMessageA(source, LB_SETTOPINDEX, row, 0);
  RECT item;
  ASSERT_NE(LB_ERR, SendMessageA(source, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)));
  POINT down = {item.left + 5, (item.top + item.bottom) / 2};
  RECT r;
  GetWindowRect(target, &r);
  POINT over = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Other test programs share the display: a window of theirs may lie over the point for a while.
  const bool topmost = (GetWindowLongA(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  for (int tries = 0; tries < 200 && WindowFromPoint(over) != target; ++tries) {
    if (topmost) SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(50);
  }
  ASSERT_EQ(target, WindowFromPoint(over)) << "the target lies open on the screen";
  ScreenToClient(source, &over);
  SendMessageA(source, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  SendMessageA(source, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
  SendMessageA(source, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  Pump(50);
}

using testutil::FilesIn;

// The Copying dialog, left to close itself as often as it comes.
pilot::Step LeaveCopying() {
  pilot::Step s = pilot::Leave("Copying Files");
  s.repeat = true;
  return s;
}

// Waits for a file to arrive (a copy runs from its dialog's timer).
void WaitFor(const std::string& path) {
  for (int i = 0; i < 200 && !Exists(path); ++i) Pump(25);
  Pump(50);
}

TEST(ListsFiles, DropsCopyAndMoveWholeFiles) {
  pilot::Step moving = pilot::Leave("Moving Files");
  moving.repeat = true;
  pilot::Pilot p({pilot::Leave("Copying Files"), moving, pilot::Press("Tamrik", "Insufficient disk space", IDOK)});
  p.Add(pilot::Press("Tamrik", "You can copy and move files only", IDOK));
  Manager m("lists drops");
  ConfirmFlags = 0;
  std::string a = testutil::ScratchDir("lists drops a"), b = testutil::ScratchDir("lists drops b");
  const std::string big = Bytes(200000, 3), small = Bytes(777, 9);
  testutil::WriteFile(a + "\\big.bin", big);
  testutil::WriteFile(a + "\\small.txt", small);
  testutil::WriteFile(a + "\\stay.txt", "stay");
  CreateDirectoryA((a + "\\sub").c_str(), nullptr);
  HWND wb = OpenIn(b);
  HWND wa = OpenIn(a);
  ASSERT_TRUE(wa && wb);
  Activate(wa);
  ArchiveWindowSlot* sa = SlotOf(wa);
  ArchiveWindowSlot* sb = SlotOf(wb);

  Select(sa->DirectoryList, {"big.bin", "small.txt"});
  EXPECT_EQ(1, Drop(sa->DirectoryList, sb->DirectoryList, mgr::kDragCopy));
  EXPECT_TRUE(big == testutil::ReadFile(b + "\\big.bin"));
  EXPECT_TRUE(small == testutil::ReadFile(b + "\\small.txt"));
  EXPECT_TRUE(Exists(a + "\\big.bin")) << "a copy keeps its source";
  EXPECT_GE(IndexOf(sb->DirectoryList, "big.bin"), 0) << "the target list is refreshed";
  EXPECT_EQ(mgr::kDragCopy, DragMode);

  // A move: the copies whole, then the sources gone.
  DeleteFileA((b + "\\big.bin").c_str());
  RefreshDirList(sa);
  Select(sa->DirectoryList, {"big.bin"});
  EXPECT_EQ(1, Drop(sa->DirectoryList, sb->DirectoryList, mgr::kDragMove));
  EXPECT_TRUE(big == testutil::ReadFile(b + "\\big.bin"));
  EXPECT_FALSE(Exists(a + "\\big.bin"));
  EXPECT_EQ(mgr::kDragCopy, DragMode) << "the mode goes back to copy after a drop";
  // A source that cannot be deleted stays, and the move says so rather than end as a copy.
  testutil::WriteFile(a + "\\fixed.txt", "fixed");
  SetFileAttributesA((a + "\\fixed.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  RefreshDirList(sa);
  Select(sa->DirectoryList, {"fixed.txt"});
  p.Add(pilot::Press("Tamrik", "Couldn't Move " + a + "\\fixed.txt", IDOK));
  Drop(sa->DirectoryList, sb->DirectoryList, mgr::kDragMove);
  SetFileAttributesA((a + "\\fixed.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("fixed", testutil::ReadFile(a + "\\fixed.txt"));
  EXPECT_EQ("fixed", testutil::ReadFile(b + "\\fixed.txt"));

  // A full target drive: nothing copied.
  RefreshDirList(sa);
  SetOperationFreeBytesForTests([](char) -> uint64_t { return 100; });
  Select(sa->DirectoryList, {"small.txt"});
  DeleteFileA((b + "\\small.txt").c_str());
  Drop(sa->DirectoryList, sb->DirectoryList, mgr::kDragCopy);
  SetOperationFreeBytesForTests(nullptr);
  EXPECT_FALSE(Exists(b + "\\small.txt"));

  // Directories are not copied by a drop.
  RefreshDirList(sa);
  Select(sa->DirectoryList, {"[sub]"});
  Drop(sa->DirectoryList, sb->DirectoryList, mgr::kDragCopy);
  EXPECT_FALSE(Exists(b + "\\sub"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ListsFiles, MenuMoveCarriesTheChosenFilesAndADriveDropTheConfirmedFolder) {
  pilot::Pilot p({pilot::Leave("Moving Files"), pilot::Leave("Copying Files")});
  Manager m("lists menu move");
  ConfirmFlags = 0;
  std::string a = testutil::ScratchDir("lists menu a"), b = testutil::ScratchDir("lists menu b");
  std::string decoy = testutil::ScratchDir("lists menu decoy");
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) testutil::WriteFile(a + "\\" + n, n);
  Pair w = OpenSideBySide(m, a, b);
  ASSERT_TRUE(w.left && w.right);
  HWND wa = w.left;
  ArchiveWindowSlot *sa = w.l, *sb = w.r;

  // Move from the menu, then a click on the other list. The source list holds the capture: the
  // click comes to it, at the point over the target, and must not change what is selected there.
  Select(sa->DirectoryList, {"two.txt", "three.txt"});
  sa->LastFocusedList = sa->DirectoryList;
  MoveFilesCommand(FrameWindow, WM_COMMAND, CMD_MOVE_TO_ARCHIVE, 0);
  RECT r;
  GetWindowRect(sb->DirectoryList, &r);
  POINT over = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_EQ(sb->DirectoryList, WindowFromPoint(over)) << "the target list lies open on the screen";
  POINT at = over;
  ScreenToClient(sa->DirectoryList, &at);
  SendMessageA(sa->DirectoryList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  // The click ending the menu drag leaves the chosen lines chosen, and no other.
  EXPECT_EQ(0, SendMessageA(sa->DirectoryList, LB_GETSEL, IndexOf(sa->DirectoryList, "one.txt"), 0));
  EXPECT_GT(SendMessageA(sa->DirectoryList, LB_GETSEL, IndexOf(sa->DirectoryList, "two.txt"), 0), 0);
  EXPECT_GT(SendMessageA(sa->DirectoryList, LB_GETSEL, IndexOf(sa->DirectoryList, "three.txt"), 0), 0);
  SendMessageA(sa->DirectoryList, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  for (int i = 0; i < 100 && Exists(a + "\\three.txt"); ++i) Pump(50);
  Pump(50);
  // The drop lands where the button came up, wherever the pointer has gone since.
  EXPECT_TRUE(Exists(a + "\\one.txt")) << "a file never chosen stays";
  EXPECT_FALSE(Exists(b + "\\one.txt"));
  EXPECT_EQ("two.txt", testutil::ReadFile(b + "\\two.txt"));
  EXPECT_EQ("three.txt", testutil::ReadFile(b + "\\three.txt"));
  EXPECT_FALSE(Exists(a + "\\two.txt"));
  EXPECT_FALSE(Exists(a + "\\three.txt"));

  // A drop on a drive button copies into the folder the window remembers on that drive, the
  // one the space test and the confirmation named, not the system's folder of the drive.
  RefreshDirList(sa);
  char letter = static_cast<char>(b[0] >= 'a' ? b[0] - 32 : b[0]);
  HWND button = nullptr;
  for (int i = 0; i < DriveButtonCount; ++i)
    if (static_cast<char>(GetWindowLongA(DriveButtons[i], kButtonLetter)) == letter) button = DriveButtons[i];
  ASSERT_TRUE(button) << letter;
  ASSERT_EQ(1, SetDriveDir(wa, b.c_str()));
  const char env_name[4] = {'=', letter, ':', 0};
  SetEnvironmentVariableA(env_name, decoy.c_str());
  Select(sa->DirectoryList, {"one.txt"});
  EXPECT_EQ(1, Drop(sa->DirectoryList, button, mgr::kDragCopy));
  SetEnvironmentVariableA(env_name, nullptr);
  EXPECT_EQ("one.txt", testutil::ReadFile(b + "\\one.txt"));
  EXPECT_FALSE(Exists(decoy + "\\one.txt"));
  EXPECT_PILOT_CLEAN(p);
}

// A Move from the menu that something else ends before its click: the next plain drag is a
// drag of what it grabs, a copy, and the file the Move had chosen stays where it is.
TEST(ListsFiles, AMenuMoveCutShortLeavesNothingForTheNextDrag) {
  pilot::Pilot p({LeaveCopying()});
  Manager m("lists cut move");
  ConfirmFlags = mgr::kConfirmDragDrop;
  std::string a = testutil::ScratchDir("lists cut a"), b = testutil::ScratchDir("lists cut b");
  for (const char* n : {"F01.TXT", "F02.TXT", "F03.TXT", "F04.TXT"}) testutil::WriteFile(a + "\\" + n, n);
  Pair w = OpenSideBySide(m, a, b);
  ASSERT_TRUE(w.left && w.right);
  ArchiveWindowSlot *sa = w.l, *sb = w.r;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TkListsOtherProgram";
  RegisterClassA(&wc);
  HWND other = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  const struct {
    const char* how;
    void (*cut)(HWND list, HWND other);
  } cases[] = {
      // A click into another program: the mouse is taken from the list, the program loses the user.
      {"the mouse taken", [](HWND, HWND o) { SetCapture(o); ReleaseCapture(); }},
      {"another program activated", [](HWND, HWND) { SendMessageA(FrameWindow, WM_ACTIVATEAPP, FALSE, 0); }},
      {"Esc", [](HWND list, HWND) {
         PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
         PostMessageA(list, WM_KEYUP, VK_ESCAPE, 0);
         Pump(50);
       }},
  };
  for (const auto& c : cases) {
    RefreshDirList(sa);
    Select(sa->DirectoryList, {"F02.TXT"});
    SetFocus(sa->DirectoryList);
    m.Command(CMD_MOVE_TO_ARCHIVE);
    c.cut(sa->DirectoryList, other);
    p.Add(pilot::Press("Confirm Mouse Action", "", IDC_CONFIRM_YES));
    const size_t seen = p.seen().size();
    ScreenDrag(sa->DirectoryList, "F04.TXT", sb->DirectoryList);
    WaitFor(b + "\\F04.TXT");
    ASSERT_GT(p.seen().size(), seen) << c.how << ": the drag asked";
    const std::string names = p.seen()[seen].ControlText(IDC_DRAG_ITEMS), label = p.seen()[seen].ControlText(IDC_DRAG_LABEL);
    EXPECT_NE(std::string::npos, names.find("F04.TXT")) << c.how << ": " << names;
    EXPECT_EQ(std::string::npos, names.find("F02.TXT")) << c.how << ": " << names;
    EXPECT_EQ("Copy To:", label) << c.how;
    EXPECT_EQ("F04.TXT", testutil::ReadFile(b + "\\F04.TXT")) << c.how;
    EXPECT_TRUE(Exists(a + "\\F04.TXT")) << c.how << ": a plain drag copies";
    EXPECT_EQ("F02.TXT", testutil::ReadFile(a + "\\F02.TXT")) << c.how << ": the Move's file stays";
    EXPECT_FALSE(Exists(b + "\\F02.TXT")) << c.how;
    EXPECT_EQ(mgr::kDragCopy, MenuDragMode) << c.how;
    DeleteFileA((b + "\\F04.TXT").c_str());
    RefreshDirList(sb);
  }
  DestroyWindow(other);
  EXPECT_PILOT_CLEAN(p);
}

// A Rename in one window after a drop on another window's archive list: the file renamed is
// the one of the folder the dialog names, whatever the drop's reading of the other window's
// archive did meanwhile.
TEST(ListsFiles, ARenameAfterADropOnAnotherWindowRenamesTheFileItNames) {
  pilot::Pilot p;
  Manager m("lists rename after drop", "[Confirmation]\r\ndrag_n_drop=False\r\n");
  CopyFileA((testutil::ProgramFolder() + "\\ARJ.EXE").c_str(), (m.folder() + "\\ARJ.EXE").c_str(), FALSE);
  std::string a = testutil::ScratchDir("lists rename a"), b = testutil::ScratchDir("lists rename b");
  testutil::WriteFile(a + "\\NOTE.TXT", "a's note");
  testutil::WriteFile(a + "\\GIVE.TXT", "given");
  testutil::WriteFile(b + "\\NOTE.TXT", "b's note");
  testutil::WriteFile(b + "\\KEEP.TXT", "kept");
  {
    std::string line = "\"" + m.folder() + "\\ARJ.EXE\" A B.ARJ KEEP.TXT";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, b.c_str(), &si, &pi));
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  ASSERT_TRUE(Exists(b + "\\B.ARJ"));
  Pair w = OpenSideBySide(m, a, b, b + "\\B.ARJ", kListArj);
  ASSERT_TRUE(w.left && w.right);
  ArchiveWindowSlot *sa = w.l, *sb = w.r;
  ASSERT_EQ(1, ListCount(sb->ArchiveList));
  ScreenDrag(sa->DirectoryList, "GIVE.TXT", sb->ArchiveList);
  EXPECT_EQ(2, ListCount(sb->ArchiveList)) << "the file went into the other window's archive";

  Select(sa->DirectoryList, {"NOTE.TXT"});
  pilot::Step rename = pilot::Press("Rename A File Or Directory", "", IDOK);
  rename.type = {{IDC_RENAME_TO, "RENAMED.TXT"}};
  p.Add(rename);
  m.Command(CMD_RENAME);
  ASSERT_FALSE(p.seen().empty());
  EXPECT_EQ(a, p.seen().back().ControlText(IDC_RENAME_PATH));
  EXPECT_EQ("a's note", testutil::ReadFile(a + "\\RENAMED.TXT"));
  EXPECT_FALSE(Exists(a + "\\NOTE.TXT"));
  EXPECT_EQ("b's note", testutil::ReadFile(b + "\\NOTE.TXT")) << "the other window's file is untouched";
  EXPECT_FALSE(Exists(b + "\\RENAMED.TXT"));
  EXPECT_EQ(a, testutil::CurrentDirectory()) << "the process stands where the active window does";

  // The other panel commands build on the same folder.
  pilot::Step mk = pilot::Press("Create A Directory", "", IDOK);
  mk.type = {{IDC_MKDIR_NAME, "MADE"}};
  p.Add(mk);
  m.Command(CMD_MAKE_DIRECTORY);
  EXPECT_TRUE(Exists(a + "\\MADE"));
  EXPECT_FALSE(Exists(b + "\\MADE"));
  RefreshDirList(sa);
  Select(sa->DirectoryList, {"RENAMED.TXT"});
  p.Add(pilot::Press("Run", "", IDCANCEL));
  m.Command(CMD_RUN);
  EXPECT_EQ(a + "\\RENAMED.TXT", p.seen().back().ControlText(IDC_RUN_COMMAND)) << "Run offers the window's file";
  EXPECT_PILOT_CLEAN(p);
}

// Another program that takes dropped files: what the last drop on it named, and how many came.
std::vector<std::string> DroppedOnOther;
int DropsOnOther = 0;
LRESULT CALLBACK OtherProgramProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_DROPFILES) return DefWindowProcA(w, message, wparam, lparam);
  HDROP drop = reinterpret_cast<HDROP>(wparam);
  ++DropsOnOther;
  DroppedOnOther.clear();
  const UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char name[MAX_PATH] = "";
    DragQueryFileA(drop, i, name, sizeof name);
    DroppedOnOther.push_back(name);
  }
  DragFinish(drop);
  return 0;
}

// A drag out onto another program names each file where it is: a file of a directory list in
// the folder the list shows, wherever the process stands; a member in the folder it was
// extracted into, and only once it came out whole.
TEST(ListsFiles, ADragOntoAnotherProgramNamesTheFilesWhereTheyAre) {
  std::string a = testutil::ScratchDir("lists out a"), out = testutil::ScratchDir("lists out target");
  std::string decoy = testutil::ScratchDir("lists out decoy");
  Manager m("lists drag out", "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\n"
                              "[Confirmation]\r\ntarget_dir=False\r\n[Defaults]\r\nTarget=" + out + "\r\n");
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\TK53NTI1.DLL").c_str(), (m.folder() + "\\TK53NTI1.DLL").c_str(), FALSE));
  testutil::WriteFile(a + "\\NOTE.TXT", "note");
  ASSERT_TRUE(CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), (a + "\\A.ZIP").c_str(), FALSE));
  SetFileAttributesA((a + "\\A.ZIP").c_str(), FILE_ATTRIBUTE_NORMAL);
  Pair w = OpenSideBySide(m, a, a, a + "\\A.ZIP");
  ASSERT_TRUE(w.left && w.right);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = OtherProgramProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TkDropTaker";
  RegisterClassA(&wc);
  HWND taker = CreateWindowExA(WS_EX_ACCEPTFILES | WS_EX_TOPMOST, wc.lpszClassName, "another program",
                               WS_POPUP | WS_VISIBLE, 700, 250, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(taker);
  // Above the frame, which an activation brings forward again.
  auto over_frame = [taker] {
    SetWindowPos(taker, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(50);
  };
  over_frame();
  pilot::Pilot p;

  // The process stands elsewhere, as the Defaults dialog leaves it.
  SetCurrentDirectoryA(decoy.c_str());
  ScreenDrag(w.l->DirectoryList, "NOTE.TXT", taker);
  EXPECT_EQ(std::vector<std::string>{a + "\\NOTE.TXT"}, DroppedOnOther);

  Activate(w.right);
  over_frame();
  ScreenDrag(w.r->ArchiveList, "TEST.TXT", taker);
  EXPECT_EQ(std::vector<std::string>{out + "\\TEST.TXT"}, DroppedOnOther);
  EXPECT_TRUE(Exists(out + "\\TEST.TXT"));

  // A file of its name that the extraction cannot replace: the old one is not handed on.
  testutil::WriteFile(out + "\\TEST.TXT", "older");
  HANDLE held = CreateFileA((out + "\\TEST.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  p.Add(pilot::Press("DIVUROD", "One Or More Errors", IDNO));
  const int drops = DropsOnOther;
  over_frame();
  ScreenDrag(w.r->ArchiveList, "TEST.TXT", taker);
  Pump(50);
  CloseHandle(held);
  EXPECT_EQ(drops, DropsOnOther) << "named: " << (DroppedOnOther.empty() ? "" : DroppedOnOther[0]);
  EXPECT_EQ("older", testutil::ReadFile(out + "\\TEST.TXT"));
  DestroyWindow(taker);
  EXPECT_PILOT_CLEAN(p);
}

// Move Files takes the whole selection, however long; and in the short-name view a move, a
// copy and a drop each give the new file the long name of its source.
TEST(ListsFiles, MovesTakeTheWholeSelectionAndTheLongNames) {
  pilot::Pilot p({LeaveCopying()});
  Manager m("lists whole moves");
  ConfirmFlags = 0;
  std::string a = testutil::ScratchDir("lists whole a"), to = testutil::ScratchDir("lists whole to");
  for (int i = 0; i < 1100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    testutil::WriteFile(a + "\\" + name, name);
  }
  HWND w = OpenIn(a);
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  m.Command(CMD_SELECT_ALL_FILES);
  ASSERT_EQ(1100, SendMessageA(s->DirectoryList, LB_GETSELCOUNT, 0, 0));
  pilot::Step move = pilot::Press("Move Files", "", IDOK);
  move.type = {{IDC_MOVE_TO, to}};
  p.Add(move);
  m.Command(CMD_MOVE_FILES);
  EXPECT_EQ(1100u, FilesIn(to).size());
  EXPECT_TRUE(FilesIn(a).empty()) << FilesIn(a).size() << " left behind";
  EXPECT_EQ("F1099.TXT", testutil::ReadFile(to + "\\F1099.TXT"));

  std::string longs = testutil::ScratchDir("lists long names");
  std::string moved = testutil::ScratchDir("lists long moved"), copied = testutil::ScratchDir("lists long copied");
  std::string dropped = testutil::ScratchDir("lists long dropped");
  for (const char* n : {"A Long File Name.txt", "Another Long Name.txt", "Third Long Name.txt"}) testutil::WriteFile(longs + "\\" + n, n);
  Pair two = OpenSideBySide(m, longs, dropped);
  ASSERT_TRUE(two.left && two.right);
  ArchiveWindowSlot *sl = two.l, *sd = two.r;
  m.Command(CMD_SHORT_NAMES);
  ASSERT_EQ(1, ShortNamesView);
  ASSERT_NE("A Long File Name.txt", LineName(ListLine(sl->DirectoryList, IndexOf(sl->DirectoryList, "A Long File Name.txt"))))
      << "the view shows the short names";
  Select(sl->DirectoryList, {"A Long File Name.txt"});
  pilot::Step move_long = pilot::Press("Move Files", "", IDOK);
  move_long.type = {{IDC_MOVE_TO, moved}};
  p.Add(move_long);
  m.Command(CMD_MOVE_FILES);
  EXPECT_EQ(std::vector<std::string>{"A Long File Name.txt"}, FilesIn(moved));
  EXPECT_FALSE(Exists(longs + "\\A Long File Name.txt"));

  Select(sl->DirectoryList, {"Another Long Name.txt"});
  pilot::Step copy = pilot::Press("Copy File(s) To", "", IDOK);
  copy.type = {{IDC_COPY_TO, copied}};
  p.Add(copy);
  m.Command(CMD_COPY_FILES);
  WaitFor(copied + "\\Another Long Name.txt");
  EXPECT_EQ(std::vector<std::string>{"Another Long Name.txt"}, FilesIn(copied));

  ScreenDrag(sl->DirectoryList, "Third Long Name.txt", sd->DirectoryList);
  WaitFor(dropped + "\\Third Long Name.txt");
  EXPECT_EQ(std::vector<std::string>{"Third Long Name.txt"}, FilesIn(dropped));
  m.Command(CMD_LONG_NAMES);
  EXPECT_PILOT_CLEAN(p);
}

// An archive is open in one window only: an empty window does not take one another shows.
TEST(ListsFiles, AnArchiveOpenInOneWindowIsNotOpenedInAnother) {
  pilot::Pilot p({pilot::Press("Tamrik", "already open", IDOK)});
  Manager m("lists one window");
  std::string d = testutil::ScratchDir("lists one window");
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), (d + "\\A.ZIP").c_str(), FALSE);
  SetFileAttributesA((d + "\\A.ZIP").c_str(), FILE_ATTRIBUTE_NORMAL);
  HWND first = OpenIn(d, d + "\\A.ZIP");
  ASSERT_TRUE(first);
  Activate(first);
  m.Command(CMD_NEW_WINDOW);
  Pump(50);
  HWND second = ActiveArchiveWindow;
  ASSERT_TRUE(second && second != first);
  ArchiveWindowSlot* s = SlotOf(second);
  ASSERT_EQ(d, std::string(s->CurrentDirectory));
  int row = IndexOf(s->DirectoryList, "A.ZIP");
  ASSERT_GE(row, 0);
  SendMessageA(s->DirectoryList, LB_SETSEL, FALSE, -1);
  SendMessageA(s->DirectoryList, LB_SETSEL, TRUE, row);
  SendMessageA(s->DirectoryList, LB_SETCARETINDEX, row, FALSE);
  SetFocus(s->DirectoryList);
  PostMessageA(s->DirectoryList, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(s->DirectoryList, WM_KEYUP, VK_RETURN, 0);
  Pump(100);
  EXPECT_EQ("[Untitled]", WindowText(second));
  EXPECT_STREQ("", s->ArchivePath);
  EXPECT_EQ(d + "\\A.ZIP", WindowText(first));
  EXPECT_PILOT_CLEAN(p);
}

bool CancelSent = false;

// Cancel in the Copying dialog, by a drop and by the Copy command (F8 through the
// accelerators): the copy stops after the file under way, which is finished whole.
TEST(ListsFiles, EscInTheCopyingDialogStopsAfterTheCurrentFile) {
  for (bool by_command : {false, true}) {
    pilot::Pilot p({pilot::Leave("Copying Files")});
    Manager m("lists copy esc");
    ConfirmFlags = 0;
    std::string a = testutil::ScratchDir("lists esc a"), b = testutil::ScratchDir("lists esc b");
    const std::string first = Bytes(100000, 5);
    testutil::WriteFile(a + "\\first.bin", first);
    testutil::WriteFile(a + "\\second.bin", "second");
    testutil::WriteFile(a + "\\third.bin", "third");
    HWND wb = OpenIn(b);
    HWND wa = OpenIn(a);
    ASSERT_TRUE(wa && wb);
    Activate(wa);
    // Esc comes while the first file is being read.
    CancelSent = false;
    SetCopyReadForTests([](HANDLE f, void* buf, DWORD n, DWORD* got) -> BOOL {
      if (!CancelSent) {
        CancelSent = true;
        HWND copying = FindWindowA(nullptr, "Copying Files");
        if (copying) PostMessageA(copying, WM_COMMAND, IDCANCEL, 0);
      }
      return ReadFile(f, buf, n, got, nullptr);
    });
    Select(SlotOf(wa)->DirectoryList, {"first.bin", "second.bin", "third.bin"});
    if (by_command) {
      pilot::Step to = pilot::Press("Copy File(s) To", "", IDOK);
      to.type = {{IDC_COPY_TO, b}};
      p.Add(to);
      SetFocus(SlotOf(wa)->DirectoryList);
      PostMessageA(SlotOf(wa)->DirectoryList, WM_KEYDOWN, VK_F8, 0);
      PostMessageA(SlotOf(wa)->DirectoryList, WM_KEYUP, VK_F8, 0);
      for (int i = 0; i < 100 && !Exists(b + "\\first.bin"); ++i) Pump(50);
      Pump(200);
    } else {
      Drop(SlotOf(wa)->DirectoryList, SlotOf(wb)->DirectoryList, mgr::kDragCopy);
    }
    SetCopyReadForTests(nullptr);
    const char* way = by_command ? "F8" : "a drop";
    EXPECT_TRUE(first == testutil::ReadFile(b + "\\first.bin")) << way << ": the file under way is finished whole";
    EXPECT_FALSE(Exists(b + "\\second.bin")) << way;
    EXPECT_FALSE(Exists(b + "\\third.bin")) << way;
    EXPECT_TRUE(Exists(a + "\\second.bin") && Exists(a + "\\third.bin")) << way << ": a copy keeps its sources";
    EXPECT_FALSE(FindWindowA(nullptr, "Copying Files")) << way << ": the dialog ended";
    EXPECT_PILOT_CLEAN(p) << way;
  }
}

TEST(ListsFiles, CopierKeepsFilesWhole) {
  pilot::Pilot p;
  Manager m("lists copier");
  std::string d = testutil::ScratchDir("lists copier");
  const std::string data = Bytes(100000, 1);
  testutil::WriteFile(d + "\\file.dat", data);
  ConfirmFlags = 0;

  // Onto itself, by other spellings: the file stays whole.
  for (std::string other : {d + "\\file.dat", d + "\\.\\FILE.DAT", d + "\\sub\\..\\file.dat", d + "\\\\file.dat"}) {
    p.Add(pilot::Press("Tamrik", "overwrite an existing copy", IDOK));
    EXPECT_EQ(0, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), other.c_str())) << other;
    EXPECT_TRUE(data == testutil::ReadFile(d + "\\file.dat")) << other;
  }
  char short_dir[MAX_PATH] = "";
  GetShortPathNameA(d.c_str(), short_dir, sizeof short_dir);
  p.Add(pilot::Press("Tamrik", "overwrite an existing copy", IDOK));
  EXPECT_EQ(0, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), (std::string(short_dir) + "\\file.dat").c_str()));
  EXPECT_TRUE(data == testutil::ReadFile(d + "\\file.dat"));

  // Overwrite answered No keeps the target; Yes replaces it.
  ConfirmFlags = mgr::kConfirmCopy;
  ConfirmAnswer = 380;
  testutil::WriteFile(d + "\\old.dat", "old");
  p.Add(pilot::Press("", "", IDC_CONFIRM_NO));
  EXPECT_EQ(1, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), (d + "\\old.dat").c_str()));
  EXPECT_EQ(0, LastCopyMade);
  EXPECT_EQ("old", testutil::ReadFile(d + "\\old.dat"));
  p.Add(pilot::Press("", "", IDC_CONFIRM_YES));
  EXPECT_EQ(1, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), (d + "\\old.dat").c_str()));
  EXPECT_EQ(1, LastCopyMade);
  EXPECT_TRUE(data == testutil::ReadFile(d + "\\old.dat"));
  ConfirmFlags = 0;

  // A read error: the copy is an error, the partial copy goes and the old target stays.
  testutil::WriteFile(d + "\\target.dat", "keep me");
  SetCopyReadForTests([](HANDLE f, void* buf, DWORD n, DWORD* got) -> BOOL {
    static int calls = 0;
    if (++calls == 2) {
      SetLastError(ERROR_CRC);
      *got = 0;
      return FALSE;
    }
    return ReadFile(f, buf, n, got, nullptr);
  });
  p.Add(pilot::Press("Tamrik", "disk I/O error", IDOK));
  EXPECT_EQ(0, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), (d + "\\target.dat").c_str()));
  SetCopyReadForTests(nullptr);
  EXPECT_EQ("keep me", testutil::ReadFile(d + "\\target.dat"));
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((d + "\\tk5*.tmp").c_str(), &fd);
  EXPECT_EQ(INVALID_HANDLE_VALUE, h) << "no partial copy is left";
  if (h != INVALID_HANDLE_VALUE) FindClose(h);

  // A missing target directory is offered and made.
  p.Add(pilot::Press("Tamrik", "Does not exist", IDYES));
  EXPECT_EQ(1, CopyOneFile(FrameWindow, (d + "\\file.dat").c_str(), (d + "\\new\\deeper\\f.dat").c_str()));
  EXPECT_TRUE(data == testutil::ReadFile(d + "\\new\\deeper\\f.dat"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ListsFiles, DeleteTreeRemovesExactlyTheTree) {
  pilot::Pilot p;
  Manager m("lists tree");
  std::string d = testutil::ScratchDir("lists tree");
  CreateDirectoryA((d + "\\victim").c_str(), nullptr);
  CreateDirectoryA((d + "\\victim\\a").c_str(), nullptr);
  CreateDirectoryA((d + "\\victim\\a\\b").c_str(), nullptr);
  CreateDirectoryA((d + "\\victim\\empty").c_str(), nullptr);
  testutil::WriteFile(d + "\\victim\\ro.txt", "x");
  SetFileAttributesA((d + "\\victim\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  testutil::WriteFile(d + "\\victim\\a\\hidden.txt", "x");
  SetFileAttributesA((d + "\\victim\\a\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  testutil::WriteFile(d + "\\victim\\a\\b\\deep.txt", "x");
  testutil::WriteFile(d + "\\victimized.txt", "neighbour");
  CreateDirectoryA((d + "\\victim2").c_str(), nullptr);
  testutil::WriteFile(d + "\\victim2\\keep.txt", "keep");
  EXPECT_EQ(1, DeleteTree((d + "\\victim").c_str()));
  EXPECT_FALSE(Exists(d + "\\victim"));
  EXPECT_EQ("neighbour", testutil::ReadFile(d + "\\victimized.txt"));
  EXPECT_EQ("keep", testutil::ReadFile(d + "\\victim2\\keep.txt"));

  CreateDirectoryA((d + "\\dotted").c_str(), nullptr);
  testutil::WriteFile(d + "\\dotted\\.profile", "x");
  EXPECT_EQ(0, DeleteTree((d + "\\dotted").c_str())) << "a name beginning with a dot stays, and so does its folder";
  EXPECT_TRUE(Exists(d + "\\dotted\\.profile"));
  EXPECT_EQ(0, DeleteTree("C:\\")) << "never a root";
  EXPECT_EQ(0, DeleteTree((d + "\\missing").c_str()));

  // From the panel: the delete drop of a directory line with del_dir off.
  CreateDirectoryA((d + "\\gone").c_str(), nullptr);
  testutil::WriteFile(d + "\\gone\\f.txt", "f");
  testutil::WriteFile(d + "\\file1.txt", "1");
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);
  ConfirmFlags = mgr::kConfirmDelete;
  ArchiveWindowSlot* s = SlotOf(w);
  Select(s->DirectoryList, {"[gone]", "file1.txt"});
  p.Add(pilot::Press("Confirm Delete", "", IDC_CONFIRM_NO));
  SendMessageA(FrameWindow, WM_COMMAND, CMD_DELETE_FILES, 0);
  Pump(50);
  EXPECT_FALSE(Exists(d + "\\gone")) << "with del_dir off the tree goes unasked";
  EXPECT_TRUE(Exists(d + "\\file1.txt")) << "the file's own question was answered No";
  EXPECT_TRUE(Exists(d + "\\victim2\\keep.txt"));
  EXPECT_EQ(mgr::kDragCopy, DragMode) << "a delete leaves no mode behind";
  EXPECT_PILOT_CLEAN(p);
}

TEST(ListsFiles, PanelCommandsOnAScratchTree) {
  pilot::Pilot p;
  Manager m("lists panel");
  std::string d = testutil::ScratchDir("lists panel");
  testutil::WriteFile(d + "\\one.txt", "12345");
  testutil::WriteFile(d + "\\two.txt", "123");
  CreateDirectoryA((d + "\\dest").c_str(), nullptr);
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  ConfirmFlags = 0;

  // Select All: files only, with their totals; again: none.
  SendMessageA(FrameWindow, WM_COMMAND, CMD_SELECT_ALL_FILES, 0);
  Pump(20);
  EXPECT_EQ(2, SendMessageA(s->DirectoryList, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ("8 Bytes In 2 Files.", WindowText(StatusDirPane));
  SendMessageA(FrameWindow, WM_COMMAND, CMD_SELECT_ALL_FILES, 0);
  Pump(20);
  EXPECT_EQ(0, SendMessageA(s->DirectoryList, LB_GETSELCOUNT, 0, 0));

  // Make a directory; an existing one is refused.
  pilot::Step mk;
  mk.caption = "Create A Directory";
  mk.type = {{IDC_MKDIR_NAME, "made"}};
  mk.press = IDOK;
  p.Add(mk);
  CreateDirDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_TRUE(Exists(d + "\\made"));
  EXPECT_GE(IndexOf(s->DirectoryList, "[made]"), 0);

  // Rename.
  Select(s->DirectoryList, {"two.txt"});
  pilot::Step rn;
  rn.caption = "Rename A File Or Directory";
  rn.type = {{IDC_RENAME_TO, "three.txt"}};
  rn.press = IDOK;
  p.Add(rn);
  RenameDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_TRUE(Exists(d + "\\three.txt"));
  EXPECT_FALSE(Exists(d + "\\two.txt"));

  // Move: whole at the target, gone from the source.
  Select(s->DirectoryList, {"one.txt"});
  pilot::Step mv;
  mv.caption = "Move Files";
  mv.type = {{IDC_MOVE_TO, d + "\\dest"}};
  mv.press = IDOK;
  p.Add(mv);
  MoveFilesDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_EQ("12345", testutil::ReadFile(d + "\\dest\\one.txt"));
  EXPECT_FALSE(Exists(d + "\\one.txt"));

  // Move onto itself: the copier refuses and the file stays.
  Select(s->DirectoryList, {"three.txt"});
  pilot::Step self;
  self.caption = "Move Files";
  self.press = IDOK;
  p.Add(self);
  p.Add(pilot::Press("Tamrik", "overwrite an existing copy", IDOK));
  p.Add(pilot::Press("Tamrik", "Couldn't Move", IDOK));
  MoveFilesDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_EQ("123", testutil::ReadFile(d + "\\three.txt"));

  // A relative target: its space is asked of the drive it resolves to.
  Select(s->DirectoryList, {"three.txt"});
  pilot::Step rel;
  rel.caption = "Move Files";
  rel.type = {{IDC_MOVE_TO, "..\\lists panel\\dest"}};
  rel.press = IDOK;
  p.Add(rel);
  MoveFilesDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_EQ("123", testutil::ReadFile(d + "\\dest\\three.txt"));
  EXPECT_FALSE(Exists(d + "\\three.txt"));
  // The same drive, read twice while other programs may write to it: near, not equal.
  const uint64_t by_drive = GetDriveFreeBytes(d[0]), by_path = PathFreeBytes("..\\lists panel");
  EXPECT_LT(by_drive > by_path ? by_drive - by_path : by_path - by_drive, 1ull << 30) << by_drive << " " << by_path;
  // Free space past 4 GB is not cut to 32 bits (where the scratch drive has that much).
  const std::string root = d.substr(0, 3);
  if (DriveFreeBytes(root.c_str()) > 0x140000000ull) EXPECT_GT(GetDriveFreeBytes(d[0]), 0xFFFFFFFFull);

  // Change directory, relative.
  pilot::Step cd;
  cd.caption = "Change  Directory";
  cd.type = {{IDC_CHDIR_TO, "dest"}};
  cd.press = IDOK;
  p.Add(cd);
  SetCurrentDirectoryA(d.c_str());
  ChangeDirDialog(FrameWindow, WM_COMMAND, 0, 0);
  EXPECT_EQ(d + "\\dest", s->CurrentDirectory);
  EXPECT_PILOT_CLEAN(p);
}

TEST(ListsFiles, DoubleClicksAndAStaleMove) {
  pilot::Pilot p;
  Manager m("lists actions");
  std::string d = testutil::ScratchDir("lists actions");
  CreateDirectoryA((d + "\\inner").c_str(), nullptr);
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), (d + "\\DATA.ZIP").c_str(), FALSE);
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  s->LastFocusedList = s->DirectoryList;
  auto dblclick = [&](HWND list, const std::string& name) {
    int i = IndexOf(list, name);
    ASSERT_GE(i, 0) << name;
    SendMessageA(list, LB_SETCARETINDEX, i, FALSE);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    Pump(30);
  };
  dblclick(s->DirectoryList, "[inner]");
  EXPECT_EQ(d + "\\inner", s->CurrentDirectory);
  dblclick(s->DirectoryList, "[..]");
  EXPECT_EQ(d, s->CurrentDirectory);
  // An archive in an empty window loads there.
  dblclick(s->DirectoryList, "DATA.ZIP");
  EXPECT_EQ(d + "\\DATA.ZIP", s->ArchivePath);
  EXPECT_EQ(d + "\\DATA.ZIP", WindowText(w));
  EXPECT_GT(SendMessageA(s->ArchiveList, LB_GETCOUNT, 0, 0), 0);
  // A notification from the list that is not the focused one is ignored: a double click on a
  // member would otherwise extract it into the work folder to view it.
  std::string work;
  {
    SettingsLock settings;
    ASSERT_TRUE(settings);
    work = settings->WorkDir;
  }
  int member = -1;
  std::string member_name;
  for (int i = 0, n = static_cast<int>(SendMessageA(s->ArchiveList, LB_GETCOUNT, 0, 0)); i < n && member < 0; ++i) {
    char line[600] = "";
    if (SendMessageA(s->ArchiveList, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof line)) continue;
    SendMessageA(s->ArchiveList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    std::string text(line);
    std::string name = text.substr(0, text.find('\t'));
    if (name.empty() || name[0] == '>' || name.find('\\') != std::string::npos || name.find('/') != std::string::npos) continue;
    member = i;
    member_name = name;
  }
  ASSERT_GE(member, 0) << "the fixture lists a member at its root";
  CreateDirectoryA(work.c_str(), nullptr);
  DeleteFileA((work + "\\" + member_name).c_str());
  s->LastFocusedList = s->DirectoryList;
  SendMessageA(s->ArchiveList, LB_SETSEL, TRUE, member);
  SendMessageA(s->ArchiveList, LB_SETCARETINDEX, member, FALSE);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(s->ArchiveList), LBN_DBLCLK), reinterpret_cast<LPARAM>(s->ArchiveList));
  Pump(30);
  EXPECT_FALSE(Exists(work + "\\" + member_name)) << member_name << " was extracted to be viewed";
  // Nor does a selection change there take the member as the archive to open next.
  lstrcpynA(PendingArchivePath, "unchanged", sizeof PendingArchivePath);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(s->ArchiveList), LBN_SELCHANGE), reinterpret_cast<LPARAM>(s->ArchiveList));
  EXPECT_STREQ("unchanged", PendingArchivePath);
  PendingArchivePath[0] = '\0';
  EXPECT_TRUE(p.problems().empty()) << p.Report();
  EXPECT_EQ(d + "\\DATA.ZIP", s->ArchivePath);

  // A menu Move that ends on its own list leaves no move for the next drag.
  s->LastFocusedList = s->DirectoryList;
  Select(s->DirectoryList, {"DATA.ZIP"});
  MoveFilesCommand(FrameWindow, WM_COMMAND, CMD_MOVE_TO_ARCHIVE, 0);
  EXPECT_EQ(mgr::kDragMove, MenuDragMode);
  // Wherever the button comes up, the next drag starts from copy.
  pilot::Step any_drop;
  any_drop.caption = "Confirm Mouse Action";
  any_drop.press = IDCANCEL;
  any_drop.repeat = true;
  p.Add(any_drop);
  RECT r;
  GetWindowRect(s->DirectoryList, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(s->DirectoryList, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(mgr::kDragCopy, MenuDragMode);
  EXPECT_EQ(mgr::kDragCopy, DragMode);
  EXPECT_PILOT_CLEAN(p);
}

TEST(ListsFiles, AGoneArchiveClearsItsOwnWindowAndLongDirectoriesStayWhole) {
  pilot::Pilot p;
  Manager m("lists gone");
  std::string d = testutil::ScratchDir("lists gone");
  const std::string fixture = std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP";
  CopyFileA(fixture.c_str(), (d + "\\GONE.ZIP").c_str(), FALSE);
  CopyFileA(fixture.c_str(), (d + "\\KEEP.ZIP").c_str(), FALSE);
  SetFileAttributesA((d + "\\GONE.ZIP").c_str(), FILE_ATTRIBUTE_NORMAL);
  HWND gone = OpenIn(d, d + "\\GONE.ZIP");
  HWND keep = OpenIn(d, d + "\\KEEP.ZIP");
  ASSERT_TRUE(gone && keep);
  Activate(keep);
  // The archive of a window that is not active goes; its reload clears that window only.
  ASSERT_TRUE(DeleteFileA((d + "\\GONE.ZIP").c_str()));
  ReloadArchiveList(static_cast<int>(SlotOf(gone) - WindowSlots));
  Pump(50);
  EXPECT_EQ("[Untitled]", WindowText(gone));
  EXPECT_STREQ("", SlotOf(gone)->ArchivePath);
  EXPECT_EQ(d + "\\KEEP.ZIP", WindowText(keep));
  EXPECT_EQ(d + "\\KEEP.ZIP", std::string(SlotOf(keep)->ArchivePath));
  EXPECT_GT(ListCount(SlotOf(keep)->ArchiveList), 0);

  // A current directory of 257 characters, and the parent command from a folder inside it.
  std::string parent = d + "\\" + std::string(257 - d.size() - 1, 'p');
  std::string child = parent + "\\c";
  CreateDirectoryA(parent.c_str(), nullptr);
  CreateDirectoryA(child.c_str(), nullptr);
  ASSERT_TRUE(SetCurrentDirectoryA(child.c_str()));
  ArchiveWindowSlot* s = SlotOf(keep);
  lstrcpynA(s->CurrentDirectory, child.c_str(), kPathField);
  lstrcpyA(TextBuf, "C:\\stale");
  SendMessageA(FrameWindow, WM_COMMAND, CMD_PARENT_DIR, 0);
  EXPECT_EQ(parent, std::string(s->CurrentDirectory));
  const char drive_var[4] = {'=', d[0], ':', 0};
  SetEnvironmentVariableA(drive_var, "C:\\stale");
  EXPECT_EQ(0, SetCurrentDir(parent.c_str()));
  char env[MAX_PATH + 1] = "";
  GetEnvironmentVariableA(drive_var, env, sizeof env);
  EXPECT_EQ(parent, std::string(env)) << "the drive's directory follows the long one";
  SetCurrentDirectoryA(d.c_str());
  EXPECT_PILOT_CLEAN(p);
}

// The manager's work folder, made if it is not there yet; empty without settings.
std::string MadeWorkDir() {
  std::string work;
  {
    SettingsLock s;
    if (s) work = s->WorkDir;
  }
  if (!work.empty()) CreateDirectoryA(work.c_str(), nullptr);
  return work;
}

TEST(ListsFiles, ListingReportOfZipAndArj) {
  pilot::Pilot p;
  Manager m("lists listing");
  const std::string work = MadeWorkDir();
  ASSERT_FALSE(work.empty());
  for (const char* rel : {"zip\\pkzip\\PKZ204EN.ZIP", "arj\\ARJ310.ARJ"}) {
    std::string path = std::string(TK_FIXTURES_DIR) + "\\" + rel;
    bool arj = std::string(rel).find(".ARJ") != std::string::npos;
    HWND w = OpenIn(work, path, arj ? kListArj : kListZip);
    ASSERT_TRUE(w) << path;
    Activate(w);
    ArchiveWindowSlot* s = SlotOf(w);
    s->LastFocusedList = s->ArchiveList;
    std::string listed;
    bool zip = false;
    ASSERT_EQ(1, WriteArchiveListing(FrameWindow, CMD_PRINT_LISTING, &listed, &zip)) << path;
    EXPECT_EQ(!arj, zip);
    std::string text = testutil::ReadFile(mgr::JoinDirName(work, "tk5files"));
    std::string head = "File Listing For " + path + ":\r\n\r\n" +
                       (arj ? mgr::kArjListingHeader : mgr::kZipListingHeader) + std::string("\r\n") +
                       (arj ? mgr::kArjListingRule : mgr::kZipListingRule) + "\r\n";
    EXPECT_EQ(head, text.substr(0, head.size())) << path;
    int members = static_cast<int>(GetWindowLongA(w, kLongMemberCount));
    EXPECT_GT(members, 0);
    // Every member line of the list appears in the listing, and the summary closes it.
    int n = static_cast<int>(SendMessageA(s->ArchiveList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::string line = ListLine(s->ArchiveList, i);
      if (!line.empty() && line[0] != '>') EXPECT_NE(std::string::npos, text.find(line + "\r\n")) << line;
    }
    std::string summary = mgr::ListingSummary(members, static_cast<uint32_t>(GetWindowLongA(w, kLongTotalCompressed)),
                                              static_cast<uint32_t>(GetWindowLongA(w, kLongTotalUncompressed)));
    EXPECT_NE(std::string::npos, text.rfind(summary)) << text;

    // The same archive chosen in the directory list: no window holds its totals, and the
    // summary counts them all the same.
    std::string folder = testutil::ScratchDir(arj ? "lists listing arj" : "lists listing zip");
    const std::string name = arj ? "PICKED.ARJ" : "PICKED.ZIP";
    ASSERT_TRUE(CopyFileA(path.c_str(), (folder + "\\" + name).c_str(), FALSE));
    lstrcpynA(s->CurrentDirectory, folder.c_str(), kPathField);
    RefreshDirList(s);
    Select(s->DirectoryList, {name});
    s->LastFocusedList = s->DirectoryList;
    ASSERT_EQ(1, WriteArchiveListing(FrameWindow, CMD_PRINT_LISTING, &listed, &zip)) << path;
    text = testutil::ReadFile(mgr::JoinDirName(work, "tk5files"));
    EXPECT_NE(std::string::npos, text.rfind(summary)) << name << ": " << text.substr(text.rfind("\r\n", text.size() - 3));
    SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    Pump(10);
  }
  EXPECT_PILOT_CLEAN(p);
}

// The listing on a disk that fills at each of its writes in turn, or comes up short once: never
// a listing cut short taken for the archive's; the box says so and no listing is left.
TEST(ListsFiles, ListingReportCutByAFullDiskIsNotTaken) {
  Manager m("lists listing full");
  const std::string work = MadeWorkDir();
  ASSERT_FALSE(work.empty());
  const std::string path = std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP";
  HWND w = OpenIn(work, path, kListZip);
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  s->LastFocusedList = s->ArchiveList;
  const std::string listing = mgr::JoinDirName(work, "tk5files");
  ASSERT_TRUE(seam::Install(GetModuleHandleA(nullptr)));
  seam::SetDisk({work});
  seam::Arm(seam::Fault::kNone, 0);
  std::string listed;
  bool zip = false;
  ASSERT_EQ(1, WriteArchiveListing(FrameWindow, CMD_PRINT_LISTING, &listed, &zip));
  const int writes = seam::Writes();
  ASSERT_GT(writes, 4);
  pilot::Step box = pilot::Press("Tamrik", "couldn't create its temporary file", IDOK);
  box.repeat = true;
  pilot::Pilot p({box});
  for (seam::Fault fault : {seam::Fault::kStaysFull, seam::Fault::kShortOnce})
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      seam::Arm(fault, at);
      EXPECT_EQ(0, WriteArchiveListing(FrameWindow, CMD_PRINT_LISTING, &listed, &zip));
      EXPECT_FALSE(Exists(listing));
    }
  seam::Arm(seam::Fault::kNone, 0);
  seam::SetDisk({});
  EXPECT_EQ(p.seen().size(), size_t(2 * writes));
  EXPECT_TRUE(p.problems().empty()) << p.Report();
  SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  Pump(10);
}

// A share as Wine serves one: "\\\\localhost\\<name>" is the folder dosdevices\\unc\\localhost\\<name> of
// the prefix, which the test scripts keep under the build folder. Empty without one.
std::string SharePrefixFolder() {
  char prefix[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix) || prefix[0] != '/') return "";
  std::string dos = "Z:" + std::string(prefix) + "/dosdevices";
  for (char& c : dos)
    if (c == '/') c = '\\';
  return Exists(dos) ? dos + "\\unc" : "";
}

std::string MakeShare(const std::string& name) {
  const std::string unc = SharePrefixFolder();
  if (unc.empty()) return "";
  CreateDirectoryA(unc.c_str(), nullptr);
  CreateDirectoryA((unc + "\\localhost").c_str(), nullptr);
  CreateDirectoryA((unc + "\\localhost\\" + name).c_str(), nullptr);
  std::string share = "\\\\localhost\\" + name;
  return Exists(share) ? share : "";
}

// A drop onto a folder on a share, or onto an archive there: the room is asked of the share,
// not of a drive named by the path's first character.
TEST(ListsFiles, DropsOntoAShareAskTheShareForRoom) {
  std::string share = MakeShare("tk lists share");
  if (share.empty()) GTEST_SKIP() << "no Wine prefix to serve a share from";
  pilot::Pilot p({pilot::Press("Confirm Mouse Action", "", IDC_CONFIRM_YES), LeaveCopying(),
                  pilot::Press("Confirm Mouse Action", "", IDCANCEL)});
  Manager m("lists share");
  ConfirmFlags = mgr::kConfirmDragDrop;
  std::string a = testutil::ScratchDir("lists share a");
  testutil::WriteFile(a + "\\SHARED.TXT", "to the share");
  std::string folder = share + "\\in";
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA((folder + "\\SHARED.TXT").c_str());
  const std::string archive = share + "\\ON SHARE.ZIP";
  ASSERT_TRUE(CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), archive.c_str(), FALSE));
  SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::string before = testutil::ReadFile(archive);

  HWND on_share = OpenIn(folder);
  HWND wa = OpenIn(a);
  ASSERT_TRUE(on_share && wa);
  ASSERT_EQ(folder, std::string(SlotOf(on_share)->CurrentDirectory));
  SideBySide(m, wa, on_share);
  ScreenDrag(SlotOf(wa)->DirectoryList, "SHARED.TXT", SlotOf(on_share)->DirectoryList);
  WaitFor(folder + "\\SHARED.TXT");
  EXPECT_EQ("to the share", testutil::ReadFile(folder + "\\SHARED.TXT"));

  // Onto the archive on the share: the room is there, so the drop goes on to its question.
  HWND zip = OpenIn(share, archive);
  ASSERT_TRUE(zip);
  SideBySide(m, wa, zip);
  RefreshDirList(SlotOf(wa));
  ScreenDrag(SlotOf(wa)->DirectoryList, "SHARED.TXT", SlotOf(zip)->ArchiveList);
  EXPECT_TRUE(testutil::ReadFile(archive) == before) << "Cancel adds nothing";
  SetCurrentDirectoryA(a.c_str());
  EXPECT_PILOT_CLEAN(p);
  for (HWND w : {zip, on_share}) SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  Pump(20);
  DeleteFileA((folder + "\\SHARED.TXT").c_str());
  RemoveDirectoryA(folder.c_str());
  DeleteFileA(archive.c_str());
  RemoveDirectoryA((SharePrefixFolder() + "\\localhost\\tk lists share").c_str());
}

}  // namespace
