// module_host.cpp -- the tests' stand-in for the outside viewer.
#include "module_host.h"

#include <cstring>

#include "viewer_test_util.h"

namespace viewer_test {

using tk::viewer::ArchiveEntry;
using tk::viewer::ModuleRecord;

// The record is allocated before the load, so record() works even when the DLL is missing. The
// export pointers then stay null, so check ok() before Open.
ModuleHost::ModuleHost(const char* dll) : record_(new ModuleRecord()) {
  lib_ = LoadLibraryA(dll);
  if (!lib_) return;
  open_ = Export<decltype(open_)>("OpenZipFile");
  read_ = Export<decltype(read_)>("ReadDirectory");
  extract_ = Export<decltype(extract_)>("ExtractIt");
  unzip_ = Export<decltype(unzip_)>("UnzipFiles");
}

ModuleHost::~ModuleHost() {
  if (lib_) FreeLibrary(lib_);
  delete record_;
}

// The entry holds a 32-bit address, widened through uintptr_t before the cast; zero reads as an
// empty string. The index must be below entries().size().
std::string ModuleHost::Name(size_t i) const {
  return entries_[i].name ? reinterpret_cast<const char*>(uintptr_t(entries_[i].name)) : "";
}
std::string ModuleHost::Folder(size_t i) const {
  return entries_[i].folder ? reinterpret_cast<const char*>(uintptr_t(entries_[i].folder)) : "";
}

// Clearing the record first lets one host open several archives in turn. If OpenZipFile fails, the
// entries stay empty.
int ModuleHost::Open(const std::string& archive, const std::string& scratch) {
  std::memset(record_, 0, sizeof *record_);
  lstrcpynA(record_->archive, archive.c_str(), sizeof record_->archive);
  lstrcpynA(record_->ini_file, (scratch + "\\DU32.INI").c_str(), sizeof record_->ini_file);
  lstrcpynA(record_->temp_folder, scratch.c_str(), sizeof record_->temp_folder);
  record_->selection = tk::viewer::kSelectAll;
  entries_.clear();
  int r = open_(record_);
  if (r) return r;
  // The viewer's array: zero-filled, at least the count.
  entries_.assign(record_->entry_count + 1, ArchiveEntry());
  // Set only after assign, which may move the array. The spare entry keeps data() non-null for a
  // count of zero.
  record_->entries = tk::viewer::Ptr32(uintptr_t(entries_.data()));
  record_->caller20 = record_->has_folders = record_->caller1880 = record_->highlighted = 0;
  r = read_(record_);
  // Dropping the spare entry does not reallocate, so the address in the record still holds for
  // ExtractIt and UnzipFiles.
  entries_.resize(record_->entry_count);
  return r;
}

int ModuleHost::ExtractIt(const std::string& folder) { return extract_(record_, folder.c_str()); }
int ModuleHost::UnzipFiles() { return unzip_(record_); }

std::string ScratchCopy(const std::string& from, const std::string& dir, const std::string& name) {
  std::string to = dir + "\\" + name;
  CopyFileA(from.c_str(), to.c_str(), FALSE);
  // CopyFileA carries the source's attributes over, read-only included.
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return to;
}

// The variables belong to the whole process, so keep one Boxes alive at a time. Deleting the old
// journal keeps earlier cases out of Text().
Boxes::Boxes(const std::string& dir, const char* answers) : path_(dir + "\\boxes.txt") {
  DeleteFileA(path_.c_str());
  SetEnvironmentVariableA("KVCTL32_JOURNAL", path_.c_str());
  SetEnvironmentVariableA("KVCTL32_ANSWERS", answers ? answers : "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
}

Boxes::~Boxes() {
  SetEnvironmentVariableA("KVCTL32_JOURNAL", nullptr);
  SetEnvironmentVariableA("KVCTL32_ANSWERS", nullptr);
}

std::string Boxes::Text() const { return Slurp(path_); }

int CountOf(const std::string& hay, const std::string& needle) {
  int n = 0;
  // Stepping by one counts overlaps: "aa" occurs twice in "aaa".
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace viewer_test
