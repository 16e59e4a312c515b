// list_actions.cpp -- what a double-click (or Enter) does on a line of an archive window's
// lists, the archive list's selection change, and the small list helpers the file commands share.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/layout.h"
#include "manager/core/list_lines.h"
#include "manager/core/paths.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/list_operations.h"
#include "manager/windows/lists.h"

// Any failure gives an empty string, including the index -1 that a failed caret query returns, so
// callers need only test for empty.
std::string ListLine(HWND list, int index) {
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (n == LB_ERR || n < 0) return std::string();
  // One byte more than the text, because LB_GETTEXT also writes the terminating zero. The resize
  // below cuts it off again.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  LRESULT got = SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
  return text;
}

// A negative most means no limit. An empty selection, or a list box that does not support multiple
// selection, gives an empty vector and leaves SelectionIndexes as it was.
std::vector<int> SelectedIndexes(HWND list, int most) {
  // The whole selection, however long: a cut one would leave the rest behind unsaid.
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (count == LB_ERR || count <= 0) return {};
  if (most >= 0 && count > most) count = most;
  std::vector<int> indexes(static_cast<size_t>(count));
  LRESULT n = SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(indexes.data()));
  if (n == LB_ERR || n <= 0) return {};
  indexes.resize(static_cast<size_t>(n));
  // The shared buffer keeps the first of them, as its readers expect.
  const size_t kept = indexes.size() < 1022 ? indexes.size() : 1022;
  // With 1500 lines selected the caller gets all 1500 while the shared buffer holds the first
  // 1022. Nothing here stores how many entries of the buffer are valid.
  std::copy(indexes.begin(), indexes.begin() + static_cast<std::ptrdiff_t>(kept), SelectionIndexes);
  return indexes;
}

std::vector<std::string> SelectedLines(HWND list, int most) {
  std::vector<std::string> lines;
  for (int i : SelectedIndexes(list, most)) lines.push_back(ListLine(list, i));
  return lines;
}

// Finds the slot by either of its two lists, or gives -1. Slots not in use are passed over
// whatever handles they still hold.
int SlotIndexOfList(HWND list) {
  if (!WindowSlots) return -1;
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowSlots[i].InUse && (WindowSlots[i].ArchiveList == list || WindowSlots[i].DirectoryList == list)) return i;
  return -1;
}

std::string LineName(const std::string& line) { return mgr::LineDisplayName(line, ShortNamesView != 0); }

void RereadArchiveList(ArchiveWindowSlot* slot) {
  if (!slot || !slot->ArchiveList || !slot->ChildWindow) return;
  HWND list = slot->ArchiveList;
  // Redrawing is off while the list is emptied and refilled, so it does not flicker line by line.
  // It must be switched on again before the repaint at the end. With an empty ArchivePath the list
  // simply stays empty.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (slot->ArchivePath[0]) {
    if (ListKindOf(list) == kListZip)
      ListZipArchive(2, slot->ArchivePath, list, slot->ArchiveMask, nullptr);
    else
      ReadArjDirectory(slot->ChildWindow, slot->ArchivePath, list, 1, slot->ArchiveMask, nullptr);
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(slot->ChildWindow, nullptr, TRUE);
  UpdateWindow(slot->ChildWindow);
}

// The result is 1 in every case, so it says nothing about whether the list was reread. An index
// out of range, such as the -1 of SlotIndexOfList, is accepted and does nothing.
int ReloadArchiveList(int index) {
  if (!WindowSlots || index < 0 || index >= kMaxWindows) return 1;
  ArchiveWindowSlot* slot = &WindowSlots[index];
  if (!slot->InUse || !IsWindow(slot->ChildWindow) || !slot->ArchivePath[0]) return 1;
  // The archive file is gone. The window is cleared only when its member count is above 0. The
  // command is posted, not sent, so it runs after the present message has been handled.
  if (GetFileAttributesA(slot->ArchivePath) == INVALID_FILE_ATTRIBUTES) {
    if (GetWindowLongA(slot->ChildWindow, kLongMemberCount) > 0)
      PostMessageA(FrameWindow, WM_COMMAND, CMD_CLEAR_ARCHIVE_WINDOW, reinterpret_cast<LPARAM>(slot->ChildWindow));
    return 1;
  }
  RereadArchiveList(slot);
  // The count is read after the reread, so an archive that now lists no members has its window
  // cleared as well.
  if (GetWindowLongA(slot->ChildWindow, kLongMemberCount) == 0)
    PostMessageA(FrameWindow, WM_COMMAND, CMD_CLEAR_ARCHIVE_WINDOW, reinterpret_cast<LPARAM>(slot->ChildWindow));
  return 1;
}

// The count is a number of lines, not of files: bracketed directory and drive entries are handed
// on in it too.
void ShowListTotals(HWND list, bool selected_only) {
  std::vector<std::string> lines;
  int count = 0;
  if (selected_only) {
    lines = SelectedLines(list);
    count = static_cast<int>(lines.size());
  } else {
    count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) lines.push_back(ListLine(list, i));
  }
  std::string text = mgr::FormatDirTotals(LoadStringText(IDS_DIR_TOTALS), static_cast<int32_t>(mgr::LineBytes(lines)), count);
  if (StatusDirPane) SetWindowTextA(StatusDirPane, text.c_str());
}

// The callback answers with the folder this window remembers for a drive, or an empty string when
// there is no window or no such folder.
std::string FullPathIn(HWND window, const std::string& folder, const std::string& typed) {
  std::string placed = mgr::PlaceAgainst(folder, typed, [window](char drive) {
    char dir[kPathField] = "";
    return window && GetDriveDir(window, drive, dir) ? std::string(dir) : std::string();
  });
  // Its "." and ".." resolved as text: nothing here reads the current directory, and a path
  // on its way up may be longer than the system's calls take.
  std::string full = mgr::NormalPath(placed);
  // A path of 260 characters is still returned, one of 261 becomes empty. Callers must take an
  // empty result as an unusable path.
  return full.size() <= MAX_PATH ? full : std::string();
}

// Looks in three places in order: the window's own memory, the process's hidden "=C:" environment
// variable, and at last the root. For 'c' with neither of the first two known the result is "C:\".
std::string DriveDirectory(HWND window, char letter) {
  char dir[kPathField] = "";
  if (window && GetDriveDir(window, letter, dir) && dir[0]) return dir;
  char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  char name[4] = {'=', upper, ':', 0};
  char env[MAX_PATH + 1] = "";
  DWORD n = GetEnvironmentVariableA(name, env, sizeof env);
  // When the buffer is too small the call returns the size it needs, which is not below sizeof
  // env, so the root is used instead of an unfilled buffer.
  if (n > 0 && n < sizeof env) return env;
  return std::string(1, upper) + ":\\";
}

void ListHelp(DWORD context) {
  if (HelpFilePath[0]) WinHelpA(FrameWindow, HelpFilePath, HELP_CONTEXT, context);
}

namespace {

// Expects the trailing backslash: "C:\" is a root, "C:" is not.
bool IsRoot(const std::string& dir) { return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'; }

// The window moved into dir (a full, existing directory): remembered, shown, listed and, as
// the active window's, followed by the process.
void EnterDirectory(HWND window, ArchiveWindowSlot* slot, const std::string& dir) {
  // The folder being left is stored before CurrentDirectory is overwritten, so a later return to
  // its drive can find it again.
  SetDriveDir(window, slot->CurrentDirectory);
  std::string d = dir;
  // "C:\DATA\" is stored as "C:\DATA", but "C:\" keeps its backslash, since "C:" alone would mean
  // the current directory of that drive.
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  lstrcpynA(slot->CurrentDirectory, d.c_str(), kPathField);
  SetDriveDir(window, slot->CurrentDirectory);
  if (ToolbarWindow)
    SendMessageA(ToolbarWindow, TB_SETSTATE, CMD_PARENT_DIR,
                 MAKELONG(IsRoot(dir) ? TBSTATE_INDETERMINATE : TBSTATE_ENABLED, 0));
  RefreshDirList(slot);
  ShowListTotals(slot->DirectoryList, false);
  // Only the active window moves the process's directory; a change in another window stays its
  // own.
  if (window == ActiveArchiveWindow) FollowDirectory(slot->CurrentDirectory);
}

void LoadIntoWindow(HWND window, ArchiveWindowSlot* slot, const std::string& path, int kind) {
  BeginBusy();
  // The kind must be set before the list is filled. Each line added makes WidenColumns ask for the
  // list's kind, and that decides which columns are measured and which array of the slot receives
  // them.
  SetListKind(slot->ArchiveList, kind);
  SetWindowLongA(window, kLongListKind, kind);
  if (slot->ArchiveHeader) {
    SetHeaderKind(slot->ArchiveHeader, kind);
    InvalidateRect(slot->ArchiveHeader, nullptr, TRUE);
  }
  lstrcpynA(slot->ArchivePath, path.c_str(), kPathField);
  if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongA(window, kLongPathBlock)))
    if (char* p = static_cast<char*>(GlobalLock(block))) {
      // The block gets at most 267 characters and the terminating zero. A window without a block
      // is passed over.
      lstrcpynA(p, path.c_str(), 268);
      GlobalUnlock(block);
    }
  SetWindowTextA(window, path.c_str());
  SendMessageA(slot->ArchiveList, LB_RESETCONTENT, 0, 0);
  if (kind == kListZip)
    ListZipArchive(2, slot->ArchivePath, slot->ArchiveList, slot->ArchiveMask, nullptr);
  else
    ReadArjDirectory(window, slot->ArchivePath, slot->ArchiveList, 1, slot->ArchiveMask, nullptr);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  EndBusy();
}

// An empty window loads the archive itself. One that already shows an archive keeps it, and the
// new one goes to OpenArchiveWindow with both masks at "*.*".
void OpenArchive(HWND window, ArchiveWindowSlot* slot, const std::string& path, int kind) {
  if (!slot->ArchivePath[0]) {
    // An empty window takes the archive only when no other window shows it already.
    if (WindowShowing(path)) {
      MsgBoxId(window, IDS_ALREADY_OPEN);
      return;
    }
    LoadIntoWindow(window, slot, path, kind);
    return;
  }
  NewWindowKind = kind;
  char buf[kPathField];
  lstrcpynA(buf, path.c_str(), sizeof buf);
  OpenArchiveWindow(buf, kind, "*.*", "*.*");
}

void StartProgram(const std::string& path, const char* folder) {
  std::string p;
  // Quotes become spaces and the outer spaces are trimmed, so a path that was quoted as a whole
  // comes out bare. QuoteCommandWord gets it in that form below. A path with nothing but quotes
  // and spaces starts nothing.
  for (char c : path) p += c == '"' ? ' ' : c;
  size_t b = p.find_first_not_of(' '), e = p.find_last_not_of(' ');
  if (b == std::string::npos) return;
  p = p.substr(b, e - b + 1);
  char shortp[MAX_PATH] = "";
  // The short form is used when there is one; otherwise the path goes on as it is.
  if (GetShortPath(shortp, p.c_str()) && shortp[0]) p = shortp;
  std::string command = mgr::QuoteCommandWord(p);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi = {};
  std::vector<char> cmd(command.begin(), command.end());
  cmd.push_back(0);
  if (CreateProcessA(p.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &pi)) {
    // Nothing waits for the program. Closing the handles does not end it, but keeping them would
    // leak two for every start.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    MsgBoxId(MessageOwnerWindow(), IDS_CANT_RUN_FILE);
  }
}

void DirectoryDoubleClick(HWND window, ArchiveWindowSlot* slot, HWND list) {
  // Works on the line with the caret, not on the selection, which may hold many lines.
  std::string line = ListLine(list, static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)));
  std::string name = LineName(line);
  if (name.empty()) return;
  // A drive entry looks like "[-c-]", with its letter at index 2. This test must come before the
  // one for directories, because a drive entry starts with '[' as well.
  if (name.compare(0, 2, "[-") == 0 && name.size() >= 3) {
    char letter = name[2];
    // The drive's folder as the window knows it, checked by its full path: a drive that is
    // not there changes nothing.
    std::string now = ExistingDirectory(DriveDirectory(window, letter));
    if (now.empty()) return;
    char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
    if (DriveBarWindow) SendMessageA(DriveBarWindow, kSelectDriveMessage, static_cast<WPARAM>(upper), 0);
    EnterDirectory(window, slot, now);
    return;
  }
  if (name[0] == '[') {
    // The last bracket is taken, so a directory that has one in its name stays whole: "[a]b]"
    // gives "a]b". The parent entry "[..]" gives "..", which FullPathIn resolves, so from
    // "C:\DATA" it leads to "C:\".
    size_t close = name.find_last_of(']');
    if (close == std::string::npos || close < 1) return;
    std::string now = ExistingDirectory(FullPathIn(window, slot->CurrentDirectory, name.substr(1, close - 1)));
    if (!now.empty()) EnterDirectory(window, slot, now);
    return;
  }
  std::string path = mgr::JoinDirName(slot->CurrentDirectory, name);
  switch (mgr::DirFileActionFor(path)) {
    case mgr::DirFileAction::OpenZip:
      OpenArchive(window, slot, path, kListZip);
      break;
    case mgr::DirFileAction::OpenArj:
      OpenArchive(window, slot, path, kListArj);
      break;
    case mgr::DirFileAction::View: {
      char buf[kPathField];
      lstrcpynA(buf, path.c_str(), sizeof buf);
      RunListOperation(&ListOperations::ViewArchiveMember, window, WM_COMMAND, 0, reinterpret_cast<LPARAM>(buf));
      break;
    }
    case mgr::DirFileAction::ShellOpen: {
      INT_PTR r = reinterpret_cast<INT_PTR>(
          ShellExecuteA(window, "open", path.c_str(), nullptr, slot->CurrentDirectory, SW_SHOWNORMAL));
      // ShellExecute reports success by a value above 32.
      if (r <= 32) MsgBoxId(window, IDS_NO_ASSOCIATION);
      ShowListTotals(list, false);
      break;
    }
    case mgr::DirFileAction::ProbeExe: {
      // The program may carry a ZIP archive, so its contents decide: with a ZIP start found it
      // opens as an archive, otherwise it is run. Sharing for writing lets a file that another
      // program has open for writing be probed. A file that can't be opened here goes to
      // StartProgram, which shows a message if the start fails.
      HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      bool zip = false;
      if (f != INVALID_HANDLE_VALUE) {
        zip = FindZipStart(f) != 0;
        CloseHandle(f);
      }
      if (zip) OpenArchive(window, slot, path, kListZip);
      else StartProgram(path, slot->CurrentDirectory);
      break;
    }
    case mgr::DirFileAction::Nothing:
      break;
  }
}

void ArchiveDoubleClick(HWND window, ArchiveWindowSlot* slot, HWND list, WPARAM wparam, LPARAM lparam) {
  (void)slot;
  std::string line = ListLine(list, static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)));
  std::string name = LineName(line);
  std::string member;
  // This call also fills member, from which the path is built further down. The later call passes
  // null because it needs only the action.
  switch (mgr::MemberActionFor(name, &member)) {
    case mgr::MemberAction::Comment:
      ShowArchiveComment(window);
      (void)lparam;
      return;
    case mgr::MemberAction::RefuseArchive:
      MsgBoxId(window, IDS_ARCHIVE_IN_ARCHIVE);
      return;
    default:
      break;
  }
  std::string work;
  {
    // The lock lives only in this block, so it is released before the list operation runs. If it
    // is not obtained, work stays empty.
    SettingsLock s;
    if (s) work = s->WorkDir;
  }
  char path[kPathField];
  lstrcpynA(path, mgr::JoinDirName(work, member).c_str(), sizeof path);
  if (mgr::MemberActionFor(name, nullptr) == mgr::MemberAction::Run)
    RunListOperation(&ListOperations::RunArchiveMember, window, WM_COMMAND, wparam, reinterpret_cast<LPARAM>(path));
  else
    RunListOperation(&ListOperations::ViewArchiveMember, window, WM_COMMAND, wparam, reinterpret_cast<LPARAM>(path));
}

}  // namespace

HWND MessageOwnerWindow() { return ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow; }

// Handles the selection change and takes every other code for a double-click, so the caller must
// pass on only those two. Enter arrives here as LBN_DBLCLK too, posted by the list's key-up
// handling.
LRESULT ListNotification(HWND window, WPARAM wparam, LPARAM lparam) {
  ArchiveWindowSlot* slot = SlotOf(window);
  HWND list = reinterpret_cast<HWND>(lparam);
  // Notifications from a list that is not the slot's last focused one are ignored. ListBoxProc
  // updates that field when a list gets the focus.
  if (!slot || list != slot->LastFocusedList) return 0;
  const UINT code = HIWORD(wparam);
  const int kind = ListKindOf(list);
  if (code == LBN_SELCHANGE) {
    if (kind != kListDirectory) {
      std::string line = ListLine(list, static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)));
      size_t tab = line.find('\t');
      // The text up to the first tab is kept. In a line without a tab, find gives npos and substr
      // takes the whole line.
      lstrcpynA(PendingArchivePath, line.substr(0, tab).c_str(), sizeof PendingArchivePath);
    }
    return 0;
  }
  if (kind == kListDirectory) {
    ArchiveWindowSlot* active = ActiveArchiveWindow ? SlotOf(ActiveArchiveWindow) : nullptr;
    // The change applies to the active window even when the list belongs to another one. Only the
    // line is read from the notifying list. Without an active slot the notifying window is used.
    DirectoryDoubleClick(active ? ActiveArchiveWindow : window, active ? active : slot, list);
  } else {
    ArchiveDoubleClick(window, slot, list, wparam, lparam);
  }
  return 0;
}
