// disk_files.h -- the zip engine's Win32 file routines: folder listings for the scan, file
// status, times and attributes, and deleting files and folders.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engines/zip/scan/file_scan.h"

namespace tk::zip {

// FindFirstFile and FindNextFile over a pattern; GetShortPathName for short names.
class Win32DirectoryLister : public DirectoryLister {
 public:
  std::vector<DirItem> List(const std::string& pattern) override;
  std::string ShortPath(const std::string& path) override;
};

// The system's case-blind comparison (lstrcmpi), which orders the found files; it starts at
// the last folder the names share, which gives the same order.
int SystemNameCompare(const char* a, const char* b);

struct FileStatus {
  int64_t size;
  bool is_directory;
  uint32_t attributes;
  FILETIME last_write;
};

// 0 when the file or folder exists (status filled), else nonzero. A name with wildcards
// names no file: the system would answer for whatever matched it.
int GetFileStatus(const std::string& name, FileStatus* status);

// The DOS date (high half) and time of a file's last write in local time, or 0 when the name
// is empty, the file is missing, or its attributes keep it out (a plain folder, or hidden and
// system files without that option). A trailing "/" is ignored. *attributes gets the file's
// single DOS attribute value (left as it was when the file has none of those bits); *size
// the size, or -1 for a folder. Either may be null.
uint32_t GetFileTimeInfo(const std::string& name, uint32_t* attributes, int64_t* size,
                         bool include_hidden_system = true);

// GetFileTimeInfo from what the folder listing said of a found file, without asking the
// system again (attributes aside, which the caller takes when it opens the file).
uint32_t ListedFileTimeInfo(const std::string& name, const ListedFile& listed, int64_t* size,
                            bool include_hidden_system);
// GetFileTimeInfo for a found file open for reading: its attributes as listed, its size and
// time those of the open file, as they are when its bytes are read.
uint32_t OpenedFileTimeInfo(HANDLE file, const ListedFile& listed, uint32_t* attributes, int64_t* size,
                            bool include_hidden_system);

// Delete a file or an empty folder; 0 ok, nonzero on failure.
int DeleteFilePath(const std::string& name);
int RemoveDirectoryPath(const std::string& name);

}  // namespace tk::zip
