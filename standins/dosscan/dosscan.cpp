// dosscan.cpp -- the SCANDOS.EXE stand-in, a DOS virus scanner: "SCANDOS <folder>\*.*" or
// "SCANDOS <drive>:". It scans the folder and the folders below it, as such scanners do unless
// told not to (a drive in its root alone: under Wine a drive may be the whole system). It journals what it was asked to scan, the folder it ran in, the files it found
// (below the folder, by their paths from it) and those that hold the test signature
// "TK-SCAN-TEST-SIGNATURE", and writes "SCANDOS.REP" beside itself with the same lines. It
// ends with 1 when it found the signature, else 0.
#include <windows.h>

#include <string>
#include <vector>

#include "standins/common/journal.h"
#include "standins/common/member_out.h"

namespace {

bool Infected(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!standin::ReadWholeFile(path, &bytes)) return false;
  return std::string(bytes.begin(), bytes.end()).find("TK-SCAN-TEST-SIGNATURE") != std::string::npos;
}

// The files of folder matching mask, then those of its folders (every file there), by their
// paths below the first folder.
void Scan(const std::string& folder, const std::string& below, const std::string& mask, bool deep,
          std::string* files, std::string* infected) {
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA((folder + mask).c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string name = below + fd.cFileName;
      *files += std::string(files->empty() ? "" : ",") + name;
      if (Infected(folder + fd.cFileName)) *infected += std::string(infected->empty() ? "" : ",") + name;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  if (!deep) return;
  f = FindFirstFileA((folder + "*.*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return;
  do {
    const std::string n = fd.cFileName;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != "." && n != "..")
      Scan(folder + n + "\\", below + n + "\\", "*.*", true, files, infected);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
}

}  // namespace

int main() {
  const char* line = GetCommandLineA();
  std::string s = line, target;
  size_t blank = s[0] == '"' ? s.find('"', 1) + 1 : s.find(' ');
  if (blank != std::string::npos && blank < s.size()) target = s.substr(s.find_first_not_of(' ', blank));
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string pattern = target;
  const bool drive = pattern.size() == 2 && pattern[1] == ':';
  if (drive) pattern += "\\*.*";
  if (pattern.empty()) pattern = "*.*";
  size_t cut = pattern.find_last_of("\\:");
  std::string folder = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  std::string files, infected;
  Scan(folder, "", pattern.substr(folder.size()), !drive, &files, &infected);
  std::string report = "target [" + target + "] folder [" + cwd + "] files [" + files + "] infected [" + infected + "]";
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
  return infected.empty() ? 0 : 1;
}
