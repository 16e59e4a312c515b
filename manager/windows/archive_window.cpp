// archive_window.cpp -- opening, activating and closing archive windows, their slots and their
// per-drive directories.
#include "manager/windows/archive_window.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/layout.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/controls.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

// Differs from null, which means that no window was made. A caller must rule out both values
// before using the handle.
const HWND kRefused = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
// The folder the next window starts in (empty: where the manager stands).
std::string NextWindowFolder;

// The lowest free slot, or -1. CreateArchiveWindow and OnCreate each call this for the same new
// window and must get the same index, which holds because InUse stays 0 until WM_MDICREATE has
// returned.
int FirstFreeSlot() {
  if (!WindowSlots) return -1;
  for (int i = 0; i < kMaxWindows; ++i)
    if (!WindowSlots[i].InUse) return i;
  return -1;
}

HWND MessageOwner() { return ActiveArchiveWindow ? ActiveArchiveWindow : MdiClientWindow; }

// The totals panes belong to the workspace: Express mode leaves them empty.
void ShowDirTotals(const ArchiveWindowSlot& slot) {
  if (!StatusDirPane || !ManagerMode) return;
  std::string text = mgr::FormatDirTotals(LoadStringText(IDS_DIR_TOTALS), slot.DirByteTotal, slot.DirEntryCount);
  SetWindowTextA(StatusDirPane, text.c_str());
}

void ShowArchiveTotals(HWND window) {
  if (!StatusArchivePane || !ManagerMode) return;
  std::string text = mgr::FormatArchiveTotals(LoadStringText(IDS_ARCHIVE_TOTALS),
                                              static_cast<int>(GetWindowLongA(window, kLongMemberCount)),
                                              ArchivePaneRatio(window));
  SetWindowTextA(StatusArchivePane, text.c_str());
}

// Gives the new window a starting directory for each drive present; bit 0 of the mask is A:, bit 2
// is C:. Fixed and RAM disks get their current directory, other kinds their root. SetDriveDir
// finds the slot through the window, so the index and ChildWindow must be stored first.
void RememberDrives(HWND window) {
  DWORD drives = GetLogicalDrives();
  for (int d = 0; d < 26; ++d) {
    if (!(drives & (1u << d))) continue;
    char root[4] = {static_cast<char>('A' + d), ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
      // Without a backslash, "C:" resolves to the process's current directory on that drive, for
      // example C:\WORK; "C:\" would give the root.
      char spec[3] = {root[0], ':', 0};
      char full[MAX_PATH + 1] = "";
      if (GetFullPathNameA(spec, sizeof full, full, nullptr)) SetDriveDir(window, full);
    } else {
      SetDriveDir(window, root);
    }
  }
}

// Children are made with no size or place; LayOut gives them both when WM_SIZE arrives.
HWND Child(HWND parent, const char* cls, DWORD style, int id) {
  return CreateWindowExA(0, cls, "", style, 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         AppInstance, nullptr);
}

// Posted, not sent, because OnCreate calls this while the MDI client is still making the window.
// Creation runs to its end, the slot is marked in use as usual, and OnDestroy frees it once the
// message is handled.
void Destroy(HWND window) { PostMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0); }

// The base name's length before its last dot, when the path's last part has an extension.
size_t BaseNameLength(const char* path) {
  // For C:\A\MY.DATA.ZIP the last dot stands after MY.DATA, so the result is 7. A path without a
  // backslash, or a last part without a dot, gives 0 and so passes the length limits in OnCreate.
  const char* slash = std::strrchr(path, '\\');
  if (!slash) return 0;
  const char* dot = std::strrchr(slash + 1, '.');
  return dot ? static_cast<size_t>(dot - (slash + 1)) : 0;
}

// The taller of the file bitmap and a text line, plus 2 pixels: a bitmap of 16 and a line of 13
// give 18. Without a usable bitmap the text line alone decides.
int ItemHeight() {
  BITMAP bm = {};
  int h = FileBitmap && GetObjectA(FileBitmap, sizeof bm, &bm) ? bm.bmHeight : 0;
  return (h > ListLineHeight ? h : ListLineHeight) + 2;
}

// Takes a free slot, builds the child controls, settles the start folder and reads the archive.
// Returning -1 makes the system abandon the window; later failures return 0 and leave the closing
// to a posted WM_MDIDESTROY.
LRESULT OnCreate(HWND window, LPARAM lparam) {
  int index = FirstFreeSlot();
  if (index < 0) return -1;
  ArchiveWindowSlot& slot = WindowSlots[index];
  // From these two assignments on, SlotOf and SetDriveDir accept the window, though InUse is still
  // 0. RememberDrives below depends on that.
  slot.ChildWindow = window;
  SetWindowLongA(window, kLongSlotIndex, index);
  const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  // For an MDI child the create parameter points to the MDICREATESTRUCT, whose lParam carries the
  // splitter position from CreateArchiveWindow. A zero lets LayOut choose.
  const MDICREATESTRUCTA* mdi = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
  slot.SplitterX = mdi ? LOWORD(mdi->lParam) : 0;

  const DWORD list_style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                           LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_USETABSTOPS | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
  const DWORD header_style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFTNOWORDWRAP;
  // The slot index is part of the control id, and WM_COMMAND builds the same sum to recognise its
  // own lists. Slot 2 gets IDC_ARCHIVE_LIST_FIRST + 2.
  slot.ArchiveList = Child(window, "tklistbox", list_style, IDC_ARCHIVE_LIST_FIRST + index);
  if (!slot.ArchiveList) {
    ShowMessageBox(window, "Error! Unable To Create The Archive Window!", ProgramCaption, MB_ICONEXCLAMATION);
    Destroy(window);
    return 0;
  }
  SetListKind(slot.ArchiveList, NewWindowKind);
  slot.DirectoryList = Child(window, "tklistbox", list_style | LBS_SORT, IDC_DIRECTORY_LIST_FIRST + index);
  if (slot.DirectoryList) SetListKind(slot.DirectoryList, kListDirectory);
  slot.ArchiveHeader = Child(window, "tkstatic", header_style, IDC_ARCHIVE_HEADER);
  if (slot.ArchiveHeader) SetHeaderKind(slot.ArchiveHeader, NewWindowKind);
  slot.DirectoryHeader = Child(window, "tkstatic", header_style, IDC_DIRECTORY_HEADER);
  if (slot.DirectoryHeader) SetHeaderKind(slot.DirectoryHeader, kListDirectory);
  slot.SplitterWindow = Child(window, "TKResizebox", WS_CHILD | WS_VISIBLE | WS_BORDER, IDC_SPLITTER);
  slot.LastFocusedList = slot.DirectoryList;
  for (HWND w : {slot.ArchiveHeader, slot.DirectoryHeader, slot.ArchiveList})
    if (w) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont), FALSE);
  for (HWND w : {slot.ArchiveList, slot.DirectoryList})
    if (w) SendMessageA(w, LB_SETITEMHEIGHT, 0, ItemHeight());
  SetWindowLongA(window, kLongListKind, NewWindowKind);

  // Runs before the start folder is stored, so that the SetDriveDir call below replaces the entry
  // for the start folder's own drive.
  RememberDrives(window);
  // Where the user stands, not where an operation under way has made the process stand.
  std::string start = ExistingDirectory(NextWindowFolder);
  if (start.empty()) start = FollowedDirectory();
  NextWindowFolder.clear();
  // The join below adds its own backslash: "C:\" becomes "C:", and with A.ZIP that makes C:\A.ZIP
  // rather than a doubled separator.
  if (!start.empty() && start.back() == '\\') start.pop_back();
  lstrcpynA(slot.CurrentDirectory, start.c_str(), kPathField);
  SetDriveDir(window, slot.CurrentDirectory);

  // A bare name is taken to lie in the window's start folder; a path with a backslash is used as
  // it stands.
  if (!PendingArchivePath[0]) {
    slot.ArchivePath[0] = 0;
  } else if (!std::strchr(PendingArchivePath, '\\')) {
    std::string full = std::string(slot.CurrentDirectory) + "\\" + PendingArchivePath;
    lstrcpynA(slot.ArchivePath, full.c_str(), kPathField);
  } else {
    lstrcpynA(slot.ArchivePath, PendingArchivePath, kPathField);
  }

  // The window owns this block through its kLongPathBlock long, and OnDestroy frees it. WM_PAINT
  // also reads the long: without a block, a window that is not minimised skips the totals.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 268);
  if (!block) {
    MsgBoxId(window, IDS_NO_STATUS_MEMORY);
    Destroy(window);
    return 0;
  }
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    lstrcpynA(p, PendingArchivePath, 268);
    GlobalUnlock(block);
  }
  SetWindowLongA(window, kLongPathBlock, reinterpret_cast<LONG>(block));

  // Reading the archive, when there is one.
  if (slot.ArchivePath[0]) {
    // The base name may have up to 256 characters for ZIP and 8 for ARJ: BACKUPS1.ARJ passes with
    // 8, BACKUPS10.ARJ is refused with 9. A path that names no existing file is no error; the
    // window stays and keeps the path.
    size_t base = BaseNameLength(PendingArchivePath);
    bool too_long = (NewWindowKind == kListZip && base > 256) || (NewWindowKind == kListArj && base > 8);
    if (too_long) {
      MsgBoxId(window, IDS_NAME_TOO_LONG);
      Destroy(window);
    } else if (GetFileAttributesA(slot.ArchivePath) != INVALID_FILE_ATTRIBUTES) {
      int r = NewWindowKind == kListZip ? ListZipArchive(2, slot.ArchivePath, slot.ArchiveList, slot.ArchiveMask, nullptr)
                                        : ReadArjDirectory(window, slot.ArchivePath, slot.ArchiveList, 1, slot.ArchiveMask, nullptr);
      if (r < 0) Destroy(window);
    }
  }
  for (HWND w : {slot.ArchiveList, slot.DirectoryList})
    if (w) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont), TRUE);
  if (slot.ArchiveList) {
    HDC dc = GetDC(slot.ArchiveList);
    SetListColumns(slot.ArchiveList, dc, " ");
    ReleaseDC(slot.ArchiveList, dc);
  }
  return 0;
}

// Directory list on the left, splitter in the middle, archive list on the right, with a header one
// text line high above each list. Does nothing until the archive list exists.
void LayOut(HWND window, ArchiveWindowSlot& slot, int w, int h) {
  if (!slot.ArchiveList) return;
  // A missing directory list answers 0, and the division below needs at least 1.
  int row = static_cast<int>(SendMessageA(slot.DirectoryList, LB_GETITEMHEIGHT, 0, 0));
  if (row <= 0) row = 1;
  int l = ListLineHeight;
  // Cut down to whole rows so that no row shows in part: with h 300, l 16 and row 18, 280 pixels
  // remain, which makes 15 rows or 270.
  int list_height = ((h - 4 - l) / row) * row;
  // Minimised and maximised windows leave the stored position alone. Otherwise 0 becomes 280,
  // anything below 130 becomes 125, and a position beyond the width goes to the middle: 700 in a
  // width of 600 becomes 300.
  if (!IsIconic(window) && !IsZoomed(window)) {
    if (slot.SplitterX == 0) slot.SplitterX = 280;
    else if (slot.SplitterX < 130) slot.SplitterX = 125;
    else if (slot.SplitterX > w) slot.SplitterX = w / 2;
  }
  int x = slot.SplitterX;
  MoveWindow(slot.DirectoryList, 0, l + 4, x, list_height, TRUE);
  // The splitter takes 5 pixels from x and the archive side starts at x + 6. With x 280 and w 600
  // the archive list starts at 286 and is 314 wide.
  MoveWindow(slot.SplitterWindow, x, 0, 5, h, TRUE);
  MoveWindow(slot.ArchiveList, x + 6, l + 4, w - x - 6, list_height, TRUE);
  MoveWindow(slot.DirectoryHeader, 0, 0, x, l, TRUE);
  MoveWindow(slot.ArchiveHeader, x + 6, 0, w - x - 6, l, TRUE);
}

// Falls back to the stored directory when the short form is not wanted or GetShortPath fails, so
// the header is never set from an unfilled buffer.
void ShowDirectoryHeader(const ArchiveWindowSlot& slot) {
  if (!slot.DirectoryHeader) return;
  char shown[260];
  if (!(ShortNamesView && GetShortPath(shown, slot.CurrentDirectory))) lstrcpynA(shown, slot.CurrentDirectory, sizeof shown);
  SetWindowTextA(slot.DirectoryHeader, shown);
}

// The slot may be null, as it is for messages that arrive before OnCreate; the window then gets
// the icon for no archive.
HICON IconOf(HWND window, const ArchiveWindowSlot* slot) {
  bool loaded = slot && slot->ArchivePath[0];
  if (!loaded) return NoArchiveIcon;
  return GetWindowLongA(window, kLongListKind) == kListArj ? ArjIcon : ZipIcon;
}

// True for "C:\" but not for "C:" or "C:\X".
bool IsRoot(const char* dir) { return std::strlen(dir) == 3 && dir[1] == ':' && dir[2] == '\\'; }

// Keeps the last normal placement: a minimised or maximised window returns early and leaves the
// Restored fields as they were. The position is relative to the MDI client, the coordinates in
// which an MDI child is placed.
void RecordPlacement(HWND window, ArchiveWindowSlot& slot) {
  if (IsIconic(window) || IsZoomed(window)) return;
  RECT r;
  GetWindowRect(window, &r);
  POINT tl = {r.left, r.top};
  ScreenToClient(MdiClientWindow, &tl);
  slot.RestoredX = tl.x;
  slot.RestoredY = tl.y;
  slot.RestoredWidth = r.right - r.left;
  slot.RestoredHeight = r.bottom - r.top;
}

// Frees what the window owns, then gives its slot back. The path block hangs on the window itself,
// so it goes before the slot checks that may return early.
void OnDestroy(HWND window) {
  if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongA(window, kLongPathBlock))) GlobalFree(block);
  SetWindowLongA(window, kLongPathBlock, 0);
  if (ActiveArchiveWindow == window) ActiveArchiveWindow = nullptr;
  if (!WindowSlots) return;
  LONG index = GetWindowLongA(window, kLongSlotIndex);
  // A window that OnCreate turned down still reads index 0 here; comparing ChildWindow keeps it
  // from clearing slot 0, which belongs to another window.
  if (index < 0 || index >= kMaxWindows || WindowSlots[index].ChildWindow != window) return;
  ArchiveWindowSlot& slot = WindowSlots[index];
  slot.InUse = 0;
  slot.ArchivePath[0] = 0;
  slot.CurrentDirectory[0] = 0;
  slot.ArchiveList = slot.DirectoryList = slot.ArchiveHeader = slot.DirectoryHeader = slot.SplitterWindow = nullptr;
  slot.LastFocusedList = nullptr;
  // Nulling each handle makes SetDriveDir allocate anew for the next window that takes this slot,
  // instead of using a freed block.
  for (HGLOBAL& h : slot.DriveDirectories) {
    if (h) GlobalFree(h);
    h = nullptr;
  }
}

}  // namespace

// Cases that break go on to DefMDIChildProcA, which needs WM_SIZE, WM_MOVE and WM_SYSCOMMAND to
// run the MDI frame's side of things. The slot is null until OnCreate has stored it, so each case
// that uses it tests it first.
LRESULT CALLBACK ArchiveWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ArchiveWindowSlot* slot = SlotOf(window);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, lparam);
    case WM_SIZE:
      if (slot) {
        LayOut(window, *slot, LOWORD(lparam), HIWORD(lparam));
        RecordPlacement(window, *slot);
      }
      break;
    case WM_MOVE:
      if (slot) RecordPlacement(window, *slot);
      UpdateWindow(window);
      break;
    case WM_MDIACTIVATE:
      // Both the window losing activation and the one gaining it get this message, and lparam
      // names the one gaining it. The loser clears ActiveArchiveWindow only if it still names
      // itself, so it cannot wipe out a newer value.
      if (reinterpret_cast<HWND>(lparam) == window) {
        ActiveArchiveWindow = window;
        if (slot) {
          FollowDirectory(slot->CurrentDirectory);
          ShowDirectoryHeader(*slot);
          slot->LastFocusedList = slot->DirectoryList;
          // Selects the drive's button by its distance from A: "d:\work" gives D and sends
          // CMD_DRIVE_A + 3. A directory that does not start with a letter, such as a network
          // path, sends nothing.
          char letter = slot->CurrentDirectory[0];
          if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
          if (DriveBarWindow && letter >= 'A' && letter <= 'Z')
            SendMessageA(DriveBarWindow, WM_COMMAND, CMD_DRIVE_A + (letter - 'A'), 0);
          if (ToolbarWindow)
            SendMessageA(ToolbarWindow, TB_SETSTATE, CMD_PARENT_DIR,
                         MAKELONG(IsRoot(slot->CurrentDirectory) ? TBSTATE_INDETERMINATE : TBSTATE_ENABLED, 0));
          if (slot->DirectoryList) SetFocus(slot->DirectoryList);
          ShowDirTotals(*slot);
        }
        ShowArchiveTotals(window);
      } else if (ActiveArchiveWindow == window) {
        ActiveArchiveWindow = nullptr;
      }
      return 0;
    case WM_SETFOCUS:
      if (slot) {
        if (slot->LastFocusedList && IsWindow(slot->LastFocusedList)) {
          SetFocus(slot->LastFocusedList);
        } else if (slot->DirectoryList) {
          slot->LastFocusedList = slot->DirectoryList;
          SetFocus(slot->DirectoryList);
        }
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // This pair paints nothing but validates the update region; without it the system would keep
      // sending WM_PAINT. The icon is then drawn through a separate DC.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      if (IsIconic(window)) {
        HDC dc = GetDC(window);
        DefMDIChildProcA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        DrawIcon(dc, 2, 2, IconOf(window, slot));
        ReleaseDC(window, dc);
      } else if (slot && slot->ArchiveHeader) {
        InvalidateRect(slot->ArchiveHeader, nullptr, TRUE);
      }
      if (!GetWindowLongA(window, kLongPathBlock) && !IsIconic(window)) return 0;
      ShowArchiveTotals(window);
      if (slot) {
        ShowDirectoryHeader(*slot);
        ShowDirTotals(*slot);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // The icon's background is erased in WM_PAINT, so the default erase is held back here.
      if (IsIconic(window)) return 1;
      break;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(IconOf(window, slot));
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      m->itemHeight = ItemHeight();
      break;
    }
    case WM_DRAWITEM:
      DrawListItem(window, reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
      return 1;
    case WM_KEYDOWN:
      if (wparam == VK_F1 && HelpFilePath[0]) WinHelpA(window, HelpFilePath, HELP_CONTEXT, MenuHelpContext);
      return 0;
    case WM_MOUSEMOVE:
      if (StatusHelpPane) {
        // Mouse moves come in great numbers, so a pane that already reads Ready is left untouched.
        char now[130] = "";
        GetWindowTextA(StatusHelpPane, now, sizeof now);
        if (lstrcmpiA(now, "Ready") != 0) SetWindowTextA(StatusHelpPane, LoadStringText(IDS_READY).c_str());
      }
      return 0;
    case WM_COMMAND:
      // The list focused last comes first. Failing that, a zero high word posts WM_SETFOCUS, which
      // falls back to the directory list, and any other value moves to the archive list if it has
      // entries.
      if (LOWORD(wparam) == CMD_FOCUS_LISTS && slot) {
        if (slot->LastFocusedList && IsWindow(slot->LastFocusedList)) SetFocus(slot->LastFocusedList);
        else if (!HIWORD(wparam)) PostMessageA(window, WM_SETFOCUS, 0, 0);
        else if (slot->ArchiveList && SendMessageA(slot->ArchiveList, LB_GETCOUNT, 0, 0) > 0) {
          slot->LastFocusedList = slot->ArchiveList;
          SetFocus(slot->ArchiveList);
        }
        return 0;
      }
      if (slot) {
        const int index = static_cast<int>(GetWindowLongA(window, kLongSlotIndex));
        const int id = LOWORD(wparam);
        const UINT code = HIWORD(wparam);
        if ((id == IDC_ARCHIVE_LIST_FIRST + index || id == IDC_DIRECTORY_LIST_FIRST + index) &&
            (code == LBN_SELCHANGE || code == LBN_DBLCLK))
          return ListNotification(window, wparam, lparam);
      }
      break;
    case kListDropMessage:
      return DispatchDrop(window, message, wparam, reinterpret_cast<DropRecord*>(lparam));
    // The low four bits of wparam are used by the system and must be masked off before the
    // comparison. CloseAllArchiveWindows sends WM_MDIDESTROY instead, so this limit does not stop
    // it.
    case WM_SYSCOMMAND:
      // The last archive window stays: only closing them all removes it.
      if ((wparam & 0xFFF0) == SC_CLOSE && ArchiveWindowsInUse() < 2) return 0;
      break;
    case WM_INITMENU:
      // Set each time a menu opens, because the number of windows may have changed since; it
      // matches the SC_CLOSE test above.
      EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE,
                     MF_BYCOMMAND | (ArchiveWindowsInUse() > 1 ? MF_ENABLED : MF_GRAYED));
      break;
    case WM_DESTROY:
      OnDestroy(window);
      break;
  }
  return DefMDIChildProcA(window, message, wparam, lparam);
}

// Lasts for one CreateArchiveWindow call, which clears it on every way out, refusals included.
void StartNextWindowIn(const std::string& folder) { NextWindowFolder = folder; }

HWND WindowShowing(const std::string& archive) {
  if (!WindowSlots || archive.empty()) return nullptr;
  // One file by any spelling: relative, short or long.
  const std::string key = FullLongPath(archive);
  // Slots not in use are passed over, so a window still being made does not match itself. The
  // comparison ignores case.
  for (int i = 0; i < kMaxWindows; ++i) {
    const ArchiveWindowSlot& other = WindowSlots[i];
    if (other.InUse && other.ArchivePath[0] && lstrcmpiA(FullLongPath(other.ArchivePath).c_str(), key.c_str()) == 0)
      return other.ChildWindow;
  }
  return nullptr;
}

// The splitter argument 0 makes LayOut start at 280.
HWND OpenArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask) {
  return CreateArchiveWindow(path, kind, dir_mask, archive_mask, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, 0);
}

// Passes its arguments to OnCreate through shared state: the masks in the slot, NewWindowKind and
// PendingArchivePath. WM_MDICREATE is sent and runs OnCreate before it returns, so these must be
// set first and must not change in between.
HWND CreateArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask, DWORD style, int x,
                         int y, int width, int height, int splitter) {
  // The folder asked for serves this window only, made or not.
  struct ForgetNextFolder {
    ~ForgetNextFolder() { NextWindowFolder.clear(); }
  } forget;
  if (kind != kListZip && kind != kListArj) return kRefused;
  if (!WindowSlots || !MdiClientWindow) return nullptr;
  // Every return below this line has to call EndBusy first.
  BeginBusy();
  int index = FirstFreeSlot();
  if (index < 0) {
    std::string format = LoadStringText(IDS_WINDOW_LIMIT);
    char text[200];
    std::snprintf(text, sizeof text, format.c_str(), kMaxWindows);
    ShowMessageBox(MessageOwner(), text, ProgramCaption, MB_ICONEXCLAMATION);
    EndBusy();
    return kRefused;
  }
  ArchiveWindowSlot& slot = WindowSlots[index];
  lstrcpynA(slot.DirMask, dir_mask ? dir_mask : "", kPathField);
  lstrcpynA(slot.ArchiveMask, archive_mask ? archive_mask : "", kPathField);
  NewWindowKind = kind;

  const bool named = path && path[0];
  // Kept absolute: the current directory moves with every window.
  std::string absolute = named ? AbsolutePath(path) : std::string();
  // An absolute form of 264 characters or more would not fit the buffer with its terminator, so
  // the path as given is used. This must come before title is taken, since assigning to the string
  // may move its text.
  if (absolute.size() >= sizeof PendingArchivePath) absolute = named ? path : "";
  const char* title = named ? absolute.c_str() : "[Untitled]";
  if (named) lstrcpynA(PendingArchivePath, absolute.c_str(), sizeof PendingArchivePath);
  else PendingArchivePath[0] = 0;

  if (named && WindowShowing(absolute)) {
    MsgBoxId(MessageOwner(), IDS_ALREADY_OPEN);
    EndBusy();
    return kRefused;
  }

  MDICREATESTRUCTA mcs = {};
  mcs.szClass = "MDICHILD";
  mcs.szTitle = title;
  mcs.hOwner = AppInstance;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = width;
  mcs.cy = height;
  mcs.style = style;
  // Held to 16 bits to match the LOWORD that OnCreate takes from it.
  mcs.lParam = static_cast<LPARAM>(static_cast<uint16_t>(splitter));
  HWND child = reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  // Null when OnCreate returned -1. A window whose closing is merely posted still passes and is
  // set up like any other.
  if (child && IsWindow(child)) {
    if (slot.ArchiveHeader) SetHeaderKind(slot.ArchiveHeader, NewWindowKind);
    slot.ChildWindow = child;
    // From here on FirstFreeSlot passes over the slot, and WindowShowing and ArchiveWindowsInUse
    // take it into account.
    slot.InUse = 1;
    slot.ArchiveListProc = slot.ArchiveList ? reinterpret_cast<WNDPROC>(GetWindowLongA(slot.ArchiveList, GWL_WNDPROC)) : nullptr;
    RefreshDirList(&slot);
    if (slot.DirectoryList) {
      // Tab stops at 32, 52 and 74 quarters of the dialog base width.
      INT stops[3] = {32, 52, 74};
      SendMessageA(slot.DirectoryList, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
    }
    ShowWindow(child, SW_SHOW);
    UpdateWindow(child);
  }
  // Writes into the caller's buffer, so path must not point to a constant when it holds text.
  if (named) path[0] = 0;
  EndBusy();
  if (child && IsWindow(child) && slot.DirectoryList) SetFocus(slot.DirectoryList);
  // The window may have gone while the steps above ran; the caller then gets null rather than a
  // dead handle.
  if (child && !IsWindow(child)) child = nullptr;
  return child;
}

// Sent, not posted, so each window's OnDestroy has freed its slot before the loop moves on.
void CloseAllArchiveWindows() {
  if (!WindowSlots) return;
  BeginBusy();
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowSlots[i].InUse && IsWindow(WindowSlots[i].ChildWindow))
      SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(WindowSlots[i].ChildWindow), 0);
  EndBusy();
}

int ArchiveWindowsInUse() {
  int n = 0;
  if (WindowSlots)
    for (int i = 0; i < kMaxWindows; ++i) n += WindowSlots[i].InUse ? 1 : 0;
  return n;
}

namespace {
// Does not ask for InUse, because OnCreate stores drive directories before the slot is marked.
ArchiveWindowSlot* SlotByIndexOf(HWND window) {
  if (!WindowSlots || !IsWindow(window)) return nullptr;
  LONG index = GetWindowLongA(window, kLongSlotIndex);
  if (index < 0 || index >= kMaxWindows || WindowSlots[index].ChildWindow != window) return nullptr;
  return &WindowSlots[index];
}
// Letters of either case give 0 to 25, so 'd' and 'D' are both 3; other characters, such as the
// backslash of a network path, give -1.
int DriveIndex(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}
}  // namespace

// The first character of dir picks the drive, and its block is allocated at first use and then
// reused. Returns 1 when the directory was stored, 0 otherwise.
int SetDriveDir(HWND window, const char* dir) {
  int d = dir ? DriveIndex(dir[0]) : -1;
  ArchiveWindowSlot* slot = SlotByIndexOf(window);
  if (d < 0 || !slot) return 0;
  HGLOBAL& h = slot->DriveDirectories[d];
  if (!h) h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDriveDirBlock);
  if (!h) return 0;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) return 0;
  // A directory longer than the block is not remembered: a cut path would name another folder,
  // and the one remembered before is forgotten, or it would be made current in its place.
  bool fits = std::strlen(dir) < static_cast<size_t>(kDriveDirBlock);
  if (fits) lstrcpynA(p, dir, kDriveDirBlock);
  else p[0] = 0;
  GlobalUnlock(h);
  return fits ? 1 : 0;
}

// out must have room for kDriveDirBlock bytes. A block emptied by SetDriveDir returns 0 with out
// empty; the earlier failures return 0 and leave out untouched.
int GetDriveDir(HWND window, char letter, char* out) {
  int d = DriveIndex(letter);
  ArchiveWindowSlot* slot = SlotByIndexOf(window);
  if (d < 0 || !slot || !slot->DriveDirectories[d]) return 0;
  const char* p = static_cast<const char*>(GlobalLock(slot->DriveDirectories[d]));
  if (!p) return 0;
  lstrcpynA(out, p, kDriveDirBlock);
  GlobalUnlock(slot->DriveDirectories[d]);
  return out[0] ? 1 : 0;
}

double ArchivePaneRatio(HWND window) {
  if (!window || !IsWindow(window)) return 0.0;
  return mgr::SavingRatio(static_cast<int32_t>(GetWindowLongA(window, kLongTotalCompressed)),
                          static_cast<int32_t>(GetWindowLongA(window, kLongTotalUncompressed)));
}
