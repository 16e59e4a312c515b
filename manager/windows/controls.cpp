// controls.cpp -- the superclassed controls and the splitter. The lists' own behaviour (selection,
// dragging, headers and columns) comes with the archive windows' lists; until then each
// superclass hands everything to its system class.
#include "manager/windows/controls.h"

#include "manager/manager_state.h"

int ListBoxExtraBase = 0, ComboExtraBase = 0, StaticExtraBase = 0, ButtonExtraBase = 0;
WNDPROC ListBoxBaseProc = nullptr, ComboBaseProc = nullptr, StaticBaseProc = nullptr, ButtonBaseProc = nullptr;
HCURSOR DragCursor = nullptr;

namespace {

HCURSOR DragCursors[5] = {};

void Superclass(HINSTANCE instance, const char* system, const char* name, WNDPROC proc, int* extra_base, WNDPROC* base,
                bool window_background) {
  WNDCLASSA wc = {};
  if (!GetClassInfoA(nullptr, system, &wc)) return;
  *extra_base = wc.cbWndExtra;
  *base = wc.lpfnWndProc;
  wc.cbWndExtra += 20;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  if (window_background) wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
}

}  // namespace

void RegisterSuperclasses(HINSTANCE instance) {
  Superclass(instance, "listbox", "tklistbox", ListBoxProc, &ListBoxExtraBase, &ListBoxBaseProc, false);
  Superclass(instance, "combobox", "tkcombobox", ComboBoxProc, &ComboExtraBase, &ComboBaseProc, false);
  Superclass(instance, "static", "tkstatic", HeaderStaticProc, &StaticExtraBase, &StaticBaseProc, true);
  Superclass(instance, "button", "tktoolbutton", ToolButtonProc, &ButtonExtraBase, &ButtonBaseProc, false);
}

LRESULT CALLBACK ListBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(ListBoxBaseProc, w, m, wp, lp); }
LRESULT CALLBACK ComboBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(ComboBaseProc, w, m, wp, lp); }
LRESULT CALLBACK HeaderStaticProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(StaticBaseProc, w, m, wp, lp); }
LRESULT CALLBACK ToolButtonProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(ButtonBaseProc, w, m, wp, lp); }
LRESULT CALLBACK ToolbarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CALLBACK ResizeBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void LoadDragCursors(HINSTANCE instance) {
  const char* names[5] = {"copy", "filemov", "multcopy", "multmove", "nodrop"};
  for (int i = 0; i < 5; ++i) DragCursors[i] = LoadCursorA(instance, names[i]);
  DragCursor = DragCursors[0];
}

void DrawListItem(HWND, DRAWITEMSTRUCT* item) {
  // The plain text of the item on the system colours; the bitmaps and columns come with the lists.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  char text[300] = "";
  UINT get = item->CtlType == ODT_COMBOBOX ? CB_GETLBTEXT : LB_GETTEXT;
  UINT len = item->CtlType == ODT_COMBOBOX ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  if (SendMessageA(item->hwndItem, len, item->itemID, 0) >= static_cast<LRESULT>(sizeof text)) return;
  SendMessageA(item->hwndItem, get, item->itemID, reinterpret_cast<LPARAM>(text));
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item->rcItem;
  r.left += 2;
  DrawTextA(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
