// test_frame_commands.cpp -- the frame's commands in this process: the dispatch table and a walk
// through every enabled menu item of both modes, the close that saves the windows (and the
// close the command shell refuses), the mode switch with the child maximised and not, menu help
// with F1, the Applications items, mail against the Simple MAPI stand-in, the drive bar and the
// drive combo, and a print job through a recording printer.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "manager/common/printing.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/frame/commands.h"
#include "manager/frame/core/frame_rules.h"
#include "manager/frame/drive_bar.h"
#include "manager/frame/frame.h"
#include "manager/frame/mail.h"
#include "manager/frame/menu_help.h"
#include "manager/manager_state.h"
#include "manager/operations/express_dialogs.h"
#include "manager/operations/operations.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// Passes only when the pilot met no problem and used up its planned steps, so a dialog that was
// expected but stayed away fails the test too. The argument is evaluated up to three times; give
// it a plain variable.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

// GetMenuState returns all bits set for an id the menu lacks, so an absent item counts as gray
// here. MF_BYCOMMAND also searches the popups, which lets callers pass the whole menu bar.
bool Gray(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0; }

// ---- The dispatch table.

TEST(FrameDispatch, EachCommandReachesItsHandler) {
  // A marker that is compared and never called. Rows that hold it ask only for some non-null
  // handler, because the handler itself is not named in this test.
  const FrameHandler kFrameStep = reinterpret_cast<FrameHandler>(1);  // the frame's own steps come first
  struct Row {
    UINT id;
    FrameHandler handler;  // null: default frame processing
  } rows[] = {
      {CMD_NEW_ARCHIVE, NewArchiveDialog}, {CMD_OPEN, kFrameStep}, {CMD_MOVE_FILES, MoveFilesDialog},
      {CMD_COPY_FILES, CopyFilesDialog}, {CMD_DELETE_FILES, DeleteFilesCommand}, {CMD_DELETE_MEMBERS, DeleteFilesCommand},
      {CMD_DELETE, DeleteFilesCommand}, {CMD_RENAME, kFrameStep}, {CMD_PROPERTIES, ShowFilePropsDialog},
      {CMD_RUN, RunDialog}, {CMD_PRINT_LISTING, kFrameStep}, {CMD_SETUP_PRINTER, PrinterSetupCommand},
      {CMD_ASSOCIATE, AssociateSelectedFile}, {CMD_NEW_ITEM, ShowAddItemDialog}, {CMD_NEW_GROUP, ShowCreateGroupDialog},
      {CMD_MAKE_DIRECTORY, CreateDirDialog}, {CMD_CHANGE_DIRECTORY, ChangeDirDialog}, {CMD_SELECT_FILES, ShowSelByTypeDialog},
      {CMD_SELECT_ALL_FILES, SelectAllCommand}, {CMD_EXIT, ExitCommand}, {CMD_ADD, AddFilesCommand},
      {CMD_EXTRACT, kFrameStep}, {CMD_MOVE_TO_ARCHIVE, MoveFilesCommand}, {CMD_FRESHEN, FreshenArchive},
      {CMD_UPDATE, UpdateArchive}, {CMD_TEST, TestArchive}, {CMD_SELECT_ALL_MEMBERS, kFrameStep},
      {CMD_TOGGLE_SELECT_ALL, ToggleSelectAll}, {CMD_RENAME_IN_ARJ, RenameFilesInArj}, {CMD_JOIN_ARJ, JoinArjFiles},
      {CMD_ZIP_SWITCHES, ShowZipSwitchesDialog}, {CMD_ARJ_SWITCHES, ShowArjSwitchesDialog},
      {CMD_ZIP_OPTIONS, ShowZipOptionsDialog}, {CMD_EXPRESS_ZIP_OPTIONS, ShowZipOptionsDialog},
      {CMD_COMMENT_TITLE, CommentArchive}, {CMD_COMMENT_FILES, CommentSelectedFiles},
      {CMD_ZIP_TO_ZIP2, ConvertZipToNewFormat}, {CMD_ZIP_TO_ARJ, ConvertArchive}, {CMD_ARJ_TO_ZIP, ConvertArchive},
      {CMD_ARC_TO_ARJ, ConvertArchive}, {CMD_ARC_TO_ZIP, ConvertArchive}, {CMD_LZH_TO_ARJ, ConvertArchive},
      {CMD_LZH_TO_ZIP, ConvertArchive}, {CMD_ARJ_SELF_EXTRACTOR, MakeArjSelfExtractor},
      {CMD_ZIP_SELF_EXTRACTOR, MakeZipSelfExtractor}, {CMD_REPAIR_ARJ, RepairArjArchive}, {CMD_REPAIR_ZIP, RepairZipArchive},
      {CMD_SCAN_DRIVE, ShowScanDrvDialog}, {CMD_SCAN_DIRECTORY, ScanDirectoryForVirus}, {CMD_SCAN_ARCHIVE, ScanArchiveForVirus},
      {CMD_ARCHIVE_PROGRESS, kFrameStep}, {CMD_FILE_STATISTICS, FileStatsDialog}, {CMD_BY_FILE_TYPE, ShowDirMaskDialog},
      {CMD_MAIL_LOG_ON, MailCommand}, {CMD_MAIL_LOG_OFF, MailCommand}, {CMD_MAIL_SEND, MailCommand},
      {CMD_MAIL_FIND_FIRST, MailCommand}, {CMD_MAIL_FIND_NEXT, MailCommand}, {CMD_MAIL_READ, MailCommand},
      {CMD_MAIL_DELETE, MailCommand}, {CMD_MAIL_BUTTON, MailCommand}, {CMD_MODE_EXPRESS, kFrameStep},
      {CMD_EXPRESS_MODE_MANAGER, kFrameStep}, {CMD_MODE_MANAGER, nullptr}, {CMD_EXPRESS_MODE_EXPRESS, nullptr},
      {CMD_CONFIRMATION, ShowConfirmationsDialog}, {CMD_TAMRIK_DEFAULTS, ShowDefaultsDialog}, {CMD_FONTS, kFrameStep},
      {CMD_SETUP_APPLICATIONS, ShowApplicationsDialog}, {CMD_SETUP_MACROS, ShowMacrosDialog},
      {CMD_DEFAULT_ZIP, ShowDefaultZipDialog}, {CMD_INSTALL_FM_EXT, kFrameStep}, {CMD_REMOVE_FM_EXT, kFrameStep},
      {CMD_SHOW_TOOLBAR, kFrameStep}, {CMD_SHOW_DRIVE_BAR, kFrameStep}, {CMD_NEW_WINDOW, kFrameStep},
      {CMD_CLEAR_ARCHIVE_WINDOW, kFrameStep}, {CMD_CASCADE, CascadeWindows}, {CMD_TILE_VERTICAL, TileWindows},
      {CMD_TILE_HORIZONTAL, TileWindows}, {CMD_ARRANGE_ICONS, ArrangeIconsCommand}, {CMD_REFRESH, kFrameStep},
      {CMD_CLOSE_ALL, kFrameStep}, {CMD_HELP_CONTENTS, HelpContentsCommand}, {CMD_HELP_SEARCH, HelpSearchCommand},
      {CMD_HELP_ON_HELP, HelpOnHelpCommand}, {CMD_TECH_SUPPORT, TechSupportDialog}, {CMD_ABOUT, AboutBoxDialog},
      {IDC_DRIVE_COMBO, kFrameStep}, {CMD_PARENT_DIR, kFrameStep}, {CMD_LONG_NAMES, kFrameStep},
      {CMD_SHORT_NAMES, kFrameStep}, {CMD_EXPRESS_NEW, ExpressNewArchive}, {CMD_EXPRESS_ADD, ExpressNewArchive},
      {CMD_EXPRESS_MOVE, ExpressNewArchive}, {CMD_EXPRESS_PRINT_LISTING, kFrameStep},
      {CMD_EXPRESS_SETUP_PRINTER, PrinterSetupCommand}, {CMD_EXPRESS_EXIT, ExitCommand},
      {CMD_EXPRESS_EXTRACT, kFrameStep}, {CMD_EXPRESS_DELETE, ShowDeleteFilesDialog},
      {CMD_EXPRESS_FRESHEN, FreshenArchive}, {CMD_EXPRESS_UPDATE, UpdateArchive}, {CMD_EXPRESS_TEST, TestArchive},
      {CMD_EXPRESS_ARJ_SELF_EXTRACTOR, kFrameStep}, {CMD_EXPRESS_ZIP_SELF_EXTRACTOR, kFrameStep},
      {CMD_EXPRESS_REPAIR_ARJ, kFrameStep}, {CMD_EXPRESS_REPAIR_ZIP, kFrameStep}, {MDI_FIRST_CHILD, nullptr},
      {CMD_NONE_DEFINED, nullptr}, {CMD_NONE_SETUP, nullptr}, {CMD_FIRST_APP, nullptr}, {CMD_LAST_MACRO, nullptr},
  };
  // Three kinds of row meet here. A marker row accepts any non-null result, a named handler must
  // match exactly, and a null row such as CMD_MODE_MANAGER must find nothing, so that the id falls
  // through to default processing.
  for (const Row& r : rows) {
    FrameHandler h = FindFrameCommand(r.id);
    if (r.handler == kFrameStep) EXPECT_TRUE(h) << r.id;
    else EXPECT_EQ(r.handler, h) << r.id;
  }
}

// Every item of a menu, popups included.
void CollectItems(HMENU menu, std::vector<UINT>* ids) {
  // The count is -1 for an invalid menu, and the loop then does not run. Popups are entered
  // whatever their own state is; the gray test applies to the plain items inside.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectItems(sub, ids);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    // Separators report id 0 and items that open a popup report -1; neither is a command that can
    // be sent.
    if (id && id != static_cast<UINT>(-1) && !Gray(menu, id)) ids->push_back(id);
  }
}

// Four rounds cover both modes, each with and without an archive window. The test asks that each
// handler returns, that the frame survives it and that the menu of the mode stays in place; it
// does not look at what the handlers did.
TEST(FrameDispatch, EveryEnabledItemOfBothModesRunsAndReturns) {
  HelpCatcher help;
  pilot::Step any;  // whatever a handler opens is cancelled
  any.press = IDCANCEL;
  any.repeat = true;
  pilot::Pilot p({any});
  Manager m("dispatch walk");
  ASSERT_TRUE(IsWindow(m.frame()));
  for (int round = 0; round < 4; ++round) {
    // Round 0 is Manager with a window, 1 Manager without one, 2 Express with a window and 3
    // Express without one.
    bool express = round >= 2, with_window = round % 2 == 0;
    SetProgramMode(m.frame(), express ? "Express" : "Manager");
    if (!with_window) CloseAllArchiveWindows();
    else if (!ActiveArchiveWindow) m.Command(CMD_NEW_WINDOW);
    // The ids are collected once, before any of them runs. An item that an earlier command grays
    // later in the round is therefore still sent, and its handler has to cope.
    std::vector<UINT> ids;
    CollectItems(GetMenu(m.frame()), &ids);
    // A lower bound on the number of items, so that a menu that came up empty or mostly gray
    // cannot let the round pass without testing much.
    ASSERT_GT(ids.size(), express ? 15u : 60u);
    for (UINT id : ids) {
      // Exit, the mode items and Close All change what the rest of the round runs on.
      if (id == CMD_EXIT || id == CMD_EXPRESS_EXIT || id == CMD_MODE_EXPRESS || id == CMD_EXPRESS_MODE_MANAGER ||
          id == CMD_CLOSE_ALL || id == CMD_MAIL_LOG_ON)
        continue;
      m.Command(id);
      Pump(20);
      ASSERT_TRUE(IsWindow(m.frame())) << id;
      EXPECT_EQ(express ? ExpressMenu : ManagerMenu, GetMenu(m.frame())) << id;
    }
  }
  // Exit closes through WM_CLOSE, which saves the placement.
  m.Command(CMD_EXIT);
  Pump(200);
  EXPECT_FALSE(IsWindow(m.frame()));
  EXPECT_NE("(none)", Ini(m.ini(), "Coordinates", "WinStatus"));
  // Only problems() is checked, not the unused steps that EXPECT_PILOT_CLEAN would add: the single
  // step here is a catch-all for whatever happens to open.
  EXPECT_TRUE(p.problems().empty()) << p.Report();
}

// ---- Close: the saved windows, and the refusal beside the command shell.

UINT CdromR(int index) { return index == 'R' - 'A' ? DRIVE_CDROM : index == 'C' - 'A' || index == 'Z' - 'A' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR; }

// Three windows are open at the close, on the scratch folder, on R: (a CD-ROM to the probe) and on
// C:. The middle one is passed over, so C: is saved as Window2, and the Window3 section that was
// in the ini beforehand has to disappear.
TEST(FrameClose, SavesWindowsOffPassingDrivesAndDropsStaleSections) {
  pilot::Pilot p;
  SetDriveTypeProbeForTests(CdromR);
  std::string data = testutil::ScratchDir("close data");
  Manager m("close save", "[switches]\r\nSaveArchiveNames=On\r\n[Window3]\r\nDirectory=C:\\stale\r\nArchive=C:\\stale.zip\r\n");
  ASSERT_TRUE(IsWindow(m.frame()));
  CloseAllArchiveWindows();
  std::string dirs[3] = {data, "R:\\", "C:\\"};
  for (const std::string& d : dirs) {
    SetCurrentDir(data.c_str());
    char empty[1] = "";
    HWND w = OpenArchiveWindow(empty, kListZip, "*.*", "*.*");
    ASSERT_TRUE(w && w != reinterpret_cast<HWND>(-1));
    // The directory is written straight into the slot, so R: need not exist on the machine.
    // lstrcpynA cuts the text to the field and terminates it.
    lstrcpynA(SlotOf(w)->CurrentDirectory, d.c_str(), kPathField);
  }
  // The close has to come before the probe is reset on the next line, since it is during the close
  // that R: must still look like a CD-ROM.
  m.Close();
  SetDriveTypeProbeForTests(nullptr);
  EXPECT_EQ(data, Ini(m.ini(), "Window1", "Directory"));
  EXPECT_EQ("{Empty Archive}", Ini(m.ini(), "Window1", "Archive"));
  EXPECT_EQ("C:\\", Ini(m.ini(), "Window2", "Directory")) << "the CD-ROM window is skipped, the numbers stay contiguous";
  // C: was opened last and so is the active window; the flag follows it to its new number 2.
  EXPECT_EQ("True", Ini(m.ini(), "Window2", "ActiveWindow"));
  EXPECT_EQ("(none)", Ini(m.ini(), "Window3", "Directory")) << "the stale section is gone";
  EXPECT_EQ("Normal", Ini(m.ini(), "Coordinates", "WinStatus"));
  EXPECT_PILOT_CLEAN(p);
}

// A helper program supplies a console-class window with the title the frame looks for. The frame
// must refuse to close while it exists, save nothing, and close normally once it is gone.
TEST(FrameClose, TheCommandShellKeepsTheFrameOpen) {
  pilot::Pilot p({pilot::Press("Tamrik", "command shell open", IDOK)});
  Manager m("close shell");
  std::string shell = testutil::ProgramFolder() + "\\tkshellwindow.exe";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(shell.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HWND console = nullptr;
  // The helper is a separate process, so its window appears some time after CreateProcess returns.
  // The wait gives up after 200 rounds, and the assertion below then ends the test.
  for (int i = 0; i < 200 && !console; ++i) {
    Pump(25);
    console = FindWindowA("ConsoleWindowClass", "Tamrik Command Shell");
  }
  ASSERT_TRUE(console);
  // SendMessage returns only when the close has been handled, message box included, so the pilot
  // must already be waiting to press OK.
  SendMessageA(m.frame(), WM_CLOSE, 0, 0);
  Pump(100);
  EXPECT_TRUE(IsWindow(m.frame())) << "the close is refused";
  ASSERT_EQ(1u, p.seen().size());
  EXPECT_EQ("You can't close Tamrik with\nthe Tamrik command shell open!", p.seen()[0].text);
  EXPECT_EQ("(none)", Ini(m.ini(), "Coordinates", "WinStatus")) << "nothing was saved";
  // Waiting for the process to end makes sure its window is gone before m.Close(); otherwise the
  // second close would be refused like the first.
  PostMessageA(console, WM_CLOSE, 0, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  m.Close();
  EXPECT_FALSE(IsWindow(m.frame()));
  EXPECT_PILOT_CLEAN(p);
}

// ---- Modes.

TEST(FrameModes, SwitchBothWaysWithTheChildMaximisedAndNot) {
  pilot::Pilot p;
  // App2 and Macro1 are left out on purpose. Command ids follow the number in the ini and not the
  // place in the menu: App3 becomes 6002 although it is the second item, and Macro2 becomes 6101
  // although it is the first.
  Manager m("modes", "[Menu Text]\r\nApp1=First\r\nApp3=Third\r\n[Macro Desc]\r\nMacro2=Pack\r\n");
  ASSERT_TRUE(IsWindow(m.frame()));
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "restored");
    m.Command(CMD_MODE_EXPRESS);
    EXPECT_EQ(ExpressMenu, GetMenu(m.frame()));
    EXPECT_EQ(0, ManagerMode);
    EXPECT_EQ("Express", Ini(m.ini(), "switches", "Mode"));
    EXPECT_EQ("Tamrik - Express Mode", WindowText(m.frame()));
    EXPECT_EQ(ExpressAccelerators, CurrentAccelerators);
    EXPECT_EQ("", WindowText(StatusHelpPane));
    EXPECT_EQ("Express Mode", WindowText(StatusModePane));
    m.Command(CMD_EXPRESS_MODE_EXPRESS);  // the mode in force: nothing changes
    EXPECT_EQ(ExpressMenu, GetMenu(m.frame()));

    if (maximised) SendMessageA(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(ActiveArchiveWindow), 0);
    // IsZoomed promises only a non-zero value, hence the comparison with 0 before it is matched
    // against the bool.
    ASSERT_EQ(maximised, IsZoomed(ActiveArchiveWindow) != 0);
    m.Command(CMD_EXPRESS_MODE_MANAGER);
    HMENU menu = GetMenu(m.frame());
    EXPECT_EQ(ManagerMenu, menu);
    EXPECT_EQ(1, ManagerMode);
    EXPECT_EQ("Manager", Ini(m.ini(), "switches", "Mode"));
    EXPECT_EQ(0u, WindowText(m.frame()).find("Tamrik - Manager Mode")) << "a maximised child adds its own title";
    EXPECT_EQ(ManagerAccelerators, CurrentAccelerators);
    // A maximised MDI child puts its system menu at position 0 of the frame's menu bar and moves
    // every popup one place to the right. Without the shift the lookups by position below would
    // read the neighbouring popup.
    int shift = IsZoomed(ActiveArchiveWindow) ? 1 : 0;
    HMENU apps = GetSubMenu(menu, MENU_POS_APPLICATIONS + shift);
    ASSERT_TRUE(apps);
    ASSERT_EQ(2, GetMenuItemCount(apps)) << "App2 is a gap in the numbering, not in the menu";
    EXPECT_EQ(6000u, GetMenuItemID(apps, 0));
    EXPECT_EQ(6002u, GetMenuItemID(apps, 1));
    HMENU macros = GetSubMenu(menu, MENU_POS_MACROS + shift);
    ASSERT_EQ(1, GetMenuItemCount(macros));
    EXPECT_EQ(6101u, GetMenuItemID(macros, 0));
    m.Command(CMD_MODE_MANAGER);
    EXPECT_EQ(ManagerMenu, GetMenu(m.frame()));
    // Restored again at the end of the round, so that the maximised state does not outlast the
    // part of the test that needs it.
    if (maximised) SendMessageA(MdiClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(ActiveArchiveWindow), 0);
  }
  EXPECT_PILOT_CLEAN(p);
}

// ---- Menu help.

TEST(FrameMenuHelp, DescribesItemsAndF1OpensTheirTopic) {
  HelpCatcher help;
  pilot::Pilot p;
  Manager m("menu help");
  // Sends what Windows sends as the highlight moves over a menu, and returns the text the help
  // pane shows afterwards. With MF_POPUP the low word is the popup's position and not a command
  // id, as in select(1, MF_POPUP) below.
  auto select = [&](UINT id, UINT flags = 0) {
    SendMessageA(m.frame(), WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(GetMenu(m.frame())));
    return WindowText(StatusHelpPane);
  };
  // Returns the last help call that F1 caused, or {0, 0} if there was none. The list is cleared
  // first, so a call left from an earlier key press cannot be taken for this one.
  auto f1 = [&]() {
    HelpCalls.clear();
    SendMessageA(m.frame(), WM_KEYDOWN, VK_F1, 0);
    return HelpCalls.empty() ? HelpCall{0, 0} : HelpCalls.back();
  };
  EXPECT_EQ(" Create a new archive file", select(CMD_NEW_ARCHIVE));
  HelpCall c = f1();
  EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), c.command);
  EXPECT_EQ(7016u, c.data);
  EXPECT_EQ("Ready", select(CMD_MAIL_SEND));
  EXPECT_EQ(7016u, f1().data) << "a mail item keeps the topic described before it";
  EXPECT_EQ("Ready", select(1, MF_POPUP)) << "the Edit popup's title";
  EXPECT_EQ(" Convert Arc to Zip", select(CMD_ARC_TO_ZIP));
  // Both New items show the same sentence but have topics of their own, 7016 in Manager mode and
  // 7043 in Express, so the topic cannot be derived from the text.
  EXPECT_EQ(" Create a new archive file", select(CMD_EXPRESS_NEW));
  EXPECT_EQ(7043u, f1().data);
  // F1 in an archive window opens the same topic as on the frame.
  ASSERT_TRUE(ActiveArchiveWindow);
  HelpCalls.clear();
  SendMessageA(ActiveArchiveWindow, WM_KEYDOWN, VK_F1, 0);
  ASSERT_EQ(1u, HelpCalls.size());
  EXPECT_EQ(7043u, HelpCalls[0].data);
  // A tooltip that goes away leaves "Ready" behind for the next layout as well.
  NMHDR pop = {ToolbarWindow, CMD_MAIL_BUTTON, static_cast<UINT>(TTN_POP)};
  SendMessageA(m.frame(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&pop));
  EXPECT_EQ("Ready", WindowText(StatusHelpPane));
  // The pane and the stored text are checked separately: the pane is what is seen now, while
  // StatusHelpText is what would be drawn again later.
  EXPECT_STREQ("Ready", StatusHelpText);
  EXPECT_EQ("Ready", select(CMD_FIRST_APP));
  SendMessageA(m.frame(), WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ("Ready", WindowText(StatusHelpPane));

  // The help commands.
  HelpCalls.clear();
  m.Command(CMD_HELP_CONTENTS);
  m.Command(CMD_HELP_ON_HELP);
  ASSERT_EQ(2u, HelpCalls.size());
  EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), HelpCalls[0].command);
  EXPECT_EQ(7081u, HelpCalls[0].data);
  EXPECT_EQ(static_cast<UINT>(HELP_HELPONHELP), HelpCalls[1].command);

  // The mail button's tooltip names it in the help pane.
  NMTTDISPINFOA info = {};
  info.hdr.hwndFrom = ToolbarWindow;
  info.hdr.idFrom = CMD_MAIL_BUTTON;
  info.hdr.code = TTN_NEEDTEXTA;
  SendMessageA(m.frame(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  // Compared with the string resource rather than a literal, so the check follows the wording in
  // the resources.
  EXPECT_EQ(LoadStringText(IDS_TIP_SEND_MAIL), WindowText(StatusHelpPane));
  EXPECT_PILOT_CLEAN(p);
}

TEST(FrameBoxes, AboutAndSupportShowTheirTexts) {
  pilot::Pilot p({pilot::Press("About Tamrik", "Tamrik (tm) Version 5.3", IDOK),
                  pilot::Press("How To Get Technical Support", "", IDOK)});
  Manager m("boxes");
  m.Command(CMD_ABOUT);
  m.Command(CMD_TECH_SUPPORT);
  ASSERT_EQ(2u, p.seen().size());
  EXPECT_NE(std::string::npos, p.seen()[0].text.find("Requires Windows 95 or NT Ver 3.51 or higher."));
  // Both boxes were left with OK, so neither may leave the cancel flag set for the code that reads
  // it next.
  EXPECT_EQ(0, DialogCancelled);
  EXPECT_PILOT_CLEAN(p);
}

// ---- Applications and Macros.

TEST(FrameUserPrograms, ItemsStartTheirProgramsByShortPathAndShowState) {
  // The program sits in a folder and a file name with blanks, and the command line is expected
  // without quotes. That works only because the manager passes the short form of the path; the
  // recorder writes down the line, show state and directory it was started with.
  pilot::Pilot p;
  JournalFile journal("apps journal");
  std::string folder = testutil::ScratchDir("apps") + "\\Long Folder Name";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string program = folder + "\\My Recorder.exe";
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\tkrecorder.exe").c_str(), program.c_str(), FALSE));
  // App1 has a RunMin1 value of 0 and the macro has none. The 0 does not switch minimising off:
  // the presence of the text is enough, and the recorder reports show=2 (SW_SHOWMINIMIZED) for the
  // application but show=5 (SW_SHOW) for the macro.
  std::string ini = "[Menu Text]\r\nApp1=Recorder\r\n[App Name]\r\nApp1=" + program + "\r\n[App Cmnd]\r\nApp1=-one two\r\nRunMin1=0\r\n" +
                    "[Macro Desc]\r\nMacro3=Pack\r\n[Archiver Name]\r\nMacro3=" + program + "\r\n[Macro Command]\r\nMacro3=-m\r\n";
  Manager m("apps manager", ini);
  ASSERT_TRUE(ActiveArchiveWindow);
  std::string cwd = testutil::CurrentDirectory();

  char shortened[260] = "";
  ASSERT_TRUE(GetShortPath(shortened, program.c_str()));
  m.Command(CMD_FIRST_APP);
  // The started program runs on its own, so the journal is polled until its line arrives; reading
  // it at once could find it empty.
  std::string j = journal.WaitFor("line=");
  EXPECT_NE(std::string::npos, j.find(std::string("line=[") + shortened + " -one two]")) << j;
  EXPECT_NE(std::string::npos, j.find("show=2")) << "any RunMin text starts it minimised: " << j;
  EXPECT_NE(std::string::npos, j.find("cwd=[" + cwd + "]")) << j;

  // Items count from 1 in the ini and from 0 in the ids, so Macro3 is the first macro id plus 2.
  m.Command(CMD_FIRST_MACRO + 2);
  j = journal.WaitFor(" -m]");
  EXPECT_NE(std::string::npos, j.find(std::string("line=[") + shortened + " -m]")) << j;
  EXPECT_NE(std::string::npos, j.find("show=5")) << j;
  // The return value says whether the id belongs to the range, not whether a program started: 0
  // for the id just past the applications, 1 for the last macro although nothing is set up for it.
  EXPECT_EQ(0, RunApplicationItem(m.frame(), WM_COMMAND, CMD_LAST_APP + 1, 0));
  EXPECT_EQ(1, RunMacroItem(m.frame(), WM_COMMAND, CMD_LAST_MACRO, 0)) << "an empty macro is taken, and starts nothing";
  EXPECT_PILOT_CLEAN(p);
}

// ---- Mail against the Simple MAPI stand-in.

std::string MapiPath(const char* variant) { return testutil::ProgramFolder() + "\\" + variant + "\\MAPI32.DLL"; }

TEST(FrameMail, FlowsAgainstTheStandIn) {
  pilot::Pilot p;
  JournalFile journal("mail journal");
  std::string inbox = testutil::ScratchDir("mail inbox") + "\\inbox.txt";
  testutil::WriteFile(inbox, "m1|First\r\nm2|Second\r\n");
  SetEnvironmentVariableA("TK_MAPI_INBOX", inbox.c_str());
  // The inbox and the library path must be set before the Manager exists, because the library is
  // already expected to be bound when its constructor returns.
  SetMailLibraryForTests(MapiPath("mapi32").c_str());
  {
    Manager m("mail");
    ASSERT_TRUE(MapiLibrary) << "the stand-in binds";
    HMENU menu = GetMenu(m.frame());
    // One character for each item, E for enabled and - for gray, in the order Log On, Log Off,
    // Send, Find First, Find Next, Read, Delete. "-EEE---" is thus a session in which nothing has
    // been found yet.
    auto states = [&]() {
      std::string s;
      for (UINT id : {CMD_MAIL_LOG_ON, CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ,
                      CMD_MAIL_DELETE})
        s += Gray(menu, id) ? '-' : 'E';
      return s;
    };
    EXPECT_EQ("E------", states()) << "only Log On before a log-on";
    m.Command(CMD_MAIL_LOG_ON);
    EXPECT_EQ(1, MailLoggedOn);
    EXPECT_EQ("-EEE---", states()) << "Find Next waits for Find First";
    m.Command(CMD_MAIL_FIND_FIRST);
    EXPECT_EQ("-EEEEE-", states());
    // The inbox holds two messages and Find First stopped at m1. The first Find Next reaches m2
    // and the second finds none, which grays Find Next and Read again until a new Find First.
    m.Command(CMD_MAIL_FIND_NEXT);
    m.Command(CMD_MAIL_FIND_NEXT);
    EXPECT_EQ("-EEE---", states()) << "past the last message";
    m.Command(CMD_MAIL_FIND_FIRST);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MS Mail32 Appframe";
    RegisterClassA(&wc);
    // Created without WS_VISIBLE, so if the window is visible after Mail Read, it was the command
    // that showed it. The class name is what makes it pass for the running mail program.
    HWND mail_program = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    m.Command(CMD_MAIL_READ);
    EXPECT_EQ("-EEEEEE", states());
    // The high bit of GetVersion is set on the Windows 95 family, where this check is left out.
    if (!(GetVersion() & 0x80000000u)) EXPECT_TRUE(IsWindowVisible(mail_program)) << "the running mail program is shown";
    DestroyWindow(mail_program);
    m.Command(CMD_MAIL_DELETE);
    // Deleting grays Read and Delete, since the message is gone, but leaves Find Next enabled so
    // the search can go on.
    EXPECT_EQ("-EEEE--", states());
    m.Command(CMD_MAIL_SEND);
    m.Command(CMD_MAIL_BUTTON);  // logged on: Send Mail only
    m.Command(CMD_MAIL_LOG_OFF);
    EXPECT_EQ(0, MailLoggedOn);
    EXPECT_EQ("E------", states());
    m.Command(CMD_MAIL_BUTTON);  // logged off: log on, send, log off
    m.Command(CMD_MAIL_LOG_ON);
    m.Close();  // logs off first
  }
  SetMailLibraryForTests(nullptr);
  SetEnvironmentVariableA("TK_MAPI_INBOX", nullptr);
  std::vector<std::string> calls;
  std::string text = journal.Text();
  // Reduces each journal line to its call and result. The 8 skips "mapi32: "; then the first word
  // is kept and, where there is an arrow, the text from the blank before it. A search line that
  // ends in "flags=0 -> m1" becomes "MAPIFindNext -> m1". On a last line without a line end, at
  // becomes npos and the loop stops.
  for (size_t at = 0; (at = text.find("mapi32: ", at)) != std::string::npos;) {
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at + 8, end - at - 8);
    calls.push_back(line.substr(0, line.find(' ')) + (line.find("-> ") != std::string::npos ? line.substr(line.find("-> ") - 1) : ""));
    at = end;
  }
  std::vector<std::string> expected = {
      "MAPILogon",      "MAPIFindNext -> m1", "MAPIFindNext -> m2", "MAPIFindNext -> none", "MAPIFindNext -> m1",
      "MAPIReadMail",   "MAPIFreeBuffer",     "MAPIDeleteMail",     "MAPISendMail",         "MAPISendMail",
      "MAPILogoff",     "MAPILogon",          "MAPISendMail",       "MAPILogoff",           "MAPILogon",
      "MAPILogoff",
  };
  // The final Logon and Logoff pair belongs to the last Log On and to m.Close(), which must end
  // the session itself. The three calls before it come from the mail button pressed while logged
  // off.
  EXPECT_EQ(expected, calls) << text;
  EXPECT_NE(std::string::npos, text.find("MAPILogon parent=frame profile=null password=null flags=1")) << text;
  EXPECT_NE(std::string::npos, text.find("seed=\"\" flags=0 -> m1")) << "Find First starts from an empty seed";
  EXPECT_NE(std::string::npos, text.find("seed=\"m1\" flags=0 -> m2")) << "Find Next from the message found last";
  EXPECT_NE(std::string::npos, text.find("MAPIReadMail session=20817 parent=frame id=\"m1\" flags=8"));
  EXPECT_NE(std::string::npos,
            text.find("subject=\"\" text=\"\" recipients=0 files=0 date=\"1980/01/01 12:00\" msgflags=1 flags=8"))
      << "Send Mail offers an empty message through the mail system's dialog";
  EXPECT_PILOT_CLEAN(p);
}

TEST(FrameMail, AnIncompleteOrMissingLibraryGraysTheMenu) {
  pilot::Pilot p;
  JournalFile journal("mail partial journal");
  // Two ways to have no mail: a library that is there but lacks some of the functions, and a path
  // where there is no file. Both must end with MapiLibrary null and the whole mail menu gray.
  for (std::string library : {MapiPath("mapi32_partial"), testutil::ScratchDir("no mapi") + "\\MAPI32.DLL"}) {
    SetMailLibraryForTests(library.c_str());
    Manager m("mail partial");
    EXPECT_EQ(nullptr, MapiLibrary) << library;
    for (UINT id : {CMD_MAIL_LOG_ON, CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ,
                    CMD_MAIL_DELETE})
      EXPECT_TRUE(Gray(ManagerMenu, id)) << id;
    // The toolbar button is not a menu item and can still be sent; the empty journal checked below
    // shows that it reached no mail function.
    m.Command(CMD_MAIL_BUTTON);
    m.Close();
  }
  SetMailLibraryForTests(nullptr);
  EXPECT_EQ("", journal.Text()) << "nothing was called";
  // Calls LoadMapi directly to see its result for the incomplete library. The lambda sets the
  // library path and takes it back around that one call, so the override does not leak into later
  // tests.
  EXPECT_EQ(4, [] {
    SetMailLibraryForTests(MapiPath("mapi32_partial").c_str());
    int r = LoadMapi();
    SetMailLibraryForTests(nullptr);
    return r;
  }());
  EXPECT_PILOT_CLEAN(p);
}

// ---- Drive bar and drive combo.

UINT ZIsCdrom(int index) { return index == 'Z' - 'A' ? DRIVE_CDROM : index == 'C' - 'A' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR; }

// Finds a button by the letter kept in its window data, because its index depends on which drives
// were found. Null means the bar has no button for that letter.
HWND ButtonOf(char letter) {
  for (int i = 0; i < DriveButtonCount; ++i)
    if (static_cast<char>(GetWindowLongA(DriveButtons[i], kButtonLetter)) == letter) return DriveButtons[i];
  return nullptr;
}

TEST(FrameDriveBar, ButtonsShowTheirKindAndChangeTheActiveWindowsDrive) {
  pilot::Pilot p;
  // The probe is needed only while the Manager builds the bar: each button keeps its kind in its
  // window data, so the probe can be taken away again on the line after.
  SetDriveTypeProbeForTests(ZIsCdrom);
  Manager m("drive bar");
  SetDriveTypeProbeForTests(nullptr);
  ASSERT_TRUE(IsWindow(m.frame()));
  HWND c = ButtonOf('C'), z = ButtonOf('Z');
  ASSERT_TRUE(c && z);
  EXPECT_EQ(mgr::kDriveHard, GetWindowLongA(c, kButtonKind));
  EXPECT_EQ(mgr::kDriveCdrom, GetWindowLongA(z, kButtonKind));
  EXPECT_EQ(IDC_DRIVE_BUTTON_FIRST, GetDlgCtrlID(DriveButtons[0]));
  EXPECT_EQ(45, ChildRect(DriveButtons[1]).left);

  // The CD-ROM bitmap is what the Z button paints.
  HBITMAP cdrom = LoadBitmapA(GetModuleHandleA(nullptr), "cdrom");
  ASSERT_TRUE(cdrom);
  BITMAP bm = {};
  GetObjectA(cdrom, sizeof bm, &bm);
  // Forces the button to paint before its pixels are read; UpdateWindow delivers the paint message
  // directly instead of leaving it in the queue.
  InvalidateRect(z, nullptr, TRUE);
  UpdateWindow(z);
  RECT client;
  GetClientRect(z, &client);
  HDC button_dc = GetDC(z);
  HDC mem = CreateCompatibleDC(button_dc);
  HGDIOBJ old = SelectObject(mem, cdrom);
  SIZE w = {};
  // The letter's space is measured with a "w" in the button's own font. The font is selected out
  // again at once, because it belongs to the drive bar.
  HGDIOBJ old_font = SelectObject(button_dc, DriveButtonFont);
  GetTextExtentPoint32A(button_dc, "w", 1, &w);
  SelectObject(button_dc, old_font);
  // Finds where the bitmap starts: letter width, 6 pixels and bitmap are centred as one block, and
  // the bitmap begins 3 pixels into it. On a client area 40 wide with a letter of 7 and a bitmap
  // of 15, x0 is (40 - 7 - 6 - 15) / 2 + 3 = 9.
  int x0 = (client.right - w.cx - 6 - bm.bmWidth) / 2 + 3, y0 = (client.bottom - bm.bmHeight) / 2;
  int same = 0, total = 0;
  // Compares every third pixel in both directions, which is enough to tell the drive bitmaps apart
  // and keeps the slow GetPixel calls few. total is counted in the loop header, so it grows for
  // mismatches too.
  for (int y = 0; y < bm.bmHeight; y += 3)
    for (int x = 0; x < bm.bmWidth; x += 3, ++total)
      if ((GetPixel(button_dc, x0 + x, y0 + y) & 0xFFFFFF) == (GetPixel(mem, x, y) & 0xFFFFFF)) ++same;
  // The bitmap must leave the memory DC before it is deleted below, as GDI does not delete an
  // object that is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(z, button_dc);
  DeleteObject(cdrom);
  EXPECT_EQ(total, same);

  // A click on Z moves the active window there; a release outside does nothing.
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  SetCurrentDir("C:\\");
  // Starts from C: through the command itself, so that the slot and the selected button agree
  // before the clicks are tried.
  SendMessageA(DriveBarWindow, WM_COMMAND, mgr::DriveCommandId('C'), 0);
  SendMessageA(z, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // x = 500 lies beyond the button. The drive changes on release and only if the mouse is still
  // over the button, so this press has to come to nothing.
  SendMessageA(z, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ('C', slot->CurrentDirectory[0]) << "released outside";
  SendMessageA(z, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(z, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ('Z', slot->CurrentDirectory[0]);
  EXPECT_EQ('Z', testutil::CurrentDirectory()[0]);
  EXPECT_EQ(1, GetWindowLongA(z, kButtonSelected));
  EXPECT_EQ(0, GetWindowLongA(c, kButtonSelected));
  char combo[16] = "";
  SendMessageA(DriveCombo, CB_GETLBTEXT, SendMessageA(DriveCombo, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(combo));
  EXPECT_STREQ("[-z-]", combo);

  // A directory too long to remember forgets the one before: it is no longer where the window is.
  SetDriveDir(ActiveArchiveWindow, "C:\\windows");
  // The path is 163 characters long and is refused with 0. The entry for C: set just before must
  // be dropped as well, or the window would later return to a directory it had already left.
  EXPECT_EQ(0, SetDriveDir(ActiveArchiveWindow, ("C:\\" + std::string(160, 'd')).c_str()));
  char remembered[300] = "";
  EXPECT_EQ(0, GetDriveDir(ActiveArchiveWindow, 'C', remembered)) << remembered;
  // Space on C goes back to the directory the window remembers there.
  SetDriveDir(ActiveArchiveWindow, "C:\\windows");
  // Goes to Z first so that the space on C is a real change of drive; it must then bring back
  // C:\\windows and not the root.
  SendMessageA(z, WM_KEYUP, VK_SPACE, 0);
  SendMessageA(c, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(0, lstrcmpiA("C:\\windows", slot->CurrentDirectory)) << slot->CurrentDirectory;

  // Right on the last button moves to the one before it.
  SetFocus(DriveButtons[DriveButtonCount - 1]);
  SendMessageA(DriveButtons[DriveButtonCount - 1], WM_KEYUP, VK_RIGHT, 0);
  Pump(50);
  if (DriveButtonCount > 2) EXPECT_EQ(DriveButtons[DriveButtonCount - 2], GetFocus());

  // The combo: a text that names no drive changes nothing; [-z-] moves the window.
  EXPECT_EQ(1, drive_bar::ChangeDriveFromCombo("c:\\"));
  EXPECT_EQ(0, lstrcmpiA("C:\\windows", slot->CurrentDirectory));
  EXPECT_EQ(1, drive_bar::ChangeDriveFromCombo("[-z-]"));
  EXPECT_EQ('Z', slot->CurrentDirectory[0]);
  EXPECT_EQ(1, GetWindowLongA(z, kButtonSelected));
  EXPECT_NE(std::string::npos, WindowText(StatusDirPane).find(" Bytes In ")) << WindowText(StatusDirPane);
  EXPECT_PILOT_CLEAN(p);
}

TEST(FrameDriveBar, ComboWithoutAWindowOpensAnArjKindWindow) {
  pilot::Pilot p;
  Manager m("drive combo");
  // With no archive window left and the active handle cleared, choosing a drive has nothing to act
  // on and must open a window itself.
  CloseAllArchiveWindows();
  ActiveArchiveWindow = nullptr;
  EXPECT_EQ(1, drive_bar::ChangeDriveFromCombo("[-c-]"));
  ASSERT_TRUE(ActiveArchiveWindow);
  EXPECT_EQ(kListArj, GetWindowLongA(ActiveArchiveWindow, kLongListKind));
  EXPECT_EQ('C', SlotOf(ActiveArchiveWindow)->CurrentDirectory[0]);
  EXPECT_PILOT_CLEAN(p);
}

// ---- Printing through a recording printer.

struct Recorded {
  std::string document;
  int pages = 0, ended = 0, aborted = 0;
  std::vector<std::string> texts;  // "page:x:y:text"
  bool frame_disabled_during = false;
  std::string dialog_caption;
  DWORD setup_flags = 0, setup_size = 0;
  // Starts as a value no window has, so a dialog that was given no owner (null) can be told from a
  // dialog that was never opened.
  HWND setup_owner = reinterpret_cast<HWND>(1);
};
Recorded Rec;
// These two switches choose how RecordDialog behaves: DialogAnswers false plays the user pressing
// Cancel, and DialogNoDc true plays an OK that brings no device context. A test that changes one
// must set it back.
bool DialogAnswers = true;
bool DialogNoDc = false;

// Stands in for the print dialog. The request is recorded before the answer is chosen, so
// cancelled calls are seen too. The page numbers and copies are fixed values that the test finds
// again in PrintJob.
BOOL RecordDialog(PRINTDLGA* pd) {
  Rec.setup_flags = pd->Flags;
  Rec.setup_size = pd->lStructSize;
  Rec.setup_owner = pd->hwndOwner;
  if (!DialogAnswers) return FALSE;
  // A memory DC can be measured like a printer's but needs no printer. It is made only when
  // PD_RETURNDC asks for one, which printer set-up does not, and DeleteRecorded frees it.
  if ((pd->Flags & PD_RETURNDC) && !DialogNoDc) pd->hDC = CreateCompatibleDC(nullptr);
  pd->nFromPage = 1;
  pd->nToPage = 3;
  pd->nMinPage = 1;
  pd->nMaxPage = 9;
  pd->nCopies = 2;
  return TRUE;
}
HDC NoDc(const char*, const char*, const char*, const DEVMODEA*) { return nullptr; }
int RecordStartDoc(HDC, const DOCINFOA* info) {
  Rec.document = info->lpszDocName;
  // The frame's state and the dialog's caption are caught here because they hold only while the
  // job runs; EndPrintJob enables the frame again and removes the dialog.
  Rec.frame_disabled_during = !IsWindowEnabled(FrameWindow);
  if (PrintDialogWindow) Rec.dialog_caption = WindowText(PrintDialogWindow);
  return 1;
}
int RecordEndDoc(HDC) { return ++Rec.ended; }
int RecordAbortDoc(HDC) { return ++Rec.aborted; }
int RecordStartPage(HDC) { return ++Rec.pages; }
// Asks the abort procedure at the end of each page, as a real print job would do along the way. A
// posted Cancel is noticed at this point, and the -1 then ends the loop in PrintLines.
int RecordEndPage(HDC dc) { return PrintAbortProc(dc, 0) ? 1 : -1; }
BOOL RecordText(HDC, int x, int y, const char* text, int n) {
  Rec.texts.push_back(std::to_string(Rec.pages) + ":" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::string(text, n));
  return TRUE;
}
void DeleteRecorded(HDC dc) { DeleteDC(dc); }
// The functions are matched to PrintDevice by position. With NoDc in second place this device acts
// as a system without a default printer; kRecorderWithPrinter differs in that entry alone.
const PrintDevice kRecorder = {RecordDialog,   NoDc,          RecordStartDoc, RecordEndDoc,  RecordAbortDoc,
                               RecordStartPage, RecordEndPage, RecordText,     DeleteRecorded};
// The same with a default printer, whose metrics a listing reads before its job.
HDC MemoryDc(const char*, const char*, const char*, const DEVMODEA*) { return CreateCompatibleDC(nullptr); }
const PrintDevice kRecorderWithPrinter = {RecordDialog,    MemoryDc,      RecordStartDoc, RecordEndDoc,  RecordAbortDoc,
                                          RecordStartPage, RecordEndPage, RecordText,     DeleteRecorded};

// A listing of n lines laid out as the listing printer lays it: one line per LineHeight.
void PrintLines(HDC dc, int n) {
  // With 60 lines to a page, 63 lines need two pages. The inner loop fills the first and stops
  // after three lines on the second, where the running number reaches n.
  int pages = mgr::PagesFor(n, PrintJob.LinesPerPage);
  for (int page = 0; page < pages; ++page) {
    PrintStartPage(dc);
    for (int i = 0; i < PrintJob.LinesPerPage && page * PrintJob.LinesPerPage + i < n; ++i) {
      std::string line = "line " + std::to_string(page * PrintJob.LinesPerPage + i);
      PrintText(dc, 0, mgr::LineTop(i, PrintJob.LineHeight), line.c_str(), static_cast<int>(line.size()));
    }
    // A result of zero or less means the job was aborted, and no further page is started.
    if (PrintEndPage(dc) <= 0) break;
  }
}

// Runs one job to its end and cancels a second, then covers the ways a job may fail to start: the
// dialog cancelled, no device context from the dialog, and no default printer.
TEST(FramePrinting, OneJobPagesItsLinesAndCancelAborts) {
  pilot::Step printing = pilot::Leave("");
  printing.text = "Press Cancel To Stop";
  printing.repeat = true;
  pilot::Pilot p({printing});
  Manager m("printing");
  SetPrintDeviceForTests(&kRecorder);
  Rec = Recorded{};
  HDC dc = BeginPrintJob("Archive Listing");
  ASSERT_TRUE(dc);
  EXPECT_EQ(0, DialogCancelled);
  EXPECT_EQ(static_cast<DWORD>(PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES), Rec.setup_flags);
  // The size of PRINTDLGA in a 32-bit build, where it is packed without gaps: thirteen fields of 4
  // bytes would be 52, less nothing, plus five 2-byte fields and one more 4-byte field, 66 in all.
  EXPECT_EQ(66u, Rec.setup_size);
  EXPECT_EQ(ActiveArchiveWindow, Rec.setup_owner) << "the active window owns the dialog in Manager mode";
  EXPECT_EQ("Archive Listing", Rec.document);
  EXPECT_TRUE(Rec.frame_disabled_during);
  EXPECT_EQ("Tamrik", Rec.dialog_caption);
  ASSERT_TRUE(PrintDialogWindow);
  // Close is gray in the dialog's system menu, which leaves the Cancel button as the way to stop
  // the job.
  EXPECT_TRUE(GetMenuState(GetSystemMenu(PrintDialogWindow, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(1, PrintJob.CurrentPage);
  EXPECT_EQ(3, PrintJob.ToPage);
  EXPECT_EQ(2, PrintJob.Copies);
  ASSERT_GT(PrintJob.LinesPerPage, 0);
  EXPECT_EQ(PrintJob.Metrics.tmHeight + PrintJob.Metrics.tmExternalLeading, PrintJob.LineHeight);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES) / PrintJob.LineHeight, PrintJob.LinesPerPage);

  // Three lines more than a page holds, so exactly two pages are needed and the second is only
  // begun. Line numbers start at 0, so the first line of page 2 carries the number LinesPerPage
  // and its height starts again at 0.
  int n = PrintJob.LinesPerPage + 3;
  PrintLines(dc, n);
  EXPECT_EQ(2, Rec.pages);
  ASSERT_EQ(static_cast<size_t>(n), Rec.texts.size());
  EXPECT_EQ("1:0:0:line 0", Rec.texts[0]);
  EXPECT_EQ("1:0:" + std::to_string(PrintJob.LineHeight) + ":line 1", Rec.texts[1]);
  EXPECT_EQ("2:0:0:line " + std::to_string(PrintJob.LinesPerPage), Rec.texts[PrintJob.LinesPerPage]);
  EXPECT_EQ(1, EndPrintJob(dc));
  EXPECT_EQ(1, Rec.ended);
  EXPECT_EQ(0, Rec.aborted);
  EXPECT_EQ(nullptr, PrintDialogWindow);
  EXPECT_TRUE(IsWindowEnabled(m.frame()));

  // Cancel in the "Printing..." box: the next page's abort check stops the job.
  Rec = Recorded{};
  dc = BeginPrintJob("Archive Listing");
  ASSERT_TRUE(dc && PrintDialogWindow);
  // Posted rather than sent, so the Cancel waits in the queue while page 1 is printed and is first
  // handled by the abort check at the end of that page. Three pages are asked for and one is
  // recorded.
  PostMessageA(PrintDialogWindow, WM_COMMAND, IDCANCEL, 0);
  PrintLines(dc, 3 * PrintJob.LinesPerPage);
  EXPECT_EQ(1, Rec.pages) << "the job stopped after the first page";
  EXPECT_EQ(1, AbortRequested);
  // An aborted job also returns 1; what differs is that AbortDoc was called in place of EndDoc.
  EXPECT_EQ(1, EndPrintJob(dc));
  EXPECT_EQ(1, Rec.aborted);
  EXPECT_EQ(0, Rec.ended);

  // Cancelled dialog: no job and no message; no context at all: 3043 at the end.
  DialogAnswers = false;
  EXPECT_EQ(nullptr, BeginPrintJob("Archive Listing"));
  // The null result alone does not say why there is no job. DialogCancelled is 1 here and 0 in the
  // case without a device context further down, which lets a caller stay silent after a cancel and
  // report the other.
  EXPECT_EQ(1, DialogCancelled);
  DialogAnswers = true;
  // The step must be added before the call, as EndPrintJob shows the message box itself and waits
  // for an answer.
  p.Add(pilot::Press("Tamrik", "Printer Error: Make sure printer is attached to the system.", IDOK));
  EXPECT_EQ(0, EndPrintJob(nullptr));

  // The dialog gives no context and there is no default printer: no job, not a cancel (the
  // listing printer shows 3043); the metrics stay as they were.
  DialogNoDc = true;
  EXPECT_EQ(nullptr, BeginPrintJob("Archive Listing"));
  EXPECT_EQ(0, DialogCancelled);
  EXPECT_TRUE(IsWindowEnabled(m.frame()));
  DialogNoDc = false;
  // 77 is an arbitrary mark: if GetPrinterMetrics fails and the value is still there, the failure
  // did not disturb the metrics in use.
  PrintJob.LinesPerPage = 77;
  EXPECT_EQ(0, GetPrinterMetrics());
  EXPECT_EQ(77, PrintJob.LinesPerPage);

  // Printer set-up shares the record: no owner, the set-up flag.
  m.Command(CMD_SETUP_PRINTER);
  EXPECT_EQ(static_cast<DWORD>(PD_PRINTSETUP), Rec.setup_flags);
  EXPECT_EQ(nullptr, Rec.setup_owner);
  SetPrintDeviceForTests(nullptr);
  EXPECT_PILOT_CLEAN(p);
}

// The listing of an open ZIP window through the print command, and File Statistics on one of
// its members.
TEST(FramePrinting, ListingOfAWindowAndFileStatistics) {
  pilot::Step printing = pilot::Leave("");
  printing.text = "Press Cancel To Stop";
  printing.repeat = true;
  pilot::Pilot p({printing});
  Manager m("printing listing");
  std::string d = testutil::ScratchDir("printing listing");
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204EN.ZIP").c_str(), (d + "\\DATA.ZIP").c_str(), FALSE);
  std::string work;
  {
    // The settings are held only for this small block, just long enough to copy WorkDir, and not
    // while the window opens and the commands run.
    SettingsLock s;
    ASSERT_TRUE(s);
    work = s->WorkDir;
  }
  CreateDirectoryA(work.c_str(), nullptr);
  HWND w = OpenZipWindow(d + "\\DATA.ZIP");
  ASSERT_TRUE(w);
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  Pump(20);
  ArchiveWindowSlot* s = SlotOf(w);
  // Set by hand because the test never gives the list the focus. The -1 in the next line selects
  // every line of the list.
  s->LastFocusedList = s->ArchiveList;
  SendMessageA(s->ArchiveList, LB_SETSEL, TRUE, -1);
  char device[128] = "";
  GetProfileStringA("windows", "device", "", device, sizeof device);
  // The default printer's entry in the form name,driver,port. The listing needs one for its
  // metrics, and the recording device answers for it with a memory DC.
  WriteProfileStringA("windows", "device", "Recorder,recorder,LPT1:");
  SetPrintDeviceForTests(&kRecorderWithPrinter);
  Rec = Recorded{};
  m.Command(CMD_PRINT_LISTING);
  SetPrintDeviceForTests(nullptr);
  // The user's entry is put back before the first check, so a failing assertion cannot leave the
  // made-up printer behind. If there was no entry, the null removes the key.
  WriteProfileStringA("windows", "device", device[0] ? device : nullptr);
  EXPECT_EQ(1, Rec.ended);
  EXPECT_GE(Rec.pages, 1);
  // Looks for the text anywhere in a recorded line, since each begins with its page and position
  // and a listing line holds more than the member's name.
  auto printed = [&](const std::string& text) {
    for (const std::string& t : Rec.texts)
      if (t.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(printed("File Listing For")) << "the title";
  for (const char* member : {"TEST.ANS", "TEST.TXT", "TEST~1.JPE"}) EXPECT_TRUE(printed(member)) << member;
  EXPECT_TRUE(printed("Page 1 of")) << "the footer";

  int row = -1;
  // The nine characters compared are the eight of TEST.TXT and the tab that ends the name column,
  // so a longer name that begins the same way does not match. The loop ends at the first hit.
  for (int i = 0, n = ListCount(s->ArchiveList); i < n && row < 0; ++i)
    if (ListLine(s->ArchiveList, i).compare(0, 9, "TEST.TXT\t") == 0) row = i;
  ASSERT_GE(row, 0);
  // All lines are still selected from the listing; they are cleared first so that the statistics
  // have the one member to describe.
  SendMessageA(s->ArchiveList, LB_SETSEL, FALSE, -1);
  SendMessageA(s->ArchiveList, LB_SETSEL, TRUE, row);
  p.Add(pilot::Press("File Statistics", "", IDOK));
  m.Command(CMD_FILE_STATISTICS);
  const pilot::Seen* stats = nullptr;
  // The pilot has also seen the printing box by now, so the statistics dialog is picked out by its
  // caption rather than by its place in the list.
  for (const pilot::Seen& seen : p.seen())
    if (seen.caption == "File Statistics") stats = &seen;
  ASSERT_TRUE(stats) << p.Report();
  EXPECT_EQ("DATA.ZIP", stats->ControlText(IDC_STATS_ARCHIVE));
  EXPECT_EQ("15", stats->ControlText(IDC_STATS_COUNT));
  EXPECT_EQ("TEST.TXT", stats->ControlText(IDC_STATS_FILE));
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
