// drive_bar.cpp -- the bar under the toolbar. Its drive buttons come with the frame's commands;
// the bar already clears menu help from the status bar when the pointer reaches it.
#include "manager/frame/drive_bar.h"

#include "manager/frame/status_bar.h"

namespace {
HBITMAP DriveBitmaps[6] = {};
}

LRESULT CALLBACK ButtonBarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE) ShowReadyHelp();
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK DriveButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE) ShowReadyHelp();
  return DefWindowProcA(window, message, wparam, lparam);
}

void LoadDriveBitmaps(HINSTANCE instance) {
  const char* names[6] = {"harddrive", "floppy", "ramdrive", "cdrom", "netdrv", "netdisabled"};
  for (int i = 0; i < 6; ++i) DriveBitmaps[i] = LoadBitmapA(instance, names[i]);
}

void FreeDriveBitmaps() {
  for (HBITMAP& b : DriveBitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}
