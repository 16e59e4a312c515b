// user_programs.cpp -- the Applications and Macros items: each starts the program the user set
// up for it, in the active window's directory, normally or minimised.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/frame/commands.h"
#include "manager/frame/core/frame_rules.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"

namespace {

// Starts the numbered Application and Macro items from the settings file. The two menu handlers
// turn a command id into an item number, and RunItem reads that item's program, arguments and
// minimise flag using the section and key names held here. It then picks the active window's
// directory, sets it for the child process and starts the line with CreateProcess, falling back to
// WinExec.
struct ItemKeys {
  const char* program_section;
  const char* program_prefix;
  const char* command_section;
  const char* command_prefix;
  size_t saved_env_max;
};
// Item 3 reads App3 from [App Name] for the program, then App3 and RunMin3 from [App Cmnd].
constexpr ItemKeys kApplication = {"App Name", "App", "App Cmnd", "App", 255};
constexpr ItemKeys kMacro = {"Archiver Name", "Macro", "Macro Command", "Macro", 259};

std::string ShortIfExists(const std::string& path) {
  char shortened[260];
  // Arguments pass through here too, so text that names no existing file is returned unchanged.
  if (!path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && GetShortPath(shortened, path.c_str()))
    return shortened;
  return path;
}

std::string WorkingDirectory() {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) {
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    return cwd;
  }
  char remembered[kPathField] = "";
  // The directory remembered for the window's current drive comes before the slot's own path. The
  // result can be empty, which RunItem handles.
  if (slot->CurrentDirectory[0] && GetDriveDir(ActiveArchiveWindow, slot->CurrentDirectory[0], remembered) && remembered[0])
    return remembered;
  return slot->CurrentDirectory;
}

// Started in the window's folder whatever the process stands in; false when the system
// would not start it so (WinExec then tries, as a DOS batch file may need).
bool StartIn(const std::string& line, int show, const std::string& dir) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi = {};
  // CreateProcess takes a writable command line, so it gets a private copy with its own
  // terminator.
  std::vector<char> command(line.begin(), line.end());
  command.push_back(0);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return false;
  // Closing the handles does not end the program; nothing here waits for it.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

int RunItem(int n, const ItemKeys& keys) {
  std::string ini = IniFilePath();
  ProfileIni profile(ini);
  char key[24];
  std::snprintf(key, sizeof key, "%s%d", keys.program_prefix, n);
  std::string program = ShortIfExists(profile.Get(keys.program_section, key, "", 259));
  std::snprintf(key, sizeof key, "%s%d", keys.command_prefix, n);
  std::string arguments = ShortIfExists(profile.Get(keys.command_section, key, "", 259));
  std::snprintf(key, sizeof key, "RunMin%d", n);
  // Any non-empty value starts the program minimised, even 0.
  int show = profile.Get(keys.command_section, key, "", 259).empty() ? SW_SHOW : SW_SHOWMINIMIZED;

  // The program stays one argument whatever its name holds.
  std::optional<std::string> line = mgr::UserCommandLine(program, arguments);
  if (!line) return 1;

  std::string dir = WorkingDirectory();
  if (dir.empty()) {
    WinExec(line->c_str(), show);
    return 1;
  }
  // Windows keeps each drive's current directory in a variable such as =C:, which child processes
  // inherit. For c:\work the name becomes =C:, with the letter raised to upper case.
  char var[4] = {'=', dir[0], ':', 0};
  if (var[1] >= 'a' && var[1] <= 'z') var[1] = static_cast<char>(var[1] - 'a' + 'A');
  char saved[264] = "";
  DWORD had = GetEnvironmentVariableA(var, saved, static_cast<DWORD>(keys.saved_env_max + 1));
  if (had > keys.saved_env_max) saved[keys.saved_env_max] = 0;
  SetEnvironmentVariableA(var, dir.c_str());
  if (!StartIn(*line, show, dir)) WinExec(line->c_str(), show);
  // The child received its own copy of the environment when it started, so the manager's value can
  // go back at once. If there was none, null removes the variable.
  SetEnvironmentVariableA(var, had ? saved : nullptr);
  return 1;
}

}  // namespace

LRESULT RunApplicationItem(HWND, UINT, WPARAM wparam, LPARAM) {
  UINT id = LOWORD(wparam);
  if (id < CMD_FIRST_APP || id > CMD_LAST_APP) return 0;
  // Subtracting one less than the first id makes the first command item 1.
  return RunItem(static_cast<int>(id) - (CMD_FIRST_APP - 1), kApplication);
}

LRESULT RunMacroItem(HWND, UINT, WPARAM wparam, LPARAM) {
  UINT id = LOWORD(wparam);
  if (id < CMD_FIRST_MACRO || id > CMD_LAST_MACRO) return 0;
  return RunItem(static_cast<int>(id) - (CMD_FIRST_MACRO - 1), kMacro);
}
