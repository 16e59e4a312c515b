// output_files.cpp -- file status, output files, their times and attributes.
#include "engines/unzip/output_files.h"

#include <cstring>

#include "engines/common/support.h"
#include "engines/unzip/extract/overwrite_rules.h"
#include "engines/unzip/unzip_engine.h"
#include "engines/unzip/unzip_res.h"

namespace {

HANDLE g_output = INVALID_HANDLE_VALUE;
std::string g_output_path;

std::string Backslashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace

int StatFile(const char* name, FileStatus* status) {
  WIN32_FILE_ATTRIBUTE_DATA fd;
  if (!QueryFileEntry(name, &fd)) return -1;
  status->mode = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0x4000 : 0x8000;
  status->mode |= 0x100;
  if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) status->mode |= 0x80;
  status->size = fd.nFileSizeLow;
  FILETIME local;
  WORD date = 0, time = 0;
  FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  status->write_time = tk::DosTimeToUnixTime(date, time);
  return 0;
}

int Win32MapFileSystem::Probe(const std::string& path) {
  if (folders_.count(path)) return 1;
  // A tracked local copy of the path, as the status queries of the engine take it.
  char* copy = static_cast<char*>(AllocLocalBlock(uint32_t(path.size() + 1)));
  if (!copy) return -1;
  lstrcpyA(copy, Backslashes(path).c_str());
  FileStatus st;
  int found = StatFile(copy, &st);
  FreeLocalBlock(copy);
  if (found != 0) return -1;
  if (!(st.mode & 0x4000)) return 0;
  folders_.insert(path);
  return 1;
}

bool Win32MapFileSystem::MakeDirectory(const std::string& path) {
  if (!CreateDirectoryA(Backslashes(path).c_str(), nullptr)) return false;
  folders_.insert(path);
  return true;
}

bool Win32OutputTarget::WriteFile(const uint8_t* data, size_t size) {
  DWORD written = 0;
  return g_output != INVALID_HANDLE_VALUE && ::WriteFile(g_output, data, DWORD(size), &written, nullptr) &&
         written == size;
}

void Win32OutputTarget::ShowStatusLine(const std::string& text) { SetStatusLine(text.c_str()); }

void Win32OutputTarget::ReportWriteFailure() {
  char text[256];
  LoadEngineString(IDS_DISK_FULL, text, sizeof text);
  AppendToErrorLog(text);
  ShowResourceMessage(g_engine.owner, IDS_DISK_FULL);
}

void Win32OutputTarget::Pump() { PumpMessages(); }

int CreateOutputFile(const std::string& output_name) {
  char dir[MAX_PATH + 1] = {0};
  GetCurrentDirectoryA(sizeof dir, dir);
  size_t n = std::strlen(dir);
  if (n && dir[n - 1] == '\\') dir[n - 1] = 0;
  AbandonOutputFile();
  g_output_path = std::string(dir) + "\\" + Backslashes(output_name);
  if (g_output_path.size() < MAX_PATH)
    g_output = CreateFileA(g_output_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_output == INVALID_HANDLE_VALUE) {
    std::string line = "Error: Can't create " + output_name;
    AppendToErrorLog(line.c_str());
    return 1;
  }
  return 0;
}

bool OutputFileOpen() { return g_output != INVALID_HANDLE_VALUE; }

void CloseOutputFile(uint16_t dos_date, uint16_t dos_time, uint16_t dos_attributes, int quiet) {
  if (g_output == INVALID_HANDLE_VALUE) return;
  // The time goes on through the handle that wrote the data: every write has ended, and
  // opening the file again would cost a second open per member.
  FILETIME local, utc;
  DosDateTimeToFileTime(dos_date, dos_time, &local);
  LocalFileTimeToFileTime(&local, &utc);
  if (!SetFileTime(g_output, nullptr, nullptr, &utc)) {
    char format[128], text[160];
    LoadEngineString(IDS_SET_FILETIME_FAILED, format, sizeof format);
    wsprintfA(text, format, int(GetLastError()));
    if (!quiet) AppendToErrorLog(text);
  }
  CloseHandle(g_output);
  g_output = INVALID_HANDLE_VALUE;

  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE |
                     (dos_attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  if (!SetFileAttributesA(g_output_path.c_str(), attributes)) {
    char format[128], text[160];
    LoadEngineString(IDS_SET_ATTRIBUTES_FAILED, format, sizeof format);
    wsprintfA(text, format, int(GetLastError()));
    if (!quiet) AppendToErrorLog(text);
  }
}

void AbandonOutputFile() {
  if (g_output != INVALID_HANDLE_VALUE) CloseHandle(g_output);
  g_output = INVALID_HANDLE_VALUE;
}
