// viewer_test_util.h -- the viewer tests' expectations (from Python's gzip and tarfile and 7z) and file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer_test {

// One member as the independent readers list it.
struct Expected {
  std::string kind;     // gzip, tar, lzh
  std::string archive;  // file name in ../shared/fixtures/<kind>
  std::string name;
  std::string folder;
  uint32_t size;
  uint32_t time;  // Unix time; for lzh DOS date << 16 | DOS time
};

std::vector<Expected> ExpectedMembers(const std::string& kind);
// The archives of one kind, in the order expect.txt names them.
std::vector<std::string> ExpectedArchives(const std::string& kind);

std::string FixturePath(const std::string& kind, const std::string& archive);
std::string CraftedPath(const std::string& name);
// The reference bytes of a gzip or tar member.
std::string ReferencePath(const std::string& archive, const std::string& name);
std::string Slurp(const std::string& path);
#ifdef _WIN32
// LHA.EXE of a program folder for the link library, while it lives: [Lumbra] lhapath (the
// folder's short form) in the INI file, and the program run in its PIF's place.
class LhaInPlace {
 public:
  LhaInPlace(const std::string& program_folder, const std::string& ini);
  ~LhaInPlace();

 private:
  std::string ini_;
};
#endif

// The archives of today's writers (make_writer_archives.py): their listing as Python reads it,
// each archive by kind and name, and the n-th listed member's bytes.
std::vector<Expected> WriterMembers(const std::string& kind);
std::vector<std::string> WriterArchives(const std::string& kind);
std::string WriterPath(const std::string& kind, const std::string& archive);
std::string WriterReference(const std::string& archive, size_t n);

}  // namespace viewer_test
