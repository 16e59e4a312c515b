// frame.cpp -- the frame window: creation of its children, layout on WM_SIZE, painting,
// the close that saves the windows and the placement, destruction, and the hand-over.
#include "manager/frame/frame.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "manager/common/operation_guard.h"
#include "manager/common/printing.h"
#include "manager/common/shared_routines.h"
#include "manager/core/layout.h"
#include "manager/core/settings_rules.h"
#include "manager/core/start_rules.h"
#include "manager/dialogs/dialogs.h"
#include "manager/frame/drive_bar.h"
#include "manager/frame/mail.h"
#include "manager/frame/menu_help.h"
#include "manager/frame/settings.h"
#include "manager/frame/startup.h"
#include "manager/frame/status_bar.h"
#include "manager/manager_state.h"
#include "manager/operations/core/convert_rules.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/controls.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

// Weight for the two fonts InitFrame makes for the drive buttons and the drive combo. A screen
// exactly 800 pixels wide still gets 100; 1024 gets 700.
int ScreenWeight() { return GetSystemMetrics(SM_CXSCREEN) > 800 ? 700 : 100; }

// Gives 0 when the bitmap is not loaded or cannot be queried, so CreateDriveCombo can compare it
// with the line height without a test of its own.
int FileBitmapHeight() {
  BITMAP bm = {};
  if (FileBitmap && GetObjectA(FileBitmap, sizeof bm, &bm)) return bm.bmHeight;
  return 0;
}

// Turns the table into TBBUTTON records, then measures the finished window: ToolbarHeight comes
// from the real size, not from the 17-pixel images. PlaceMdiClient and LayoutFrame both work from
// it. If creation fails, ToolbarHeight keeps its earlier value and ToolbarWindow stays null.
void CreateToolbar(HWND frame) {
  // For a separator the image field is a width in pixels. The first one keeps 178 pixels free for
  // the drive combo, which CreateDriveCombo puts at 5 with a width of 165, so it ends at 170.
  // Widen the combo and this number has to grow with it.
  static const struct {
    int image, command;
    BYTE state, style;
  } buttons[] = {
      {178, 0, TBSTATE_ENABLED, TBSTYLE_SEP},
      {16, CMD_PARENT_DIR, TBSTATE_INDETERMINATE, TBSTYLE_BUTTON},
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP},
      {0, CMD_NEW_ARCHIVE, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {1, CMD_OPEN, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {2, CMD_EXTRACT, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {3, CMD_ADD, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {4, CMD_DELETE, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {5, CMD_TOGGLE_SELECT_ALL, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {6, CMD_PRINT_LISTING, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {7, CMD_SCAN_DIRECTORY, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {8, CMD_BY_FILE_TYPE, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {9, CMD_FILE_STATISTICS, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {10, CMD_MAIL_BUTTON, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {12, CMD_CLEAR_ARCHIVE_WINDOW, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {13, CMD_HELP_CONTENTS, TBSTATE_ENABLED, TBSTYLE_BUTTON},
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP},
      {14, CMD_LONG_NAMES, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP},
      {15, CMD_SHORT_NAMES, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP},
  };
  TBBUTTON tb[sizeof buttons / sizeof buttons[0]] = {};
  for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i) {
    tb[i].iBitmap = buttons[i].image;
    tb[i].idCommand = buttons[i].command;
    tb[i].fsState = buttons[i].state;
    tb[i].fsStyle = buttons[i].style;
    tb[i].iString = buttons[i].command;
  }
  ToolbarWindow = CreateToolbarEx(frame, 0x50800100, IDC_TOOLBAR, 17, AppInstance, IDB_TOOLBAR, tb,
                                  sizeof buttons / sizeof buttons[0], 20, 17, 20, 17, sizeof(TBBUTTON));
  if (!ToolbarWindow) return;
  RECT r;
  GetWindowRect(ToolbarWindow, &r);
  ToolbarHeight = r.bottom - r.top;
  // The two name buttons form a check group, where pressing one releases the other. Neither starts
  // pressed, so long names is pressed here; the message takes the command, not the button's index.
  SendMessageA(ToolbarWindow, TB_CHECKBUTTON, CMD_LONG_NAMES, MAKELONG(TRUE, 0));
}

// Makes the combo as a child of the frame, then moves it into the toolbar, so CreateToolbar has to
// run first. Without a toolbar it stays on the frame. Its items are drawn by the frame's
// WM_DRAWITEM case.
void CreateDriveCombo(HWND frame) {
  DriveCombo = CreateWindowExA(0, "combobox", "", 0x50200313, 0, 0, 0, 0, frame,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DRIVE_COMBO)), AppInstance, nullptr);
  if (!DriveCombo) return;
  if (ToolbarWindow) SetParent(DriveCombo, ToolbarWindow);
  // After SetParent the position counts from the toolbar's corner. The height of 150 takes in the
  // dropped-down list, not just the closed field.
  MoveWindow(DriveCombo, 5, 3, 165, 150, FALSE);
  if (DriveComboFont) SendMessageA(DriveCombo, WM_SETFONT, reinterpret_cast<WPARAM>(DriveComboFont), 0);
  SendMessageA(DriveCombo, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  // A row must hold the taller of text and bitmap: a line height of 16 and a bitmap of 13 give 18.
  int item = (ListLineHeight > FileBitmapHeight() ? ListLineHeight : FileBitmapHeight()) + 2;
  SendMessageA(DriveCombo, CB_SETITEMHEIGHT, 0, item);
  // Index -1 means the closed selection field, not a list row. It is made one pixel lower than the
  // system chose; the test skips an error result and keeps the height above zero.
  LRESULT field = SendMessageA(DriveCombo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field > 1) SendMessageA(DriveCombo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field - 1);
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  // CB_DIR lists drives as "[-c-]", so the current directory is put in that form: "D:\DATA"
  // becomes "[-d-]". A network path starts with a backslash, matches no entry and leaves nothing
  // selected.
  char drive[6] = {'[', '-', static_cast<char>(cwd[0] >= 'A' && cwd[0] <= 'Z' ? cwd[0] - 'A' + 'a' : cwd[0]), '-', ']', 0};
  LRESULT at = SendMessageA(DriveCombo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(drive));
  if (at != CB_ERR) SendMessageA(DriveCombo, CB_SETCURSEL, at, 0);
  ShowWindow(DriveCombo, SW_SHOW);
}

// Panes start with no size and get their rectangles from LayoutFrame. ListFont has to exist by
// now; the pane only borrows it, and OnFrameDestroy deletes it. Null is returned on failure, and
// the code that uses the panes tests for it.
HWND CreatePane(HWND parent, DWORD style, int id) {
  HWND pane = CreateWindowExA(0, "statusbar3D", "", style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AppInstance, nullptr);
  if (pane) {
    SendMessageA(pane, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont), FALSE);
    ShowWindow(pane, SW_SHOW);
  }
  return pane;
}

// Creates the windows inside the frame, mostly at zero size; PlaceMdiClient and LayoutFrame give
// them their places. A child that cannot be created leaves a null handle and the start goes on, so
// later code must test these handles before use.
void CreateChildren(HWND frame) {
  RECT client;
  GetClientRect(frame, &client);
  FrameClientWidth = client.right;
  FrameClientHeight = client.bottom - ToolbarHeight;
  // MDI keeps its list of open windows in this popup, found by position counted from zero:
  // inserting a popup before it in the menu bar means changing the 8. The frame's menu must
  // already be set.
  CLIENTCREATESTRUCT ccs = {GetSubMenu(GetMenu(frame), 8), MDI_FIRST_CHILD};
  MdiClientWindow = CreateWindowExA(0, "mdiclient", nullptr, 0x42B00000, 0, 0, 0, 0, frame,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_MDI_CLIENT)), AppInstance, &ccs);
  ProfileIni ini(IniFilePath());
  // A missing entry counts as Manager. This is only a first showing: InitFrame settles the mode
  // later, when it also takes the archive argument into account.
  if (MdiClientWindow && mgr::EqualNoCase(ini.Get("switches", "Mode", "Manager", 14), "Manager"))
    ShowWindow(MdiClientWindow, SW_SHOW);

  CreateToolbar(frame);
  CreateDriveCombo(frame);
  // Shown only now, with the combo already inside it.
  if (ToolbarWindow) ShowWindow(ToolbarWindow, SW_SHOW);

  DriveBarWindow = CreateWindowExA(0, "TKButtonbar", "", 0x42800000, 0, 0, 0, 0, frame,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DRIVE_BAR)), AppInstance, nullptr);
  if (DriveBarWindow) ShowWindow(DriveBarWindow, SW_SHOW);

  StatusBarWindow = CreateWindowExA(0, "statusbar3D", "", 0x42000100, 0, 0, 0, 0, frame,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_STATUS_BAR)), AppInstance, nullptr);
  if (StatusBarWindow) {
    ShowWindow(StatusBarWindow, SW_SHOW);
    StatusHelpPane = CreatePane(StatusBarWindow, 0x42000200, IDC_STATUS_HELP);
    LoadStringA(AppInstance, IDS_READY, StatusHelpText, sizeof StatusHelpText);
    if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
    StatusDirPane = CreatePane(StatusBarWindow, 0x42000201, IDC_STATUS_DIR);
    StatusModePane = CreatePane(StatusBarWindow, 0x42000201, IDC_STATUS_MODE);
    StatusArchivePane = CreatePane(StatusBarWindow, 0x42000201, IDC_STATUS_ARCHIVE);
  }
}

// Gives the MDI client a real size before InitFrame opens windows in it. With both bars on,
// ToolbarHeight 28, ListLineHeight 16 and a client height of 500, the bars take 56 and the status
// bar 24, so it starts at 57 and is 419 high.
void PlaceMdiClient(HWND frame) {
  RECT client;
  GetClientRect(frame, &client);
  int bars = (ShowToolbar + ShowDriveBar) * ToolbarHeight;
  int status = ListLineHeight + 8;
  if (MdiClientWindow) MoveWindow(MdiClientWindow, 0, bars + 1, FrameClientWidth, client.bottom - bars - status - 1, FALSE);
}

// Opens the archive named on the command line, or an empty window when none is open.
void OpenCommandLineArchive() {
  if (!RefusedArgument.empty()) {
    MsgBoxIdFormat(FrameWindow, IDS_ARGUMENT_TOO_LONG, RefusedArgument.c_str(), MB_ICONEXCLAMATION);
    // Cleared once told, so the same argument is not reported twice.
    RefusedArgument.clear();
  }
  std::string name = ArchiveArgument;
  if (!name.empty()) {
    // The process moves to the archive's folder before the window opens. When StartFolder names
    // none, the current directory stays as it is.
    if (std::optional<std::string> folder = mgr::StartFolder(name)) SetCurrentDir(folder->c_str());
  }
  switch (mgr::ClassifyStartArgument(name)) {
    case mgr::StartOpen::kZip:
      OpenArchiveWindow(ArchiveArgument, kListZip, "*.*", "*.*");
      break;
    case mgr::StartOpen::kArj:
      OpenArchiveWindow(ArchiveArgument, kListArj, "*.*", "*.*");
      break;
    case mgr::StartOpen::kEmptyWindow:
      // Runs after ReopenSavedWindows: if that left an active window, no empty one is added.
      if (!ActiveArchiveWindow) {
        char empty[1] = "";
        OpenArchiveWindow(empty, kListZip, "*.*", "*.*");
      }
      break;
    case mgr::StartOpen::kInvalid:
      MsgBoxId(FrameWindow, IDS_INVALID_ARCHIVE_NAME);
      // Emptied so that nothing reading ArchiveArgument later picks up the rejected name.
      ArchiveArgument[0] = 0;
      break;
  }
}

void SetPane(HWND pane, const std::string& text) {
  if (pane) SetWindowTextA(pane, text.c_str());
}

// UpdateWindow delivers WM_PAINT at once instead of waiting for the message queue, so callers
// control the order in which windows are drawn. Null is allowed, for children that could not be
// created.
void PaintNow(HWND window) {
  if (!window) return;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

}  // namespace

int FrameStartFailed = 0;

// Builds the frame's state during WM_CREATE: memory, settings, menus, fonts, children, mode, then
// the archive windows. It returns 0 even when it stops early; FrameStartFailed carries the
// failure, and FrameWndProc and FrameClose look at it.
LRESULT InitFrame(HWND frame) {
  FrameWindow = frame;
  FrameStartFailed = 0;
  if (BannerDialog) SetFocus(BannerDialog);

  PrintSetupMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 68);
  // Zeroed memory marks the slots as not in use. The block stays locked, so WindowSlots remains a
  // valid pointer; it is null when the allocation failed.
  WindowSlotsMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, sizeof(ArchiveWindowSlot) * kMaxWindows);
  WindowSlots = WindowSlotsMem ? static_cast<ArchiveWindowSlot*>(GlobalLock(WindowSlotsMem)) : nullptr;
  AllocateMailBlocks();

  // On failure nothing below has run: no fonts, no child windows. OnFrameDestroy therefore tests
  // the handles it frees.
  if (!LoadStartSettings(frame)) {
    FrameStartFailed = 1;
    return 0;
  }
  LoadWordsAndMenus(frame);

  // Fonts and bitmaps come before CreateChildren, which reads ListLineHeight, FileBitmap,
  // DriveComboFont and ListFont while it makes the combo and the panes.
  LoadListFontSettings(frame);
  DriveButtonFont = MakeFont("Helv", 8, ScreenWeight());
  DriveComboFont = MakeFont("MS Sans Serif", 8, ScreenWeight());
  LoadListBitmaps();
  ApplyListFont();

  CreateChildren(frame);
  {
    // The inner block gives the settings back before the windows are reopened. A directory that
    // already exists makes the call fail, which does no harm.
    SettingsLock s;
    if (s) CreateDirectoryA(s->WorkDir, nullptr);
  }

  HMENU menu = GetMenu(frame);
  for (UINT id : {CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ, CMD_MAIL_DELETE})
    EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
  ProfileIni ini(IniFilePath());
  std::string mode = ini.Get("switches", "Mode", "Manager", 14);
  bool manager = mgr::StartsInManagerMode(mode, ArchiveArgument[0] != '\0');
  SetProgramMode(frame, manager ? "Manager" : "Express");

  RegisterFileClass();
  // The client needs its size before windows open in it, and saved windows come back before the
  // command line is handled, because OpenCommandLineArchive adds an empty window only when none is
  // active.
  PlaceMdiClient(frame);
  ReopenSavedWindows();
  // The mode chosen above, not the word: an archive argument makes an Express start Manager.
  if (manager && MdiClientWindow) {
    ShowWindow(MdiClientWindow, SW_SHOW);
    UpdateWindow(MdiClientWindow);
  }
  OpenCommandLineArchive();
  return 0;
}

// Answers WM_SIZE, real or posted by RelayoutFrame: LayOutFrame works out the rectangles, then the
// windows are moved, the pane texts refreshed and the bars shown or hidden to match the flags and
// the mode. It is the one place here that applies a change of ShowToolbar or ShowDriveBar to the
// windows.
LRESULT LayoutFrame(HWND frame, UINT, WPARAM, LPARAM size) {
  UpdateWindow(frame);
  int w = LOWORD(size), h = HIWORD(size);
  mgr::FrameLayout l = mgr::LayOutFrame(w, h, ShowToolbar, ShowDriveBar, ToolbarHeight, ListLineHeight);
  FrameClientWidth = w;
  FrameClientHeight = l.mdi_height;
  // The new size is recorded even when the layout does not fit; only the moving and showing is
  // skipped.
  if (!l.fits) return 0;
  if (ManagerMode) {
    if (MdiClientWindow && IsWindowVisible(MdiClientWindow)) MoveWindow(MdiClientWindow, l.mdi.x, l.mdi.y, l.mdi.width, l.mdi.height, TRUE);
    if (ShowToolbar && ToolbarWindow) SendMessageA(ToolbarWindow, TB_AUTOSIZE, 0, 0);
    // The layout may hold no rectangle for the drive bar, so it has to be tested before it is
    // read.
    if (l.drive_bar && DriveBarWindow)
      MoveWindow(DriveBarWindow, l.drive_bar->x, l.drive_bar->y, l.drive_bar->width, l.drive_bar->height, TRUE);
  }
  if (StatusBarWindow) {
    MoveWindow(StatusBarWindow, l.status_bar.x, l.status_bar.y, l.status_bar.width, l.status_bar.height, TRUE);
    RECT sc;
    // Pane places are relative to the status bar's inside, so this must follow the move that gives
    // the bar its new size.
    GetClientRect(StatusBarWindow, &sc);
    mgr::StatusPanes p = mgr::LayOutStatusPanes(sc.right, sc.bottom);
    PaintNow(StatusBarWindow);
    // Null when no archive window is active; the totals are then shown as zeros.
    ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
    if (StatusHelpPane) {
      MoveWindow(StatusHelpPane, p.help.x, p.help.y, p.help.width, p.help.height, TRUE);
      SetPane(StatusHelpPane, StatusHelpText);
    }
    if (StatusDirPane) {
      MoveWindow(StatusDirPane, p.dir.x, p.dir.y, p.dir.width, p.dir.height, TRUE);
      if (ManagerMode)
        SetPane(StatusDirPane, mgr::FormatDirTotals(LoadStringText(IDS_DIR_TOTALS), slot ? slot->DirByteTotal : 0,
                                                    slot ? slot->DirEntryCount : 0));
    }
    if (StatusArchivePane) {
      MoveWindow(StatusArchivePane, p.archive.x, p.archive.y, p.archive.width, p.archive.height, TRUE);
      if (ManagerMode) {
        int members = ActiveArchiveWindow ? static_cast<int>(GetWindowLongA(ActiveArchiveWindow, kLongMemberCount)) : 0;
        SetPane(StatusArchivePane,
                mgr::FormatArchiveTotals(LoadStringText(IDS_ARCHIVE_TOTALS), members, ArchivePaneRatio(ActiveArchiveWindow)));
      }
    }
    if (StatusModePane) {
      MoveWindow(StatusModePane, p.mode.x, p.mode.y, p.mode.width, p.mode.height, TRUE);
      char mode_text[64] = "";
      // The mode text is not worked out here as the other panes' texts are: what the pane holds is
      // read and set again, cut to 63 characters.
      GetWindowTextA(StatusModePane, mode_text, sizeof mode_text);
      SetWindowTextA(StatusModePane, mode_text);
    }
  }
  if (ToolbarWindow) {
    // ShowWindow is called only when the state really changes. In Express mode the toolbar is
    // hidden whatever ShowToolbar says, and the flag keeps its value for the return to Manager.
    bool visible = IsWindowVisible(ToolbarWindow);
    if (ManagerMode && ShowToolbar && !visible) ShowWindow(ToolbarWindow, SW_SHOW);
    else if ((!ShowToolbar || !ManagerMode) && visible) ShowWindow(ToolbarWindow, SW_HIDE);
  }
  if (DriveBarWindow) {
    bool visible = IsWindowVisible(DriveBarWindow);
    if (ManagerMode && ShowDriveBar && !visible) ShowWindow(DriveBarWindow, SW_SHOW);
    else if (!ShowDriveBar && visible) ShowWindow(DriveBarWindow, SW_HIDE);
  }
  if (!ManagerMode && MdiClientWindow && IsWindowVisible(MdiClientWindow)) ShowWindow(MdiClientWindow, SW_HIDE);
  // Drops the frame's own pending paint. Otherwise a WM_PAINT would follow and PaintFrame would
  // draw the children a second time.
  ValidateRect(frame, nullptr);
  return 0;
}

// The frame draws nothing itself. The BeginPaint and EndPaint pair only marks its area as painted,
// without which WM_PAINT would keep coming; the children are then repainted from the outside in,
// the status bar before its panes.
LRESULT PaintFrame(HWND frame) {
  PAINTSTRUCT ps;
  BeginPaint(frame, &ps);
  EndPaint(frame, &ps);
  PaintNow(ToolbarWindow);
  if (DriveBarWindow && IsWindowVisible(DriveBarWindow)) PaintNow(DriveBarWindow);
  if (MdiClientWindow && IsWindowVisible(MdiClientWindow)) {
    PaintNow(MdiClientWindow);
    if (HWND active = reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))) UpdateWindow(active);
  }
  for (HWND w : {StatusBarWindow, StatusHelpPane, StatusDirPane, StatusModePane, StatusArchivePane}) PaintNow(w);
  return 0;
}

// Posted, not sent: the layout runs once the caller is back in the message loop, so window
// positions are still the old ones on return.
void RelayoutFrame(HWND frame) {
  RECT r;
  GetClientRect(frame, &r);
  PostMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

namespace {
// The check mark in the menu is the state that gets flipped, and the variable follows it: an
// unchecked item becomes checked, *state becomes 1 and "On" is written. The item must be in the
// frame's present menu, since GetMenuState answers -1 for a missing one and that reads as checked.
int Toggle(HWND frame, UINT item, int* state, const char* key) {
  HMENU menu = GetMenu(frame);
  bool checked = (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
  CheckMenuItem(menu, item, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
  *state = checked ? 0 : 1;
  WritePrivateProfileStringA("switches", key, *state ? "On" : "Off", IniFilePath().c_str());
  RelayoutFrame(frame);
  return 1;
}
}  // namespace

int ToggleToolbar(HWND frame, UINT, WPARAM) { return Toggle(frame, CMD_SHOW_TOOLBAR, &ShowToolbar, "Toolbar"); }
int ToggleDriveBar(HWND frame, UINT, WPARAM) { return Toggle(frame, CMD_SHOW_DRIVE_BAR, &ShowDriveBar, "Drivebar"); }
// Manager and Express menus have separate items for this one setting. Toggle changes the item in
// the menu now on the frame; the twin in the other menu is then set to match, or it would show the
// old state after a mode switch.
int ToggleArchiveProgress(HWND frame, UINT, WPARAM command) {
  UINT item = LOWORD(command) == CMD_ARCHIVE_PROGRESS ? CMD_ARCHIVE_PROGRESS : CMD_EXPRESS_ARCHIVE_PROGRESS;
  Toggle(frame, item, &ViewArchiveProgress, "ViewArchiveProgress");
  HMENU twin_menu = item == CMD_ARCHIVE_PROGRESS ? ExpressMenu : ManagerMenu;
  UINT twin = item == CMD_ARCHIVE_PROGRESS ? CMD_EXPRESS_ARCHIVE_PROGRESS : CMD_ARCHIVE_PROGRESS;
  if (twin_menu) CheckMenuItem(twin_menu, twin, MF_BYCOMMAND | (ViewArchiveProgress ? MF_CHECKED : MF_UNCHECKED));
  return 1;
}

// Either refuses the close, returning 0 with the frame untouched, or saves and passes WM_CLOSE to
// DefFrameProc, which destroys the frame and so leads to OnFrameDestroy.
LRESULT FrameClose(HWND frame) {
  if (FindWindowA("ConsoleWindowClass", "Tamrik Command Shell")) {
    MsgBoxId(frame, IDS_SHELL_OPEN);
    return 0;
  }
  // The running operation's wait, or a question it asks before it starts, delivered this close:
  // its windows, its work directory and the settings must outlive it.
  if (opguard::Busy()) {
    MsgBoxId(frame, IDS_CLOSE_WHILE_RUNNING);
    return 0;
  }
  if (!FrameStartFailed) {
    SettingsLock s;
    // Sent, not posted, so the log-off has been handled before the frame is destroyed.
    if (MailLoggedOn == 1) SendMessageA(frame, WM_COMMAND, CMD_MAIL_LOG_OFF, 0);
    // Names are saved while the windows still exist; after CloseAllArchiveWindows there would be
    // none left to record.
    if (ConfirmFlags & mgr::kSaveArchiveNames) SaveOpenWindows();
    CloseAllArchiveWindows();
    SaveFrameCoordinates(frame);
  }
  return DefFrameProcA(frame, MdiClientWindow, WM_CLOSE, 0, 0);
}

namespace {

// The work directory goes with the frame, but for the proved archive that a conversion could
// not put in its source's place: it may be the only good copy, and the user was told where.
void RemoveWorkDirectory(const std::string& work) {
  // With neither proof file present the whole tree goes at once. Otherwise the directory stays and
  // is emptied entry by entry below, passing over the proofs.
  if (GetFileAttributesA((work + "\\" + mgr::kConvertProofArchive).c_str()) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesA((work + "\\" + mgr::kConvertProofArj).c_str()) == INVALID_FILE_ATTRIBUTES) {
    DeleteTree(work.c_str());
    return;
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((work + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = fd.cFileName, path = work + "\\" + name;
    // The two dot entries must be skipped: handing ".." to DeleteTree would point it at the parent
    // folder.
    if (name == "." || name == ".." || mgr::IsConvertProof(name)) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path.c_str());
    else DeleteFileA(path.c_str());
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

}  // namespace

// Releases what InitFrame and the modes set up. Order matters around the settings: the work
// directory's path comes from them, so the directory is cleared before FreeSettings.
LRESULT OnFrameDestroy(HWND frame) {
  FreeMailBlocks();
  if (HelpFilePath[0]) WinHelpA(frame, HelpFilePath, HELP_QUIT, 0);
  FreeAssociations();
  // Windows destroys the menu attached to the frame along with it. Only the other mode's menu,
  // which is attached to nothing, has to be destroyed by hand.
  if (ManagerMode && ExpressMenu) DestroyMenu(ExpressMenu);
  if (!ManagerMode && ManagerMenu) DestroyMenu(ManagerMenu);
  ExpressMenu = ManagerMenu = nullptr;
  FreePrintSetup();
  if (ListFont) DeleteObject(ListFont);
  ListFont = nullptr;
  {
    SettingsLock s;
    // An empty WorkDir must not get through: the paths below would then start with a bare
    // backslash and the deleting would work on the root of the current drive.
    if (s && s->WorkDir[0]) {
      ops::RemoveCommandFile(std::string(s->WorkDir) + "\\cmndargs");
      std::string nested = std::string(s->WorkDir) + "\\tmp41720";
      DeleteTree(nested.c_str());
      RemoveWorkDirectory(s->WorkDir);
    }
  }
  // Outside the block above, so the settings are no longer locked when they are freed.
  FreeSettings();
  SetArrowCursor();
  FreeListBitmaps();
  FreeDriveBitmaps();
  if (DriveButtonFont) DeleteObject(DriveButtonFont);
  if (DriveComboFont) DeleteObject(DriveComboFont);
  DriveButtonFont = DriveComboFont = nullptr;
  PostQuitMessage(0);
  return 0;
}

// Takes an archive name that a second start left in shared memory. The mark in the message must
// equal the mark in the view; then the text is copied, the taken byte is set for the sender, and
// the archive is opened. A mark of 0 is a message without one.
LRESULT ReceiveHandOver(HWND frame, WPARAM mark) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "TAMRIK");
  if (!mapping) {
    // A marked hand-over whose sender stopped waiting: its view went with it.
    if (!mark) MsgBoxId(frame, IDS_NEED_ARCHIVE);
    return 0;
  }
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view) {
    CloseHandle(mapping);
    MsgBoxId(frame, IDS_NEED_ARCHIVE);
    return 0;
  }
  DWORD in_view = 0;
  // Copied out rather than read through a cast pointer, so the mark's offset need not be aligned.
  CopyMemory(&in_view, view + mgr::kHandOverMarkAt, sizeof in_view);
  if (in_view != static_cast<DWORD>(mark)) {
    // Another sender's view: that sender's own message opens it.
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
  }
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  else SetActiveWindow(frame);

  // The view is another process's text: read no further than the view.
  size_t n = 0;
  while (n < mgr::kHandOverTextMax && view[n]) ++n;
  // The name becomes a string of its own here, because the view is unmapped before it is used.
  // Text with no ending zero is taken up to kHandOverTextMax characters.
  std::string name = mgr::ArchiveNameFromTail(std::string(view, n));
  // Read before any box of ours: the sender may stop waiting while one is up.
  view[mgr::kHandOverTakenByte] = 1;
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  // Refused with a message, since lstrcpynA would cut the name silently and another path might be
  // opened.
  if (name.size() > mgr::kArchiveArgumentMax) {
    MsgBoxIdFormat(frame, IDS_ARGUMENT_TOO_LONG, name.c_str(), MB_ICONEXCLAMATION);
    return 0;
  }
  lstrcpynA(ArchiveArgument, name.c_str(), sizeof ArchiveArgument);
  // The new window starts in the archive's folder; the process follows it when it becomes
  // the active one (at once, or when an operation under way ends).
  if (ArchiveArgument[0]) {
    if (std::optional<std::string> folder = mgr::HandOverFolder(name)) StartNextWindowIn(*folder);
  }
  switch (mgr::ClassifyHandedOver(name)) {
    case mgr::HandOverOpen::kZip:
      OpenArchiveWindow(ArchiveArgument, kListZip, "*.*", "*.*");
      break;
    case mgr::HandOverOpen::kArj:
      OpenArchiveWindow(ArchiveArgument, kListArj, "*.*", "*.*");
      break;
    // No window is opened, but the frame has already been restored or activated.
    case mgr::HandOverOpen::kNothing:
      break;
  }
  return 0;
}

void ReloadAssociations() {
  FreeAssociations();
  LoadAssociations();
  // The table is null if InitFrame could not allocate it; the associations are fresh all the same.
  if (!WindowSlots) return;
  for (int i = 0; i < kMaxWindows; ++i) {
    if (!WindowSlots[i].InUse) continue;
    for (HWND list : {WindowSlots[i].DirectoryList, WindowSlots[i].ArchiveList}) {
      if (!list) continue;
      InvalidateRect(list, nullptr, TRUE);
      UpdateWindow(list);
    }
  }
}

// Cases that return keep the message from DefFrameProc; those that break, and messages not listed,
// go on to it. MDI relies on that default handling for its window menu and keys.
LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      DragAcceptFiles(frame, TRUE);
      LRESULT created = InitFrame(frame);
      // A run that never finished may have left its command line, password and all.
      if (!FrameStartFailed) RemoveLeftoverCommandFile();
      return created;
    }
    case WM_DESTROY:
      DragAcceptFiles(frame, FALSE);
      return OnFrameDestroy(frame);
    case WM_MOVE:
      UpdateWindow(frame);
      return 0;
    case WM_SIZE:
      // Not passed on: DefFrameProc would stretch the MDI client over the whole frame, covering
      // the bars.
      return LayoutFrame(frame, message, wparam, lparam);
    case WM_PAINT:
      return PaintFrame(frame);
    case WM_ACTIVATE:
      // Followed, not forced: an operation under way keeps its folder until it ends.
      if (LOWORD(wparam) != WA_INACTIVE)
        if (ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow)) FollowDirectory(slot->CurrentDirectory);
      return 0;
    case WM_ACTIVATEAPP:
      // A zero wparam means another program is becoming active, so a drag begun in a list is
      // ended.
      if (!wparam) CancelListDrag();
      break;
    case WM_CLOSE:
      return FrameClose(frame);
    case WM_QUERYENDSESSION:
      // An operation under way would be cut off, its program or its archive half done.
      if (opguard::Busy()) {
        MsgBoxId(frame, IDS_CLOSE_WHILE_RUNNING);
        // FALSE keeps Windows from ending the session. With nothing running, the default answer
        // lets it go on.
        return FALSE;
      }
      break;
    case WM_DRAWITEM:
      if (wparam == IDC_DRIVE_COMBO) DrawListItem(frame, reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_NOTIFY:
      return ShowToolTip(reinterpret_cast<NMHDR*>(lparam));
    case WM_KEYDOWN:
      if (wparam == VK_F1) WinHelpA(frame, HelpFilePath, HELP_CONTEXT, MenuHelpContext);
      return 0;
    case WM_ENTERIDLE:
      // An open menu or dialog runs its own message loop, so F1 does not arrive as WM_KEYDOWN
      // here. The key is polled instead: the high bit means it is down now. A dialog gets the key
      // posted to it and answers for itself.
      if (GetKeyState(VK_F1) & 0x8000) {
        if (wparam == MSGF_MENU) WinHelpA(frame, HelpFilePath, HELP_CONTEXT, MenuHelpContext);
        else if (wparam == MSGF_DIALOGBOX) PostMessageA(reinterpret_cast<HWND>(lparam), WM_KEYDOWN, VK_F1, 0);
      }
      return 0;
    case WM_MENUSELECT:
      ShowMenuHelp(frame, message, wparam, lparam);
      return 0;
    case WM_WININICHANGE:
      // lparam names the changed section and may be null. Only [Extensions] matters, in any case
      // of letters.
      if (lparam && lstrcmpiA(reinterpret_cast<const char*>(lparam), "Extensions") == 0) ReloadAssociations();
      return 0;
    case WM_DROPFILES:
      return DropFilesFromOutside(frame, reinterpret_cast<HDROP>(wparam));
    case WM_MOUSEMOVE:
      ShowReadyHelp();
      return 0;
    case WM_COMMAND:
      return FrameCommand(frame, message, wparam, lparam);
    case kHandOverMessage:
      return ReceiveHandOver(frame, wparam);
  }
  return DefFrameProcA(frame, MdiClientWindow, message, wparam, lparam);
}
