// runner.cpp -- stand-in for the runner "tkkbdtrp.exe" that the manager starts for outside DOS
// programs: tkkbdtrp <work directory> [-B|-T|-V]. It records the command it was given and ends
// the run by deleting "cmndargs", which the manager waits on. The DOS programs themselves do
// not exist here.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR tail, int) {
  std::string args = tail ? tail : "";
  std::string dir = args.substr(0, args.find(' '));
  if (!dir.empty() && dir.front() == '"') dir = args.substr(1, args.find('"', 1) - 1);
  std::string cmndargs = dir + "\\cmndargs";
  std::string command;
  HANDLE f = CreateFileA(cmndargs.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    char buf[4096];
    DWORD got = 0;
    if (ReadFile(f, buf, sizeof buf, &got, nullptr)) command.assign(buf, got);
    CloseHandle(f);
  }
  char cwd[MAX_PATH] = "", work[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  GetEnvironmentVariableA("TKWORK", work, sizeof work);
  standin::Journal("tkkbdtrp", "args=[" + args + "] cmndargs=[" + command + "] TKWORK=[" + work + "] cwd=[" + cwd + "]");
  DeleteFileA(cmndargs.c_str());
  return 0;
}
