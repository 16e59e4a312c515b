// commands.cpp -- the frame's WM_COMMAND: the user's menu items first, then one table from
// command id to the handler that serves it, then the default frame processing.
#include "manager/frame/commands.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "manager/common/file_dialogs.h"
#include "manager/common/operation_guard.h"
#include "manager/common/printing.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/frame/drive_bar.h"
#include "manager/frame/frame.h"
#include "manager/manager_state.h"
#include "manager/operations/express_dialogs.h"
#include "manager/operations/operations.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"

namespace {

using Handler = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Handlers whose arguments differ from a window procedure's.
LRESULT NoArgs(int (*f)()) { return f(); }
LRESULT FontCommand(HWND, UINT, WPARAM, LPARAM) { return NoArgs(ChooseListFont); }
LRESULT InstallExtCommand(HWND, UINT, WPARAM, LPARAM) { return NoArgs(InstallFileManagerExtension); }
LRESULT RemoveExtCommand(HWND, UINT, WPARAM, LPARAM) { return NoArgs(RemoveFileManagerExtension); }
LRESULT ToolbarCommand(HWND f, UINT m, WPARAM w, LPARAM) { return ToggleToolbar(f, m, w); }
LRESULT DriveBarCommand(HWND f, UINT m, WPARAM w, LPARAM) { return ToggleDriveBar(f, m, w); }
LRESULT ProgressCommand(HWND f, UINT m, WPARAM w, LPARAM) { return ToggleArchiveProgress(f, m, w); }
LRESULT ExpressModeCommand(HWND f, UINT, WPARAM, LPARAM) { return SetProgramMode(f, "Express"); }
LRESULT ManagerModeCommand(HWND f, UINT, WPARAM, LPARAM) { return SetProgramMode(f, "Manager"); }
LRESULT PrintCommand(HWND f, UINT, WPARAM w, LPARAM) { return PrintArchiveListing(f, w); }
// The last argument is fixed at 0, so the command's own lparam does not reach
// ExtractSelectedFiles.
LRESULT ExtractCommand(HWND f, UINT m, WPARAM w, LPARAM) { return ExtractSelectedFiles(f, m, w, 0); }

// Nothing is opened unless the picker succeeds. The lparam is replaced with 0 here as well.
LRESULT OpenCommand(HWND f, UINT m, WPARAM w, LPARAM) {
  if (SelectArchiveFile(f)) RunOrOpenFile(f, m, w, 0);
  return 0;
}

LRESULT ExpressPrintCommand(HWND f, UINT, WPARAM w, LPARAM) {
  if (SelectArchiveFile(f)) PrintArchiveListing(f, w);
  return 0;
}

LRESULT NewWindowCommand(HWND, UINT, WPARAM, LPARAM) {
  char empty[1] = "";
  OpenArchiveWindow(empty, kListZip, "*.*", "*.*");
  return 0;
}

// Opening a new window after the closing leaves the user with one empty archive window instead of
// a bare frame.
LRESULT CloseAllCommand(HWND f, UINT m, WPARAM w, LPARAM l) {
  CloseAllArchiveWindows();
  return NewWindowCommand(f, m, w, l);
}

LRESULT ClearArchiveWindow(HWND, UINT, WPARAM, LPARAM lparam) {
  // A reload posts the window it found empty; the menu and the toolbar mean the active one.
  HWND named = reinterpret_cast<HWND>(lparam);
  if (named && !IsWindow(named)) return 0;  // closed since it was posted
  // A toolbar command carries the toolbar's handle in lparam. That is a live window but has no
  // slot, so the active archive window is used instead.
  HWND window = SlotOf(named) ? named : ActiveArchiveWindow;
  ArchiveWindowSlot* slot = SlotOf(window);
  if (!slot) return 0;
  // An empty ArchivePath marks a window without an archive; RefreshCommand tests its first
  // character before reloading.
  std::memset(slot->ArchivePath, 0, 260);
  if (slot->ArchiveList) SendMessageA(slot->ArchiveList, LB_RESETCONTENT, 0, 0);
  lstrcpynA(slot->ArchiveMask, "*.*", kPathField);
  SetWindowTextA(window, "[Untitled]");
  // The window's stored figures are zeroed before the repaint below, so painting cannot pick up
  // those of the archive just dropped.
  for (int word : {kLongArchiveFileSize, kLongTotalUncompressed, kLongMemberCount, kLongTotalCompressed, kLongHasEncrypted})
    SetWindowLongA(window, word, 0);
  InvalidateRect(window, nullptr, TRUE);
  // Paints at once instead of waiting for the next WM_PAINT from the message queue.
  UpdateWindow(window);
  return 0;
}

// The directory list is refreshed in any case, the archive list only when the window has an
// archive.
LRESULT RefreshCommand(HWND, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  RefreshDirList(slot);
  // Subtracting the start of the array turns the slot pointer into the index ReloadArchiveList
  // takes; the third slot gives 2.
  if (slot->ArchivePath[0]) ReloadArchiveList(static_cast<int>(slot - WindowSlots));
  return 0;
}

LRESULT ParentDirCommand(HWND, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  // The parent of the folder the window shows, not of wherever the process stands.
  const std::string parent = ExistingDirectory(FullPathIn(ActiveArchiveWindow, slot->CurrentDirectory, ".."));
  // lstrcpynA below keeps at most kPathField - 1 characters, so a longer path would be cut to a
  // different folder. Such a path, or an empty one, leaves the window where it is.
  if (parent.empty() || parent.size() >= static_cast<size_t>(kPathField)) return 0;
  // Matches a drive root such as C:\, which is exactly three characters. Going up from C:\TEMP
  // reaches it, and the button is dimmed at once because there is no further parent.
  bool root = parent.size() == 3 && parent[1] == ':' && parent[2] == '\\';
  if (ToolbarWindow)
    SendMessageA(ToolbarWindow, TB_SETSTATE, CMD_PARENT_DIR, MAKELONG(root ? TBSTATE_INDETERMINATE : TBSTATE_ENABLED, 0));
  // The slot must hold the new folder first, because the calls that follow work from
  // CurrentDirectory.
  lstrcpynA(slot->CurrentDirectory, parent.c_str(), kPathField);
  SetDriveDir(ActiveArchiveWindow, slot->CurrentDirectory);
  RefreshDirList(slot);
  FollowDirectory(slot->CurrentDirectory);
  return 0;
}

LRESULT NamesViewCommand(HWND, UINT, WPARAM wparam, LPARAM) {
  // Both view commands arrive here; CMD_LONG_NAMES gives 0.
  ShortNamesView = LOWORD(wparam) == CMD_SHORT_NAMES ? 1 : 0;
  // The view choice is kept even when there are no slots yet.
  if (!WindowSlots) return 0;
  for (int i = 0; i < kMaxWindows; ++i) {
    ArchiveWindowSlot& slot = WindowSlots[i];
    if (!slot.ChildWindow || !IsWindow(slot.ChildWindow)) continue;
    char shown[260];
    // The stored directory is shown as it is in the long view, and also when GetShortPath gives no
    // short form.
    if (!(ShortNamesView && GetShortPath(shown, slot.CurrentDirectory))) lstrcpynA(shown, slot.CurrentDirectory, sizeof shown);
    if (slot.DirectoryHeader) SetWindowTextA(slot.DirectoryHeader, shown);
    // The lists keep their lines and are only repainted under the new ShortNamesView. Either
    // handle may be null.
    for (HWND list : {slot.DirectoryList, slot.ArchiveList}) {
      if (!list) continue;
      InvalidateRect(list, nullptr, TRUE);
      UpdateWindow(list);
    }
  }
  return 0;
}

LRESULT DriveComboCommand(HWND, UINT, WPARAM wparam, LPARAM lparam) {
  // The combo box sends its other notifications under the same id, and only a changed selection
  // may switch the drive.
  if (HIWORD(wparam) != CBN_SELCHANGE) return 0;
  HWND combo = reinterpret_cast<HWND>(lparam);
  LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // The length leaves out the null, so 275 characters are the most that fit in text.
  if (at == CB_ERR || SendMessageA(combo, CB_GETLBTEXTLEN, at, 0) >= 276) return 0;
  char text[276] = "";
  SendMessageA(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  return drive_bar::ChangeDriveFromCombo(text);
}

LRESULT RenameCommand(HWND f, UINT m, WPARAM w, LPARAM l) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot || !slot->LastFocusedList) return 0;
  // At most three indexes are fetched into the shared SelectionIndexes, however many lines are
  // selected. Both 0 and LB_ERR lead to the message about no selection.
  LRESULT n = SendMessageA(slot->LastFocusedList, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(SelectionIndexes));
  if (n <= 0) {
    MsgBoxId(f, IDS_NO_SELECTION);
    return 0;
  }
  return RenameDialog(f, m, w, l);
}

// Focus moves to the archive list before ToggleSelectAll runs. Without such a list the focus stays
// where it is, and the toggle still runs.
LRESULT ArchiveSelectAll(HWND f, UINT m, WPARAM w, LPARAM l) {
  if (ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow))
    if (slot->ArchiveList) SetFocus(slot->ArchiveList);
  return ToggleSelectAll(f, m, w, l);
}

// Express Extract: the archive is picked from the Express file directory (never a floppy's).
LRESULT ExpressExtractCommand(HWND f, UINT m, WPARAM w, LPARAM l) {
  // Not under a running operation; from the picker on the frame stays open under this one. Its
  // own copy of the directory: the operation it starts writes SavedDirectory for itself.
  if (opguard::RefusedWhileRunning(f)) return 0;
  // The object lives until the function returns, so it covers both the picker and the options
  // dialog after it.
  opguard::Asking asking;
  char saved[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  std::string dir = ProfileIni(IniFilePath()).Get("Express File Dir", "ExpFileDir", "", 259);
  // Raises a lower-case drive letter so that one comparison serves both cases: b:\zip gives B and
  // is not made the current directory.
  char first = dir.empty() ? 0 : static_cast<char>(dir[0] >= 'a' && dir[0] <= 'z' ? dir[0] - 'a' + 'A' : dir[0]);
  if (!dir.empty() && first != 'A' && first != 'B') SetCurrentDir(dir.c_str());
  if (SelectArchiveFile(f)) ShowExtractOptionsDialog(f, m, w, l);
  // Reached whether or not an archive was picked, so a cancelled picker also puts the process
  // directory back.
  SetCurrentDir(saved);
  return 0;
}

// Express self-extractors and repairs: the archive is picked from the Express archive
// directory, which then follows the folder it was picked in.
LRESULT ExpressArchivePick(HWND f, UINT m, WPARAM w, LPARAM l, Handler operation) {
  if (opguard::RefusedWhileRunning(f)) return 0;
  opguard::Asking asking;
  std::string source;
  {
    // The inner block releases the lock before the ini file is read and the picker opens, so it is
    // not held while the user decides. Source is copied into a string of its own; if the lock is
    // not obtained, the string stays empty.
    SettingsLock s;
    if (s) source = s->Source;
  }
  std::string ini = IniFilePath();
  // The copied Source serves as the default when the key is missing.
  std::string dir = ProfileIni(ini).Get("Express File Dir", "ExpArcDir", source.c_str(), 259);
  SetCurrentDir(dir.c_str());
  // A cancelled picker leaves ExpressDirBuf and the stored directory unchanged.
  if (!SelectArchiveFile(f)) return 0;
  // The folder the archive was picked in, taken from its path whole.
  std::string picked = FileNameBuf;
  size_t slash = picked.find_last_of('\\');
  // A backslash at index 2 belongs to a drive root and must be kept: C:\A.ZIP gives C:\, while
  // C:\ZIP\A.ZIP, with its last backslash at 6, gives C:\ZIP. A name without a backslash gives an
  // empty folder.
  std::string folder = slash == std::string::npos ? std::string() : picked.substr(0, slash == 2 ? 3 : slash);
  // A folder that would not fit with its null ends the command before anything is stored or the
  // operation starts.
  if (folder.size() >= sizeof ExpressDirBuf) return 0;
  lstrcpynA(ExpressDirBuf, folder.c_str(), sizeof ExpressDirBuf);
  WritePrivateProfileStringA("Express File Dir", "ExpArcDir", ExpressDirBuf, ini.c_str());
  // The operation runs last, when the buffer and the ini key already name the folder of the picked
  // archive.
  return operation(f, m, w, l);
}
// These four differ only in the operation that follows the pick, and each matches the Handler type
// so that it can stand in the table.
LRESULT ExpressArjSfx(HWND f, UINT m, WPARAM w, LPARAM l) { return ExpressArchivePick(f, m, w, l, MakeArjSelfExtractor); }
LRESULT ExpressZipSfx(HWND f, UINT m, WPARAM w, LPARAM l) { return ExpressArchivePick(f, m, w, l, MakeZipSelfExtractor); }
LRESULT ExpressRepairArj(HWND f, UINT m, WPARAM w, LPARAM l) { return ExpressArchivePick(f, m, w, l, RepairArjArchive); }
LRESULT ExpressRepairZip(HWND f, UINT m, WPARAM w, LPARAM l) { return ExpressArchivePick(f, m, w, l, RepairZipArchive); }

// The table is searched from the top and the first match wins, so a second entry for the same id
// would never be reached. Several ids may share one handler: the command id still arrives in the
// low word of wparam, which is how NamesViewCommand tells its two commands apart.
const struct {
  UINT id;
  Handler handler;
} kCommands[] = {
    // File
    {CMD_NEW_ARCHIVE, NewArchiveDialog},
    {CMD_OPEN, OpenCommand},
    {CMD_MOVE_FILES, MoveFilesDialog},
    {CMD_COPY_FILES, CopyFilesDialog},
    {CMD_DELETE_FILES, DeleteFilesCommand},
    {CMD_DELETE_MEMBERS, DeleteFilesCommand},
    {CMD_DELETE, DeleteFilesCommand},
    {CMD_RENAME, RenameCommand},
    {CMD_PROPERTIES, ShowFilePropsDialog},
    {CMD_RUN, RunDialog},
    {CMD_PRINT_LISTING, PrintCommand},
    {CMD_SETUP_PRINTER, PrinterSetupCommand},
    {CMD_ASSOCIATE, AssociateSelectedFile},
    {CMD_NEW_ITEM, ShowAddItemDialog},
    {CMD_NEW_GROUP, ShowCreateGroupDialog},
    {CMD_MAKE_DIRECTORY, CreateDirDialog},
    {CMD_CHANGE_DIRECTORY, ChangeDirDialog},
    {CMD_SELECT_FILES, ShowSelByTypeDialog},
    {CMD_SELECT_ALL_FILES, SelectAllCommand},
    {CMD_EXIT, ExitCommand},
    // Edit
    {CMD_ADD, AddFilesCommand},
    {CMD_EXTRACT, ExtractCommand},
    {CMD_MOVE_TO_ARCHIVE, MoveFilesCommand},
    {CMD_FRESHEN, FreshenArchive},
    {CMD_UPDATE, UpdateArchive},
    {CMD_TEST, TestArchive},
    {CMD_SELECT_ALL_MEMBERS, ArchiveSelectAll},
    {CMD_TOGGLE_SELECT_ALL, ToggleSelectAll},
    {CMD_RENAME_IN_ARJ, RenameFilesInArj},
    {CMD_JOIN_ARJ, JoinArjFiles},
    {CMD_ZIP_SWITCHES, ShowZipSwitchesDialog},
    {CMD_ARJ_SWITCHES, ShowArjSwitchesDialog},
    {CMD_ZIP_OPTIONS, ShowZipOptionsDialog},
    {CMD_EXPRESS_ZIP_OPTIONS, ShowZipOptionsDialog},
    {CMD_COMMENT_TITLE, CommentArchive},
    {CMD_COMMENT_FILES_ALIAS1, CommentSelectedFiles},
    {CMD_COMMENT_FILES_ALIAS2, CommentSelectedFiles},
    {CMD_COMMENT_FILES, CommentSelectedFiles},
    {CMD_ZIP_TO_ZIP2, ConvertZipToNewFormat},
    {CMD_ZIP_TO_ARJ, ConvertArchive},
    {CMD_ARJ_TO_ZIP, ConvertArchive},
    {CMD_ARC_TO_ARJ, ConvertArchive},
    {CMD_ARC_TO_ZIP, ConvertArchive},
    {CMD_LZH_TO_ARJ, ConvertArchive},
    {CMD_LZH_TO_ZIP, ConvertArchive},
    {CMD_ARJ_SELF_EXTRACTOR, MakeArjSelfExtractor},
    {CMD_ZIP_SELF_EXTRACTOR, MakeZipSelfExtractor},
    {CMD_REPAIR_ARJ, RepairArjArchive},
    {CMD_REPAIR_ZIP, RepairZipArchive},
    {CMD_SCAN_DRIVE, ShowScanDrvDialog},
    {CMD_SCAN_DIRECTORY, ScanDirectoryForVirus},
    {CMD_SCAN_ARCHIVE, ScanArchiveForVirus},
    // View
    {CMD_ARCHIVE_PROGRESS, ProgressCommand},
    {CMD_EXPRESS_ARCHIVE_PROGRESS, ProgressCommand},
    {CMD_FILE_STATISTICS, FileStatsDialog},
    {CMD_BY_FILE_TYPE, ShowDirMaskDialog},
    // Mail
    {CMD_MAIL_LOG_ON, MailCommand},
    {CMD_MAIL_LOG_OFF, MailCommand},
    {CMD_MAIL_SEND, MailCommand},
    {CMD_MAIL_FIND_FIRST, MailCommand},
    {CMD_MAIL_FIND_NEXT, MailCommand},
    {CMD_MAIL_READ, MailCommand},
    {CMD_MAIL_DELETE, MailCommand},
    {CMD_MAIL_BUTTON, MailCommand},
    // Mode
    {CMD_MODE_EXPRESS, ExpressModeCommand},
    {CMD_EXPRESS_MODE_MANAGER, ManagerModeCommand},
    // Options
    {CMD_CONFIRMATION, ShowConfirmationsDialog},
    {CMD_TAMRIK_DEFAULTS, ShowDefaultsDialog},
    {CMD_FONTS, FontCommand},
    {CMD_SETUP_APPLICATIONS, ShowApplicationsDialog},
    {CMD_SETUP_MACROS, ShowMacrosDialog},
    {CMD_DEFAULT_ZIP, ShowDefaultZipDialog},
    {CMD_INSTALL_FM_EXT, InstallExtCommand},
    {CMD_REMOVE_FM_EXT, RemoveExtCommand},
    {CMD_SHOW_TOOLBAR, ToolbarCommand},
    {CMD_SHOW_DRIVE_BAR, DriveBarCommand},
    // Window
    {CMD_NEW_WINDOW, NewWindowCommand},
    {CMD_CLEAR_ARCHIVE_WINDOW, ClearArchiveWindow},
    {CMD_CASCADE, CascadeWindows},
    {CMD_TILE_VERTICAL, TileWindows},
    {CMD_TILE_HORIZONTAL, TileWindows},
    {CMD_ARRANGE_ICONS, ArrangeIconsCommand},
    {CMD_REFRESH, RefreshCommand},
    {CMD_CLOSE_ALL, CloseAllCommand},
    // Help
    {CMD_HELP_CONTENTS, HelpContentsCommand},
    {CMD_HELP_SEARCH, HelpSearchCommand},
    {CMD_HELP_ON_HELP, HelpOnHelpCommand},
    {CMD_TECH_SUPPORT, TechSupportDialog},
    {CMD_ABOUT, AboutBoxDialog},
    // Toolbar
    {IDC_DRIVE_COMBO, DriveComboCommand},
    {CMD_PARENT_DIR, ParentDirCommand},
    {CMD_LONG_NAMES, NamesViewCommand},
    {CMD_SHORT_NAMES, NamesViewCommand},
    // Express
    {CMD_EXPRESS_NEW, ExpressNewArchive},
    {CMD_EXPRESS_ADD, ExpressNewArchive},
    {CMD_EXPRESS_MOVE, ExpressNewArchive},
    {CMD_EXPRESS_PRINT_LISTING, ExpressPrintCommand},
    {CMD_EXPRESS_SETUP_PRINTER, PrinterSetupCommand},
    {CMD_EXPRESS_EXIT, ExitCommand},
    {CMD_EXPRESS_EXTRACT, ExpressExtractCommand},
    {CMD_EXPRESS_DELETE, ShowDeleteFilesDialog},
    {CMD_EXPRESS_FRESHEN, FreshenArchive},
    {CMD_EXPRESS_UPDATE, UpdateArchive},
    {CMD_EXPRESS_TEST, TestArchive},
    {CMD_EXPRESS_ARJ_SELF_EXTRACTOR, ExpressArjSfx},
    {CMD_EXPRESS_ZIP_SELF_EXTRACTOR, ExpressZipSfx},
    {CMD_EXPRESS_REPAIR_ARJ, ExpressRepairArj},
    {CMD_EXPRESS_REPAIR_ZIP, ExpressRepairZip},
};

}  // namespace

// Looks a handler up without running it and returns null for an unknown id. The user's own menu
// entries are not covered, nor is the wparam that FrameCommand substitutes for the tile commands.
FrameHandler FindFrameCommand(UINT id) {
  for (const auto& c : kCommands)
    if (c.id == id) return c.handler;
  return nullptr;
}

LRESULT FrameCommand(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  // A nonzero result means that the user's entry took the command, and the table is then not
  // searched.
  if (RunApplicationItem(frame, message, wparam, lparam)) return 0;
  if (RunMacroItem(frame, message, wparam, lparam)) return 0;
  UINT id = LOWORD(wparam);
  for (const auto& c : kCommands) {
    if (c.id != id) continue;
    WPARAM w = wparam;
    // TileWindows hands its wparam straight to WM_MDITILE, so the command id must first be
    // exchanged for the tiling flag. Code that calls TileWindows directly must pass an MDITILE_
    // value itself.
    if (id == CMD_TILE_VERTICAL || id == CMD_TILE_HORIZONTAL) w = id == CMD_TILE_HORIZONTAL ? MDITILE_HORIZONTAL : MDITILE_VERTICAL;
    // The handler's own result is dropped; the frame returns 0 for each command found in the
    // table.
    c.handler(frame, message, w, lparam);
    return 0;
  }
  // An MDI frame must pass on the commands it does not handle, because DefFrameProcA uses them to
  // activate a child picked from the window list and to serve a maximised child's system menu.
  return DefFrameProcA(frame, MdiClientWindow, message, wparam, lparam);
}

// The message is posted rather than sent, so this command returns before the frame begins to
// close.
LRESULT ExitCommand(HWND frame, UINT, WPARAM, LPARAM) {
  PostMessageA(frame, WM_CLOSE, 0, 0);
  return 1;
}

// Outside manager mode the MDI client gets no message, here and in the next two handlers, yet the
// result is still 1.
LRESULT CascadeWindows(HWND, UINT, WPARAM, LPARAM) {
  if (ManagerMode) SendMessageA(MdiClientWindow, WM_MDICASCADE, 0, 0);
  return 1;
}

// how is the MDITILE_ flag that FrameCommand put in place of the original wparam.
LRESULT TileWindows(HWND, UINT, WPARAM how, LPARAM) {
  if (ManagerMode) SendMessageA(MdiClientWindow, WM_MDITILE, how, 0);
  return 1;
}

LRESULT ArrangeIconsCommand(HWND, UINT, WPARAM, LPARAM) {
  if (ManagerMode) SendMessageA(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
  return 1;
}

LRESULT HelpContentsCommand(HWND frame, UINT, WPARAM, LPARAM) {
  // HELP_CONTEXT looks the number up as a topic in the help file, so it must match a context
  // number defined there.
  WinHelpA(frame, HelpFilePath, HELP_CONTEXT, 7081);
  return 1;
}

LRESULT HelpSearchCommand(HWND frame, UINT, WPARAM, LPARAM) {
  WinHelpA(frame, HelpFilePath, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(""));
  return 1;
}

LRESULT HelpOnHelpCommand(HWND frame, UINT, WPARAM, LPARAM) {
  // HELP_HELPONHELP makes no use of the last argument, hence the 0.
  WinHelpA(frame, HelpFilePath, HELP_HELPONHELP, 0);
  return 1;
}
