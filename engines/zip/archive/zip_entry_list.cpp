// zip_entry_list.cpp -- the entry list and its by-name index.
#include "engines/zip/archive/zip_entry_list.h"

#include <algorithm>

namespace tk::zip {

// Finds entries by name through an index of folded names, each leading to positions in the entry
// vector. Append adds its entry's position; Replace changes the positions themselves and so
// rebuilds the index. RenameEntry takes the entry out and puts it back around the change.
std::string FoldAsciiUpper(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

void ZipEntryList::Append(ZipEntry entry) {
  entries_.push_back(std::move(entry));
  Index(entries_.size() - 1);
}

void ZipEntryList::Replace(std::vector<ZipEntry> entries) {
  entries_ = std::move(entries);
  by_name_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) Index(i);
}

void ZipEntryList::Index(size_t index) {
  std::vector<size_t>& slot = by_name_[fold_(entries_[index].entry_name)];
  // The slot stays ascending even when a rename brings back an older index, so FindEntry gives the
  // earliest match: 2 going into 1, 5 makes 1, 2, 5.
  slot.insert(std::upper_bound(slot.begin(), slot.end(), index), index);
}

void ZipEntryList::Unindex(size_t index) {
  auto it = by_name_.find(fold_(entries_[index].entry_name));
  if (it == by_name_.end()) return;
  it->second.erase(std::remove(it->second.begin(), it->second.end(), index), it->second.end());
  if (it->second.empty()) by_name_.erase(it);
}

long ZipEntryList::FindEntry(const std::string& entry_name) const {
  auto it = by_name_.find(fold_(entry_name));
  if (it != by_name_.end())
    for (size_t i : it->second)
      if (compare_(entries_[i].entry_name.c_str(), entry_name.c_str()) == 0) return long(i);
  return -1;
}

void ZipEntryList::RenameEntry(size_t index, const std::string& disk_name, const std::string& entry_name) {
  // The slot is found through the old name, so this comes before the change.
  Unindex(index);
  entries_[index].disk_name = disk_name;
  entries_[index].entry_name = entry_name;
  Index(index);
}

}  // namespace tk::zip
