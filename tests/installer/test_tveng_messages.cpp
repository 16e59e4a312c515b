// test_tveng_messages.cpp -- the message layer: host and console routing, error reports,
// questions and their answers, the abort, and number texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "installer/engine/host/tar_msg.h"
#include "installer/engine/top/tar_engine.h"
#include "scripted_host.h"

namespace {

// Checks the message functions on both routes they can take: a registered host when there is one,
// otherwise the console. Each test starts on the console, and UseHost switches it to the scripted
// host, which serves queued answers and records the questions it was asked. Those records grow
// over a whole test, so later checks count on earlier calls. The progress recorder stands beside
// the host and supplies the owner window.
class RecordingProgress : public TARPROGRESS {
 public:
  uint32_t Release() override {
    ++releases;
    return 0;
  }
  uint32_t SetRange(int bar, uint32_t steps) override {
    log += "range" + std::to_string(bar) + ":" + std::to_string(steps) + " ";
    return 0;
  }
  uint32_t SetPos(int bar, uint32_t) override {
    log += "pos" + std::to_string(bar) + " ";
    return 0;
  }
  uint32_t Step(int bar) override {
    ++steps[bar];
    // Zero in cancel_at never cancels. With 3, the third step on a bar returns 1, and so does each
    // later one, since the count is not reset.
    return cancel_at && steps[bar] >= cancel_at;
  }
  uint32_t SetText(int line, const char* text) override {
    log += "text" + std::to_string(line) + ":" + text + " ";
    return 0;
  }
  // A marker value for comparison only; it points at no real window.
  void* GetOwnerWindow() override { return reinterpret_cast<void*>(0x1234); }
  int releases = 0;
  int steps[2] = {0, 0};
  int cancel_at = 0;
  std::string log;
};

class TvengMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = tarObject();
    TestConsole::Install();
  }
  // Both pointers are cleared before tarFini because they can refer to objects the test owns. A
  // progress object local to a test body is already destroyed by now.
  void TearDown() override {
    c_->host_ui = nullptr;
    c_->host_progress = nullptr;
    tarFini(c_);
  }
  // Registers the host and sets the query bit as well; tar_ask_replace, for one, returns 0 while
  // the bit is off.
  void UseHost() {
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  TAR_CONTEXT* c_ = nullptr;
  ScriptedHost host_;
};

TEST_F(TvengMessages, TextGoesToTheHostOrElseTheConsole) {
  tar_printf("Skipping %s ...\n", "A.TXT");
  EXPECT_EQ("Skipping A.TXT ...\n", TestConsole::printed());
  UseHost();
  RecordingProgress progress;
  c_->host_progress = &progress;
  EXPECT_EQ(77u, tar_printf("%d members\n", 3)) << "Output's result is tar_printf's";
  EXPECT_EQ("3 members\n", host_.output);
  EXPECT_EQ(reinterpret_cast<void*>(0x1234), host_.owner) << "the owner comes from the progress interface";
  tar_show_text("CAP", "shown");
  EXPECT_EQ(std::vector<std::string>{"CAP|shown"}, host_.errors);
  EXPECT_EQ("Skipping A.TXT ...\n", TestConsole::printed()) << "nothing more on the console";
}

TEST_F(TvengMessages, ErrorReports) {
  UseHost();
  tar_error("nothing");
  EXPECT_TRUE(host_.asked.empty()) << "code 0 reports nothing";
  c_->error_code = kTarBadSignature;
  tar_error("SETUP.EXE");
  ASSERT_EQ(1u, host_.asked.size());
  EXPECT_EQ("TVENG ERROR", host_.asked[0].caption);
  EXPECT_EQ("tveng: SETUP.EXE Bad signature.\n", host_.asked[0].text);
  EXPECT_EQ(kAskError, host_.asked[0].flags);
  c_->error_code = kTarErrno;
  tar_error("x");
  EXPECT_EQ(1u, host_.asked.size()) << "code 13 goes to the run-time library's printer only";
  // A path longer than the 256-byte message: cut, never overrun.
  c_->error_code = kTarOpenFailed;
  // 400 characters cannot fit in 256 bytes, so 255 remain beside the terminating zero.
  std::string path(400, 'P');
  tar_error(path.c_str());
  ASSERT_EQ(2u, host_.asked.size());
  EXPECT_EQ(255u, host_.asked[1].text.size());
  // Dropping the interface alone brings the console back, although the query bit is still set.
  c_->host_ui = nullptr;
  c_->error_code = kTarWriteFailed;
  // A null name leaves out both the name and the space after it.
  tar_error(nullptr);
  EXPECT_EQ("tveng: Write failed.\n", TestConsole::printed());
}

TEST_F(TvengMessages, FourWayAndYesNoAnswers) {
  UseHost();
  uint32_t state = 0;
  // Q2 answers n against a default of 1 and gets 0, so the default counts only for an empty
  // answer.
  host_.answers = {"y", "n", "", "Y"};
  EXPECT_EQ(1, tar_ask("Q1", &state, 0));
  EXPECT_EQ(0, tar_ask("Q2", &state, 1));
  EXPECT_EQ(1, tar_ask("Q3", &state, 1)) << "an empty answer takes the default";
  EXPECT_EQ(1, tar_ask("Q4", &state, 0));
  EXPECT_EQ(3u, state) << "Y: yes to all";
  EXPECT_EQ(7u, host_.asked[0].flags);
  EXPECT_EQ("TVENG", host_.asked[0].caption);

  host_.answers = {"", "y"};
  int all = 0;
  EXPECT_EQ(0, tar_ask_yn("Q5", nullptr)) << "an empty answer is no";
  EXPECT_EQ(1, tar_ask_yn("Q6", &all));
  EXPECT_EQ(3u, host_.asked.back().flags);
  // The same "." gives tar_ask_cancel a result of 1 but makes tar_ask_yn throw below.
  host_.answers = {"."};
  EXPECT_EQ(1, tar_ask_cancel("Q7"));
  EXPECT_EQ(kAskCancel, host_.asked.back().flags);

  host_.answers = {"."};
  // A nonzero code is planted first, so the zero found afterwards must come from the abort.
  c_->error_code = 9;
  EXPECT_THROW(tar_ask_yn("Q8", nullptr), TarAbort);
  EXPECT_EQ(0u, c_->error_code) << "the abort stores its code";
}

TEST_F(TvengMessages, ConsoleAnswersAndTheShellEscape) {
  int all = 0;
  TestConsole::lines() = {"a"};
  EXPECT_EQ(1, tar_ask_yn("Overwrite ?", &all));
  EXPECT_EQ(1, all);
  // "!" runs the command shell (here one that cannot start) and asks the same question again.
#ifdef _WIN32
  _putenv("COMSPEC=C:\\nonexistent\\shell.exe");
#else
  setenv("COMSPEC", "/nonexistent/shell", 1);
#endif
  // The first line is used up by the escape and the second answers the repeated question, hence
  // the prompt printed twice.
  TestConsole::lines() = {"!dir", "n"};
  TestConsole::printed().clear();
  EXPECT_EQ(0, tar_ask_yn("Again ?", nullptr));
  EXPECT_EQ("Again ?Again ?", TestConsole::printed());
}

TEST_F(TvengMessages, PasswordsFromTheHostOrAMaskedConsole) {
  char buffer[256];
  TestConsole::lines() = {"typed"};
  EXPECT_EQ(1, tar_ask_password("SETUP.ZIP", 0, buffer));
  EXPECT_STREQ("typed", buffer);
  EXPECT_EQ(std::vector<bool>{true}, TestConsole::masks()) << "a password prompt is masked";
  EXPECT_EQ("Enter password to decrypt SETUP.ZIP:", TestConsole::printed());

  UseHost();
  // The host writes the password straight into the buffer behind a1, and its result, 7 here,
  // becomes the caller's. A result of -1 declines and comes back as 0.
  host_.on_query = [](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    strcpy(reinterpret_cast<char*>(a1), "fromhost");
    return 7;
  };
  EXPECT_EQ(7, tar_ask_password("SETUP.ZIP", 0, buffer));
  EXPECT_STREQ("fromhost", buffer);
  host_.on_query = [](uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t { return uintptr_t(-1); };
  EXPECT_EQ(0, tar_ask_password("SETUP.ZIP", 1, buffer));
}

TEST_F(TvengMessages, MessageTextsAndReplaceQuery) {
  EXPECT_STREQ("Copying %s ...", tar_message("Copying %s ...", 12));
  EXPECT_EQ(0u, tar_ask_replace(nullptr, "C:\\VANTOR\\VANTOR.DLL")) << "without the host-query bit";
  UseHost();
  static const char replaced[] = "Kopiere %s ...";
  std::string folder, name;
  // Message 12 gets a replacement, while 16 gets 0 and keeps the built-in text. The folder and
  // name are copied during the call, so the later checks do not depend on how long the pointers
  // stay valid.
  host_.on_query = [&](uint32_t code, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t) -> uintptr_t {
    if (code == kQueryMessage) return a1 == 12 ? uintptr_t(replaced) : 0;
    if (code == kQueryReplace) {
      folder = reinterpret_cast<const char*>(a2);
      name = reinterpret_cast<const char*>(a3);
      return 1;
    }
    return 0;
  };
  EXPECT_STREQ(replaced, tar_message("Copying %s ...", 12));
  EXPECT_STREQ("Expanding %s ...", tar_message("Expanding %s ...", 16));
  EXPECT_EQ(1u, tar_ask_replace(nullptr, "C:\\VANTOR\\VANTOR.DLL"));
  EXPECT_EQ("C:\\VANTOR", folder);
  EXPECT_EQ("VANTOR.DLL", name);
}

TEST_F(TvengMessages, NumberTexts) {
  struct Case {
    uint32_t value;
    const char* want;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
  for (const Case& c : cases) EXPECT_STREQ(c.want, tar_number_text(c.value)) << c.value;
  // Texts live in four buffers used in turn. The three calls in the loop fill the other buffers
  // and the next call wraps round, from whichever buffer the cases above left off. The final check
  // compares addresses, not characters, so a caller can hold at most four texts at once.
  const char* first = tar_number_text(1);
  for (int i = 0; i < 3; ++i) tar_number_text(2);
  EXPECT_EQ(first, tar_number_text(5)) << "the fifth text reuses the first buffer";
}

}  // namespace
