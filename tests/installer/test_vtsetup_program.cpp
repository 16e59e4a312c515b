// test_vtsetup_program.cpp -- VTSETUP.EXE run as a user runs it, from a fresh program folder
// with its payload appended: driven through its welcome, log and finish dialogs from this
// process, then checked by the files, shortcut, registry value and registration it leaves.
// Damaged, climbing and cut payloads must end in the failure box with nothing announced, and a
// shell library in use must be replaced at restart.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pending_renames.h"
#include "installer/front/front_res.h"
#include "vtsetup_paths.h"
#include "win32/win32_util.h"

namespace {

const char kProductKey[] = "Software\\PeltaSystems\\Vantor";
const char kDialogCaption[] = "Pelta Vantor for Windows 95";
const char kBoxCaption[] = "Pelta Vantor for Windows 95 Setup";
const char* const kGoodFiles[] = {"vantor.dll", "vtdriv.exe", "VANTOR.WRI", "HELP\\VANTOR.HLP"};

std::string TextOf(HWND w) {
  char buf[8192] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// An edit control's text in another process: GetWindowText would give only its caption.
std::string EditTextOf(HWND w) {
  static char buf[65536];
  buf[0] = '\0';
  DWORD_PTR n = 0;
  // The engine pumps no messages while it expands a member: wait for it.
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, LPARAM(buf), SMTO_NORMAL, 10000, &n);
  return buf;
}

std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

struct Search {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialogs(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<Search*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && ClassOf(w) == "#32770") s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> DialogsOf(DWORD pid) {
  Search s{pid, {}};
  EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// What one run showed and left.
struct SetupRun {
  bool started = false;
  bool welcome = false;
  bool finished = false;       // the finish dialog came
  bool restart_asked = false;  // it was the one that offers the restart
  std::vector<std::string> boxes;  // texts of the message boxes, in order
  std::string log;                 // the log window's text, last seen
  DWORD exit_code = STILL_ACTIVE;
};

void Click(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id))); }

// Starts program, types folder into the welcome dialog and answers what follows: message boxes
// with their first button, the finish dialog with OK (Cancel when it offers the restart).
SetupRun RunSetup(const std::string& program, const std::string& folder) {
  SetupRun run;
  std::string cmd = "\"" + program + "\"";
  std::string cwd = program.substr(0, program.rfind('\\'));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi))
    return run;
  run.started = true;
  std::vector<HWND> answered;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 90000; Sleep(50)) {
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    std::vector<HWND> dialogs = DialogsOf(pi.dwProcessId);
    // The log first: answering a box ends the run, and the log goes with it.
    for (HWND d : dialogs) {
      HWND item = GetDlgItem(d, IDC_LOG_EDIT);
      // The welcome dialog's path edit has the log edit's id too.
      if (item && ClassOf(item) == "Edit" && !GetDlgItem(d, IDC_CONTINUE)) {
        std::string text = EditTextOf(item);
        if (!text.empty()) run.log = text;
      }
    }
    for (HWND d : dialogs) {
      HWND item = GetDlgItem(d, 1000);
      if (item && ClassOf(item) == "Edit" && !GetDlgItem(d, IDC_CONTINUE)) continue;
      bool seen = false;
      for (HWND a : answered) seen = seen || a == d;
      if (seen) continue;
      std::string caption = TextOf(d);
      if (caption == kDialogCaption && GetDlgItem(d, IDC_CONTINUE)) {
        run.welcome = true;
        SetDlgItemTextA(d, IDC_PATH, folder.c_str());
        Click(d, IDC_CONTINUE);
      } else if (caption == kDialogCaption && item && GetDlgItem(d, IDOK)) {
        run.finished = true;
        run.restart_asked = GetDlgItem(d, IDCANCEL) != nullptr;
        Click(d, run.restart_asked ? IDCANCEL : IDOK);  // never reboot the test machine
      } else if (caption == kDialogCaption) {
        continue;  // the log, between its controls and its end
      } else {
        HWND text = GetDlgItem(d, 0xFFFF);
        std::string said = text ? TextOf(text) : "";
        // A dialog listed a moment ago may be gone by now: the log is destroyed as soon as the
        // install ends, possibly while this loop waited for its text. A gone window reads as
        // one with no caption and no text; it is no box.
        if (!IsWindow(d)) continue;
        run.boxes.push_back(caption + ": " + said);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        PostMessageA(d, WM_COMMAND, IDYES, 0);
      }
      answered.push_back(d);
    }
  }
  if (WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &run.exit_code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return run;
}

std::string Describe(const SetupRun& r) {
  std::string s = "boxes:";
  for (const auto& b : r.boxes) s += "\n  " + b;
  return s + "\nlog:\n" + r.log;
}

std::string ShortcutValue() {
  HKEY k;
  char buf[MAX_PATH] = "";
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
  DWORD size = sizeof buf, type = 0;
  if (RegQueryValueExA(k, "InstallShortcut", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
    buf[0] = '\0';
  RegCloseKey(k);
  return buf;
}

std::string ProgramsLink() {
  char programs[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, TRUE);
  return std::string(programs) + "\\Vantor.lnk";
}

// Each run starts with no trace of an earlier one in the prefix.
void ForgetInstall() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kProductKey);
  DeleteFileA(ProgramsLink().c_str());
}

// A program folder holding only the case's self-installer, named as shipped.
std::string ProgramFor(const std::string& scratch, const std::string& payload_case) {
  std::string dir = scratch + "\\program";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string exe = dir + "\\VTSETUP.EXE";
  CopyFileA((std::string(VTSETUP_PAYLOADS) + "\\" + payload_case + ".exe").c_str(), exe.c_str(), FALSE);
  return exe;
}

using tveng_test::PendingRenames;
using tveng_test::RestorePendingRenames;

TEST(VtsetupProgram, GoodPayloadInstallsEveryFileWithShortcutAndRegistration) {
  ForgetInstall();
  std::string scratch = testutil::ScratchDir("vtsetup_good");
  std::string folder = scratch + "\\Pelta Vantor";
  SetupRun r = RunSetup(ProgramFor(scratch, "good"), folder);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.welcome);
  EXPECT_TRUE(r.finished) << Describe(r);
  EXPECT_FALSE(r.restart_asked);
  EXPECT_TRUE(r.boxes.empty()) << Describe(r);
  EXPECT_NE(DWORD(STILL_ACTIVE), r.exit_code) << "the program ends after the finish dialog";
  for (const char* name : kGoodFiles) {
    std::string want = testutil::ReadFile(std::string(VTSETUP_PAYLOADS) + "\\good\\" + name);
    ASSERT_FALSE(want.empty()) << name;
    EXPECT_TRUE(want == testutil::ReadFile(folder + "\\" + name)) << name << " is not byte-identical";
  }
  EXPECT_FALSE(testutil::Exists(folder + "\\tveng.ini")) << "the engine's settings file is removed";
  EXPECT_EQ(ProgramsLink(), ShortcutValue());
  EXPECT_TRUE(testutil::Exists(ProgramsLink())) << ProgramsLink();
  EXPECT_EQ("registered\r\n", testutil::ReadFile(folder + "\\vantor.reg")) << "DllRegisterServer of the installed library ran";
  ForgetInstall();
}

// A payload whose member fails its check, whose member climbs out of the folder, that is cut
// short (in a member's data, inside a local header), or whose climbing member claims a stored
// size that would lead the walk back onto its own header, ends in the failure box; neither the
// shortcut nor the registration announce a broken product.
TEST(VtsetupProgram, DamagedAndClimbingPayloadsFailWithNothingAnnounced) {
  struct Case {
    const char* payload;
    const char* member;  // the member the log must name
    size_t boxes;        // a cut payload is first reported by the engine itself
  } cases[] = {{"damaged", "VANTOR.WRI", 1}, {"climbing", "ESCAPED.TXT", 1}, {"cut_data", "VANTOR.WRI", 2},
               {"cut_header", "Error in ZIP file format", 2}, {"looping", "LOOP.TXT: its data runs past the end", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    ForgetInstall();
    std::string scratch = testutil::ScratchDir(std::string("vtsetup_") + c.payload);
    std::string folder = scratch + "\\Pelta Vantor";
    SetupRun r = RunSetup(ProgramFor(scratch, c.payload), folder);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.finished) << Describe(r);
    ASSERT_EQ(c.boxes, r.boxes.size()) << Describe(r);
    if (c.boxes == 2) {
      EXPECT_NE(std::string::npos, r.boxes[0].find("Unexpected end of file")) << r.boxes[0];
    }
    EXPECT_NE(std::string::npos, r.boxes.back().find(kBoxCaption)) << r.boxes.back();
    EXPECT_NE(std::string::npos, r.boxes.back().find("did not complete")) << r.boxes.back();
    EXPECT_NE(std::string::npos, r.log.find(c.member)) << Describe(r);
    EXPECT_EQ("", ShortcutValue());
    EXPECT_FALSE(testutil::Exists(ProgramsLink()));
    EXPECT_FALSE(testutil::Exists(folder + "\\vantor.reg"));
    EXPECT_FALSE(testutil::Exists(scratch + "\\ESCAPED.TXT")) << "nothing is written outside the folder";
    EXPECT_FALSE(testutil::Exists(folder + "\\ESCAPED.TXT"));
    EXPECT_FALSE(testutil::Exists(scratch + "\\LOOP.TXT"));
  }
  ForgetInstall();
}

// The files install, but a folder stands where the shortcut would go and where the library's
// registration writes its marker: each failure is named, the box says the installation did not
// complete, no finish dialog calls it complete, and no registry value names a missing shortcut.
TEST(VtsetupProgram, ShortcutAndRegistrationFailuresAreReported) {
  ForgetInstall();
  std::string scratch = testutil::ScratchDir("vtsetup_steps");
  std::string folder = scratch + "\\Pelta Vantor";
  CreateDirectoryA(folder.c_str(), nullptr);
  RemoveDirectoryA((folder + "\\vantor.reg").c_str());
  ASSERT_TRUE(CreateDirectoryA((folder + "\\vantor.reg").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(ProgramsLink().c_str(), nullptr)) << ProgramsLink();
  SetupRun r = RunSetup(ProgramFor(scratch, "good"), folder);
  RemoveDirectoryA(ProgramsLink().c_str());
  RemoveDirectoryA((folder + "\\vantor.reg").c_str());
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.finished) << Describe(r);
  ASSERT_EQ(1u, r.boxes.size()) << Describe(r);
  EXPECT_NE(std::string::npos, r.boxes[0].find("did not complete")) << r.boxes[0];
  EXPECT_NE(std::string::npos, r.boxes[0].find("Vantor.lnk could not be made")) << r.boxes[0];
  EXPECT_NE(std::string::npos, r.boxes[0].find("vantor.dll could not be registered")) << r.boxes[0];
  EXPECT_EQ("", ShortcutValue());
  EXPECT_TRUE(testutil::Exists(folder + "\\vtdriv.exe")) << "the files themselves were installed";
  ForgetInstall();
}

// The installed shell library is held open by this process while setup runs: the new one waits
// beside it under its restart name, the rename is queued, and the finish dialog offers the
// restart. The library in place is the old one, so it is not registered.
TEST(VtsetupProgram, LibraryInUseIsReplacedAtRestart) {
  ForgetInstall();
  std::string scratch = testutil::ScratchDir("vtsetup_in_use");
  std::string folder = scratch + "\\Pelta Vantor";
  CreateDirectoryA(folder.c_str(), nullptr);
  testutil::WriteFile(folder + "\\vantor.dll", "the old library");
  HANDLE held = CreateFileA((folder + "\\vantor.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  std::string before = PendingRenames();
  SetupRun r = RunSetup(ProgramFor(scratch, "good"), folder);
  std::string after = PendingRenames();
  RestorePendingRenames(before);
  CloseHandle(held);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished) << Describe(r);
  EXPECT_TRUE(r.restart_asked) << Describe(r);
  EXPECT_EQ("the old library", testutil::ReadFile(folder + "\\vantor.dll"));
  std::string want = testutil::ReadFile(std::string(VTSETUP_PAYLOADS) + "\\good\\vantor.dll");
  EXPECT_TRUE(want == testutil::ReadFile(folder + "\\vantor.001")) << "the new library waits under its restart name";
  std::string queued(after.begin() + std::min(after.size(), before.size() ? before.size() - 1 : 0), after.end());
  EXPECT_NE(std::string::npos, queued.find("vantor.001")) << queued;
  EXPECT_FALSE(testutil::Exists(folder + "\\vantor.reg")) << "the library in place is not the product's";
  EXPECT_EQ(ProgramsLink(), ShortcutValue()) << "the rest of the install went through";
  ForgetInstall();
}

}  // namespace
