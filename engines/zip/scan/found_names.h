// found_names.h -- the files found on disk that are not yet entries, kept in disk-name order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tk::zip {

// A case-blind comparison of two names: below 0, 0 or above 0. The engine passes the
// system's (lstrcmpi); the portable default compares ASCII letters without case.
using NameCompare = int (*)(const char* a, const char* b);
int CompareNoCaseAscii(const char* a, const char* b);

// What the folder listing said of a found file, so that the system need not be asked again.
struct ListedFile {
  uint32_t attributes = 0;  // the system's attribute bits
  uint64_t size = 0;
  uint64_t last_write = 0;  // the system's file time: 100 ns units since 1601, UTC
};

struct FoundName {
  std::string disk_name;   // the path the file is opened by, "\" as separator
  std::string entry_name;  // the name the archive will store
  std::optional<ListedFile> listed = std::nullopt;
};

// Sorted by disk name; a name equal to names already held goes in front of them.
// Insertion costs a logarithmic search, however the names arrive.
class FoundNameList {
  struct ByDiskName {
    NameCompare compare;
    bool operator()(const FoundName& a, const FoundName& b) const {
      return compare(a.disk_name.c_str(), b.disk_name.c_str()) < 0;
    }
  };
  using Set = std::multiset<FoundName, ByDiskName>;

 public:
  using const_iterator = Set::const_iterator;

  explicit FoundNameList(NameCompare compare = CompareNoCaseAscii) : names_(ByDiskName{compare}) {}

  void Insert(FoundName name);
  // Removes one node; gives the node that followed it (end() after the last).
  const_iterator Remove(const_iterator node) { return names_.erase(node); }
  void Clear() { names_.clear(); }

  const_iterator begin() const { return names_.begin(); }
  const_iterator end() const { return names_.end(); }
  const FoundName& front() const { return *names_.begin(); }
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  NameCompare compare() const { return names_.key_comp().compare; }

 private:
  Set names_;
};

}  // namespace tk::zip
