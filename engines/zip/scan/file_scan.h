// file_scan.h -- turning file specs into the files they name: wildcard expansion with and
// without recursion, marking of existing entries, the found-file list and repeated names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engines/zip/command/zip_command.h"
#include "engines/zip/scan/found_names.h"

namespace tk::zip {

// The entries of the archive being updated, as the scan sees them.
class ExistingEntries {
 public:
  virtual ~ExistingEntries() = default;
  virtual size_t EntryCount() const = 0;
  virtual const std::string& EntryDiskName(size_t index) const = 0;
  // The first entry whose entry name equals name, case ignored; -1 when there is none.
  virtual long FindEntry(const std::string& entry_name) const = 0;
  virtual void MarkEntry(size_t index) = 0;
  // An entry that a found file replaces takes the file's disk name and entry name.
  virtual void RenameEntry(size_t index, const std::string& disk_name, const std::string& entry_name) = 0;
};

// A plain list of entries: the scan's view of an archive until the archive reader fills a
// real one, and the tests' stand-in.
class EntryList : public ExistingEntries {
 public:
  struct Entry {
    std::string disk_name;
    std::string entry_name;
    bool mark = false;
  };
  explicit EntryList(NameCompare compare = CompareNoCaseAscii) : compare_(compare) {}
  void Add(const std::string& entry_name);  // disk name from the entry name
  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }

  size_t EntryCount() const override { return entries_.size(); }
  const std::string& EntryDiskName(size_t index) const override { return entries_[index].disk_name; }
  long FindEntry(const std::string& entry_name) const override;
  void MarkEntry(size_t index) override { entries_[index].mark = true; }
  void RenameEntry(size_t index, const std::string& disk_name, const std::string& entry_name) override;

 private:
  NameCompare compare_;
  std::vector<Entry> entries_;
};

// One item of a folder listing.
struct DirItem {
  std::string name;     // as the system reports it, without folder
  uint32_t attributes;  // the system's attribute bits (kAttrDirectory for a folder)
  // The size and last write time as the listing gave them (a lister that has none leaves
  // them out, and whoever needs them asks the system).
  bool listed_size_and_time = false;
  uint64_t size = 0;
  uint64_t last_write = 0;  // the system's file time: 100 ns units since 1601, UTC
};

// The file system as the scan needs it.
class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;
  // Every item that the system reports for the pattern (a path whose last part may hold
  // wildcards), in the system's order; empty when there is none.
  virtual std::vector<DirItem> List(const std::string& pattern) = 0;
  // The short (8.3) form of a path, or empty when the system has none.
  virtual std::string ShortPath(const std::string& path) = 0;
};

// Logs one warning: "Zip warning: " + text + name.
using WarningLog = std::function<void(const std::string& text, const std::string& name)>;

// Result codes, the engine's ZipErrorCode values.
constexpr int kScanOk = 0;
constexpr int kScanNoMemory = 4;
constexpr int kScanRepeatedName = 16;

class FileScanner {
 public:
  FileScanner(DirectoryLister* lister, ExistingEntries* entries, NameCompare compare = CompareNoCaseAscii)
      : lister_(lister), entries_(entries), found_(compare) {}

  // Expands one spec. For Delete, and with entry comments, it only marks the entries the spec
  // matches (an exact spec, "NAME", only the entries of that full stored name). Otherwise every file it names (into subfolders with recursion) marks the
  // entries whose disk name matches it and goes through AddFoundName. Disk names keep the
  // spec's drive and folder, so a spec on another drive names that drive's files. 0, or 4
  // when memory runs out (also inside a subfolder).
  int ExpandWildcard(const std::string& spec, const ZipRunOptions& options);

  // Marks every entry whose disk name matches the spec (MatchWildcard).
  void MarkMatchingEntries(const std::string& spec);
  // Marks the entries stored under exactly this name (an exact spec, "NAME").
  void MarkExactEntries(const std::string& stored_name);

  // One found file: an entry of the same entry name (case ignored) takes its names and is
  // marked; any other file joins the found list, with what its listing said of it when item
  // is given. 0, or 4 when memory runs out.
  int AddFoundName(const std::string& disk_name, bool store_paths, const DirItem* item = nullptr);

  // Run once after all specs: merges files named more than once, then looks through the whole
  // list (and the entries that found files replace) for two files that would share one entry
  // name. Every such pair is logged as three warnings; the result is then 16, else 0.
  int CheckDuplicateNames(const WarningLog& warn);

  FoundNameList& found() { return found_; }
  const FoundNameList& found() const { return found_; }

 private:
  int Expand(const std::string& spec, const ZipRunOptions& options);
  int TakeDiskName(std::string disk_name, const DirItem& item, const ZipRunOptions& options);
  // Marks the entries whose disk name matches a found file's: through an index by name part,
  // as a scan of every entry for every file would be slow for large archives.
  void MarkEntriesMatchingFile(const std::string& disk_name);
  void IndexEntry(size_t index);

  DirectoryLister* lister_;
  ExistingEntries* entries_;
  FoundNameList found_;
  // Entries replaced by a found file, with the disk name that replaced them first.
  std::map<size_t, std::string> claimed_;
  // Pairs of different files that claimed one entry: earlier and later disk name, entry name.
  struct Repeat {
    std::string entry_name, first, second;
  };
  std::vector<Repeat> claim_repeats_;
  // Entries by the upper-cased base and extension of their disk names.
  std::unordered_map<std::string, std::vector<size_t>> by_name_part_;
  std::vector<std::string> name_part_of_;
  size_t indexed_count_ = 0;
  bool indexed_ = false;
};

}  // namespace tk::zip
