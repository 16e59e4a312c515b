// test_tveng_span.cpp -- files added to a set spanned across small volumes: a file cut into
// parts where a volume fills, the parts carried on as numbered volume files, each within its
// disk, and the set read back by the engine byte-identical (natively 7-Zip also tests it whole
// as a split archive); a volume with no room for anything asks to retry, and no fails; a set
// of one name on every disk asks for each disk; a volume that does not advance ends the run.
//
// The small disk stands in for the drive through the writer's drive interface: the free room
// and the write probe answer as a disk of kDisk bytes would, one volume file on each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/top/tar_add.h"
#include "installer/engine/top/tar_engine.h"
#include "scripted_host.h"
#include "test_files.h"
#include "test_paths.h"

namespace {

using test_files::Join;
using test_files::kSep;
using test_files::Read;
using test_files::Write;

bool Exists(const std::string& path) {
  uint32_t size = 0;
  time_t when = 0;
  return tvplat::FileStatus(path.c_str(), &size, &when);
}

std::string Scratch(const std::string& name) { return test_files::FreshScratch("tveng_span_" + name); }

uint32_t g_disk = 0;

bool SmallDiskFree(const char* path, uint64_t* free_bytes, uint32_t* cluster) {
  uint32_t size = 0;
  time_t when = 0;
  if (!tvplat::FileStatus(path, &size, &when)) size = 0;
  *free_bytes = size < g_disk ? g_disk - size : 0;
  *cluster = 1;
  return true;
}

bool SmallDiskProbe(FILE*, long offset) { return offset >= 0 && uint32_t(offset) < g_disk; }

const TarDrive kSmallDisk = {SmallDiskFree, SmallDiskProbe};

class TvengSpan : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::string temp = std::string("TEMP=") + TK_SCRATCH_DIR;
    putenv(const_cast<char*>(temp.c_str()));
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
    tar_set_drive(&kSmallDisk);
  }
  void TearDown() override {
    tar_set_drive(nullptr);
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
};

TEST_F(TvengSpan, SetAcrossSmallVolumesReadsBackByteIdentical) {
  std::string base = Scratch("set");
  std::string src = Join(base, "src"), disk = Join(base, "disk"), out = Join(base, "out");
  for (const std::string& d : {src, Join(src, "sub"), disk, out}) tvplat::MakeDir(d.c_str());
  std::string big;
  for (int i = 0; i < 10000; ++i) big += char((i * 13 + i / 7) & 0xFF);
  struct File {
    std::string rel, bytes;
  } files[] = {{"FIRST.TXT", std::string(300, 'f')},
               {"BIG.BIN", big},
               {std::string("sub") + kSep + "LAST.TXT", std::string(1500, 'l')}};
  for (const File& f : files) Write(Join(src, f.rel), f.bytes);

  g_disk = 4096;
  c_->volume_naming = 1;  // SET.ZIP, SET02.ZIP, SET03.ZIP ...
  std::string archive = Join(disk, "SET.ZIP");
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  ASSERT_EQ(0, tar_add_files(archive.c_str(), args)) << host_.output;
  EXPECT_TRUE(host_.asked.empty()) << "numbered volumes need no disk question";

  std::vector<std::string> volumes = {archive};
  for (int n = 2; n < 99; ++n) {
    char name[16];
    snprintf(name, sizeof name, "SET%02d.ZIP", n);
    if (!Exists(Join(disk, name))) break;
    volumes.push_back(Join(disk, name));
  }
  ASSERT_GE(volumes.size(), 3u) << "about 12 KB on disks of 4 KB";
  EXPECT_EQ(std::string("PK\x07\x08PK\x03\x04", 8), Read(archive).substr(0, 8)) << "the set's marker";
  for (size_t i = 0; i + 1 < volumes.size(); ++i) EXPECT_LE(Read(volumes[i]).size(), g_disk) << volumes[i];

  tar_set_drive(nullptr);
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  for (const File& f : files) EXPECT_TRUE(f.bytes == Read(Join(out, f.rel))) << f.rel;

#ifndef _WIN32
  // 7-Zip reads a split set named .z01, .z02 ... with the last volume as .zip.
  std::string split = Join(base, "split");
  tvplat::MakeDir(split.c_str());
  for (size_t i = 0; i < volumes.size(); ++i) {
    char name[16];
    snprintf(name, sizeof name, i + 1 < volumes.size() ? "SET.z%02d" : "SET.zip", int(i + 1));
    Write(Join(split, name), Read(volumes[i]));
  }
  std::string test = "7z t -bso0 -bsp0 '" + Join(split, "SET.zip") + "'";
  EXPECT_EQ(0, system(test.c_str())) << "7-Zip refused the set";
#endif
}

// A member whose header lies on a later volume of a numbered set: positioning on it opens that
// volume and reads the header there; a volume that is not there is asked for again, and no
// ends the operation instead of reading on in the wrong file.
TEST_F(TvengSpan, MemberOnTheNextVolumeIsReachedThroughItsVolume) {
  std::string base = Scratch("jive");
  std::string src = Join(base, "src"), disk = Join(base, "disk");
  for (const std::string& d : {src, disk}) tvplat::MakeDir(d.c_str());
  // Two nearly fill a disk each: whatever comes after them begins on a later volume.
  Write(Join(src, "FIRST.TXT"), std::string(4000, 'f'));
  Write(Join(src, "SECOND.TXT"), std::string(4000, 's'));
  Write(Join(src, "THIRD.TXT"), std::string(100, 't'));
  g_disk = 4096;
  c_->volume_naming = 1;
  std::string archive = Join(disk, "JIVE.ZIP");
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  ASSERT_EQ(0, tar_add_files(archive.c_str(), args)) << host_.output;
  tar_set_drive(nullptr);
  // The volume and offset of each file's first local header; the later one is the member.
  std::string later;
  int volume = 0;
  size_t offset = 0;
  for (const char* member : {"FIRST.TXT", "SECOND.TXT", "THIRD.TXT"}) {
    for (int n = 1; n < 9; ++n) {
      char name[16];
      snprintf(name, sizeof name, n == 1 ? "JIVE.ZIP" : "JIVE%02d.ZIP", n);
      std::string bytes = Read(Join(disk, name));
      size_t at = bytes.find(std::string("PK\x03\x04", 4));
      while (at != std::string::npos && bytes.compare(at + 30, strlen(member), member) != 0)
        at = bytes.find(std::string("PK\x03\x04", 4), at + 4);
      if (at == std::string::npos) continue;
      if (n > volume) later = member, volume = n, offset = at;
      break;
    }
  }
  ASSERT_GE(volume, 2) << "a file starts on a later volume";

  snprintf(c_->archive_name, sizeof c_->archive_name, "%s", archive.c_str());
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* a = taropen(archive.c_str(), 0, kAccessRead, list, 1);
  list->Release();
  ASSERT_NE(nullptr, a);
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  r.start_volume = int16_t(volume - 1);
  r.header_position = uint32_t(offset);
  int jived = 0;
  try {
    jived = tar_jive(a, &r, 2);
  } catch (const TarAbort&) {
    jived = -1;
  }
  ASSERT_EQ(1, jived) << host_.output << (host_.asked.empty() ? "" : host_.asked[0].text);
  EXPECT_EQ(later, r.name);
  char volume_name[16];
  snprintf(volume_name, sizeof volume_name, "JIVE%02d.ZIP", volume);
  EXPECT_NE(std::string::npos, std::string(a->file_name).find(volume_name)) << a->file_name;

  host_.answers = {"n"};
  host_.asked.clear();
  r.start_volume = 7;  // JIVE08.ZIP was never written: no retry ends the operation
  EXPECT_THROW(tar_jive(a, &r, 2), TarAbort);
  ASSERT_EQ(1u, host_.asked.size());
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("JIVE08.ZIP")) << host_.asked[0].text;
  tar_close(a);
}

TEST_F(TvengSpan, VolumeWithNoRoomAsksAndNoFails) {
  std::string base = Scratch("full");
  std::string src = Join(base, "A.TXT");
  Write(src, "a file that will not fit\r\n");
  g_disk = 8;  // not even the part header's first bytes
  host_.answers = {"n"};
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  EXPECT_EQ(int(kTarWriteFailed), tar_add_files(Join(base, "FULL.ZIP").c_str(), args));
  ASSERT_EQ(2u, host_.asked.size()) << "the retry question, then the error";
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("Unable to write to ")) << host_.asked[0].text;
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("FULL.ZIP, retry ? [y/N]")) << host_.asked[0].text;
  EXPECT_NE(std::string::npos, host_.asked[1].text.find("A.TXT Write failed")) << host_.asked[1].text;
}

// Cancelling the retry question ends the add, and the add does not count as done.
TEST_F(TvengSpan, CancelledAddIsNoSuccess) {
  std::string base = Scratch("cancel");
  std::string src = Join(base, "A.TXT");
  Write(src, "a file that will not fit\r\n");
  g_disk = 8;
  host_.answers = {"."};
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  EXPECT_NE(0, tar_add_files(Join(base, "CANCEL.ZIP").c_str(), args));
  ASSERT_LE(1u, host_.asked.size());
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("retry ? [y/N]")) << host_.asked[0].text;
}

// One name on every disk, as on floppies: each next disk is asked for while writing, the test
// changing the disk by taking the full volume away; reading asks for the disks again, the
// test putting back the one asked for, and the set reads back byte-identical.
TEST_F(TvengSpan, FloppySetAsksForEachDiskWritingAndReading) {
  std::string base = Scratch("floppy");
  std::string src = Join(base, "src"), drive = Join(base, "drive"), out = Join(base, "out");
  for (const std::string& d : {src, drive, out}) tvplat::MakeDir(d.c_str());
  std::string big;
  for (int i = 0; i < 9000; ++i) big += char((i * 7 + i / 5) & 0xFF);
  Write(Join(src, "FIRST.TXT"), std::string(300, 'f'));
  Write(Join(src, "BIG.BIN"), big);
  g_disk = 4096;
  std::string archive = Join(drive, "SET.ZIP");
  std::vector<std::string> disks;
  host_.on_ask = [&](const std::string& text) {
    if (text.find("Insert disk") == std::string::npos) return;
    disks.push_back(Read(archive));
    tvplat::RemoveFile(archive.c_str());
  };
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  ScriptedProgress progress;
  c_->host_progress = &progress;
  ASSERT_EQ(0, tar_add_files(archive.c_str(), args)) << host_.output;
  disks.push_back(Read(archive));
  ASSERT_GE(disks.size(), 3u);
  EXPECT_TRUE(progress.Saw(1, "Archiving disk #2 ...")) << "the status line names the disk asked for";
  EXPECT_TRUE(progress.Saw(1, "Archiving disk #3 ..."));
  ASSERT_EQ(disks.size() - 1, host_.asked.size()) << "a question for every disk after the first";
  EXPECT_NE(std::string::npos, host_.asked[0].text.find("Insert disk #2 (")) << host_.asked[0].text;
  EXPECT_NE(std::string::npos, host_.asked[1].text.find("Insert disk #3 (")) << host_.asked[1].text;
  for (size_t i = 0; i + 1 < disks.size(); ++i) {
    EXPECT_LE(disks[i].size(), g_disk) << i;
    EXPECT_NE(disks[i], disks[i + 1]) << "each disk holds its own volume";
  }

  tar_set_drive(nullptr);
  host_.asked.clear();
  Write(archive, disks[0]);
  host_.on_ask = [&](const std::string& text) {
    size_t at = text.find("Insert disk #");
    size_t n = at == std::string::npos ? disks.size() : size_t(atoi(text.c_str() + at + 13));
    if (n >= 1 && n <= disks.size()) Write(archive, disks[n - 1]);
  };
  progress.lines.clear();
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  c_->host_progress = nullptr;
  EXPECT_EQ(std::string(300, 'f'), Read(Join(out, "FIRST.TXT")));
  EXPECT_TRUE(big == Read(Join(out, "BIG.BIN")));
  EXPECT_FALSE(host_.asked.empty()) << "the disks were asked for";
  EXPECT_TRUE(progress.Saw(1, "Dearchiving disk #2 ..."));
}

// A damaged archive that begins with the set's marker and claims a member of nearly 4 GB: the
// next volume is the same file again, so the run ends with an error instead of reading it
// over and over into TEMP.
TEST_F(TvengSpan, VolumeThatDoesNotAdvanceEndsTheRun) {
  std::string base = Scratch("loop");
  std::string archive = Join(base, "LOOP.ZIP");
  std::string local("PK\x07\x08PK\x03\x04\x0a\x00\x00\x00\x00\x00\x00\x00\x21\x00", 18);
  local += std::string("\x12\x34\x56\x78", 4);            // crc
  local += std::string("\x00\xff\xff\xff", 4);            // compressed size
  local += std::string("\x00\xff\xff\xff", 4);            // size
  local += std::string("\x05\x00\x00\x00", 4) + "A.TXT";  // name and extra lengths
  Write(archive, local + std::string(2000, 'x'));
  tar_set_drive(nullptr);
  host_.answers = {"", "", "", "", "", "", "", "", "", ""};
  int calls = 0;
  host_.on_ask = [&](const std::string&) { ASSERT_LT(++calls, 20) << "the run did not end"; };
  int code = tar_test_all(archive.c_str());
  EXPECT_NE(0, code);
  EXPECT_LT(calls, 5) << host_.output;
  // The part gathered so far does not stay in TEMP.
  tvplat::FindData fd;
  void* h = tvplat::FindFirst(Join(TK_SCRATCH_DIR, "lzz*").c_str(), &fd);
  EXPECT_EQ(nullptr, h) << fd.name;
  if (h) tvplat::FindClose(h);
}

// A cancelled or failed add reports failure, and a file that stood under the archive's name
// stays as it was with nothing beside it: as a call of its own, through the operation layer,
// and as the new archive of an add told not to add to the one that exists.
TEST_F(TvengSpan, CancelledOrFailedAddKeepsTheFileOfThatName) {
  enum Road { kCall, kCreate, kAddAnsweredNo };
  struct Case {
    const char* answer;
    Road road;
    int code;
  } cases[] = {{".", kCall, int(kTarMembersFailed)},        {"n", kCall, int(kTarWriteFailed)},
               {".", kCreate, int(kTarMembersFailed)},      {"n", kCreate, int(kTarWriteFailed)},
               {".", kAddAnsweredNo, int(kTarMembersFailed)}, {"n", kAddAnsweredNo, int(kTarWriteFailed)}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.answer) + " " + std::to_string(int(k.road)));
    std::string base = Scratch("cancel" + std::to_string(n++));
    std::string src = Join(base, "A.TXT");
    Write(src, "a file that will not fit\r\n");
    std::string archive = Join(base, "FULL.ZIP");
    Write(archive, "an older file of that name");
    g_disk = 8;
    c_->volume_mode = 1;  // a run that stopped its walk cleared it
    host_.answers = {k.answer};
    if (k.road == kAddAnsweredNo) host_.answers.push_front("n");  // not added to: a new archive
    host_.asked.clear();
    char* args[] = {const_cast<char*>(src.c_str()), nullptr};
    int code;
    if (k.road != kCall) {
      c_->error_code = 0;
      tar_operation(archive.c_str(), args, (k.road == kCreate ? kOpCreate : kOpAdd) | kOpQuiet, nullptr);
      code = tar_operation_result();
    } else {
      code = tar_add_files(archive.c_str(), args);
    }
    EXPECT_EQ(k.code, code);
    EXPECT_EQ("an older file of that name", Read(archive));
    EXPECT_EQ(2u, test_files::CountEntries(base)) << "nothing beside the two files";
  }
}

}  // namespace
