// win32_util.cpp -- helpers of the Win32 tests.
#include "win32_util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "test_paths.h"

namespace testutil {
namespace {

// Gives tests their files, folders, child programs, engine and windows through Win32 calls.
// ScratchDir wipes a folder under TK_SCRATCH_DIR with DeleteTree and makes it anew. Checks run
// through a chain: CheckZipArchive writes the expectations, RunChecker wraps the checker in a
// small script, and RunPython starts it with StartLinuxProgram and polls for a report file, since
// no process handle can be waited on. The TK_JOURNAL environment variable is shared state, so
// UseJournal has to run before the programs that should inherit it.
void DeleteTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      // Following these two entries would recurse into dir itself or climb into its parent.
      if (n == "." || n == "..") continue;
      std::string p = dir + "\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(p);
      } else {
        // DeleteFileA refuses a read-only file, so the attributes are reset first.
        SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(p.c_str());
      }
    } while (FindNextFileA(h, &fd));
    // An open search handle can keep the directory in use, so it is closed before
    // RemoveDirectoryA, which also needs the directory empty.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

std::string ScratchDir(const std::string& name) {
  std::string dir = std::string(TK_SCRATCH_DIR) + "\\" + name;
  DeleteTree(dir);
  // CreateDirectoryA makes one level only, so the parent comes first; if it already exists the
  // call just fails and nothing changes.
  CreateDirectoryA(TK_SCRATCH_DIR, nullptr);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Replaces an existing file. Inside this namespace the name hides the Win32 function, hence the ::
// on the inner call; ReadFile does the same.
void WriteFile(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  DWORD n = 0;
  if (f != INVALID_HANDLE_VALUE) {
    ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(f);
  }
}

HANDLE HoldExclusively(const std::string& path) {
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a sharing violation is retried; a missing file returns at once. The unsigned
    // subtraction survives a wrap of the tick counter: start 0xFFFFFF00 and now 0x100 give 0x200,
    // 512 ms.
    if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount() - start > 10000)
      return f;
    Sleep(50);
  }
}

bool HeldByOther(const std::string& path) {
  // Sharing everything means this open does not object to other handles itself, so a sharing
  // violation comes from another handle's share mode. A missing file gives a different error and
  // so false.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(f);
  return false;
}

std::string ReadFile(const std::string& path) {
  std::string out;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened reads the same as an empty one; callers that care ask Exists.
  if (f == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD n;
  while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  CloseHandle(f);
  return out;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ProgramFolder() {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (slash) *slash = 0;
  return path;
}

std::string CurrentDirectory() {
  char buf[MAX_PATH + 1] = {0};
  GetCurrentDirectoryA(sizeof buf, buf);
  return buf;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  // The search returns names in the file system's order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Noise(int n, unsigned seed) {
  std::string s(size_t(n), '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of this generator repeat quickly, so bits 16 to 23 are taken. Seed 1 becomes
    // 1103527590, whose first byte is 0xC6.
    c = char(seed >> 16);
  }
  return s;
}

std::string LinesThenBytes(const std::string& line, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string h;
  const char* x = "0123456789abcdef";
  // The unsigned type keeps bytes above 0x7F from giving a negative index; 0xC6 becomes "c6".
  for (unsigned char c : bytes) h += x[c >> 4], h += x[c & 15];
  return h;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // Moving on by one finds overlaps: "aa" occurs twice in "aaa". An empty what matches at each
  // position and the end, so "abc" gives 4.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string UnixPath(const std::string& path) {
  // Only drive Z is dropped; "C:\a" becomes "C:/a".
  std::string s = path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' ? path.substr(2) : path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// CreateProcessA takes a writable command line, so line is passed by value.
bool StartLinuxProgram(const std::string& program, std::string line) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION ignored;
  return CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &ignored) != 0;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args, const std::string& report) {
  // A report left from an earlier run would end the polling at once with the old verdict.
  DeleteFileA(report.c_str());
  // The script sits inside double quotes, so it must contain none itself; RunChecker's uses single
  // quotes.
  std::string line = "\"Z:\\usr\\bin\\python3\" -c \"" + script + "\"";
  for (const std::string& a : args) line += " \"" + UnixPath(a) + "\"";
  line += " \"" + UnixPath(report) + "\"";
  if (!StartLinuxProgram("Z:\\usr\\bin\\python3", line)) return "python did not start";
  for (int i = 0; i < 1200 && !Exists(report); ++i) Sleep(50);
  std::string verdict = Exists(report) ? ReadFile(report) : "";
  // Only the exact text "OK" passes, so even a trailing newline makes it a failure. An empty
  // report counts as not finished.
  return verdict == "OK" ? "" : (verdict.empty() ? "python did not finish" : verdict);
}

// In the script, a[1:-1] is the checker with its arguments and a[-1] the report. The report is
// written as ".part" and then renamed, so RunPython, which reads it as soon as it exists, never
// sees half of it.
std::string RunChecker(const std::string& checker, const std::vector<std::string>& args, const std::string& work) {
  // The checker's exit code decides; its output is the report only when it failed.
  const std::string script =
      "import sys,subprocess,os; a=sys.argv; r=subprocess.run(['/usr/bin/python3']+a[1:-1],stdout=subprocess.PIPE,"
      "stderr=subprocess.STDOUT); open(a[-1]+'.part','wb').write(r.stdout if r.returncode else b'OK');"
      "os.replace(a[-1]+'.part',a[-1])";
  std::vector<std::string> all{checker};
  all.insert(all.end(), args.begin(), args.end());
  return RunPython(script, all, work + "\\check.txt");
}

std::string CheckZipArchive(const std::string& checker, const std::string& archive, const std::string& json,
                            const std::string& work) {
  std::string exp = work + "\\expect.json";
  WriteFile(exp, json);
  return RunChecker(checker, {archive, exp}, work);
}

void UseJournal(const std::string& dir) {
  std::string j = dir + "\\journal.txt";
  DeleteFileA(j.c_str());
  SetEnvironmentVariableA("TK_JOURNAL", j.c_str());
  // The C runtime keeps its own copy of the environment for getenv, while Journal and child
  // processes use the Win32 one.
  _putenv(("TK_JOURNAL=" + j).c_str());
}

std::string Journal() {
  char path[MAX_PATH] = "";
  GetEnvironmentVariableA("TK_JOURNAL", path, sizeof path);
  return path[0] && Exists(path) ? ReadFile(path) : "";
}

}  // namespace testutil

#include "engines/common/engine_api.h"

namespace testutil {

std::string PrivateEngineCopy(const std::string& dll_name) {
  char exe[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string program = exe;
  // Naming the folder after the executable keeps test programs apart. Without a backslash, npos +
  // 1 is 0 and the whole string stays.
  program = program.substr(program.find_last_of('\\') + 1);
  std::string folder = std::string(TK_SCRATCH_DIR) + "\\engines-" + program;
  CreateDirectoryA(TK_SCRATCH_DIR, nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string copy = folder + "\\" + dll_name;
  CopyFileA((ProgramFolder() + "\\" + dll_name).c_str(), copy.c_str(), FALSE);
  return copy;
}

UnzipEngine::UnzipEngine() {
  std::string copy = PrivateEngineCopy("TK53NTI1.DLL");
  folder_ = copy.substr(0, copy.find_last_of('\\'));
  lib_ = LoadLibraryA(copy.c_str());
  // If the library does not load, entry_ stays null and ok() is false; check ok() before Call or
  // CallWith, which use entry_ untested.
  if (lib_) entry_ = FindEngineExport<UnzipEntry>(lib_, "unzip");
}

UnzipEngine::~UnzipEngine() {
  if (lib_) FreeLibrary(lib_);
}

LONG UnzipEngine::Call(const std::string& text) const { return CallWith(text, EngineCallerConstant); }
LONG UnzipEngine::CallWith(const std::string& text, DWORD caller) const {
  return entry_(nullptr, text.c_str(), caller);
}

void SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st = {};
  st.wYear = WORD(year);
  st.wMonth = WORD(month);
  st.wDay = WORD(day);
  st.wHour = WORD(hour);
  st.wMinute = WORD(minute);
  st.wSecond = WORD(second);
  FILETIME local, utc;
  SystemTimeToFileTime(&st, &local);
  // This uses the current daylight-saving offset, not the one valid on that date.
  // LocalDosWriteTime converts back the same way, so the two agree.
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFileTime(f, nullptr, nullptr, &utc);
  CloseHandle(f);
}

DWORD LocalDosWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  FILETIME local;
  WORD date = 0, time = 0;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  // DOS time counts in two-second steps: 2020-01-02 03:04:06 gives 0x50221883. A result of 0 means
  // the attributes could not be read.
  return (DWORD(date) << 16) | time;
}

}  // namespace testutil

namespace testutil {
namespace {

BOOL CALLBACK CollectNotepad(HWND w, LPARAM param) {
  char cls[32] = {0};
  GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) == "Notepad") reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
  // TRUE keeps the enumeration going, so all matching windows are collected.
  return TRUE;
}

}  // namespace

std::vector<HWND> NotepadWindows() {
  std::vector<HWND> all;
  EnumWindows(CollectNotepad, LPARAM(&all));
  return all;
}

// Take before from NotepadWindows ahead of the action that opens the window, or the new one is
// skipped as old.
std::string CloseNewNotepad(const std::vector<HWND>& before) {
  for (int i = 0; i < 200; ++i) {
    Sleep(50);
    for (HWND w : NotepadWindows()) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      char title[256] = {0};
      GetWindowTextA(w, title, sizeof title);
      // The title is read first because the window may vanish afterwards. Posting does not wait,
      // so it may still be listed on return.
      PostMessageA(w, WM_CLOSE, 0, 0);
      return title;
    }
  }
  return "";
}

}  // namespace testutil
