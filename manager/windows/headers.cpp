// headers.cpp -- the column headers over the lists, the splitter between them, the column
// positions of a list line, and the combo box class that no window uses.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/layout.h"
#include "manager/manager_state.h"
#include "manager/windows/controls.h"
#include "manager/windows/core/list_lines_format.h"
#include "manager/windows/lists.h"

namespace {

// Byte offsets from StaticExtraBase into a header window's extra bytes. SetHeaderKind in
// list_box.cpp writes the kind at a literal 4, so that number and this one must change together.
constexpr int kHeaderKind = 4, kHeaderScroll = 8, kHeaderExtent = 12;

// Loads the bitmap only to measure it and deletes it again. A bitmap that can't be loaded counts
// as width 0.
int BitmapWidth(const char* name) {
  HBITMAP b = LoadBitmapA(AppInstance, name);
  BITMAP bm = {};
  int w = b && GetObjectA(b, sizeof bm, &bm) ? bm.bmWidth : 0;
  if (b) DeleteObject(b);
  return w;
}

int Extent(HDC dc, const std::string& s) {
  SIZE size = {};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// Hands out the slot's own array, not a copy: what WidenColumns writes through it is what
// HeaderStaticProc later paints from. Any other kind gives null.
int32_t* ColumnsOf(ArchiveWindowSlot* slot, int kind) {
  switch (kind) {
    case kListDirectory: return slot->DirColumns;
    case kListZip: return slot->ZipColumns;
    case kListArj: return slot->ArjColumns;
  }
  return nullptr;
}

// Splitter drag state: one drag at a time, the mouse captured.
struct {
  bool dragging = false, drawn = false;
  RECT bar = {};
  RECT parent = {};
} Drag;

// Takes screen coordinates, because it draws on the DC of the whole screen. Inverting the same
// rectangle twice restores the pixels, so a bar is erased by a second call with exactly the
// rectangle that drew it.
void InvertBar(const RECT& r) {
  HDC dc = GetDC(nullptr);
  InvertRect(dc, &r);
  ReleaseDC(nullptr, dc);
}

}  // namespace

// The bitmap is measured on the first call and its width kept, while ListCharWidth is read anew
// each time. With characters 8 wide and a bitmap 16 wide the column is 18.
int BitmapColumnWidth() {
  static int harddrive = -1;
  if (harddrive < 0) harddrive = BitmapWidth("harddrive");
  return (ListCharWidth > harddrive ? ListCharWidth : harddrive) + 2;
}

// Only the name is measured from the line itself. The other widths come from fixed samples, so
// with one font a longer name is what makes a list need more room.
mgr::TextWidths MeasureLine(HDC dc, const std::string& line) {
  mgr::TextWidths w;
  w.bitmap_column = BitmapColumnWidth();
  w.name = Extent(dc, mgr::MeasuredName(line, ShortNamesView != 0));
  w.size = Extent(dc, "99999999");
  w.date = Extent(dc, "99/99/99");
  w.ratio = Extent(dc, "99%");
  w.gap = Extent(dc, "ww");
  w.char_width = ListCharWidth;
  return w;
}

// Writes the columns into the slot when the line needs more room than the list had.
void WidenColumns(HWND list, const mgr::TextWidths& w) {
  ArchiveWindowSlot* slot = SlotOf(GetParent(list));
  int kind = ListKindOf(list);
  mgr::Columns c = mgr::ColumnsFor(kind, w);
  if (!slot || c.count == 0) return;
  // Columns only grow while a list is being filled, so a short name after a long one moves
  // nothing. LB_RESETCONTENT sets the extent back to 0 in ListBoxProc, and the next line added
  // then sets the columns afresh.
  if (ListExtentOf(list) >= c.total) return;
  int32_t* cols = ColumnsOf(slot, kind);
  for (int i = 0; i < c.count; ++i) cols[i] = c.pos[i];
  SetListExtent(list, c.total);
  // This message passes through ListBoxProc too, which copies the extent into the header window
  // when the list is an archive list.
  SendMessageA(list, LB_SETHORIZONTALEXTENT, c.total, 0);
}

void SetListColumns(HWND list, HDC dc, const char* line) {
  if (!line) return;
  WidenColumns(list, MeasureLine(dc, line));
}

LRESULT CALLBACK HeaderStaticProc(HWND header, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      int kind = static_cast<int>(GetWindowLongA(header, StaticExtraBase + kHeaderKind));
      if (kind != kListZip && kind != kListArj) break;  // the directory header is its own text
      ArchiveWindowSlot* slot = SlotOf(GetParent(header));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(header, &ps);
      // old stays null when there is no ListFont, and the restore before EndPaint is then skipped.
      HGDIOBJ old = ListFont ? SelectObject(dc, ListFont) : nullptr;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      RECT r;
      GetClientRect(header, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      // The list's horizontal scroll position is in pixels here: the titles move with it.
      int x = static_cast<int>(GetWindowLongA(header, StaticExtraBase + kHeaderScroll));
      if (slot) {
        static const char* const zip[] = {"  Name", "Length", "Size", "Ratio", "Date", "Time"};
        static const char* const arj[] = {"  Filename", "Length", "Size", "Date", "Time"};
        const char* const* titles = kind == kListZip ? zip : arj;
        int n = kind == kListZip ? 6 : 5;
        const int32_t* cols = kind == kListZip ? slot->ZipColumns : slot->ArjColumns;
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < n; ++i) {
          // Each entry of cols is where the next title starts, so title i uses cols[i - 1] and the
          // first one starts at 0. With cols[0] at 120 and a scroll position of 40, the name title
          // goes to -40 and "Length" to 80.
          int at = (i == 0 ? 0 : cols[i - 1]) - x;
          TextOutA(dc, at, 0, titles[i], lstrlenA(titles[i]));
        }
      }
      if (old) SelectObject(dc, old);
      EndPaint(header, &ps);
      return 0;
    }
    case WM_HSCROLL:
      // ListBoxProc sends this code with the list's position after the base has scrolled, and
      // OnKeyUp sends it for the arrow keys. Other scroll codes are swallowed without effect. The
      // position travels in the high word, so it is limited to 16 bits.
      if (LOWORD(wparam) == SB_ENDSCROLL) {
        SetWindowLongA(header, StaticExtraBase + kHeaderScroll, HIWORD(wparam));
        InvalidateRect(header, nullptr, TRUE);
        UpdateWindow(header);
      }
      return 0;
  }
  return CallWindowProcA(StaticBaseProc, header, message, wparam, lparam);
}

LRESULT CALLBACK ResizeBoxProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // The parent's size is taken once here and is compared with the minimum height when the
      // button comes up.
      GetClientRect(GetParent(box), &Drag.parent);
      Drag.drawn = false;
      Drag.dragging = true;
      SetCapture(box);
      return 0;
    case WM_MOUSEMOVE: {
      ShowReadyHelp();
      if (!Drag.dragging) return 0;
      // The casts keep the sign. With the mouse captured the pointer may be left of the box, and
      // -5 read as unsigned would be 65531, which the limit below would turn into 425 instead of a
      // small position.
      POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      MapWindowPoints(box, GetParent(box), &p, 1);
      // The splitter stays between 125 and 425 in the parent's client coordinates: a pointer at 90
      // gives 125.
      int x = p.x < 125 ? 125 : p.x > 425 ? 425 : p.x;
      RECT bar;
      GetWindowRect(box, &bar);
      POINT origin = {0, 0};
      MapWindowPoints(GetParent(box), nullptr, &origin, 1);
      int width = bar.right - bar.left;
      bar.left = origin.x + x;
      bar.right = bar.left + width;
      // The old bar must be inverted away before its rectangle is overwritten, or it would stay on
      // the screen. On the first move of a drag there is none to remove.
      if (Drag.drawn) InvertBar(Drag.bar);
      InvertBar(bar);
      Drag.bar = bar;
      Drag.drawn = true;
      return 0;
    }
    case WM_LBUTTONUP: {
      ReleaseCapture();
      Drag.dragging = false;
      // A press and release during which no bar was drawn leaves the splitter where it was.
      if (!Drag.drawn) return 0;
      InvertBar(Drag.bar);
      Drag.drawn = false;
      POINT left = {Drag.bar.left, Drag.bar.top};
      ScreenToClient(GetParent(box), &left);
      // In a parent too low for the toolbar, one list line and 8 pixels more, the bar is erased
      // but the new position is not taken over.
      if (Drag.parent.bottom < ListLineHeight + 8 + ToolbarHeight) return 0;
      ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
      if (!slot) return 0;
      slot->SplitterX = left.x;
      RECT c;
      GetClientRect(ActiveArchiveWindow, &c);
      // The window's size has not changed. WM_SIZE goes out with the present client size so that
      // its handler runs again after SplitterX was set.
      SendMessageA(ActiveArchiveWindow, WM_SIZE, IsZoomed(ActiveArchiveWindow) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(c.right, c.bottom));
      InvalidateRect(ActiveArchiveWindow, nullptr, TRUE);
      UpdateWindow(ActiveArchiveWindow);
      return 0;
    }
    case WM_MOVE:
      InvalidateRect(box, nullptr, TRUE);
      UpdateWindow(box);
      return 0;
  }
  return DefWindowProcA(box, message, wparam, lparam);
}

LRESULT CALLBACK ComboBoxProc(HWND combo, UINT message, WPARAM wparam, LPARAM lparam) {
  // Tab acts when the key comes up. With Shift it goes to a visible archive window, marked by 1 in
  // the high word. Otherwise, or when that window is not visible, it goes to the visible drive
  // bar, and failing that to the archive window.
  if (message == WM_KEYUP && wparam == VK_TAB) {
    if ((GetKeyState(VK_SHIFT) & 0x8000) && ActiveArchiveWindow && IsWindowVisible(ActiveArchiveWindow))
      PostMessageA(ActiveArchiveWindow, WM_COMMAND, MAKEWPARAM(402, 1), 0);
    else if (DriveBarWindow && IsWindowVisible(DriveBarWindow))
      PostMessageA(DriveBarWindow, WM_COMMAND, 402, 0);
    else if (ActiveArchiveWindow)
      PostMessageA(ActiveArchiveWindow, WM_COMMAND, 402, 0);
  } else if (message == WM_MOUSEMOVE) {
    ShowReadyHelp();
  }
  return CallWindowProcA(ComboBaseProc, combo, message, wparam, lparam);
}
