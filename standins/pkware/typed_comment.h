// typed_comment.h -- what the user types when PKZIP asks for a comment (-z, -c) in its DOS
// window: the text of TK_PKZIP_TYPED goes into each comment the engine asks for, and OK is
// pressed. Without the variable the engine's comment dialog is shown as it is.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

inline std::string& TypedComment() {
  static std::string text;
  return text;
}

inline LRESULT CALLBACK TypeIntoCommentDialog(int code, WPARAM wparam, LPARAM lparam) {
  constexpr int kCommentEdit = 150;  // the zip engine's comment edit
  if (code == HCBT_ACTIVATE) {
    HWND dialog = reinterpret_cast<HWND>(wparam);
    if (GetDlgItem(dialog, kCommentEdit)) {
      SetDlgItemTextA(dialog, kCommentEdit, TypedComment().c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Installs the typing for this thread when TK_PKZIP_TYPED is set.
inline void TypeCommentsFromEnvironment() {
  char text[1024] = "";
  if (!GetEnvironmentVariableA("TK_PKZIP_TYPED", text, sizeof text)) return;
  TypedComment() = text;
  SetWindowsHookExA(WH_CBT, TypeIntoCommentDialog, nullptr, GetCurrentThreadId());
}

}  // namespace standin
