// link_scan.cpp -- virus scans: the whole archive into the scan folder, then the configured scanner,
// either as a DOS program through the family's PIF with its report shown in columns, or started
// with the shell.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/kvctl32.h"
#include "viewer/link/link_res.h"
#include "viewer/link/link_state.h"
#include "viewer/modules/common/module_ui.h"

using namespace tk::viewer;
using namespace tk::viewer::link;

namespace {

// Extracts a whole archive into the scan folder and hands that folder to the configured virus
// scanner. KVScan does the extraction and passes on to ScanFiles, which either runs the scanner
// through a PIF behind the Scanning dialog or starts it with the shell and returns without
// waiting. On the PIF route, WritePIF must succeed before the dialog opens, because the dialog
// runs that PIF, waits for it and then loads the report it left. g_scan carries the folder and the
// outcome between the dialog's messages.
constexpr char kReportName[] = "IMS.REP";
constexpr char kNoScan[] = "The scan did not run: the files were not checked.";
constexpr char kNotExtracted[] = "The archive could not be extracted: nothing was scanned.";

// State of the Scanning dialog, kept from one message to the next and reset at WM_INITDIALOG.
// Being global, it serves one dialog at a time.
struct ScanState {
  std::string folder;
  bool first_paint = false;
  bool scanned = false;
} g_scan;

// An empty file is a success with no bytes, while a short read is a failure. share must allow
// whatever access other programs already have: with FILE_SHARE_READ alone the open fails while
// someone is writing the file.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out, DWORD share) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  out->resize(size);
  DWORD got = 0;
  bool ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
  CloseHandle(f);
  return ok;
}

// The test seam for DOS programs: with PMKVLINK_RUN_PIF=direct the program a PIF names is started
// in the PIF's place, since a PIF cannot be run where there is no DOS.
std::string ResolvePif(const std::string& command) {
  char mode[16] = "";
  if (!GetEnvironmentVariableA("PMKVLINK_RUN_PIF", mode, sizeof mode) || lstrcmpiA(mode, "direct") != 0)
    return command;
  // The program ends at the first space, so its own path must not contain one. Without a space,
  // end is npos and the whole command is the program.
  size_t end = command.find(' ');
  std::string first = command.substr(0, end);
  if (first.size() < 4 || lstrcmpiA(first.c_str() + first.size() - 4, ".PIF") != 0) return command;
  std::vector<uint8_t> pif;
  if (!ReadWhole(first, &pif, FILE_SHARE_READ) || pif.size() <= kPifProgramOffset) return command;
  std::string program;
  // The name stops at a zero byte, at the end of its field or at the end of the file, whichever
  // comes first.
  for (size_t i = kPifProgramOffset; i < pif.size() && i < kPifProgramOffset + kPifProgramField && pif[i]; ++i)
    program += char(pif[i]);
  // The tail keeps its leading space, so "X.PIF /PC:\S" becomes the program's name followed by "
  // /PC:\S".
  return program + (end == std::string::npos ? std::string() : command.substr(end));
}

std::string ScannerPath() {
  std::string scanner = IniString("Prismet", "scanpath", "");
  // The short form is used because this path goes into a PIF, and DOS cannot take long names.
  if (scanner.empty()) scanner = ShortPath(std::string(g_link.own) + "IMS.EXE");
  return scanner;
}

}  // namespace

// Returns false only when the program could not be started. Otherwise it returns after the program
// has ended, handling window messages meanwhile so that the dialogs keep painting.
bool tk::viewer::link::RunAndWait(HWND owner, const char* application, char* command_line, int show,
                                  DWORD* exit_code) {
  *exit_code = STILL_ACTIVE;
  std::string command = ResolvePif(command_line ? command_line : "");
  // CreateProcessA takes a non-const command line, so it gets a writable copy with its own ending
  // zero.
  std::vector<char> line(command.begin(), command.end());
  line.push_back(0);
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = 68;
  si.lpTitle = const_cast<char*>("Lumbra for Win32");
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USEFILLATTRIBUTE;
  si.dwFillAttribute = 241;
  si.wShowWindow = WORD(show);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // Messages are still handled during the wait, so the owner is disabled to keep the user from
  // acting in it. This comes after the start, so a failed start leaves it enabled.
  if (owner) EnableWindow(owner, FALSE);
  CloseHandle(pi.hThread);
  DWORD code = STILL_ACTIVE;
  while (GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE) {
    PumpMessages();
    // Yield between polls rather than spin.
    MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
  }
  // Matters when the loop ended because the exit code could not be read: the program may still be
  // running then.
  WaitForSingleObject(pi.hProcess, INFINITE);
  // STILL_ACTIVE in exit_code tells the caller that the program's real exit code is unknown.
  if (!GetExitCodeProcess(pi.hProcess, exit_code)) *exit_code = STILL_ACTIVE;
  CloseHandle(pi.hProcess);
  if (owner) {
    EnableWindow(owner, TRUE);
    BringWindowToTop(owner);
    SetForegroundWindow(owner);
  }
  return true;
}

extern "C" {

int WINAPI RunProgramAndWait(HWND owner, const char* application, char* command_line, int show) {
  DWORD code;
  // 1 means that the program ran to its end, not that it succeeded: its exit code is dropped here.
  return RunAndWait(owner, application, command_line, show, &code) ? 1 : 0;
}

// Points LBRUN32.PIF in the Windows folder at the chosen program and returns 1 only if it was
// written in full. A number without a case of its own, such as the 105 from ScanFiles, means the
// scanner, and the caller's flag is then replaced by 16.
int WINAPI WritePIF(int program, const char* title, int flag) {
  std::string path;
  std::string zippath = IniString("Lumbra", "zippath", ""), lhapath = IniString("Lumbra", "lhapath", "");
  switch (program) {
    case 100: path = zippath + "\\PKUNZIP.EXE"; break;
    case 106: path = zippath + "\\PKZIP.EXE"; break;
    case 101: path = lhapath + "\\LHA.EXE"; break;
    case 107: path = zippath + "\\ZIP2EXE.EXE"; break;
    default:
      path = ScannerPath();
      flag = 16;
  }
  std::vector<uint8_t> templ;
  // The template beside the DLL must be readable even when a working PIF exists.
  if (!ReadWhole(std::string(g_link.own) + "LBRUN32.PIF", &templ, FILE_SHARE_READ | FILE_SHARE_WRITE)) return 0;
  std::string working = std::string(g_link.windows) + "\\LBRUN32.PIF";
  std::vector<uint8_t> pif;
  // An existing working PIF is patched rather than replaced, so its other contents carry over.
  // Otherwise the start of the template is used, at most kPifCopySize bytes.
  if (!ReadWhole(working, &pif, FILE_SHARE_READ)) {
    pif.assign(templ.begin(), templ.begin() + long(templ.size() < kPifCopySize ? templ.size() : kPifCopySize));
  }
  // Nothing has been written yet, so a refused patch leaves the PIF on disk as it was.
  if (!PatchPif(&pif, title ? title : "", path, uint8_t(flag))) return 0;
  HANDLE f = CreateFileA(working.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  // A PIF cut short, or one that still names an earlier program, must not be run: 0 unless the
  // whole PIF was written.
  DWORD put = 0;
  // OPEN_ALWAYS keeps the old contents, so SetEndOfFile cuts off what a longer earlier PIF would
  // leave behind the new one.
  bool ok = WriteFile(f, pif.data(), DWORD(pif.size()), &put, nullptr) && put == pif.size() && SetEndOfFile(f);
  if (!CloseHandle(f)) ok = false;
  return ok ? 1 : 0;
}

// Returns 0, leaving the dialog's text alone, when the report cannot be read or the two-argument
// overload does not accept it. ScanningDlgProc takes that as a scan that did not run.
int WINAPI ReformatScanReport(HWND dialog, const char* report_path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(report_path, &bytes, FILE_SHARE_READ)) return 0;
  std::string out;
  if (!ReformatScanReport(std::string(bytes.begin(), bytes.end()), &out)) return 0;
  SetDlgItemTextA(dialog, IDC_SCAN_REPORT, out.c_str());
  return 1;
}

constexpr UINT_PTR kScanStartTimer = 1;

// Runs one scan in steps: WM_INITDIALOG sets a timer, the first paint or that timer posts
// WM_LINK_SCAN_START, and that message runs the scanner and shows the report. The user then closes
// the dialog, whose result is 1 only if a report was shown.
INT_PTR CALLBACK ScanningDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_scan = ScanState();
      g_scan.folder = reinterpret_cast<const char*>(lp);
      g_scan.first_paint = true;
      // The fallback for a missing paint: after half a second the scan starts anyway.
      SetTimer(dialog, kScanStartTimer, 500, nullptr);
      CenterWindow(dialog);
      SetDlgItemTextA(dialog, IDC_SCAN_REPORT, "Scanning Files. . .");
      SetForegroundWindow(GetDlgItem(dialog, IDOK));
      return 1;
    case WM_PAINT:
    case WM_TIMER:
      // The scan starts once the dialog has painted, or when no paint has come in time.
      if (msg == WM_TIMER && wp != kScanStartTimer) return 0;
      KillTimer(dialog, kScanStartTimer);
      // The paint and the timer can both arrive, and later paints will; the flag lets just one of
      // them start the scan.
      if (g_scan.first_paint) {
        g_scan.first_paint = false;
        PostMessageA(dialog, WM_LINK_SCAN_START, 0, 0);
      }
      // WM_PAINT must be reported as not handled, so that the dialog manager still does the
      // painting.
      return msg == WM_TIMER;
    case WM_COMMAND:
      // Only a scan that ran and left its report ends as done.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dialog, g_scan.scanned ? 1 : 0);
      return 1;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == IDC_SCAN_REPORT) {
        // The text background is set to match the white brush, or the letters would stand on
        // patches of another colour. A stock brush need not be deleted.
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
      }
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_LINK_SCAN_START: {
      std::string report = AppendBackslash(g_scan.folder) + kReportName;
      // A report left by an earlier scan must never pass for this one's.
      DeleteFileA(report.c_str());
      char line[2 * MAX_PATH];
      // With folder "C:\T\S" the line ends in "LBRUN32.PIF /PC:\T\S". The folder was shortened by
      // ScanFiles, as far as a short form could be had.
      std::snprintf(line, sizeof line, "%s\\LBRUN32.PIF /P%s", g_link.windows, g_scan.folder.c_str());
      // The dialog is passed as the owner and so is disabled during the scan: its buttons cannot
      // end it halfway.
      if (!RunProgramAndWait(dialog, nullptr, line, SW_SHOWMINIMIZED)) {
        SetDlgItemTextA(dialog, IDC_SCAN_REPORT, ModuleErrorText(16));
      } else if (ReformatScanReport(dialog, report.c_str())) {
        g_scan.scanned = true;
      } else {
        SetDlgItemTextA(dialog, IDC_SCAN_REPORT, kNoScan);
      }
      BringWindowToTop(dialog);
      return 1;
    }
  }
  return 0;
}

// For way 0 the result is 1 if a report was shown and 0 if not. Ways 1 to 3 return ShellExecuteA's
// value, which is above 32 on success, and another way is returned unchanged with nothing run.
int WINAPI ScanFiles(HWND window, const char* folder, int way, int) {
  std::string scanner = IniString("Prismet", "scanpath", "");
  std::string short_folder = ShortPath(folder);
  switch (way) {
    case 0: {
      // Without its PIF the scan would run whatever program an earlier PIF names.
      if (!WritePIF(105, "Lumbra for Win32", 0)) {
        MsgBox(window, ModuleErrorText(16), "Error", MB_ICONSTOP);
        return 0;
      }
      INT_PTR r = DialogBoxParamA(g_link.instance, "Scanning", window,
                                  ScanningDlgProc,
                                  LPARAM(short_folder.c_str()));
      // DialogBoxParamA gives -1 when the dialog cannot be created, which counts as no scan.
      return r < 0 ? 0 : int(r);
    }
    case 1: {
      char vsc[MAX_PATH];
      // Drops the backslash that ends g_link.own before adding one: "C:\LB\" gives
      // "C:\LB\DU32.VSC".
      std::snprintf(vsc, sizeof vsc, "%s\\DU32.VSC", std::string(g_link.own).substr(0, std::strlen(g_link.own) - 1).c_str());
      // The folder to scan reaches the scanner through this file, whose path is its only argument,
      // so it must be written before the start.
      WritePrivateProfileStringA("ScanOptions", "szScanItem", folder, vsc);
      return int(uintptr_t(ShellExecuteA(window, "open", scanner.c_str(), vsc, folder, SW_SHOWNORMAL)));
    }
    case 2:
      return int(uintptr_t(ShellExecuteA(window, "open", scanner.c_str(), "*.* /M-", folder, SW_SHOWNORMAL)));
    case 3:
      return int(uintptr_t(
          ShellExecuteA(window, "open", scanner.c_str(), "/nomem *.* /all", short_folder.c_str(), SW_SHOWNORMAL)));
  }
  return way;
}

int WINAPI KVScan(HWND window, HostRecord* host) {
  int way = IniInt("Prismet", "scanner", 0);
  std::string folder = ExtractFolder(TempPathSetting(), kExtractScan);
  // The scan folder holds this archive's files only: an LZH archive is extracted by LHA, and a
  // failed extraction scans nothing (the folder may hold part of it, or an earlier archive).
  bool extracted;
  if (host->archive_type == kTypeLzh) {
    // LHA runs only once the folder has been emptied or created.
    extracted = EmptyOrCreateFolder(folder) && ExtractWithLha(HostWindow(host), host->archive, folder, EntriesOf(host));
  } else {
    // Overwrites the selection in the host's record, and it stays at kHostAll afterwards.
    host->selection = kHostAll;
    char out[MAX_PATH] = "";
    extracted = KVExtract(host, out, kExtractScan) != 0;
  }
  if (!extracted) {
    MsgBox(HostWindow(host), kNotExtracted, "Error", MB_ICONSTOP);
    return 0;
  }
  return ScanFiles(window, folder.c_str(), way, int(host->archive_type));
}

}  // extern "C"
