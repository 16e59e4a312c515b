// test_zip_update_reader.cpp -- reading an existing archive before an update: the checks that
// refuse a damaged archive, the warnings that only get logged, the self-extractor's stub, and
// entries with data descriptors whose sizes only the descriptor holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/common/zipformat/zip_records.h"
#include "engines/zip/archive/archive_io.h"
#include "zip64_end.h"

namespace {

using namespace tk::zip;
using namespace tk::zipformat;

// Builds small archives in memory and runs the reader over them, so a test can bend one field and
// see which result code or warning follows. Build turns Member descriptions into bytes, ReadBytes
// passes them through a MemorySource to ReadExistingArchive, and Read carries back the code, the
// entries, the archive info and the logged warnings. The last test feeds the entries and info of a
// good read into CheckWrittenArchive as the expected state. No state passes from one test to
// another.
struct Member {
  std::string name, data;
  bool descriptor = false;   // flag bit 3, sizes 0 in the local header
};

// An archive of stored members; offsets count the stub in front.
std::vector<uint8_t> Build(const std::vector<Member>& members, const std::string& stub = "",
                           const std::string& tail = "", int central_offset_delta = 0) {
  std::vector<uint8_t> out(stub.begin(), stub.end());
  std::vector<uint8_t> central;
  for (const Member& m : members) {
    // A fixed CRC that is not computed from the data. Archives carrying it are still expected to
    // read with code 0, so a test can recognise the value but cannot use it to check contents.
    uint32_t crc = 0x12345678;
    LocalFileHeader h;
    h.version_needed = 20;
    h.flags = m.descriptor ? 0x0008 : 0;
    h.crc32 = m.descriptor ? 0 : crc;
    h.compressed_size = h.uncompressed_size = m.descriptor ? 0 : uint32_t(m.data.size());
    h.name_length = uint16_t(m.name.size());
    CentralFileHeader c;
    c.version_made_by = 20;
    c.version_needed = 20;
    // The central header always gets the real CRC and sizes, also for a descriptor member whose
    // local header holds zeros.
    c.flags = h.flags;
    c.crc32 = crc;
    c.compressed_size = c.uncompressed_size = uint32_t(m.data.size());
    c.name_length = h.name_length;
    // Taken before the local header is appended, so it is the header's own position. With a
    // 40-byte stub the first member gets 40, not 0.
    c.local_header_offset = uint32_t(out.size());
    // One buffer serves all three record kinds. It has the size of the central header, the longest
    // of them, and each record is copied out before the next overwrites it.
    uint8_t buf[kCentralHeaderSize];
    out.insert(out.end(), buf, buf + SerializeLocalFileHeader(h, buf));
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
    if (m.descriptor) {
      out.insert(out.end(), buf, buf + SerializeDataDescriptor({crc, c.compressed_size, c.uncompressed_size}, buf));
    }
    central.insert(central.end(), buf, buf + SerializeCentralFileHeader(c, buf));
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  EndOfCentralDir e;
  e.entries_this_disk = e.entries_total = uint16_t(members.size());
  e.central_dir_size = uint32_t(central.size());
  // Must be computed before the directory is appended, while out.size() is still its start. A
  // nonzero delta makes the end record point beside the real directory.
  e.central_dir_offset = uint32_t(out.size() + central_offset_delta);
  out.insert(out.end(), central.begin(), central.end());
  uint8_t buf[kEndRecordSize];
  out.insert(out.end(), buf, buf + SerializeEndOfCentralDir(e, buf));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

struct Read {
  int code;
  ZipEntryList list;
  ZipArchiveInfo info;
  std::vector<std::string> warnings;
};

// The callback joins text and archive name, which is why a warning can be expected to end in
// "T.ZIP". The name also matters for the stub, see SelfExtractorKeepsItsStub.
Read ReadBytes(std::vector<uint8_t> bytes, const std::string& name = "T.ZIP") {
  Read r;
  MemorySource src(std::move(bytes));
  r.code = ReadExistingArchive(src, name, &r.list, &r.info,
                               [&r](const std::string& t, const std::string& n) { r.warnings.push_back(t + n); });
  return r;
}

TEST(ZipUpdateReader, RefusedAndWarnedArchives) {
  const std::string pk = "PK";  // a member whose data holds the descriptor's first bytes
  // In the descriptor row the data is "PPK\x07\x08 stored", 12 bytes. The signature at its offset
  // 1 is false, the doubled P precedes it, and the true descriptor starts at offset 12.
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
    int code;
    const char* warning;  // must be among the warnings ("" none expected)
  } cases[] = {
      {"empty file", {}, 3, "missing end signature--probably not a zip file"},
      {"no P at all", {'a', 'b', 'c'}, 3, "missing end signature--probably not a zip file"},
      {"only an end record", Build({}), 0, ""},
      {"wrong central directory start", Build({{"a.txt", "abc"}}, "", "", 1), 3, "central directory start is incorrect"},
      {"text behind the comment", Build({{"a.txt", "abc"}}, "", "junk"), 0, "garbage at end of zip file ignored"},
      {"descriptor found by search", Build({{"a.txt", "P" + pk + "\x07\x08 stored", true}, {"b.txt", "x"}}), 0, ""},
      {"ZIP64 end records", testzip::Zip64Closed(Build({{"a.txt", "abc"}, {"b.txt", "x", true}})), 3,
       "ZIP64 archive not supported (its directory is in ZIP64 records): T.ZIP"},
      {"ZIP64 end records, the end record's fields as they were", testzip::Zip64Closed(Build({{"a.txt", "abc"}}), false),
       3, "ZIP64 archive not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Read r = ReadBytes(c.bytes);
    EXPECT_EQ(c.code, r.code);
    std::string all;
    for (auto& w : r.warnings) all += w + "\n";
    // An empty expectation means no warning at all. Otherwise the text may stand anywhere among
    // the warnings, so further ones do not fail the row.
    if (*c.warning) EXPECT_NE(std::string::npos, all.find(c.warning)) << all;
    else EXPECT_EQ("", all);
  }
}

// The entry behind a descriptor entry whose local sizes are 0 must be found at its offset,
// and the descriptor's sizes are the entry's.
TEST(ZipUpdateReader, DescriptorSizesAndOffsets) {
  Read r = ReadBytes(Build({{"a.txt", "hello world", true}, {"b.txt", "second"}}));
  ASSERT_EQ(0, r.code);
  ASSERT_EQ(2u, r.list.EntryCount());
  const ZipEntry& a = r.list.entries()[0];
  EXPECT_EQ(11u, a.compressed_size);
  EXPECT_EQ(0x12345678u, a.crc);
  // Local header 30, name 5, data 11 and descriptor 16 make 62. As a.txt starts at 0, b.txt must
  // start at 62.
  EXPECT_EQ(30u + 5 + 11 + 16, LocalEntryLength(a));
  EXPECT_EQ(LocalEntryLength(a), r.list.entries()[1].local_header_offset);
  EXPECT_EQ("a.txt", r.list.entries()[0].disk_name);
  EXPECT_EQ(1, r.list.FindEntry("B.TXT"));
}

TEST(ZipUpdateReader, SelfExtractorKeepsItsStub) {
  // The text holds no P, the byte ZIP signatures begin with, so nothing in the stub resembles a
  // record.
  const std::string stub = "MZ stub bytes without the letter after O";
  Read exe = ReadBytes(Build({{"a.txt", "abc"}}, stub), "C:/X/SETUP.EXE");
  ASSERT_EQ(0, exe.code);
  EXPECT_EQ(std::vector<uint8_t>(stub.begin(), stub.end()), exe.info.preamble);
  EXPECT_EQ(stub.size(), exe.list.entries()[0].local_header_offset);
  // The same bytes under a .ZIP name: the archive is still accepted, but the stub is not kept as
  // preamble.
  Read zip = ReadBytes(Build({{"a.txt", "abc"}}, stub), "C:/X/SETUP.ZIP");
  ASSERT_EQ(0, zip.code);
  EXPECT_TRUE(zip.info.preamble.empty());
}

}  // namespace

namespace {

// The read-back of an archive just written: what it holds must be what was written, and a
// placeholder that reached the central directory, a cut archive or bytes behind it fail.
TEST(ZipUpdateReader, WrittenArchiveReadBack) {
  const std::vector<Member> members = {{"a.txt", "hello world", true}, {"b.txt", "second"}};
  const std::string stub = "MZ stub bytes without the letter after O";
  Read good = ReadBytes(Build(members, stub), "NEW.EXE");
  ASSERT_EQ(0, good.code);
  const std::vector<ZipEntry> written = good.list.entries();
  auto check = [&](std::vector<uint8_t> bytes, const std::vector<ZipEntry>& entries,
                   const ZipArchiveInfo& expected) {
    MemorySource src(std::move(bytes));
    return CheckWrittenArchive(src, "NEW.EXE", entries, expected);
  };
  // The unchanged archive has to pass first, otherwise the failures below would prove nothing
  // about the altered field.
  EXPECT_EQ(0, check(Build(members, stub), written, good.info));

  std::vector<ZipEntry> placeholder = written;
  placeholder[1].crc = 0;
  std::vector<ZipEntry> moved = written;
  moved[1].local_header_offset += 1;
  std::vector<ZipEntry> fewer(written.begin(), written.begin() + 1);
  ZipArchiveInfo other_comment = good.info;
  other_comment.comment = "x";
  ZipArchiveInfo no_stub = good.info;
  no_stub.preamble.clear();
  std::vector<uint8_t> cut = Build(members, stub);
  // The end record without a comment is 22 bytes long, so 12 of them remain, signature included.
  cut.resize(cut.size() - 10);
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
    // References to the locals above, which must therefore outlive the table. Each row departs
    // from the good case in one respect, in the bytes or in the expectation.
    const std::vector<ZipEntry>& entries;
    const ZipArchiveInfo& expected;
  } bad[] = {
      {"a placeholder CRC", Build(members, stub), placeholder, good.info},
      {"an entry elsewhere", Build(members, stub), moved, good.info},
      {"an entry more than written", Build(members, stub), fewer, good.info},
      {"another comment", Build(members, stub), written, other_comment},
      {"a stub not written", Build(members, stub), written, no_stub},
      {"cut short", cut, written, good.info},
      {"bytes behind the end", Build(members, stub, "junk"), written, good.info},
  };
  for (const auto& c : bad) EXPECT_NE(0, check(c.bytes, c.entries, c.expected)) << c.label;
}

}  // namespace
