// test_tveng_win32.cpp -- the TV engine on Win32: one context per thread through the thread
// slot, the setup's host object and console in a log edit control, the input dialog, and
// replacing files at restart on the NT road and (through a probe told it runs on Windows 95)
// the WININIT.INI road.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/front/console.h"
#include "installer/front/front_res.h"
#include "installer/front/setup_tarui.h"
#include "pending_renames.h"
#include "pilot.h"
#include "win32/win32_util.h"

namespace {

// Returns at most 8191 characters; longer text is cut, so tests keep the log below that. An empty
// control gives an empty string.
std::string EditText(HWND edit) {
  char buf[8192] = "";
  GetWindowTextA(edit, buf, sizeof buf);
  return buf;
}

// The log window comes first, then the writer that types into it, then the context and the
// engine's console. TearDown goes the other way, so nothing is left pointing at a destroyed
// window.
class TvengWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    edit_ = CreateWindowA("EDIT", "", WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 0, 400, 300,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Zero raises the edit control's text limit to its maximum, so that long output is not cut by
    // the control itself.
    SendMessageA(edit_, EM_LIMITTEXT, 0, 0);
    CreateConsoleWriter(edit_);
    c_ = tarObject();
    InstallEngineConsole();
  }
  void TearDown() override {
    tarFini(c_);
    DestroyConsoleWriter();
    DestroyWindow(edit_);
  }
  HWND edit_ = nullptr;
  TAR_CONTEXT* c_ = nullptr;
};

// Sets a known last error just before asking for the context and reads it just after. Reading a
// thread slot with TlsGetValue clears the last error on success, so the engine has to put the old
// value back for ERROR_FILE_NOT_FOUND to survive.
DWORD WINAPI OtherThread(LPVOID out) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  auto* result = static_cast<std::pair<TAR_CONTEXT*, DWORD>*>(out);
  result->first = tar_get_context();
  result->second = GetLastError();
  return 0;
}

TEST_F(TvengWin32, ContextPerThreadThroughTheSlot) {
  ASSERT_EQ(1, tar_tls_init());
  TAR_CONTEXT* mine = tar_get_context();
  EXPECT_EQ(GetCurrentThreadId(), mine->thread_id);
  EXPECT_EQ(mine, tar_pEto());
  std::pair<TAR_CONTEXT*, DWORD> other{nullptr, 0};
  HANDLE t = CreateThread(nullptr, 0, OtherThread, &other, 0, nullptr);
  // The thread writes into a variable on this stack frame, so the wait must have no time limit:
  // the frame may not go, nor the result be read, before the thread ends.
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_NE(nullptr, other.first);
  EXPECT_NE(mine, other.first);
  EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), other.second) << "the thread's last error survives";
  // The other thread ended without tarFini, so its context is freed here.
  delete other.first;
  c_ = tarObject();  // the slot's fresh context for this test's teardown
}

TEST_F(TvengWin32, WriterTypesLinesTabsAndBackspaces) {
  // A line feed is typed as CR LF, which the edit control needs to break a line; it also moves to
  // row 1 and sets the column back to 0.
  WriteLogText(g_console_writer, "ab\tc\n");
  EXPECT_EQ("abc\r\n", EditText(edit_)) << "a tab moves only the column";
  EXPECT_EQ(1, g_console_writer->row);
  EXPECT_EQ(0, g_console_writer->column);
  // The backspace types a space into the log and moves the column back by one, from 2 to 1; the y
  // stays in the text.
  WriteLogText(g_console_writer, "xy\b");
  EXPECT_EQ("abc\r\nxy ", EditText(edit_));
  EXPECT_EQ(1, g_console_writer->column);
  // Long enough to cross the right margin from column 1, so the row goes up from 1 to 2 without
  // any line feed in the text.
  std::string longer(1030, 'L');
  WriteLogText(g_console_writer, longer.c_str());
  EXPECT_EQ(2, g_console_writer->row) << "the column passed the right margin";
  SetWindowTextA(edit_, "");
  std::string big(1000, 'P');
  // 512 bytes less the terminator. The result is the length after the cut, not the 1000 characters
  // asked for.
  EXPECT_EQ(511, PrintLogText("%s", big.c_str())) << "formatted into 512 bytes, cut";
  EXPECT_EQ(511u, EditText(edit_).size());
  EXPECT_EQ(3, WriteLogText(nullptr, "abc")) << "no writer: dropped, length returned";
}

TEST_F(TvengWin32, HostCollectsLinesAndEngineTextReachesTheLog) {
  SETUP_TARUI* host = new SETUP_TARUI(edit_);
  tar_RegisterTARUI(host);
  // Text without a line feed stays in the host; the log gets "abcdef" as one line when the second
  // call brings the line feed.
  tar_printf("abc");
  EXPECT_EQ("", EditText(edit_));
  tar_printf("def\n");
  EXPECT_EQ("abcdef\r\n", EditText(edit_));
  std::string wide(3000, 'w');
  host->Output(wide.c_str());
  host->Output("\n");
  EXPECT_EQ("abcdef\r\n" + wide + "\r\n", EditText(edit_)) << "a line longer than the buffer arrives whole";
  tarFini(c_);  // releases the host, which deletes itself
  SetWindowTextA(edit_, "");
  tar_printf("no host\n");
  EXPECT_EQ("no host\r\n", EditText(edit_)) << "the engine falls back to the console";
}

TEST_F(TvengWin32, HostQuestionsBecomeMessageBoxes) {
  SETUP_TARUI* host = new SETUP_TARUI(edit_);
  // Filled with a value no box gives, so an answer left untouched would show.
  char answer[3] = "zz";
  // The steps are ready before the first question because each Ask waits until its box is closed.
  // They stand in the order of the calls below.
  pilot::Pilot p({pilot::Press("TVENG", "Overwrite?", IDYES), pilot::Press("TVENG", "Insert disk", IDCANCEL),
                  pilot::Press("TVENG ERROR", "tveng: Bad", IDOK), pilot::Press("TVENG", "Continue ?", IDOK),
                  pilot::Press("CAP", "shown", IDOK)});
  host->Ask("TVENG", "Overwrite?\n", kAskYesNo, answer);
  EXPECT_STREQ("y", answer);
  host->Ask("TVENG", "Insert disk 2", kAskCancel, answer);
  EXPECT_STREQ(".", answer);
  host->Ask("TVENG ERROR", "tveng: Bad signature.\n", kAskError, nullptr);
  // An empty text is replaced by "Continue ?". The answer still holds "." from the Cancel above,
  // so the empty result shows that Ask cleared it.
  host->Ask("TVENG", "", kAskFourWay, answer);
  EXPECT_STREQ("", answer) << "an OK box answers nothing";
  host->ShowError("CAP", "shown");
  // An ASSERT, since the lines below index all five boxes.
  ASSERT_EQ(5u, p.seen().size()) << p.Report();
  EXPECT_EQ("Overwrite?", p.seen()[0].text) << "the final line feed is dropped";
  EXPECT_TRUE(p.seen()[0].HasControl(IDYES) && p.seen()[0].HasControl(IDNO));
  EXPECT_TRUE(p.seen()[1].HasControl(IDOK) && p.seen()[1].HasControl(IDCANCEL));
  EXPECT_TRUE(p.seen()[2].HasControl(IDOK) && !p.seen()[2].HasControl(IDCANCEL));
  EXPECT_EQ("Continue ?", p.seen()[3].text) << "an empty text";
  EXPECT_TRUE(p.problems().empty()) << p.Report();

  EXPECT_EQ(1u, host->Query(c_, kQueryReplace, 0, 0, uintptr_t("VANTOR.DLL"), 0));
  EXPECT_EQ(1u, host->Query(c_, kQueryReplace, 0, 0, uintptr_t("TvEng.dll"), 0));
  EXPECT_EQ(0u, host->Query(c_, kQueryReplace, 0, 0, uintptr_t("setup.ini"), 0));
  EXPECT_EQ(0u, host->Query(c_, kQueryMessage, 12, uintptr_t("Copying %s ..."), 0, 0));
  // This host was not registered with the engine, so the test drops the last reference itself; 0
  // means none is left.
  EXPECT_EQ(0u, host->Release());
}

TEST_F(TvengWin32, InputDialogReadsALineAndMasksPasswords) {
  char masked = 0;
  pilot::Step typed = pilot::Press("Enter input", "", IDOK);
  typed.type = {{IDC_INPUT_LINE, "hello"}};
  pilot::Step password = pilot::Press("Enter input", "", IDOK);
  password.type = {{IDC_INPUT_LINE, "s3cret"}};
  // Runs while the dialog is open, the one time its input line can be asked for its password
  // character. A plain input line gives 0, which is also what masked starts with.
  password.before = [&] {
    HWND d = FindWindowA("#32770", "Enter input");
    masked = char(SendDlgItemMessageA(d, IDC_INPUT_LINE, EM_GETPASSWORDCHAR, 0, 0));
  };
  // One step for each call below: a typed line, a cancelled dialog, then the password.
  pilot::Pilot p({typed, pilot::Press("Enter input", "", IDCANCEL), password});
  char line[256];
  EXPECT_STREQ("hello", ReadInputLine(line));
  EXPECT_EQ("\r\n", EditText(edit_)) << "the log goes on on a new line";
  EXPECT_STREQ("", ReadInputLine(line)) << "Cancel gives an empty line";
  char buffer[256];
  EXPECT_EQ(1, tar_ask_password("VANTOR.ZIP", 0, buffer));
  EXPECT_STREQ("s3cret", buffer);
  EXPECT_EQ('*', masked) << "a password prompt shows no plain text";
  EXPECT_NE(std::string::npos, EditText(edit_).find("Enter password to decrypt VANTOR.ZIP:"));
  EXPECT_TRUE(p.problems().empty()) << p.Report();
  EXPECT_TRUE(p.Unused().empty()) << p.Report();
}

using tveng_test::PendingRenames;
using tveng_test::RestorePendingRenames;

TEST_F(TvengWin32, RestartReplacementOnTheNtRoad) {
  // The road is chosen by the Windows version, so on another version the rest would test something
  // else.
  ASSERT_EQ(1, get_windows_version()) << "the prefix reports Windows NT";
  std::string dir = testutil::ScratchDir("tveng_restart_nt");
  std::string target = dir + "\\VANTOR.DLL";
  std::string fresh = dir + "\\VANTOR.001";
  testutil::WriteFile(target, "old");
  testutil::WriteFile(fresh, "new");
  std::string before = PendingRenames();
  EXPECT_EQ(0, tar_replace_at_reboot(fresh.c_str(), target.c_str()));
  std::string after = PendingRenames();
  // Put back as soon as the new state is read, before the checks, so the test's rename is not left
  // for the next restart.
  RestorePendingRenames(before);
  EXPECT_TRUE(c_->flags & kCtxRestartPending);
  // The list ends with an extra terminator that new entries overwrite, so the new part starts one
  // character before the old end: 40 characters before means starting at 39. An empty list starts
  // at 0, and min keeps the start inside a list that became shorter.
  std::string queued(after.begin() + std::min(after.size(), before.size() ? before.size() - 1 : 0), after.end());
  EXPECT_NE(std::string::npos, queued.find("VANTOR.001")) << queued;
  // In the pending rename list a "!" before the target's path means an existing file is to be
  // replaced; without it the target would first need an entry deleting it.
  EXPECT_NE(std::string::npos, queued.find("!\\??\\")) << "one rename that replaces the target";
  EXPECT_EQ("old", testutil::ReadFile(target)) << "nothing moves before the restart";

  // Clears the flag left by the success above, which would otherwise hide whether the failure sets
  // it.
  c_->flags = 0;
  std::string missing = dir + "\\MISSING.001";
  EXPECT_EQ(-1, tar_replace_at_reboot(missing.c_str(), target.c_str()));
  EXPECT_FALSE(c_->flags & kCtxRestartPending) << "a failure is never reported as a pending restart";
  EXPECT_EQ(before, PendingRenames());
  EXPECT_NE(std::string::npos, EditText(edit_).find("Unable to schedule")) << EditText(edit_);
}

// The probe, copied under a name the prefix runs as Windows 95.
TEST_F(TvengWin32, RestartReplacementOnTheWindows95Road) {
  std::string dir = testutil::ScratchDir("tveng_restart_95");
  // The name must match the AppDefaults key below, as the Windows version is set by program name.
  // The key has to exist before the probe starts.
  std::string probe = dir + "\\tveng95.exe";
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\tveng_restart_probe.exe").c_str(), probe.c_str(), FALSE));
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\tveng95.exe", 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  // Six bytes: the five letters and the terminator, which counts as part of a REG_SZ value.
  RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win95"), 6);
  RegCloseKey(key);

  // Long names with spaces, so that the short forms looked for in WININIT.INI differ from the
  // names passed in.
  std::string target = dir + "\\Vantor Shell Library.dll";
  std::string fresh = dir + "\\Vantor Shell Library.001";
  testutil::WriteFile(target, "old");
  testutil::WriteFile(fresh, "new");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string ini = std::string(windows) + "\\WININIT.INI";
  auto run = [&](const std::string& a, const std::string& b) {
    // Each part is quoted because the paths may hold spaces; unquoted, the probe would see more
    // than two arguments.
    std::string line = "\"" + probe + "\" \"" + a + "\" \"" + b + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // A value apart from the exit codes expected below, 0 and 3, so a probe that did not start is
    // told from one that failed.
    if (!CreateProcessA(probe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -99;
    // After a minute the test goes on; a probe still running then gives the code STILL_ACTIVE,
    // 259, and the check fails instead of hanging.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
  };
  EXPECT_EQ(0, run(fresh, target)) << "exit 0: Windows 95 seen, scheduled, flag 16 set";
  char short_target[MAX_PATH], short_new[MAX_PATH], value[MAX_PATH] = "";
  // A short path can be asked for only while the file exists; both do, as nothing is moved before
  // a restart.
  GetShortPathNameA(target.c_str(), short_target, MAX_PATH);
  GetShortPathNameA(fresh.c_str(), short_new, MAX_PATH);
  GetPrivateProfileStringA("Rename", short_target, "", value, MAX_PATH, ini.c_str());
  EXPECT_STREQ(short_new, value) << "the 8.3 forms, target as key";
  EXPECT_EQ(std::string::npos, std::string(short_target).find(' '));
  EXPECT_EQ(3, run(dir + "\\NOT THERE.001", dir + "\\ALSO NOT THERE.DLL")) << "exit 3: failed, no flag";
  // A null key removes the whole Rename section. The all-null call after it flushes the cached
  // file, so that no late write brings it back once it is deleted.
  WritePrivateProfileStringA("Rename", nullptr, nullptr, ini.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  DeleteFileA(ini.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\tveng95.exe");
}

}  // namespace
