// manager_fixture.cpp -- the in-process manager of the manager's tests.
#include "manager_fixture.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "manager/common/shared_routines.h"
#include "manager/frame/commands.h"
#include "manager/frame/startup.h"
#include "manager/manager_state.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "win32_util.h"

namespace manager_test {

// Starts the manager inside the test process and gives the tests ways to act on it. Manager fills
// a scratch program folder, points the module path there, runs the start-up calls in order and
// undoes them in Close. No main loop runs here, so posted messages move only while Pump is called
// or a modal dialog spins its own loop; Driven and TryClosingUnder use timers to act inside such a
// loop. Timer callbacks get no user pointer, so their state sits in file-level pointers and serves
// one run at a time.
std::string WindowText(HWND w) {
  char buf[512] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // With a count of 2 the rectangle is converted as two points, its top left and bottom right
  // corners.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The default "(none)" tells an absent key from one that is present but empty. Values are cut at
// 299 characters.
std::string Ini(const std::string& ini, const char* section, const char* key) {
  char buf[300] = "";
  GetPrivateProfileStringA(section, key, "(none)", buf, sizeof buf, ini.c_str());
  return buf;
}

// Drains the queue at least once, even for 0 ms. WM_QUIT is taken off the queue and only reported
// through the result; the messages behind it are still dispatched before the loop stops.
bool Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  bool quit = false;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      else DispatchLoopMessage(&msg);
    }
    if (quit) break;
    Sleep(10);
  } while (GetTickCount() < end);
  return quit;
}

HWND OpenIn(const std::string& dir, const std::string& archive, int kind) {
  SetCurrentDirectoryA(dir.c_str());
  char buf[300];
  lstrcpynA(buf, archive.c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kind, "*.*", "*.*");
  Pump(20);
  // OpenArchiveWindow can answer -1 instead of a handle; callers get null for it, so a plain truth
  // test is enough.
  return w == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)) ? nullptr : w;
}

int IndexOf(HWND list, const std::string& name) {
  for (int i = 0, n = ListCount(list); i < n; ++i) {
    std::string line = ListLine(list, i);
    // The tab is part of the comparison, so "a.exe" does not match a line starting with "a.exe2".
    // The second test takes lines without fields, such as "[folder]".
    if (line.compare(0, name.size() + 1, name + "\t") == 0 || line == name) return i;
  }
  return -1;
}

void Activate(HWND w) {
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  Pump(20);
}

void MoveCursor(POINT at) {
  EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < GetSystemMetrics(SM_CXSCREEN) && at.y < GetSystemMetrics(SM_CYSCREEN))
      << "the pointer cannot reach " << at.x << "," << at.y;
  // For 100 ms after a move Wine answers from its own record of it; only then does it ask the X
  // server, which may not have taken the move: Wine gives up a warp while another program holds
  // the pointer (an open menu of a test program beside this one, for seconds under load), and
  // the pointer stays where it was. Wine passes a move on to X only when its record changes, so
  // a retry steps aside first. The move holds once a reading past that time finds it there.
  const POINT aside = {at.x > 0 ? at.x - 1 : at.x + 1, at.y};
  POINT now = {-1, -1};
  const DWORD start = GetTickCount();
  do {
    SetCursorPos(aside.x, aside.y);
    SetCursorPos(at.x, at.y);
    const DWORD set = GetTickCount();
    for (;;) {
      Pump(10);
      const DWORD since = GetTickCount() - set;
      // A wrong reading leads back to the outer loop, which steps aside and moves again. Success
      // needs every reading to agree until more than 150 ms have passed, well beyond the 100 ms
      // record.
      if (!GetCursorPos(&now) || now.x != at.x || now.y != at.y) break;
      if (since > 150) return;
    }
  } while (GetTickCount() - start < 20000);
  ADD_FAILURE() << "the pointer does not stay at " << at.x << "," << at.y << ": it is at " << now.x << "," << now.y;
}

JournalFile::JournalFile(const std::string& name) {
  path_ = testutil::ScratchDir(name) + "\\journal.txt";
  // Child processes inherit the variable when they start, so the journal must exist before the
  // program that writes to it is launched.
  SetEnvironmentVariableA("TK_JOURNAL", path_.c_str());
}
JournalFile::~JournalFile() { SetEnvironmentVariableA("TK_JOURNAL", nullptr); }
std::string JournalFile::Text() const { return testutil::Exists(path_) ? testutil::ReadFile(path_) : ""; }
// Pumping between the readings keeps this thread's windows answering while the other program
// works. On a time-out the journal's text so far is returned, so a failed check can show it.
std::string JournalFile::WaitFor(const std::string& text) const {
  for (int i = 0; i < 100; ++i) {
    std::string t = Text();
    if (t.find(text) != std::string::npos) return t;
    Pump(50);
  }
  return Text();
}

HWND OpenZipWindow(const std::string& archive) {
  char buf[300];
  lstrcpynA(buf, archive.c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kListZip, "*.*", "*.*");
  Pump(50);
  return w == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)) ? nullptr : w;
}

int ListCount(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }

namespace {
struct Driver {
  std::vector<std::function<void()>> actions;
  size_t next = 0;
  // Set while an action runs. An action that opens a box spins another message loop, where the
  // timer goes on ticking; without this flag the next action would start inside the current one.
  bool busy = false;
};
Driver* g_driver = nullptr;
void CALLBACK DriveTick(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer ends itself on the first tick after the last action or after Driven has returned, so
  // nobody has to keep its id.
  if (!g_driver || g_driver->next >= g_driver->actions.size()) {
    KillTimer(nullptr, id);
    return;
  }
  if (g_driver->busy) return;
  g_driver->busy = true;
  g_driver->actions[g_driver->next++]();
  g_driver->busy = false;
}
}  // namespace

namespace {
CloseTries* g_tries = nullptr;
HWND g_dialog = nullptr;
int g_press = 0;
// Fires once: the timer is killed first, so no loop entered by the two sends can run it again. The
// button press is posted, which lets this callback return before the dialog acts on it.
void CALLBACK TryClosing(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_tries->close = SendMessageA(FrameWindow, WM_CLOSE, 0, 0);
  g_tries->query_end = SendMessageA(FrameWindow, WM_QUERYENDSESSION, 0, 0);
  PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(g_press, BN_CLICKED), 0);
}
}  // namespace

// Built on Leave, so the pilot itself presses nothing. The step's action runs while the dialog is
// being activated and only arms the timer; the tries then happen in the dialog's loop. FindWindowA
// compares whole titles, hence the full caption. The out object must outlive the dialog.
pilot::Step TryClosingUnder(const std::string& caption, int then_press, CloseTries* out) {
  pilot::Step s = pilot::Leave(caption);
  s.before = [caption, then_press, out] {
    g_tries = out;
    g_dialog = FindWindowA("#32770", caption.c_str());
    g_press = then_press;
    SetTimer(nullptr, 0, 50, TryClosing);
  };
  return s;
}

// The driver lives on this stack frame, so open must block until the dialog is gone. Actions not
// yet run by then are dropped.
void Driven(std::vector<std::function<void()>> actions, const std::function<void()>& open) {
  Driver driver;
  driver.actions = std::move(actions);
  g_driver = &driver;
  SetTimer(nullptr, 0, 150, DriveTick);
  open();
  g_driver = nullptr;
}

Manager::Manager(const std::string& name, const std::string& ini_text, bool runner, const std::string& tail,
                 const std::function<void(const std::string&)>& before_start) {
  folder_ = testutil::ScratchDir(name) + "\\Tamrik Folder";
  CreateDirectoryA(folder_.c_str(), nullptr);
  if (runner) CopyFileA((testutil::ProgramFolder() + "\\tkkbdtrp.exe").c_str(), (folder_ + "\\tkkbdtrp.exe").c_str(), FALSE);
  // The settings file and whatever before_start adds must be in place before InitInstance runs, so
  // that start-up can find them.
  if (!ini_text.empty()) testutil::WriteFile(ini(), ini_text);
  if (before_start) before_start(folder_);
  SetProgramModulePathForTests((folder_ + "\\TK53INTL.EXE").c_str());
  HINSTANCE instance = GetModuleHandleA(nullptr);
  int show = SW_SHOWNORMAL;
  // A failed InitInstance or RegisterClasses leaves frame_ null; the constructor reports nothing,
  // so tests have to look at frame().
  bool started = InitInstance(instance, &show, tail.c_str()) && RegisterClasses(instance);
  InitCommonControls();
  frame_ = started ? CreateFrameWindow(instance) : nullptr;
  // Without the runner the frame is neither shown nor bound to mail by this fixture.
  if (frame_ && IsWindow(frame_) && runner) {
    ShowFrame(frame_, SW_SHOWNORMAL);
    BindMail(frame_);
  }
  Pump(100);
}

Manager::~Manager() { Close(); }

// May be called more than once: closed_ keeps the global buffers from being freed twice when the
// destructor follows an explicit Close. The pump before that lets messages left by the closing
// frame run while the buffers still exist.
void Manager::Close() {
  if (frame_ && IsWindow(frame_)) SendMessageA(frame_, WM_CLOSE, 0, 0);
  if (!closed_) {
    Pump(200);
    FreeGlobalBuffers();
    closed_ = true;
  }
  SetProgramModulePathForTests(nullptr);
}

// Sends only the notification; the window's real size stays as it was.
void Manager::Size(int w, int h) { SendMessageA(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h)); }
LRESULT Manager::Command(UINT id) { return SendMessageA(frame_, WM_COMMAND, id, 0); }

std::vector<HelpCall> HelpCalls;

namespace {
// Takes the command from byte 2 and the data from byte 4 of the block, so shorter blocks than 8
// bytes are not recorded. HELP_QUIT is left out of the list. TRUE goes back in either case,
// telling the sender the message was taken.
LRESULT CALLBACK HelpProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    const BYTE* p = static_cast<const BYTE*>(cds->lpData);
    if (p && cds->cbData >= 8) {
      WORD command = *reinterpret_cast<const WORD*>(p + 2);
      LONG data = *reinterpret_cast<const LONG*>(p + 4);
      if (command != HELP_QUIT) HelpCalls.push_back({command, static_cast<DWORD>(data)});
    }
    return TRUE;
  }
  return DefWindowProcA(w, m, wp, lp);
}
}  // namespace

// The class stays registered after the first catcher; registering it again then fails without harm
// and the window is still made. Clearing the list here lets recorded calls be read even after the
// catcher is gone.
HelpCatcher::HelpCatcher() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HelpProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MS_WINHELP";
  RegisterClassA(&wc);
  w_ = CreateWindowExA(0, "MS_WINHELP", "help", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  HelpCalls.clear();
}
HelpCatcher::~HelpCatcher() { DestroyWindow(w_); }

}  // namespace manager_test
