// test_tveng_extract.cpp -- members expanded and written by the engine's extraction road:
// every method it reads (stored, shrunk, imploded, deflated) over archives from other programs,
// encrypted and not, with wrong passwords, damaged members, names that climb out of the
// folder, a deflate stream that repeats a length before any, the answers to the questions
// about existing files, and a write that fails and is not retried.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/engine/base/osdep.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/top/tar_tree.h"
#include "installer/engine/zip/zip_expand.h"
#include "scripted_host.h"
#include "test_files.h"
#include "test_paths.h"
#include "tveng_paths.h"

namespace {

const char kSep[] = {TVENG_ARCHIVES[0] == '/' ? '/' : '\\', '\0'};

std::string Archive(const std::string& name) { return std::string(TVENG_ARCHIVES) + kSep + name; }

std::string Join(const std::string& a, const std::string& b) { return a + kSep + b; }

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return tar_fileexist(path.c_str()) != 0; }

std::string Fixture(const std::string& rel) { return std::string(TK_FIXTURES_DIR) + kSep + rel; }

// A fresh scratch folder with a folder "out" inside, where members go.
std::string Scratch(const std::string& name) {
  std::string base = std::string(TK_SCRATCH_DIR) + kSep + "tveng_extract_" + name;
  std::string out = Join(base, "out");
  for (const std::string& f : {std::string("ok.txt"), std::string("KEEP.TXT"), std::string("AFTER.TXT"),
                               std::string("BAD.TXT"), std::string("sub") + kSep + "last.txt"})
    tvplat::RemoveFile(Join(out, f).c_str());
  tvplat::MakeDir(std::string(TK_SCRATCH_DIR).c_str());
  tvplat::MakeDir(base.c_str());
  tvplat::MakeDir(out.c_str());
  return out;
}

class TvengExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine gathers members in TEMP: keep that in the scratch folder.
    static std::string temp = std::string("TEMP=") + TK_SCRATCH_DIR;
    putenv(const_cast<char*>(temp.c_str()));
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  void TearDown() override {
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  int Password(const char* password) {
    host_.on_query = [password](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
      if (code != kQueryPassword) return 0;
      snprintf(reinterpret_cast<char*>(a1), 256, "%s", password);
      return 1;
    };
    return 0;
  }
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
};

// Every method, plain and encrypted: the bytes of the shrunk and imploded members are those
// that other programs wrote; their originals lie in the fixtures' text folder.
TEST_F(TvengExtract, EveryMethodPlainAndEncrypted) {
  struct Case {
    const char* archive;
    const char* password;
  } cases[] = {{"methods.zip", nullptr}, {"methods_encrypted.zip", "vantor"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.archive);
    std::string out = Scratch(std::string(k.archive).substr(0, 12));
    if (k.password) Password(k.password);
    host_.output.clear();
    EXPECT_EQ(0, tar_extract_all(Archive(k.archive).c_str(), out.c_str())) << host_.output;
    EXPECT_EQ(0u, c_->member_failures);
    for (const char* t : {"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"}) {
      std::string original = Read(Fixture(std::string("text") + kSep + t));
      ASSERT_FALSE(original.empty());
      EXPECT_EQ(original, Read(Join(out, std::string("S") + t))) << "shrunk " << t;
      EXPECT_EQ(original, Read(Join(out, std::string("I") + t))) << "imploded " << t;
    }
    EXPECT_EQ(750054u, Read(Join(out, "TEST.BMP")).size()) << "imploded, 4 KB, no literal tree";
    EXPECT_EQ(68u, Read(Join(out, "TEST.ANS")).size());
    EXPECT_EQ(13600u, Read(Join(out, "DEFL.TXT")).size());
    EXPECT_EQ(std::string(9 * 8, ' ').size(), Read(Join(out, "STORED.TXT")).size());
    if (k.password) EXPECT_EQ(999u, Read(Join(out, "STREAMED.TXT")).size()) << "check byte from the time";
  }
}

TEST_F(TvengExtract, WrongPasswordIsCountedAndFailsTheRun) {
  std::string out = Scratch("wrongpw");
  Password("not it");
  EXPECT_EQ(int(kTarMembersFailed), tar_extract_all(Archive("methods_encrypted.zip").c_str(), out.c_str()));
  EXPECT_EQ(11u, c_->member_failures) << host_.output;
  EXPECT_NE(std::string::npos, host_.output.find("Incorrect passwd.\n"));
  EXPECT_FALSE(Exists(Join(out, "DEFL.TXT"))) << "nothing is written for a wrong password";
}

TEST_F(TvengExtract, DamagedMemberKeepsTheOldFileAndTheRunGoesOn) {
  std::string out = Scratch("damaged");
  {
    std::ofstream old(Join(out, "BAD.TXT"), std::ios::binary);
    old << "the old file";
  }
  EXPECT_EQ(int(kTarMembersFailed), tar_extract_all(Archive("damaged.zip").c_str(), out.c_str()));
  EXPECT_EQ(1u, c_->member_failures);
  // The changed byte may make the stream run past the stated size before the CRC is seen.
  EXPECT_TRUE(host_.output.find("CRC check failed for") != std::string::npos ||
              host_.output.find("Damaged data in") != std::string::npos)
      << host_.output;
  EXPECT_EQ("the old file", Read(Join(out, "BAD.TXT"))) << "never opened before the data expanded well";
  EXPECT_EQ(210u, Read(Join(out, "AFTER.TXT")).size()) << "the next member follows";
  EXPECT_TRUE(Exists(Join(out, "KEEP.TXT")));
}

TEST_F(TvengExtract, NamesThatClimbAreRefused) {
  std::string out = Scratch("climb");
  std::string parent = out.substr(0, out.rfind(kSep[0]));
  tvplat::RemoveFile(Join(parent, "up.txt").c_str());
  tvplat::RemoveFile(Join(parent, "up2.txt").c_str());
  EXPECT_EQ(int(kTarMembersFailed), tar_extract_all(Archive("climb.zip").c_str(), out.c_str()));
  EXPECT_EQ(2u, c_->member_failures) << host_.output;
  EXPECT_FALSE(Exists(Join(parent, "up.txt")));
  EXPECT_FALSE(Exists(Join(parent, "up2.txt")));
  EXPECT_FALSE(Exists(Join(out, "up.txt"))) << "refused, not flattened into the folder";
  EXPECT_EQ("inside\r\n", Read(Join(out, "ok.txt")));
  EXPECT_EQ("inside too\r\n", Read(Join(Join(out, "sub"), "last.txt")));
  EXPECT_EQ("drive\r\n", Read(Join(out, "x.txt"))) << "a leading drive is dropped, as by the unzip engine";
  EXPECT_NE(std::string::npos, host_.output.find("its path leaves the folder"));
}

// CON, NUL, COM1 and the like open the device in any folder: such a member is refused, not
// written to the device and counted done; a test, which writes nothing, takes it.
TEST_F(TvengExtract, DeviceNamesAreRefused) {
  std::string out = test_files::FreshScratch("tveng_devices");
  EXPECT_EQ(int(kTarMembersFailed), tar_extract_all(Archive("devices.zip").c_str(), out.c_str()));
  EXPECT_EQ(3u, c_->member_failures) << host_.output;
  for (const char* name : {"NUL", "sub\\com1.txt", "Aux\\x.txt"})
    EXPECT_NE(std::string::npos, host_.output.find(std::string("Skipping ") + name + ": its path names a device."))
        << host_.output;
  // A device is there in every folder: what was written shows in the listings.
  EXPECT_EQ(2u, test_files::CountEntries(out)) << "ok.txt and sub alone";
  EXPECT_EQ(1u, test_files::CountEntries(Join(out, "sub"))) << "nulled.txt alone";
  EXPECT_EQ("inside\r\n", Read(Join(out, "ok.txt")));
  EXPECT_EQ("inside too\r\n", Read(Join(Join(out, "sub"), "nulled.txt")));
  EXPECT_EQ(0, tar_test_all(Archive("devices.zip").c_str())) << host_.output;
}

TEST_F(TvengExtract, RepeatBeforeAnyLengthIsDamage) {
  std::string out = Scratch("repeat");
  EXPECT_EQ(int(kTarMembersFailed), tar_extract_all(Archive("repeat_first.zip").c_str(), out.c_str()));
  EXPECT_NE(std::string::npos, host_.output.find("Damaged data in")) << host_.output;
  EXPECT_FALSE(Exists(Join(out, "REPEAT.BIN")));
}

TEST_F(TvengExtract, TestingExpandsWithoutWriting) {
  EXPECT_EQ(0, tar_test_all(Archive("methods.zip").c_str())) << host_.output;
  EXPECT_NE(std::string::npos, host_.output.find(" t TEST.BMP\tTesting 11359 bytes\n"));
  EXPECT_EQ(int(kTarMembersFailed), tar_test_all(Archive("damaged.zip").c_str()));
}

// The size line of a member or of one part, at 2 GB and past it too (a long has 32 bits on the
// target): a part that is not the last never reads as the end.
TEST_F(TvengExtract, SizeLinesOfMembersAndParts) {
  struct Case {
    uint32_t part, offset, size;
    const char* line;
  } cases[] = {
      {kPartWhole, 0, 11359, "11359 bytes\n"},
      {kPartWhole, 0, 3000000000u, "3000000000 bytes\n"},
      {kPartContinues, 0, 2147483648u, "0..2147483647\n"},
      {kPartContinues, 2147483547u, 100, "2147483547..2147483646\n"},
      {kPartContinues, 2147483648u, 100, "2147483648..2147483747\n"},
      {kPartLast, 2147483648u, 100, "2147483648..2147483747 (end)\n"},
      {kPartLast, 4000000000u, 294967295u, "4000000000..4294967294 (end)\n"},
  };
  for (const Case& k : cases) {
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    r.encoding = k.part;
    r.part_offset = k.offset;
    r.stored_size = k.size;
    host_.output.clear();
    tar_print_ranges(&r);
    EXPECT_EQ(k.line, host_.output);
  }
}

// Without the setup's flag the writer asks about an existing target: y replaces it, n keeps
// it, N keeps it and every later one without asking again.
TEST_F(TvengExtract, ExistingTargetsByAnswer) {
  struct Case {
    const char* answers;
    bool replaced;
    size_t questions;
  } cases[] = {{"y", true, 1}, {"n", false, 1}, {"N", false, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answers);
    std::string out = Scratch(std::string("answer_") + (k.answers[0] == 'N' ? "NN" : k.answers));
    {
      std::ofstream a(Join(out, "KEEP.TXT"), std::ios::binary);
      a << "old keep, longer than the member's twenty bytes";
      std::ofstream b(Join(out, "AFTER.TXT"), std::ios::binary);
      b << "old after";
    }
    c_ = tarObject();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxWriteNoCompare;  // straight to the overwrite question
    host_.asked.clear();
    host_.answers.clear();
    host_.answers.push_back(k.answers);
    host_.answers.push_back(k.answers);
    char* arguments[2] = {const_cast<char*>(out.c_str()), nullptr};
    c_->error_code = 0;
    c_->member_failures = 0;
    tar_operation(Archive("damaged.zip").c_str(), arguments, kOpExtract | kOpSelect, nullptr);
    size_t overwrite_questions = 0;
    for (const auto& q : host_.asked)
      if (q.text.find("exists, overwrite ?") != std::string::npos) ++overwrite_questions;
    EXPECT_EQ(k.answers[0] == 'N' ? 1u : 2u, overwrite_questions);
    EXPECT_EQ(k.replaced, Read(Join(out, "KEEP.TXT")) == "an earlier member\r\n");
    EXPECT_EQ(k.replaced, Read(Join(out, "AFTER.TXT")).size() == 210u);
  }
}

#ifndef _WIN32
// A volume that is full: the write fails, the user declines to retry, the error stays 6.
TEST_F(TvengExtract, FullVolumeKeepsWriteError) {
  FILE* in = fopen(Archive("methods.zip").c_str(), "rb");
  FILE* full = fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  snprintf(r.name, sizeof r.name, "STORED.TXT");
  r.encoding = 1u << 16;
  r.crc32 = 0;
  host_.answers.push_back("n");
  std::vector<char> big(40000, 'x');
  FILE* src = tmpfile();
  fwrite(big.data(), 1, big.size(), src);
  rewind(src);
  EXPECT_EQ(int(kExpandWriteFailed), zip_expand_file(nullptr, src, full, uint32_t(big.size()), uint32_t(big.size()), &r));
  EXPECT_EQ(uint32_t(kTarWriteFailed), c_->error_code);
  ASSERT_FALSE(host_.asked.empty());
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("retry ?"));
  EXPECT_EQ(std::string::npos, host_.output.find("CRC check failed")) << "no CRC message after a given-up write";
  fclose(src);
  fclose(full);
  fclose(in);
}
#endif

// The questions about an existing target by its size and time against the member (KEEP.TXT,
// 19 bytes): equivalent, shorter, newer, and a newer target of no bytes, which is not asked
// about.
TEST_F(TvengExtract, EquivalentShorterAndNewerTargets) {
  TARFILEINFO member;
  ASSERT_EQ(1, tar_find_member(Archive("damaged.zip").c_str(), "KEEP.TXT", &member));
  time_t when = TARTIME2unixtime(&member.time);
  const std::string kept = "an earlier member\r\n";
  struct Case {
    const char* name;
    std::string old_bytes;
    long offset;  // of the target's time from the member's
    const char* answer;
    const char* question;  // the one put, or none
    std::string after;
  } cases[] = {
      {"equivalent", std::string(19, 'x'), 1, "y", "equivalent, skip ? [y/(n)/Y/N]", std::string(19, 'x')},
      // The member expands beside the target and replaces it whole: no old tail is left on it.
      {"shorter", std::string(40, 'y'), -1000, "n", "is shorter, truncate ? [(y)/n/Y/N]", kept},
      {"newer", std::string(5, 'z'), 1000, "y", "is newer, skip ? [(y)/n/Y/N]", std::string(5, 'z')},
      {"empty", "", 1000, "", nullptr, kept},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string out = Scratch(std::string("compare_") + k.name);
    std::string target = Join(out, "KEEP.TXT");
    {
      std::ofstream f(target, std::ios::binary);
      f << k.old_bytes;
    }
    ASSERT_EQ(0, tvplat::SetFileTimes(target.c_str(), when + k.offset));
    c_->equivalent_answer = c_->shorter_answer = c_->newer_answer = c_->overwrite_answer = 0;
    host_.asked.clear();
    host_.answers = {k.answer};
    host_.on_query = [](uint32_t code, uintptr_t, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
      return code == kQueryOverwrite ? 1 : 0;  // replace
    };
    char* arguments[2] = {const_cast<char*>(out.c_str()), nullptr};
    c_->setup_extract = 0;  // the installer's road asks nothing
    tar_operation(Archive("damaged.zip").c_str(), arguments, kOpExtract | kOpSelect, nullptr);
    host_.on_query = nullptr;
    std::vector<std::string> about_keep;
    for (const auto& q : host_.asked)
      if (q.text.find("KEEP.TXT") != std::string::npos) about_keep.push_back(q.text);
    if (k.question) {
      ASSERT_EQ(1u, about_keep.size());
      EXPECT_NE(std::string::npos, about_keep[0].find(k.question)) << about_keep[0];
    } else {
      EXPECT_TRUE(about_keep.empty()) << about_keep[0];
    }
    EXPECT_EQ(k.after, Read(target));
  }
}

// The selection filter, name lowering and temporary names, each by a table.
TEST_F(TvengExtract, SelectionLoweringAndTemporaryNames) {
  struct Select {
    const char* include;
    const char* exclude;
    const char* name;
    uint32_t attributes;
    int archive_bit_only;
    int want;
  } selections[] = {
      {nullptr, nullptr, "ANY.BIN", 0x20, 0, 1},   {nullptr, nullptr, "LABEL", 0x08, 0, 0},
      {"*.TXT", nullptr, "DIR\\A.TXT", 0, 0, 1}, {"*.TXT", nullptr, "B.DLL", 0, 0, 0},
      {"*.TXT", "A*", "A.TXT", 0, 0, 0},           {nullptr, "*.DLL", "B.dll", 0, 0, 0},
      {nullptr, nullptr, "OLD.TXT", 0x00, 1, 0},   {nullptr, nullptr, "NEW.TXT", 0x20, 1, 1},
  };
  for (const Select& k : selections) {
    tar_init_context(c_);
    if (k.include) c_->include_patterns->AddCopy(k.include);
    if (k.exclude) c_->exclude_patterns->AddCopy(k.exclude);
    c_->archive_bit_only = k.archive_bit_only;
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    snprintf(r.name, sizeof r.name, "%s", k.name);
    r.attributes = k.attributes;
    EXPECT_EQ(k.want, selected_file(nullptr, nullptr, &r)) << k.name << " " << (k.include ? k.include : "")
                                                           << " " << (k.exclude ? k.exclude : "");
  }
  tar_init_context(c_);
  tar_RegisterTARUI(&host_);

  struct Lower {
    const char* name;
    const char* want;
  } lowers[] = {{"README.TXT", "readme.txt"}, {"DIR/FILE.C", "dir\\file.c"}, {"ReadMe.txt", "ReadMe.txt"},
                {"LONGNAME.HTML", "LONGNAME.HTML"}, {"A.B.C", "A.B.C"}, {"Mixed Case.DOC", "mixed case.doc"}};
  for (const Lower& k : lowers) {
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    snprintf(r.name, sizeof r.name, "%s", k.name);
    r.name_family = 1;
    tar_process_words.lower_case_names = 0;
    c_->name_mode = 2;
    tar_changename_if_neccessary(&r);
    EXPECT_STREQ(k.want, r.name) << k.name;
  }
  c_->name_mode = 0;

  char first[TAR_PATH], second[TAR_PATH];
  tar_temp_name(first, nullptr);
  FILE* hold = tvplat::OpenFile(first, "wb");
  ASSERT_NE(nullptr, hold) << first;
  fclose(hold);
  tar_temp_name(second, nullptr);
  tvplat::RemoveFile(first);
  size_t n = strlen(first);
  ASSERT_EQ(n, strlen(second));
  EXPECT_EQ(std::string(first, n - 5), std::string(second, n - 5));
  EXPECT_EQ(atoi(first + n - 5) + 1, atoi(second + n - 5)) << first << " " << second;
}

// A payload cut short never counts as installed: cut in a member's data, inside a local header,
// or just before the central directory with every member whole.
TEST_F(TvengExtract, CutPayloadFailsTheRun) {
  struct Case {
    const char* archive;
    int want;
  } cases[] = {{"cut_data.exe", kTarUnexpectedEnd}, {"cut_header.exe", kTarUnexpectedEnd},
               {"cut_central.exe", kTarUnexpectedEnd}, {"sfx_word.exe", 0}};
  for (const Case& k : cases) {
    std::string out = Scratch(std::string("cut_") + k.archive);
    host_.asked.clear();
    EXPECT_EQ(k.want, tar_extract_all(Archive(k.archive).c_str(), out.c_str())) << k.archive << host_.output;
    bool reported = false;
    for (const auto& q : host_.asked) reported |= (q.flags & kAskError) && q.text.find("Unexpected end") != std::string::npos;
    EXPECT_EQ(k.want != 0, reported) << k.archive << ": the failure is reported";
    // Asked to read the members from the central directory, which the cut took with it.
    char* arguments[2] = {const_cast<char*>(out.c_str()), nullptr};
    c_->error_code = 0;
    c_->member_failures = 0;
    tar_operation(Archive(k.archive).c_str(), arguments, kOpExtract | kOpSelect | kModeCentral, nullptr);
    EXPECT_EQ(k.want, tar_operation_result()) << k.archive << " from the central directory" << host_.output;
  }
}

// A progress host whose cancel button is pressed once a given member is being expanded (its
// stored bytes are gathered first; the cancel comes inside the expansion).
ScriptedProgress CancelAt(const std::string& name) {
  ScriptedProgress p;
  p.arm_at = [name](const std::string& text) { return text.find(name) != std::string::npos && !text.compare(0, 9, "Expanding"); };
  return p;
}

// A cancel while the second member expands ends the run there: the members after it are not
// written, and the run does not report success.
TEST_F(TvengExtract, CancelStopsTheRun) {
  std::string out = Scratch("cancel");
  tvplat::RemoveFile(Join(out, "STORED.TXT").c_str());
  tvplat::RemoveFile(Join(out, "DEFL.TXT").c_str());
  ScriptedProgress cancel = CancelAt("AFTER.TXT");
  c_->host_progress = &cancel;
  int result = tar_extract_all(Archive("damaged.zip").c_str(), out.c_str());
  c_->host_progress = nullptr;
  EXPECT_NE(0, result);
  EXPECT_FALSE(Exists(Join(out, "AFTER.TXT"))) << "the cancelled member is not left half written";
  ScriptedProgress at_second = CancelAt("DEFL.TXT");
  c_->host_progress = &at_second;
  result = tar_extract_all(Archive("methods.zip").c_str(), out.c_str());
  c_->host_progress = nullptr;
  EXPECT_NE(0, result);
  EXPECT_FALSE(Exists(Join(out, "DEFL.TXT")));
  EXPECT_FALSE(Exists(Join(out, "STORED.TXT"))) << "the member after the cancel was not extracted";
  EXPECT_TRUE(Exists(Join(out, "TEST.ANS"))) << "members before it were";
}

// Memory streams for the expander: the stored bytes in, the output counted.
class MemoryIn : public TarSequentialStream {
 public:
  explicit MemoryIn(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int Read(void* buffer, uint32_t n, uint32_t* got) override {
    uint32_t take = uint32_t(std::min<size_t>(n, bytes_.size() - at_));
    memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    *got = take;
    return 0;
  }
  int Write(const void*, uint32_t) override { return 1; }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};
class CountingOut : public TarSequentialStream {
 public:
  int Read(void*, uint32_t, uint32_t* got) override {
    *got = 0;
    return 0;
  }
  int Write(const void*, uint32_t n) override {
    written += n;
    return 0;
  }
  size_t written = 0;
};

// A member that expands past its stated size (a bomb) is damaged, and nothing past the stated
// size is written: stored and deflated alike.
TEST_F(TvengExtract, OutputStopsAtTheStatedSize) {
  // 200,000 zero bytes, deflated.
  std::vector<uint8_t> bomb = {0xed, 0xc1, 0x31, 0x01, 0x00, 0x00, 0x00, 0xc2, 0xa0, 0xf5, 0x4f, 0x6d, 0x06, 0x7f, 0xa0};
  bomb.insert(bomb.end(), 193, 0);
  bomb.insert(bomb.end(), {0x80, 0xd7, 0x00});
  struct Case {
    const char* name;
    uint32_t method;  // plus one, as the encoding's high half holds it
    std::vector<uint8_t> raw;
    uint32_t stated;
  } cases[] = {{"BOMB.BIN", 9, bomb, 1000}, {"LONG.BIN", 1, std::vector<uint8_t>(50000, 'x'), 10}};
  for (const Case& k : cases) {
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    snprintf(r.name, sizeof r.name, "%s", k.name);
    r.encoding = k.method << 16 | 0x8000;
    r.stored_size = uint32_t(k.raw.size());
    r.file_size = k.stated;
    MemoryIn in(k.raw);
    CountingOut out;
    c_->member_failures = 0;
    EXPECT_EQ(kExpandBadData, zip_expand_entry(nullptr, &in, &out, &r, "")) << k.name;
    EXPECT_LE(out.written, k.stated) << k.name;
    EXPECT_EQ(1u, c_->member_failures) << k.name;
    EXPECT_NE(std::string::npos, host_.output.find(std::string("Damaged data in ") + k.name)) << host_.output;
  }
  // Stated rightly, the same member is whole.
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  snprintf(r.name, sizeof r.name, "ZEROS.BIN");
  r.encoding = 9u << 16 | 0x8000;
  r.stored_size = uint32_t(bomb.size());
  r.file_size = 200000;
  const std::vector<uint8_t> zeros(200000, 0);
  crc32_update(nullptr, 0);
  r.crc32 = crc32_update(zeros.data(), uint32_t(zeros.size()));
  MemoryIn in(bomb);
  CountingOut out;
  c_->member_failures = 0;
  EXPECT_EQ(kExpandOk, zip_expand_entry(nullptr, &in, &out, &r, "")) << host_.output;
  EXPECT_EQ(200000u, out.written);
  EXPECT_EQ(0u, c_->member_failures);
}

// The expander the ZIP class hands out (get_expander) over two sequential streams: a deflated
// member's stored bytes in, the file's bytes out. The base class has none.
TEST_F(TvengExtract, ExpanderEntryOfTheZipClass) {
  class Collecting : public TarSequentialStream {
   public:
    int Read(void*, uint32_t, uint32_t* got) override {
      *got = 0;
      return 0;
    }
    int Write(const void* buffer, uint32_t n) override {
      bytes.append(static_cast<const char*>(buffer), n);
      return 0;
    }
    std::string bytes;
  };
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* a = taropen(Archive("methods.zip").c_str(), 0, kAccessRead, list, 1);
  ASSERT_NE(nullptr, a);
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  bool found = false;
  while (!found && tar_getfileinfo(a, &r)) {
    found = !strcmp(r.name, "DEFL.TXT");
    if (!found) tar_skipfile(a, &r);
  }
  ASSERT_TRUE(found);
  std::string archive = Read(Archive("methods.zip"));
  std::string raw = archive.substr(r.data_position, r.stored_size);
  typedef int (*Expander)(void*, TarSequentialStream*, TarSequentialStream*, const TARFILEINFO*, const char*);
  Expander expand = reinterpret_cast<Expander>(a->get_expander());
  ASSERT_NE(nullptr, expand);
  MemoryIn in(std::vector<uint8_t>(raw.begin(), raw.end()));
  Collecting out;
  EXPECT_EQ(kExpandOk, expand(nullptr, &in, &out, &r, ""));
  std::string text;
  for (int i = 0; i < 400; ++i) text += "The product's read-me, deflated.\r\n";
  EXPECT_TRUE(text == out.bytes);
  tar_close(a);
  list->Release();
  TARFILE plain;
  EXPECT_EQ(nullptr, plain.get_expander());
}

// A member whose stored size runs past the file's end (4 GB less its header's length, which as
// a 32-bit offset would lead back onto the header and be read for ever) ends the walk as
// damage: the run fails with "Unexpected end of file" after the members before it, and a
// look-up and a listing of the archive end there too.
TEST_F(TvengExtract, MemberRunningPastTheFileEndsTheWalk) {
  std::string out = Scratch("looping");
  std::string archive = Archive("looping.exe");
  EXPECT_EQ(int(kTarUnexpectedEnd), tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  EXPECT_EQ(75u, Read(Join(out, "README.TXT")).size());
  EXPECT_EQ(10240u, Read(Join(Join(out, "DIR"), "DATA.BIN")).size());
  EXPECT_FALSE(Exists(Join(out, "EMPTY.DAT"))) << "nothing after the damage";
  EXPECT_NE(std::string::npos, host_.output.find("LOOP.TXT: its data runs past the end of the archive")) << host_.output;
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  EXPECT_EQ(0, tar_find_member(archive.c_str(), "EMPTY.DAT", &r));
  c_->error_code = 0;
  ROOT_TREE_DIR_OBJ* root = tar_read_catalogue(archive.c_str(), 1);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(uint32_t(kTarUnexpectedEnd), c_->error_code);
  EXPECT_EQ(nullptr, root->find_path("EMPTY.DAT", false));
  root->Release();
}

TEST(TvengNames, RestartNamesAndClimbingNames) {
  char out[256];
  struct Case {
    const char* name;
    const char* expect;
  } names[] = {{"C:\\P\\tveng.dll", "C:\\P\\tveng.001"}, {"C:\\P.D\\README", "C:\\P.D\\README.001"},
               {"vantor.001", "vantor.001"}, {"a.b.c", "a.b.001"}};
  for (const Case& k : names) {
    ASSERT_TRUE(tar_make_001_name(k.name, out, sizeof out)) << k.name;
    EXPECT_STREQ(k.expect, out);
  }
  EXPECT_FALSE(tar_make_001_name("abcdef", out, 8)) << "does not fit";
  struct Climb {
    const char* name;
    bool climbs;
  } climbs[] = {{"a\\b.txt", false}, {"..\\x", true}, {"a/../../x", true}, {"C:\\x", false},
                {"\\\\server\\x", false}, {"a\\D:x", true}, {"...\\x", false}, {"a..b", false}};
  for (const Climb& k : climbs) EXPECT_EQ(k.climbs, tar_name_climbs(k.name)) << k.name;
  for (const char* device : {"NUL", "con.txt", "a\\LPT3", "C:\\prn\\x", "AUX .dat", "com9"})
    EXPECT_TRUE(tar_name_names_device(device)) << device;
  for (const char* file : {"NULL", "a\\COM10", "console.txt", "LPT", "a\\b.txt"})
    EXPECT_FALSE(tar_name_names_device(file)) << file;
}

TEST(TvengCrypt, KnownKeyStreamAndCrc) {
  const char text[] = "123456789";
  crc32_update(nullptr, 0);
  EXPECT_EQ(0xCBF43926u, crc32_update(text, 9));
  uint32_t k[3];
  uint8_t header[12];
  zcrypt_make_header(k, "pw", 0xAB, header);
  uint32_t d[3];
  zcrypt_init(d, "pw");
  uint8_t last = 0;
  for (uint8_t b : header) last = zcrypt_decrypt(d, b);
  EXPECT_EQ(0xAB, last);
  uint8_t e = zcrypt_encrypt(k, 'Q');
  EXPECT_EQ('Q', zcrypt_decrypt(d, e)) << "both sides keep the same keys";
}

}  // namespace
