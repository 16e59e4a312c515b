// tk53fm.cpp -- TK53FM.DLL, the File Manager extension: the "&Tamrik" menu, starting the manager
// through the open command it registers for its file class, and the archive size calculator.
#include <windows.h>
#include <wfext.h>

#include <string>
#include <vector>

#include "fmext/core/fm_rules.h"
#include "fmext/tk53fm_res.h"

// Serves File Manager as an extension: FMExtensionProc takes both events and menu commands and
// passes them on. The load event comes first, since it makes the status window and hands over the
// menu; the unload event destroys the window again. Run commands go to StartManager, which reads
// the registry, shortens the path and creates the process, while the two dialogs run modally over
// File Manager. Handles and the last program path are kept in globals, with g_instance set by
// DllMain before a resource is loaded.
extern "C" LRESULT CALLBACK StatusWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

HINSTANCE g_instance = nullptr;
HWND g_status = nullptr;
HMENU g_menu = nullptr;
char g_short_path[264];
constexpr UINT_PTR kClearTimer = 99;
constexpr char kCaption[] = "Tamrik FM Extension";
constexpr char kStatusClass[] = "ExtenStatusWClass";

void StartClearTimer() {
  // SetTimer with the same window and ID restarts a running timer, so a burst of events clears the
  // text 1.5 seconds after the last one.
  if (g_status) SetTimer(g_status, kClearTimer, 1500, nullptr);
}

bool MakeStatusWindow(HWND file_manager) {
  if (g_status) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = StatusWndProc;
  wc.hInstance = g_instance;
  wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kStatusClass;
  // An existing class counts as success, because it is not unregistered at unload and a second
  // load can meet it.
  if (!wc.lpfnWndProc || (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)) return false;
  HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kStatusClass, kCaption, WS_POPUP | WS_CAPTION, 0, 0,
                           400, 100, file_manager, nullptr, g_instance, nullptr);
  if (!w) return false;
  if (!CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, 300, 18, w, reinterpret_cast<HMENU>(1),
                       g_instance, nullptr)) {
    DestroyWindow(w);
    return false;
  }
  // Stored after both windows exist, so a failure leaves g_status null and a later load starts
  // over.
  g_status = w;
  return true;
}

// The 8.3 form, one component at a time; 0 and an empty output when a component is missing.
int ConvertToShortPath(char* out, const char* path) {
  if (!out) return 0;
  out[0] = 0;
  std::string p = path ? path : "";
  std::string result;
  size_t start = 0;
  size_t root = p.find(":\\");
  if (root != std::string::npos) {
    size_t slash = p.find('\\');
    result = p.substr(0, slash + 1);
    start = slash + 1;
  }
  while (start < p.size()) {
    size_t end = p.find('\\', start);
    if (end == std::string::npos) end = p.size();
    WIN32_FIND_DATAA fd;
    // Looks up the path up to this component, not the component alone: C:\Docs first, then
    // C:\Docs\a.txt.
    HANDLE h = FindFirstFileA(p.substr(0, end).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      out[0] = 0;
      return 0;
    }
    FindClose(h);
    // The alternate name is empty when the file has no separate short name; its normal name then
    // serves.
    result += fd.cAlternateFileName[0] ? fd.cAlternateFileName : fd.cFileName;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && end < p.size()) result += '\\';
    start = end + 1;
  }
  // out must hold at least 264 characters, the limit tested here; a longer result leaves it empty
  // and returns 0.
  if (result.size() >= sizeof g_short_path) return 0;
  lstrcpyA(out, result.c_str());
  return 1;
}

void StartManager(HWND file_manager, bool minimised) {
  HKEY key;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, "Tamrik\\shell\\open\\command", &key) != ERROR_SUCCESS) return;
  std::vector<char> value(276, 0);
  LONG size = static_cast<LONG>(value.size());
  if (RegQueryValueA(key, nullptr, value.data(), &size) != ERROR_SUCCESS) {
    MessageBoxA(file_manager, "Error: Unable To Find Tamrik", kCaption, MB_ICONEXCLAMATION);
    RegCloseKey(key);
    return;
  }
  value.back() = 0;
  std::string path = fmx::ManagerPathFromOpenCommand(value.data());
  char shortened[264];
  // When shortening fails the long path stays, and ManagerCommandLine quotes it if it holds a
  // blank.
  if (ConvertToShortPath(shortened, path.c_str())) path = shortened;
  lstrcpynA(g_short_path, path.c_str(), sizeof g_short_path);

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  if (minimised) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWMINNOACTIVE;
  }
  std::string command_line = fmx::ManagerCommandLine(g_short_path);
  // CreateProcessA takes a writable pointer for the command line, hence a terminated copy instead
  // of c_str().
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  PROCESS_INFORMATION pi = {};
  if (CreateProcessA(g_short_path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Closing the handles does not stop the new process; keeping them would leak two on every run.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  RegCloseKey(key);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  g_instance = instance;
  return TRUE;
}

extern "C" LRESULT CALLBACK StatusWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kClearTimer) {
    // A timer set with SetTimer repeats, so it is killed at its first tick.
    KillTimer(window, kClearTimer);
    SetDlgItemTextA(window, 1, "");
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

extern "C" INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

extern "C" INT_PTR CALLBACK EstArchiveDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // The caller passes File Manager's window through DialogBoxParamA, since the selection queries
    // must go there and not to the dialog.
    HWND file_manager = reinterpret_cast<HWND>(lparam);
    LRESULT count = SendMessageA(file_manager, FM_GETSELCOUNTLFN, 0, 0);
    std::vector<uint32_t> sizes;
    for (LRESULT i = 0; i < count; ++i) {
      // Zeroed for each item, so a size that is not filled in counts as 0.
      FMS_GETFILESELA file = {};
      SendMessageA(file_manager, FM_GETFILESELLFNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&file));
      sizes.push_back(file.dwSize);
    }
    fmx::SizeEstimate e = fmx::EstimateArchiveSize(sizes);
    SetDlgItemTextA(dialog, IDC_EST_COUNT, e.count.c_str());
    SetDlgItemTextA(dialog, IDC_EST_SIZE, e.total.c_str());
    SetDlgItemTextA(dialog, IDC_EST_ARCHIVE, e.estimate.c_str());
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

extern "C" LONG WINAPI FMExtensionProc(HWND file_manager, WORD message, LONG param) {
  // Events and menu commands share this one number, so the IDM_ values must stay clear of the
  // FMEVENT_ ones.
  switch (message) {
    case FMEVENT_LOAD: {
      if (!MakeStatusWindow(file_manager)) {
        MessageBoxA(file_manager,
                    "Tamrik FM Extension Not Loaded. Make sure that this DLL is located in the same directory as "
                    "Tamrik.",
                    kCaption, MB_ICONINFORMATION);
        return 0;
      }
      g_menu = LoadMenuA(g_instance, "TK5FMEXTMENU");
      auto* load = reinterpret_cast<FMS_LOADA*>(param);
      if (load) {
        load->dwSize = sizeof(FMS_LOADA);
        lstrcpynA(load->szMenuName, "&Tamrik", sizeof load->szMenuName);
        load->hMenu = g_menu;
      }
      return 1;
    }
    case FMEVENT_UNLOAD:
      StartClearTimer();
      if (g_status) DestroyWindow(g_status);
      // A null handle lets the next load build a new window, as MakeStatusWindow returns early
      // while one is set.
      g_status = nullptr;
      return 0;
    case FMEVENT_INITMENU:
    case FMEVENT_USER_REFRESH:
    case FMEVENT_SELCHANGE:
      StartClearTimer();
      return 0;
    case IDM_FM_ESTIMATE:
      DialogBoxParamA(g_instance, "EstArchive", file_manager, EstArchiveDlgProc, reinterpret_cast<LPARAM>(file_manager));
      return 0;
    case IDM_FM_ABOUT:
      DialogBoxParamA(g_instance, "About", file_manager, AboutDlgProc, 0);
      return 0;
    case IDM_FM_RUN:
      StartManager(file_manager, false);
      return 0;
    case IDM_FM_RUN_MINIMIZED:
      StartManager(file_manager, true);
      return 0;
  }
  return 0;
}
