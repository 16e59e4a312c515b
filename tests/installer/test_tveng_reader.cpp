// test_tveng_reader.cpp -- the buffered archive reader at its block edges, progress steps,
// batch copies, counted writes and the join of member paths onto a target.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"
#include "installer/engine/top/tar_engine.h"
#include "scripted_host.h"
#include "test_paths.h"

namespace {

std::string Scratch(const std::string& name) {
  return std::string(TK_SCRATCH_DIR) + (TK_SCRATCH_DIR[0] == '/' ? "/" : "\\") + name;
}

// i * 7 alone repeats every 256 bytes; the i / 251 term shifts the pattern along. Byte(0) is 0 but
// Byte(256) is 1 and Byte(65536) is 5, so data read from a block too far on does not pass as
// right.
unsigned char Byte(long i) { return (unsigned char)((i * 7 + i / 251) & 0xFF); }

// Offset i holds Byte(i), so tests can check a read at any position without keeping a copy of the
// file.
std::string MakeFile(const std::string& name, long size) {
  std::string path = Scratch(name);
  FILE* f = fopen(path.c_str(), "wb");
  for (long i = 0; i < size; ++i) fputc(Byte(i), f);
  fclose(f);
  return path;
}

class TvengReader : public ::testing::Test {
 protected:
  void SetUp() override {
    tarObject();
    TestConsole::Install();
  }
  // Archives are closed while the context still exists, since the read buffer's owner is recorded
  // there; tarFini comes last.
  void TearDown() override {
    for (TARFILE* a : open_) tar_close(a);
    tarFini(tar_pEto());
  }
  TARFILE* Open(const std::string& path) {
    TARFILE* a = new TARFILE;
    a->file = fopen(path.c_str(), "rb");
    // Without stdio buffering the engine's own buffer is the only one between the test and the
    // file.
    setvbuf(a->file, nullptr, _IONBF, 0);
    a->mode = kAccessRead;
    open_.push_back(a);
    return a;
  }
  // Reads from where the archive stands and does not seek, so from must be the current position. A
  // failed ASSERT leaves only this helper and the calling test goes on; line tells which call it
  // was.
  void ExpectBytes(TARFILE* a, long from, uint32_t n, int line) {
    std::vector<unsigned char> buf(n);
    ASSERT_EQ(n, tar_fread(buf.data(), 1, n, a, "test")) << "line " << line;
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(Byte(from + long(i)), buf[i]) << "line " << line << " at " << from + long(i);
  }
  std::vector<TARFILE*> open_;
};

TEST_F(TvengReader, SmallReadsAcrossBufferEdges) {
  const long size = 200000;
  TARFILE* a = Open(MakeFile("tveng_edges.bin", size));
  long at = 0;
  // The reads end at 1000, 65400, 65500, 65520, 130978, 131008 and 196495. That leaves 3505 bytes
  // for the oversized request below.
  for (uint32_t n : {1000u, 64400u, 100u, 20u, 65488u - 30u, 30u, 65487u}) {
    ExpectBytes(a, at, n, __LINE__);
    at += long(n);
    EXPECT_EQ(at, tar_ftell(a));
  }
  std::vector<unsigned char> rest(size);
  EXPECT_EQ(uint32_t(size - at), tar_fread(rest.data(), 1, uint32_t(size), a, "rest")) << "the end delivers fewer";
  EXPECT_EQ(-1, tar_fgetc(a));
}

// A whole-buffer request does not top up held bytes with new ones: after 2 bytes are taken it
// returns just the remainder. A count below the one asked for is therefore not proof of the file's
// end.
TEST_F(TvengReader, WholeBufferReadsTakeHeldBytesFirstThenBypass) {
  TARFILE* a = Open(MakeFile("tveng_whole.bin", 200000));
  ExpectBytes(a, 0, 2, __LINE__);
  std::vector<unsigned char> buf(kReadBufferSize);
  EXPECT_EQ(kReadBufferSize - 2, tar_fread(buf.data(), 1, kReadBufferSize, a, "block")) << "only the held bytes";
  EXPECT_EQ(Byte(2), buf[0]);
  EXPECT_EQ(kReadBufferSize, tar_fread(buf.data(), 1, kReadBufferSize, a, "block"));
  EXPECT_EQ(Byte(kReadBufferSize), buf[0]);
  EXPECT_EQ(Byte(2 * kReadBufferSize - 1), buf[kReadBufferSize - 1]);
  EXPECT_EQ(long(2 * kReadBufferSize), tar_ftell(a));
}

TEST_F(TvengReader, SeeksInsideTheBufferTouchNoFile) {
  TARFILE* a = Open(MakeFile("tveng_seek.bin", 100000));
  ExpectBytes(a, 0, 2, __LINE__);
  // Noted after the first read has filled the buffer. An unchanged position after the seek shows
  // that the seek was answered from memory.
  long file_at = ftell(a->file);
  EXPECT_EQ(0, tar_fseek(a, 0, 0));
  EXPECT_EQ(file_at, ftell(a->file)) << "no file access";
  ExpectBytes(a, 0, 2, __LINE__);
  // Relative to the reader's own place, 2 + 10 = 12, and not to the file's, which is already
  // further on.
  EXPECT_EQ(0, tar_fseek(a, 10, 1));
  ExpectBytes(a, 12, 4, __LINE__);
  // From the end while the buffer holds bytes: 22 before the end.
  tar_fseek(a, 70000, 0);
  ExpectBytes(a, 70000, 4, __LINE__);
  // The end means the file's end, not the end of the held bytes, so this lands on 99978. Reading
  // the last 22 bytes leaves nothing, and tar_fgetc gives -1.
  tar_fseek(a, -22, 2);
  EXPECT_EQ(100000 - 22, tar_ftell(a));
  ExpectBytes(a, 100000 - 22, 22, __LINE__);
  EXPECT_EQ(-1, tar_fgetc(a));
}

// The context has one read buffer for all archives, and rd_buf_owner tells whose bytes it holds.
// An archive that loses the buffer must still resume at its own position.
TEST_F(TvengReader, TwoArchivesInTurnKeepTheirPlaces) {
  TARFILE* a = Open(MakeFile("tveng_a.bin", 90000));
  TARFILE* b = Open(MakeFile("tveng_b.bin", 90000));
  ExpectBytes(a, 0, 10, __LINE__);
  ExpectBytes(b, 0, 10, __LINE__);
  EXPECT_EQ(b, tar_pEto()->rd_buf_owner);
  ExpectBytes(a, 10, 10, __LINE__);  // the buffer changed hands twice; a goes on where it was
  EXPECT_EQ(20, tar_ftell(a));
  ExpectBytes(b, 10, 5, __LINE__);
}

class Steps : public TARPROGRESS {
 public:
  uint32_t Release() override { return 0; }
  uint32_t SetRange(int bar, uint32_t n) override {
    range[bar] = n;
    return 0;
  }
  uint32_t SetPos(int, uint32_t) override { return 0; }
  // Counts the call, then answers nonzero from the cancel_at-th step on. A cancel_at of 0 turns
  // cancelling off.
  uint32_t Step(int bar) override { return ++steps[bar] >= cancel_at && cancel_at; }
  uint32_t SetText(int line, const char* t) override {
    text[line] = t;
    return 0;
  }
  void* GetOwnerWindow() override { return nullptr; }
  uint32_t range[2] = {0, 0};
  int steps[2] = {0, 0};
  int cancel_at = 0;
  std::string text[3];
};

TEST_F(TvengReader, ProgressSteps) {
  struct Case {
    // In these cases the step doubles from 8192 until at most 32 steps cover the total, with a
    // part step counted whole. 262144 / 8192 is exactly 32; one byte more would need 33, so the
    // step becomes 16384 and 17 steps do.
    int32_t total, step;
    uint32_t steps;
  } cases[] = {{0, 0, 0}, {1000000, 32768, 31}, {262144, 8192, 32}, {262145, 16384, 17}, {1, 8192, 1}};
  Steps p;
  tar_pEto()->host_progress = &p;
  for (const Case& c : cases) {
    EXPECT_EQ(c.step, tar_progress_step_size(c.total)) << c.total;
    tar_progress_begin(c.total);
    EXPECT_EQ(c.steps, p.range[0]) << c.total;
  }
  tar_progress_begin(262144);
  p.steps[0] = 0;
  // 24577 bytes are three full steps and one byte, and the started fourth step counts as well.
  tar_progress_advance(8192 * 3 + 1);
  EXPECT_EQ(4, p.steps[0]) << "one Step per step passed";
  tar_progress_begin(0);
  tar_progress_advance(100000);
  EXPECT_EQ(4, p.steps[0]) << "a total of 0 never steps";

  tar_progress_begin_item(1000, "SETUP.EXE");
  EXPECT_EQ("Extracting SETUP.EXE ...", p.text[2]);
  TARFILE* a = Open(MakeFile("tveng_progress.bin", 1000));
  ExpectBytes(a, 0, 10, __LINE__);
  EXPECT_EQ(1, p.steps[1]) << "every read advances the item bar";
  // Bar 0 is counted from 0 again, so its first Step passes and the second cancels. 50000 bytes
  // span more than one step, so a single advance gets that far.
  p.cancel_at = 2;
  p.steps[0] = 0;
  tar_progress_begin(100000);
  EXPECT_THROW(tar_progress_advance(50000), TarAbort) << "a cancel aborts the operation";
  // p is a local object and TearDown still uses the context after it is gone, so the pointer must
  // not outlive the test body.
  tar_pEto()->host_progress = nullptr;
}

// Here source is only a call counter, which lets the test see how often the copy came back for
// more.
uint32_t ShortReader(void* buffer, uint32_t, uint32_t count, void* source, const char*) {
  int* calls = static_cast<int*>(source);
  if (++*calls > 2) return 0;  // delivers 100 bytes twice, then nothing
  memset(buffer, 'x', count < 100 ? count : 100);
  return count < 100 ? count : 100;
}

TEST_F(TvengReader, CopiesInBatchesAndStopsOnAShortSource) {
  const long size = 300000;
  std::string src = MakeFile("tveng_copy_src.bin", size);
  std::string dst = Scratch("tveng_copy_dst.bin");
  FILE* in = fopen(src.c_str(), "rb");
  FILE* out = fopen(dst.c_str(), "wb");
  EXPECT_EQ(0, tar_copy_data(in, out, uint32_t(size), "copy", tar_file_reader));
  // Closing both files flushes the written data to disk before the copy is opened and compared.
  fclose(in);
  fclose(out);
  TARFILE* copy = Open(dst);
  ExpectBytes(copy, 0, uint32_t(size), __LINE__);

  int calls = 0;
  FILE* sink = fopen(Scratch("tveng_copy_short.bin").c_str(), "wb");
  // Of 1000 bytes, calls one and two bring 100 each and call three brings none, which ends the
  // copy with 200 written.
  EXPECT_EQ(-1, tar_copy_data(&calls, sink, 1000, "short", ShortReader));
  EXPECT_EQ(uint32_t(kTarUnexpectedEnd), tar_pEto()->error_code);
  EXPECT_EQ(3, calls) << "no reading on after the source ran dry";
  EXPECT_EQ(200, ftell(sink)) << "what did arrive is written";
  fclose(sink);

  uint32_t status = 7;
  // The counting target takes no data: "abc" has 4 bytes with its terminator, though 500 are
  // announced. Status starts at 7 to show that success sets it to 0.
  EXPECT_EQ(500, tar_zfwrite("abc", 1, 500, TAR_COUNTING_FILE, "count", kWriteRetry, &status));
  EXPECT_EQ(0u, status);
}

// The drive and leading separators are dropped from the member, and "." and ".." elements are
// removed, not resolved: "A\.\..\B.TXT" becomes "A\B.TXT", not "B.TXT". The join is made in base
// itself, hence the fresh copy for each case.
TEST_F(TvengReader, MemberPathsStayInsideTheTarget) {
  struct Case {
    const char* base;
    const char* member;
    const char* want;
  } cases[] = {
      {"C:\\TARGET", "C:\\DOCS\\A.TXT", "C:\\TARGET\\DOCS\\A.TXT"},
      {"C:\\TARGET", "DIR\\SUB\\B.DLL", "C:\\TARGET\\DIR\\SUB\\B.DLL"},
      {"C:\\TARGET\\", "\\ROOT.TXT", "C:\\TARGET\\ROOT.TXT"},
      {"C:\\TARGET", "..\\..\\WINDOWS\\EVIL.DLL", "C:\\TARGET\\WINDOWS\\EVIL.DLL"},
      {"C:\\TARGET", "A\\.\\..\\B.TXT", "C:\\TARGET\\A\\B.TXT"},
  };
  for (const Case& c : cases) {
    char base[TAR_PATH];
    strcpy(base, c.base);
    EXPECT_STREQ(c.want, magic_strcat_slash(base, sizeof base, c.member, 0)) << c.member;
  }
}

TEST_F(TvengReader, MakeFoldersMakesEachLevel) {
  std::string top = Scratch("tveng_folders");
  std::string path = top + "\\UPPER\\LOWER\\FILE.TXT";
  tar_make_folders(top.c_str());  // the scratch folder itself, if a run left none
  // The last element is taken as a file name and not made, so the added "x" is what gets top
  // itself created.
  EXPECT_EQ(0, tar_make_folders((top + "\\x").c_str()));
  EXPECT_EQ(0, tar_make_folders(path.c_str()));
  EXPECT_TRUE(is_directory((top + "\\UPPER").c_str()));
  EXPECT_TRUE(is_directory((top + "\\UPPER\\LOWER").c_str()));
  EXPECT_FALSE(is_directory((top + "\\UPPER\\LOWER\\FILE.TXT").c_str()));
  // A UNC target's folders are made after its share: no "\\server" is made.
  struct Root {
    const char* path;
    // Length of the leading part that is never created: "\\SRV\SHARE" is 2 + 3 + 1 + 5 = 11
    // characters. A drive or a single leading separator counts as 0.
    size_t want;
  } roots[] = {{"\\\\SRV\\SHARE\\DIR\\SUB", 11}, {"//SRV/SHARE", 11}, {"\\\\SRV", 5},
               {"C:\\DIR", 0},  {"\\DIR", 0}, {"", 0}};
  for (const Root& r : roots) EXPECT_EQ(r.want, tar_folder_root_length(r.path)) << r.path;
  EXPECT_EQ(1, pathnameisdir("C:\\DIR\\"));
  EXPECT_EQ(0, pathnameisdir("C:\\DIR\\F"));
}

}  // namespace
