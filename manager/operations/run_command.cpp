// run_command.cpp -- binding the engines, the runner protocol and its wait, and the list file.
#include "manager/operations/run_command.h"

#include <cstdio>
#include <cstring>

#include "engines/common/engine_api.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/core/engine_text.h"
#include "manager/operations/operations.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/lists.h"
#include "shared/wildcard.h"

namespace {

HWND Owner() { return ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow; }
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A library of the program directory, bound for one call.
template <typename Entry>
HMODULE Bind(const char* file, const char* export_name, Entry* entry) {
  // The path names the program directory's copy, so LoadLibraryA does not go through its search
  // order for a bare file name.
  std::string path = ops::ProgramDirectory() + "\\" + file;
  HMODULE lib = LoadLibraryA(path.c_str());
  if (!lib) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_CANT_LOAD_LIBRARY, file, MB_ICONEXCLAMATION | MB_TASKMODAL);
    return nullptr;
  }
  *entry = FindEngineExport<Entry>(lib, export_name);
  if (!*entry) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_CANT_FIND_FUNCTION, file, MB_ICONEXCLAMATION | MB_TASKMODAL);
    // Callers free the library only when they get a handle back, so this failure path has to
    // release it itself.
    FreeLibrary(lib);
    return nullptr;
  }
  return lib;
}

// The runner's wait, pumping messages: until the runner has ended. "cmndargs" gone alone
// says nothing while the runner still runs (someone else may have taken it away); a runner
// that ended and left it behind never ran the command. A quit message is kept and posted
// again once the wait is over.
bool WaitForRunner(HANDLE process, const std::string& cmndargs, DWORD first_wait_ms) {
  // This first wait only sleeps; messages are not pumped until the loop below starts.
  WaitMilliseconds(first_wait_ms);
  bool quit = false;
  WPARAM quit_code = 0;
  while (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
    // Wakes when the runner ends, when a message arrives, or after 250 ms. The reason does not
    // matter, because the loop condition tests the process again each time.
    MsgWaitForMultipleObjects(1, &process, FALSE, 250, QS_ALLINPUT);
    MSG msg;
    // After a quit message nothing more is taken from the queue; the outer loop just goes on
    // waiting for the runner.
    while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quit_code = msg.wParam;
        break;
      }
      if (!AccelFilter(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  bool ran = true;
  // Tested only after the runner has ended, so a file still here was not picked up. It is wiped
  // and deleted before the message box, which can stay open for long.
  if (Exists(cmndargs)) {
    ops::RemoveCommandFile(cmndargs);
    MsgBoxIdFormat(Owner(), IDS_ARCHIVE_NOT_CREATED, cmndargs.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    ran = false;
  }
  // Posted with the original exit code, so the message loop further out ends as it would have
  // without this wait.
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return ran;
}

std::string CommandFilePath() {
  // "C:\WORK" gives "C:\WORK\cmndargs" and "C:\" gives "C:\cmndargs". An empty work directory
  // gives "\cmndargs", the root of the current drive.
  std::string work = ops::WorkDirectory();
  return work + (!work.empty() && work.back() == '\\' ? "" : "\\") + "cmndargs";
}

}  // namespace

// Sleeps in 1 ms steps without pumping messages; 0 returns at once. When the tick counter wraps,
// now drops below start and the wait ends early instead of running on for a very long time.
int WaitMilliseconds(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD now = GetTickCount();
    if (now < start || now - start >= ms) break;
    Sleep(1);
  }
  return 1;
}

// Returns -1 when the library or its export could not be bound, after Bind's message, and
// otherwise the engine's own result. RunChecked relies on that: -1 means not run, 0 means done.
int CallUnzipEngine(const char* text) {
  UnzipEntry entry = nullptr;
  HMODULE lib = Bind("TK53NTI1.DLL", "unzip", &entry);
  if (!lib) return -1;
  // The engine is told the folder it extracts into as a full path: the one the operation
  // made current, and that stays current while the engine pumps messages.
  std::string command = mgr::WithExtractionFolder(text, ops::CurrentDirectoryText());
  int r;
  {
    DirectoryPin pin;
    r = static_cast<int>(entry(ActiveArchiveWindow, command.c_str(), EngineCallerConstant));
  }
  // WithExtractionFolder made a second copy of the command, which may hold a password. RunChecked
  // wipes only its own text, so this copy is cleared here.
  ops::Wipe(&command);
  FreeLibrary(lib);
  return r;
}

// Same binding and -1 rule as CallUnzipEngine, but RunChecked takes 1 as this engine's success,
// not 0.
int CallZipEngine(const char* text) {
  ZipEntry entry = nullptr;
  HMODULE lib = Bind("TK53NTI2.DLL", "zip", &entry);
  if (!lib) return -1;
  int r;
  {
    DirectoryPin pin;
    r = static_cast<int>(entry(ActiveArchiveWindow, text, EngineCallerConstant, ShortNamesView));
  }
  FreeLibrary(lib);
  return r;
}

// Hands the command over through the file "cmndargs" in the work directory, starts the runner and
// waits for it to end. True means the runner ended and the file was gone, not that the command
// succeeded; that is what exit_code tells. It is set only once the process has started. Failures
// after the file is created remove it again.
bool RunDosCommand(const char* command, const char* runner_switch, bool background, DWORD first_wait_ms,
                   DWORD* exit_code) {
  std::string work = ops::WorkDirectory();
  std::string cmndargs = CommandFilePath();
  HANDLE f = CreateFileA(cmndargs.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    MsgBoxIdFormat(Owner(), IDS_ARCHIVE_NOT_CREATED, cmndargs.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  DWORD written = 0;
  DWORD length = static_cast<DWORD>(std::strlen(command));
  BOOL wrote = WriteFile(f, command, length, &written, nullptr) && written == length;
  // Must come before RemoveCommandFile: the file is open with no sharing, so a second open would
  // fail and its bytes would not be overwritten.
  CloseHandle(f);
  if (!wrote) {
    ops::RemoveCommandFile(cmndargs);
    MsgBoxIdFormat(Owner(), IDS_ARCHIVE_NOT_CREATED, cmndargs.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  std::string runner, dos_work;
  {
    SettingsLock s;
    if (s) runner = s->RunnerPath;
  }
  if (!ops::DosPath(Owner(), work, &dos_work)) {
    ops::RemoveCommandFile(cmndargs);
    return false;
  }
  std::string line = mgr::RunnerLine(runner, dos_work, runner_switch ? runner_switch : "", background);
  // Set before CreateProcessA because the runner gets a copy of this process's environment at its
  // start. The variable is removed again on the failure path and after the wait.
  SetEnvironmentVariableA("TKWORK", ops::CurrentDirectoryText().c_str());
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(background ? SW_SHOWMINIMIZED : SW_SHOW);
  PROCESS_INFORMATION pi = {};
  // CreateProcessA takes the command line as a writable buffer, hence a copy that is not const.
  std::string mutable_line = line;
  if (!CreateProcessA(nullptr, &mutable_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ops::RemoveCommandFile(cmndargs);
    SetEnvironmentVariableA("TKWORK", nullptr);
    MsgBoxIdFormat(Owner(), IDS_RUNNER_MISSING, runner.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  CloseHandle(pi.hThread);
  bool ran;
  {
    DirectoryPin pin;
    ran = WaitForRunner(pi.hProcess, cmndargs, first_wait_ms);
  }
  DWORD code = 0;
  // An exit code that cannot be read becomes ~0u, which is not 0, so RunChecked reports a failure.
  if (exit_code) *exit_code = GetExitCodeProcess(pi.hProcess, &code) ? code : ~0u;
  CloseHandle(pi.hProcess);
  SetEnvironmentVariableA("TKWORK", nullptr);
  return ran;
}

// While an operation runs, "cmndargs" may be its own command waiting for the runner, so it is left
// alone then.
void RemoveLeftoverCommandFile() {
  if (ops::OperationRunning()) return;
  std::string cmndargs = CommandFilePath();
  if (Exists(cmndargs)) ops::RemoveCommandFile(cmndargs);
}

bool WriteListFile(HWND owner, const std::vector<std::string>& names) {
  std::string path = mgr::ListFilePath(ops::WorkDirectory());
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    MsgBoxIdFormat(owner ? owner : Owner(), IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  std::string text = mgr::ListFileText(names);
  DWORD written = 0;
  BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(f);
  if (!ok) {
    MsgBoxIdFormat(owner ? owner : Owner(), IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  return true;
}

// Returns the number of names written, or 0 when there is no slot, no focused list, no selection
// or no file. Lines that SelectionListName turns down are left out of the count.
int WriteSelectionListFile() {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot || !slot->LastFocusedList) return 0;
  HWND list = slot->LastFocusedList;
  std::vector<std::string> lines = SelectedLines(list);
  if (lines.empty()) return 0;
  bool directory_list = list == slot->DirectoryList;
  std::vector<std::string> names;
  for (const std::string& l : lines) {
    std::string n;
    if (mgr::SelectionListName(l, directory_list, ShortNamesView != 0, (SwitchFlags & mgr::kSwStoreFullPaths) != 0,
                               slot->CurrentDirectory, &n))
      names.push_back(n);
  }
  if (!WriteListFile(ActiveArchiveWindow, names)) return 0;
  return static_cast<int>(names.size());
}

namespace ops {

// A refused scope returns before touching anything, so the shared buffers of the operation already
// running keep their contents. running_ then stays empty, which the destructor checks.
OperationScope::OperationScope() {
  if (opguard::RefusedWhileRunning(ActiveArchiveWindow)) return;
  running_.emplace();
  std::memset(PathBuf, 0, sizeof PathBuf);
  std::memset(SavedDirectory, 0, sizeof SavedDirectory);
  std::memset(SelectionIndexes, 0, sizeof SelectionIndexes);
  GetCurrentDirectoryA(sizeof saved_, saved_);
  lstrcpynA(SavedDirectory, saved_, sizeof SavedDirectory);
  // From here to the end the operation owns the process's directory: an activation or a
  // drive change meanwhile is carried out when it ends.
  HoldCurrentDirectory();
}

OperationScope::~OperationScope() {
  // A refused scope never held the directory, so it must neither restore nor release it.
  if (!running_) return;
  // SavedDirectory is the operation's own (an Express pick moves where it ends); nothing
  // else writes it any more. The scope's copy stands in when it was emptied.
  const char* back = SavedDirectory[0] ? SavedDirectory : saved_;
  if (back[0]) SetCurrentDir(back);
  ReleaseCurrentDirectory();
}

bool OperationRunning() { return opguard::Running(); }

void RemoveCommandFile(const std::string& path) {
  // It may carry a password: its bytes are overwritten before the name goes.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Opened without truncating, so the zeros go over the existing bytes. If the open fails, the
  // file is still deleted below.
  if (f != INVALID_HANDLE_VALUE) {
    DWORD high = 0, size = GetFileSize(f, &high);
    if (size != INVALID_FILE_SIZE && high == 0) {
      // Zeros go out in blocks of at most 65536 bytes: a file of 150000 bytes takes 65536, 65536
      // and 18928. An empty file skips the loop.
      std::vector<char> zeros(size < 65536 ? size : 65536, 0);
      for (DWORD left = size; left > 0;) {
        DWORD n = left < zeros.size() ? left : static_cast<DWORD>(zeros.size()), written = 0;
        if (!WriteFile(f, zeros.data(), n, &written, nullptr) || written != n) break;
        left -= n;
      }
      // Without the flush, the zeros could still be in the cache when the file is deleted and
      // never reach the disk.
      FlushFileBuffers(f);
    }
    CloseHandle(f);
  }
  DeleteFileA(path.c_str());
}

// Gives an empty string when the settings cannot be locked; ProgramDirectory does the same.
std::string WorkDirectory() {
  SettingsLock s;
  return s ? std::string(s->WorkDir) : std::string();
}
std::string ProgramDirectory() {
  SettingsLock s;
  return s ? std::string(s->ProgramDir) : std::string();
}

// Prefers the short form, provided it has no space. Callers may pass the same string as path and
// out, as Context does: out is written only on success, so the message still shows the original
// path.
bool DosPath(HWND owner, const std::string& path, std::string* out) {
  char buf[272] = "";
  if (GetShortPath(buf, path.c_str()) && !std::strchr(buf, ' ')) {
    *out = buf;
    return true;
  }
  // With no usable short form, the path itself will do if it stays one argument and does not begin
  // with a character special to the command line. "C:\My Files" is refused here for its space.
  if (!path.empty() && path.find(' ') == std::string::npos && path[0] != '-' && path[0] != '@' && path[0] != '!') {
    *out = path;
    return true;
  }
  MsgBoxIdFormat(owner ? owner : Owner(), IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

// With dos set, both directories must have a DOS form, or it returns false after DosPath's message
// with the two directory fields not filled in.
bool Context(HWND owner, bool dos, mgr::CommandContext* out) {
  out->flags = SwitchFlags;
  out->view_progress = ViewArchiveProgress != 0;
  out->pkzip_is_old = PkzipIsOld != 0;
  std::string program = ProgramDirectory(), work = WorkDirectory();
  while (!program.empty() && program.back() == '\\') program.pop_back();
  while (!work.empty() && work.back() == '\\') work.pop_back();
  if (dos && (!DosPath(owner, program, &program) || !DosPath(owner, work, &work))) return false;
  out->program_dir = program;
  out->work_dir = work;
  return true;
}

int ShowFilled(HWND owner, UINT id, const std::string& a, const std::string& b, UINT flags) {
  std::string format = LoadStringText(id);
  // Room for the format, both texts and the final zero. The format may use %s at most twice, for a
  // and then b.
  std::vector<char> text(format.size() + a.size() + b.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), a.c_str(), b.c_str());
  return ShowMessageBox(owner, text.data(), ProgramCaption, flags);
}

void Wipe(std::string* s) {
  if (!s) return;
  // Writing through a volatile pointer keeps the compiler from dropping these stores as useless
  // just before the clear.
  volatile char* p = s->empty() ? nullptr : &(*s)[0];
  for (size_t i = 0; p && i < s->size(); ++i) p[i] = 0;
  s->clear();
}

// Asks again until the password fits a DOS line or the dialog is cancelled. PasswordText is
// cleared on both ways out of the dialog, so the caller's string holds the copy to wipe.
bool AskForPassword(HWND owner, std::string* password) {
  for (;;) {
    LRESULT r = AskPassword(owner);
    if (r != 1 || DialogCancelled) {
      ClearPasswordText();
      return false;
    }
    *password = PasswordText;
    ClearPasswordText();
    if (mgr::PasswordFitsDosLine(*password)) return true;
    Wipe(password);
    MsgBoxId(owner, IDS_PASSWORD_NOT_DOS);
  }
}

// True also for a command that ran and failed; callers that need the difference use RunChecked.
bool Run(mgr::BuiltCommand* c) { return RunChecked(c) != Outcome::kNotRun; }

// Brings three result conventions together: the unzip engine succeeds with 0, the zip engine with
// 1, the runner with exit code 0.
Outcome RunChecked(mgr::BuiltCommand* c) {
  Outcome o = Outcome::kFailed;
  int r = 0;
  DWORD code = 0;
  switch (c->backend) {
    case mgr::Backend::kUnzipEngine:
      r = CallUnzipEngine(c->text.c_str());
      o = r == -1 ? Outcome::kNotRun : r == 0 ? Outcome::kDone : Outcome::kFailed;
      break;
    case mgr::Backend::kZipEngine:
      r = CallZipEngine(c->text.c_str());
      o = r == -1 ? Outcome::kNotRun : r == 1 ? Outcome::kDone : Outcome::kFailed;
      break;
    case mgr::Backend::kRunner:
      if (!RunDosCommand(c->text.c_str(), c->runner_switch.c_str(), c->background, mgr::kRunnerFirstWaitMs, &code))
        o = Outcome::kNotRun;
      else
        o = code == 0 ? Outcome::kDone : Outcome::kFailed;
      break;
  }
  // The text may hold a password, so it is wiped whatever the outcome; the same BuiltCommand
  // cannot be run a second time.
  Wipe(&c->text);
  return o;
}

ArchiveWindowSlot* ActiveSlot() { return ActiveArchiveWindow ? SlotOf(ActiveArchiveWindow) : nullptr; }
// Gives 0 for a null window, which callers cannot tell from a stored 0.
int WindowLong(HWND w, int offset) { return w ? static_cast<int>(GetWindowLongA(w, offset)) : 0; }
// The slot's index in the WindowSlots array, by pointer difference; -1 without an array or a slot.
int SlotNumber(ArchiveWindowSlot* slot) { return WindowSlots && slot ? static_cast<int>(slot - WindowSlots) : -1; }

Kind KindByName(const std::string& path) {
  if (MatchWildcard(path.c_str(), "*.ZIP")) return Kind::kZip;
  if (MatchWildcard(path.c_str(), "*.ARJ")) return Kind::kArj;
  // The name decides first, so only an .EXE is opened to look for zip data; one without any is
  // kNone.
  if (MatchWildcard(path.c_str(), "*.EXE") && HoldsZipData(path)) return Kind::kZip;
  return Kind::kNone;
}

bool HoldsZipData(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  int zip = FindZipStart(f);
  CloseHandle(f);
  return zip != 0;
}

std::string CurrentDirectoryText() {
  char cwd[MAX_PATH + 1] = "";
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  // When the buffer is too small, GetCurrentDirectoryA returns the size it needs, so n at or above
  // the buffer size counts as failure and gives an empty string.
  return n > 0 && n < sizeof cwd ? std::string(cwd) : std::string();
}

bool EnterFolderOf(const std::string& path) {
  // A bare name has no folder to enter, so the current directory stays and this counts as success.
  if (path.find('\\') == std::string::npos) return true;
  return SetCurrentDir(mgr::FolderOf(path).c_str()) == 0;
}

}  // namespace ops
