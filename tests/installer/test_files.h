// test_files.h -- reading, writing and joining paths in the engine's tests, in both builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/engine/base/tv_platform.h"
#include "test_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace test_files {

#ifdef _WIN32
inline const char kSep[] = "\\";
#else
inline const char kSep[] = "/";
#endif

inline std::string Join(const std::string& a, const std::string& b) { return a + kSep + b; }

inline std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

// "<scratch>/<name>", emptied of what an earlier run left and made anew.
inline std::string FreshScratch(const std::string& name) {
  std::string base = Join(TK_SCRATCH_DIR, name);
#ifdef _WIN32
  std::string wipe = "rmdir /s /q \"" + base + "\" 2>nul";
#else
  std::string wipe = "rm -rf '" + base + "'";
#endif
  if (system(wipe.c_str())) {
  }
  tvplat::MakeDir(TK_SCRATCH_DIR);
  tvplat::MakeDir(base.c_str());
  return base;
}

// The entries of a folder, "." and ".." not counted.
inline size_t CountEntries(const std::string& folder) {
  tvplat::FindData fd;
  void* h = tvplat::FindFirst(Join(folder, "*.*").c_str(), &fd);
  size_t n = 0;
  for (bool more = h != nullptr; more; more = tvplat::FindNext(h, &fd))
    if (std::string(fd.name) != "." && std::string(fd.name) != "..") ++n;
  if (h) tvplat::FindClose(h);
  return n;
}

// A file of size bytes that takes no room: its length set, nothing written.
inline bool MakeSparse(const std::string& path, uint64_t size) {
#ifdef _WIN32
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LONG high = LONG(size >> 32);
  bool ok = SetFilePointer(h, LONG(DWORD(size)), &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER && SetEndOfFile(h);
  CloseHandle(h);
  return ok;
#else
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = ftruncate(fileno(f), off_t(size)) == 0;
  return fclose(f) == 0 && ok;
#endif
}

#ifndef _WIN32
// Python's zipfile and 7-Zip, as independent readers: 0 when both test the archive clean and it
// holds members entries, 1 when zipfile refuses it, 2 when 7-Zip does.
inline int IndependentCheck(const std::string& archive, int members) {
  std::string py = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                   "sys.exit(1 if z.testzip() is not None or len(z.namelist())!=" + std::to_string(members) +
                   " else 0)\" '" + archive + "'";
  std::string sz = "7z t -bso0 -bsp0 '" + archive + "'";
  return system(py.c_str()) != 0 ? 1 : (system(sz.c_str()) != 0 ? 2 : 0);
}
#endif

}  // namespace test_files
