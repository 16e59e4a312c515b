// menu_help.h -- the description of the highlighted menu item in the help pane, and the help
// topic F1 opens for it.
#pragma once

#include <windows.h>

#include <cstdint>

// The WinHelp context of the last described item.
extern uint32_t MenuHelpContext;

// WM_MENUSELECT of the frame. Returns 1.
LRESULT ShowMenuHelp(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);
