// pending_renames.h -- the prefix's pending renames (the NT road of restart replacement), read
// and put back by the tests that schedule one.
#pragma once

#include <windows.h>

#include <string>

namespace tveng_test {

inline const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

// The PendingFileRenameOperations multi-string, empty when there is none.
inline std::string PendingRenames() {
  HKEY key;
  std::string out;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  DWORD size = 0;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size) {
    out.resize(size);
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(&out[0]), &size);
    out.resize(size);
  }
  RegCloseKey(key);
  return out;
}

inline void RestorePendingRenames(const std::string& before) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  if (before.empty()) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
  } else {
    RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(before.data()),
                   DWORD(before.size()));
  }
  RegCloseKey(key);
}

}  // namespace tveng_test
