// virus_scan.cpp -- the Scan commands: a drive, the window's directory, or an archive's members
// extracted into the work directory, handed to the scanner of the settings. A Windows scanner
// is started and not waited for; a DOS one runs through the runner with " -V". A scan that
// cannot run says that nothing was scanned.
#include <string>
#include <vector>

#include "manager/dialogs/dialog_run.h"
#include "manager/frame/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/convert_rules.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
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
    RunDosCommand(line.c_str(), " -V", false);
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
  if (slot->LastFocusedList && slot->LastFocusedList == slot->DirectoryList) {
    std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
    if (lines.empty()) return 1;
    std::string name = LineName(lines[0]);
    if (!MatchWildcard(name.c_str(), "*.ARJ") && !MatchWildcard(name.c_str(), "*.ZIP")) {
      MsgBoxId(FrameWindow, IDS_INVALID_ARCHIVE_NAME);
      return 1;
    }
    archive = SavedDirectory;
    if (archive.empty() || archive.back() != '\\') archive += '\\';
    archive += name;
  } else {
    archive = slot->ArchivePath;
    if (archive.empty()) return 1;
  }
  const std::string work = ops::WorkDirectory();
  SetCurrentDir(work.c_str());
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
  const bool zip = MatchWildcard(archive.c_str(), "*.ZIP") != 0;
  const bool dos = !zip || !engine;
  if (!ops::Context(ActiveArchiveWindow, dos, &c) || (dos && !ops::DosPath(ActiveArchiveWindow, archive, &path))) {
    ops::Wipe(&password);
    return 1;
  }
  if (!dos) path = archive;
  const std::string* pw = with_password ? &password : nullptr;
  b = zip ? mgr::ScanExtractZip(c, path, engine, pw) : mgr::ScanExtractArj(c, path, pw);
  ops::Wipe(&password);
  if (!ops::Run(&b)) return 1;
  SetCurrentDir(work.c_str());
  if (WindowsScanner())
    StartWindowsScanner(ActiveArchiveWindow, scanner, scanner);
  else
    RunDosScan(ActiveArchiveWindow, scanner, work);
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
  // Nothing to scan with: say so before a drive is asked for.
  if (ReadyScanner(owner).empty()) {
    DialogCancelled = 1;
    return 2;
  }
  return RunManagerDialog(owner, "SCAN_DRV", ScanDrvDlgProc, 0);
}
