// disk_files.cpp -- the zip engine's Win32 file routines (see disk_files.h).
#include "engines/zip/disk_files.h"

#include "engines/common/support.h"
#include "engines/zip/command/dos_time.h"
#include "engines/zip/scan/zip_names.h"

namespace tk::zip {

std::vector<DirItem> Win32DirectoryLister::List(const std::string& pattern) {
  std::vector<DirItem> items;
  if (pattern.size() >= MAX_PATH) return items;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return items;
  do {
    items.push_back({fd.cFileName, fd.dwFileAttributes});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // A large tree takes a while; the progress window stays painted meanwhile.
  PumpMessages();
  return items;
}

std::string Win32DirectoryLister::ShortPath(const std::string& path) {
  char buf[MAX_PATH + 1] = {0};
  DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  return buf;
}

int SystemNameCompare(const char* a, const char* b) {
  // The system's comparison costs by the character, and full paths share most of theirs.
  size_t shared = SharedFolderLength(a, b);
  return lstrcmpiA(a + shared, b + shared);
}

int GetFileStatus(const std::string& name, FileStatus* status) {
  if (name.empty() || HasWildcards(name) || name.size() >= MAX_PATH) return 1;
  WIN32_FILE_ATTRIBUTE_DATA fd;
  if (!QueryFileEntry(name.c_str(), &fd)) return 1;
  status->is_directory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status->size = int64_t(uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow);
  status->attributes = fd.dwFileAttributes;
  status->last_write = fd.ftLastWriteTime;
  return 0;
}

uint32_t GetFileTimeInfo(const std::string& name, uint32_t* attributes, int64_t* size,
                         bool include_hidden_system) {
  if (name.empty()) return 0;
  std::string path = name;
  if (path.back() == '/') path.pop_back();
  FileStatus st;
  if (GetFileStatus(path, &st)) return 0;
  if (size) *size = st.is_directory ? -1 : st.size;

  uint32_t attr = st.attributes;
  if (attr) {
    if (st.is_directory) {
      // A folder counts only with one of the DOS bits the scan takes, as it always has.
      uint32_t mask = include_hidden_system ? 0xA7 : 0xA0;
      if (!(attr & mask)) return 0;
    } else if (!TakesFile(attr, include_hidden_system)) {
      return 0;
    }
  }
  if (attributes) *attributes = DosAttributeValue(attr, *attributes);

  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&st.last_write, &local) || !FileTimeToSystemTime(&local, &t)) return 0;
  return MakeDosDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

int DeleteFilePath(const std::string& name) { return DeleteFileA(name.c_str()) ? 0 : 1; }

int RemoveDirectoryPath(const std::string& name) { return RemoveDirectoryA(name.c_str()) ? 0 : 1; }

}  // namespace tk::zip
