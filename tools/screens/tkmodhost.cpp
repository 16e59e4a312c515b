// tkmodhost.cpp -- a host that calls the suite's libraries as their outside callers do, so that
// tkshots can photograph their dialogs: each dialog stays open until the steps end it.
//
//   tkmodhost fm LIBRARY FILE...      "File Manager": a frame with the extension's menu and the
//                                     FILEs selected; menu commands go to the extension, and
//                                     command 9001 drops the extension's menu when the frame
//                                     is next shown (as tkshots' shot does), 9005 closes it
//   tkmodhost module LIBRARY ARCHIVE  "Korvel Viewer": command 9002 lists the archive through the
//                                     format module and calls its UnzipFiles
//   tkmodhost link ARCHIVE            "Korvel": the file manager over PMKVLINK; command 9003 lists
//                                     the archive and scans it (KVScan), 9004 checks it out
//                                     (DoCheckOut)
// The libraries come from the host's own folder. The window lists what the library listed.
#include <windows.h>
#include <wfext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/link/host_record.h"
#include "viewer/modules/common/module_record.h"

using namespace tk::viewer;

namespace {

constexpr UINT kDropMenu = 9001, kUnzipFiles = 9002, kScan = 9003, kCheckOut = 9004, kEndMenu = 9005;
constexpr UINT_PTR kDropTimer = 1;

typedef LONG(WINAPI* ExtensionProc)(HWND, WORD, LONG);

std::string g_mode, g_archive, g_own;
HMODULE g_lib = nullptr;
ExtensionProc g_extension = nullptr;
HMENU g_extension_menu = nullptr;
HWND g_frame = nullptr, g_list = nullptr;
bool g_drop_on_show = false;

struct Selected {
  std::string name;
  DWORD size;
};
std::vector<Selected> g_selection;

std::vector<ArchiveEntry> g_entries;  // the viewer's array for a format module
ModuleRecord g_record;
HostRecord g_host;

std::string OwnFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p = path;
  return p.substr(0, p.find_last_of('\\'));
}

template <class F>
F Export(const char* name) {
  return g_lib ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_lib, name))) : nullptr;
}

void Fail(const std::string& what) { MessageBoxA(g_frame, what.c_str(), "tkmodhost", MB_ICONSTOP); }

void ShowEntries(const ArchiveEntry* e, uint32_t count) {
  SendMessageA(g_list, LB_RESETCONTENT, 0, 0);
  for (uint32_t i = 0; e && i < count; ++i) {
    char line[400];
    const char* name = e[i].name ? reinterpret_cast<const char*>(uintptr_t(e[i].name)) : "";
    const char* folder = e[i].folder ? reinterpret_cast<const char*>(uintptr_t(e[i].folder)) : "";
    std::snprintf(line, sizeof line, "%s%s\t%u", folder, name, unsigned(e[i].size));
    SendMessageA(g_list, LB_ADDSTRING, 0, LPARAM(line));
  }
}

// --- a format module, as the viewer calls it

void UnzipFiles() {
  auto open = Export<int(WINAPI*)(ModuleRecord*)>("OpenZipFile");
  auto read = Export<int(WINAPI*)(ModuleRecord*)>("ReadDirectory");
  auto unzip = Export<int(WINAPI*)(ModuleRecord*)>("UnzipFiles");
  if (!open || !read || !unzip) return Fail("the library is no format module");
  std::memset(&g_record, 0, sizeof g_record);
  lstrcpynA(g_record.archive, g_archive.c_str(), sizeof g_record.archive);
  lstrcpynA(g_record.ini_file, (g_own + "\\DU32.INI").c_str(), sizeof g_record.ini_file);
  lstrcpynA(g_record.temp_folder, g_own.c_str(), sizeof g_record.temp_folder);
  g_record.selection = kSelectAll;
  g_record.owner = Ptr32(uintptr_t(g_frame));
  if (int r = open(&g_record)) return Fail("OpenZipFile failed: " + std::to_string(r));
  g_entries.assign(g_record.entry_count + 1, ArchiveEntry());
  g_record.entries = Ptr32(uintptr_t(g_entries.data()));
  if (int r = read(&g_record)) return Fail("ReadDirectory failed: " + std::to_string(r));
  ShowEntries(g_entries.data(), g_record.entry_count);
  unzip(&g_record);
}

// --- the file manager over PMKVLINK

bool PrepareLink() {
  // The scanner is a DOS program named by a PIF; there is no DOS here, so the library starts
  // the program the PIF names (its own switch for that).
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
  std::string pif = g_own + "\\LBRUN32.PIF";
  if (GetFileAttributesA(pif.c_str()) == INVALID_FILE_ATTRIBUTES) {
    HANDLE f = CreateFileA(pif.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::vector<char> zeros(545, 0);
    DWORD put = 0;
    bool ok = WriteFile(f, zeros.data(), DWORD(zeros.size()), &put, nullptr) && put == zeros.size();
    CloseHandle(f);
    if (!ok) return false;
  }
  std::string temp = g_own + "\\LBTEMP";
  CreateDirectoryA(temp.c_str(), nullptr);
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string ini = std::string(windows) + "\\DU32.INI";
  return WritePrivateProfileStringA("Lumbra", "temppath", temp.c_str(), ini.c_str()) &&
         WritePrivateProfileStringA("Prismet", "scanner", "0", ini.c_str());
}

// The archive listed into the host record; its type, 0 when it could not be read.
int ReadIntoHost() {
  auto read = Export<int(WINAPI*)(char*, HostRecord*)>("DLLReadZipFile");
  if (!read) return 0;
  static ArchiveEntry* entries =
      static_cast<ArchiveEntry*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 1000 * sizeof(ArchiveEntry)));
  if (!entries) return 0;
  std::memset(&g_host, 0, sizeof g_host);
  std::memset(entries, 0, 1000 * sizeof(ArchiveEntry));
  g_host.main_window = Ptr32(uintptr_t(g_frame));
  g_host.capacity = 1000;
  g_host.entries = Ptr32(uintptr_t(entries));
  char path[MAX_PATH];
  lstrcpynA(path, g_archive.c_str(), sizeof path);
  int type = read(path, &g_host);
  if (type != kTypeZip && type != kTypeLzh && type != kTypeGzip && type != kTypeTar) return 0;
  g_host.archive_type = uint32_t(type);
  lstrcpynA(g_host.archive, path, sizeof g_host.archive);
  ShowEntries(entries, g_host.entry_count);
  return type;
}

void Scan() {
  auto scan = Export<int(WINAPI*)(HWND, HostRecord*)>("KVScan");
  if (!scan || !ReadIntoHost()) return Fail("the archive could not be listed");
  scan(g_frame, &g_host);
}

void CheckOut() {
  auto checkout = Export<int(WINAPI*)(HWND, int, ModuleRecord*, int)>("DoCheckOut");
  int type = checkout ? ReadIntoHost() : 0;
  if (!type) return Fail("the archive could not be listed");
  std::memset(&g_record, 0, sizeof g_record);
  g_record.owner = Ptr32(uintptr_t(g_frame));
  g_record.entry_count = g_host.entry_count;
  g_record.entries = g_host.entries;
  lstrcpynA(g_record.archive, g_host.archive, sizeof g_record.archive);
  checkout(g_frame, 0, &g_record, type);
}

// --- the File Manager

bool LoadExtension() {
  g_extension = Export<ExtensionProc>("FMExtensionProc");
  if (!g_extension) return false;
  FMS_LOADA load = {};
  load.dwSize = sizeof load;
  load.wMenuDelta = 100;
  if (!g_extension(g_frame, FMEVENT_LOAD, reinterpret_cast<LONG>(&load))) return false;
  g_extension_menu = load.hMenu;
  if (g_extension_menu) {
    AppendMenuA(GetMenu(g_frame), MF_POPUP, reinterpret_cast<UINT_PTR>(g_extension_menu), load.szMenuName);
    DrawMenuBar(g_frame);
  }
  for (size_t i = 0; i < g_selection.size(); ++i) {
    char line[400];
    const std::string& name = g_selection[i].name;
    std::snprintf(line, sizeof line, "%s\t%lu", name.substr(name.find_last_of('\\') + 1).c_str(), g_selection[i].size);
    SendMessageA(g_list, LB_ADDSTRING, 0, LPARAM(line));
  }
  SendMessageA(g_list, LB_SETSEL, TRUE, -1);
  g_extension(g_frame, FMEVENT_SELCHANGE, 0);
  return true;
}

void DropExtensionMenu() {
  // The mnemonic of the extension's menu name ("&Tamrik": t) drops it from the menu bar.
  PostMessageA(g_frame, WM_SYSCOMMAND, SC_KEYMENU, 't');
}

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The File Manager's selection keeps clear of where its menu drops.
      if (g_list) {
        int left = g_mode == "fm" ? 200 : 0;
        MoveWindow(g_list, left, 0, LOWORD(lparam) - left, HIWORD(lparam), TRUE);
      }
      return 0;
    case FM_GETSELCOUNT:
    case FM_GETSELCOUNTLFN:
      return static_cast<LRESULT>(g_selection.size());
    case FM_GETFILESELA:
    case FM_GETFILESELLFNA: {
      auto* file = reinterpret_cast<FMS_GETFILESELA*>(lparam);
      if (!file || wparam >= g_selection.size()) return 0;
      file->dwSize = g_selection[wparam].size;
      file->bAttr = 0;
      lstrcpynA(file->szName, g_selection[wparam].name.c_str(), sizeof file->szName);
      return 1;
    }
    case WM_INITMENUPOPUP:
      if (g_extension && reinterpret_cast<HMENU>(wparam) == g_extension_menu) g_extension(w, FMEVENT_INITMENU, 0);
      break;
    case WM_SHOWWINDOW:
      // tkshots hides and shows the window it photographs, which closes an open menu: the menu
      // drops once the frame is back, before the picture is taken.
      if (wparam && g_drop_on_show) {
        g_drop_on_show = false;
        SetTimer(w, kDropTimer, 400, nullptr);
      }
      break;
    case WM_TIMER:
      KillTimer(w, wparam);
      if (wparam == kDropTimer) DropExtensionMenu();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kDropMenu:
          g_drop_on_show = true;
          return 0;
        case kEndMenu:
          EndMenu();
          return 0;
        case kUnzipFiles:
          UnzipFiles();
          return 0;
        case kScan:
          Scan();
          return 0;
        case kCheckOut:
          CheckOut();
          return 0;
      }
      if (g_extension && lparam == 0) g_extension(w, LOWORD(wparam), 0);
      return 0;
    case WM_DESTROY:
      if (g_extension) g_extension(w, FMEVENT_UNLOAD, 0);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(w, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  g_mode = __argv[1];
  g_own = OwnFolder();
  std::string library, caption;
  if (g_mode == "fm") {
    library = __argv[2];
    caption = "File Manager";
    for (int i = 3; i < __argc; ++i) {
      WIN32_FILE_ATTRIBUTE_DATA data = {};
      if (!GetFileAttributesExA(__argv[i], GetFileExInfoStandard, &data)) return 3;
      g_selection.push_back({__argv[i], data.nFileSizeLow});
    }
  } else if (g_mode == "module" && __argc == 4) {
    library = __argv[2];
    g_archive = __argv[3];
    caption = "Korvel Viewer";
  } else if (g_mode == "link") {
    library = g_own + "\\PMKVLINK.DLL";
    g_archive = __argv[2];
    caption = "Korvel";
  } else {
    return 2;
  }

  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = g_mode == "fm" ? "WFS_Frame" : "KORVEL";
  if (!RegisterClassA(&wc)) return 1;
  // Under Wine on Xvfb a popup lying wholly over its owner stays black: the File Manager frame
  // is kept shorter than its dropped menu, which then hangs out below it and paints.
  g_frame = CreateWindowA(wc.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 560, g_mode == "fm" ? 120 : 320, nullptr,
                          g_mode == "fm" ? CreateMenu() : nullptr, instance, nullptr);
  if (!g_frame) return 1;
  g_list = CreateWindowA("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT |
                         LBS_EXTENDEDSEL | LBS_USETABSTOPS, 0, 0, 0, 0, g_frame, nullptr, instance, nullptr);
  int stops[] = {g_mode == "fm" ? 80 : 180};
  SendMessageA(g_list, LB_SETTABSTOPS, 1, LPARAM(stops));

  if (g_mode == "link" && !PrepareLink()) return 4;
  g_lib = LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!g_lib) return 5;
  if (g_mode == "fm" && !LoadExtension()) return 6;
  ShowWindow(g_frame, SW_SHOWNORMAL);
  UpdateWindow(g_frame);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (g_lib) FreeLibrary(g_lib);
  return 0;
}
