// test_writer_formats.cpp -- the portable readers over archives as today's writers make them: GNU
// tar's gnu, ustar and pax forms with long names and sparse members, Python's pax names, gzip files
// of several members, and LZH headers of every level with folders, links and Unicode names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "viewer/modules/gzip/gzip_constants.h"
#include "viewer/modules/gzip/gzip_format.h"
#include "viewer/modules/lzh/lzh_format.h"
#include "viewer/modules/tar/tar_format.h"
#include "viewer_test_util.h"

using namespace tk::viewer;
using viewer_test::Slurp;
using viewer_test::WriterPath;

namespace {

// A code page that holds the first 256 characters, written as UTF-8 so that names compare with
// what Python lists.
class LatinNames : public LocalNames {
 public:
  bool FromUnicode(const std::u16string& name, std::string* local) override {
    local->clear();
    for (char16_t c : name) {
      if (c > 0xFF) return false;
      if (c < 0x80) {
        *local += char(c);
      } else {
        *local += char(0xC0 | (c >> 6));
        *local += char(0x80 | (c & 0x3F));
      }
    }
    return true;
  }
};

class StringSink : public tk::codec::OutputSink {
 public:
  bool Write(const uint8_t* d, size_t n) override {
    data.append(reinterpret_cast<const char*>(d), n);
    return true;
  }
  std::string data;
};

class Heap : public tk::codec::Allocator {
 public:
  void* Allocate(size_t n) override { return std::malloc(n); }
  void Free(void* p) override { std::free(p); }
};

struct Bytes {
  explicit Bytes(const std::string& path) : data(Slurp(path)), file(reinterpret_cast<const uint8_t*>(data.data()), data.size()) {}
  std::string data;
  MemoryFile file;
};

std::vector<tar::TarMember> WalkWriter(const std::string& name, LocalNames* names) {
  Bytes b(WriterPath("tar", name));
  return tar::WalkTar(b.file, names);
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "|" + name;
}

}  // namespace

TEST(TarWriters, ListedAndCopiedAsPythonsTarfileReadsThem) {
  LatinNames names;
  for (const std::string& archive : viewer_test::WriterArchives("tar")) {
    Bytes b(WriterPath("tar", archive));
    std::vector<tar::TarMember> got = tar::WalkTar(b.file, &names);
    std::vector<viewer_test::Expected> want;
    for (const auto& e : viewer_test::WriterMembers("tar"))
      if (e.archive == archive) want.push_back(e);
    ASSERT_EQ(got.size(), want.size()) << archive;
    for (size_t i = 0; i < got.size(); ++i) {
      const tar::TarMember& m = got[i];
      if (want[i].name.find("\xe6\x97\xa5") == 0) {
        // A name the code page cannot hold comes from the header itself.
        EXPECT_EQ(m.name, "??.txt") << archive;
      } else {
        EXPECT_EQ(m.name, want[i].name) << archive << " " << i;
        EXPECT_EQ(m.folder, want[i].folder) << archive << " " << i;
      }
      EXPECT_EQ(m.size, want[i].size) << archive << " " << m.name;
      EXPECT_EQ(m.mtime, want[i].time) << archive << " " << m.name;
      EXPECT_EQ(m.refusal, tar::Refusal::kNone) << archive << " " << m.name;
      StringSink sink;
      EXPECT_EQ(tar::CopyTarMember(b.file, m, sink), tar::CopyResult::kDone) << archive << " " << m.name;
      EXPECT_TRUE(sink.data == Slurp(viewer_test::WriterReference(archive, i))) << archive << " " << m.name;
    }
  }
  // Every sparse form lists the whole size, and its holes come back as zeros.
  for (const char* a : {"sparse_gnu.tar", "sparse_0.0.tar", "sparse_0.1.tar", "sparse_1.0.tar"}) {
    std::vector<tar::TarMember> ms = WalkWriter(a, &names);
    ASSERT_EQ(ms.size(), 1u) << a;
    EXPECT_TRUE(ms[0].sparse) << a;
    EXPECT_EQ(ms[0].segments.size() >= 30, true) << a;
    EXPECT_EQ(ms[0].stored, 30u * 512) << a;
  }
}

TEST(TarWriters, PaxNamesThatTheCodePageCannotHoldFallBackToTheHeader) {
  // Without a code page for Unicode names, every non-ASCII pax name is the header's own.
  std::vector<tar::TarMember> ms = WalkWriter("py_pax.tar", nullptr);
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[0].name, "caf?.txt");
  EXPECT_EQ(ms[1].name, "??.txt");
  EXPECT_EQ(ms[2].name, "long.txt");  // ASCII: the pax name as it is
  EXPECT_EQ(ms[2].folder, std::string(150, 'p'));
}

TEST(TarWriters, CraftedFormsAndDamage) {
  using tar::Refusal;
  struct Want {
    std::string name;  // folder|name
    uint32_t size;
    Refusal refusal;
  };
  struct Case {
    const char* file;
    std::vector<Want> members;
  } cases[] = {
      // Folders and links carry no data, whatever their size says; none is listed.
      {"dir_sized.tar", {{"d|f.txt", 5, Refusal::kNone}, {"e|g.txt", 5, Refusal::kNone}}},
      {"base256.tar", {{"b256.txt", 5, Refusal::kNone}, {"after.txt", 6, Refusal::kNone}}},
      // A negative size leaves the next header unknown: the walk ends at the member, refused.
      {"negative.tar", {{"first.txt", 6, Refusal::kNone}, {"neg.txt", 0, Refusal::kBadSize}}},
      {"bad_pax_size.tar", {{"bad.txt", 4, Refusal::kBadSize}, {"after.txt", 6, Refusal::kNone}}},
      {"bad_pax_record.tar", {{"broken.txt", 4, Refusal::kBadHeader}, {"after.txt", 6, Refusal::kNone}}},
      {"bad_sparse.tar",
       {{"odd.bin", 9000, Refusal::kBadSparse},
        {"v2.bin", 9000, Refusal::kBadSparse},
        {"past.bin", 100, Refusal::kBadSparse},
        {"after.txt", 6, Refusal::kNone}}},
      {"continued.tar", {{"rest.bin", 8, Refusal::kContinued}, {"after.txt", 6, Refusal::kNone}}},
      // A global pax record holds for every member after it, until a member's own undoes it.
      {"global.tar", {{"g1.txt", 4, Refusal::kNone}, {"g2.txt", 4, Refusal::kNone}}},
  };
  for (const Case& c : cases) {
    std::vector<tar::TarMember> ms = WalkWriter(c.file, nullptr);
    ASSERT_EQ(ms.size(), c.members.size()) << c.file;
    for (size_t i = 0; i < ms.size(); ++i) {
      EXPECT_EQ(Joined(ms[i].folder, ms[i].name), c.members[i].name) << c.file << " " << i;
      EXPECT_EQ(ms[i].size, c.members[i].size) << c.file << " " << i;
      EXPECT_EQ(ms[i].refusal, c.members[i].refusal) << c.file << " " << i;
    }
  }
  std::vector<tar::TarMember> g = WalkWriter("global.tar", nullptr);
  EXPECT_EQ(g[0].mtime, 1200000000u);
  EXPECT_EQ(g[1].mtime, 1000000000u);
}

TEST(TarWriters, EveryNameSourceMeetsTheSameRefusal) {
  std::vector<tar::TarMember> ms = WalkWriter("hostile_forms.tar", nullptr);
  ASSERT_EQ(ms.size(), 5u);
  struct Want {
    const char* listed;
    bool ok_keep;
    const char* file_keep;
  } want[] = {
      {"./..|evil_long.txt", false, ""},    // a GNU long name (the folder loses its leading ".")
      {"./..|evil_pax.txt", false, ""},     // a pax path
      {"./..|evil_prefix.txt", false, ""},  // the ustar prefix
      {"C:|drive.txt", true, "drive.txt"},   // the drive goes
      {"docs|ok.txt", true, "docs\\ok.txt"},
  };
  for (size_t i = 0; i < ms.size(); ++i) {
    EXPECT_EQ(Joined(ms[i].folder, ms[i].name), want[i].listed) << i;
    std::string folder, file;
    EXPECT_EQ(tar::TarTargetPath(ms[i], true, &folder, &file), want[i].ok_keep) << i;
    if (want[i].ok_keep) EXPECT_EQ(file, want[i].file_keep) << i;
  }
}

TEST(TarWriters, NumberFields) {
  struct Case {
    std::string field;  // 12 bytes
    bool ok;
    uint64_t value;
  } cases[] = {
      {"00000003731 ", true, 2009},
      {"00000003731\0", true, 2009},
      {std::string("   3731 \0\0\0\0", 12), true, 2009},
      {"            ", true, 0},
      {std::string("\x80\0\0\0\0\0\0\0\0\0\x01\x00", 12), true, 256},
      {std::string("\x80\0\0\0\0\0\0\x01\0\0\0\0", 12), true, 1ull << 32},
      {std::string(12, '\xff'), false, 0},       // negative
      {"0000000x731 ", false, 0},                 // not a number
      {std::string("\xc0\0\0\0\0\0\0\0\0\0\0\x01", 12), false, 0},
  };
  for (const Case& c : cases) {
    uint64_t v = 99;
    EXPECT_EQ(tar::ParseNumber(reinterpret_cast<const uint8_t*>(c.field.data()), 12, &v), c.ok) << c.field;
    if (c.ok) EXPECT_EQ(v, c.value) << c.field;
  }
}

TEST(GzipWriters, EveryMemberIsExpandedAndListed) {
  Heap heap;
  for (const auto& x : viewer_test::WriterMembers("gzip")) {
    Bytes b(WriterPath("gzip", x.archive));
    gzip::GzipListing l = gzip::ListGzip(b.file, b.data.size(), "C:\\ARC\\" + x.archive, &heap);
    EXPECT_EQ(l.name, x.name) << x.archive;
    EXPECT_EQ(l.size, x.size) << x.archive;
    EXPECT_EQ(l.ratio, uint32_t(uint64_t(b.data.size()) * 100 / x.size)) << x.archive;
    gzip::GzipHeader h;
    ASSERT_EQ(gzip::ReadGzipHeader(b.file, &h), 0) << x.archive;
    StringSink sink;
    gzip::GzipBodyResult r = gzip::InflateGzipBody(b.file, h, sink, heap);
    EXPECT_EQ(r.message, 0) << x.archive;
    EXPECT_EQ(r.written, x.size) << x.archive;
    EXPECT_TRUE(sink.data == Slurp(viewer_test::WriterReference(x.archive, 0))) << x.archive;
  }
  struct Case {
    const char* file;
    int message;
  } cases[] = {
      {"bad_second.gz", gzip::kMsgCrcError},          // each member has its own check
      {"garbage_after.gz", gzip::kMsgFormatViolated},  // not a member, not padding
      {"cut_second.gz", gzip::kMsgReadError},
  };
  for (const Case& c : cases) {
    Bytes b(WriterPath("gzip", c.file));
    gzip::GzipHeader h;
    ASSERT_EQ(gzip::ReadGzipHeader(b.file, &h), 0) << c.file;
    StringSink sink;
    EXPECT_EQ(gzip::InflateGzipBody(b.file, h, sink, heap).message, c.message) << c.file;
    // The listing of a file that does not decode keeps its last trailer's size.
    gzip::GzipListing l = gzip::ListGzip(b.file, b.data.size(), "C:\\A.GZ", &heap);
    EXPECT_EQ(l.size, uint32_t(uint8_t(b.data[b.data.size() - 4]) | uint8_t(b.data[b.data.size() - 3]) << 8 |
                               uint8_t(b.data[b.data.size() - 2]) << 16 |
                               uint32_t(uint8_t(b.data[b.data.size() - 1])) << 24))
        << c.file;
  }
}

TEST(LzhWriters, EveryLevelFoldersLinksAndUnicodeNames) {
  struct Want {
    std::string name;  // folder|name as stored
    uint32_t size;
  };
  struct Case {
    const char* file;
    std::vector<Want> members;
  } cases[] = {
      // A level-0 header that ends with its name has no CRC field, and is a member all the same.
      {"level0_nocrc.lzh", {{"OLD.TXT", 13}, {"NEXT.TXT", 5}}},
      {"level3.lzh", {{"deep\\er|three.txt", 12}, {"second.txt", 7}}},
      // Folders (levels 1 and 2) and links are no files: only the member inside is listed.
      {"dirs_links.lzh", {{"TWO|inside.txt", 7}}},
      {"unicode.lzh", {{"cafe.txt", 6}, {"DIR|X.TXT", 4}}},
  };
  for (const Case& c : cases) {
    Bytes b(WriterPath("lzh", c.file));
    uint32_t count = lzh::CountLzhMembers(b.file, 0);
    std::vector<lzh::LzhMember> ms;
    EXPECT_EQ(lzh::ListLzhMembers(b.file, 0, count, false, &ms), 0) << c.file;
    ASSERT_EQ(ms.size(), c.members.size()) << c.file;
    for (size_t i = 0; i < ms.size(); ++i) {
      EXPECT_EQ(Joined(ms[i].folder, ms[i].name), c.members[i].name) << c.file << " " << i;
      EXPECT_EQ(ms[i].size, c.members[i].size) << c.file << " " << i;
      EXPECT_EQ(ms[i].packed, c.members[i].size) << c.file << " " << i;
    }
  }
  Bytes u(WriterPath("lzh", "unicode.lzh"));
  std::vector<lzh::LzhMember> ms;
  lzh::ListLzhMembers(u.file, 0, 2, false, &ms);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].unicode_name, u"caf\u00e9.txt");
  EXPECT_EQ(ms[1].unicode_name, u"\u65e5\u672c.txt");
  EXPECT_EQ(ms[1].unicode_folder, u"\u00e9t\u00e9");
  EXPECT_EQ(u.data.substr(size_t(ms[1].data_offset), 4), "cjk\n");
  Bytes n(WriterPath("lzh", "level0_nocrc.lzh"));
  std::vector<lzh::LzhMember> old;
  lzh::ListLzhMembers(n.file, 0, 2, false, &old);
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[0].crc, 0u);
  EXPECT_EQ(n.data.substr(size_t(old[0].data_offset), 13), "no crc field\n");
}
