// test_tveng_add.cpp -- files added to a new archive by the engine: members with their CRC-32
// (Python's zipfile and 7-Zip test them in the native build; the engine reads them back in
// both), an archive with no members that is still a ZIP, parts measured against a disk's room,
// and the command interpreter's $ codes and interpreter words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_command.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/top/tar_add.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/zip/ziptarfile.h"
#include "scripted_host.h"
#include "test_files.h"
#include "test_paths.h"

namespace {

using test_files::Join;
using test_files::kSep;
using test_files::Read;
using test_files::Write;

// Emptied on each call, so an archive or output left by an earlier run cannot satisfy a check; two
// tests must not share a name.
std::string Scratch(const std::string& name) { return test_files::FreshScratch("tveng_add_" + name); }

class TvengAdd : public ::testing::Test {
 protected:
  // The host is registered after tarObject, because tarObject releases an earlier host and leaves
  // host_ui null.
  void SetUp() override {
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  void TearDown() override {
    // host_ dies with the fixture while the context can live on, so the pointer is dropped before
    // the engine is closed.
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
};


TEST_F(TvengAdd, MembersCarryTheirCrcAndReadBackByteIdentical) {
  std::string base = Scratch("crc");
  std::string src = Join(base, "src");
  // Write makes no folders, so the whole tree must exist before the files are written, each parent
  // before its child.
  tvplat::MakeDir(src.c_str());
  tvplat::MakeDir(Join(src, "sub").c_str());
  tvplat::MakeDir(Join(Join(src, "sub"), "deeper").c_str());
  std::string binary;
  // Repeatable bytes that begin with a zero, so a copy that stopped at a null would show; i = 40
  // gives 280 + 3 = 283, kept as 27.
  for (int i = 0; i < 50000; ++i) binary += char((i * 7 + i / 13) & 0xFF);
  struct File {
    std::string rel;
    std::string bytes;
  } files[] = {{"A.TXT", "added by the engine\r\n"},
               {std::string("sub") + kSep + "B.BIN", binary},
               {std::string("sub") + kSep + "deeper" + kSep + "EMPTY.DAT", ""}};
  for (const File& f : files) Write(Join(src, f.rel), f.bytes);
  std::string archive = Join(base, "ADDED.ZIP");
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  ASSERT_EQ(0, tar_add_files(archive.c_str(), args)) << host_.output << (host_.errors.empty() ? "" : host_.errors[0]);
#ifndef _WIN32
  // Three files and no more: the folders sub and deeper must not appear as members of their own.
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 3)) << "zipfile (1) or 7-Zip (2) refused the archive";
#endif
  std::string out = Join(base, "out");
  tvplat::MakeDir(out.c_str());
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << TestConsole::printed();
  // Names relative to src are looked up under out, so this also proves that the tree was rebuilt.
  // Comparing inside EXPECT_TRUE keeps a failure from printing 50,000 binary bytes.
  for (const File& f : files) EXPECT_TRUE(f.bytes == Read(Join(out, f.rel))) << f.rel;
}

// An @list-file argument adds the files it names, each stored under the name it is given.
TEST_F(TvengAdd, ListFileArgumentAddsTheFilesItNames) {
  std::string base = Scratch("list");
  Write(Join(base, "ONE.TXT"), "one\r\n");
  Write(Join(base, "TWO.TXT"), "two\r\n");
  Write(Join(base, "NOT.TXT"), "not listed\r\n");
  std::string list = Join(base, "FILES.LST");
  // One full path to a line, with CR LF ends; NOT.TXT lies in the same folder but is left out, to
  // show that the folder itself is not swept in.
  Write(list, Join(base, "ONE.TXT") + "\r\n" + Join(base, "TWO.TXT") + "\r\n");
  std::string archive = Join(base, "LISTED.ZIP");
  std::string at = "@" + list;
  char* args[] = {const_cast<char*>(at.c_str()), nullptr};
  ASSERT_EQ(0, tar_add_files(archive.c_str(), args)) << host_.output;
  // ZIP headers hold member names uncompressed, so a plain search of the archive's bytes finds
  // them.
  std::string bytes = Read(archive);
  EXPECT_NE(std::string::npos, bytes.find("ONE.TXT"));
  EXPECT_NE(std::string::npos, bytes.find("TWO.TXT"));
  EXPECT_EQ(std::string::npos, bytes.find("NOT.TXT"));
#ifndef _WIN32
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 2));
#endif
}

TEST_F(TvengAdd, ArchiveWithNoMembersIsStillAZip) {
  std::string base = Scratch("empty");
  std::string src = Join(base, "nothing");
  tvplat::MakeDir(src.c_str());
  std::string archive = Join(base, "EMPTY.ZIP");
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  EXPECT_EQ(0, tar_add_files(archive.c_str(), args));
  std::string bytes = Read(archive);
  // A ZIP end record without a comment is 22 bytes, so this size leaves no room for a local or
  // central header.
  ASSERT_EQ(22u, bytes.size()) << "the end record alone";
  EXPECT_EQ(std::string("PK\x05\x06", 4), bytes.substr(0, 4));
#ifndef _WIN32
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 0));
#endif
}

// A measuring archive writes nothing: it counts each part against the room of its disk and
// cuts a file that does not fit, the rest going to the next disk.
TEST_F(TvengAdd, MeasuringArchiveCountsPartsAgainstTheRoomLeft) {
  // The fields are filled in by hand because no archive is opened: space_left is the room on the
  // current disk, and the two streams below carry just a name and a size.
  ZIPTARFILE* a = new ZIPTARFILE();
  a->mode = kAccessMeasure;
  a->floppy_type = 0;
  a->space_left = 10000;
  a->member_list = new TAR_FILELIST();
  a->member_list->volume_number = 1;
  c_->volume_mode = 1;
  // The limit is inclusive: a piece of exactly the room left still fits.
  EXPECT_TRUE(tar_fits(a, 10000));
  EXPECT_FALSE(tar_fits(a, 10001));

  TAR_FILE_STREAM small(a);
  snprintf(small.name, sizeof small.name, "SMALL.DAT");
  small.file_size = 1000;
  ASSERT_EQ(1, tar_write_file(&small, nullptr, 0, a));
  EXPECT_EQ(kPartWhole, small.encoding & 0xFF);
  // Whatever was taken beyond the 1000 data bytes is overhead: 30 + 9 + 4 = 43, which leaves 8957
  // on the disk.
  int64_t header = 10000 - 1000 - a->space_left;
  EXPECT_EQ(int64_t(30 + 9 + 4), header) << "the set's marker, the local header and the name";

  TAR_FILE_STREAM big(a);
  snprintf(big.name, sizeof big.name, "BIG.DAT");
  big.file_size = 20000;
  // Taken before the second write, which moves on to another disk and replaces space_left.
  int64_t room = a->space_left;
  ASSERT_EQ(1, tar_write_file(&big, nullptr, 0, a));
  EXPECT_EQ(kPartLast, big.encoding & 0xFF) << "the last part";
  EXPECT_FALSE(big.gp_flags & 8) << "a member cut across disks carries its CRC in its first header";
  // The cut file is listed once, not once for each part.
  EXPECT_EQ(2, a->member_list->members.GetSize());
  EXPECT_EQ(1, a->volume_number - 0) << "volume numbers of a measuring set count disks from 0";
  // floppy_type is 0, so the next disk starts with the first size in the table.
  int64_t disk = tar_floppy_sizes[0];
  // First disk: header + (room - header) bytes; the following disk the rest.
  int64_t first_part = room - (30 + 7);
  // With 8957 left, the 37-byte header lets 8920 bytes onto the first disk; the other 11080 come
  // off the next one, with no second header charged.
  EXPECT_EQ(disk - (20000 - first_part), a->space_left) << "room " << room;
  EXPECT_EQ(0, tar_finish_archive(a));
}

TEST(TvengCommand, TemplateExpansion) {
  struct Case {
    const char* tmpl;
    const char* path;
    const char* want;
    int replaced;
  } cases[] = {
      {"copy $p $$HOME\\$n", "C:\\DATA\\A.TXT", "copy C:\\DATA\\A.TXT $HOME\\A.TXT", 1},
      {"echo $x", "C:\\DATA\\A.TXT", "echo ", 0},
      {"x $d|$r", "C:\\DATA\\.\\SUB\\B.TXT", "x C:\\DATA\\.\\SUB|DATA\\SUB\\B.TXT", 1},
      {"pk $p", "C:\\DATA\\.\\B.TXT", "pk C:\\DATA\\B.TXT", 1},
      {"$r", "\\TOP\\C.TXT", "TOP\\C.TXT", 1},
      {"plain$", "C:\\A", "plain", 0},
      {"$$$$", "C:\\A", "$$", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // Expansion happens in place, so the template is copied into a buffer with room for the longer
    // result.
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", cases[i].tmpl);
    EXPECT_EQ(cases[i].replaced, tar_expand_command(buffer, sizeof buffer, cases[i].path)) << i;
    EXPECT_STREQ(cases[i].want, buffer) << i;
  }
  // Twelve bytes hold eleven characters and the closing null, so the path ends after
  // "C:\A_LONG_F".
  char small[12] = "$p";
  tar_expand_command(small, sizeof small, "C:\\A_LONG_FOLDER\\NAME.TXT");
  EXPECT_STREQ("C:\\A_LONG_F", small) << "cut to the buffer";
}

TEST(TvengCommand, InterpreterWordsAndOwner) {
  // Case does not matter but the whole word must match: neither dirx nor xcopy passes for the word
  // inside it.
  for (const char* w : {"dir", "DIR", "Copy", "truename", "mk", "ren"}) EXPECT_TRUE(tar_is_interpreter_word(w)) << w;
  for (const char* w : {"dirx", "xcopy", "", "notepad"}) EXPECT_FALSE(tar_is_interpreter_word(w)) << w;
#ifdef _WIN32
  // The owner of an interpreter word is read from COMSPEC, so it is set before the calls below;
  // the change lasts for the rest of the process.
  _putenv("COMSPEC=C:\\COMMAND.COM");
#else
  setenv("COMSPEC", "C:\\COMMAND.COM", 1);
#endif
  char owner[64];
  EXPECT_EQ(1, tar_command_owner("DIR C:\\", owner, sizeof owner));
  EXPECT_STREQ("C:\\COMMAND.COM", owner);
  EXPECT_EQ(1, tar_command_owner("notepad a.txt", owner, sizeof owner)) << "the empty internal entry takes it";
  // The buffer still held the interpreter's path, so an empty string proves that it was
  // overwritten.
  EXPECT_STREQ("", owner);
  EXPECT_EQ(0, tar_run_command("del *.*", nullptr)) << "nothing is started";
}

}  // namespace
