// test_manager_frame.cpp -- the manager's frame made in this process from a fixture program
// folder whose path holds a blank: start-up with its settings, the children and their layout,
// the toggles, placement and WinStatus, the status panes, the gauge, tooltips, the splash, the
// saved windows, and a missing runner.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/start_rules.h"
#include "manager/frame/commands.h"
#include "manager/frame/frame.h"
#include "manager/frame/settings.h"
#include "manager/frame/startup.h"
#include "manager/frame/status_bar.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// Both lists must be empty for a pass, and Report() is evaluated just on failure. As a macro it
// makes gtest name the calling test's line. The argument is expanded more than once, so pass a
// plain variable, not an expression with side effects.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

TEST(ManagerFrame, StartsWithItsChildrenPanesAndRegistry) {
  pilot::Pilot p;
  Manager m("frame start");
  HWND f = m.frame();
  // An ASSERT, because every later check needs a live frame handle; an EXPECT would go on and bury
  // the cause under failures.
  ASSERT_TRUE(IsWindow(f));
  EXPECT_EQ("Tamrik5", ClassOf(f));
  EXPECT_EQ("Tamrik - Manager Mode", WindowText(f)) << "the mode names itself in the title";
  EXPECT_EQ(1, ManagerMode);

  struct {
    int id;
    const char* cls;
  } children[] = {{IDC_MDI_CLIENT, "MDIClient"}, {IDC_TOOLBAR, "ToolbarWindow32"}, {IDC_DRIVE_BAR, "TKButtonbar"},
                  {IDC_STATUS_BAR, "statusbar3D"}};
  for (const auto& c : children) {
    HWND w = GetDlgItem(f, c.id);
    ASSERT_TRUE(w) << c.id;
    // lstrcmpiA returns 0 for equal names and ignores case, so the spelling a class was registered
    // with does not matter.
    EXPECT_EQ(0, lstrcmpiA(c.cls, ClassOf(w).c_str())) << c.id << " is " << ClassOf(w);
    EXPECT_TRUE(IsWindowVisible(w)) << c.id;
  }
  HWND combo = GetDlgItem(ToolbarWindow, IDC_DRIVE_COMBO);
  ASSERT_TRUE(combo) << "the drive combo lives in the toolbar";
  // A start index of -1 searches the whole list. "[-c-]" is the form in which Windows lists a
  // drive letter in a combo box, so this check needs a drive C on the machine.
  EXPECT_NE(CB_ERR, SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[-c-]")));
  EXPECT_EQ(TBSTATE_CHECKED, SendMessageA(ToolbarWindow, TB_GETSTATE, CMD_LONG_NAMES, 0) & TBSTATE_CHECKED);

  EXPECT_EQ("Ready", WindowText(GetDlgItem(StatusBarWindow, IDC_STATUS_HELP)));
  EXPECT_EQ("Manager Mode", WindowText(GetDlgItem(StatusBarWindow, IDC_STATUS_MODE)));
  // No archive named: one empty ZIP window, whose directory list gives the directory pane.
  EXPECT_EQ(1, ArchiveWindowsInUse());
  EXPECT_EQ("[Untitled]", WindowText(ActiveArchiveWindow));
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  // The expected text is built from the slot's own totals, so the check holds whatever number of
  // files the listed directory has. It compares the pane with the window's data, not with a fixed
  // count.
  EXPECT_EQ(std::to_string(slot->DirByteTotal) + " Bytes In " + std::to_string(slot->DirEntryCount) + " Files.",
            WindowText(GetDlgItem(StatusBarWindow, IDC_STATUS_DIR)));
  EXPECT_EQ("0 Files at 0.0%", WindowText(GetDlgItem(StatusBarWindow, IDC_STATUS_ARCHIVE)));

  // Menus: the placeholders are gone, Zip Options grey without use_pkzip, mail logged off.
  HMENU menu = GetMenu(f);
  // GetSubMenu counts positions from zero. GetMenuItemCount returns -1 for a handle that is no
  // menu, so a result of 0 shows that the popup exists and is empty, not that it is absent.
  EXPECT_EQ(0, GetMenuItemCount(GetSubMenu(menu, 7)));
  EXPECT_EQ(0, GetMenuItemCount(GetSubMenu(menu, 4)));
  EXPECT_TRUE(GetMenuState(menu, CMD_ZIP_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(ExpressMenu, CMD_EXPRESS_ZIP_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, CMD_MAIL_LOG_OFF, MF_BYCOMMAND) & MF_GRAYED) << "nobody is logged on yet";
  EXPECT_TRUE(GetMenuState(menu, CMD_SHOW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);

  // The open command quotes the program path, which holds a blank.
  char command[600] = "";
  // RegQueryValueA takes the buffer size in this variable and writes the length of the value back
  // into it. That is why it is set again before the second query, which would otherwise be told
  // the length of the open command instead of 600.
  LONG size = sizeof command;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CLASSES_ROOT, "Tamrik\\shell\\open\\command", command, &size));
  EXPECT_EQ("\"" + m.folder() + "\\TK53INTL.EXE\" %1", std::string(command));
  size = sizeof command;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CLASSES_ROOT, ".ZIP", command, &size));
  EXPECT_EQ("Tamrik", std::string(command));

  // The work directory exists while the program runs and goes with it; so do the bitmaps
  // the lists draw with.
  std::string work = m.folder() + "\\TK5TEMP";
  EXPECT_TRUE(testutil::Exists(work));
  // The handle is fetched before Close, since the lookup by name finds nothing afterwards.
  // GetObjectType returns 0 for a handle that is no longer a GDI object, which tells a deleted
  // bitmap from one merely dropped from the list.
  HBITMAP dir_bitmap = ListBitmapNamed("dir");
  EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(dir_bitmap));
  m.Close();
  EXPECT_FALSE(testutil::Exists(work));
  EXPECT_EQ(0u, GetObjectType(dir_bitmap));
  EXPECT_FALSE(ListBitmapNamed("dir"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, LayoutFollowsSizeAndToggles) {
  pilot::Pilot p;
  Manager m("frame layout");
  ASSERT_TRUE(IsWindow(m.frame()));
  const int tb = ToolbarHeight;
  // The height the checks expect of the status bar. With a ListLineHeight of 16 it is 24, so in a
  // client area 400 high the workspace ends at 376 and the status bar fills 376 to 400.
  const int s = ListLineHeight + 8;
  ASSERT_GT(tb, 0);

  // The rows are steps, not independent cases: each toggle acts on what the row before left, so
  // their order matters. "both off" flips just the drive bar because the toolbar is already off.
  // With a toolbar height of 28 the workspace starts at 57, 29, 1 and 29, one pixel below the last
  // visible bar, and the drive bar moves from 28 up to 0 when the toolbar goes.
  struct Case {
    const char* label;
    UINT toggle;  // a command that flips a bar first, 0 for none
    int mdi_top;
    int drive_bar_top;  // -1: hidden
  } cases[] = {
      {"both bars", 0, 2 * tb + 1, tb},
      {"toolbar off", CMD_SHOW_TOOLBAR, tb + 1, 0},
      {"both off", CMD_SHOW_DRIVE_BAR, 1, -1},
      {"drive bar back", CMD_SHOW_DRIVE_BAR, tb + 1, 0},
  };
  for (const Case& c : cases) {
    if (c.toggle) m.Command(c.toggle);
    // The posted message has to be handled before the explicit resize, so that the rectangles read
    // below come from the 600 by 400 layout.
    Pump(50);  // the toggle posts its own WM_SIZE
    m.Size(600, 400);
    RECT mdi = ChildRect(MdiClientWindow);
    EXPECT_EQ(c.mdi_top, mdi.top) << c.label;
    EXPECT_EQ(400 - s, mdi.bottom) << c.label;
    EXPECT_EQ(600, mdi.right - mdi.left) << c.label;
    if (c.drive_bar_top < 0) {
      EXPECT_FALSE(IsWindowVisible(DriveBarWindow)) << c.label;
    } else {
      EXPECT_TRUE(IsWindowVisible(DriveBarWindow)) << c.label;
      EXPECT_EQ(c.drive_bar_top, ChildRect(DriveBarWindow).top) << c.label;
      EXPECT_EQ(tb, ChildRect(DriveBarWindow).bottom - ChildRect(DriveBarWindow).top) << c.label;
    }
    RECT status = ChildRect(StatusBarWindow);
    EXPECT_EQ(400 - s, status.top) << c.label;
    EXPECT_EQ(s, status.bottom - status.top) << c.label;
  }
  // Over the four rows the toolbar was flipped once and the drive bar twice, so the first ends off
  // and the second is back on. The ini file must show the final state of each.
  EXPECT_EQ("Off", Ini(m.ini(), "switches", "Toolbar"));
  EXPECT_EQ("On", Ini(m.ini(), "switches", "Drivebar"));
  EXPECT_FALSE(IsWindowVisible(ToolbarWindow));

  // 800 wide: the panes at 3, 233, 466 and the mode pane at 694.
  m.Size(800, 400);
  RECT help = ChildRect(StatusHelpPane), dir = ChildRect(StatusDirPane), arc = ChildRect(StatusArchivePane),
       mode = ChildRect(StatusModePane);
  // The help pane covers 3 to 226, which leaves 7 pixels before the directory pane at 233. The
  // mode pane covers 694 to 794 and stops 6 pixels short of the right edge.
  EXPECT_EQ(3, help.left);
  EXPECT_EQ(223, help.right - help.left);
  EXPECT_EQ(233, dir.left);
  EXPECT_EQ(466, arc.left);
  EXPECT_EQ(694, mode.left);
  EXPECT_EQ(100, mode.right - mode.left);

  // Lower than the bars: nothing moves.
  RECT before = ChildRect(StatusBarWindow);
  // One pixel less than the status bar needs. By the rule used above, height minus s, the bar
  // would go to -1; the frame must leave its children where they were instead.
  m.Size(800, s - 1);
  RECT after = ChildRect(StatusBarWindow);
  EXPECT_EQ(before.top, after.top);

  // Archive progress is checked in both menus at once, and kept.
  m.Command(CMD_ARCHIVE_PROGRESS);
  // The same switch has a different command id in each menu, so a change to the handler has to
  // update both items. The menu that is not attached to the frame is checked through its own
  // handle.
  EXPECT_TRUE(GetMenuState(ManagerMenu, CMD_ARCHIVE_PROGRESS, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(ExpressMenu, CMD_EXPRESS_ARCHIVE_PROGRESS, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ("On", Ini(m.ini(), "switches", "ViewArchiveProgress"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, PlacementAndWinStatusRoundTrip) {
  pilot::Pilot p;
  {
    // An x of -50 puts part of the frame beyond the left edge of the primary screen, and it must
    // be used as given. Each Manager has its own block, so the first is gone before the second is
    // made.
    Manager m("frame placement", "[Coordinates]\r\nx=-50\r\ny=20\r\nw=500\r\nh=380\r\n");
    RECT r;
    GetWindowRect(m.frame(), &r);
    EXPECT_EQ(-50, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(500, r.right - r.left);
    MoveWindow(m.frame(), 30, 40, 520, 390, TRUE);
    m.Close();
    EXPECT_EQ("30", Ini(m.ini(), "Coordinates", "x"));
    EXPECT_EQ("40", Ini(m.ini(), "Coordinates", "y"));
    EXPECT_EQ("520", Ini(m.ini(), "Coordinates", "w"));
    EXPECT_EQ("390", Ini(m.ini(), "Coordinates", "h"));
    EXPECT_EQ("Normal", Ini(m.ini(), "Coordinates", "WinStatus"));
  }
  {
    // The status is given in lower case and written back as "Maximized", so reading must ignore
    // case. The height saved at the end has to be the 300 given here; the size of the zoomed
    // window would be that of the screen.
    Manager m("frame maximized", "[Coordinates]\r\nx=-101\r\ny=30\r\nw=400\r\nh=300\r\nWinStatus=maximized\r\n");
    EXPECT_TRUE(IsZoomed(m.frame()));
    m.Close();
    EXPECT_EQ("Maximized", Ini(m.ini(), "Coordinates", "WinStatus"));
    EXPECT_EQ("300", Ini(m.ini(), "Coordinates", "h")) << "the restored rectangle is saved";
  }
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, SavedWindowsReopenAndCloseRewritesThem) {
  pilot::Pilot p;
  std::string data = testutil::ScratchDir("frame saved data");
  std::string zip = data + "\\SAVED.ZIP";
  // The test opens a copy in its own scratch directory, so the shared fixture archive stays as it
  // is.
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP").c_str(), zip.c_str(), FALSE);
  // Four saved windows, of which the first and third can reopen. The last number of Window1's
  // Coords is its splitter position, 100, which is raised to 125. Window3 gives two numbers
  // instead of five and must still open. GONE.ZIP is never created by this test.
  std::string ini_text = "[switches]\r\nSaveArchiveNames=On\r\n"
                         "[Window1]\r\nDirectory=" + data + "\r\nArchive=" + zip + "\r\nCoords=10 10 300 200 100\r\nActiveWindow=True\r\n"
                         "[Window2]\r\nDirectory=" + data + "\r\nArchive=" + data + "\\GONE.ZIP\r\n"
                         "[Window3]\r\nDirectory=" + data + "\r\nArchive={Empty Archive}\r\nCoords=5 6\r\n"
                         "[Window4]\r\nDirectory=" + data + "\r\nArchive=" + data + "\\notes.txt\r\n";
  Manager m("frame saved", ini_text);
  ASSERT_TRUE(IsWindow(m.frame()));
  EXPECT_EQ(2, ArchiveWindowsInUse()) << "the missing archive and the text file are not reopened";
  ASSERT_TRUE(ActiveArchiveWindow);
  EXPECT_EQ(zip, WindowText(ActiveArchiveWindow)) << "the saved active window is active, and no empty one is added";
  EXPECT_EQ(125, SlotOf(ActiveArchiveWindow)->SplitterX) << "a splitter below 130 reopens at 125";
  m.Close();
  EXPECT_EQ(zip, Ini(m.ini(), "Window1", "Archive"));
  EXPECT_EQ("True", Ini(m.ini(), "Window1", "ActiveWindow"));
  // Sections are numbered afresh on closing. The empty window came from Window3 but is the second
  // one open, so it is saved as Window2, and sections 3 and 4 must not survive to reopen next
  // time.
  EXPECT_EQ("{Empty Archive}", Ini(m.ini(), "Window2", "Archive"));
  EXPECT_EQ("(none)", Ini(m.ini(), "Window3", "Directory")) << "stale sections are removed";
  EXPECT_EQ("(none)", Ini(m.ini(), "Window4", "Archive"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, MissingRunnerStopsWithMessage3031AndNoFrame) {
  // The answer is scripted before the Manager is made, because the box comes up during start-up,
  // before the test gets control back.
  pilot::Pilot p({pilot::Press("Tamrik", "tkkbdtrp.exe", IDOK)});
  Manager m("frame no runner", "", false);
  Pump(300);
  EXPECT_FALSE(m.frame() && IsWindow(m.frame())) << "the frame closes itself";
  ASSERT_FALSE(p.seen().empty());
  EXPECT_NE(std::string::npos, p.seen()[0].text.find("MUST be located in the Tamrik directory")) << p.seen()[0].text;
  m.Close();
  EXPECT_EQ("(none)", Ini(m.ini(), "Coordinates", "x")) << "a frame that never showed saves no placement";
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, NoMemoryForTheSettingsSaysSoAndEnds) {
  pilot::Pilot p({pilot::Press("Tamrik", "allocate enough memory", IDOK)});
  // The failure is switched on just around the start and off again before the checks, so that
  // later tests in the same process get their settings.
  SetSettingsAllocationFailsForTests(true);
  Manager m("frame no memory");
  SetSettingsAllocationFailsForTests(false);
  Pump(300);
  EXPECT_FALSE(m.frame() && IsWindow(m.frame())) << "the frame closes itself";
  // FindWindowA looks at top-level windows by class and finds hidden ones too, so a null result
  // rules out an invisible leftover. A window of this class from another process on the desktop
  // would also make this fail.
  EXPECT_FALSE(FindWindowA("Tamrik5", nullptr)) << "no hidden frame is left to take a hand-over";
  m.Close();
  EXPECT_PILOT_CLEAN(p);
}

// A sender's "TAMRIK" view, zero-filled, while this lives.
class HandOverView {
 public:
  // The mapping is backed by the paging file and known by its name alone. If the name already
  // exists, CreateFileMappingA opens that mapping with its old contents, so the view is zeroed
  // explicitly. When either call fails view() returns null, which the tests must check before
  // writing.
  HandOverView() {
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(mgr::kHandOverView),
                                  "TAMRIK");
    view_ = mapping_ ? static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (view_) ZeroMemory(view_, mgr::kHandOverView);
  }
  ~HandOverView() { Close(); }
  // Clearing both members makes a second call harmless, so a test may end the sender early and the
  // destructor still runs. A pointer taken from view() earlier is dead after this.
  void Close() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
  }
  char* view() const { return view_; }

 private:
  HANDLE mapping_ = nullptr;
  char* view_ = nullptr;
};

TEST(ManagerFrame, AHandOverIsMarkedTakenBeforeAnyBox) {
  pilot::Pilot p;
  Manager m("frame hand-over taken");
  HandOverView sender;
  char* view = sender.view();
  ASSERT_TRUE(view);
  // The name comes to 307 characters: 3 for the drive, 300 letters and 4 for the extension. That
  // is past MAX_PATH, which is 260, so the frame answers with a box.
  lstrcpyA(view, ("C:\\" + std::string(300, 'n') + ".ZIP").c_str());
  // While the frame's box is up, a sender that stopped waiting sees that its name arrived.
  bool taken_during_box = false;
  pilot::Step box = pilot::Press("Tamrik", "too long", IDOK);
  // The flag is recorded while the box is being dealt with, not after the send, because a mark set
  // once the box had closed would look the same by then.
  box.before = [&] { taken_during_box = view[mgr::kHandOverTakenByte] != 0; };
  p.Add(box);
  // SendMessageA returns after the frame has handled the message, box included, so the flag is
  // final on the next line. The mark passed is 0, the same as in the zeroed view.
  SendMessageA(m.frame(), kHandOverMessage, 0, 0);
  EXPECT_TRUE(taken_during_box);
  EXPECT_PILOT_CLEAN(p);
}

// A sender whose send timed out leaves its message queued; the next sender's view then holds
// another name, which only that sender's own message opens.
TEST(ManagerFrame, AHandOverWhoseSenderGaveUpOpensNothing) {
  pilot::Pilot p;
  Manager m("frame hand-over stale");
  std::string d = testutil::ScratchDir("frame hand-over stale");
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP").c_str(), (d + "\\NEXT.ZIP").c_str(), FALSE);
  HandOverView sender;
  char* view = sender.view();
  ASSERT_TRUE(view);
  lstrcpyA(view, ("\"" + d + "\\NEXT.ZIP\"").c_str());
  const DWORD next = 0x2468ACE;
  // The mark ties a message to the name now in the view: the sender writes it here and passes the
  // same value as wParam. Copying bytes avoids any demand on the alignment of that offset.
  CopyMemory(view + mgr::kHandOverMarkAt, &next, sizeof next);
  const int before = ArchiveWindowsInUse();
  // The mark 0x1357 differs from the 0x2468ACE in the view, so the name there belongs to someone
  // else. The frame must neither open it nor set the taken byte, or the real sender would believe
  // its name had arrived.
  PostMessageA(m.frame(), kHandOverMessage, 0x1357, 0);  // the one that gave up
  Pump(100);
  EXPECT_EQ(before, ArchiveWindowsInUse()) << "the stale message opens nothing";
  EXPECT_EQ(0, view[mgr::kHandOverTakenByte]);
  // Now wParam and the mark in the view agree, so the same name opens one more window and the
  // taken byte is set.
  SendMessageA(m.frame(), kHandOverMessage, next, 0);
  Pump(50);
  EXPECT_EQ(before + 1, ArchiveWindowsInUse());
  EXPECT_EQ(d + "\\NEXT.ZIP", WindowText(ActiveArchiveWindow));
  EXPECT_NE(0, view[mgr::kHandOverTakenByte]);
  sender.Close();
  // Its view gone with it, a stale message asks nothing.
  PostMessageA(m.frame(), kHandOverMessage, 0x1357, 0);
  Pump(100);
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, ArgumentsAtStart) {
  {
    pilot::Pilot p({pilot::Press("Tamrik", "Invalid archive filename!", IDOK)});
    Manager m("frame txt", "", true, "C:\\README.TXT");
    EXPECT_EQ(0, ArchiveWindowsInUse()) << "no window for the text file, and no empty one";
    // The refused name must also be cleared from the stored argument, so that nothing later takes
    // it up again.
    EXPECT_EQ(0, ArchiveArgument[0]);
    EXPECT_PILOT_CLEAN(p);
  }
  {
    pilot::Pilot p({pilot::Press("Tamrik", "too long", IDOK)});
    Manager m("frame long", "", true, "C:\\" + std::string(280, 'n') + ".ZIP");
    // Unlike the text file above, a name that is too long, here 287 characters, still leaves the
    // start with its usual empty window.
    EXPECT_EQ(1, ArchiveWindowsInUse());
    EXPECT_EQ("[Untitled]", WindowText(ActiveArchiveWindow)) << "a name too long to keep is refused, not cut";
    EXPECT_PILOT_CLEAN(p);
  }
  {
    pilot::Pilot p;
    std::string data = testutil::ScratchDir("frame arg data");
    // The quotes keep the blank inside one name. The ini file asks for Express, so the next check
    // shows the argument overriding the saved mode. The test creates no such archive: a name that
    // does not exist yet still gets its window, and its folder becomes the current directory.
    Manager m("frame zip", "[switches]\r\nMode=Express\r\n", true, "\"" + data + "\\NEW ONE.ZIP\"");
    EXPECT_EQ(1, ManagerMode) << "an archive argument starts Manager mode";
    EXPECT_EQ(data + "\\NEW ONE.ZIP", WindowText(ActiveArchiveWindow));
    EXPECT_EQ(data, testutil::CurrentDirectory());
    EXPECT_PILOT_CLEAN(p);
  }
  {
    // A relative name is taken against the directory the program starts in, and another
    // spelling of the open archive is the same archive.
    pilot::Pilot p({pilot::Press("Tamrik", "already open", IDOK)});
    std::string data = testutil::ScratchDir("frame arg relative");
    CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP").c_str(), (data + "\\REL.ZIP").c_str(), FALSE);
    // This has to come before the Manager is made, since REL.ZIP is completed from the directory
    // current at start-up.
    SetCurrentDirectoryA(data.c_str());
    Manager m("frame zip relative", "", true, "REL.ZIP");
    EXPECT_EQ(data + "\\REL.ZIP", WindowText(ActiveArchiveWindow));
    EXPECT_EQ(data + "\\REL.ZIP", std::string(SlotOf(ActiveArchiveWindow)->ArchivePath));
    char other[300];
    // This spelling differs from the stored path in two ways, the extra ".\" and the lower-case
    // name. Both have to be evened out before comparing, or a second window would open on the same
    // file.
    lstrcpynA(other, (data + "\\.\\rel.zip").c_str(), sizeof other);
    OpenArchiveWindow(other, kListZip, "*.*", "*.*");
    EXPECT_EQ(1, ArchiveWindowsInUse());
    EXPECT_PILOT_CLEAN(p);
  }
  {
    // Express with saved windows and an archive: the workspace the Manager start needs is shown.
    pilot::Pilot p;
    std::string data = testutil::ScratchDir("frame arg saved");
    Manager m("frame zip saved", "[switches]\r\nMode=Express\r\nSaveArchiveNames=On\r\n", true,
              "\"" + data + "\\NEW.ZIP\"");
    EXPECT_EQ(1, ManagerMode);
    EXPECT_TRUE(IsWindowVisible(MdiClientWindow));
    EXPECT_TRUE(IsWindowVisible(ToolbarWindow));
    EXPECT_EQ(data + "\\NEW.ZIP", WindowText(ActiveArchiveWindow));
    EXPECT_PILOT_CLEAN(p);
  }
}

TEST(ManagerFrame, ExpressStartHidesTheWorkspace) {
  pilot::Pilot p;
  Manager m("frame express", "[switches]\r\nMode=Express\r\n");
  EXPECT_EQ(0, ManagerMode);
  EXPECT_EQ("Tamrik - Express Mode", WindowText(m.frame()));
  EXPECT_EQ(ExpressMenu, GetMenu(m.frame()));
  // A resize lays the children out again, so the checks come after it: hidden windows must stay
  // hidden through a layout, not just at creation.
  m.Size(600, 400);
  EXPECT_FALSE(IsWindowVisible(MdiClientWindow));
  EXPECT_FALSE(IsWindowVisible(ToolbarWindow));
  EXPECT_EQ("Express Mode", WindowText(StatusModePane));
  EXPECT_EQ("", WindowText(StatusDirPane));
  EXPECT_PILOT_CLEAN(p);
}

TEST(ManagerFrame, TooltipsMirrorTheHelpPane) {
  pilot::Pilot p;
  Manager m("frame tips");
  // The request a tooltip control sends when it needs its text, built by hand so that no mouse
  // movement is needed. The command id travels in idFrom, and the frame must choose the text from
  // that.
  NMTTDISPINFOA info = {};
  info.hdr.hwndFrom = ToolbarWindow;
  info.hdr.idFrom = CMD_EXTRACT;
  info.hdr.code = TTN_NEEDTEXTA;
  SendMessageA(m.frame(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(" Extract file(s)", info.szText);
  // The pointer has to lead to the buffer inside the structure, which shows that the text was
  // copied there.
  EXPECT_EQ(info.szText, info.lpszText);
  EXPECT_EQ(" Extract file(s)", WindowText(StatusHelpPane));

  NMTTDISPINFOA other = {};
  other.hdr.idFrom = 12345;
  other.hdr.code = TTN_NEEDTEXTA;
  SendMessageA(m.frame(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
  // The structure started zeroed, so a null pointer here means the frame left an unknown id
  // unanswered.
  EXPECT_EQ(nullptr, other.lpszText);
  EXPECT_EQ(" Extract file(s)", WindowText(StatusHelpPane)) << "an unknown button leaves the pane";

  NMHDR pop = {ToolbarWindow, 0, static_cast<UINT>(TTN_POP)};
  SendMessageA(m.frame(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&pop));
  EXPECT_EQ("Ready", WindowText(StatusHelpPane));
  EXPECT_PILOT_CLEAN(p);
}

TEST(StatusControls, GaugeTextAndBar) {
  Manager m("gauge");
  // At 202 wide, a one-pixel edge on each side leaves 200 for the bar. With a maximum of 200, one
  // unit is one pixel: position 50 is 25 percent and the bar ends 50 pixels in.
  HWND g = CreateWindowExA(0, "gasguage3D", "", WS_CHILD | WS_VISIBLE | kPaneSunken, 10, 10, 202, 20, m.frame(), nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(g);
  SendMessageA(g, kGaugeSetMaximum, 200, 0);
  SendMessageA(g, kGaugeSetPosition, 50, 0);
  // The number is padded to three places, hence the leading blank here and none before "100%".
  EXPECT_EQ(" 25%", WindowText(g));
  // The gauge keeps its position in its window extra bytes at offset 8. Moving that field breaks
  // this check.
  EXPECT_EQ(50, GetWindowLongA(g, 8));
  // Painting is forced now, because GetPixel reads what is on the screen and the paint message
  // could otherwise still be waiting.
  UpdateWindow(g);
  HDC dc = GetDC(g);
  // The inner area is 200 wide: the bar ends at 50.
  EXPECT_EQ(RGB(192, 192, 192), GetPixel(dc, 25, 14) & 0xFFFFFF) << "inside the bar";
  EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 150, 14) & 0xFFFFFF) << "beyond the bar";
  ReleaseDC(g, dc);
  SendMessageA(g, kGaugeSetMaximum, 0, 0);
  // With the maximum taken as 1, position 1 is the full range. Using the 0 as it stands would
  // divide by zero.
  SendMessageA(g, kGaugeSetPosition, 1, 0);
  EXPECT_EQ("100%", WindowText(g)) << "a maximum of 0 counts as 1";
  DestroyWindow(g);

  HWND quiet = CreateWindowExA(0, "gasguage3D", "", WS_CHILD | WS_VISIBLE | kPaneRaised, 10, 10, 100, 20, m.frame(),
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(quiet, kGaugeSetPosition, 1, 0);
  // A gauge with the raised style, unlike the sunken one above, leaves its window text empty when
  // the position changes.
  EXPECT_EQ("", WindowText(quiet));
  DestroyWindow(quiet);

  // A pane keeps its own copy of the font it is given.
  HFONT font = MakeFont("MS Sans Serif", 12, 400);
  SendMessageA(StatusHelpPane, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  DeleteObject(font);
  // The pane keeps its font handle in its extra bytes at offset 0. The caller's font is already
  // deleted, so GetObjectA would fail if the pane had stored that handle instead of making a copy.
  HFONT own = reinterpret_cast<HFONT>(GetWindowLongA(StatusHelpPane, 0));
  LOGFONTA lf = {};
  EXPECT_TRUE(own && GetObjectA(own, sizeof lf, &lf)) << "the copy outlives the caller's font";
  EXPECT_EQ(12, lf.lfHeight);
}

TEST(ManagerStart, SplashClosesAfterItsTimer) {
  pilot::Pilot p({pilot::Leave("")});
  // No Manager is made in this test, so the instance handle has to be set by hand before the
  // banner is created.
  AppInstance = GetModuleHandleA(nullptr);
  HWND banner = CreateBanner();
  ASSERT_TRUE(banner);
  EXPECT_TRUE(IsWindowVisible(banner));
  EXPECT_EQ(1, BannerShown);
  Pump(2000);
  EXPECT_TRUE(IsWindow(banner)) << "still up after two seconds";
  // The two waits add up to 3.8 seconds, so the timer has to fire after 2 seconds and before 3.8.
  // By then the dialog handle is cleared, the shown flag is back to 0 and the finished flag is
  // set.
  Pump(1800);
  EXPECT_EQ(nullptr, BannerDialog);
  EXPECT_FALSE(IsWindow(banner));
  EXPECT_EQ(1, BannerFinished);
  EXPECT_EQ(0, BannerShown);
}

}  // namespace
