// tkcall.cpp -- calls an engine library once, as the manager does: tkcall unzip|zip "command" [short-names]
//
// The library is loaded by name from this program's own folder; the result is printed as
// "result=<n>" and is also the exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engines/common/engine_api.h"

namespace {

std::string OwnFolder() {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (slash) *slash = 0;
  return path;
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
  FreeLibrary(lib);
  std::printf("result=%ld\n", long(result));
  return int(result);
}
