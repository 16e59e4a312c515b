// list_box.cpp -- the tklistbox superclass: its kind and extent words, the columns of its lines,
// focus and keys, the right-button menus, and dragging the selection onto another list, a
// drive button, the MDI client, or another program that accepts dropped files.
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/controls.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/list_operations.h"
#include "manager/windows/lists.h"

namespace {
constexpr int kKindWord = 4;    // behind the system list box's words
constexpr int kExtentWord = 8;  // ListExtent
constexpr int kHeaderExtent = 12;

// One drag at a time for all lists.
int DragButtonDown = 0, DragActive = 0, MenuDrag = 0;
bool Dropping = false;  // the button came up: the capture goes because the drag ends in a drop
int DragKey = VK_CONTROL;
POINT DragPoint = {};
int LastListKey = 0, ListKeyDownSeen = 0;

HWND HeaderOf(HWND list) {
  ArchiveWindowSlot* slot = SlotOf(GetParent(list));
  return slot && slot->ArchiveList == list ? slot->ArchiveHeader : nullptr;
}

std::string ClassName(HWND w) {
  char cls[64] = "";
  if (w) GetClassNameA(w, cls, sizeof cls);
  return cls;
}

bool IsOwnTarget(HWND w) {
  std::string cls = ClassName(w);
  return lstrcmpiA(cls.c_str(), "tklistbox") == 0 || lstrcmpiA(cls.c_str(), "tkbutton") == 0 ||
         (lstrcmpiA(cls.c_str(), "mdiclient") == 0 && w == MdiClientWindow);
}
bool AcceptsFiles(HWND w) { return w && (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES); }

HCURSOR ModeCursor(bool move, int count) {
  if (move) return DragCursors[count > 1 ? kCursorMultMove : kCursorMove];
  return DragCursors[count > 1 ? kCursorMultCopy : kCursorCopy];
}

void ShowCursorIfNew(HCURSOR c) {
  if (c != DragCursor) {
    DragCursor = c;
    SetCursor(c);
  }
}

void RepaintCaretLine(HWND list) {
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  LRESULT height = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  if (caret == LB_ERR || top == LB_ERR || height == LB_ERR) return;
  RECT client;
  GetClientRect(list, &client);
  RECT r = {0, static_cast<LONG>((caret - top) * height), client.right, static_cast<LONG>((caret - top + 1) * height)};
  InvalidateRect(list, &r, TRUE);
}

void PopupMenu(HWND list, LPARAM lparam) {
  if (SendMessageA(list, LB_GETSELCOUNT, 0, 0) < 1) return;
  HMENU menu = LoadMenuA(AppInstance, ListKindOf(list) == kListDirectory ? "PopupFile" : "PopupArchive");
  if (!menu) return;
  POINT at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(list, &at);
  RECT keep;
  GetWindowRect(list, &keep);
  TrackPopupMenu(GetSubMenu(menu, MENU_POS_LIST_POPUP), TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, list, &keep);
  DestroyMenu(menu);
}

// The drag leaves the program: the selection as a file-drop block posted to the target.
void DropOnProgram(HWND list, HWND target) {
  BOOL non_client = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(DragPoint.x, DragPoint.y)) != HTCLIENT;
  std::vector<int> indexes = SelectedIndexes(list);
  if (indexes.empty()) return;
  const int kind = ListKindOf(list);
  std::string dir;
  if (kind == kListDirectory) {
    // The files lie in the folder this list shows, which need not be where the process stands.
    ArchiveWindowSlot* slot = SlotOf(GetParent(list));
    if (!slot) return;
    dir = slot->CurrentDirectory;
  } else {
    char extracted[276] = "";
    RunListOperation(&ListOperations::ExtractSelectedFiles, list, WM_LBUTTONUP, 0, reinterpret_cast<LPARAM>(extracted));
    dir = extracted;
    // Paths built on no directory would name files that are not there.
    if (dir.empty()) return;
  }
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  if (dir.size() == 3 && dir.back() == '\\') dir.pop_back();
  POINT at = DragPoint;
  ScreenToClient(target, &at);
  HGLOBAL block = NewDropFiles(at, non_client, FALSE);
  if (!block) {
    MsgBoxId(list, IDS_DROP_NO_MEMORY);
    return;
  }
  int added = 0;
  for (int index : indexes) {
    std::string line = ListLine(list, index);
    size_t tab = line.find('\t');
    std::string name = tab == std::string::npos ? line : line.substr(0, tab);
    if (name.empty()) continue;
    if (kind == kListDirectory) {
      // Drives and the parent entry are no files; a directory goes by its own name.
      if (name[0] == '[') {
        if (name.compare(0, 2, "[-") == 0 || name == "[..]" || name.size() < 3 || name.back() != ']') continue;
        name = name.substr(1, name.size() - 2);
      }
    } else {
      if (name[0] == '>') continue;
      if (!(SwitchFlags & mgr::kSwRestoreSubdirs)) {
        size_t slash = name.find_last_of('\\');
        if (slash != std::string::npos) name = name.substr(slash + 1);
      }
    }
    HGLOBAL grown = AddDropFile(block, (dir + "\\" + name).c_str());
    if (!grown) {
      GlobalFree(block);
      MsgBoxId(list, IDS_DROP_NO_MEMORY);
      return;
    }
    block = grown;
    ++added;
  }
  if (!added) {
    GlobalFree(block);
    return;
  }
  if (!PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

// A drag that ends without its drop: nothing is carried, and both modes are back to copy.
void EndDragWithoutDrop(HWND list) {
  const bool was_menu = MenuDrag != 0;
  const bool active = DragActive != 0;
  DragButtonDown = 0;
  DragActive = 0;
  MenuDrag = 0;
  DragKey = VK_CONTROL;
  if (was_menu) MenuDragMode = DragMode = mgr::kDragCopy;
  if (active) {
    SetCursor(ArrowCursor ? ArrowCursor : LoadCursor(nullptr, IDC_ARROW));
    if (list) InvalidateRect(list, nullptr, TRUE);
  }
}

void OnButtonUp(HWND list, WPARAM wparam, LPARAM lparam) {
  (void)wparam;
  // Released before the drop is made: the capture's end is no cancel of this drag.
  Dropping = true;
  ReleaseCapture();
  Dropping = false;
  DragButtonDown = 0;
  if (!DragActive) return;
  if (!MenuDrag) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    DragKey = shift ? VK_SHIFT : VK_CONTROL;
    DragMode = shift ? mgr::kDragMove : mgr::kDragCopy;
    // A mouse drag says itself what it is: a Move left pending by the menu has no say.
    MenuDragMode = mgr::kDragCopy;
  }
  const bool was_menu = MenuDrag != 0;
  DragActive = 0;
  MenuDrag = 0;
  SetCursor(ArrowCursor ? ArrowCursor : LoadCursor(nullptr, IDC_ARROW));
  // Where the button came up (the list holds the capture, so the point is in its client
  // coordinates, wherever it lies), not where the pointer has got to since.
  DragPoint = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(list, &DragPoint);
  HWND target = WindowFromPoint(DragPoint);
  DialogCancelled = 0;
  auto no_drop = [&] {
    if (was_menu) MenuDragMode = DragMode = mgr::kDragCopy;
    InvalidateRect(list, nullptr, TRUE);
  };
  if (target == list || SelectedIndexes(list, 3).empty()) return no_drop();
  if (target && target == MdiClientWindow) {
    NewArchiveDialog(list, WM_LBUTTONUP, 0, 0);
    if (DialogCancelled) return no_drop();
    ArchiveWindowSlot* made = SlotOf(NewArchiveWindow);
    target = made ? made->ArchiveList : nullptr;
  }
  if (!target || target == list || target == GetParent(list)) return no_drop();
  DropRecord record = {};
  record.SourceList = list;
  record.TargetWindow = target;
  InvalidateRect(list, nullptr, TRUE);
  if (IsOwnTarget(target)) {
    ArchiveWindowSlot* slot = SlotOf(GetParent(list));
    HWND owner = slot ? slot->ChildWindow : GetParent(list);
    SendMessageA(owner, kListDropMessage, 0, reinterpret_cast<LPARAM>(&record));
  } else if (AcceptsFiles(target)) {
    DropOnProgram(list, target);
    if (was_menu) MenuDragMode = DragMode = mgr::kDragCopy;
  } else if (was_menu) {
    MenuDragMode = DragMode = mgr::kDragCopy;
  }
}

void OnMouseMove(HWND list) {
  if (lstrcmpiA(StatusHelpText, "Ready") != 0) {
    lstrcpynA(StatusHelpText, LoadStringText(IDS_READY).c_str(), sizeof StatusHelpText);
    if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
  }
  GetCursorPos(&DragPoint);
  if (!DragButtonDown) return;
  if (!DragActive) {
    DragActive = 1;
    SetCursor(DragCursor);
  }
  HWND under = WindowFromPoint(DragPoint);
  int count = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  HCURSOR c;
  if (!under) {
    c = DragCursors[kCursorNoDrop];
  } else if (MenuDrag) {
    c = ModeCursor(DragMode == mgr::kDragMove, count);
  } else if (IsOwnTarget(under) || AcceptsFiles(under)) {
    c = ModeCursor(DragKey == VK_SHIFT, count);
  } else {
    c = DragCursors[kCursorNoDrop];
  }
  ShowCursorIfNew(c);
}

void OnButtonDown(HWND list, WPARAM wparam, LPARAM lparam) {
  SetCapture(list);
  DragButtonDown = 1;
  DragCursor = DragCursors[kCursorCopy];
  if (static_cast<short>(LOWORD(lparam)) == -10 && static_cast<short>(HIWORD(lparam)) == -10) {
    DragActive = 1;
    MenuDrag = 1;
    int n = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    bool move = DragMode == mgr::kDragMove;
    DragCursor = ModeCursor(move, n);
    DragKey = move ? VK_SHIFT : VK_CONTROL;
    SetCursor(DragCursor);
  } else if (!MenuDrag) {
    DragKey = (wparam & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0 ? VK_SHIFT : VK_CONTROL;
  }
}

bool Visible(HWND w) { return w && IsWindow(w) && IsWindowVisible(w); }

// Key-up handling; true when the list returns without the base.
bool OnKeyUp(HWND list, WPARAM key) {
  if (!ListKeyDownSeen) return false;
  ListKeyDownSeen = 0;
  ArchiveWindowSlot* slot = SlotOf(GetParent(list));
  const int kind = ListKindOf(list);
  if (kind != kListDirectory && (key == VK_LEFT || key == VK_RIGHT)) {
    int lo = 0, hi = 0;
    GetScrollRange(list, SB_HORZ, &lo, &hi);
    int pos = GetScrollPos(list, SB_HORZ) + (key == VK_LEFT ? -1 : 1);
    if (pos < lo) pos = lo;
    if (pos > hi) pos = hi;
    if (HWND header = HeaderOf(list)) SendMessageA(header, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, pos), 0);
    return false;
  }
  if (key == VK_SHIFT) DragKey = VK_CONTROL;
  if (DragActive) SendMessageA(list, WM_MOUSEMOVE, 0, 0);
  if (key == VK_RETURN && LastListKey == VK_RETURN) {
    PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  }
  if (key == VK_TAB && GetParent(list)) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (shift && kind != kListDirectory && slot) {
      if (slot->DirectoryList) slot->LastFocusedList = slot->DirectoryList;
      if (slot->LastFocusedList) SetFocus(slot->LastFocusedList);
      return true;
    }
    if (shift && kind == kListDirectory) {
      if (Visible(DriveBarWindow)) {
        SendMessageA(DriveBarWindow, WM_COMMAND, CMD_FOCUS_LISTS, 0);
        return true;
      }
      if (Visible(ToolbarWindow)) {
        SendMessageA(GetParent(list), WM_COMMAND, CMD_FOCUS_LISTS, 0);
        return true;
      }
    }
    if (!shift && kind == kListDirectory && slot && slot->ArchiveList &&
        SendMessageA(slot->ArchiveList, LB_GETCOUNT, 0, 0) > 0) {
      slot->LastFocusedList = slot->ArchiveList;
      SetFocus(slot->ArchiveList);
      return true;
    }
    if (Visible(ToolbarWindow)) PostMessageA(ToolbarWindow, WM_COMMAND, CMD_FOCUS_LISTS, 0);
    else if (Visible(DriveBarWindow)) PostMessageA(DriveBarWindow, WM_COMMAND, CMD_FOCUS_LISTS, 0);
  }
  return false;
}

void OnKeyDown(HWND list, WPARAM key) {
  ListKeyDownSeen = 1;
  if (key == VK_F1) {
    ListHelp(7081);
    return;
  }
  if (key == VK_ESCAPE && DragActive) {
    if (GetCapture() == list) ReleaseCapture();
    EndDragWithoutDrop(list);
    return;
  }
  LastListKey = static_cast<int>(key);
  if (DragActive) {
    DragKey = key == VK_SHIFT ? VK_SHIFT : VK_CONTROL;
    SendMessageA(list, WM_MOUSEMOVE, 0, 0);
  } else {
    DragKey = VK_CONTROL;
  }
}
}  // namespace

void CancelListDrag() {
  HWND holder = GetCapture();
  if (holder && ListKindOf(holder)) ReleaseCapture();
  if (DragActive || DragButtonDown) EndDragWithoutDrop(holder && ListKindOf(holder) ? holder : nullptr);
}

int ListKindOf(HWND list) {
  char cls[16] = "";
  GetClassNameA(list, cls, sizeof cls);
  if (lstrcmpiA(cls, "tklistbox") != 0) return 0;
  return static_cast<int>(GetWindowLongA(list, ListBoxExtraBase + kKindWord));
}

void SetListKind(HWND list, int kind) { SetWindowLongA(list, ListBoxExtraBase + kKindWord, kind); }
void SetHeaderKind(HWND header, int kind) { SetWindowLongA(header, StaticExtraBase + 4, kind); }

int ListExtentOf(HWND list) { return static_cast<int>(GetWindowLongA(list, ListBoxExtraBase + kExtentWord) & 0xFFFF); }
void SetListExtent(HWND list, int extent) { SetWindowLongA(list, ListBoxExtraBase + kExtentWord, extent & 0xFFFF); }

LRESULT CALLBACK ListBoxProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      if (lparam && (GetWindowLongA(list, GWL_STYLE) & LBS_HASSTRINGS)) {
        HDC dc = GetDC(list);
        SetListColumns(list, dc, reinterpret_cast<const char*>(lparam));
        ReleaseDC(list, dc);
      }
      break;
    case LB_RESETCONTENT:
      SetListExtent(list, 0);
      break;
    case LB_SETHORIZONTALEXTENT:
      if (HWND header = HeaderOf(list)) SetWindowLongA(header, StaticExtraBase + kHeaderExtent, static_cast<LONG>(wparam));
      break;
    case WM_HSCROLL: {
      LRESULT r = CallWindowProcA(ListBoxBaseProc, list, message, wparam, lparam);
      if (HWND header = HeaderOf(list))
        SendMessageA(header, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, GetScrollPos(list, SB_HORZ)), 0);
      return r;
    }
    case WM_SETFOCUS:
      if (ArchiveWindowSlot* slot = SlotOf(GetParent(list))) slot->LastFocusedList = list;
      RepaintCaretLine(list);
      break;
    case WM_KILLFOCUS:
      RepaintCaretLine(list);
      break;
    case WM_KEYDOWN:
      OnKeyDown(list, wparam);
      if (wparam == VK_F1) return 0;
      break;
    case WM_KEYUP:
      if (OnKeyUp(list, wparam)) return 0;
      break;
    case WM_COMMAND:
      PostMessageA(FrameWindow, WM_COMMAND, wparam, lparam);
      return 0;
    case WM_RBUTTONDOWN:
      PopupMenu(list, lparam);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(list);
      return 0;
    case WM_LBUTTONDOWN: {
      // The click that ends a menu drag lands on the target; the base would select the line
      // under it here and clear the selection the drag carries.
      const bool ends_menu_drag = MenuDrag != 0;
      OnButtonDown(list, wparam, lparam);
      // The menu-drag marker selects nothing.
      if (ends_menu_drag) return 0;
      if (static_cast<short>(LOWORD(lparam)) == -10 && static_cast<short>(HIWORD(lparam)) == -10) return 0;
      break;
    }
    case WM_LBUTTONUP:
      OnButtonUp(list, wparam, lparam);
      break;
    // A click into another program, a box or a menu that takes the mouse away: the drag is
    // over, and a Move from the menu does not wait for the next drag to carry it out.
    case WM_CAPTURECHANGED:
      if (!Dropping && reinterpret_cast<HWND>(lparam) != list && (DragActive || DragButtonDown)) EndDragWithoutDrop(list);
      break;
    case WM_CANCELMODE:
      if (DragActive || DragButtonDown) {
        if (GetCapture() == list) ReleaseCapture();
        EndDragWithoutDrop(list);
      }
      break;
  }
  return CallWindowProcA(ListBoxBaseProc, list, message, wparam, lparam);
}
