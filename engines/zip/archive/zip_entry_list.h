// zip_entry_list.h -- the zip engine's record of an archive: its entries in archive order, the
// archive comment, a kept self-extractor stub, and the scan's indexed view of the entries.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/zip/scan/file_scan.h"

namespace tk::zip {

// One entry: the central header's fields (the local flags apart), its names, extra fields and
// comment, and the run's marks.
struct ZipEntry {
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;  // the central header's
  uint16_t method = 0;
  uint32_t time = 0;   // DOS date (high half) and time (low half)
  uint32_t crc = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t disk_number = 0;
  uint16_t internal_attributes = 0;
  uint16_t local_flags = 0;  // the local header's
  uint32_t external_attributes = 0;
  uint32_t local_header_offset = 0;  // in the archive read, then in the archive written
  std::string disk_name;             // "\" as separator
  std::vector<uint8_t> local_extra;
  std::vector<uint8_t> central_extra;
  std::string comment;
  std::string entry_name;  // "/" as separator
  bool mark = false;       // the run acts on this entry
  bool trash = false;      // the file exists and passes the date filter but is not re-added
  bool written = false;    // this run wrote the entry's data from its file (for the move option)
};

// What the archive holds besides its entries.
struct ZipArchiveInfo {
  std::string comment;
  std::vector<uint8_t> preamble;  // a self-extractor's stub, kept only for ".EXE" archives
  uint32_t preamble_length = 0;   // bytes before the first record, kept or not
  uint32_t central_dir_start = 0;
  bool has_central_dir = false;   // an end record was read
};

// Upper-cases a name the way the system's case-blind comparison folds it.
using NameFold = std::string (*)(const std::string& name);
std::string FoldAsciiUpper(const std::string& name);

// The entries in archive order, with a by-name index so that a large archive's entries are
// found without walking them all for every file found on disk.
class ZipEntryList : public ExistingEntries {
 public:
  explicit ZipEntryList(NameCompare compare = CompareNoCaseAscii, NameFold fold = FoldAsciiUpper)
      : compare_(compare), fold_(fold) {}

  std::vector<ZipEntry>& entries() { return entries_; }
  const std::vector<ZipEntry>& entries() const { return entries_; }
  void Append(ZipEntry entry);
  // Replaces all entries (after the run has dropped or added some); the index is rebuilt.
  void Replace(std::vector<ZipEntry> entries);
  void Clear() { Replace({}); }

  size_t EntryCount() const override { return entries_.size(); }
  const std::string& EntryDiskName(size_t index) const override { return entries_[index].disk_name; }
  long FindEntry(const std::string& entry_name) const override;
  void MarkEntry(size_t index) override { entries_[index].mark = true; }
  void RenameEntry(size_t index, const std::string& disk_name, const std::string& entry_name) override;

 private:
  void Index(size_t index);
  void Unindex(size_t index);

  NameCompare compare_;
  NameFold fold_;
  std::vector<ZipEntry> entries_;
  // Folded entry name -> indexes in archive order.
  std::unordered_map<std::string, std::vector<size_t>> by_name_;
};

}  // namespace tk::zip
