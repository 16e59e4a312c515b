// kvctl32.cpp -- the KVCTL32 stand-in: boxes that journal and answer from a script, centring,
// colours, integer profile writes, the Send To menu and the family's window classes.
#include "viewer/kvctl32.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// DllMain sets this before it calls RegisterClasses, which copies it into the classes it
// registers.
HINSTANCE g_instance;

// KVCTL32_ANSWERS="6,7,2": the answers of the next boxes, in turn; once used up (or unset) the
// real box is shown. A new value starts again from its first answer.
std::string g_script;
// Offset in g_script of the next answer. After the last answer it lies one past the end of the
// string, so the test for "used up" is >= and not ==.
size_t g_script_pos;

// Returns 0 for "no scripted answer", on which MsgBox shows the real box. With "6,7,2" the first
// call finds the comma at 1, returns 6 and moves to 2; the next returns 7 and moves to 4; the
// third finds no comma, returns 2 and moves to 6, past the size of 5, so the fourth returns 0. An
// entry that reads as 0 also shows the real box, but uses up its place.
int ScriptedAnswer() {
  char buf[512];
  DWORD n = GetEnvironmentVariableA("KVCTL32_ANSWERS", buf, sizeof buf);
  // When the value does not fit, the call returns the size it needs and buf holds no usable text.
  if (n == 0 || n >= sizeof buf) return 0;
  if (g_script != buf) {
    g_script = buf;
    g_script_pos = 0;
  }
  if (g_script_pos >= g_script.size()) return 0;
  size_t end = g_script.find(',', g_script_pos);
  if (end == std::string::npos) end = g_script.size();
  int answer = std::atoi(g_script.substr(g_script_pos, end - g_script_pos).c_str());
  g_script_pos = end + 1;
  return answer;
}

void Journal(const char* caption, const char* text, UINT style, int answer) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KVCTL32_JOURNAL", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  // Binary append keeps the "\n" as it is; in text mode the C runtime would write CR LF.
  FILE* f = std::fopen(path, "ab");
  if (!f) return;
  std::string t = text ? text : "";
  // Line breaks in the text become blanks so that they do not split the entry.
  for (char& c : t)
    if (c == '\r' || c == '\n') c = ' ';
  std::fprintf(f, "MsgBox style=%u answer=%d caption=[%s] text=[%s]\n", style, answer, caption ? caption : "",
               t.c_str());
  std::fclose(f);
}

// --- MIRRANECOMBO: a combo box whose list is a history kept in an INI file.
WNDPROC g_combo_proc;

// One per combo window, held in its window property "KvHistory" from WM_CREATE to WM_NCDESTROY.
// Entries are stored under the prefix followed by 0 to count - 1.
struct History {
  std::string ini, section, prefix;
  int count = 10;
};

// Null for messages that arrive before WM_CREATE or after WM_NCDESTROY, so the handlers test it
// before use.
History* HistoryOf(HWND w) { return static_cast<History*>(GetPropA(w, "KvHistory")); }

// Rewrites all count keys: with 3 items and a count of 10, keys 0 to 2 are written and 3 to 9 are
// deleted, because a null value removes a key. Items from position count on are not saved, which
// keeps the stored history bounded.
void SaveHistory(HWND w, History* h) {
  if (h->ini.empty() || h->section.empty()) return;
  int n = int(CallWindowProcA(g_combo_proc, w, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < h->count; ++i) {
    char key[64], text[MAX_PATH] = "";
    wsprintfA(key, "%s%d", h->prefix.c_str(), i);
    if (i < n) CallWindowProcA(g_combo_proc, w, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    WritePrivateProfileStringA(h->section.c_str(), key, i < n ? text : nullptr, h->ini.c_str());
  }
}

// Answers its own message numbers and passes the rest to the system's combo procedure. A caller
// names the file and section (1924) and the prefix and count (1925) before it loads the list
// (1928) or adds the current text to it (1927).
LRESULT CALLBACK ComboProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  History* h = HistoryOf(w);
  switch (msg) {
    case WM_CREATE:
      SetPropA(w, "KvHistory", new History);
      break;
    case WM_NCDESTROY:
      delete h;
      RemovePropA(w, "KvHistory");
      break;
    case 1924:
      if (h) {
        // The strings are copied, so the caller's buffers need not outlive the message.
        h->ini = wp ? reinterpret_cast<const char*>(wp) : "";
        h->section = lp ? reinterpret_cast<const char*>(lp) : "";
      }
      return 0;
    case 1925:
      if (h) {
        h->prefix = wp ? reinterpret_cast<const char*>(wp) : "";
        // Only 1 to 99 is accepted; 0 or 100, for example, gives 10.
        h->count = lp > 0 && lp < 100 ? int(lp) : 10;
      }
      return 0;
    case 1928:
      if (h) {
        CallWindowProcA(g_combo_proc, w, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < h->count; ++i) {
          char key[64], text[MAX_PATH];
          wsprintfA(key, "%s%d", h->prefix.c_str(), i);
          GetPrivateProfileStringA(h->section.c_str(), key, "", text, sizeof text, h->ini.c_str());
          // Empty keys are skipped, so keys 0 and 2 fill list positions 0 and 1, and the next save
          // numbers them afresh.
          if (text[0]) CallWindowProcA(g_combo_proc, w, CB_ADDSTRING, 0, LPARAM(text));
        }
      }
      return 0;
    case 1929:
      SetWindowTextA(w, wp ? reinterpret_cast<const char*>(wp) : "");
      return 0;
    case 1927:
      if (h) {
        char text[MAX_PATH] = "";
        GetWindowTextA(w, text, sizeof text);
        if (text[0]) {
          LRESULT at = CallWindowProcA(g_combo_proc, w, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
          // Removing the old copy first makes this a move to the front: a, b, c with c entered
          // becomes c, a, b. The search ignores case, so the new spelling replaces the old.
          if (at != CB_ERR) CallWindowProcA(g_combo_proc, w, CB_DELETESTRING, WPARAM(at), 0);
          CallWindowProcA(g_combo_proc, w, CB_INSERTSTRING, 0, LPARAM(text));
          SaveHistory(w, h);
        }
      }
      return 0;
  }
  return CallWindowProcA(g_combo_proc, w, msg, wp, lp);
}

// --- KVBLACKRECT and KVBITMAPRECT: frames; the bitmap frame shows its text where the bitmap goes.
LRESULT CALLBACK RectProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, "KVBITMAPRECT") == 0) {
      char text[64] = "";
      GetWindowTextA(w, text, sizeof text);
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void RegisterClasses() {
  WNDCLASSA combo;
  // Starting from the system's class data keeps the extra window bytes the original procedure
  // relies on. g_combo_proc must be set before a window of the new class exists, since ComboProc
  // calls through it.
  if (GetClassInfoA(nullptr, "COMBOBOX", &combo)) {
    g_combo_proc = combo.lpfnWndProc;
    combo.lpfnWndProc = ComboProc;
    combo.hInstance = g_instance;
    combo.lpszClassName = "MIRRANECOMBO";
    // A global class can be used by other modules of the process, for instance in their dialog
    // templates.
    combo.style |= CS_GLOBALCLASS;
    RegisterClassA(&combo);
  }
  for (const char* name : {"KVBLACKRECT", "KVBITMAPRECT"}) {
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RectProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
}

// --- Send To: the files of the user's Send To folder (or KVCTL32_SENDTO), ids from 32768.
std::vector<std::string> g_targets;

// The environment variable comes first, then the shell's folder. An empty result makes
// FillSendToMenu build an empty submenu.
std::string SendToFolder() {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KVCTL32_SENDTO", path, sizeof path);
  if (n && n < sizeof path) return path;
  if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_SENDTO, FALSE)) return path;
  return std::string();
}

}  // namespace

extern "C" {

int WINAPI MsgBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  int answer = ScriptedAnswer();
  if (answer == 0) answer = MessageBoxA(owner, text, caption, style);
  Journal(caption, text, style, answer);
  return answer;
}

void WINAPI CenterWindow(HWND window) {
  RECT r, area;
  GetWindowRect(window, &r);
  HWND parent = GetWindow(window, GW_OWNER);
  // A hidden or minimised owner gives no useful place to centre on, so the work area serves
  // instead.
  if (!parent || !IsWindowVisible(parent) || IsIconic(parent))
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  else
    GetWindowRect(parent, &area);
  int w = r.right - r.left, h = r.bottom - r.top;
  // An owner from 100 to 500 and a window 200 wide give x = 100 + (400 - 200) / 2 = 200.
  int x = area.left + ((area.right - area.left) - w) / 2, y = area.top + ((area.bottom - area.top) - h) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH WINAPI DoCtlColor(HDC dc, HWND) {
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // This brush belongs to the system; the caller does not delete it.
  return GetSysColorBrush(COLOR_BTNFACE);
}

BOOL WINAPI WritePrivateProfileInt(LPCSTR section, LPCSTR key, int value, LPCSTR file) {
  char text[16];
  wsprintfA(text, "%d", value);
  return WritePrivateProfileStringA(section, key, text, file);
}

// Each call empties g_targets and fills it again, so ids from an earlier menu no longer hold. If
// the popup has no matching item, the returned submenu is attached to nothing and does not go away
// with the popup.
HMENU WINAPI FillSendToMenu(HMENU popup) {
  g_targets.clear();
  HMENU sub = CreatePopupMenu();
  std::string folder = SendToFolder();
  WIN32_FIND_DATAA fd;
  HANDLE find = folder.empty() ? INVALID_HANDLE_VALUE : FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (fd.cFileName[0] == '.') continue;
      g_targets.push_back(folder + "\\" + fd.cFileName);
      // The path is already in g_targets, so size() - 1 is its index: the first entry gets 32768,
      // the second 32769.
      AppendMenuA(sub, MF_STRING, 32768 + g_targets.size() - 1, fd.cFileName);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  int n = GetMenuItemCount(popup);
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    GetMenuStringA(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (lstrcmpA(text, "Se&nd To") == 0) {
      ModifyMenuA(popup, UINT(i), MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(sub), text);
      break;
    }
  }
  return sub;
}

// Turns an id from the last FillSendToMenu back into its path: 32769 gives g_targets[1]. An
// unknown id and a plain file both return 0; only the empty buffer tells them apart.
UINT WINAPI GetLinkMenuCommandString(HMENU, UINT id, LPSTR buffer) {
  buffer[0] = 0;
  if (id < 32768 || id - 32768 >= g_targets.size()) return 0;
  const std::string& t = g_targets[id - 32768];
  // Up to 1300 characters are written, the ending null included, so the buffer must have room for
  // that.
  lstrcpynA(buffer, t.c_str(), 1300);
  DWORD attr = GetFileAttributesA(t.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) ? 0x10 : 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    RegisterClasses();
  }
  return TRUE;
}

}  // extern "C"
