// file_calls.h -- file sizes, seeks, attributes and replacing renames through the calls that
// Windows 95 and NT 3.51 have. Their later forms (GetFileSizeEx, SetFilePointerEx,
// GetFileAttributesEx) would keep a program from loading there at all, and MoveFileEx loads on
// Windows 95 but always fails.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tk::win32 {

// The size of an open file, high word included.
inline bool FileSize(HANDLE file, uint64_t* size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  *size = (uint64_t(high) << 32) | low;
  return true;
}

// Moves an open file's pointer to an offset from its start.
inline bool SeekFile(HANDLE file, uint64_t offset) {
  LONG high = LONG(offset >> 32);
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(file, LONG(DWORD(offset)), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// An open file's pointer, high word included.
inline bool FilePosition(HANDLE file, uint64_t* offset) {
  LONG high = 0;
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  *offset = (uint64_t(DWORD(high)) << 32) | low;
  return true;
}

// A directory entry's attributes, times and size as GetFileAttributesEx gives them.
inline void AttributeDataOf(const WIN32_FIND_DATAA& fd, WIN32_FILE_ATTRIBUTE_DATA* data) {
  data->dwFileAttributes = fd.dwFileAttributes;
  data->ftCreationTime = fd.ftCreationTime;
  data->ftLastAccessTime = fd.ftLastAccessTime;
  data->ftLastWriteTime = fd.ftLastWriteTime;
  data->nFileSizeHigh = fd.nFileSizeHigh;
  data->nFileSizeLow = fd.nFileSizeLow;
}

// What GetFileAttributesEx gives, from the file's directory entry. A name the directory search
// cannot find by itself (a root, a trailing backslash) gets its attributes alone, with no size
// or times. A name with wildcards is no file's name.
inline bool FileAttributeData(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data) {
  std::memset(data, 0, sizeof *data);
  if (std::strpbrk(name, "*?")) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(name, &fd);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    AttributeDataOf(fd, data);
    return true;
  }
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  data->dwFileAttributes = attributes;
  return true;
}

using MoveFileExFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);

// The drive ("C:") or share ("\\server\share") a path lies on, as GetFullPathName spells it.
inline std::string VolumeOf(const char* path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return std::string();
  std::string f(full);
  if (f.size() >= 2 && f[1] == ':') return f.substr(0, 2);
  size_t at = 2;
  for (int part = 0; part < 2 && at != std::string::npos; ++part) at = f.find('\\', at + 1);
  return f.compare(0, 2, "\\\\") == 0 ? f.substr(0, at) : std::string();
}

// MoveFileEx(from, to, flags | MOVEFILE_REPLACE_EXISTING); 0 or the error. Where MoveFileEx is
// not implemented (Windows 95) the old target first moves aside, the new file takes its name,
// and only then the old one is deleted; a failing step puts the old one back. So the user never
// has neither file. A target in use cannot move aside, and its error is returned as MoveFileEx
// returns it on NT, with both files as they were; so is ERROR_NOT_SAME_DEVICE for a move to
// another drive without MOVEFILE_COPY_ALLOWED. With it, NT copies into the old target where it
// stands, and a copy that fails (a full disk) leaves it cut short: ReplaceByCopy below keeps
// the promise across drives. `move` is MoveFileExA but for tests.
inline DWORD MoveReplacing(const char* from, const char* to, DWORD flags = 0, MoveFileExFn move = MoveFileExA) {
  if (move(from, to, flags | MOVEFILE_REPLACE_EXISTING)) return 0;
  DWORD error = GetLastError();
  if (error != ERROR_CALL_NOT_IMPLEMENTED) return error;
  if (GetFileAttributesA(from) == INVALID_FILE_ATTRIBUTES) return GetLastError();
  // Windows 95's MoveFile copies across drives, where MoveFileEx would refuse without leave.
  if (!(flags & MOVEFILE_COPY_ALLOWED) && lstrcmpiA(VolumeOf(from).c_str(), VolumeOf(to).c_str()) != 0)
    return ERROR_NOT_SAME_DEVICE;
  DWORD old = GetFileAttributesA(to);
  if (old == INVALID_FILE_ATTRIBUTES) return MoveFileA(from, to) ? 0 : GetLastError();
  // MoveFileEx refuses to replace a read-only file or a folder; so does this.
  if (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_ACCESS_DENIED;
  std::string folder(to);
  size_t cut = folder.find_last_of("\\/:");
  folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut + 1);
  char aside[MAX_PATH];
  // A fresh name beside the target (GetTempFileName makes the file; the move needs it gone).
  if (!GetTempFileNameA(folder.c_str(), "tk", 0, aside)) return GetLastError();
  DeleteFileA(aside);
  if (!MoveFileA(to, aside)) return GetLastError();
  if (!MoveFileA(from, to)) {
    error = GetLastError();
    // What is under the target's name now is what a failed copy to another drive left.
    if (GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES) DeleteFileA(to);
    MoveFileA(aside, to);
    return error;
  }
  DeleteFileA(aside);
  return 0;
}

// Puts a copy of `from` in `to`'s place, also from another drive: the copy is written whole
// under a new name beside `to`, flushed, and only then renamed over it on that drive. 0 or the
// error; on an error the copy is gone and `to` is as it was. `from` stays where it is.
inline DWORD ReplaceByCopy(const char* from, const char* to, MoveFileExFn move = MoveFileExA) {
  std::string folder(to);
  size_t cut = folder.find_last_of("\\/:");
  folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut + 1);
  auto failed = [] { return GetLastError() ? GetLastError() : DWORD(ERROR_WRITE_FAULT); };
  char copy[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "tk", 0, copy)) return failed();
  DWORD error = CopyFileA(from, copy, FALSE) ? 0 : failed();
  if (!error) {
    HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileA(copy, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    uint64_t want = 0, got = 1;
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !FileSize(in, &want) || !FileSize(out, &got) ||
        !FlushFileBuffers(out))
      error = failed();
    if (!error && want != got) error = ERROR_HANDLE_DISK_FULL;
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  }
  if (!error) error = MoveReplacing(copy, to, MOVEFILE_WRITE_THROUGH, move);
  if (error) {
    SetFileAttributesA(copy, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(copy);
  }
  return error;
}

}  // namespace tk::win32
