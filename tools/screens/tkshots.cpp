// tkshots.cpp -- drives the deliverables to their windows and has each one photographed.
//
//   tkshots SCRIPT OUT-DIR SNAP-PROGRAM
//
// SCRIPT holds one step a line ("#" starts a comment):
//   start CMDLINE          starts a program (in its own folder) and does not wait for it
//   window TEXT            waits for a visible top-level window whose caption holds TEXT: the main window
//   dialog TEXT            waits for another such window ("*": the main window's last active popup;
//                          "=TEXT", here and in window: the caption is TEXT exactly)
//   command ID             posts WM_COMMAND ID to the main window
//   press ID               posts a button's WM_COMMAND to the dialog
//   type ID TEXT           sets the text of a dialog's control
//   check ID 0|1           clears or sets a dialog's check box
//   select ID INDEX        selects line INDEX of the list box ID inside the main window, as a click would
//   dismiss TEXT           closes another program's window of that caption that covers the next picture
//                          (as the folder the system's shell opens for a new program group)
//   popup TEXT             as dialog, but never the dialog found last (one that opens over it, of the same caption)
//   shot NAME              photographs the dialog, or the main window when there is none, as NAME.png
//   screen NAME            photographs the whole screen as NAME.png
//   syscommand ID          posts WM_SYSCOMMAND ID to the main window
//   closed                 waits until the dialog has gone (a button pressed ended it)
//   closed under           waits until the dialog a popup opened over has gone too
//   cancel                 closes the dialog (Cancel, then WM_CLOSE) and waits until it has gone
//   close                  closes the main window and waits for its program to end
//   stop                   as close, but a program still running then is ended without failing
//   sleep MS
//   hold FILE COUNT        holds the work of the programs started after it (TK_HOLD, read by the
//                          DUNZIP32 stand-in after COUNT files and by tkcall after COUNT ms of the
//                          engine's work), so that a window shown only while work runs waits for its shot
//   held                   waits until the held work stands still (the stand-in's FILE.held)
//   release                lets the held work go on
// SNAP-PROGRAM is a Linux program run as "SNAP-PROGRAM OUT.png X Y WIDTH HEIGHT"; the step
// waits until OUT.png exists, and fails when OUT.png.blank appears instead (the part stayed blank).
// A step that fails is reported with its line. A failed shot leaves the steps after it to run; any
// other failed step ends the programs running and skips to the next program's steps (the next
// "hold" or "start"). The exit code is 1 when any step failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_out, g_snap;
HWND g_main = nullptr, g_dialog = nullptr;
HWND g_under = nullptr;  // the dialog a popup opened over: it steps aside too
std::vector<HANDLE> g_processes;
std::string g_hold;  // the hold file asked for, until released

std::string DosPath(const std::string& unix_path) {
  std::string p = "Z:" + unix_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

struct Find {
  std::string text;
  HWND not_this;
  HWND nor_this;
  HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lparam) {
  Find* f = reinterpret_cast<Find*>(lparam);
  if (hwnd == f->not_this || hwnd == f->nor_this || !IsWindowVisible(hwnd)) return TRUE;
  char caption[512] = {0};
  GetWindowTextA(hwnd, caption, sizeof caption);
  // "=TEXT": the caption is TEXT exactly.
  if (f->text[0] == '=' ? f->text.compare(1, std::string::npos, caption) != 0
                        : std::string(caption).find(f->text) == std::string::npos)
    return TRUE;
  f->found = hwnd;
  return FALSE;
}

HWND WaitWindow(const std::string& text, HWND not_this, HWND nor_this = nullptr) {
  for (int i = 0; i < 300; ++i) {
    if (text == "*") {
      HWND popup = g_main ? GetLastActivePopup(g_main) : nullptr;
      if (popup && popup != g_main && IsWindowVisible(popup)) return popup;
    } else {
      Find f{text, not_this, nor_this, nullptr};
      EnumWindows(FindProc, reinterpret_cast<LPARAM>(&f));
      if (f.found) return f.found;
    }
    Sleep(100);
  }
  return nullptr;
}

bool Start(const std::string& line) {
  std::string exe = line;
  if (!exe.empty() && exe[0] == '"') exe = exe.substr(1, exe.find('"', 1) - 1);
  else exe = exe.substr(0, exe.find(' '));
  std::string folder = exe.substr(0, exe.find_last_of('\\'));
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return false;
  CloseHandle(pi.hThread);
  g_processes.push_back(pi.hProcess);
  WaitForInputIdle(pi.hProcess, 10000);
  return true;
}

// Under Wine on Xvfb a dialog mapped over the manager's frame stays black: its window gets
// painted, yet none of it reaches the screen until the frame moves from under it. The main
// window steps aside (mostly off the screen, its size kept) while the dialog is photographed.
struct StepAside {
  HWND main = nullptr;
  RECT was = {};
  StepAside(HWND dialog, HWND owner) {
    RECT d, o, both;
    if (!dialog || !owner || !GetWindowRect(dialog, &d) || !GetWindowRect(owner, &o)) return;
    if (!IntersectRect(&both, &d, &o)) return;
    main = owner;
    was = o;
    SetWindowPos(owner, nullptr, GetSystemMetrics(SM_CXSCREEN) - 8, GetSystemMetrics(SM_CYSCREEN) - 8, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ~StepAside() {
    if (main) SetWindowPos(main, nullptr, was.left, was.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// Whether held work stands still now.
bool Holding() {
  return !g_hold.empty() && GetFileAttributesA((g_hold + ".held").c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Shot(const std::string& name, bool whole_screen) {
  HWND target = g_dialog ? g_dialog : g_main;
  if (!target) return false;
  StepAside aside(whole_screen ? nullptr : g_dialog, g_main);
  StepAside aside_under(whole_screen || !IsWindow(g_under) ? nullptr : g_dialog, g_under);
  // Let the window and its controls finish painting, and the caption show it active. A window
  // whose work is held is taken as the work left it: painted again, it would lose what the work
  // drew straight into it (a percent bar).
  SetForegroundWindow(target);
  RECT r;
  GetWindowRect(target, &r);
  if (Holding()) {
    SendMessageA(target, WM_NCACTIVATE, TRUE, 0);  // the caption only
  } else {
    ShowWindow(target, SW_HIDE);
    Sleep(200);
    ShowWindow(target, SW_SHOW);
    RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  Sleep(1200);
  if (whole_screen) SetRect(&r, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  else if (!GetWindowRect(target, &r)) return false;
  std::string png = g_out + "/" + name + ".png";
  std::string failed = png + ".blank";
  DeleteFileA(DosPath(png).c_str());
  DeleteFileA(DosPath(failed).c_str());
  char args[1024];
  std::snprintf(args, sizeof args, "\"%s\" \"%s\" %ld %ld %ld %ld", g_snap.c_str(), png.c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string exe = DosPath(g_snap);
  if (!CreateProcessA(exe.c_str(), args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // A Linux program's end is not seen through its handle: wait for its picture, or for its
  // note that the part stayed blank.
  std::string dos = DosPath(png), blank = DosPath(failed);
  for (int i = 0; i < 600; ++i) {
    if (GetFileAttributesA(blank.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileA(blank.c_str());
      std::fprintf(stderr, "tkshots: %s stayed all one colour\n", name.c_str());
      return false;
    }
    if (GetFileAttributesA(dos.c_str()) != INVALID_FILE_ATTRIBUTES) {
      Sleep(300);
      return true;
    }
    Sleep(100);
  }
  return false;
}

bool Gone(HWND hwnd, int tenths) {
  for (int i = 0; i < tenths; ++i) {
    if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return true;
    Sleep(100);
  }
  return false;
}

bool Cancel() {
  if (!g_dialog) return false;
  PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (!Gone(g_dialog, 30)) {
    PostMessageA(g_dialog, WM_CLOSE, 0, 0);
    if (!Gone(g_dialog, 50)) return false;
  }
  g_dialog = nullptr;
  Sleep(300);
  return true;
}

bool Close() {
  if (g_main) PostMessageA(g_main, WM_CLOSE, 0, 0);
  bool ok = true;
  for (HANDLE p : g_processes) {
    if (WaitForSingleObject(p, 15000) != WAIT_OBJECT_0) {
      TerminateProcess(p, 1);
      ok = false;
    }
    CloseHandle(p);
  }
  g_processes.clear();
  g_main = g_dialog = nullptr;
  return ok;
}

struct FindChild {
  int id;
  HWND found;
};

BOOL CALLBACK FindChildProc(HWND hwnd, LPARAM lparam) {
  FindChild* f = reinterpret_cast<FindChild*>(lparam);
  if (GetDlgCtrlID(hwnd) != f->id || !IsWindowVisible(hwnd)) return TRUE;
  f->found = hwnd;
  return FALSE;
}

// As a click: the list takes the focus (its thread's input joined to ours for the call), and
// its owner learns of the choice (LBN_SELCHANGE).
bool SelectLine(const std::string& rest) {
  if (!g_main) return false;
  FindChild f{std::atoi(rest.c_str()), nullptr};
  EnumChildWindows(g_main, FindChildProc, reinterpret_cast<LPARAM>(&f));
  size_t space = rest.find(' ');
  if (!f.found || space == std::string::npos) return false;
  int index = std::atoi(rest.c_str() + space + 1);
  DWORD theirs = GetWindowThreadProcessId(f.found, nullptr), ours = GetCurrentThreadId();
  if (!AttachThreadInput(ours, theirs, TRUE)) return false;
  SetLastError(0);
  HWND focused = SetFocus(f.found);
  AttachThreadInput(ours, theirs, FALSE);
  if (!focused && GetLastError()) return false;
  bool multi = (GetWindowLongA(f.found, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  LRESULT r = multi ? SendMessageA(f.found, LB_SETSEL, TRUE, index) : SendMessageA(f.found, LB_SETCURSEL, index, 0);
  if (r == LB_ERR) return false;
  SendMessageA(f.found, LB_SETCARETINDEX, index, FALSE);
  SendMessageA(GetParent(f.found), WM_COMMAND, MAKEWPARAM(f.id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(f.found));
  return true;
}

bool Hold(const std::string& rest) {
  size_t space = rest.find(' ');
  if (space == std::string::npos) return false;
  g_hold = rest.substr(0, space);
  std::string count = rest.substr(space + 1);
  DeleteFileA((g_hold + ".held").c_str());
  HANDLE f = CreateFileA(g_hold.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(f, count.data(), DWORD(count.size()), &put, nullptr) && put == count.size();
  CloseHandle(f);
  return ok && SetEnvironmentVariableA("TK_HOLD", g_hold.c_str());
}

bool Held() {
  if (g_hold.empty()) return false;
  const std::string held = g_hold + ".held";
  for (int i = 0; i < 600; ++i) {
    if (GetFileAttributesA(held.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(100);
  }
  return false;
}

bool Release() {
  if (g_hold.empty()) return false;
  bool ok = DeleteFileA(g_hold.c_str()) != 0;
  DeleteFileA((g_hold + ".held").c_str());
  g_hold.clear();
  return ok;
}

bool Step(const std::string& verb, const std::string& rest) {
  if (verb == "start") return Start(rest);
  if (verb == "window") return (g_main = WaitWindow(rest, nullptr)) != nullptr;
  if (verb == "dialog") return (g_dialog = WaitWindow(rest, g_main)) != nullptr;
  if (verb == "command") return g_main && PostMessageA(g_main, WM_COMMAND, std::atoi(rest.c_str()), 0);
  if (verb == "syscommand") return g_main && PostMessageA(g_main, WM_SYSCOMMAND, std::atoi(rest.c_str()), 0);
  if (verb == "closed" && rest == "under") {
    if (!g_under || !Gone(g_under, 300)) return false;
    g_under = nullptr;
    return true;
  }
  if (verb == "closed") {
    if (!g_dialog || !Gone(g_dialog, 100)) return false;
    g_dialog = nullptr;
    return true;
  }
  if (verb == "press")
    return g_dialog && PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(std::atoi(rest.c_str()), BN_CLICKED), 0);
  if (verb == "type") {
    size_t space = rest.find(' ');
    std::string text = space == std::string::npos ? "" : rest.substr(space + 1);
    return g_dialog && SetDlgItemTextA(g_dialog, std::atoi(rest.c_str()), text.c_str());
  }
  if (verb == "check") {
    size_t space = rest.find(' ');
    HWND box = g_dialog ? GetDlgItem(g_dialog, std::atoi(rest.c_str())) : nullptr;
    if (!box || space == std::string::npos) return false;
    SendMessageA(box, BM_SETCHECK, std::atoi(rest.c_str() + space + 1) ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
  }
  if (verb == "select") return SelectLine(rest);
  if (verb == "dismiss") {
    HWND other = WaitWindow(rest, g_main);
    if (!other || other == g_dialog) return false;
    PostMessageA(other, WM_CLOSE, 0, 0);
    return Gone(other, 100);
  }
  if (verb == "popup") {
    // A window of the caption that is neither the main window nor the dialog found last.
    HWND other = WaitWindow(rest, g_main, g_dialog);
    if (!other) return false;
    g_under = g_dialog;
    g_dialog = other;
    return true;
  }
  if (verb == "shot") return Shot(rest, false);
  if (verb == "screen") return Shot(rest, true);
  if (verb == "cancel") return Cancel();
  if (verb == "close") return Close();
  if (verb == "stop") {
    Close();
    return true;
  }
  if (verb == "hold") return Hold(rest);
  if (verb == "held") return Held();
  if (verb == "release") return Release();
  if (verb == "sleep") {
    Sleep(std::atoi(rest.c_str()));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tkshots SCRIPT OUT-DIR SNAP-PROGRAM\n");
    return 2;
  }
  g_out = argv[2];
  g_snap = argv[3];
  std::ifstream script(argv[1]);
  if (!script) {
    std::fprintf(stderr, "tkshots: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string line;
  int number = 0, failed = 0;
  bool skipping = false;
  while (std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const bool picture = verb == "shot" || verb == "screen";
    if (skipping && verb != "start" && verb != "hold") continue;
    skipping = false;
    if (!Step(verb, rest)) {
      std::fprintf(stderr, "tkshots: %s:%d failed: %s\n", argv[1], number, line.c_str());
      ++failed;
      // A missing picture takes nothing from the steps after it; any other step's failure leaves
      // this program's later steps without the window they need.
      if (picture) continue;
      Release();
      Close();
      skipping = true;
      continue;
    }
    if (picture) std::printf("%s/%s.png\n", g_out.c_str(), rest.c_str());
  }
  Release();
  Close();
  return failed ? 1 : 0;
}
