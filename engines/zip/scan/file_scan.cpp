// file_scan.cpp -- wildcard expansion, entry marking, found names and repeated names.
#include "engines/zip/scan/file_scan.h"

#include <algorithm>
#include <new>

#include "engines/common/core/cmdtext.h"
#include "engines/zip/scan/zip_names.h"
#include "shared/wildcard.h"

namespace tk::zip {
namespace {

// A key that every pair of matching wildcard-free names shares: base and extension (its dot
// dropped, as the matcher drops it), upper-cased the matcher's way.
std::string NamePartKey(const std::string& name) {
  FileSpecParts parts = SplitFileSpec(name.c_str());
  std::string key = parts.base + "." + (parts.extension.empty() ? "" : parts.extension.substr(1));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

}  // namespace

void EntryList::Add(const std::string& entry_name) {
  Entry e;
  e.entry_name = entry_name;
  e.disk_name = InternalToExternalName(entry_name);
  entries_.push_back(std::move(e));
}

long EntryList::FindEntry(const std::string& entry_name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (compare_(entries_[i].entry_name.c_str(), entry_name.c_str()) == 0) return long(i);
  return -1;
}

void EntryList::RenameEntry(size_t index, const std::string& disk_name, const std::string& entry_name) {
  entries_[index].disk_name = disk_name;
  entries_[index].entry_name = entry_name;
}

int FileScanner::ExpandWildcard(const std::string& spec, const ZipRunOptions& options) {
  try {
    return Expand(spec, options);
  } catch (const std::bad_alloc&) {
    return kScanNoMemory;
  }
}

int FileScanner::Expand(const std::string& spec, const ZipRunOptions& options) {
  std::string exact;
  const bool is_exact = ReadExactSpec(spec, &exact);
  if (options.action == ZipAction::kDelete || options.entry_comments) {
    if (is_exact)
      MarkExactEntries(exact);
    else
      MarkMatchingEntries(spec);
    return kScanOk;
  }
  if (is_exact) {
    // One file by its own name: no wildcard, no subfolders.
    if (HasWildcards(exact)) return kScanOk;
    FileSpecParts parts = SplitFileSpec(exact.c_str());
    std::vector<DirItem> items = lister_->List(exact);
    if (items.empty() || (items[0].attributes & kAttrDirectory)) return kScanOk;
    return TakeDiskName(parts.drive + parts.directory + items[0].name, items[0], options);
  }
  FileSpecParts parts = SplitFileSpec(spec.c_str());
  // The drive stays with the folder: without it a spec on another drive would name the
  // files of the current drive.
  const std::string folder = parts.drive + parts.directory;
  const std::string last = parts.base + parts.extension;

  std::vector<DirItem> items = lister_->List(spec);
  if (!HasWildcards(spec)) {
    if (!items.empty() && !(items[0].attributes & kAttrDirectory)) {
      if (int code = TakeDiskName(folder + items[0].name, items[0], options)) return code;
    }
  } else {
    // The system also matches short names and its own wildcard rules; the engine's rule decides.
    for (const DirItem& item : items) {
      if (!TakesFile(item.attributes, options.include_hidden_system)) continue;
      if (!MatchWildcard(item.name.c_str(), last.c_str())) continue;
      if (int code = TakeDiskName(folder + item.name, item, options)) return code;
    }
  }

  if (options.recurse) {
    // A spec of "*.*" has listed the whole folder already: a listing costs by the item.
    if (spec != folder + "*.*") items = lister_->List(folder + "*.*");
    for (const DirItem& item : items) {
      if (!(item.attributes & kAttrDirectory) || item.name.empty() || item.name[0] == '.') continue;
      // A subfolder's failure ends the whole expansion: its files would be missing otherwise.
      if (int code = Expand(folder + item.name + "\\" + last, options)) return code;
    }
  }
  return kScanOk;
}

void FileScanner::MarkMatchingEntries(const std::string& spec) {
  for (size_t i = 0; i < entries_->EntryCount(); ++i)
    if (MatchWildcard(entries_->EntryDiskName(i).c_str(), spec.c_str())) entries_->MarkEntry(i);
}

void FileScanner::MarkExactEntries(const std::string& stored_name) {
  for (size_t i = 0; i < entries_->EntryCount(); ++i)
    if (SameStoredName(entries_->EntryDiskName(i), stored_name)) entries_->MarkEntry(i);
}

int FileScanner::TakeDiskName(std::string disk_name, const DirItem& item, const ZipRunOptions& options) {
  if (options.short_names) {
    std::string short_form = lister_->ShortPath(disk_name);
    if (!short_form.empty()) disk_name = short_form;
  }
  MarkEntriesMatchingFile(disk_name);
  return AddFoundName(disk_name, options.store_paths, &item);
}

void FileScanner::IndexEntry(size_t index) {
  std::string key = NamePartKey(entries_->EntryDiskName(index));
  if (index < name_part_of_.size() && name_part_of_[index] == key) return;
  if (index < name_part_of_.size()) {
    std::vector<size_t>& old = by_name_part_[name_part_of_[index]];
    old.erase(std::remove(old.begin(), old.end(), index), old.end());
  } else {
    name_part_of_.resize(index + 1);
  }
  name_part_of_[index] = key;
  by_name_part_[key].push_back(index);
}

void FileScanner::MarkEntriesMatchingFile(const std::string& disk_name) {
  if (!indexed_ || indexed_count_ != entries_->EntryCount()) {
    by_name_part_.clear();
    name_part_of_.clear();
    for (size_t i = 0; i < entries_->EntryCount(); ++i) IndexEntry(i);
    indexed_count_ = entries_->EntryCount();
    indexed_ = true;
  }
  auto it = by_name_part_.find(NamePartKey(disk_name));
  if (it == by_name_part_.end()) return;
  for (size_t i : it->second)
    if (MatchWildcard(entries_->EntryDiskName(i).c_str(), disk_name.c_str())) entries_->MarkEntry(i);
}

int FileScanner::AddFoundName(const std::string& disk_name, bool store_paths, const DirItem* item) {
  try {
    std::string entry_name = ExternalToInternalName(disk_name, store_paths);
    long index = entries_->FindEntry(entry_name);
    if (index < 0) {
      FoundName found{disk_name, entry_name, std::nullopt};
      if (item && item->listed_size_and_time) found.listed = ListedFile{item->attributes, item->size, item->last_write};
      found_.Insert(std::move(found));
      return kScanOk;
    }
    // Two different files replacing one entry are a repeated name too.
    auto claim = claimed_.find(size_t(index));
    if (claim == claimed_.end())
      claimed_.emplace(size_t(index), disk_name);
    else if (found_.compare()(claim->second.c_str(), disk_name.c_str()) != 0)
      claim_repeats_.push_back({entry_name, claim->second, disk_name});
    entries_->RenameEntry(size_t(index), disk_name, entry_name);
    entries_->MarkEntry(size_t(index));
    if (indexed_ && size_t(index) < name_part_of_.size()) IndexEntry(size_t(index));
    return kScanOk;
  } catch (const std::bad_alloc&) {
    return kScanNoMemory;
  }
}

int FileScanner::CheckDuplicateNames(const WarningLog& warn) {
  NameCompare compare = found_.compare();
  // The same file named twice (by two specs) is kept once.
  for (auto it = found_.begin(); it != found_.end();) {
    auto next = std::next(it);
    if (next != found_.end() && compare(it->disk_name.c_str(), next->disk_name.c_str()) == 0) {
      found_.Remove(next);
      continue;
    }
    it = next;
  }

  // Files with one entry name need not be neighbours in disk-name order (DATA\A.TXT and
  // DOC\X\A.TXT have B.TXT between them), so the whole list is grouped by entry name.
  std::vector<const FoundName*> by_entry;
  by_entry.reserve(found_.size());
  for (const FoundName& f : found_) by_entry.push_back(&f);
  auto by_entry_name = [compare](const FoundName* a, const FoundName* b) {
    return compare(a->entry_name.c_str(), b->entry_name.c_str()) < 0;
  };
  // Entry names mostly keep the disk names' order; a list in order needs no sort.
  if (!std::is_sorted(by_entry.begin(), by_entry.end(), by_entry_name))
    std::stable_sort(by_entry.begin(), by_entry.end(), by_entry_name);

  auto report = [&warn](const std::string& entry, const std::string& first, const std::string& second) {
    warn("name in zip file repeated: ", entry);
    warn("  first full name: ", first);
    warn(" second full name: ", second);
  };
  bool repeated = false;
  for (size_t start = 0; start < by_entry.size();) {
    size_t end = start + 1;
    while (end < by_entry.size() &&
           compare(by_entry[start]->entry_name.c_str(), by_entry[end]->entry_name.c_str()) == 0)
      ++end;
    for (size_t i = start; i < end; ++i)
      for (size_t j = i + 1; j < end; ++j) {
        report(by_entry[j]->entry_name, by_entry[i]->disk_name, by_entry[j]->disk_name);
        repeated = true;
      }
    start = end;
  }
  for (const Repeat& r : claim_repeats_) {
    report(r.entry_name, r.first, r.second);
    repeated = true;
  }
  return repeated ? kScanRepeatedName : kScanOk;
}

}  // namespace tk::zip
