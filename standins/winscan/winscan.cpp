// winscan.cpp -- the SCANWIN.EXE stand-in, a Windows virus scanner: started with no argument
// it scans the folder it was started in, with "<drive>:" that drive. It journals what it was
// given, its folder and the files it found there, and ends.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR tail, int show) {
  std::string target = tail ? tail : "";
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string pattern = target.empty() ? "*.*" : target + "\\*.*";
  std::string files;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files += std::string(files.empty() ? "" : ",") + fd.cFileName;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  standin::Journal("scanwin", "target [" + target + "] folder [" + cwd + "] files [" + files + "] show [" +
                                  std::to_string(show) + "]");
  return 0;
}
