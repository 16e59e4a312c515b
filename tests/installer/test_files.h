// test_files.h -- reading, writing and joining paths in the engine's tests, in both builds.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/engine/tv_platform.h"
#include "test_paths.h"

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

}  // namespace test_files
