// output_files.cpp -- file status, output files, their times and attributes.
#include "engines/unzip/output_files.h"

#include <cstring>

#include "engines/common/support.h"
#include "engines/unzip/extract/overwrite_rules.h"
#include "engines/unzip/unzip_engine.h"
#include "engines/unzip/unzip_res.h"
#include "shared/win32/file_calls.h"

namespace {

HANDLE g_output = INVALID_HANDLE_VALUE;
std::string g_output_name;   // the member's output name, for messages
std::string g_output_path;   // the file the member is written for
std::string g_written_path;  // the file being written: that one, or a new one beside it
bool g_beside = false;

// 1980-01-01, the first day a DOS date can name.
constexpr WORD kFirstDosDate = (1 << 5) | 1;

std::string Backslashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

void LogCantCreate() {
  std::string line = "Error: Can't create " + g_output_name;
  AppendToErrorLog(line.c_str());
}

void LogSystemError(UINT id, int quiet) {
  char format[128], text[160];
  LoadEngineString(id, format, sizeof format);
  wsprintfA(text, format, int(GetLastError()));
  if (!quiet) AppendToErrorLog(text);
}

// A file that is there already is replaced only by a whole, checked copy written beside it;
// one that could not be replaced (read-only, a folder) is refused now, as creating it would be.
void OpenBeside() {
  DWORD attributes = GetFileAttributesA(g_output_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return;
  std::string folder = g_output_path.substr(0, g_output_path.find_last_of('\\') + 1);
  char temp[MAX_PATH + 1] = {0};
  if (!GetTempFileNameA(folder.c_str(), "tk", 0, temp)) return;
  g_output = CreateFileA(temp, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_output == INVALID_HANDLE_VALUE) {
    DeleteFileA(temp);
    return;
  }
  g_written_path = temp;
  g_beside = true;
}

// Closes the output without keeping it: a copy beside the old file, or a new file, goes again.
void DiscardOutput() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  CloseHandle(g_output);
  g_output = INVALID_HANDLE_VALUE;
  DeleteFileA(g_written_path.c_str());
}

}  // namespace

std::string OutputPath(const std::string& name) {
  std::string folder = g_unzip.output_folder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + Backslashes(name);
}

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
  const std::string full = OutputPath(path);
  char* copy = static_cast<char*>(AllocLocalBlock(uint32_t(full.size() + 1)));
  if (!copy) return -1;
  lstrcpyA(copy, full.c_str());
  FileStatus st;
  int found = StatFile(copy, &st);
  FreeLocalBlock(copy);
  if (found != 0) return -1;
  if (!(st.mode & 0x4000)) return 0;
  folders_.insert(path);
  return 1;
}

bool Win32MapFileSystem::MakeDirectory(const std::string& path) {
  if (!CreateDirectoryA(OutputPath(path).c_str(), nullptr)) return false;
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
  AbandonOutputFile();
  g_output_name = output_name;
  g_output_path = OutputPath(output_name);
  g_written_path.clear();
  g_beside = false;
  if (g_output_path.size() < MAX_PATH) {
    g_output = CreateFileA(g_output_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (g_output != INVALID_HANDLE_VALUE)
      g_written_path = g_output_path;
    else if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED)
      OpenBeside();
  }
  if (g_output == INVALID_HANDLE_VALUE) {
    LogCantCreate();
    return 1;
  }
  return 0;
}

bool OutputFileOpen() { return g_output != INVALID_HANDLE_VALUE; }

bool CloseOutputFile(uint16_t dos_date, uint16_t dos_time, uint16_t dos_attributes, int quiet, tk::OutputEnd end) {
  if (g_output == INVALID_HANDLE_VALUE) return true;
  // An old file gives way only to a whole one; a new file is kept unless it was cut short.
  if (end == tk::OutputEnd::kCut || (g_beside && end != tk::OutputEnd::kWhole)) {
    DiscardOutput();
    return true;
  }
  // The time goes on through the handle that wrote the data: every write has ended, and
  // opening the file again would cost a second open per member. A member whose date and time
  // name no moment (date 0, as streaming writers leave it) is dated 1980-01-01 00:00:00, the
  // first moment a DOS date can name.
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(dos_date, dos_time, &local)) DosDateTimeToFileTime(kFirstDosDate, 0, &local);
  if (!LocalFileTimeToFileTime(&local, &utc) || !SetFileTime(g_output, nullptr, nullptr, &utc))
    LogSystemError(IDS_SET_FILETIME_FAILED, quiet);
  // The copy must be on disk before the old file goes.
  bool flushed = !g_beside || FlushFileBuffers(g_output);
  CloseHandle(g_output);
  g_output = INVALID_HANDLE_VALUE;
  if (g_beside && (!flushed || tk::win32::MoveReplacing(g_written_path.c_str(), g_output_path.c_str()) != 0)) {
    DeleteFileA(g_written_path.c_str());
    LogCantCreate();
    return false;
  }

  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE |
                     (dos_attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  if (!SetFileAttributesA(g_output_path.c_str(), attributes)) LogSystemError(IDS_SET_ATTRIBUTES_FAILED, quiet);
  return true;
}

void AbandonOutputFile() { DiscardOutput(); }
