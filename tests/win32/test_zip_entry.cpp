// test_zip_entry.cpp -- the zip export as the manager calls it: the caller check, the quiet
// rule, the progress window, the errors prompt and Notepad, the log and its lines, the
// result mapping, help and license, and the library's strings.
//
// The library is copied to a folder of its own, so that its errorlog.txt is not the one the
// unzip engine's tests write beside the build's libraries at the same time.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engines/common/engine_api.h"
#include "engines/common/zipformat/zip_errors.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

const char kViewErrors[] = "One Or More Errors Have Been Found.\n Would You Like To View Them?";

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

// Records the caption of the window that owns each message box, as the box opens.
class OwnerCaptions {
 public:
  OwnerCaptions() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Proc, nullptr, GetCurrentThreadId());
  }
  ~OwnerCaptions() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  std::vector<std::string> captions;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && current_) {
      HWND w = reinterpret_cast<HWND>(wparam);
      char cls[32] = {0}, caption[512] = {0};
      GetClassNameA(w, cls, sizeof cls);
      HWND owner = GetWindow(w, GW_OWNER);
      if (std::string(cls) == "#32770" && owner) {
        GetWindowTextA(owner, caption, sizeof caption);
        current_->captions.push_back(caption);
      }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static OwnerCaptions* current_;
  HHOOK hook_;
};
OwnerCaptions* OwnerCaptions::current_ = nullptr;

class ZipEntryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lib_dir_ = testutil::ScratchDir("zip_entry_lib");
    CopyFileA((testutil::ProgramFolder() + "\\TK53NTI2.DLL").c_str(), (lib_dir_ + "\\TK53NTI2.DLL").c_str(), FALSE);
  }
  void SetUp() override {
    lib_ = LoadLibraryA((lib_dir_ + "\\TK53NTI2.DLL").c_str());
    ASSERT_TRUE(lib_);
    zip_ = FindEngineExport<ZipEntry>(lib_, "zip");
    ASSERT_TRUE(zip_);
    dir_ = testutil::ScratchDir(std::string("zip_entry_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    archive_ = dir_ + "\\ARC";
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
  }
  LONG Call(const std::string& text, DWORD caller = EngineCallerConstant, LONG short_names = 0) {
    return zip_(nullptr, text.c_str(), caller, short_names);
  }
  std::string LogPath() const { return lib_dir_ + "\\errorlog.txt"; }
  std::string Log() const { return testutil::ReadFile(LogPath()); }

  static std::string lib_dir_;
  HMODULE lib_ = nullptr;
  ZipEntry zip_ = nullptr;
  // The log of a run that finds no file to add: its detail is the archive's stored name.
  std::string NothingToDo() const {
    std::string stored = archive_ + ".zip";
    for (char& c : stored)
      if (c == '\\') c = '/';
    return "VUDAV Error: Nothing To Do.\r\n   " + stored + "\r\n";
  }
  std::string dir_, archive_;
};
std::string ZipEntryTest::lib_dir_;

TEST_F(ZipEntryTest, WrongCallerConstantDoesNothing) {
  testutil::WriteFile(LogPath(), "kept");
  pilot::Pilot p;
  EXPECT_EQ(0, Call("-q|" + archive_, EngineCallerConstant ^ 1));
  EXPECT_EQ(0, Call(archive_, 0));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
  EXPECT_EQ("kept", Log());
}

// A run with nothing to add fails: zip gives 0 and asks.
TEST_F(ZipEntryTest, QuietRunAsksOwnedByTheCaller) {
  testutil::WriteFile(LogPath(), "an older log");
  for (const std::string& text : {"-q|" + archive_ + "|*.TXT", archive_ + "|a-quote.txt"}) {
    pilot::Pilot p({pilot::Press("VUDAV", kViewErrors, IDNO)});
    EXPECT_EQ(0, Call(text)) << text;
    EXPECT_PILOT_CLEAN(p) << text;
    ASSERT_EQ(1u, p.seen().size()) << text << "\n" << p.Report();  // no progress window
    EXPECT_EQ("VUDAV", p.seen()[0].caption);
    EXPECT_EQ(NothingToDo(), Log()) << text;
  }
}

TEST_F(ZipEntryTest, ProgressWindowRunsTheWorkAndAsks) {
  OwnerCaptions owners;
  pilot::Pilot p({pilot::Leave("Zipping File: "), pilot::Press("VUDAV", kViewErrors, IDNO)});
  EXPECT_EQ(0, Call(archive_ + "|*.TXT"));
  EXPECT_PILOT_CLEAN(p);
  ASSERT_EQ(2u, p.seen().size()) << p.Report();
  const pilot::Seen& status = p.seen()[0];
  EXPECT_EQ("Zipping File: ", status.caption);
  EXPECT_EQ("VUDAV Compression Progress ", status.text);
  EXPECT_EQ("Building Requested File List. Please Wait...", status.ControlText(100));
  // The prompt belongs to the progress window, whose caption names the archive by then.
  ASSERT_EQ(1u, owners.captions.size());
  EXPECT_EQ("Zipping File: " + archive_ + ".zip", owners.captions[0]);
  EXPECT_EQ(NothingToDo(), Log());
}

// Help and license have no templates: nothing shows, the run ends with 0 and zip gives 1.
TEST_F(ZipEntryTest, HelpAndLicenseEndWithSuccess) {
  for (const std::string& text : {"-q|-?|" + archive_, "-q|" + archive_ + "|-l|*.TXT", std::string("-l|-q")}) {
    pilot::Pilot p;
    EXPECT_EQ(1, Call(text)) << text;
    EXPECT_TRUE(p.seen().empty()) << text << "\n" << p.Report();
    EXPECT_EQ("", Log()) << text;
  }
  pilot::Pilot p({pilot::Leave("Zipping File: ")});
  EXPECT_EQ(1, Call("-H|" + archive_));
  EXPECT_PILOT_CLEAN(p);
  EXPECT_FALSE(testutil::Exists(archive_ + ".zip"));
}

TEST_F(ZipEntryTest, LogLinesOfFailedRuns) {
  const std::string missing_list = dir_ + "\\NO.LST";
  const struct {
    std::string text;
    std::string log;
  } cases[] = {
      {"-q|-u|-d|" + archive_, "VUDAV Error: Bad Command Syntax.\r\n   specify just one action\r\n"},
      {"-q|-b|" + archive_,
       "VUDAV Error: Bad Command Syntax.\r\n   VUDAV Error: No Temporary Directory Was Specified.\r\n"},
      {"-q|-t1231|" + archive_, "VUDAV Error: Bad Command Syntax.\r\n   date string must be mmddyy (6 chars.)\r\n"},
      {"-q|-t010105|-t010105", "VUDAV Error: Bad Command Syntax.\r\n   can only have one -t\r\n"},
      {"-q|-n" + std::string(1100, 'x') + "|" + archive_,
       "VUDAV Error: Bad Command Syntax.\r\n   no-compress suffix list too long for -n\r\n"},
      {"-q|" + archive_ + "|@" + missing_list, "List file not found.\r\n" + NothingToDo()},
      {"-q|-eq|" + archive_,
       "Compression speed not recognized.\r\nAssuming default compression speed.\r\n" + NothingToDo()},
  };
  for (const auto& c : cases) {
    pilot::Pilot p({pilot::Press("VUDAV", kViewErrors, IDNO)});
    EXPECT_EQ(0, Call(c.text)) << c.text;
    EXPECT_PILOT_CLEAN(p) << c.text;
    EXPECT_EQ(c.log, Log()) << c.text;
  }
}

// Files of one entry name anywhere in the list fail the run, each pair named in the log.
TEST_F(ZipEntryTest, RepeatedNamesFailTheRun) {
  for (const char* d : {"\\DATA", "\\DOC"}) CreateDirectoryA((dir_ + d).c_str(), nullptr);
  for (const char* f : {"\\DATA\\A.TXT", "\\DATA\\B.TXT", "\\DOC\\A.TXT"}) testutil::WriteFile(dir_ + f, "x");
  pilot::Pilot p({pilot::Press("VUDAV", kViewErrors, IDNO)});
  EXPECT_EQ(0, Call("-q|" + archive_ + "|" + dir_ + "\\DATA\\*.TXT|" + dir_ + "\\DOC\\*.TXT"));
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("Zip warning: name in zip file repeated: A.TXT\r\n"
            "Zip warning:   first full name: " + dir_ + "\\DATA\\A.TXT\r\n"
            "Zip warning:  second full name: " + dir_ + "\\DOC\\A.TXT\r\n"
            "VUDAV Error: Bad Command Syntax.\r\n   cannot repeat names in zip file\r\n",
            Log());
}

TEST_F(ZipEntryTest, YesToTheErrorsPromptOpensTheLog) {
  const std::vector<HWND> before = testutil::NotepadWindows();
  pilot::Pilot p({pilot::Press("VUDAV", kViewErrors, IDYES)});
  EXPECT_EQ(0, Call("-q|" + archive_));
  EXPECT_PILOT_CLEAN(p);
  std::string title = testutil::CloseNewNotepad(before);
  EXPECT_NE(nullptr, StrStrIA(title.c_str(), "errorlog")) << "Notepad: \"" << title << "\"";
}

TEST_F(ZipEntryTest, LogThatCannotBeCreated) {
  DeleteFileA(LogPath().c_str());
  ASSERT_TRUE(CreateDirectoryA(LogPath().c_str(), nullptr));
  pilot::Pilot p({pilot::Press("VUDAV", "VUDAV Error: Unable To Create The Error Log.", IDOK)});
  EXPECT_EQ(0, Call("-q|-?|" + archive_));  // even a run that would succeed is not made
  EXPECT_PILOT_CLEAN(p);
  RemoveDirectoryA(LogPath().c_str());
}

TEST_F(ZipEntryTest, StringsMatchTheCodeTable) {
  for (int id = 1000; id <= 1019; ++id) {
    const char* expected = tk::zipformat::ZipErrorString(id);
    ASSERT_NE(nullptr, expected) << id;
    char text[256] = {0};
    LoadStringA(lib_, id, text, sizeof text);
    EXPECT_STREQ(expected, text) << id;
  }
}

TEST(ZipLibrary, UnloadRestoresTheCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  HMODULE lib = LoadLibraryA((testutil::ProgramFolder() + "\\TK53NTI2.DLL").c_str());
  ASSERT_TRUE(lib);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), GetCursor());
  FreeLibrary(lib);
  EXPECT_EQ(arrow, GetCursor());
}

}  // namespace
