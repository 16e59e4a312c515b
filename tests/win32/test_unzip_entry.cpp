// test_unzip_entry.cpp -- the unzip export as the manager calls it: the caller check, refused
// command texts and their boxes, the archive check, the status window, the errors prompt,
// the log beside the library and the caller's directory.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>

#include "engines/common/engine_api.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

std::string Upper(std::string s) {
  CharUpperA(&s[0]);
  return s;
}

const char kViewErrors[] = "One Or More Errors Have Been Found.\n Would You Like To View Them?";

class UnzipEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA((testutil::ProgramFolder() + "\\TK53NTI1.DLL").c_str());
    ASSERT_TRUE(lib_);
    unzip_ = FindEngineExport<UnzipEntry>(lib_, "unzip");
    ASSERT_TRUE(unzip_);
    dir_ = testutil::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    archive_ = dir_ + "\\A.ZIP";
    testutil::WriteFile(archive_, "PK\5\6" + std::string(18, '\0'));
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
  }
  LONG Call(const std::string& text, DWORD caller = EngineCallerConstant) {
    return unzip_(nullptr, text.c_str(), caller);
  }
  std::string LogPath() const { return testutil::ProgramFolder() + "\\errorlog.txt"; }

  HMODULE lib_ = nullptr;
  UnzipEntry unzip_ = nullptr;
  std::string dir_, archive_;
};

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

TEST_F(UnzipEntryTest, WrongCallerConstantShowsNothing) {
  testutil::WriteFile(LogPath(), "kept");
  pilot::Pilot p;
  EXPECT_EQ(1031, Call("-o|" + archive_, EngineCallerConstant + 1));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
  EXPECT_EQ("kept", testutil::ReadFile(LogPath()));
}

TEST_F(UnzipEntryTest, RefusedCommandTexts) {
  const std::string too_long = dir_ + "\\" + std::string(260, 'N') + ".ZIP";
  struct Case {
    std::string text;
    LONG result;
    std::string box;  // text of the one box expected, empty for none
  } cases[] = {
      {"-t|-u|" + archive_, 1043,
       "DIVUROD Error: -at, -av, -ct, -cu, -cv, -fn, -tu, -tv, -uv Combinations Not Allowed!"},
      {"-t|-u|-q|" + archive_, 1043, ""},
      {"-f|-n|-q|" + archive_, 1043, ""},
      {"-c|-f|" + archive_, 1043, "Combinations Not Allowed!"},
      {"..\\A.ZIP", 1030, "DIVUROD Error: Can't Find Zipfile:\n[..\\A.ZIP]"},
      {dir_ + "\\MISSING", 1030, "[" + Upper(dir_) + "\\MISSING.ZIP]"},
      {"-o", 1030, "Can't Find Zipfile:\n[]"},
      {archive_ + "|@" + dir_ + "\\NO.LST", 1031, ""},
      {too_long, 1031, ""},
      {archive_ + "|" + std::string(300, 'D') + "\\", 1031, ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    pilot::Pilot p;
    if (!c.box.empty()) p.Add(pilot::Press("DIVUROD", c.box, IDOK));
    EXPECT_EQ(c.result, Call(c.text)) << "case " << i;
    EXPECT_PILOT_CLEAN(p) << "case " << i;
    if (c.box.empty()) {
      EXPECT_TRUE(p.seen().empty()) << "case " << i << "\n" << p.Report();
    }
  }
}

// Until directory reading is built, a run never reports success.
TEST_F(UnzipEntryTest, QuietRunAsksAboutErrorsAndRestoresTheDirectory) {
  std::string out = dir_ + "\\OUT";
  CreateDirectoryA(out.c_str(), nullptr);
  testutil::WriteFile(LogPath(), "an older log");
  std::string before = testutil::CurrentDirectory();

  pilot::Pilot p({pilot::Press("DIVUROD", kViewErrors, IDNO)});
  EXPECT_EQ(9, Call("-o|" + archive_ + "|" + out + "\\|*.TXT|-q"));
  EXPECT_PILOT_CLEAN(p);
  ASSERT_EQ(1u, p.seen().size());
  EXPECT_EQ(before, testutil::CurrentDirectory());
  EXPECT_TRUE(testutil::Exists(LogPath()));
  EXPECT_EQ("", testutil::ReadFile(LogPath()));  // created anew for this call
}

// Yes opens the log in Notepad once the log is written.
TEST_F(UnzipEntryTest, YesToTheErrorsPromptOpensTheLog) {
  pilot::Pilot p({pilot::Press("DIVUROD", kViewErrors, IDYES)});
  EXPECT_EQ(9, Call("-q|" + archive_));
  EXPECT_PILOT_CLEAN(p);
  HWND notepad = nullptr;
  for (int i = 0; i < 200 && !notepad; ++i) {
    Sleep(50);
    notepad = FindWindowA("Notepad", nullptr);
  }
  ASSERT_TRUE(notepad) << "Notepad did not open";
  char title[256] = {0};
  GetWindowTextA(notepad, title, sizeof title);
  EXPECT_NE(nullptr, StrStrIA(title, "errorlog")) << title;
  PostMessageA(notepad, WM_CLOSE, 0, 0);
}

TEST_F(UnzipEntryTest, StatusWindowRunsTheWorkAndCloses) {
  pilot::Pilot p({pilot::Leave("Unzipping - ["), pilot::Press("DIVUROD", kViewErrors, IDNO)});
  EXPECT_EQ(9, Call(archive_));
  EXPECT_PILOT_CLEAN(p);
  ASSERT_EQ(2u, p.seen().size()) << p.Report();
  const pilot::Seen& status = p.seen()[0];
  EXPECT_EQ("Unzipping - [" + Upper(archive_) + "]", status.caption);
  EXPECT_TRUE(status.HasControl(250));
  EXPECT_NE(std::string::npos, status.text.find("DIVUROD Extraction Progress")) << status.text;
}

// A relative archive name is taken from the caller's directory, before the run changes to
// the extraction directory.
TEST_F(UnzipEntryTest, RelativeArchiveIsMadeAbsolute) {
  std::string before = testutil::CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
  pilot::Pilot p({pilot::Leave("Unzipping - ["), pilot::Press("DIVUROD", kViewErrors, IDNO)});
  LONG r = Call("a|C:\\");
  SetCurrentDirectoryA(before.c_str());
  EXPECT_EQ(9, r);
  EXPECT_PILOT_CLEAN(p);
  ASSERT_FALSE(p.seen().empty());
  EXPECT_EQ("Unzipping - [" + archive_ + "]", p.seen()[0].caption);
}

TEST_F(UnzipEntryTest, CommentOnlyKeepsTheStatusWindowEvenWhenQuiet) {
  pilot::Pilot p({pilot::Leave("Unzipping - ["), pilot::Press("DIVUROD", kViewErrors, IDNO)});
  Call("-z|-q|" + archive_);
  EXPECT_PILOT_CLEAN(p);
}

TEST(UnzipLibrary, UnloadRestoresTheCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  HMODULE lib = LoadLibraryA((testutil::ProgramFolder() + "\\TK53NTI1.DLL").c_str());
  ASSERT_TRUE(lib);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), GetCursor());
  FreeLibrary(lib);
  EXPECT_EQ(arrow, GetCursor());
}

}  // namespace
