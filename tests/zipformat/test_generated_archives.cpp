// test_generated_archives.cpp -- archives that Python's zipfile and 7-Zip wrote at configure time:
// data descriptors, archive and member comments, directory entries, extra fields, stored and
// deflated members, a program in front (with and without moved offsets), empty archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "zip_test_util.h"
#include "zipformat_paths.h"

namespace zf = tk::zipformat;
namespace uz = tk::unzip;

namespace {

// Stands in the size column of deflated members. Stored members give their real size, as that does
// not depend on the compressor.
constexpr uint32_t kAnySize = 0xFFFFFFFF;  // a deflated size that depends on the writer's version

struct GenMember {
  const char* name;
  uint16_t method;
  uint32_t compressed_size;  // kAnySize: checked through the layout and the data instead
  uint32_t uncompressed_size;
  uint32_t crc;
  // Also tells the layout check to expect 16 more bytes behind the member's data.
  bool descriptor;
  // Central and local lengths are kept apart because they can differ: the 7-Zip rows have 36 bytes
  // in the central header and none in the local one.
  uint16_t central_extra;  // lengths
  uint16_t local_extra;
  std::string comment;
  // DOS attributes: 0x10 for a directory, 0x20 for the archive bit. The test masks off the higher
  // bits.
  uint32_t external_attributes_low;  // low byte
};

struct GenCase {
  const char* file;
  const char* writer;  // "python" or "7z": what a missing file means
  int result;
  std::vector<int> messages;
  // Compared only for cases with members; for the empty archives the value is not looked at.
  int64_t extra_bytes;
  std::vector<GenMember> members;
  std::string comment;  // as -z shows it, carriage returns removed
  // How many parts the comment arrives in, each at most 2048 bytes. The 80 lines of 33 characters
  // make 2640, so two parts are needed.
  size_t comment_pieces;
};

// The format must take exactly one int. A line of more than 63 characters would be cut without
// notice; the one used here has 33.
std::string Lines(const char* format, int n) {
  std::string s;
  char line[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, format, i);
    s += line;
  }
  return s;
}

// These two members serve both the archive behind a program with correct offsets, which gives no
// message, and joined.zip, whose offsets ignore the 100 bytes in front and so bring the
// extra-bytes warning.
const GenMember kPyText = {"one.txt", 8, kAnySize, 11600, 0x53fa9a3a, false, 0, 0, "", 0x20};
const GenMember kPyBinary = {"two.bin", 0, 1000, 1000, 0x668f073d, false, 0, 0, "", 0x20};

std::vector<GenCase> Cases() {
  return {
      {"py_descriptor.zip", "python", 0, {}, 0,
       {{"text.txt", 8, kAnySize, 11600, 0x53fa9a3a, true, 0, 0, "", 0x20},
        {"stored.bin", 0, 1000, 1000, 0x668f073d, true, 0, 0, "", 0x20}},
       "", 0},
      {"py_comments.zip", "python", 0, {}, 0,
       {{"docs/", 0, 0, 0, 0, false, 0, 0, "", 0x10},
        {"docs/readme.txt", 8, kAnySize, 11600, 0x53fa9a3a, false, 0, 0, "The read-me file.", 0x20},
        {"data.bin", 0, 1000, 1000, 0x668f073d, false, 10, 10, std::string(300, 'x'), 0x20},
        {"empty.txt", 0, 0, 0, 0, false, 0, 0, "", 0x20}},
       Lines("Comment line %03d of the archive.\n", 80), 2},
      {"py_empty.zip", "python", 1, {uz::kMsgZipfileEmpty}, 0, {}, "", 0},
      // An empty archive behind a program records its real offset; it is empty, not corrupt.
      {"py_empty_sfx.exe", "python", 1, {uz::kMsgZipfileEmpty}, 0, {}, "", 0},
      {"py_sfx.exe", "python", 0, {}, 0, {kPyText, kPyBinary}, "", 0},
      {"joined.zip", "python", 1, {uz::kMsgExtraBytes}, 100, {kPyText, kPyBinary}, "", 0},
      {"7z_deflate.zip", "7z", 0, {}, 0,
       {{"binary.bin", 8, kAnySize, 1000, 0x668f073d, false, 36, 0, "", 0x20},
        {"sub/", 0, 0, 0, 0, false, 36, 0, "", 0x10},
        {"sub/tiny.txt", 0, 6, 6, 0x60f1bff4, false, 36, 0, "", 0x20},
        {"text.txt", 8, kAnySize, 11600, 0x53fa9a3a, false, 36, 0, "", 0x20}},
       "", 0},
      {"7z_store.zip", "7z", 0, {}, 0,
       {{"binary.bin", 0, 1000, 1000, 0x668f073d, false, 36, 0, "", 0x20},
        {"sub/", 0, 0, 0, 0, false, 36, 0, "", 0x10},
        {"sub/tiny.txt", 0, 6, 6, 0x60f1bff4, false, 36, 0, "", 0x20},
        {"text.txt", 0, 11600, 11600, 0x53fa9a3a, false, 36, 0, "", 0x20}},
       "", 0},
      {"7z_stream.zip", "7z", 0, {}, 0,
       {{"binary.bin", 8, kAnySize, 1000, 0x668f073d, true, 36, 0, "", 0x20},
        {"text.txt", 8, kAnySize, 11600, 0x53fa9a3a, true, 36, 0, "", 0x20}},
       "", 0},
  };
}

// Runs the archive three times: plain, with -z and with -v. A wrong member count leaves the
// function early, so the last two runs are then not made.
void CheckCase(const GenCase& c, const std::vector<uint8_t>& bytes) {
  const std::string label = c.file;
  zt::Listing l = zt::ListArchive(bytes);
  EXPECT_EQ(l.result, c.result) << label;
  EXPECT_EQ(l.sink.Ids(), c.messages) << label;
  if (c.messages == std::vector<int>{uz::kMsgExtraBytes}) {
    // The prefix is exactly 35 characters long, final space included. A different byte count in
    // the text may need a different length here.
    EXPECT_EQ(l.sink.messages[0].text.substr(0, 35), " DIVUROD Warning:  extra 100 bytes ") << label;
  }
  if (!c.members.empty()) {
    EXPECT_EQ(l.extra_bytes, c.extra_bytes) << label;
  }
  ASSERT_EQ(l.members.size(), c.members.size()) << label;
  for (size_t i = 0; i < c.members.size(); ++i) {
    const GenMember& g = c.members[i];
    const zt::ListedMember& m = l.members[i];
    const std::string at = label + " " + g.name;
    EXPECT_EQ(m.central.name, g.name) << at;
    EXPECT_EQ(m.local.name, g.name) << at;
    EXPECT_EQ(m.local_result, 0) << at;
    EXPECT_EQ(m.central.header.method, g.method) << at;
    if (g.compressed_size != kAnySize) {
      EXPECT_EQ(m.local.compressed_size, g.compressed_size) << at;
    }
    // This agreement and the check of the next header's position stand in for a fixed number where
    // the size is kAnySize.
    EXPECT_EQ(m.local.compressed_size, m.central.header.compressed_size) << at;
    EXPECT_EQ(m.local.available, m.local.compressed_size) << at;
    EXPECT_EQ(m.central.header.uncompressed_size, g.uncompressed_size) << at;
    EXPECT_EQ(m.central.header.crc32, g.crc) << at;
    // With a data descriptor the local header holds zeros; the sizes and CRC come from the
    // central header, the uncompressed size included.
    EXPECT_EQ(m.local.sizes_from_central, g.descriptor) << at;
    EXPECT_EQ((m.local.header.flags & zf::kFlagDataDescriptor) != 0, g.descriptor) << at;
    EXPECT_EQ(m.local.header.uncompressed_size, g.uncompressed_size) << at;
    EXPECT_EQ(m.local.header.crc32, g.crc) << at;
    zf::DosDateTime t = zf::UnpackDosDateTime(m.central.header.date, m.central.header.time);
    // Every member in these archives carries the same time. Comparing lists prints all six parts
    // at once on a mismatch.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({2003, 7, 14, 18, 7, 30}))
        << at;
    EXPECT_EQ(m.central.header.external_attributes & 0xFF, g.external_attributes_low) << at;
    EXPECT_EQ(m.central_extra.size(), g.central_extra) << at;
    EXPECT_EQ(m.local_extra.size(), g.local_extra) << at;
    // The size is tested again because a failed EXPECT does not stop the test, and the reads below
    // need at least four bytes. A 4-byte head and 32 bytes of data make the 36.
    if (g.central_extra == 36 && m.central_extra.size() == 36) {
      // 7-Zip's NTFS times, in the central header only: tag 10, 32 bytes.
      EXPECT_EQ(zf::ReadLeUInt16(m.central_extra.data()), 0x000A) << at;
      EXPECT_EQ(zf::ReadLeUInt16(m.central_extra.data() + 2), 32) << at;
    }
    if (g.central_extra == 10) {
      // The literal is split so that the letters are not taken as further digits of \x00. The
      // explicit length, 2 + 2 + 6 = 10, keeps the zero byte from ending the string.
      const std::string ours("\x99\x99\x06\x00" "abcdef", 10);
      EXPECT_EQ(std::string(m.central_extra.begin(), m.central_extra.end()), ours) << at;
      EXPECT_EQ(std::string(m.local_extra.begin(), m.local_extra.end()), ours) << at;
    }
    EXPECT_EQ(m.comment, g.comment) << at;
    std::string data = zt::CheckMemberData(bytes, m);
    EXPECT_TRUE(data.empty() || data == "skip") << at << ": " << data;
    // Recorded offsets do not know about bytes in front, so extra_bytes is added: in joined.zip a
    // recorded 0 means 100. The central header's own offset is already a position in the file and
    // gets no shift.
    const int64_t next = i + 1 < c.members.size()
                             ? int64_t(l.members[i + 1].central.header.local_header_offset) + l.extra_bytes
                             : l.members[0].central.header_offset;
    // A data descriptor takes 16 bytes: a 4-byte signature, the CRC and two 4-byte sizes.
    EXPECT_EQ(m.local.data_offset + m.local.compressed_size + (g.descriptor ? 16 : 0), next) << at;
  }

  uz::ZipDirOptions z;
  z.comment_only = 1;
  zt::Listing lz = zt::ListArchive(bytes, z);
  // With -z the result is 0 without a message even for joined.zip and the empty archives, whose
  // plain run gives 1.
  EXPECT_EQ(lz.result, 0) << label << " -z";
  EXPECT_EQ(lz.sink.Comment(), c.comment) << label << " -z";
  EXPECT_EQ(lz.sink.comment_pieces.size(), c.comment_pieces) << label << " -z";
  for (const std::string& p : lz.sink.comment_pieces) {
    EXPECT_LE(p.size(), 2048u) << label;
  }
  EXPECT_TRUE(lz.sink.messages.empty()) << label << " -z";

  uz::ZipDirOptions v;
  v.list_level = 2;
  zt::Listing lv = zt::ListArchive(bytes, v);
  // With members, -v ends with the multi-disk code unless the plain result is higher: for
  // joined.zip the larger of 1 and 11 is 11. An empty archive keeps its own result.
  EXPECT_EQ(lv.result, c.members.empty() ? c.result : std::max(c.result, int(uz::kRunMultiDisk))) << label << " -v";
  EXPECT_EQ(lv.sink.Ids(), c.messages) << label << " -v";
}

}  // namespace

TEST(GeneratedArchives, PythonWrittenArchives) {
  for (const GenCase& c : Cases()) {
    if (std::string(c.writer) != "python") continue;
    std::vector<uint8_t> bytes = zt::ReadFileBytes(zt::JoinPath(TK_GENERATED_ARCHIVES_DIR, c.file));
    // A skip leaves the test at once, so cases after the first absent file are not checked, while
    // failures found before it still count.
    if (bytes.empty()) GTEST_SKIP() << c.file << " was not made: python3 was not found when the build was configured";
    CheckCase(c, bytes);
  }
}

// Kept apart from the Python test so that a machine without 7z still checks the archives Python
// wrote.
TEST(GeneratedArchives, SevenZipWrittenArchives) {
  for (const GenCase& c : Cases()) {
    if (std::string(c.writer) != "7z") continue;
    std::vector<uint8_t> bytes = zt::ReadFileBytes(zt::JoinPath(TK_GENERATED_ARCHIVES_DIR, c.file));
    if (bytes.empty()) GTEST_SKIP() << c.file << " was not made: 7z was not found when the build was configured";
    CheckCase(c, bytes);
  }
}
