// test_tveng_streams.cpp -- the member streams beside the plain one: a file added in compressed
// form through the archive's encoder (an archive without one fails the add and leaves no
// archive, no half member and nothing in TEMP; a test archive class that has one stores what
// it made), and members extracted through the archive-to-archive stream and the ZIP copy
// stream, gathered in a temporary file of their own and expanded into their targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/streams/zip_copy_stream.h"
#include "installer/engine/top/tar_add.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/top/tar_update.h"
#include "installer/engine/zip/zip_expand.h"
#include "installer/engine/zip/ziptarfile.h"
#include "scripted_host.h"
#include "test_files.h"
#include "test_paths.h"
#include "tveng_paths.h"

namespace {

using test_files::Join;
using test_files::Read;
using test_files::Write;

std::string Archive(const std::string& name) { return Join(TVENG_ARCHIVES, name); }
bool Exists(const std::string& path) { return tar_fileexist(path.c_str()) != 0; }

// The names in a folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  tvplat::FindData fd;
  void* h = tvplat::FindFirst(Join(folder, "*").c_str(), &fd);
  if (!h) return names;
  do {
    std::string n = fd.name;
    if (n != "." && n != "..") names.push_back(n);
  } while (tvplat::FindNext(h, &fd));
  tvplat::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += n + " ";
  return s;
}

// A ZIP class with an encoder: deflate's stored blocks, so that the stored size differs from the
// file's and every reader can expand it. fail_after >= 0 writes that many bytes and gives up.
class EncodingZip : public ZIPTARFILE {
 public:
  int encode(uintptr_t in, uintptr_t out, uintptr_t size, uintptr_t record) override {
    FILE* from = reinterpret_cast<FILE*>(in);
    FILE* to = reinterpret_cast<FILE*>(out);
    TARFILEINFO* r = reinterpret_cast<TARFILEINFO*>(record);
    ++calls;
    if (fail_after >= 0) {
      std::string some(size_t(fail_after), 'z');
      fwrite(some.data(), 1, some.size(), to);
      return 0;
    }
    std::string bytes(size, '\0');
    if (size && fread(&bytes[0], 1, size, from) != size) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) crc = crc32_byte(crc, ch);
    size_t at = 0;
    do {
      size_t n = bytes.size() - at < 65535 ? bytes.size() - at : 65535;
      unsigned char head[5] = {uint8_t(at + n == bytes.size() ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n),
                               uint8_t(~n >> 8)};
      fwrite(head, 1, 5, to);
      fwrite(bytes.data() + at, 1, n, to);
      at += n;
    } while (at < bytes.size());
    r->crc32 = ~crc;
    r->method = 8;
    r->file_size = 0;  // the stream puts the file's size back
    return 1;
  }
  int calls = 0;
  int fail_after = -1;
};

class TvengStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = test_files::FreshScratch("tveng_streams_temp");
    static std::string env;
    env = "TEMP=" + temp_;
    putenv(const_cast<char*>(env.c_str()));
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  void TearDown() override {
    c_->host_ui = nullptr;
    tarFini(c_);
    static std::string back = std::string("TEMP=") + TK_SCRATCH_DIR;
    putenv(const_cast<char*>(back.c_str()));
  }
  // Whatever a stream left in TEMP.
  std::string LeftInTemp() { return Listed(Entries(temp_)); }
  std::string temp_;
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
};


// The ZIP class has no encoder: a file to be added in compressed form fails the add, named with
// the error, even where unopenable files are passed over; no archive is left by a create, an
// updated archive stays as it was, and nothing stays in TEMP.
TEST_F(TvengStreams, NoEncoderFailsTheAddAndLeavesNoArchive) {
  enum Road { kAddFiles, kCreate, kUpdate };
  struct Case {
    Road road;
    uint8_t flags;
  } cases[] = {{kAddFiles, 0}, {kAddFiles, kCtxWriteNoCompare}, {kCreate, 0}, {kUpdate, 0}, {kUpdate, kCtxWriteNoCompare}};
  int n = 0;
  for (const Case& k : cases) {
    std::string base = test_files::FreshScratch("tveng_streams_noenc" + std::to_string(n++));
    std::string src = Join(base, "src");
    tvplat::MakeDir(src.c_str());
    Write(Join(src, "A.TXT"), std::string(5000, 'a'));
    Write(Join(src, "B.TXT"), "second\r\n");
    std::string archive = Join(base, "NEW.ZIP");
    std::string old = Read(Archive("methods.zip"));
    if (k.road == kUpdate) Write(archive, old);
    c_->flags = uint8_t(kCtxHostQuery | k.flags);
    c_->added_stream_kind = 1;
    c_->error_code = 0;
    c_->member_failures = 0;
    host_.asked.clear();
    char* args[] = {const_cast<char*>(src.c_str()), nullptr};
    int code;
    if (k.road == kAddFiles) {
      code = tar_add_files(archive.c_str(), args);
    } else if (k.road == kCreate) {
      tar_operation(archive.c_str(), args, kOpCreate, nullptr);
      code = tar_operation_result();
    } else {
      tar_operation(archive.c_str(), args, kOpUpdate | kOpAccessWrite, nullptr);
      code = tar_operation_result();
    }
    std::string what = std::to_string(int(k.road)) + "/" + std::to_string(int(k.flags));
    EXPECT_EQ(int(kTarBadMethod), code) << what << TestConsole::printed();
    bool named = false;
    for (const ScriptedHost::Question& q : host_.asked)
      named |= q.text.find("A.TXT Unsupported compression method") != std::string::npos ||
               q.text.find("B.TXT Unsupported compression method") != std::string::npos;
    EXPECT_TRUE(named) << what;
    if (k.road == kUpdate) {
      EXPECT_TRUE(old == Read(archive)) << what << ": the old archive is untouched";
      EXPECT_EQ("NEW.ZIP src ", Listed(Entries(base))) << what << ": no new archive beside it";
    } else {
      EXPECT_FALSE(Exists(archive)) << what;
    }
    EXPECT_EQ("", LeftInTemp()) << what;
  }
}

// Kind 2 copies a member out of an archive: asked for a disk file, it would store the bytes of
// the archive being written. The add fails and leaves no archive.
TEST_F(TvengStreams, ArchiveToArchiveStreamIsNoStreamForADiskFile) {
  std::string base = test_files::FreshScratch("tveng_streams_kind2");
  Write(Join(base, "A.TXT"), "a disk file\r\n");
  std::string archive = Join(base, "NEW.ZIP");
  c_->added_stream_kind = 2;
  std::string src = Join(base, "A.TXT");
  char* args[] = {const_cast<char*>(src.c_str()), nullptr};
  EXPECT_EQ(int(kTarInternal), tar_add_files(archive.c_str(), args));
  EXPECT_FALSE(Exists(archive));
  EXPECT_EQ("", LeftInTemp());
}

// An archive class whose encoder works: the member holds what the encoder made (the stored size
// the temporary file's length, the file's size kept, the encoder's method and CRC-32), the
// temporary file goes with the stream's close, and the archive reads back in the engine and
// in independent readers. An encoder that fails half-way writes nothing into the archive.
TEST_F(TvengStreams, EncoderOutputIsStoredAsTheMember) {
  std::string base = test_files::FreshScratch("tveng_streams_enc");
  std::string out = Join(base, "out");
  tvplat::MakeDir(out.c_str());
  std::string big;
  for (int i = 0; i < 70000; ++i) big += char((i * 13 + i / 7) & 0xFF);
  struct File {
    const char* name;
    std::string bytes;
    uint32_t stored;  // five bytes for every block
  } files[] = {{"BIG.BIN", big, 70000 + 10}, {"SMALL.TXT", "small\r\n", 7 + 5}, {"EMPTY.DAT", "", 5}};
  for (const File& f : files) Write(Join(base, f.name), f.bytes);
  std::string archive = Join(base, "ENCODED.ZIP");

  EncodingZip* a = new EncodingZip();
  a->mode = kAccessWrite;
  snprintf(a->file_name, sizeof a->file_name, "%s", archive.c_str());
  a->file = tvplat::OpenFile(archive.c_str(), "wb+");
  ASSERT_NE(nullptr, a->file);
  a->member_list = new TAR_FILELIST();
  a->member_list->volume_number = 2;
  a->volume_number = 1;
  c_->cur_archive = a;
  c_->volume_mode = 0;
  c_->verbose = 1;
  auto add = [&](const File& f) {
    std::unique_ptr<TAR_FILE_STREAM> s(tar_new_stream(a, 1));
    EXPECT_NE(nullptr, dynamic_cast<TAR_LZZ_STREAM*>(s.get()));
    snprintf(s->name, sizeof s->name, "%s", Join(base, f.name).c_str());
    snprintf(s->stored_name, sizeof s->stored_name, "%s", f.name);
    s->file_size = uint32_t(f.bytes.size());
    s->dos_date = (16 << 9) | (3 << 5) | 4;
    int ok = tar_write_file(s.get(), nullptr, 0, a);
    EXPECT_EQ("", LeftInTemp()) << f.name << ": the read side's close removes the temporary file";
    return std::make_pair(ok, std::move(s));
  };

  a->fail_after = 100;
  auto failed = add(files[1]);
  EXPECT_EQ(0, failed.first);
  EXPECT_TRUE(failed.second->refused);
  EXPECT_EQ(uint32_t(kTarBadMethod), c_->error_code);
  EXPECT_EQ(0L, ftell(a->file)) << "no half member";
  EXPECT_EQ(0, a->member_list->members.GetSize());
  a->fail_after = -1;
  c_->error_code = 0;

  for (const File& f : files) {
    auto r = add(f);
    ASSERT_EQ(1, r.first) << f.name << TestConsole::printed() << host_.output;
    EXPECT_EQ(f.stored, r.second->stored_size) << f.name;
    EXPECT_EQ(uint32_t(f.bytes.size()), r.second->file_size) << f.name;
    EXPECT_TRUE(r.second->encoding & kEncodingEncoded) << f.name;
    EXPECT_EQ(8u, r.second->method) << f.name;
    std::string done = "Done encoding " + std::to_string(f.bytes.size()) + " bytes to " + std::to_string(f.stored) + "\n";
    EXPECT_NE(std::string::npos, host_.output.find(done)) << f.name;
  }
  EXPECT_EQ(4, a->calls);
  EXPECT_EQ(0, tar_finish_archive(a));
  c_->verbose = 0;

  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  for (const File& f : files) EXPECT_TRUE(f.bytes == Read(Join(out, f.name))) << f.name;
#ifndef _WIN32
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 3)) << "zipfile (1) or 7-Zip (2) refused the archive";
#endif
  EXPECT_EQ("", LeftInTemp());
}

// Members extracted through kind 2: the archive-to-archive stream of a plain archive and the copy
// stream of an encrypted one gather each member in a temporary file "lzt..." and expand it into
// its target on close, byte for byte what the extraction road writes; "f" writes nothing.
TEST_F(TvengStreams, ArchiveStreamsExtractThroughTheirOwnTemporaryFile) {
  struct Case {
    const char* archive;
    bool copy_stream;  // which kind-2 stream the archive gives
  } cases[] = {{"methods.zip", false}, {"methods_encrypted.zip", true}};
  host_.on_query = [](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    snprintf(reinterpret_cast<char*>(a1), 256, "%s", "vantor");
    return 1;
  };
  int n = 0;
  for (const Case& k : cases) {
    std::string base = test_files::FreshScratch("tveng_streams_lzt" + std::to_string(n++));
    std::string road = Join(base, "road"), out = Join(base, "out");
    tvplat::MakeDir(road.c_str());
    tvplat::MakeDir(out.c_str());
    ASSERT_EQ(0, tar_extract_all(Archive(k.archive).c_str(), road.c_str())) << k.archive << host_.output;
    c_->setup_extract = 0;
    c_->error_code = 0;

    TAR_FILELIST* list = new TAR_FILELIST;
    TARFILE* a = taropen(Archive(k.archive).c_str(), 0, kAccessRead, list, 1);
    ASSERT_NE(nullptr, a) << k.archive;
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    char* args[] = {const_cast<char*>(out.c_str()), nullptr};
    std::vector<std::string> names;
    while (tar_getfileinfo(a, &r)) {
      std::unique_ptr<TAR_FILE_STREAM> s(tar_new_stream(a, 2));
      ASSERT_NE(nullptr, s.get());
      EXPECT_EQ(k.copy_stream, dynamic_cast<ZIP_COPY_STREAM*>(s.get()) != nullptr) << k.archive;
      TAR_LZT_STREAM* lzt = dynamic_cast<TAR_LZT_STREAM*>(s.get());
      ASSERT_NE(nullptr, lzt);
      s->take(r);
      s->comment = nullptr;
      names.push_back(r.name);
      if (names.size() == 1) {
        // "f": counted, nothing written, nothing gathered.
        std::string target = Join(out, r.name);
        snprintf(s->name, sizeof s->name, "%s", target.c_str());
        long at = tar_ftell(a);
        ASSERT_EQ(1, s->open("f"));
        EXPECT_EQ(0, s->copy(a, s->stored_size, "member"));
        EXPECT_EQ(0, s->close());
        EXPECT_FALSE(Exists(target)) << k.archive;
        EXPECT_EQ("", LeftInTemp()) << k.archive;
        tar_fseek(a, at, 0);
        s->take(r);
        s->comment = nullptr;
        // By hand: the member gathers in "lzt...", and close expands it into the target.
        snprintf(s->name, sizeof s->name, "%s", target.c_str());
        ASSERT_EQ(1, s->open("wb+"));
        std::string gathered = lzt->temp_name();
        EXPECT_NE(std::string::npos, gathered.find("lzt")) << gathered;
        EXPECT_EQ(0, s->copy(a, s->stored_size, "member"));
        EXPECT_EQ(Listed({gathered.substr(gathered.find("lzt"))}), LeftInTemp());
        EXPECT_EQ(0, s->close()) << k.archive << TestConsole::printed();
        EXPECT_FALSE(Exists(gathered));
        tar_skiptail(a, s.get());
        continue;
      }
      EXPECT_EQ(0, tar_write_member(nullptr, a, s.get(), args)) << r.name << TestConsole::printed();
      EXPECT_EQ("", LeftInTemp()) << r.name;
    }
    free(r.comment);
    tar_close(a);
    list->Release();
    EXPECT_EQ(0u, c_->member_failures) << k.archive << TestConsole::printed();
    EXPECT_EQ(Listed(Entries(road)), Listed(Entries(out))) << k.archive;
    for (const std::string& name : names)
      EXPECT_TRUE(Read(Join(road, name)) == Read(Join(out, name))) << k.archive << " " << name;
    EXPECT_EQ("", LeftInTemp()) << k.archive;
  }
}

}  // namespace
