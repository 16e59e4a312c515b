// dosscan.cpp -- the SCANDOS.EXE stand-in, a DOS virus scanner: "SCANDOS <folder>\*.*" or
// "SCANDOS <drive>:". It journals what it was asked to scan, the folder it ran in and the
// files it found there, and writes "SCANDOS.REP" beside itself with the same lines.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

int main() {
  const char* line = GetCommandLineA();
  std::string s = line, target;
  size_t blank = s[0] == '"' ? s.find('"', 1) + 1 : s.find(' ');
  if (blank != std::string::npos && blank < s.size()) target = s.substr(s.find_first_not_of(' ', blank));
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string pattern = target;
  if (pattern.size() == 2 && pattern[1] == ':') pattern += "\\*.*";
  if (pattern.empty()) pattern = "*.*";
  std::string files;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files += std::string(files.empty() ? "" : ",") + fd.cFileName;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  std::string report = "target [" + target + "] folder [" + cwd + "] files [" + files + "]";
  standin::Journal("scandos", report);
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string rep = self;
  rep = rep.substr(0, rep.find_last_of('\\') + 1) + "SCANDOS.REP";
  HANDLE out = CreateFileA(rep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    report += "\r\n";
    WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &put, nullptr);
    CloseHandle(out);
  }
  return 0;
}
