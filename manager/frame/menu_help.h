// menu_help.h -- the description of the highlighted menu item in the help pane, and the help
// topic F1 opens for it.
#pragma once

#include <windows.h>

#include <cstdint>


// WM_MENUSELECT of the frame. Returns 1.
LRESULT ShowMenuHelp(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);
