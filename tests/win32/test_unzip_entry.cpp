// test_unzip_entry.cpp -- the unzip export as the manager calls it: the caller check, refused
// command texts and their boxes, the archive check, the status window, the errors prompt,
// the log beside the library and the caller's directory.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>

#include "engines/common/engine_api.h"
#include "pilot.h"
#include "test_paths.h"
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
    ASSERT_TRUE(engine_.ok());
    dir_ = testutil::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    archive_ = dir_ + "\\A.ZIP";
    CopyFileA(kFixture.c_str(), archive_.c_str(), FALSE);
    not_zip_ = dir_ + "\\NOTZIP.ZIP";
    testutil::WriteFile(not_zip_, "this is not an archive");
  }
  LONG Call(const std::string& text, DWORD caller = EngineCallerConstant) { return engine_.CallWith(text, caller); }
  std::string LogPath() const { return engine_.LogPath(); }

  const std::string kFixture = std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP";
  testutil::UnzipEngine engine_;
  std::string dir_, archive_, not_zip_;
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

// A failed run asks whether to view the log, and leaves the caller's directory as it was.
TEST_F(UnzipEntryTest, QuietRunAsksAboutErrorsAndRestoresTheDirectory) {
  std::string out = dir_ + "\\OUT";
  CreateDirectoryA(out.c_str(), nullptr);
  testutil::WriteFile(LogPath(), "an older log");
  std::string before = testutil::CurrentDirectory();

  pilot::Pilot p({pilot::Press("DIVUROD", "End-of-central-directory signature not found.", IDOK),
                  pilot::Press("DIVUROD", kViewErrors, IDNO)});
  EXPECT_EQ(2, Call("-o|" + not_zip_ + "|" + out + "\\|*.TXT|-q"));
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ(before, testutil::CurrentDirectory());
  EXPECT_EQ("", testutil::ReadFile(LogPath()));  // created anew for this call
}

// Yes opens the log in Notepad once the log is written.
TEST_F(UnzipEntryTest, YesToTheErrorsPromptOpensTheLog) {
  const std::vector<HWND> before = testutil::NotepadWindows();
  pilot::Pilot p({pilot::Press("DIVUROD", "End-of-central-directory", IDOK),
                  pilot::Press("DIVUROD", kViewErrors, IDYES)});
  EXPECT_EQ(2, Call("-q|" + not_zip_));
  EXPECT_PILOT_CLEAN(p);
  std::string title = testutil::CloseNewNotepad(before);
  EXPECT_NE(nullptr, StrStrIA(title.c_str(), "errorlog")) << "Notepad: \"" << title << "\"";
}

TEST_F(UnzipEntryTest, StatusWindowRunsTheWorkAndCloses) {
  pilot::Pilot p({pilot::Leave("Unzipping - [")});
  EXPECT_EQ(0, Call("-t|" + archive_));
  EXPECT_PILOT_CLEAN(p);
  ASSERT_EQ(1u, p.seen().size()) << p.Report();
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
  std::string out = dir_ + "\\OUT";
  CreateDirectoryA(out.c_str(), nullptr);
  pilot::Pilot p;
  LONG r = Call("-q|a|" + out + "\\|TEST.TXT");
  SetCurrentDirectoryA(before.c_str());
  EXPECT_EQ(0, r);
  EXPECT_TRUE(p.seen().empty()) << p.Report();
  EXPECT_TRUE(testutil::Exists(out + "\\TEST.TXT"));
}

// -z shows the comment in the status window even when quiet; -v checks and stops with 11.
TEST_F(UnzipEntryTest, CommentAndListingRuns) {
  {
    pilot::Pilot p({pilot::Leave("Unzipping - [")});
    EXPECT_EQ(0, Call("-z|-q|" + archive_));
    EXPECT_PILOT_CLEAN(p);
  }
  {
    std::string out = dir_ + "\\LIST";
    CreateDirectoryA(out.c_str(), nullptr);
    pilot::Pilot p({pilot::Leave("Unzipping - ["), pilot::Press("DIVUROD", kViewErrors, IDNO)});
    EXPECT_EQ(11, Call("-v|" + archive_ + "|" + out + "\\"));
    EXPECT_PILOT_CLEAN(p);
    EXPECT_FALSE(testutil::Exists(out + "\\TEST.TXT"));
  }
}

TEST(UnzipLibrary, UnloadRestoresTheCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  HMODULE lib = LoadLibraryA(testutil::PrivateEngineCopy("TK53NTI1.DLL").c_str());
  ASSERT_TRUE(lib);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), GetCursor());
  FreeLibrary(lib);
  EXPECT_EQ(arrow, GetCursor());
}

}  // namespace
