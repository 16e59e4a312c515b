// journal.h -- what a stand-in received, appended to the file the tests name in TK_JOURNAL.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace standin {

// Appends one line "<who>: <text>" to %TK_JOURNAL%; nothing when the variable is unset.
inline void Journal(const char* who, const std::string& text) {
  char path[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("TK_JOURNAL", path, sizeof path) || !path[0]) return;
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string line = std::string(who) + ": " + text + "\r\n";
  DWORD written = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(f);
}

}  // namespace standin
