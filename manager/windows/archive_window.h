// archive_window.h -- the archive windows (MDI children of class MDICHILD) and their slots.
#pragma once

#include <windows.h>

#include <string>

LRESULT CALLBACK ArchiveWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Opens an archive window at the MDI client's default placement. The path may be empty (an
// empty window); kind is 2 (ZIP) or 3 (ARJ). Returns the window, 0 when the MDI client made
// none, or (HWND)-1 when refused (wrong kind, no free slot, archive already open). A non-empty
// path text is emptied on return.
HWND OpenArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask);
// The archive window that shows this archive (by any spelling of its path), or null.
HWND WindowShowing(const std::string& archive);
// The next archive window made starts in this folder instead of where the manager stands.
void StartNextWindowIn(const std::string& folder);
HWND CreateArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask, DWORD style, int x,
                         int y, int width, int height, int splitter);
void CloseAllArchiveWindows();
int ArchiveWindowsInUse();

// The directory a window remembers for a drive.
int SetDriveDir(HWND window, const char* dir);
int GetDriveDir(HWND window, char letter, char* out);

// The saving ratio the archive pane shows for a window (0.0 without one).
double ArchivePaneRatio(HWND window);
