// test_zip_comment_dialog.cpp -- the zip engine's comment dialog: what it shows, what OK and
// Cancel leave in the buffer, the one conversion from ANSI to OEM, and the buffer's bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/zip/zip_dialogs.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

const char kCaption[] = "Add/Edit Archive Comments";

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

std::string OemToAnsi(std::string s) {
  OemToCharBuffA(s.c_str(), &s[0], DWORD(s.size()));
  return s;
}
std::string AnsiToOem(std::string s) {
  CharToOemBuffA(s.c_str(), &s[0], DWORD(s.size()));
  return s;
}

class CommentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA((testutil::ProgramFolder() + "\\TK53NTI2.DLL").c_str());
    ASSERT_TRUE(lib_);
    proc_ = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(lib_, "GetCommentDlgProc")));
    ASSERT_TRUE(proc_);
    // The buffer with guard bytes behind it.
    buffer_.assign(kCommentBufferSize + 64, '\x5A');
    buffer_[0] = 0;
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
  }
  void Store(const std::string& text) {
    std::copy(text.begin(), text.end(), buffer_.begin());
    buffer_[text.size()] = 0;
  }
  std::string Stored() const { return std::string(buffer_.data()); }
  bool GuardIntact() const {
    for (size_t i = kCommentBufferSize; i < buffer_.size(); ++i)
      if (buffer_[i] != '\x5A') return false;
    return true;
  }
  // Opens the dialog with the pilot's step; the pilot's record of it lands in *seen.
  INT_PTR Show(pilot::Step step, pilot::Seen* seen) {
    pilot::Pilot p({step});
    CommentDialogParam param = {"C:\\DATA\\README.TXT", buffer_.data()};
    INT_PTR r = DialogBoxParamA(lib_, "COMMENTS", nullptr, proc_, LPARAM(&param));
    EXPECT_PILOT_CLEAN(p);
    if (!p.seen().empty()) *seen = p.seen()[0];
    return r;
  }

  HMODULE lib_ = nullptr;
  DLGPROC proc_ = nullptr;
  std::vector<char> buffer_;
};

// "Caf\x82 na\x8Fve": e-acute and A-ring in the OEM set, other bytes in the ANSI one.
const std::string kOemText = "Caf\x82 na\x8Fve\r\nline two";

TEST_F(CommentDialogTest, ShowsTheStoredTextAndTheName) {
  if (OemToAnsi(kOemText) == kOemText) GTEST_SKIP() << "OEM and ANSI code pages agree here";
  Store(kOemText);
  pilot::Seen seen;
  EXPECT_EQ(IDCANCEL, Show(pilot::Press(kCaption, "Enter comment for:", IDCANCEL), &seen));
  EXPECT_EQ(OemToAnsi(kOemText), seen.ControlText(150));
  EXPECT_EQ("C:\\DATA\\README.TXT", seen.ControlText(151));
  EXPECT_TRUE(seen.HasControl(152));
}

// The text is converted once, when it is stored: OK on an untouched text gives back the same
// bytes, and Cancel leaves the buffer as it was, whatever was typed.
TEST_F(CommentDialogTest, OkAndCancelLeaveTheRightBytes) {
  if (OemToAnsi(kOemText) == kOemText) GTEST_SKIP() << "OEM and ANSI code pages agree here";
  pilot::Seen seen;

  Store(kOemText);
  EXPECT_EQ(IDOK, Show(pilot::Press(kCaption, "", IDOK), &seen));
  EXPECT_EQ(kOemText, Stored());

  pilot::Step typed = pilot::Press(kCaption, "", IDCANCEL);
  typed.type = {{150, "something else"}};
  EXPECT_EQ(IDCANCEL, Show(typed, &seen));
  EXPECT_EQ(kOemText, Stored());

  const std::string ansi = "D\xE9j\xE0 vu\r\nsecond line";
  pilot::Step ok = pilot::Press(kCaption, "", IDOK);
  ok.type = {{150, ansi}};
  EXPECT_EQ(IDOK, Show(ok, &seen));
  EXPECT_EQ(AnsiToOem(ansi), Stored());
  EXPECT_NE(ansi, Stored());
}

TEST_F(CommentDialogTest, EmptyBufferAndOverlongText) {
  pilot::Seen seen;
  pilot::Step empty = pilot::Press(kCaption, "", IDOK);
  EXPECT_EQ(IDOK, Show(empty, &seen));
  EXPECT_EQ("", seen.ControlText(150));
  EXPECT_EQ("", Stored());

  // More text than the buffer holds is cut at 8,191 characters.
  pilot::Step longer = pilot::Press(kCaption, "", IDOK);
  longer.type = {{150, std::string(9000, 'w')}};
  EXPECT_EQ(IDOK, Show(longer, &seen));
  EXPECT_EQ(std::string(kCommentMaxChars, 'w'), Stored());
  EXPECT_TRUE(GuardIntact());
}

}  // namespace
