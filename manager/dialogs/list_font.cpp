// list_font.cpp -- giving the list font to every list, header and status pane.
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"

// Sends ListFont to the lists, headers and status panes and sets the list row height. WM_SETFONT
// goes out without a redraw, so the windows are invalidated afterwards. A slot without an
// ArchiveList is skipped entirely.
int ApplyListFont() {
  BITMAP bm = {};
  int bitmap_height = FileBitmap && GetObjectA(FileBitmap, sizeof bm, &bm) ? bm.bmHeight : 0;
  // The taller of text and bitmap decides, plus 2 pixels: a 16-pixel line with a 13-pixel bitmap
  // gives 18.
  int item = (ListLineHeight > bitmap_height ? ListLineHeight : bitmap_height) + 2;
  if (WindowSlots) {
    for (int i = 0; i < kMaxWindows; ++i) {
      ArchiveWindowSlot& slot = WindowSlots[i];
      if (!slot.ArchiveList) continue;
      for (HWND w : {slot.ArchiveList, slot.DirectoryList, slot.ArchiveHeader, slot.DirectoryHeader})
        if (w) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont), FALSE);
      if (slot.ArchiveList) SendMessageA(slot.ArchiveList, LB_SETITEMHEIGHT, 0, item);
      if (slot.DirectoryList) SendMessageA(slot.DirectoryList, LB_SETITEMHEIGHT, 0, item);
      if (slot.ChildWindow) InvalidateRect(slot.ChildWindow, nullptr, TRUE);
    }
  }
  for (HWND pane : {StatusHelpPane, StatusDirPane, StatusModePane, StatusArchivePane}) {
    if (!pane) continue;
    SendMessageA(pane, WM_SETFONT, reinterpret_cast<WPARAM>(ListFont), FALSE);
    InvalidateRect(pane, nullptr, TRUE);
  }
  return 1;
}
