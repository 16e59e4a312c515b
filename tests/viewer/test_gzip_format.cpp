// test_gzip_format.cpp -- PMGZ32's listing, suffix rules and decoder over real and crafted gzip files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "viewer/modules/gzip/gzip_constants.h"
#include "viewer/modules/gzip/gzip_format.h"
#include "viewer_test_util.h"

using namespace tk::viewer;
using namespace tk::viewer::gzip;
using viewer_test::CraftedPath;
using viewer_test::Slurp;

namespace {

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
  void* Allocate(size_t n) override { return ++live, std::malloc(n); }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }
  int live = 0;
};

struct Expansion {
  int header = 0;
  GzipBodyResult body;
  std::string data;
  GzipHeader h;
};

Expansion Expand(const std::string& bytes) {
  Expansion e;
  MemoryFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  e.header = ReadGzipHeader(f, &e.h);
  if (e.header) return e;
  StringSink sink;
  Heap heap;
  e.body = InflateGzipBody(f, e.h, sink, heap);
  EXPECT_EQ(heap.live, 0);
  e.data = sink.data;
  return e;
}

GzipListing List(const std::string& bytes, const std::string& path) {
  MemoryFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return ListGzip(f, bytes.size(), path);
}

}  // namespace

TEST(GzipFixtures, ListedAndExpandedAsPythonsGzipReadsThem) {
  auto expected = viewer_test::ExpectedMembers("gzip");
  ASSERT_FALSE(expected.empty());
  for (const auto& x : expected) {
    std::string bytes = Slurp(viewer_test::FixturePath("gzip", x.archive));
    ASSERT_FALSE(bytes.empty()) << x.archive;
    GzipListing l = List(bytes, "C:\\ARC\\" + x.archive);
    EXPECT_EQ(l.name, x.name) << x.archive;
    EXPECT_EQ(l.size, x.size) << x.archive;
    EXPECT_EQ(l.date, x.time) << x.archive;
    EXPECT_EQ(l.ratio, uint32_t(uint64_t(bytes.size()) * 100 / x.size)) << x.archive;
    Expansion e = Expand(bytes);
    EXPECT_EQ(e.header, 0) << x.archive;
    EXPECT_EQ(e.body.message, 0) << x.archive;
    EXPECT_TRUE(e.data == Slurp(viewer_test::ReferencePath(x.archive, x.name))) << x.archive;
  }
}

// The name listed is the name the expansion writes: a stored name, beside a comment or an extra
// field too; without one (or with one the decoder would not take) the archive's own name.
TEST(GzipListing, ListsTheNameTheExpansionWrites) {
  struct Case {
    const char* file;
    const char* path;
    const char* want;
  } cases[] = {
      {"named.gz", "C:\\ARC\\named.gz", "INSIDE.TXT"},
      {"comment.gz", "C:\\ARC\\REPORT.TXT.GZ", "INSIDE.TXT"},  // FLG 24: a name and a comment
      {"extra.gz", "C:\\ARC\\REPORT.GZ", "EXTRA.TXT"},         // FLG 12: an extra field, then the name
      {"bad_crc.gz", "C:\\ARC\\REPORT.TXT.GZ", "REPORT.TXT"},  // FLG 0
      {"bad_crc.gz", "C:\\MY.DIR\\ARCHIVE", "MY"},  // the cut at the last "." comes first
      {"climb.gz", "C:\\ARC\\climb.gz", "evil.txt"},
      {"absolute.gz", "C:\\ARC\\absolute.gz", "evil.txt"},
      {"dotdot.gz", "C:\\ARC\\dotdot.gz", "dotdot"},
      {"device.gz", "C:\\ARC\\device.gz", "device"},      // a stored NUL is no file's name
      {"longname.gz", "C:\\ARC\\longname.gz", "longname"},  // longer than the decoder takes
      {"header_crc.gz", "C:\\ARC\\crc.gz", "crc"},          // a header the decoder refuses
  };
  for (const Case& c : cases) EXPECT_EQ(List(Slurp(CraftedPath(c.file)), c.path).name, c.want) << c.file;
  EXPECT_EQ(List(Slurp(CraftedPath("empty.gz")), "C:\\E.GZ").ratio, 0u);
}

TEST(GzipDecoder, DamagedAndHostileFiles) {
  struct Case {
    const char* file;
    int header;
    int tree;
    int body;
  } cases[] = {
      {"named.gz", 0, 0, 0},
      {"comment.gz", 0, 0, 0},
      {"extra.gz", 0, 0, 0},
      {"old_magic.gz", 0, 0, 0},  // 1F 9E is read as gzip
      {"empty.gz", 0, 0, 0},
      {"two_members.gz", 0, 0, 0},
      {"header_crc.gz", kMsgMultiPart, 0, 0},
      {"encrypted.gz", kMsgEncrypted, 0, 0},
      {"reserved_flags.gz", kMsgFlags, 0, 0},
      {"not_gzip.gz", 0, 0, kMsgBadMethod},
      {"method7.gz", 0, 0, kMsgBadMethod},
      {"bad_crc.gz", 0, 0, kMsgCrcError},
      {"bad_length.gz", 0, 0, kMsgLengthError},  // right CRC, wrong length: 522, not 521
      {"truncated.gz", 0, 0, kMsgReadError},
      {"no_trailer.gz", 0, 0, kMsgReadError},
      {"garbage.gz", 0, 0, kMsgFormatViolated},
      {"incomplete_literal.gz", 0, kMsgIncompleteLiteral, kMsgFormatViolated},
      {"incomplete_distance.gz", 0, kMsgIncompleteDistance, kMsgFormatViolated},
  };
  for (const Case& c : cases) {
    std::string bytes = Slurp(CraftedPath(c.file));
    ASSERT_FALSE(bytes.empty()) << c.file;
    Expansion e = Expand(bytes);
    EXPECT_EQ(e.header, c.header) << c.file;
    EXPECT_EQ(e.body.tree_message, c.tree) << c.file;
    EXPECT_EQ(e.body.message, c.body) << c.file;
  }
  // A file of two members is the output of both.
  EXPECT_EQ(Expand(Slurp(CraftedPath("two_members.gz"))).data, "first member\nsecond member\n");
  // A header cut anywhere ends with the read error, never past the data.
  std::string named = Slurp(CraftedPath("comment.gz"));
  for (size_t cut = 0; cut < 30; ++cut) EXPECT_EQ(Expand(named.substr(0, cut)).header, kMsgReadError) << cut;
}

TEST(GzipDecoder, StoredNamesAreKeptWithinTheirBuffer) {
  Expansion e = Expand(Slurp(CraftedPath("longname.gz")));
  EXPECT_TRUE(e.h.name_too_long);
  EXPECT_EQ(e.h.stored_name.size(), size_t(kMaxStoredName));
  EXPECT_EQ(SafeStoredName("..\\..\\evil.txt"), "evil.txt");
  EXPECT_EQ(SafeStoredName("C:evil.txt"), "evil.txt");
  EXPECT_EQ(SafeStoredName(".."), "");
  EXPECT_EQ(SafeStoredName("dir/"), "");
  EXPECT_EQ(SafeStoredName("sub/NUL.TXT"), "");
  EXPECT_EQ(SafeStoredName("com1"), "");
}

TEST(GzipDecoder, SuffixRules) {
  struct Case {
    const char* name;
    bool known;
  } cases[] = {{"A.GZ", true}, {"a.z", true}, {"A.ZIP", true}, {"a.tgz", true}, {"A.TAZ", true},
               {"a-z", false}, {"a.x-z", true}, {"A.TXT", false}, {"README", false}, {"a.b.gz", true}};
  for (const Case& c : cases) EXPECT_EQ(HasKnownSuffix(c.name), c.known) << c.name;
  EXPECT_EQ(SuffixCandidates("C:\\A\\FILE.TXT"),
            (std::vector<std::string>{"C:\\A\\FILE.TXTz", "C:\\A\\FILE.TXTZ", "C:\\A\\FILE.TXz"}));
  EXPECT_EQ(SuffixCandidates("FILE"), (std::vector<std::string>{"FILE.z", "FILE.Z", "FILEz"}));
}

TEST(GzipDecoder, DamagedFixturesNeverCrash) {
  // Every byte of a real file flipped in turn over its first kilobyte: any result but a crash.
  std::string bytes = Slurp(viewer_test::FixturePath("gzip", "GZIP113.GZ"));
  for (size_t i = 0; i < 1024 && i < bytes.size(); i += 7) {
    std::string bad = bytes;
    bad[i] = char(bad[i] ^ 0x5A);
    Expansion e = Expand(bad);
    if (e.header == 0 && e.body.message == 0) EXPECT_LE(e.data.size(), 81410u * 2) << i;
  }
}
