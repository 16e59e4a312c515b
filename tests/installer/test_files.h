// test_files.h -- reading, writing and joining paths in the engine's tests, in both builds.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace test_files
