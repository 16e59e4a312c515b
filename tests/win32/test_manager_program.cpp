// test_manager_program.cpp -- TK53INTL.EXE run as a user runs it, from a program folder whose
// path holds a blank: its frame and children, a second start handing its archive over (one
// real process to another), closing, and a missing runner.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/core/start_rules.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

std::string TextOf(HWND w) {
  char buf[600] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

struct Search {
  DWORD pid;
  const char* cls;
  bool visible_only;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND w, LPARAM l) {
  Search* s = reinterpret_cast<Search*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if ((s->pid == 0 || pid == s->pid) && ClassOf(w) == s->cls && (!s->visible_only || IsWindowVisible(w)))
    s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> TopWindows(const char* cls, DWORD pid = 0, bool visible_only = false) {
  Search s{pid, cls, visible_only, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Waits for a window of the process (with that title, when one is given); nullptr after ms.
HWND WaitForWindow(const char* cls, DWORD pid, DWORD ms, bool visible_only = true, const char* title = nullptr) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50)) {
    for (HWND w : TopWindows(cls, pid, visible_only))
      if (!title || TextOf(w) == title) return w;
  }
  return nullptr;
}

// A message box of the manager: a dialog captioned "Tamrik" (the splash has no caption).
HWND WaitForBox(DWORD pid, DWORD ms) { return WaitForWindow("#32770", pid, ms, true, "Tamrik"); }

// The titles of the archive windows inside a frame of another process.
std::vector<std::string> ArchiveWindowTitles(HWND frame) {
  std::vector<std::string> titles;
  HWND client = GetDlgItem(frame, 188);
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == "MDICHILD") titles.push_back(TextOf(c));
  return titles;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

class Program {
 public:
  explicit Program(const std::string& name, bool runner = true) {
    folder_ = testutil::ScratchDir(name) + "\\Tamrik Folder";
    CreateDirectoryA(folder_.c_str(), nullptr);
    std::vector<std::string> files = {"TK53INTL.EXE", "TK5DINTL.DLL", "TK53NTI1.DLL", "TK53NTI2.DLL"};
    if (runner) files.push_back("tkkbdtrp.exe");
    for (const std::string& f : files)
      CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (folder_ + "\\" + f).c_str(), FALSE);
  }
  std::string exe() const { return folder_ + "\\TK53INTL.EXE"; }
  std::string ini() const { return folder_ + "\\tk53intl.ini"; }

  // Starts the program with a command-line tail; the caller closes the handles.
  PROCESS_INFORMATION Start(const std::string& tail, const std::string& cwd) const {
    std::string line = "\"" + exe() + "\"" + (tail.empty() ? "" : " " + tail);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi)) pi = {};
    return pi;
  }

 private:
  std::string folder_;
};

DWORD WaitExit(PROCESS_INFORMATION& pi, DWORD ms) {
  DWORD code = 259;
  if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

// The static text of a message box of the process, after pressing OK on it; empty when none came.
std::string AnswerBox(DWORD pid, DWORD ms) {
  HWND box = WaitForBox(pid, ms);
  if (!box) return std::string();
  std::string text = TextOf(GetDlgItem(box, 0xFFFF));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return text;
}

TEST(ManagerProgram, MissingRunnerShows3031AndNoFrame) {
  Program p("program no runner", false);
  std::string data = testutil::ScratchDir("program no runner data");
  PROCESS_INFORMATION pi = p.Start("", data);
  ASSERT_TRUE(pi.hProcess);
  HWND box = WaitForBox(pi.dwProcessId, 30000);
  if (!box) TerminateProcess(pi.hProcess, 1);
  ASSERT_TRUE(box) << "message 3031";
  std::string text = TextOf(GetDlgItem(box, 0xFFFF));
  EXPECT_NE(std::string::npos, text.find("tkkbdtrp.exe")) << text;
  EXPECT_NE(std::string::npos, text.find("MUST be located in the Tamrik directory")) << text;
  EXPECT_TRUE(TopWindows("Tamrik5", pi.dwProcessId, true).empty()) << "no frame shows";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0u, WaitExit(pi, 30000));
  EXPECT_TRUE(TopWindows("Tamrik5").empty());
}

TEST(ManagerProgram, FrameHandOverAndClose) {
  ASSERT_TRUE(TopWindows("Tamrik5").empty()) << "another manager is running";
  Program p("program run");
  std::string data = testutil::ScratchDir("program run data");
  std::string first = data + "\\FIRST.ZIP";
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP").c_str(), first.c_str(), FALSE);

  PROCESS_INFORMATION main = p.Start(first, data);
  ASSERT_TRUE(main.hProcess);
  HWND frame = WaitForWindow("Tamrik5", main.dwProcessId, 30000);
  ASSERT_TRUE(frame);
  EXPECT_EQ("Tamrik - Manager Mode", TextOf(frame));
  struct {
    int id;
    const char* cls;
  } children[] = {{188, "MDIClient"}, {100, "ToolbarWindow32"}, {413, "TKButtonbar"}, {193, "statusbar3D"}};
  for (const auto& c : children) {
    HWND w = GetDlgItem(frame, c.id);
    EXPECT_TRUE(w && lstrcmpiA(ClassOf(w).c_str(), c.cls) == 0) << c.id;
  }
  EXPECT_TRUE(GetDlgItem(GetDlgItem(frame, 100), 162)) << "the drive combo in the toolbar";
  for (int pane : {194, 199, 196, 398}) EXPECT_TRUE(GetDlgItem(GetDlgItem(frame, 193), pane)) << pane;
  EXPECT_EQ(std::vector<std::string>{first}, ArchiveWindowTitles(frame));
  HWND child = FindWindowExA(GetDlgItem(frame, 188), nullptr, "MDICHILD", nullptr);
  EXPECT_EQ(15, SendMessageA(GetDlgItem(child, 1000), LB_GETCOUNT, 0, 0)) << "one archive list line per member";

  // A second start hands its name over and ends; the first opens what it names.
  const std::string long_name = data + "\\" + std::string(280, 'L') + ".ZIP";
  struct Case {
    const char* label;
    std::string tail;
    std::string opens;  // the new window's title, empty: nothing opens
    bool refused;       // the running frame says so in a box
  } cases[] = {
      {"no name", "", "", false},
      {"a ZIP", data + "\\SECOND.ZIP", data + "\\SECOND.ZIP", false},
      {"lower case", data + "\\third.zip", data + "\\third.zip", false},
      {"a self-extractor is not taken", data + "\\SETUP.EXE", "", false},
      {"a text file", data + "\\README.TXT", "", false},
      {"an ARJ volume", data + "\\BACKUP.A01", data + "\\BACKUP.A01", false},
      {"blanks, unquoted", data + "\\two words.zip", data + "\\two words.zip", false},
      {"blanks, quoted", "\"" + data + "\\quoted words.zip\"", data + "\\quoted words.zip", false},
      {"too long", long_name, "", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> before = ArchiveWindowTitles(frame);
    PROCESS_INFORMATION second = p.Start(c.tail, data);
    ASSERT_TRUE(second.hProcess) << c.label;
    if (c.refused) {
      std::string text = AnswerBox(main.dwProcessId, 20000);
      EXPECT_NE(std::string::npos, text.find("too long")) << c.label << ": " << text;
    }
    EXPECT_EQ(0u, WaitExit(second, 30000)) << c.label;
    EXPECT_EQ(1u, TopWindows("Tamrik5").size()) << c.label;
    std::vector<std::string> after = ArchiveWindowTitles(frame);
    if (c.opens.empty()) {
      EXPECT_EQ(before.size(), after.size()) << c.label;
    } else {
      EXPECT_EQ(before.size() + 1, after.size()) << c.label;
      EXPECT_TRUE(Contains(after, c.opens)) << c.label;
    }
  }
  EXPECT_FALSE(testutil::Exists(data + "\\temp.tk5")) << "nothing is written into the user's folder";

  // A relative name is the sender's: taken against the folder the second start runs in.
  {
    std::string elsewhere = testutil::ScratchDir("program run elsewhere");
    PROCESS_INFORMATION second = p.Start("OTHER.ZIP", elsewhere);
    ASSERT_TRUE(second.hProcess);
    EXPECT_EQ(0u, WaitExit(second, 30000));
    EXPECT_TRUE(Contains(ArchiveWindowTitles(frame), elsewhere + "\\OTHER.ZIP"));
  }

  // Second starts take turns with the one view: while another holds the turn, a start waits,
  // and its name arrives once the turn is free.
  {
    HANDLE turn = CreateMutexA(nullptr, TRUE, mgr::kHandOverLockName);
    ASSERT_TRUE(turn);
    PROCESS_INFORMATION second = p.Start("\"" + data + "\\WAITED.ZIP\"", data);
    ASSERT_TRUE(second.hProcess);
    Sleep(2000);
    EXPECT_FALSE(Contains(ArchiveWindowTitles(frame), data + "\\WAITED.ZIP")) << "sent while the turn was held";
    ReleaseMutex(turn);
    CloseHandle(turn);
    EXPECT_EQ(0u, WaitExit(second, 30000));
    EXPECT_TRUE(Contains(ArchiveWindowTitles(frame), data + "\\WAITED.ZIP"));
  }

  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, WaitExit(main, 30000));
  char x[32] = "";
  GetPrivateProfileStringA("Coordinates", "x", "", x, sizeof x, p.ini().c_str());
  EXPECT_NE("", std::string(x)) << "closing writes [Coordinates] beside the program";
  char status[32] = "";
  GetPrivateProfileStringA("Coordinates", "WinStatus", "", status, sizeof status, p.ini().c_str());
  EXPECT_EQ("Normal", std::string(status));
}

}  // namespace
