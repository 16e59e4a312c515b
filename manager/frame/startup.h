// startup.h -- the manager's life cycle: the hand-over to a running instance, the splash, the
// global blocks, the window classes, the frame, the message loop and the release at the end.
#pragma once

#include <windows.h>

#include <string>

extern HWND BannerDialog;
extern int BannerFinished, BannerShown;
// A command-line name too long for ArchiveArgument, refused with a message by the frame.
extern std::string RefusedArgument;

// The whole program: WinMain calls only this. Returns the exit code.
int RunManager(HINSTANCE instance, const char* tail, int show);

// The steps of RunManager, callable one by one from the tests.
// Hands the tail to the running frame; true when one was found (the program then ends).
bool HandOverToRunningInstance(const char* tail);
HWND CreateBanner();
BOOL InitInstance(HINSTANCE instance, int* show, const char* tail);
BOOL LoadResources(HINSTANCE instance);
BOOL RegisterClasses(HINSTANCE instance);
HWND CreateFrameWindow(HINSTANCE instance);
// Shows the frame by [Coordinates] "WinStatus" and binds mail.
void ShowFrame(HWND frame, int show);
// One pass of the main loop for msg; false when it was handled by the loop itself.
void DispatchLoopMessage(MSG* msg);
int FreeGlobalBuffers();
INT_PTR CALLBACK BannerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
