// ims.cpp -- the IMS.EXE stand-in: "IMS /P<folder>", "IMS <file>.VSC" (the folder its
// [ScanOptions] szScanItem names) or the current folder: lists the folder's files into "IMS.REP"
// there, in the report layout the link library rewrites, and journals its command line and
// current folder (TK_JOURNAL). A file that holds the test signature "TK-IMS-TEST-SIGNATURE" is
// reported infected.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "standins/common/journal.h"

namespace {

bool Infected(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char piece[4096];
  DWORD got = 0;
  while (ReadFile(f, piece, sizeof piece, &got, nullptr) && got) bytes.append(piece, got);
  CloseHandle(f);
  return bytes.find("TK-IMS-TEST-SIGNATURE") != std::string::npos;
}

}  // namespace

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
  const char* vsc = std::strstr(line, ".VSC");
  if (!p && vsc) {
    // The settings file is the last word before ".VSC": from the blank (or quote) before it.
    const char* start = vsc;
    while (start > line && start[-1] != ' ' && start[-1] != '"') --start;
    std::string file(start, vsc + 4);
    char item[MAX_PATH] = "";
    GetPrivateProfileStringA("ScanOptions", "szScanItem", "", item, sizeof item, file.c_str());
    if (item[0]) folder = item;
  }
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();

  std::string report = "Mirrane IMS\r\nIntegrity Master (tm) stand-in\r\nCopyright Mirrane Software\r\n";
  report += "Scanning " + folder + "\r\n----------\r\n";
  report += "Status:     Type:    File name and size\r\n";
  int files = 0, infections = 0;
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
      bool infected = Infected(folder + "\\" + name);
      infections += infected ? 1 : 0;
      char row[160];
      // Eight blanks, the status and type (20), two blanks, 8 name characters, " EXT ", then
      // the size, date and time where the link library takes its columns from: the size 15
      // characters after the blank before the type, the time ending 45 after it.
      std::snprintf(row, sizeof row, "        %-20s  %s %s           %10lu  01-02-1996 12:00:00\r\n",
                    infected ? "INFECTED   TK.Test" : "Clean      OK", base.c_str(), ext.c_str(),
                    static_cast<unsigned long>(fd.nFileSizeLow));
      report += row;
      ++files;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  char tail[300];
  std::snprintf(tail, sizeof tail,
                "Processing completed successfully on disk C: (1 directories checked)\r\n"
                "%s%d files were read and checked\r\n",
                infections ? (std::to_string(infections) + " infected file(s) found!\r\n").c_str() : "", files);
  report += tail;
  HANDLE out = CreateFileA((folder + "\\IMS.REP").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  DWORD put = 0;
  WriteFile(out, report.data(), DWORD(report.size()), &put, nullptr);
  CloseHandle(out);
  return 0;
}
