// tkcall.cpp -- calls an engine library once, as the manager does: tkcall unzip|zip "command" [short-names]
//
// The library is loaded by name from this program's own folder; the result is printed as
// "result=<n>" and is also the exit code. TK_HOLD holds the work for the pictures.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engines/common/engine_api.h"
#include "standins/common/hold.h"

namespace {

std::string OwnFolder() {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (slash) *slash = 0;
  return path;
}

// The pictures' hold (standins/common/hold.h), counted in milliseconds of the engine's work: the
// engine's status window pumps messages as it works, and this timer's turn among them waits while
// the hold is asked for, the window still painting.
DWORD g_started;
void CALLBACK HoldTimer(HWND, UINT, UINT_PTR, DWORD) {
  static bool holding;
  if (holding) return;
  holding = true;
  standin::HoldWhileAsked(long(GetTickCount() - g_started));
  holding = false;
}

int Usage() {
  std::fprintf(stderr, "usage: tkcall unzip|zip \"command text\" [short-names]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  bool is_zip = std::strcmp(argv[1], "zip") == 0;
  if (!is_zip && std::strcmp(argv[1], "unzip") != 0) return Usage();

  std::string dll = OwnFolder() + (is_zip ? "\\TK53NTI2.DLL" : "\\TK53NTI1.DLL");
  HMODULE lib = LoadLibraryA(dll.c_str());
  if (!lib) {
    std::fprintf(stderr, "Error: Unable To Load %s.  Aborting.\n", dll.c_str());
    return 3;
  }
  LONG result;
  g_started = GetTickCount();
  UINT_PTR hold = SetTimer(nullptr, 0, 100, HoldTimer);
  if (is_zip) {
    auto entry = FindEngineExport<ZipEntry>(lib, "zip");
    if (!entry) {
      std::fprintf(stderr, "Error: Unable To Find Function in %s. Aborting.\n", dll.c_str());
      return 4;
    }
    result = entry(nullptr, argv[2], EngineCallerConstant, argc > 3 ? std::atoi(argv[3]) : 0);
  } else {
    auto entry = FindEngineExport<UnzipEntry>(lib, "unzip");
    if (!entry) {
      std::fprintf(stderr, "Error: Unable To Find Function in %s. Aborting.\n", dll.c_str());
      return 4;
    }
    result = entry(nullptr, argv[2], EngineCallerConstant);
  }
  KillTimer(nullptr, hold);
  FreeLibrary(lib);
  std::printf("result=%ld\n", long(result));
  return int(result);
}
