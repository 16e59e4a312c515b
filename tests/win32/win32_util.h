// win32_util.h -- small helpers of the Win32 tests: scratch folders, files and the engines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testutil {

// A fresh, empty folder under the build's scratch folder.
std::string ScratchDir(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The folder of this test program, where the engine libraries are built.
std::string ProgramFolder();
std::string CurrentDirectory();

}  // namespace testutil

namespace testutil {

// A private copy of an engine library for this test program, so that test programs running
// side by side do not share the log file the engine writes beside itself. Returns its path.
std::string PrivateEngineCopy(const std::string& dll_name);

// The unzip engine, loaded from this program's private copy.
class UnzipEngine {
 public:
  UnzipEngine();
  ~UnzipEngine();
  bool ok() const { return entry_ != nullptr; }
  LONG Call(const std::string& text) const;
  LONG CallWith(const std::string& text, DWORD caller) const;
  // errorlog.txt beside the copy.
  std::string LogPath() const { return folder_ + "\\errorlog.txt"; }
  HMODULE module() const { return lib_; }

 private:
  std::string folder_;
  HMODULE lib_ = nullptr;
  LONG(WINAPI* entry_)(HWND, const char*, DWORD) = nullptr;
};

// The Notepad windows open now.
std::vector<HWND> NotepadWindows();
// Waits up to 10 s for a Notepad window that was not open before, closes it and returns its
// title; empty when none came.
std::string CloseNewNotepad(const std::vector<HWND>& before);

// Sets a file's last-write time from a local date and time.
void SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute, int second);
// A file's last-write time as local DOS date (high) and time (low).
DWORD LocalDosWriteTime(const std::string& path);

}  // namespace testutil
