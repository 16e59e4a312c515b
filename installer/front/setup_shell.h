// setup_shell.h -- what VTSETUP asks of the shell and the system: the registry value, the
// default folder, the Start-menu shortcut, the shell library's registration, the payload
// choice, the program's message strings and the restart.
#pragma once

#include <windows.h>

// One REG_SZ value. The reader leaves an empty text (260 bytes) when the key cannot be opened.
LONG WriteRegString(HKEY root, const char* key, const char* value, const char* text);
void ReadRegString(HKEY root, const char* key, const char* value, char* buffer);

// The parent folder for programs (256 bytes); empty when the system does not say.
void GetDefaultInstallDir(char* buffer);

// The shortcut in the Start menu's Programs folder; its path goes to the registry first.
// Returns the last COM result.
HRESULT CreateProgramShortcut(HWND owner, const char* subfolder, const char* link_name, const char* folder,
                              const char* target_file, const char* description);

// Loads folder\file and calls its DllRegisterServer when it has one. True when it was called.
bool RegisterShellDll(const char* folder, const char* file);

// True when the program file carries a ZIP archive at the offset its MZ header names at 0x38.
bool ProgramHasPayload(const char* program);

// String id formatted with FormatMessage (%1, %2 from the arguments); free with LocalFree.
char* LoadMessageString(UINT id, ...);

void RebootWindows();
