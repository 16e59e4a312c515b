// engine_api.h -- the call contract between the manager and the two engine libraries.
#pragma once

// Passed by the manager as the engines' third argument and checked before anything else.
// Both engines and the manager must agree on it.
#define EngineCallerConstant 0x354B5426u  /* "&TK5" */

#ifdef _WIN32
#include <windows.h>

// unzip(owner, command text, caller constant): 1031, 1043, 1030, 0 or the run's worst code.
typedef LONG(WINAPI* UnzipEntry)(HWND owner, const char* command, DWORD caller);
// zip(owner, command text, caller constant, short-names flag): 1 when the run ended with code 0.
typedef LONG(WINAPI* ZipEntry)(HWND owner, const char* command, DWORD caller, LONG short_names);

// GetProcAddress for a typed export; null when the library lacks it.
template <typename Entry>
Entry FindEngineExport(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
#endif
