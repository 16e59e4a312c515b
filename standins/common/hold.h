// hold.h -- the pictures' hold on a stand-in's work: a window that shows only while work runs
// (a progress dialog, an engine's status window) stays up while it is photographed.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace standin {

// While the file %TK_HOLD% names exists and the number it holds is no more than done (the
// stand-in's count of steps so far), waits, dispatching the thread's messages, so that the
// caller's windows paint and take their buttons; returns once the file is gone. Once it waits it
// makes the file's name with ".held" added, which tells the photographer the work now stands
// still. Nothing when the variable is unset or the file missing.
inline void HoldWhileAsked(long done) {
  char path[MAX_PATH - 8] = "";
  if (!GetEnvironmentVariableA("TK_HOLD", path, sizeof path) || !path[0]) return;
  for (bool told = false;; told = true) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    char text[32] = "";
    DWORD got = 0;
    ReadFile(f, text, sizeof text - 1, &got, nullptr);
    CloseHandle(f);
    if (done < std::atol(text)) return;
    if (!told) {
      char held[MAX_PATH];
      lstrcpyA(held, path);
      lstrcatA(held, ".held");
      HANDLE h = CreateFileA(held, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

}  // namespace standin
