// virus_scan.cpp -- the Scan commands: a drive, the window's directory, or an archive's members
// extracted into the work directory, handed to the scanner of the settings. A Windows scanner
// is started and not waited for; a DOS one runs through the runner with " -V". An archive's
// members come out into a scan folder of their own, emptied first. A scan that cannot run, or
// whose extraction failed, says that nothing was scanned.
#include <string>
#include <vector>

#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/manager_state.h"
#include "manager/operations/core/convert_rules.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "shared/wildcard.h"

namespace {

constexpr DWORD kScanDriveHelp = 7034;

bool IsFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ProgramFound(const std::string& program) {
  if (program.empty()) return false;
  if (IsFile(program)) return true;
  char found[MAX_PATH] = "";
  DWORD n = SearchPathA(nullptr, program.c_str(), ".EXE", sizeof found, found, nullptr);
  return n > 0 && n < sizeof found;
}

std::string WithoutSlash(std::string dir) {
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
  return dir;
}

// The scanner of the settings, or "" after telling the user that nothing will be scanned.
std::string ReadyScanner(HWND owner) {
  std::string scanner;
  {
    SettingsLock s;
    if (s) scanner = s->VirusDetector;
  }
  if (!mgr::ScannerConfigured(scanner)) {
    MsgBoxId(owner, IDS_SCAN_NO_SCANNER);
    return "";
  }
  if (!ProgramFound(mgr::ScannerProgram(scanner, IsFile))) {
    MsgBoxIdFormat(owner, IDS_SCAN_SCANNER_MISSING, scanner.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return "";
  }
  return scanner;
}

// WinEnv is read anew at every scan.
bool WindowsScanner() {
  char value[264] = "";
  GetPrivateProfileStringA("Utilities", "WinEnv", "", value, 261, IniFilePath().c_str());
  return mgr::IsWindowsScanner(value);
}

// A Windows scanner, started in the current directory, shown and not waited for.
void StartWindowsScanner(HWND owner, const std::string& line, const std::string& scanner) {
  if (WinExec(line.c_str(), SW_SHOW) <= 31)
    MsgBoxIdFormat(owner, IDS_SCAN_NOT_STARTED, scanner.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// A DOS scan of a folder: "<scanner> <folder>\*.*", the folder in its DOS form.
void RunDosScan(HWND owner, const std::string& scanner, const std::string& folder) {
  std::string dos;
  if (!ops::DosPath(owner, WithoutSlash(folder), &dos)) return;
  RunDosCommand(mgr::DirectoryScanLine(scanner, dos).c_str(), " -V", false);
}

bool HoldsFiles(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    const std::string n = fd.cFileName;
    if (n == "." || n == "..") continue;
    found = !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || HoldsFiles(folder + "\\" + n);
  } while (!found && FindNextFileA(h, &fd));
  FindClose(h);
  return found;
}

// The scan folder, emptied of an earlier scan and made current; "" after a message.
std::string EmptyScanFolder(HWND owner) {
  std::string work = WithoutSlash(ops::WorkDirectory());
  std::string folder = work + "\\" + mgr::kScanFolder;
  SetCurrentDir(work.c_str());
  if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteTree(folder.c_str());
  CreateDirectoryA(folder.c_str(), nullptr);
  if (SetCurrentDir(folder.c_str()) != 0 || HoldsFiles(folder)) {
    MsgBoxIdFormat(owner, IDS_SCAN_FOLDER_BUSY, folder.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return "";
  }
  return folder;
}

int ScanDriveForVirus(HWND dialog) {
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  HWND owner = ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow;
  std::string scanner = ReadyScanner(owner);
  if (scanner.empty()) return 1;
  std::string typed = DialogItemText(dialog, IDC_SCAN_DRIVE_LETTER, 1);
  char letter = typed.empty() ? ops::WorkDirectory().c_str()[0] : typed[0];
  const bool windows = WindowsScanner();
  char root[4] = {letter, ':', '\\', 0};
  SetCurrentDir(root);
  std::string line = mgr::DriveScanLine(scanner, letter);
  if (windows)
    StartWindowsScanner(owner, line, scanner);
  else
    RunDosCommand(line.c_str(), " -V", false, mgr::kDriveScanFirstWaitMs);
  return 1;
}

INT_PTR CALLBACK ScanDrvDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, kScanDriveHelp)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: BeginDialog(dialog, true); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          ScanDriveForVirus(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: CancelDialog(dialog); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT ScanArchiveForVirus(HWND, UINT, WPARAM, LPARAM) {
  if (!ActiveArchiveWindow) return 0;
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  std::string scanner = ReadyScanner(ActiveArchiveWindow);
  if (scanner.empty()) return 1;
  std::string archive;
  bool zip = false;
  if (slot->LastFocusedList && slot->LastFocusedList == slot->DirectoryList) {
    std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
    if (lines.empty()) return 1;
    std::string name = LineName(lines[0]);
    if (!MatchWildcard(name.c_str(), "*.ARJ") && !MatchWildcard(name.c_str(), "*.ZIP")) {
      MsgBoxId(FrameWindow, IDS_INVALID_ARCHIVE_NAME);
      return 1;
    }
    // The file of the folder the list shows, wherever the process stands.
    archive = mgr::JoinDirName(slot->CurrentDirectory, name);
    zip = MatchWildcard(name.c_str(), "*.ZIP") != 0;
  } else {
    archive = slot->ArchivePath;
    if (archive.empty()) return 1;
    // The window knows what it holds: a ZIP self-extractor goes to the ZIP programs.
    zip = ops::WindowLong(slot->ChildWindow, kLongListKind) == kListZip;
  }
  const std::string folder = EmptyScanFolder(ActiveArchiveWindow);
  if (folder.empty()) return 1;
  bool engine = !mgr::ZipUsesOutsideProgram(SwitchFlags);
  std::string password;
  const bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
  if (with_password) {
    engine = false;
    if (!ops::AskForPassword(ActiveArchiveWindow, &password)) return 1;
  }
  mgr::CommandContext c;
  mgr::BuiltCommand b;
  std::string path;
  const bool dos = !zip || !engine;
  if (!ops::Context(ActiveArchiveWindow, dos, &c) || (dos && !ops::DosPath(ActiveArchiveWindow, archive, &path))) {
    ops::Wipe(&password);
    return 1;
  }
  if (!dos) path = archive;
  const std::string* pw = with_password ? &password : nullptr;
  b = zip ? mgr::ScanExtractZip(c, path, engine, pw) : mgr::ScanExtractArj(c, path, pw);
  ops::Wipe(&password);
  // The members come out into the scan folder, the current directory, each in its folder:
  // namesakes would overwrite each other, and the scanner would see only the last.
  const ops::Outcome outcome = ops::RunChecked(&b);
  if (outcome == ops::Outcome::kNotRun) return 1;  // and said why
  SetCurrentDir(folder.c_str());
  // A failed extraction must not end in a clean report: the scanner never sees what did not
  // come out. The engine's result or the DOS program's exit code says so, or an empty folder.
  if (outcome != ops::Outcome::kDone || !HoldsFiles(folder)) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_SCAN_NOT_EXTRACTED, archive.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 1;
  }
  if (WindowsScanner())
    StartWindowsScanner(ActiveArchiveWindow, scanner, scanner);
  else
    RunDosScan(ActiveArchiveWindow, scanner, folder);
  return 1;
}

LRESULT ScanDirectoryForVirus(HWND, UINT, WPARAM, LPARAM) {
  if (!ActiveArchiveWindow) return 0;
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  std::string scanner = ReadyScanner(ActiveArchiveWindow);
  if (scanner.empty()) return 1;
  if (WindowsScanner()) {
    SetCurrentDir(slot->CurrentDirectory);
    StartWindowsScanner(ActiveArchiveWindow, scanner, scanner);
  } else {
    RunDosScan(ActiveArchiveWindow, scanner, slot->CurrentDirectory);
  }
  return 1;
}

LRESULT ShowScanDrvDialog(HWND owner, UINT, WPARAM, LPARAM) {
  if (opguard::RefusedWhileRunning(owner)) {
    DialogCancelled = 1;
    return 2;
  }
  opguard::Asking asking;
  // Nothing to scan with: say so before a drive is asked for.
  if (ReadyScanner(owner).empty()) {
    DialogCancelled = 1;
    return 2;
  }
  return RunManagerDialog(owner, "SCAN_DRV", ScanDrvDlgProc, 0);
}
