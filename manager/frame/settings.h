// settings.h -- loading "tk53intl.ini" into the settings block, words and menus at start, the
// registry entries, and saving the windows and the frame's placement at close.
#pragma once

#include <windows.h>

// Allocates the settings block and fills its paths and directories. Returns 0 after message
// 3031 when the runner program is missing, or after the no-memory message when the block
// cannot be had; the frame is then asked to close.
int LoadStartSettings(HWND frame);
// Test seam: the settings block's allocation fails while set.
void SetSettingsAllocationFailsForTests(bool fails);
// Help path, PKZIP test, switch and confirmation words, view flags, the Applications and
// Macros menus and the Zip Options items.
void LoadWordsAndMenus(HWND frame);
// [Current Font] into ListLogFont, ListFont and its metrics.
void LoadListFontSettings(HWND frame);
// Builds one of the user-defined popups of the Manager menu anew from the settings file.
void BuildApplicationsMenu(HMENU popup);
void BuildMacrosMenu(HMENU popup);
// The file class, its open command and the .ZIP and .ARJ associations; the path-storage
// choice; the association table; SaveArchiveNames.
void RegisterFileClass();
// Reopens the windows saved at the last close (when SaveArchiveNames is on) and arranges them.
void ReopenSavedWindows();
// At close: [Window<n>] for each window worth reopening, then [Coordinates].
void SaveOpenWindows();
void SaveFrameCoordinates(HWND frame);
// Frees the settings block.
void FreeSettings();
