// prompts.cpp -- the overwrite and rename dialogs, and the unused password dialog.
#include <windows.h>

extern "C" INT_PTR CALLBACK ReplaceWithProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
extern "C" INT_PTR CALLBACK InputProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
// Exported beside the others; no template uses it.
extern "C" INT_PTR CALLBACK GetPasswordProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
