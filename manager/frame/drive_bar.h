// drive_bar.h -- the drive bar (TKButtonbar) and its drive buttons (tkbutton).
#pragma once

#include <windows.h>

LRESULT CALLBACK ButtonBarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK DriveButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The drive buttons' bitmaps: "harddrive", "floppy", "ramdrive", "cdrom", "netdrv", "netdisabled".
void LoadDriveBitmaps(HINSTANCE instance);
void FreeDriveBitmaps();
