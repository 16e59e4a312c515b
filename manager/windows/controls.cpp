// controls.cpp -- registering the superclassed controls, the unused toolbar class and the drag
// cursors.
#include "manager/windows/controls.h"

#include "manager/manager_state.h"

// Derives four window classes from system controls and loads the drag cursors. Each registration
// saves the system class's procedure and extra size in these globals, and ToolButtonProc passes
// its messages on through ButtonBaseProc. RegisterSuperclasses must therefore run before a window
// of these classes is created.
int ListBoxExtraBase = 0, ComboExtraBase = 0, StaticExtraBase = 0, ButtonExtraBase = 0;
WNDPROC ListBoxBaseProc = nullptr, ComboBaseProc = nullptr, StaticBaseProc = nullptr, ButtonBaseProc = nullptr;
HCURSOR DragCursor = nullptr;
HCURSOR DragCursors[5] = {};

namespace {

void Superclass(HINSTANCE instance, const char* system, const char* name, WNDPROC proc, int* extra_base, WNDPROC* base,
                bool window_background) {
  WNDCLASSA wc = {};
  if (!GetClassInfoA(nullptr, system, &wc)) return;
  *extra_base = wc.cbWndExtra;
  *base = wc.lpfnWndProc;
  // The size is saved before these 20 bytes are added, so the saved value is the offset at which
  // they begin.
  wc.cbWndExtra += 20;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  // Win32 accepts a system colour plus 1 in place of a brush handle; the 1 keeps colour 0 from
  // meaning no brush.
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

LRESULT CALLBACK ToolButtonProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(ButtonBaseProc, w, m, wp, lp); }
LRESULT CALLBACK ToolbarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void LoadDragCursors(HINSTANCE instance) {
  // The order must match DragCursorIndex, whose values index DragCursors.
  const char* names[5] = {"copy", "filemov", "multcopy", "multmove", "nodrop"};
  for (int i = 0; i < 5; ++i) DragCursors[i] = LoadCursorA(instance, names[i]);
  DragCursor = DragCursors[0];
}

