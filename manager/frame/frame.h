// frame.h -- the frame window (class Tamrik5): its creation, layout, painting, closing and
// destruction, the hand-over receiver and its command dispatch.
#pragma once

#include <windows.h>
#include <shellapi.h>

constexpr UINT kHandOverMessage = WM_USER + 130;  // 0x482, sent by a second start

// Set when the frame's creation stopped (the runner is missing): the frame is not shown and
// saves no placement when it closes.
extern int FrameStartFailed;

LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);

LRESULT InitFrame(HWND frame);
LRESULT LayoutFrame(HWND frame, UINT message, WPARAM size_type, LPARAM size);
LRESULT PaintFrame(HWND frame);
LRESULT OnFrameDestroy(HWND frame);
LRESULT FrameClose(HWND frame);
LRESULT ReceiveHandOver(HWND frame, WPARAM mark);
// Re-lays the frame out at its current size (as a posted WM_SIZE would).
void RelayoutFrame(HWND frame);

int ToggleToolbar(HWND frame, UINT message, WPARAM command);
int ToggleDriveBar(HWND frame, UINT message, WPARAM command);
int ToggleArchiveProgress(HWND frame, UINT message, WPARAM command);

// WM_DROPFILES: files dropped from another program.
LRESULT DropFilesFromOutside(HWND frame, HDROP drop);
// The association table anew, and the lists repainted with it (WIN.INI [Extensions] changed).
void ReloadAssociations();
// WM_COMMAND: Applications and Macros items, then the command table, then DefFrameProc.
LRESULT FrameCommand(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);
// Mode switch: "Express" (any case) or Manager. 1 on success.
int SetProgramMode(HWND window, const char* mode_name);
