// tv_platform.h -- the few platform services under the TV engine: thread slot, last error,
// file search, folders, code pages, processes. One implementation per build (Win32, POSIX).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace tvplat {

// Thread slot: -1 when none can be had.
int TlsAlloc();
void TlsFree(int slot);
void* TlsGet(int slot);
bool TlsSet(int slot, void* value);
uint32_t ThreadId();

// The thread's last system error code (GetLastError on Win32, errno elsewhere).
uint32_t LastError();
void SetLastError(uint32_t code);

// One entry of a file search. Times are C time values.
struct FindData {
  uint32_t attributes;  // DOS attribute bits; 0x10 a folder
  time_t created, accessed, written;
  uint32_t size;
  uint32_t size_high;  // a file of 4 GB or more: the size's high word, which no member can hold
  char name[260];
};
// Starts a search over a pattern ("C:\dir\*.*", or one path); nullptr when nothing is found.
void* FindFirst(const char* pattern, FindData* out);
bool FindNext(void* search, FindData* out);
void FindClose(void* search);

// Folders. Paths may use "\" or "/".
int ChangeDir(const char* path);               // 0 on success
bool CurrentDir(char* out, unsigned size);
int MakeDir(const char* path);                 // 0 on success
int RemoveDir(const char* path);               // an empty folder; 0 on success
int CurrentDrive();                            // 1 = A, 0 when drives are not a notion here

// DOS attributes of a path, -1 when it cannot be read; and setting them.
long GetAttributes(const char* path);
int SetAttributes(const char* path, uint32_t attributes);

// Member names are stored in the OEM code page; the engine works in the ANSI one.
void OemToAnsiText(char* text);
void AnsiToOemText(char* text);

// Runs a program with no arguments and waits for it; -1 when it cannot be started.
int RunAndWait(const char* program);

// Windows NT (1) or not (0).
int IsWindowsNt();

}  // namespace tvplat

namespace tvplat {

// Replacement at the next restart. Both return 0 when the replacement was scheduled, else the
// system's error code. The NT road queues one rename that replaces the target; the Windows 95
// road writes the short forms of both paths into [Rename] of WININIT.INI.
uint32_t ScheduleRenameNt(const char* new_file, const char* target);
uint32_t ScheduleRenameWininit(const char* new_file, const char* target);

}  // namespace tvplat

namespace tvplat {
// Sets a file's access and modification times; 0 on success.
int SetFileTimes(const char* path, time_t when);

// Files by engine paths ("\" or "/"). OpenFile is fopen; RemoveFile 0 on success.
FILE* OpenFile(const char* path, const char* mode);
int RemoveFile(const char* path);
// Moves from over to, replacing it when it exists: 0, or the system's error code (a target in
// use or read-only refuses).
uint32_t MoveOver(const char* from, const char* to);
// Renames from to to, which must not exist: 0, or the system's error code (an existing to
// refuses, and stays as it was).
uint32_t Rename(const char* from, const char* to);
// A file's size and modification time; false when it cannot be read.
bool FileStatus(const char* path, uint32_t* size, time_t* modified);
// Free bytes of the drive that holds path (a drive letter's root, else the current drive's;
// elsewhere the file system of path's folder) and its cluster size, both in 64 bits: a drive
// with more than 2 GB free is not full. False when the system does not say.
bool DiskFree(const char* path, uint64_t* free_bytes, uint32_t* cluster_size);
// A local time as the user's short date and a time without seconds ("5/17/96 10:30").
void ShortDateTime(time_t when, char* out, size_t size);
}  // namespace tvplat
