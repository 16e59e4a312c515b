// disk_files.cpp -- the zip engine's Win32 file routines (see disk_files.h).
#include "engines/zip/disk_files.h"

#include "engines/common/support.h"
#include "engines/zip/command/dos_time.h"
#include "engines/zip/scan/zip_names.h"
#include "shared/win32/file_calls.h"

namespace tk::zip {

// Turns what Win32 reports about files into the values the zip engine works with: listing items,
// FileStatus records and a packed DOS date and time. The three time routines differ only in where
// their FileStatus comes from: a fresh query by name, an earlier listing, or an open handle plus
// listed attributes. All three end in TimeInfoOf, so one attribute filter, one size rule and one
// local-time conversion serve them, and 0 means there is no usable time.
std::vector<DirItem> Win32DirectoryLister::List(const std::string& pattern) {
  std::vector<DirItem> items;
  if (pattern.size() >= MAX_PATH) return items;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return items;
  do {
    DirItem item{fd.cFileName, fd.dwFileAttributes};
    item.listed_size_and_time = true;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    item.size = uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow;
    item.last_write = uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32 | fd.ftLastWriteTime.dwLowDateTime;
    items.push_back(std::move(item));
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // A large tree takes a while; the progress window stays painted meanwhile.
  PumpMessages();
  return items;
}

std::string Win32DirectoryLister::ShortPath(const std::string& path) {
  char buf[MAX_PATH + 1] = {0};
  DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
  // 0 is a failure; a buffer that is too small returns the size needed instead, so buf holds no
  // path then. On "" TakeDiskName keeps the long name.
  if (n == 0 || n >= MAX_PATH) return "";
  return buf;
}

int SystemNameCompare(const char* a, const char* b) {
  // The system's comparison costs by the character, and full paths share most of theirs.
  size_t shared = SharedFolderLength(a, b);
  // Both rests start at the shared separator: "C:\DATA\A.TXT" and "C:\DATA\B.TXT" share 7, so
  // "\A.TXT" meets "\B.TXT".
  return lstrcmpiA(a + shared, b + shared);
}

namespace {

// Whether GetFileStatus would ask the system about the name at all.
bool NamesOneFile(const std::string& name) { return !name.empty() && !HasWildcards(name) && name.size() < MAX_PATH; }

uint32_t TimeInfoOf(const FileStatus& st, uint32_t* attributes, int64_t* size, bool include_hidden_system) {
  // Written before the attribute filter, so *size is set even when the result is 0 because the
  // file is kept out.
  if (size) *size = st.is_directory ? -1 : st.size;

  uint32_t attr = st.attributes;
  if (attr) {
    if (st.is_directory) {
      // A folder counts only with one of the DOS bits the scan takes, as it always has.
      uint32_t mask = include_hidden_system ? 0xA7 : 0xA0;
      // A plain folder, 0x10, meets neither mask and gives 0. 0x30 passes both through 0x20, while
      // 0x11 passes only 0xA7.
      if (!(attr & mask)) return 0;
    } else if (!TakesFile(attr, include_hidden_system)) {
      return 0;
    }
  }
  // The old *attributes is read as the fallback value, so the caller must set it beforehand.
  if (attributes) *attributes = DosAttributeValue(attr, *attributes);

  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&st.last_write, &local) || !FileTimeToSystemTime(&local, &t)) return 0;
  return MakeDosDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

FILETIME AsFileTime(uint64_t t) {
  FILETIME f;
  f.dwLowDateTime = DWORD(t);
  f.dwHighDateTime = DWORD(t >> 32);
  return f;
}

}  // namespace

int GetFileStatus(const std::string& name, FileStatus* status) {
  // Every failure returns before *status is touched, so its fields mean something only after a 0.
  if (!NamesOneFile(name)) return 1;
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
  // Only one "/" goes: "DIR/" becomes "DIR", and "/" becomes empty, which GetFileStatus refuses.
  if (path.back() == '/') path.pop_back();
  FileStatus st;
  if (GetFileStatus(path, &st)) return 0;
  return TimeInfoOf(st, attributes, size, include_hidden_system);
}

uint32_t ListedFileTimeInfo(const std::string& name, const ListedFile& listed, int64_t* size,
                            bool include_hidden_system) {
  // The listing is the file's directory entry, which is what GetFileStatus would read.
  if (!NamesOneFile(name)) return 0;
  FileStatus st;
  st.is_directory = (listed.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  st.size = int64_t(listed.size);
  st.attributes = listed.attributes;
  st.last_write = AsFileTime(listed.last_write);
  return TimeInfoOf(st, nullptr, size, include_hidden_system);
}

uint32_t OpenedFileTimeInfo(HANDLE file, const ListedFile& listed, uint32_t* attributes, int64_t* size,
                            bool include_hidden_system) {
  FileStatus st;
  uint64_t bytes = 0;
  // If either query on the handle fails, 0 is returned with *attributes and *size unwritten.
  if (!GetFileTime(file, nullptr, nullptr, &st.last_write) || !tk::win32::FileSize(file, &bytes)) return 0;
  st.is_directory = (listed.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  st.size = int64_t(bytes);
  st.attributes = listed.attributes;
  return TimeInfoOf(st, attributes, size, include_hidden_system);
}

int DeleteFilePath(const std::string& name) { return DeleteFileA(name.c_str()) ? 0 : 1; }

int RemoveDirectoryPath(const std::string& name) { return RemoveDirectoryA(name.c_str()) ? 0 : 1; }

}  // namespace tk::zip
