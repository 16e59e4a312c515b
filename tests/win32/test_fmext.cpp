// test_fmext.cpp -- TK53FM.DLL in the File Manager host stand-in: the load record and menu, the
// size calculator against sizes the test wrote, and both Run items starting the program that
// the class "Tamrik" names (a recorder standing in for the manager, in a folder with a blank).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "win32_util.h"

namespace {

using testutil::ReadFile;

std::string RegDefault(const char* path) {
  char buf[600] = "";
  LONG size = sizeof buf;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, path, buf, &size) != ERROR_SUCCESS) return std::string();
  return buf;
}
void SetRegDefault(const char* path, const std::string& value) {
  RegSetValueA(HKEY_CLASSES_ROOT, path, REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testutil::ScratchDir("fm host");
    journal_ = dir_ + "\\journal.txt";
    SetEnvironmentVariableA("TK_JOURNAL", journal_.c_str());
    kept_ = RegDefault("Tamrik\\shell\\open\\command");
  }
  void TearDown() override {
    SetEnvironmentVariableA("TK_JOURNAL", nullptr);
    if (!kept_.empty()) SetRegDefault("Tamrik\\shell\\open\\command", kept_);
  }
  // Runs the host over the script and returns the journal.
  std::string Run(const std::string& script) {
    std::string path = dir_ + "\\script.txt";
    testutil::WriteFile(path, script);
    DeleteFileA(journal_.c_str());
    std::string line = "\"" + testutil::ProgramFolder() + "\\tkfmhost.exe\" \"" + testutil::ProgramFolder() +
                       "\\TK53FM.DLL\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return testutil::Exists(journal_) ? ReadFile(journal_) : std::string();
  }
  std::string dir_, journal_, kept_;
};

TEST_F(Host, LoadsWithItsMenuAndEstimatesTheSelection) {
  std::string a = dir_ + "\\a.txt", b = dir_ + "\\b b.bin";
  testutil::WriteFile(a, std::string(1000, 'a'));
  testutil::WriteFile(b, std::string(70001, 'b'));
  std::string j = Run("file " + a + "\r\nfile " + b + "\r\ncommand 15\r\ncommand 20\r\n");
  EXPECT_NE(std::string::npos, j.find("fmhost: load 1 size 52 menu [&Tamrik]")) << j;
  for (const char* item : {"item 25 [&Run Tamrik]", "item 30 [Run Tamrik &Minimized]", "item 15 [&Archive Size Calculator...]",
                           "item 20 [&About Tamrik...]"})
    EXPECT_NE(std::string::npos, j.find(item)) << item << "\n" << j;
  EXPECT_NE(std::string::npos, j.find("dialog [Archive Size Calculator]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 201 [2]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 202 [71001 bytes]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 203 [35500 bytes]")) << j;
  EXPECT_NE(std::string::npos, j.find("dialog [Tamrik Extension]")) << j;
  EXPECT_NE(std::string::npos, j.find("fmhost: unloaded")) << j;

  // Past 4 GB in all: the sum is neither negative nor wrapped.
  j = Run("size 4294967295 big1\r\nsize 4294967295 big2\r\nsize 2 small\r\ncommand 15\r\n");
  EXPECT_NE(std::string::npos, j.find("control 202 [8589934592 bytes]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 203 [4294967296 bytes]")) << j;
  // Nothing selected.
  j = Run("command 15\r\n");
  EXPECT_NE(std::string::npos, j.find("control 201 [0]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 202 [0 bytes]")) << j;
  EXPECT_NE(std::string::npos, j.find("control 203 [0 bytes]")) << j;
}

TEST_F(Host, RunItemsStartTheRegisteredProgram) {
  std::string folder = dir_ + "\\Tamrik Folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string program = folder + "\\TK53INTL.EXE";
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\tkrecorder.exe").c_str(), program.c_str(), FALSE));
  char shortened[MAX_PATH] = "";
  GetShortPathNameA(program.c_str(), shortened, sizeof shortened);

  for (const std::string& command : {"\"" + program + "\" %1", "\"" + program + "\" \"%1\""}) {
    SetRegDefault("Tamrik\\shell\\open\\command", command);
    std::string j = Run("command 25\r\nwait 1500\r\ncommand 30\r\nwait 1500\r\n");
    size_t first = j.find("recorder: program=[");
    ASSERT_NE(std::string::npos, first) << command << "\n" << j;
    size_t second = j.find("recorder: program=[", first + 1);
    ASSERT_NE(std::string::npos, second) << j;
    // The program alone, through its short form, so the manager opens with no archive.
    EXPECT_NE(std::string::npos, j.find(std::string("line=[") + shortened + "]")) << j;
    EXPECT_NE(std::string::npos, j.find("show=7", second)) << "Run Minimized\n" << j;
    EXPECT_EQ(std::string::npos, j.substr(first, second - first).find("show=7")) << j;
  }
  // A value that does not fit the 276 bytes read: "Unable To Find Tamrik", and nothing started.
  SetRegDefault("Tamrik\\shell\\open\\command", "\"" + program + "\"" + std::string(300, ' ') + "%1");
  std::string j = Run("command 25\r\nwait 500\r\n");
  EXPECT_NE(std::string::npos, j.find("dialog [Tamrik FM Extension]")) << j;
  EXPECT_NE(std::string::npos, j.find("[Error: Unable To Find Tamrik]")) << j;
  EXPECT_EQ(std::string::npos, j.find("recorder:")) << j;
  // No class key at all: nothing shown, nothing started.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "Tamrik\\shell\\open\\command");
  j = Run("command 25\r\nwait 500\r\n");
  EXPECT_EQ(std::string::npos, j.find("recorder:")) << j;
  EXPECT_EQ(std::string::npos, j.find("dialog [")) << j;
}

}  // namespace
