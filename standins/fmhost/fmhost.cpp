// fmhost.cpp -- stand-in for the File Manager as its extensions see it. It loads the library
// named on its command line, sends the load event with its load record, puts the menu the
// extension hands back on its own menu bar, answers the selection messages from a script of
// files, and sends the script's menu commands. It journals what it sees, including the text of
// every dialog the extension opens (each is then closed with its first button), and ends.
//
//   tkfmhost <library> <script>
//
// The script has one line per entry: "file <path>" adds a selected file (its real size is
// reported), "size <bytes> <name>" a selected file of that size, "command <n>" sends menu
// command n (the extension's own numbering), "wait <ms>" pumps messages for a while.
#include <windows.h>
#include <wfext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "standins/common/journal.h"

namespace {

struct Selected {
  std::string name;
  DWORD size;
};
std::vector<Selected> g_selection;
HWND g_frame = nullptr;
typedef LONG(WINAPI* ExtensionProc)(HWND, WORD, LONG);

void Journal(const std::string& text) { standin::Journal("fmhost", text); }

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case FM_GETSELCOUNT:
    case FM_GETSELCOUNTLFN:
      return static_cast<LRESULT>(g_selection.size());
    case FM_GETFILESELA:
    case FM_GETFILESELLFNA: {
      auto* file = reinterpret_cast<FMS_GETFILESELA*>(lparam);
      if (!file || wparam >= g_selection.size()) return 0;
      const Selected& s = g_selection[wparam];
      file->dwSize = s.size;
      file->bAttr = 0;
      lstrcpynA(file->szName, s.name.c_str(), sizeof file->szName);
      return 1;
    }
  }
  return DefWindowProcA(w, message, wparam, lparam);
}

std::string Text(HWND w) {
  char buf[512] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

BOOL CALLBACK JournalChild(HWND child, LPARAM) {
  Journal("  control " + std::to_string(GetDlgCtrlID(child)) + " [" + Text(child) + "]");
  return TRUE;
}

// A dialog the extension opened from a command: its caption and controls, then closed.
void CALLBACK CloseDialogs(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = nullptr;
  while ((d = FindWindowExA(nullptr, d, "#32770", nullptr)) != nullptr) {
    if (GetWindow(d, GW_OWNER) != g_frame || !IsWindowVisible(d)) continue;
    Journal("dialog [" + Text(d) + "]");
    EnumChildWindows(d, JournalChild, 0);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  }
}

void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

void JournalMenu(HMENU menu) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    if (!text[0]) Journal("  item -");
    else Journal("  item " + std::to_string(id) + " [" + text + "]");
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  std::string library = __argv[1];
  std::ifstream script(__argv[2]);
  if (!script) return 2;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.lpszClassName = "WFS_Frame";
  RegisterClassA(&wc);
  g_frame = CreateWindowA("WFS_Frame", "File Manager", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, CreateMenu(),
                          instance, nullptr);
  ShowWindow(g_frame, SW_SHOWNORMAL);

  HMODULE module = LoadLibraryA(library.c_str());
  auto proc = module ? reinterpret_cast<ExtensionProc>(reinterpret_cast<void*>(GetProcAddress(module, "FMExtensionProc"))) : nullptr;
  if (!proc) {
    Journal("cannot load [" + library + "]");
    return 1;
  }
  FMS_LOADA load = {};
  load.dwSize = sizeof load;
  load.wMenuDelta = 100;
  LONG loaded = proc(g_frame, FMEVENT_LOAD, reinterpret_cast<LONG>(&load));
  Journal("load " + std::to_string(loaded) + " size " + std::to_string(load.dwSize) + " menu [" + load.szMenuName +
          "]");
  if (!loaded) return 1;
  if (load.hMenu) {
    AppendMenuA(GetMenu(g_frame), MF_POPUP, reinterpret_cast<UINT_PTR>(load.hMenu), load.szMenuName);
    DrawMenuBar(g_frame);
    JournalMenu(load.hMenu);
  }
  proc(g_frame, FMEVENT_INITMENU, 0);
  proc(g_frame, FMEVENT_SELCHANGE, 0);

  UINT_PTR timer = SetTimer(nullptr, 0, 200, CloseDialogs);
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 5, "file ") == 0) {
      WIN32_FILE_ATTRIBUTE_DATA data = {};
      std::string path = line.substr(5);
      GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
      g_selection.push_back({path, data.nFileSizeLow});
    } else if (line.compare(0, 5, "size ") == 0) {
      char* end = nullptr;
      unsigned long size = std::strtoul(line.c_str() + 5, &end, 10);
      g_selection.push_back({end && *end ? end + 1 : "", static_cast<DWORD>(size)});
    } else if (line.compare(0, 8, "command ") == 0) {
      int command = std::atoi(line.c_str() + 8);
      Journal("command " + std::to_string(command));
      proc(g_frame, static_cast<WORD>(command), 0);
    } else if (line.compare(0, 5, "wait ") == 0) {
      Pump(static_cast<DWORD>(std::atoi(line.c_str() + 5)));
    }
  }
  KillTimer(nullptr, timer);
  proc(g_frame, FMEVENT_UNLOAD, 0);
  Journal("unloaded");
  DestroyWindow(g_frame);
  FreeLibrary(module);
  return 0;
}
