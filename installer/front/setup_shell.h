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

// The shortcut in the Start menu's Programs folder; its path goes to the registry first and is
// taken out again when the shortcut could not be saved. link (MAX_PATH, may be null) receives
// the shortcut's path. Returns the first failing COM result, else S_OK.
HRESULT CreateProgramShortcut(HWND owner, const char* subfolder, const char* link_name, const char* folder,
                              const char* target_file, const char* description, char* link_out = nullptr);

// Loads folder\file and calls its DllRegisterServer: its result, or a failure when the library
// does not load or has no such export.
HRESULT RegisterShellDll(const char* folder, const char* file);

// True when the program file carries a ZIP archive at the offset its MZ header names at 0x38.
bool ProgramHasPayload(const char* program);

// String id formatted with FormatMessage (%1, %2 from the arguments); free with LocalFree.
char* LoadMessageString(UINT id, ...);

void RebootWindows();
