// module_host.h -- a stand-in for the outside viewer: owns a ModuleRecord and an entry array and
// calls a format module's exports as the viewer does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "viewer/modules/common/module_record.h"

namespace viewer_test {

class ModuleHost {
 public:
  explicit ModuleHost(const char* dll);
  ~ModuleHost();
  bool ok() const { return lib_ != nullptr && open_ != nullptr; }

  tk::viewer::ModuleRecord& record() { return *record_; }
  std::vector<tk::viewer::ArchiveEntry>& entries() { return entries_; }
  std::string Name(size_t i) const;
  std::string Folder(size_t i) const;

  // A fresh record for the archive (INI file and folders under scratch), then OpenZipFile and,
  // when it succeeds, ReadDirectory into an array of the count. Returns the first nonzero result.
  int Open(const std::string& archive, const std::string& scratch);
  int ExtractIt(const std::string& folder);
  int UnzipFiles();
  // An export as a typed function pointer (null when missing).
  template <class F>
  F Export(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }

 private:
  HMODULE lib_ = nullptr;
  int(WINAPI* open_)(tk::viewer::ModuleRecord*) = nullptr;
  int(WINAPI* read_)(tk::viewer::ModuleRecord*) = nullptr;
  int(WINAPI* extract_)(tk::viewer::ModuleRecord*, const char*) = nullptr;
  int(WINAPI* unzip_)(tk::viewer::ModuleRecord*) = nullptr;
  tk::viewer::ModuleRecord* record_;
  std::vector<tk::viewer::ArchiveEntry> entries_;
};

// A scratch copy of an archive, writable, so that outputs do not inherit a read-only mode.
std::string ScratchCopy(const std::string& from, const std::string& dir, const std::string& name);

// The KVCTL32 stand-in's box journal and scripted answers for one case.
class Boxes {
 public:
  explicit Boxes(const std::string& dir, const char* answers = nullptr);
  ~Boxes();
  std::string Text() const;

 private:
  std::string path_;
};

// How often needle occurs in hay.
int CountOf(const std::string& hay, const std::string& needle);

}  // namespace viewer_test
