// viewer_test_util.cpp -- the viewer tests' expectations and file helpers.
#include "viewer_test_util.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_paths.h"
#include "viewer_paths.h"

namespace viewer_test {
namespace {

#ifdef _WIN32
// Reads the expectation lists beside the test archives and builds the paths of the archives and
// reference bytes they name. The viewer lookups and the writer lookups differ only in their root
// folder and share one parser. The archive lists are derived from the parsed members, so each call
// reads expect.txt afresh and nothing is cached. On Windows a scoped object also points the link
// library at a program folder.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

std::string Join(std::string a, const std::string& b) { return a + kSep + b; }

// A line counts only with exactly six fields and the wanted kind in front: "gzip|a.gz|a.txt||5|0"
// passes with an empty folder, while a line ending in '|' yields one field fewer and is skipped. A
// file that cannot be opened gives an empty list, not an error.
std::vector<Expected> MembersIn(const std::string& file, const std::string& kind) {
  std::vector<Expected> out;
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> p;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) p.push_back(field);
    if (p.size() != 6 || p[0] != kind) continue;
    out.push_back({p[0], p[1], p[2], p[3], uint32_t(std::strtoul(p[4].c_str(), nullptr, 10)),
                   uint32_t(std::strtoul(p[5].c_str(), nullptr, 10))});
  }
  return out;
}

// Only neighbours are merged, so the members of an archive must stand together in the list: a, a,
// b gives a, b, but a, b, a gives a, b, a.
std::vector<std::string> ArchivesOf(const std::vector<Expected>& members) {
  std::vector<std::string> out;
  for (const Expected& e : members)
    if (out.empty() || out.back() != e.archive) out.push_back(e.archive);
  return out;
}

}  // namespace

std::vector<Expected> ExpectedMembers(const std::string& kind) {
  return MembersIn(Join(TK_VIEWER_ARCHIVES, "expect.txt"), kind);
}

std::vector<std::string> ExpectedArchives(const std::string& kind) { return ArchivesOf(ExpectedMembers(kind)); }

std::vector<Expected> WriterMembers(const std::string& kind) {
  return MembersIn(Join(TK_WRITER_ARCHIVES, "expect.txt"), kind);
}

std::vector<std::string> WriterArchives(const std::string& kind) { return ArchivesOf(WriterMembers(kind)); }

std::string WriterPath(const std::string& kind, const std::string& archive) {
  return Join(Join(TK_WRITER_ARCHIVES, kind), archive);
}

std::string WriterReference(const std::string& archive, size_t n) {
  return Join(Join(Join(TK_WRITER_ARCHIVES, "ref"), archive), std::to_string(n));
}

std::string FixturePath(const std::string& kind, const std::string& archive) {
  return Join(Join(TK_FIXTURES_DIR, kind), archive);
}

std::string CraftedPath(const std::string& name) { return Join(Join(TK_VIEWER_ARCHIVES, "crafted"), name); }

std::string ReferencePath(const std::string& archive, const std::string& name) {
  return Join(Join(Join(TK_VIEWER_ARCHIVES, "ref"), archive), name);
}

// Binary mode keeps CR LF pairs as they are. A missing file reads as an empty string, the same as
// an empty one.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

#ifdef _WIN32
LhaInPlace::LhaInPlace(const std::string& program_folder, const std::string& ini) : ini_(ini) {
  char short_prog[MAX_PATH] = "";
  GetShortPathNameA(program_folder.c_str(), short_prog, sizeof short_prog);
  WritePrivateProfileStringA("Lumbra", "lhapath", short_prog, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
}

// Null deletes the key and the variable; values they had before the constructor do not come back.
LhaInPlace::~LhaInPlace() {
  WritePrivateProfileStringA("Lumbra", "lhapath", nullptr, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", nullptr);
}
#endif

}  // namespace viewer_test
