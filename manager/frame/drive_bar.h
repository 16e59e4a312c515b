// drive_bar.h -- the drive bar (TKButtonbar), its drive buttons (tkbutton) and the drive combo.
#pragma once

#include <windows.h>

constexpr UINT kDropMessage = WM_USER + 50;          // 0x432: a dragged selection with its DropRecord

// Window data of a drive button.
constexpr int kButtonKind = 0, kButtonLetter = 4, kButtonPressed = 8, kButtonSelected = 12;

extern HWND DriveButtons[26];
extern int DriveButtonCount;

LRESULT CALLBACK ButtonBarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK DriveButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The drive buttons' bitmaps: "harddrive", "floppy", "ramdrive", "cdrom", "netdrv", "netdisabled".
void LoadDriveBitmaps(HINSTANCE instance);
void FreeDriveBitmaps();

// The system's drive type of drive index (0 = A), asked with the error boxes off; 65535 above 25.
UINT GetDriveTypeByIndex(int index);
// Test seam: answers GetDriveTypeByIndex in place of the system (null: the system again).
void SetDriveTypeProbeForTests(UINT (*probe)(int index));

namespace drive_bar {
// The drive combo's new choice, "[-c-]": -1 when no window could be opened for it, 0 when the
// drive cannot be entered, else 1.
int ChangeDriveFromCombo(const char* item_text);
}  // namespace drive_bar
