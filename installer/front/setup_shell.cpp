// setup_shell.cpp -- registry values, the default folder, the shortcut, the shell library,
// the payload test, message strings and the restart.
#include "installer/front/setup_shell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "installer/engine/base/osdep.h"

// Carries out the setup's dealings with Windows: registry texts, the folder for programs, the
// Start menu shortcut, a library's registration, the test for an attached archive, message texts
// and the restart. The shortcut code builds on the two registry helpers: it reads the Programs
// folder from the registry when the shell lacks the call for it, and records the link's path
// there. COM has to be initialised on the calling thread before a shortcut is made. A path join
// that does not fit ends the call with an error code.
LONG WriteRegString(HKEY root, const char* key, const char* value, const char* text) {
  HKEY k;
  LONG r = RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
  if (r != ERROR_SUCCESS) return r;
  r = RegSetValueExA(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
  RegCloseKey(k);
  return r;
}

void ReadRegString(HKEY root, const char* key, const char* value, char* buffer) {
  buffer[0] = '\0';
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  // The size offered is 259, so the last of the 260 bytes stays free for a terminator; registry
  // data need not end in one. A longer value makes the query fail and gives an empty text, as does
  // any type other than REG_SZ.
  DWORD type = 0, size = 259;
  if (RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    buffer[0] = '\0';
  buffer[259] = '\0';
  RegCloseKey(k);
}

void GetDefaultInstallDir(char* buffer) {
  buffer[0] = '\0';
  char value[260];
  if (tvplat::IsWindowsNt()) {
    ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", value);
    if (value[0] && value[1] == ':' && value[2] == '\\') {
      // Cutting after three characters keeps the drive root: "C:\WINNT" becomes "C:\" and the
      // result is "C:\Program Files". A SystemRoot without a drive letter is returned as it
      // stands.
      value[3] = '\0';
      snprintf(buffer, 256, "%sProgram Files", value);
    } else {
      lstrcpynA(buffer, value, 256);
    }
    return;
  }
  ReadRegString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", value);
  lstrcpynA(buffer, value, 256);
}

namespace {

// The Start menu's Programs folder. SHGetSpecialFolderPath is looked up, not imported: the first
// Windows 95 and NT 3.51 lack it, and there the shell keeps the folder's path in the registry.
bool ProgramsFolder(HWND owner, char* programs) {
  using SpecialFolderPath = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
  HMODULE shell = LoadLibraryA("shell32.dll");
  auto special = reinterpret_cast<SpecialFolderPath>(
      reinterpret_cast<void*>(shell ? GetProcAddress(shell, "SHGetSpecialFolderPathA") : nullptr));
  if (special) return special(owner, programs, CSIDL_PROGRAMS, TRUE) != FALSE;
  ReadRegString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                "Programs", programs);
  if (!programs[0]) return false;
  // The registry may name a folder that does not exist yet. A failed creation is ignored, because
  // the folder may already be there; the attribute test decides.
  CreateDirectoryA(programs, nullptr);
  return GetFileAttributesA(programs) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

HRESULT CreateProgramShortcut(HWND owner, const char* subfolder, const char* link_name, const char* folder,
                              const char* target_file, const char* description, char* link_out) {
  char programs[MAX_PATH] = "";
  if (link_out) link_out[0] = '\0';
  if (!ProgramsFolder(owner, programs)) return E_FAIL;
  char target[MAX_PATH];
  lstrcpynA(target, folder, sizeof target);
  if (!strcat_slash(target, target_file, sizeof target)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  char link[MAX_PATH];
  lstrcpynA(link, programs, sizeof link);
  if (subfolder) {
    if (!strcat_slash(link, subfolder, sizeof link)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    CreateDirectoryA(link, nullptr);
  }
  if (!strcat_slash(link, link_name, sizeof link)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  // From here on the caller can name the link even if saving it fails; the earlier returns leave
  // link_out empty and the InstallShortcut value untouched.
  if (link_out) lstrcpynA(link_out, link, MAX_PATH);
  WriteRegString(HKEY_CURRENT_USER, "Software\\PeltaSystems\\Vantor", "InstallShortcut", link);
  IShellLinkA* shell_link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell_link));
  if (SUCCEEDED(hr)) {
    hr = shell_link->SetPath(target);
    if (SUCCEEDED(hr)) hr = shell_link->SetDescription(description);
    if (SUCCEEDED(hr)) hr = shell_link->SetWorkingDirectory(folder);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(hr)) hr = shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
      WCHAR wide[MAX_PATH];
      // IPersistFile takes a wide path. The length -1 includes the terminator, and the result fits
      // because each byte of link gives at most one wide character.
      MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH);
      hr = file->Save(wide, TRUE);
      file->Release();
    }
    shell_link->Release();
  }
  if (FAILED(hr)) {
    // No value may name a shortcut that is not there.
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\PeltaSystems\\Vantor", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, "InstallShortcut");
      RegCloseKey(key);
    }
  }
  return hr;
}

HRESULT RegisterShellDll(const char* folder, const char* file) {
  char path[MAX_PATH];
  lstrcpynA(path, folder, sizeof path);
  if (!strcat_slash(path, file, sizeof path)) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  HMODULE lib = LoadLibraryA(path);
  if (!lib) return HRESULT_FROM_WIN32(GetLastError());
  typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
  RegisterFn reg = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
  HRESULT hr = reg ? reg() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  FreeLibrary(lib);
  return hr;
}

bool ProgramHasPayload(const char* program) {
  FILE* f = fopen(program, "rb");
  if (!f) return false;
  unsigned char head[0x40];
  bool found = false;
  if (fread(head, 1, sizeof head, f) == sizeof head && head[0] == 'M' && head[1] == 'Z') {
    // The offset is stored low byte first: bytes 00 34 01 00 give 0x13400, or 78848.
    unsigned long offset = head[0x38] | head[0x39] << 8 | head[0x3A] << 16 | (unsigned long)head[0x3B] << 24;
    unsigned char sig[4];
    // An offset below 64 would lie inside the header just read, so zero counts as no payload. The
    // signature is that of a ZIP local file header, so an archive with no members does not pass.
    if (offset >= sizeof head && fseek(f, long(offset), SEEK_SET) == 0 && fread(sig, 1, 4, f) == 4)
      found = sig[0] == 'P' && sig[1] == 'K' && sig[2] == 3 && sig[3] == 4;
  }
  fclose(f);
  return found;
}

char* LoadMessageString(UINT id, ...) {
  char format[512];
  if (!LoadStringA(GetModuleHandleA(nullptr), id, format, sizeof format)) return nullptr;
  va_list ap;
  va_start(ap, id);
  char* out = nullptr;
  // out stays null when formatting fails, so callers must test the result. The arguments have to
  // match the inserts in the string, as nothing checks them here.
  FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                 reinterpret_cast<char*>(&out), 0, &ap);
  va_end(ap);
  return out;
}

void RebootWindows() {
  char text[64];
  // The high bit of GetVersion is clear on the NT family, where a process must enable the shutdown
  // privilege before it may restart the system.
  if (!(GetVersion() & 0x80000000u)) {
    OutputDebugStringA("Setting token");
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      snprintf(text, sizeof text, "OpenProcessToken Error #%lu", GetLastError());
      MessageBoxA(nullptr, text, nullptr, MB_OK);
    } else {
      TOKEN_PRIVILEGES p{};
      LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &p.Privileges[0].Luid);
      p.PrivilegeCount = 1;
      p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr);
      // AdjustTokenPrivileges can return success without granting the privilege, so the last error
      // is what counts. The restart is tried even after a failure here.
      if (GetLastError() != ERROR_SUCCESS) {
        snprintf(text, sizeof text, "AdjustTokenPrivileges Error #%lu", GetLastError());
        MessageBoxA(nullptr, text, nullptr, MB_OK);
      }
      CloseHandle(token);
    }
  }
  if (!ExitWindowsEx(EWX_REBOOT, 0)) {
    snprintf(text, sizeof text, "Error ExitWindows Error #%lu", GetLastError());
    MessageBoxA(nullptr, text, nullptr, MB_OK);
  }
}
