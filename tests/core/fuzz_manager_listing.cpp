// fuzz_manager_listing.cpp -- the archive lists' ZIP and ARJ readers on any bytes: no crash, no
// overrun, and every member line they make has its fields where the list code reads them: the
// name twice, then the length and size that GetLineLength and GetLineSize give back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "manager/core/list_lines.h"
#include "manager/windows/core/arj_listing.h"
#include "manager/windows/core/zip_listing.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

bool Decimal(const std::string& s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A member line of `fields` fields, or the marker line of a comment, title, folder or label.
void CheckLine(const std::string& line, size_t fields) {
  long offset = 0, length = 0;
  if (sscanf(line.c_str(), "> File Comment: %ld %ld", &offset, &length) == 2 ||
      sscanf(line.c_str(), "> Title: %ld %ld", &offset, &length) == 2 || line.rfind("> Directory: ", 0) == 0 ||
      line.rfind("> Volume Label: ", 0) == 0)
    return;
  std::vector<std::string> f = Fields(line);
  if (f.size() != fields || f[0] != f[1] || !Decimal(f[2]) || !Decimal(f[3])) {
    fprintf(stderr, "member line out of shape: [%s]\n", line.c_str());
    abort();
  }
  if (mgr::GetLineName(line) != f[0] || mgr::GetLineShortName(line) != f[1] ||
      mgr::GetLineLength(line) != static_cast<int32_t>(strtol(f[2].c_str(), nullptr, 10)) ||
      mgr::GetLineSize(line) != static_cast<int32_t>(strtol(f[3].c_str(), nullptr, 10))) {
    fprintf(stderr, "fields read back wrong: [%s]\n", line.c_str());
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (mgr::ListTarget t : {mgr::ListTarget::kArchiveList, mgr::ListTarget::kListingFile, mgr::ListTarget::kPlainList}) {
    mgr::MemoryInput zip(data, size);
    mgr::ZipListing z = mgr::ListZip(zip, t, "*.*");
    if (t == mgr::ListTarget::kArchiveList)
      for (const std::string& line : z.lines) CheckLine(line, 7);
    mgr::MemoryInput arj(data, size);
    mgr::ArjListing a = mgr::ListArj(arj, t, t != mgr::ListTarget::kPlainList, "*.TXT");
    if (t == mgr::ListTarget::kArchiveList)
      for (const std::string& line : a.lines) CheckLine(line, 6);
  }
  return 0;
}
