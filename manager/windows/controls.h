// controls.h -- the manager's superclassed controls (tklistbox, tkcombobox, tkstatic,
// tktoolbutton), the splitter (TKResizebox) and TKToolbar, and the owner-drawn list items.
#pragma once

#include <windows.h>

// The system classes' window-extra sizes and procedures, kept by the superclasses; their own
// 20 bytes lie behind the base class's words (the kind word at base + 4).
extern int ListBoxExtraBase, ComboExtraBase, StaticExtraBase, ButtonExtraBase;
extern WNDPROC ListBoxBaseProc, ComboBaseProc, StaticBaseProc, ButtonBaseProc;

void RegisterSuperclasses(HINSTANCE instance);
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK HeaderStaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ToolButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ToolbarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ResizeBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The drag cursors "copy", "filemov", "multcopy", "multmove" and "nodrop".
void LoadDragCursors(HINSTANCE instance);
extern HCURSOR DragCursor;
enum DragCursorIndex { kCursorCopy, kCursorMove, kCursorMultCopy, kCursorMultMove, kCursorNoDrop };
extern HCURSOR DragCursors[5];

// Draws one owner-drawn item of a list or of the drive combo box.
void DrawListItem(HWND owner, DRAWITEMSTRUCT* item);
