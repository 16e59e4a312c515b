// test_frame_paths.cpp -- the manager's main ways in, each as the user takes it, in this process:
// a mouse drag from one directory list to another, the toolbar's clear, parent-folder and
// name-view buttons and F5, window activation, Run and opening a file by its association, New
// Archive through its command, and printing a listing and File Statistics.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/frame/drive_bar.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// Any attributes count, so a folder passes as well as a file, and a failed query of whatever cause
// reads as absent.
bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The result is in screen coordinates, as WindowFromPoint needs; a list's own mouse messages need
// it converted with ScreenToClient first.
POINT MiddleOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Button and move messages are sent straight to the source list, with the real cursor moved to the
// matching screen point each time, so message and cursor position agree at every stage of the
// drag.
TEST(FramePaths, MouseDragFromOneListToAnotherCopiesTheFile) {
  pilot::Pilot p({pilot::Leave("Copying Files")});
  Manager m("paths drag");
  ConfirmFlags = 0;
  std::string a = testutil::ScratchDir("paths drag a"), b = testutil::ScratchDir("paths drag b");
  std::string content(50000, '\0');
  // The low byte of i * 7 repeats every 256 bytes, and i >> 9 shifts the pattern by one every 512.
  // Byte 0 is 0 and byte 512 is 3584 + 1, which is 1 in the low byte. No two 512-byte blocks of
  // the 50000 are alike, so a lost, doubled or swapped block fails the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + (i >> 9));
  testutil::WriteFile(a + "\\dragged.bin", content);
  testutil::WriteFile(a + "\\other.txt", "not chosen");
  HWND wb = OpenIn(b);
  HWND wa = OpenIn(a);
  ASSERT_TRUE(wa && wb);
  // The whole frame on the screen and above other programs' windows, so that every point the
  // drag aims at is ours.
  SetWindowPos(m.frame(), HWND_TOPMOST, 0, 0, 1000, 720, 0);
  Pump(50);
  // Side by side, neither window covers the other, which the WindowFromPoint check below depends
  // on.
  SendMessageA(MdiClientWindow, WM_MDITILE, MDITILE_VERTICAL, 0);
  Activate(wa);
  Pump(50);
  ArchiveWindowSlot* sa = SlotOf(wa);
  ArchiveWindowSlot* sb = SlotOf(wb);
  int row = IndexOf(sa->DirectoryList, "dragged.bin");
  ASSERT_GE(row, 0);
  // Scrolling comes before LB_GETITEMRECT, because the rectangle depends on the scroll position
  // and a row out of view would give a point outside the list.
  SendMessageA(sa->DirectoryList, LB_SETTOPINDEX, row, 0);
  RECT item;
  ASSERT_NE(LB_ERR, SendMessageA(sa->DirectoryList, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)));
  // Five pixels in from the left edge and halfway down the row, in client coordinates for the
  // button message; on_screen is the same point for the cursor.
  POINT down = {item.left + 5, (item.top + item.bottom) / 2};
  POINT on_screen = down;
  ClientToScreen(sa->DirectoryList, &on_screen);
  MoveCursor(on_screen);
  SendMessageA(sa->DirectoryList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  POINT over = MiddleOf(sb->DirectoryList);
  ASSERT_EQ(sb->DirectoryList, WindowFromPoint(over)) << "the target list lies open on the screen";
  MoveCursor(over);
  // The move and the release still go to the source list, in its coordinates, though the point
  // lies outside it. A coordinate may be negative: MAKELPARAM keeps 16 bits, so -200 travels as
  // 0xFF38 and reads back as -200 when taken as signed.
  POINT client = over;
  ScreenToClient(sa->DirectoryList, &client);
  SendMessageA(sa->DirectoryList, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  Pump(50);
  // The cursor is placed again because it may have moved while messages were pumped, and the
  // release belongs over the target.
  MoveCursor(over);
  SendMessageA(sa->DirectoryList, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  // The copy runs from the progress dialog's start timer.
  for (int i = 0; i < 100 && !Exists(b + "\\dragged.bin"); ++i) Pump(50);
  // A file exists from its creation, before its last bytes are written, so finding it does not yet
  // mean the copy has ended.
  Pump(100);
  // A plain comparison inside EXPECT_TRUE keeps 50000 binary bytes out of the failure message.
  EXPECT_TRUE(content == testutil::ReadFile(b + "\\dragged.bin")) << "the dragged file arrives whole";
  EXPECT_FALSE(Exists(b + "\\other.txt")) << "only the row under the button goes";
  EXPECT_TRUE(Exists(a + "\\dragged.bin")) << "a plain drag copies";
  EXPECT_GE(IndexOf(sb->DirectoryList, "dragged.bin"), 0) << "the target's list shows it";
  EXPECT_PILOT_CLEAN(p);
}

// One window serves all the steps, and their order matters: the name views need the list still in
// the inner folder, which the parent-folder step leaves.
TEST(FramePaths, ToolbarButtonsAndF5) {
  pilot::Pilot p;
  Manager m("paths toolbar");
  std::string d = testutil::ScratchDir("paths toolbar");
  CreateDirectoryA((d + "\\inner").c_str(), nullptr);
  testutil::WriteFile(d + "\\inner\\A Long File Name.txt", "x");
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), (d + "\\inner\\DATA.ZIP").c_str(), FALSE);
  HWND w = OpenIn(d + "\\inner", d + "\\inner\\DATA.ZIP");
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  // A filled archive list at the start gives the zero count after the clear its meaning.
  ASSERT_GT(ListCount(s->ArchiveList), 0);

  // F5, through the accelerators: a file made since shows up.
  testutil::WriteFile(d + "\\inner\\later.txt", "y");
  // The list does not yet show the new file, so its appearance below is due to F5.
  EXPECT_LT(IndexOf(s->DirectoryList, "later.txt"), 0);
  SetFocus(s->DirectoryList);
  // Posted, not sent: accelerators are translated as the message loop fetches messages, and
  // SendMessage would go straight to the list's window procedure past that step.
  PostMessageA(s->DirectoryList, WM_KEYDOWN, VK_F5, 0);
  PostMessageA(s->DirectoryList, WM_KEYUP, VK_F5, 0);
  Pump(100);
  EXPECT_GE(IndexOf(s->DirectoryList, "later.txt"), 0);

  // Short names and back.
  char shortened[260] = "";
  ASSERT_TRUE(GetShortPath(shortened, (d + "\\inner\\A Long File Name.txt").c_str()));
  // The short name is asked of the system, since it depends on the volume, and cut down to what
  // follows the last backslash, because list lines hold names and not paths.
  std::string short_name = std::string(shortened).substr(std::string(shortened).rfind('\\') + 1);
  m.Command(CMD_SHORT_NAMES);
  EXPECT_EQ(1, ShortNamesView);
  bool shown_short = false;
  for (int i = 0, n = ListCount(s->DirectoryList); i < n; ++i)
    if (LineName(ListLine(s->DirectoryList, i)) == short_name) shown_short = true;
  EXPECT_TRUE(shown_short) << short_name;
  m.Command(CMD_LONG_NAMES);
  EXPECT_EQ(0, ShortNamesView);
  EXPECT_GE(IndexOf(s->DirectoryList, "A Long File Name.txt"), 0);

  // The parent folder: the window, the process and the list follow.
  m.Command(CMD_PARENT_DIR);
  EXPECT_EQ(d, s->CurrentDirectory);
  EXPECT_EQ(d, testutil::CurrentDirectory());
  EXPECT_GE(IndexOf(s->DirectoryList, "[inner]"), 0);

  // Clear: the archive list empties and the window forgets the archive.
  m.Command(CMD_CLEAR_ARCHIVE_WINDOW);
  EXPECT_EQ(0, ListCount(s->ArchiveList));
  EXPECT_EQ('\0', s->ArchivePath[0]);
  EXPECT_EQ("[Untitled]", WindowText(w));
  EXPECT_EQ(0, GetWindowLongA(w, kLongMemberCount));
  EXPECT_PILOT_CLEAN(p);
}

// Each button keeps its letter in its window data. The comparison is exact, so 'c' does not match
// a button holding 'C', and a drive without a button gives null.
HWND ButtonOf(char letter) {
  for (int i = 0; i < DriveButtonCount; ++i)
    if (static_cast<char>(GetWindowLongA(DriveButtons[i], kButtonLetter)) == letter) return DriveButtons[i];
  return nullptr;
}

TEST(FramePaths, ActivationCarriesTheCurrentFolderAndDrive) {
  pilot::Pilot p;
  Manager m("paths activate");
  std::string b = testutil::ScratchDir("paths activate");
  // On one drive, c and other would be the same button, and the checks that one is selected and
  // the other not would contradict each other.
  ASSERT_NE('C', b[0]) << "the scratch folder lies on another drive than C:";
  HWND wa = OpenIn("C:\\windows");
  HWND wb = OpenIn(b);
  ASSERT_TRUE(wa && wb);
  HWND c = ButtonOf('C'), other = ButtonOf(b[0]);
  ASSERT_TRUE(c && other);
  Activate(wa);
  EXPECT_EQ(wa, ActiveArchiveWindow);
  // Case is ignored because the system folder's spelling on disk may differ from the one given
  // here.
  EXPECT_EQ(0, lstrcmpiA("C:\\windows", testutil::CurrentDirectory().c_str())) << testutil::CurrentDirectory();
  EXPECT_EQ(1, GetWindowLongA(c, kButtonSelected));
  EXPECT_EQ(0, GetWindowLongA(other, kButtonSelected));
  Activate(wb);
  EXPECT_EQ(wb, ActiveArchiveWindow);
  EXPECT_EQ(b, testutil::CurrentDirectory());
  EXPECT_EQ(SlotOf(wb)->DirectoryList, GetFocus()) << "the directory list takes the focus";
  EXPECT_EQ(0, GetWindowLongA(c, kButtonSelected));
  EXPECT_EQ(1, GetWindowLongA(other, kButtonSelected));
  Activate(wa);
  EXPECT_EQ(0, lstrcmpiA("C:\\windows", testutil::CurrentDirectory().c_str())) << "and back";
  EXPECT_EQ(1, GetWindowLongA(c, kButtonSelected));
  EXPECT_PILOT_CLEAN(p);
}

// A directory as long as a path may be: Change Directory takes what was typed whole, and a
// drive button enters it again from another drive instead of going back.
TEST(FramePaths, LongDirectoriesAreEnteredWhole) {
  pilot::Pilot p;
  Manager m("paths long");
  std::string d = testutil::ScratchDir("paths long");
  // The whole path comes to 258 characters: with a d of 40, the name takes 217, and 40 + 1 + 217 =
  // 258. With its closing null it needs 259 of the 260 in MAX_PATH. d must be shorter than 257 for
  // the count to stay positive.
  const std::string deep = d + "\\" + std::string(258 - d.size() - 1, 'q');
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);
  ArchiveWindowSlot* s = SlotOf(w);
  // The answer is queued before the command is issued, so it is ready when the dialog appears.
  pilot::Step cd = pilot::Press("Change  Directory", "", IDOK);
  cd.type = {{IDC_CHDIR_TO, deep}};
  p.Add(cd);
  m.Command(CMD_CHANGE_DIRECTORY);
  EXPECT_EQ(deep, std::string(s->CurrentDirectory));
  EXPECT_EQ(deep, testutil::CurrentDirectory());

  // ButtonOf compares letters exactly, so a lower-case drive letter is raised first: 'd' is 100,
  // less 32 gives 68, 'D'.
  const char home = static_cast<char>(deep[0] >= 'a' ? deep[0] - 32 : deep[0]);
  ASSERT_NE('C', home) << "the scratch folder lies on another drive than C:";
  auto click = [](HWND button) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump(20);
  };
  HWND c = ButtonOf('C'), back = ButtonOf(home);
  ASSERT_TRUE(c && back);
  click(c);
  // Only the letter is checked, since this test never chose a folder on C:.
  EXPECT_EQ('C', s->CurrentDirectory[0]);
  click(back);
  EXPECT_EQ(deep, std::string(s->CurrentDirectory)) << "the drive's long directory, not a step back";
  EXPECT_EQ(1, GetWindowLongA(back, kButtonSelected));
  EXPECT_EQ(deep, testutil::CurrentDirectory());
  EXPECT_PILOT_CLEAN(p);
}

TEST(FramePaths, RunAndOpenByAssociationStartTheRecorder) {
  pilot::Pilot p;
  JournalFile journal("paths run journal");
  Manager m("paths run");
  std::string d = testutil::ScratchDir("paths run");
  std::string program = d + "\\recorder.exe";
  // The copy lies in the listed folder, so the program has a row there to select.
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\tkrecorder.exe").c_str(), program.c_str(), FALSE));
  testutil::WriteFile(d + "\\notes.tkp", "to be opened");
  // The inner quotes keep a path with spaces together as one argument, both for the program and
  // for the file put in place of %1.
  std::string command = "\"" + program + "\" \"%1\"";
  // The extension's default value names the class, and the class's shell\open\command holds the
  // command line. RegSetValueA creates missing keys on the way. The 11 is the length of
  // TkPathsTest without its null.
  RegSetValueA(HKEY_CLASSES_ROOT, ".tkp", REG_SZ, "TkPathsTest", 11);
  RegSetValueA(HKEY_CLASSES_ROOT, "TkPathsTest\\shell\\open\\command", REG_SZ, command.c_str(),
               static_cast<DWORD>(command.size()));
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);

  // Run, on the selected program: the dialog offers its path, and what is typed there starts.
  ArchiveWindowSlot* s = SlotOf(w);
  int chosen = IndexOf(s->DirectoryList, "recorder.exe");
  ASSERT_GE(chosen, 0);
  SendMessageA(s->DirectoryList, LB_SETSEL, TRUE, chosen);
  // This step types nothing, so OK starts the very path the dialog offered.
  pilot::Step run;
  run.caption = "Run";
  run.press = IDOK;
  p.Add(run);
  m.Command(CMD_RUN);
  // The program runs as a process of its own, so its journal entry has to be waited for.
  std::string j = journal.WaitFor("recorder");
  EXPECT_NE(std::string::npos, j.find("recorder.exe]")) << j;
  ASSERT_FALSE(p.seen().empty());
  EXPECT_EQ(0, lstrcmpiA(program.c_str(), p.seen()[0].ControlText(IDC_RUN_COMMAND).c_str()))
      << "offered: " << p.seen()[0].ControlText(IDC_RUN_COMMAND);

  // A double click on a file of a registered kind opens it with its program.
  s->LastFocusedList = s->DirectoryList;
  int i = IndexOf(s->DirectoryList, "notes.tkp");
  ASSERT_GE(i, 0);
  // The notification names the list but no row, so the caret is put on notes.tkp first. Moving the
  // caret does not select, and the selection made for Run stays as it was.
  SendMessageA(s->DirectoryList, LB_SETCARETINDEX, i, FALSE);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(s->DirectoryList), LBN_DBLCLK), reinterpret_cast<LPARAM>(s->DirectoryList));
  // The wait is for the file's name, because "recorder" would fit the entry from Run too.
  j = journal.WaitFor("notes.tkp");
  EXPECT_NE(std::string::npos, j.find("recorder.exe] line=")) << j;
  EXPECT_NE(std::string::npos, j.find("notes.tkp")) << j;

  // Innermost first, since RegDeleteKeyA refuses a key that still has subkeys.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkPathsTest\\shell\\open\\command");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkPathsTest\\shell\\open");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkPathsTest\\shell");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkPathsTest");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".tkp");
  EXPECT_PILOT_CLEAN(p);
}

TEST(FramePaths, NewArchiveThroughItsCommand) {
  pilot::Pilot p;
  Manager m("paths new");
  std::string d = testutil::ScratchDir("paths new");
  HWND w = OpenIn(d);
  ASSERT_TRUE(w);
  Activate(w);
  pilot::Step name = pilot::Press("Create A New Archive", "", IDOK);
  // The name is typed without an extension; the window title checked below shows .Zip added and
  // the folder joined in front.
  name.type = {{IDC_NEWARC_NAME, "FRESH"}, {IDC_NEWARC_FOLDER, d}};
  p.Add(name);
  m.Command(CMD_NEW_ARCHIVE);
  Pump(50);
  ASSERT_TRUE(NewArchiveWindow);
  EXPECT_EQ(0, lstrcmpiA((d + "\\FRESH.Zip").c_str(), WindowText(NewArchiveWindow).c_str())) << WindowText(NewArchiveWindow);
  EXPECT_EQ(kListZip, GetWindowLongA(NewArchiveWindow, kLongListKind));
  EXPECT_EQ(NewArchiveWindow, ActiveArchiveWindow) << "the new window is the active one";
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
