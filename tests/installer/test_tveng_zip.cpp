// test_tveng_zip.cpp -- ZIPTARFILE recognises archives (plain, behind a program with and
// without the offset word, spanned, a set's last disk, damaged end records) and reads every
// member's header, streamed members included, as an independent reader lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/zip/ziptarfile.h"
#include "scripted_host.h"
#include "test_paths.h"
#include "tveng_paths.h"

namespace {

// The separator follows the style of TVENG_ARCHIVES itself: a directory starting with '/' is
// joined with "/", anything else, such as a drive path, with a backslash.
std::string Archive(const std::string& name) {
  return std::string(TVENG_ARCHIVES) + (TVENG_ARCHIVES[0] == '/' ? "/" : "\\") + name;
}

// ReadAll fills this by position, so the order of the four uint32_t fields matters: swapping two
// of them would compile and compare the wrong numbers.
struct Member {
  std::string name;
  uint32_t stored, size, crc, method;
  bool operator==(const Member& o) const {
    return name == o.name && stored == o.stored && size == o.size && crc == o.crc && method == o.method;
  }
};
std::ostream& operator<<(std::ostream& os, const Member& m) {
  // std::hex stays in force on the stream, so std::dec must come before the method, or method 10
  // would print as "ma".
  return os << m.name << " " << m.stored << "/" << m.size << " crc " << std::hex << m.crc << std::dec << " m" << m.method;
}

// The manifest that Python's zipfile wrote beside the archive, with the engine's separators.
std::vector<Member> Manifest(const std::string& name) {
  std::ifstream in(Archive(name) + ".list");
  std::vector<Member> out;
  std::string line;
  // A manifest that cannot be opened gives no lines and so an empty vector, not an error.
  while (std::getline(in, line)) {
    std::istringstream f(line);
    Member m;
    std::string crc;
    // The name ends at the tab, not at the first blank, so names with spaces survive. The numbers
    // after it are separated by blanks.
    std::getline(f, m.name, '\t');
    f >> m.stored >> m.size >> crc >> m.method;
    // The checksum is read as text because the stream would extract it as decimal. stoul throws on
    // a line that has no hex digits there.
    m.crc = uint32_t(std::stoul(crc, nullptr, 16));
    std::replace(m.name.begin(), m.name.end(), '/', '\\');
    out.push_back(m);
  }
  return out;
}

// archive_ and list_ belong to the latest Open only. A test that opens again must first close the
// archive, release the list and null both pointers, because Open overwrites them and TearDown
// frees just the last pair.
class TvengZip : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  // The archive is closed before its list is released. host_ is destroyed with the fixture, after
  // this runs, so the context must not keep a pointer to it.
  void TearDown() override {
    if (archive_) tar_close(archive_);
    if (list_) list_->Release();
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  // error_code is zeroed first, so what a test reads afterwards comes from this open or from later
  // calls. The list is allocated even when taropen returns null, so a failed open still leaves a
  // list to release.
  TARFILE* Open(const std::string& name, uint32_t mode = kAccessRead) {
    list_ = new TAR_FILELIST;
    c_->error_code = 0;
    archive_ = taropen(Archive(name).c_str(), 0, mode, list_, 1);
    return archive_;
  }
  // Reads every member header, stepping over each member's data.
  std::vector<Member> ReadAll() {
    std::vector<Member> out;
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    // Zero from tar_getfileinfo ends the loop both at the end of the members and on an error;
    // callers tell the two apart by error_code.
    while (tar_getfileinfo(archive_, &r)) {
      out.push_back({r.name, r.stored_size, r.file_size, r.crc32, r.method});
      // The full records are kept for checks that Member does not cover. They add up over calls
      // until a test clears them.
      records_.push_back(r);
      tar_skipfile(archive_, &r);
      // A walk that never ends stops after 101 members and then fails the comparison instead of
      // hanging the test.
      if (out.size() > 100) break;
    }
    return out;
  }
  TAR_CONTEXT* c_ = nullptr;
  ScriptedHost host_;
  TAR_FILELIST* list_ = nullptr;
  TARFILE* archive_ = nullptr;
  std::vector<TARFILEINFO> records_;
};

TEST_F(TvengZip, EveryMemberHeaderAsAnIndependentReaderSeesIt) {
  struct Case {
    const char* name;
    int32_t start;  // -1: do not check
  } cases[] = {
      {"plain.zip", 0},          {"streamed.zip", 0},     {"sfx_word.exe", 0x40 + 229},
      {"sfx_streamed.exe", 0x40 + 229}, {"sfx_noword.exe", 0x40 + 229}, {"sfx_adjusted.exe", 0x40 + 229},
      {"plain_cut_end.zip", 0},  {"PKZ204EN.ZIP", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Member> want = Manifest(c.name);
    // Without this, a missing manifest would match an archive from which no member was read.
    ASSERT_FALSE(want.empty());
    ASSERT_NE(nullptr, Open(c.name)) << "error " << c_->error_code;
    EXPECT_TRUE(archive_->IsKindOf(&ZIPTARFILE::class_record));
    // For the programs 0x40 + 229 is 293: the archive must be found to start that many bytes into
    // the file. The bare archives start at 0.
    if (c.start >= 0) EXPECT_EQ(c.start, archive_->archive_start);
    EXPECT_EQ(want, ReadAll());
    EXPECT_EQ(uint32_t(kTarEndOfFile), c_->error_code) << "the central directory ends the members";
    EXPECT_EQ(2, archive_->volume_state);
    for (const TARFILEINFO& r : records_) {
      EXPECT_EQ(0x0Du, r.encoding & 0xFF) << r.name;
      // The method is stored plus one in the bits from 16 up: method 0 gives 0x1000D and method 8
      // gives 0x9000D, each with the class mark added.
      EXPECT_EQ((r.method + 1) << 16 | kEncodingClassMark | 0x0D, r.encoding) << r.name;
    }
    EXPECT_TRUE(host_.output.empty()) << host_.output;
    tar_close(archive_);
    archive_ = nullptr;
    list_->Release();
    list_ = nullptr;
    records_.clear();
  }
}

TEST_F(TvengZip, CentralDirectoryRoadFindsTheLocalHeaders) {
  for (const char* name : {"plain.zip", "sfx_noword.exe", "sfx_adjusted.exe"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(nullptr, Open(name, kAccessRead | kModeCentral));
    EXPECT_EQ(Manifest(name), ReadAll());
    // Stops an empty record list from passing the loop below without a single check.
    ASSERT_EQ(4u, records_.size());
    for (const TARFILEINFO& r : records_) {
      EXPECT_TRUE(r.encoding & kEncodingReread);
      // The recorded offset is where the member's local header really lies.
      std::ifstream f(Archive(name), std::ios::binary);
      // The seek counts from the start of the file, so for the two programs the recorded offset
      // must already include the bytes in front of the archive.
      f.seekg(r.local_header_offset);
      char sig[4] = {};
      f.read(sig, 4);
      EXPECT_EQ(std::string("PK\x03\x04", 4), std::string(sig, 4)) << r.name;
    }
    tar_close(archive_);
    archive_ = nullptr;
    list_->Release();
    list_ = nullptr;
    records_.clear();
  }
}

TEST_F(TvengZip, SpannedMarkerSetsVolumeModeOrIsRefused) {
  ASSERT_NE(nullptr, Open("spanned.zip"));
  EXPECT_EQ(0, c_->volume_mode) << "cleared when the start is checked";
  EXPECT_EQ(Manifest("spanned.zip"), ReadAll());
  EXPECT_EQ(1, c_->volume_mode) << "set by the first local header behind the marker";
  tar_close(archive_);
  archive_ = nullptr;
  list_->Release();
  list_ = nullptr;
  // The same file that opened above must now fail, so the refusal comes from the mode flag alone.
  EXPECT_EQ(nullptr, Open("spanned.zip", kAccessRead | kModeRefuseSpan));
  EXPECT_EQ(uint32_t(kTarMultiDisk), c_->error_code);
}

TEST_F(TvengZip, LastDiskFirstAsksForTheFirstDisk) {
  host_.answers = {"."};
  EXPECT_EQ(nullptr, Open("lastdisk.zip"));
  // Exactly one question may be asked, and the assertion also guards the asked[0] reads below.
  ASSERT_EQ(1u, host_.asked.size());
  EXPECT_EQ(kAskCancel, host_.asked[0].flags);
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("Multi-disk ZIP archive detected"));
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("TVENG works fine from the first disk"));
}

TEST_F(TvengZip, DamagedEndRecordsAreNotArchives) {
  for (const char* name : {"sfx_cut_end.exe", "sfx_bad_end.exe"}) {
    EXPECT_EQ(nullptr, Open(name)) << name;
    EXPECT_EQ(uint32_t(kTarBadSignature), c_->error_code) << name;
    list_->Release();
    list_ = nullptr;
  }
}

TEST_F(TvengZip, UnsupportedMethodIsNamed) {
  ASSERT_NE(nullptr, Open("method2.zip"));
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  // Zero alone could also mean the end of the members; the error code checked next shows that the
  // method was the reason.
  EXPECT_EQ(0, tar_getfileinfo(archive_, &r));
  EXPECT_EQ(uint32_t(kTarBadMethod), c_->error_code);
  EXPECT_EQ("Compression method 2 not supported.\n", host_.output);
  EXPECT_EQ(2, archive_->volume_state);
}

TEST_F(TvengZip, PasswordIsAskedOncePerArchiveAndBounded) {
  int asked = 0;
  // The first argument carries the address of the buffer that takes the password. Other queries
  // are answered with 0.
  host_.on_query = [&](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    ++asked;
    strcpy(reinterpret_cast<char*>(a1), "vantor");
    return 1;
  };
  ASSERT_NE(nullptr, Open("encrypted.zip"));
  EXPECT_EQ(4u, ReadAll().size());
  // Four members were read but one question asked, so the password given for the first is kept in
  // the archive and used for the rest.
  EXPECT_EQ(1, asked);
  EXPECT_STREQ("vantor", archive_->password);
  tar_close(archive_);
  archive_ = nullptr;
  list_->Release();
  list_ = nullptr;

  host_.on_query = [&](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    // 60 characters and a terminator, well over the limit of 47. The archive was opened afresh, so
    // it has no password from the first half and must ask again.
    memset(reinterpret_cast<char*>(a1), 'k', 60);
    reinterpret_cast<char*>(a1)[60] = '\0';
    return 1;
  };
  ASSERT_NE(nullptr, Open("encrypted.zip"));
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  EXPECT_EQ(0, tar_getfileinfo(archive_, &r)) << "a password longer than 47 characters is refused";
  // The long password must not be kept in part either.
  EXPECT_STREQ("", archive_->password);
  EXPECT_NE(std::string::npos, host_.output.find("refused"));
}

TEST_F(TvengZip, FilesNoClassKnowsLeaveNothingOpen) {
  // The manifest beside the archive is a file that exists but is plain text, so it fails on its
  // signature; the missing file below fails earlier, at opening, with another code.
  EXPECT_EQ(nullptr, Open("plain.zip.list"));
  EXPECT_EQ(uint32_t(kTarBadSignature), c_->error_code);
  list_->Release();
  list_ = nullptr;
  EXPECT_EQ(nullptr, Open("no-such-file.zip"));
  EXPECT_EQ(uint32_t(kTarOpenFailed), c_->error_code);
}

}  // namespace
