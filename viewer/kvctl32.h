// kvctl32.h -- the outside control library KVCTL32.DLL as the viewer's libraries call it (the tests' stand-in implements it).
#pragma once

#include <windows.h>

#ifdef KVCTL32_BUILD
#define KVCTL32_API __declspec(dllexport)
#else
#define KVCTL32_API __declspec(dllimport)
#endif

extern "C" {
// A message box; returns the answer as MessageBox does (IDCANCEL 2, IDNO 7, ...).
KVCTL32_API int WINAPI MsgBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Centres a window over its owner (or the screen).
KVCTL32_API void WINAPI CenterWindow(HWND window);
// Sets the colours of the family's dialogs on dc; returns the brush for the WM_CTLCOLOR* reply.
KVCTL32_API HBRUSH WINAPI DoCtlColor(HDC dc, HWND control);
KVCTL32_API BOOL WINAPI WritePrivateProfileInt(LPCSTR section, LPCSTR key, int value, LPCSTR file);
// Fills the popup's "Se&nd To" item with the Send To targets (ids above 32767); the caller
// destroys the returned menu.
KVCTL32_API HMENU WINAPI FillSendToMenu(HMENU popup);
// The chosen target's path into buffer (1,300 bytes); flags: 0x10 when the target is a folder.
KVCTL32_API UINT WINAPI GetLinkMenuCommandString(HMENU menu, UINT id, LPSTR buffer);
}

// Window classes: MIRRANECOMBO (a combo box with an INI history), KVBLACKRECT, KVBITMAPRECT.
