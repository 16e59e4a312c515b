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

// Opens an existing file with no sharing, as a program that has it in use. A program that just
// ended may still be letting go of it: waits up to ten seconds for the file to be free.
// INVALID_HANDLE_VALUE (with GetLastError's code) when it never is.
HANDLE HoldExclusively(const std::string& path);
// True while a handle on path lets no one else open it.
bool HeldByOther(const std::string& path);

// The names of a folder's plain files, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// n bytes that do not compress, the same for the same seed.
std::string Noise(int n, unsigned seed);
// count copies of line, then the bytes 0 to 255: text and binary in one file.
std::string LinesThenBytes(const std::string& line, int count);
// Lower-case hex of bytes, as the checkers' JSON carries them.
std::string Hex(const std::string& bytes);
// How often what stands in text (overlapping ones counted).
int Occurrences(const std::string& text, const std::string& what);

// A Windows path as a Linux program reads it: "Z:\x\y" becomes "/x/y".
std::string UnixPath(const std::string& path);
// Starts a Linux program from inside Wine with the whole command line; false when it did not
// start. Wine runs it outside the Windows processes and hands back no handles: what it leaves
// in the PROCESS_INFORMATION is stack garbage, often a handle of this process (standard output
// among them), so none of it is used or closed. The program reports through a file.
bool StartLinuxProgram(const std::string& program, std::string line);
// Starts python3 (a Linux program, from inside Wine) with the script and the arguments (each
// quoted, as UnixPath makes them), then the report file's path, and waits up to a minute for
// the report the script writes: "" when it holds "OK", else what it holds or why it is missing.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, const std::string& report);
// A checker script (zip_update_check.py, convert_check.py) run under python3 with its
// arguments; "" when it exits 0, else its output. Its report is "<work>\check.txt".
std::string RunChecker(const std::string& checker, const std::vector<std::string>& args, const std::string& work);
// zip_update_check.py over an archive with the expectations in JSON (written to
// "<work>\expect.json"): 7z t and zipfile; "" when all holds.
std::string CheckZipArchive(const std::string& checker, const std::string& archive, const std::string& json,
                            const std::string& work);

// The stand-ins' journal (TK_JOURNAL) made "<dir>\journal.txt", empty, for this process and
// the programs it starts.
void UseJournal(const std::string& dir);
// The journal's text; "" while there is none.
std::string Journal();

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
