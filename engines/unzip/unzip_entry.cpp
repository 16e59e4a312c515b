// unzip_entry.cpp -- the unzip export: caller check, buffers, command text, checks, log and run.
#include <windows.h>

#include <string>

#include "engines/common/engine_api.h"
#include "engines/common/support.h"
#include "engines/unzip/unzip_engine.h"
#include "engines/unzip/unzip_res.h"

UnzipCall g_unzip;

namespace {

bool AllocateBuffers(UnzipBuffers* b) {
  b->archive_path = static_cast<char*>(AllocGlobalBlock(262));
  b->input = b->archive_path ? static_cast<BYTE*>(AllocGlobalBlock(2056)) : nullptr;
  b->output = b->input ? static_cast<BYTE*>(AllocGlobalBlock(2052)) : nullptr;
  b->conversion = b->output ? static_cast<BYTE*>(AllocGlobalBlock(2052)) : nullptr;
  b->member_name = b->conversion ? static_cast<char*>(AllocGlobalBlock(264)) : nullptr;
  b->directory = b->member_name ? static_cast<char*>(AllocGlobalBlock(256)) : nullptr;
  if (!b->directory) return false;
  // The caller's directory may be longer than the old 128-character limit.
  DWORD cwd = GetCurrentDirectoryA(0, nullptr) + 1;
  b->saved_directory = static_cast<char*>(AllocGlobalBlock(cwd < 256 ? 256 : cwd));
  if (!b->saved_directory) return false;
  for (char*& p : b->drive_parts)
    if (!(p = static_cast<char*>(AllocGlobalBlock(64)))) return false;
  for (char*& p : b->path_parts)
    if (!(p = static_cast<char*>(AllocGlobalBlock(280)))) return false;
  return true;
}

void ShowCantFindZipfile(const char* path) {
  char format[256], text[600];
  LoadEngineString(IDS_CANT_FIND_ZIPFILE, format, sizeof format);
  wsprintfA(text, format, path);
  MessageBoxA(g_engine.owner, text, g_engine.caption, MB_ICONWARNING);
}

// The archive must be named, must not start with ".", and must exist and open for reading.
bool CheckArchive() {
  const std::string& path = g_unzip.cmd.archive;
  if (path.empty() || path[0] == '.') return false;
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  g_unzip.archive_length = SetFilePointer(f, 0, nullptr, FILE_END);
  CloseHandle(f);
  return true;
}

// The run changes to the extraction directory before it opens the archive, so a relative
// archive name is made absolute against the caller's directory first.
bool MakeArchivePathAbsolute() {
  std::string& path = g_unzip.cmd.archive;
  if (path.empty() || path[0] == '.') return true;  // refused by CheckArchive with its message
  char full[MAX_PATH + 1];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full || n >= tk::kArchivePathSize) return false;
  path = full;
  return true;
}

// Output paths are built from one folder, fixed here: the caller's other windows may move the
// process's current directory while the run pumps messages or asks its questions. One that
// cannot be had stays empty, and a run that writes files refuses to start.
void FixOutputFolder() {
  const tk::UnzipCommand& cmd = g_unzip.cmd;
  if (cmd.has_directory && cmd.directory.empty()) return;
  char full[MAX_PATH + 1] = {0};
  DWORD n = cmd.has_directory ? GetFullPathNameA(cmd.directory.c_str(), sizeof full, full, nullptr)
                              : GetCurrentDirectoryA(sizeof full, full);
  if (n != 0 && n < sizeof full) g_unzip.output_folder = full;
}

LONG EndCall(LONG result) {
  FreeAllBlocks();
  return result;
}

}  // namespace

extern "C" LONG WINAPI unzip(HWND owner, const char* command, DWORD caller) {
  if (caller != EngineCallerConstant) return kUnzipRefused;

  g_unzip = UnzipCall{};
  g_engine.owner = owner;
  g_engine.caption = "DIVUROD";
  g_engine.out_of_memory_id = IDS_OUT_OF_MEMORY;

  if (!AllocateBuffers(&g_unzip.buf)) return EndCall(kUnzipRefused);
  GetWorkingDirectory(g_unzip.buf.saved_directory, GetCurrentDirectoryA(0, nullptr) + 1);

  tk::UnzipParseResult parsed =
      tk::ParseUnzipCommand(command ? command : "", ReadWholeFile, &g_unzip.cmd);
  if (parsed != tk::UnzipParseResult::kOk || !MakeArchivePathAbsolute())
    return EndCall(kUnzipRefused);
  FixOutputFolder();
  tk::UnzipOptions& o = g_unzip.cmd.options;

  if (tk::IsForbiddenUnzipCombination(o)) {
    if (!o.quiet) ShowResourceMessage(owner, IDS_BAD_COMBINATION);
    return EndCall(kUnzipBadCombination);
  }
  if (o.quiet && o.comment_only) o.quiet = 0;

  if (!CheckArchive()) {
    ShowCantFindZipfile(g_unzip.cmd.archive.c_str());
    return EndCall(kUnzipNoArchive);
  }
  lstrcpynA(g_unzip.buf.archive_path, g_unzip.cmd.archive.c_str(), 262);
  lstrcpynA(g_unzip.buf.directory, g_unzip.cmd.directory.c_str(), 256);
  if (o.test) o.quiet = 0;

  ErrorLogPathFor(g_engine.instance, g_unzip.log_path, sizeof g_unzip.log_path);
  switch (ErrorLogOpen(g_unzip.log_path)) {
    case 1:
      ShowResourceMessage(owner, IDS_OUT_OF_MEMORY);
      return EndCall(kUnzipOk);
    case 2:
      ShowResourceMessage(owner, IDS_CANT_CREATE_LOG);
      return EndCall(kUnzipOk);
  }

  LONG result = -1;
  if (!o.quiet) result = ShowStatusWindow();
  if (result == -1) {
    // Quiet, or the status window could not be made: run without it.
    result = ProcessZipFile();
    if (result != kUnzipOk) g_unzip.view_errors = AskViewErrors(owner);
  }

  ChangeDirectory(g_unzip.buf.saved_directory);
  ErrorLogClose();
  if (g_unzip.view_errors == IDYES) {
    std::string cmdline = "notepad.exe " + std::string(g_unzip.log_path);
    WinExec(cmdline.c_str(), SW_SHOWNORMAL);
  }
  return EndCall(result);
}

// The runtime's entry calls this after it has set up the C++ runtime.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return EngineDllMain(instance, reason);
}
