// ims.cpp -- the IMS.EXE stand-in: "IMS /P<folder>" (or the current folder) lists the folder's
// files into "IMS.REP" there, in the report layout the link library rewrites, and journals its
// command line and current folder (TK_JOURNAL).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "standins/common/journal.h"

int main() {
  const char* line = GetCommandLineA();
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  standin::Journal("ims", std::string("command [") + line + "] folder [" + cwd + "]");
  std::string folder = cwd;
  const char* p = std::strstr(line, "/P");
  if (p) {
    folder = p + 2;
    size_t end = folder.find(' ');
    if (end != std::string::npos) folder.resize(end);
  }
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();

  std::string report = "Mirrane IMS\r\nIntegrity Master (tm) stand-in\r\nCopyright Mirrane Software\r\n";
  report += "Scanning " + folder + "\r\n----------\r\n";
  report += "Status:     Type:    File name and size\r\n";
  int files = 0;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !lstrcmpiA(fd.cFileName, "IMS.REP")) continue;
      std::string name = fd.cFileName, base = name, ext = "   ";
      size_t dot = name.rfind('.');
      if (dot != std::string::npos) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
      }
      for (char& c : ext) c = char(toupper(c));
      ext.resize(3, ' ');
      base.resize(8, ' ');
      char row[160];
      // Status and type text, 8 name characters, " EXT ", then size, date and time columns.
      std::snprintf(row, sizeof row, "Clean      OK %-16s%s %s %10lu  01-02-1996  12:00\r\n", "", base.c_str(),
                    ext.c_str(), static_cast<unsigned long>(fd.nFileSizeLow));
      report += row;
      ++files;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  char tail[200];
  std::snprintf(tail, sizeof tail,
                "Processing completed successfully on disk C: (1 directories checked)\r\n%d files were read and checked\r\n",
                files);
  report += tail;
  HANDLE out = CreateFileA((folder + "\\IMS.REP").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  DWORD put = 0;
  WriteFile(out, report.data(), DWORD(report.size()), &put, nullptr);
  CloseHandle(out);
  return 0;
}
