// platform_win32.cpp -- the TV engine's platform services on Win32.
#include <windows.h>

#include <direct.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <cstring>
#include <string>

#include "installer/engine/base/tv_platform.h"
#include "shared/win32/file_calls.h"

namespace tvplat {

int TlsAlloc() {
  // The leading :: picks the system's function; without it the name would find this function and
  // call itself. The same holds for the other wrappers that share a system name.
  DWORD slot = ::TlsAlloc();
  return slot == TLS_OUT_OF_INDEXES ? -1 : int(slot);
}
void TlsFree(int slot) { ::TlsFree(DWORD(slot)); }
void* TlsGet(int slot) { return ::TlsGetValue(DWORD(slot)); }
bool TlsSet(int slot, void* value) { return ::TlsSetValue(DWORD(slot), value) != FALSE; }
uint32_t ThreadId() { return GetCurrentThreadId(); }

uint32_t LastError() { return GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

namespace {

// Goes through local calendar fields and mktime to get a C time value. A time that cannot be
// converted, or that mktime refuses, gives 0.
time_t FromFileTime(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return 0;
  struct tm fields {};
  // struct tm counts years from 1900 and months from 0: May 1996 becomes 96 and 4.
  fields.tm_year = st.wYear - 1900;
  fields.tm_mon = st.wMonth - 1;
  fields.tm_mday = st.wDay;
  fields.tm_hour = st.wHour;
  fields.tm_min = st.wMinute;
  fields.tm_sec = st.wSecond;
  // -1 lets mktime work out whether daylight saving time applied on that date.
  fields.tm_isdst = -1;
  time_t t = mktime(&fields);
  return t == time_t(-1) ? 0 : t;
}

void Fill(const WIN32_FIND_DATAA& fd, FindData* out) {
  // Keeps the six DOS bits, from read-only (1) to archive (0x20). Higher Win32 bits are dropped,
  // so a compressed archive file, 0x820, is reported as 0x20.
  out->attributes = fd.dwFileAttributes & 0x3F;
  out->created = FromFileTime(fd.ftCreationTime);
  out->accessed = FromFileTime(fd.ftLastAccessTime);
  out->written = FromFileTime(fd.ftLastWriteTime);
  out->size = fd.nFileSizeLow;
  out->size_high = fd.nFileSizeHigh;
  lstrcpynA(out->name, fd.cFileName, sizeof out->name);
}

}  // namespace

void* FindFirst(const char* pattern, FindData* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  // Failure is INVALID_HANDLE_VALUE, which is not null, so it is translated for callers that test
  // for nullptr. Otherwise the system's handle itself serves as the search.
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  Fill(fd, out);
  return h;
}

bool FindNext(void* search, FindData* out) {
  WIN32_FIND_DATAA fd;
  if (!FindNextFileA(search, &fd)) return false;
  Fill(fd, out);
  return true;
}

void FindClose(void* search) { ::FindClose(search); }

int ChangeDir(const char* path) { return _chdir(path); }
bool CurrentDir(char* out, unsigned size) { return _getcwd(out, int(size)) != nullptr; }
int MakeDir(const char* path) { return _mkdir(path); }
int RemoveDir(const char* path) { return _rmdir(path); }
int CurrentDrive() { return _getdrive(); }

long GetAttributes(const char* path) {
  DWORD a = GetFileAttributesA(path);
  // A file with only FILE_ATTRIBUTE_NORMAL (0x80) comes out as 0, which is still distinct from the
  // -1 of a failure.
  return a == INVALID_FILE_ATTRIBUTES ? -1 : long(a & 0x3F);
}
int SetAttributes(const char* path, uint32_t attributes) {
  // Win32 expresses "no attributes" as FILE_ATTRIBUTE_NORMAL, so a 0 obtained from GetAttributes
  // can be handed back here.
  return SetFileAttributesA(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL) ? 0 : -1;
}

// Both conversions work in place: the text keeps its length, since each byte maps to one byte.
void OemToAnsiText(char* text) { OemToCharA(text, text); }
void AnsiToOemText(char* text) { CharToOemA(text, text); }

int RunAndWait(const char* program) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The quotes keep a path with spaces together as the program's first argument. The line lives in
  // a string of its own because CreateProcessA takes a writable buffer.
  std::string line = std::string("\"") + program + "\"";
  if (!CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  // The exit code is read while the process handle is still open. Both handles are then closed;
  // otherwise the kernel objects would stay until this process ends.
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

// GetVersion has its top bit clear on the NT family and set on Windows 95 and its kin.
int IsWindowsNt() { return (GetVersion() & 0x80000000u) == 0 ? 1 : 0; }

int SetFileTimes(const char* path, time_t when) {
  struct _utimbuf times;
  times.actime = when;
  times.modtime = when;
  return _utime(path, &times);
}

FILE* OpenFile(const char* path, const char* mode) { return fopen(path, mode); }

int RemoveFile(const char* path) { return DeleteFileA(path) ? 0 : -1; }

uint32_t MoveOver(const char* from, const char* to) {
  return tk::win32::MoveReplacing(from, to);
}

// MoveFileA refuses an existing target, which is what keeps the rule that to must not exist.
uint32_t Rename(const char* from, const char* to) { return MoveFileA(from, to) ? 0 : GetLastError(); }

bool FileStatus(const char* path, uint32_t* size, time_t* modified) {
  struct _stat st;
  if (_stat(path, &st) != 0) return false;
  *size = uint32_t(st.st_size);
  *modified = st.st_mtime;
  return true;
}

bool DiskFree(const char* path, uint64_t* free_bytes, uint32_t* cluster_size) {
  char root[4] = "";
  const char* asked = nullptr;
  // Or-ing 0x20 folds capitals to small letters, so "C:" and "c:" both pass. A path without a
  // drive letter, relative or "\\server\share", leaves asked null, which means the current drive.
  if (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') {
    root[0] = path[0];
    root[1] = ':';
    root[2] = '\\';
    asked = root;
  }
  DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
  // With 64 sectors of 512 bytes a cluster is 32768 bytes, and 200000 free clusters make
  // 6553600000 bytes. That is past 32 bits, so the count is widened before the multiplication.
  if (!GetDiskFreeSpaceA(asked, &sectors, &bytes, &free_clusters, &clusters)) return false;
  *cluster_size = sectors * bytes;
  *free_bytes = uint64_t(free_clusters) * sectors * bytes;
  return true;
}

uint32_t ScheduleRenameNt(const char* new_file, const char* target) {
  // The move is carried out only at the restart, so a missing new file is reported now, while the
  // caller can still act on it.
  if (GetFileAttributesA(new_file) == INVALID_FILE_ATTRIBUTES) return GetLastError();
  // One rename that replaces the target: a separate "delete the target" step that succeeded
  // alone would leave no file at all after the restart.
  if (!MoveFileExA(new_file, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) return GetLastError();
  return 0;
}

uint32_t ScheduleRenameWininit(const char* new_file, const char* target) {
  // WININIT.INI is read before long names exist: both sides go in their 8.3 forms.
  char short_new[MAX_PATH];
  char short_target[MAX_PATH];
  // Returns 0 on failure, the length when it fits, or the size needed when the buffer is too
  // small. The last sets no error, so ERROR_FILENAME_EXCED_RANGE is returned for it. The same
  // reading applies to the target.
  DWORD n = GetShortPathNameA(new_file, short_new, sizeof short_new);
  if (n == 0 || n >= sizeof short_new) return n ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
  DWORD t = GetShortPathNameA(target, short_target, sizeof short_target);
  if (t == 0 || t >= sizeof short_target) return t ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
  char ini[MAX_PATH];
  UINT w = GetWindowsDirectoryA(ini, 256);
  // sizeof counts the terminator, 13 in all, so a folder of up to 247 characters fits the 260 of
  // ini. A result that reports a too small buffer, above 256, is refused here too, before anything
  // is appended.
  if (w == 0 || w + sizeof "\\WININIT.INI" > sizeof ini) return w ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
  lstrcatA(ini, "\\WININIT.INI");
  // The target is the key and the new file the value, as in "C:\APP\A.DLL=C:\TMP\B.DLL".
  // Scheduling the same target again therefore replaces its earlier entry.
  if (!WritePrivateProfileStringA("Rename", short_target, short_new, ini)) return GetLastError();
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini);  // flush the profile cache to the file
  return 0;
}

void ShortDateTime(time_t when, char* out, size_t size) {
  // Set first, so that each early return leaves a valid, empty string; size must be at least 1.
  out[0] = '\0';
  const struct tm* fields = localtime(&when);
  if (!fields || size < 2) return;
  SYSTEMTIME st{};
  st.wYear = WORD(fields->tm_year + 1900);
  st.wMonth = WORD(fields->tm_mon + 1);
  st.wDay = WORD(fields->tm_mday);
  st.wDayOfWeek = WORD(fields->tm_wday);
  st.wHour = WORD(fields->tm_hour);
  st.wMinute = WORD(fields->tm_min);
  int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, out, int(size));
  if (n <= 0) {
    out[0] = '\0';
    return;
  }
  size_t used = strlen(out);
  // Without room for the space, one character and the terminator, the date stands alone: "5/17/96"
  // uses 7, so a size of 9 stops here and 10 goes on.
  if (used + 2 >= size) return;
  out[used++] = ' ';
  // When the time does not fit or fails, the terminator goes over the space just added, leaving
  // the date alone.
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, out + used, int(size - used)) <= 0)
    out[used - 1] = '\0';
}

}  // namespace tvplat
