// run_command.h -- the one way the operations run a command: an engine bound for one call, or
// a DOS line through "cmndargs" and the runner; the list file and the window refresh around it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/common/operation_guard.h"
#include "manager/operations/core/command_rules.h"

struct ArchiveWindowSlot;

// The engine's result, or -1 after 3057 / 3058 (nothing ran).
int CallUnzipEngine(const char* text);
int CallZipEngine(const char* text);
// Writes "cmndargs", starts the runner and waits until it has ended: first_wait_ms before the
// first look, then pumping messages. False when "cmndargs" could not be written, the runner did
// not start, or it ended and left "cmndargs" behind (with a message; "cmndargs" is gone either
// way). exit_code, when given, receives the runner's exit code, which is the DOS program's.
bool RunDosCommand(const char* command, const char* runner_switch, bool background,
                   DWORD first_wait_ms = mgr::kRunnerFirstWaitMs, DWORD* exit_code = nullptr);
// A "cmndargs" that a run which never finished left in the work directory, overwritten and
// removed; nothing while an operation runs.
void RemoveLeftoverCommandFile();
// The selected lines of the active window's focused list into "tk5files"; the count written.
int WriteSelectionListFile();
// One name a line into "tk5files"; false after message 3006.
bool WriteListFile(HWND owner, const std::vector<std::string>& names);
int WaitMilliseconds(DWORD ms);

namespace ops {

// One operation at a time: "tk5files", "cmndargs" and "TKWORK" are shared. The scope refuses
// while another runs (it says so; ok() false, and the caller stops), saves the current
// directory into SavedDirectory (which belongs to the operations alone), holds it for the
// operation (HoldCurrentDirectory) and makes SavedDirectory current again at its end.
class OperationScope {
 public:
  OperationScope();
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
  bool ok() const { return running_.has_value(); }

 private:
  std::optional<opguard::RunningScope> running_;
  char saved_[MAX_PATH + 1] = "";
};
bool OperationRunning();
// Overwrites a file's bytes, then deletes it: "cmndargs" may carry a password.
void RemoveCommandFile(const std::string& path);

// The settings a command reads; for a DOS line the directories in their 8.3 forms. False
// (with a message) when a directory has no short form a DOS line can carry.
bool Context(HWND owner, bool dos, mgr::CommandContext* out);
// A path as a DOS line may carry it: its 8.3 form; false after a message when none exists and
// the path holds a blank or would read as a switch.
bool DosPath(HWND owner, const std::string& path, std::string* out);
// Runs a built command on its back end; then wipes its text. False when nothing ran.
bool Run(mgr::BuiltCommand* command);
// The same, telling how it ended: not run (a message said why), failed, or done clean: the
// unzip engine's 0, the zip engine's 1, or the DOS program's exit code 0.
enum class Outcome { kNotRun, kFailed, kDone };
Outcome RunChecked(mgr::BuiltCommand* command);
// A string-table format with up to two texts filled in, shown with the exclamation icon (or
// the icon and buttons of flags); the button pressed.
int ShowFilled(HWND owner, UINT id, const std::string& a, const std::string& b = "", UINT flags = MB_ICONEXCLAMATION);
// Asks for the password; false on Cancel. The copy is wiped by the caller through Wipe.
bool AskForPassword(HWND owner, std::string* password);
void Wipe(std::string* s);

// The active window's slot, its list kind and window data.
ArchiveWindowSlot* ActiveSlot();
int WindowLong(HWND archive_window, int offset);
int SlotNumber(ArchiveWindowSlot* slot);
std::string WorkDirectory();
std::string ProgramDirectory();
// The process's current directory whole; empty when it cannot be read.
std::string CurrentDirectoryText();

// An archive by its name: "*.ZIP", "*.ARJ", or an "*.EXE" in which a ZIP archive begins.
enum class Kind { kNone, kZip, kArj };
Kind KindByName(const std::string& path);
// The file opens and the ZIP reader finds an archive in it.
bool HoldsZipData(const std::string& path);
// Makes the folder of a path current ("C:" becomes "C:\\"); a bare name changes nothing.
// False when the folder cannot be made current.
bool EnterFolderOf(const std::string& path);

}  // namespace ops
