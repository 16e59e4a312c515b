// vantor.cpp -- stand-in for the product's shell library: DllRegisterServer leaves a marker
// file "vantor.reg" beside the library and a line in the tests' journal.
#include <windows.h>

#include <cstring>

#include "standins/common/journal.h"

namespace {
HMODULE g_self;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

extern "C" HRESULT __stdcall DllRegisterServer() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(g_self, path, sizeof path);
  standin::Journal("vantor", std::string("DllRegisterServer ") + path);
  char* slash = strrchr(path, '\\');
  if (slash) slash[1] = '\0';
  lstrcatA(path, "vantor.reg");
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return E_FAIL;
  DWORD n = 0;
  WriteFile(f, "registered\r\n", 12, &n, nullptr);
  CloseHandle(f);
  return S_OK;
}
