// recorder.cpp -- stand-in for the programs the user sets up to be started (applications,
// macros, the mail program): it journals its own program path, its command line, its current
// directory and the show state it was given, and ends.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  char self[MAX_PATH] = "", cwd[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  GetCurrentDirectoryA(sizeof cwd, cwd);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  GetStartupInfoA(&si);
  int given = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : show;
  standin::Journal("recorder", std::string("program=[") + self + "] line=[" + GetCommandLineA() + "] cwd=[" + cwd +
                                   "] show=" + std::to_string(given));
  return 0;
}
