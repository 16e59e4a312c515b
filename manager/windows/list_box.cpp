// list_box.cpp -- the tklistbox words (kind and extent) and the column bookkeeping of its lines;
// selection and dragging come with the lists' own commands.
#include <cstring>

#include "manager/manager_state.h"
#include "manager/windows/controls.h"
#include "manager/windows/lists.h"

namespace {
constexpr int kKindWord = 4;    // behind the system list box's words
constexpr int kExtentWord = 8;  // ListExtent
constexpr int kHeaderScroll = 8, kHeaderExtent = 12;

HWND HeaderOf(HWND list) {
  ArchiveWindowSlot* slot = SlotOf(GetParent(list));
  return slot && slot->ArchiveList == list ? slot->ArchiveHeader : nullptr;
}
}  // namespace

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
      break;
  }
  (void)kHeaderScroll;
  return CallWindowProcA(ListBoxBaseProc, list, message, wparam, lparam);
}
