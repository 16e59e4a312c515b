// zip_dialogs.h -- the comment dialog's parameter, shared by the engine and its tests.
#pragma once

#include <windows.h>

// The comment text buffer: up to 8,191 characters and the closing NUL, with a spare byte.
constexpr size_t kCommentBufferSize = 8194;
constexpr int kCommentMaxChars = 8191;

// The dialog "COMMENTS" (GetCommentDlgProc) takes a pointer to this as its parameter.
// text holds the stored comment in the OEM character set, or is empty. The dialog shows it
// in the ANSI set; OK stores the edited text back in the OEM set (converted once); Cancel
// leaves the buffer exactly as it was.
struct CommentDialogParam {
  const char* name;  // the entry's disk name or the archive name, shown read-only
  char* text;        // kCommentBufferSize bytes
};

// Shows the comment dialog: 1 for OK, 2 for Cancel, -1 when it cannot be made.
INT_PTR ShowCommentDialog(HWND owner, CommentDialogParam* param);

extern "C" INT_PTR CALLBACK GetCommentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
