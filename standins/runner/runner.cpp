// runner.cpp -- stand-in for the runner "tkkbdtrp.exe": tkkbdtrp <work directory> [-T|-V] [-B].
// It reads the DOS command line from "cmndargs" in the work directory, runs it with the
// directory named by TKWORK current (minimised for -B), waits for it, and overwrites and
// deletes "cmndargs" when it has ended, whatever happened. It journals what it was given, passwords masked.
// TK_RUNNER_FAULT=die makes it end at once without deleting "cmndargs" (a runner that died);
// TK_RUNNER_FAULT=slow makes it wait 2.5 s first (a long DOS program).
#include <windows.h>

#include <string>

#include "standins/common/journal.h"
#include "standins/common/mask.h"

namespace {

std::string Env(const char* name) {
  char v[MAX_PATH] = "";
  GetEnvironmentVariableA(name, v, sizeof v);
  return v;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR tail, int show) {
  std::string args = tail ? tail : "";
  std::string dir = args.substr(0, args.find(' '));
  if (!dir.empty() && dir.front() == '"') dir = args.substr(1, args.find('"', 1) - 1);
  std::string rest = args.substr(dir.size());
  const bool background = rest.find(" -B") != std::string::npos;
  std::string cmndargs = dir + "\\cmndargs";
  std::string command;
  HANDLE f = CreateFileA(cmndargs.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    char buf[4096];
    DWORD got = 0;
    if (ReadFile(f, buf, sizeof buf, &got, nullptr)) command.assign(buf, got);
    CloseHandle(f);
  }
  const std::string work = Env("TKWORK");
  standin::Journal("tkkbdtrp", "args=[" + args + "] cmndargs=[" + standin::MaskPasswords(command) + "] TKWORK=[" +
                                   work + "] show=[" + std::to_string(show) + "]");
  if (Env("TK_RUNNER_FAULT") == "die") return 3;
  if (Env("TK_RUNNER_FAULT") == "slow") Sleep(2500);
  DWORD code = 0;
  if (!command.empty()) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(background ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    PROCESS_INFORMATION pi = {};
    std::string line = command;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, work.empty() ? nullptr : work.c_str(),
                       &si, &pi)) {
      WaitForSingleObject(pi.hProcess, INFINITE);
      GetExitCodeProcess(pi.hProcess, &code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    } else {
      code = 9009;
      standin::Journal("tkkbdtrp", "could not start the command");
    }
  }
  // The line may carry a password: its bytes go before its name does.
  HANDLE w = CreateFileA(cmndargs.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (w != INVALID_HANDLE_VALUE) {
    std::string zeros(command.size(), '\0');
    DWORD n = 0;
    WriteFile(w, zeros.data(), static_cast<DWORD>(zeros.size()), &n, nullptr);
    FlushFileBuffers(w);
    CloseHandle(w);
  }
  DeleteFileA(cmndargs.c_str());
  return static_cast<int>(code);
}
