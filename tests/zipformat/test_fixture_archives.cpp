// test_fixture_archives.cpp -- every archive of the shared fixtures reads as its writer made it:
// members, sizes, methods, times, CRCs, and a byte range that holds exactly the member's data.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "test_paths.h"
#include "zip_test_util.h"

namespace zf = tk::zipformat;
namespace uz = tk::unzip;

namespace {

// The expected values of one member. Most are compared with both the central and the local header,
// so a writer whose two headers differ cannot be described by one row.
struct MemberRow {
  const char* name;
  uint16_t method;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t crc;
  // DOS times count seconds in steps of two, so an odd second here could not match.
  int year, month, day, hour, minute, second;
};

// Checks one listing against its expected members; the data check needs the archive's bytes.
void ExpectMembers(const std::vector<uint8_t>& bytes, const zt::Listing& l, const std::vector<MemberRow>& rows,
                   const std::string& label) {
  // Stops this helper, not the calling test, when the counts differ. Without it the loop could
  // index past the listed members.
  ASSERT_EQ(l.members.size(), rows.size()) << label;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MemberRow& r = rows[i];
    const zt::ListedMember& m = l.members[i];
    const std::string at = label + " member " + std::to_string(i) + " " + r.name;
    EXPECT_EQ(m.central.name, r.name) << at;
    EXPECT_EQ(m.local.name, r.name) << at;
    EXPECT_EQ(m.central.header.method, r.method) << at;
    EXPECT_EQ(m.local.header.method, r.method) << at;
    EXPECT_EQ(m.central.header.compressed_size, r.compressed_size) << at;
    EXPECT_EQ(m.local.compressed_size, r.compressed_size) << at;
    // The bytes available for the member must equal its compressed size, so no data may be cut
    // off.
    EXPECT_EQ(m.local.available, r.compressed_size) << at;
    EXPECT_EQ(m.central.header.uncompressed_size, r.uncompressed_size) << at;
    EXPECT_EQ(m.local.header.uncompressed_size, r.uncompressed_size) << at;
    EXPECT_EQ(m.central.header.crc32, r.crc) << at;
    EXPECT_EQ(m.local.header.crc32, r.crc) << at;
    // Only the central header's date and time are unpacked; the local copy is not compared.
    zf::DosDateTime t = zf::UnpackDosDateTime(m.central.header.date, m.central.header.time);
    EXPECT_EQ(t.year, r.year) << at;
    EXPECT_EQ(t.month, r.month) << at;
    EXPECT_EQ(t.day, r.day) << at;
    EXPECT_EQ(t.hour, r.hour) << at;
    EXPECT_EQ(t.minute, r.minute) << at;
    EXPECT_EQ(t.second, r.second) << at;
    EXPECT_EQ(m.local_result, 0) << at;
    // An empty string and "skip" both pass. Any other text is a failure and is printed with the
    // member's name.
    std::string data = zt::CheckMemberData(bytes, m);
    EXPECT_TRUE(data.empty() || data == "skip") << at << ": " << data;
    // The members lie back to back: each one's data ends where the next header begins.
    const int64_t next = i + 1 < rows.size() ? l.members[i + 1].central.header.local_header_offset
                                             : int64_t(l.members[0].central.header_offset);
    // For the last member the next header is the first central one. Data at offset 42 with 955
    // compressed bytes, for example, must be followed by a header at 997. The recorded offsets are
    // used as they stand, which holds only for archives with nothing in front.
    EXPECT_EQ(m.local.data_offset + m.local.compressed_size, next) << at;
  }
}

// The fifteen files every archive of the DOS set holds, in archive order.
struct SetFile {
  const char* name;
  uint32_t size;
  uint32_t crc;
  int year, month, day, hour, minute, second;
};
// The order is part of the data: position i here belongs to digit i of `methods` and entry i of
// `compressed` in every archive row. The last file has the size and CRC of TEST.JPG, so those two
// columns agree within each row.
constexpr SetFile kSetFiles[15] = {
    {"TEST.ANS", 68, 0x5ce2f707, 2012, 9, 19, 14, 21, 52},
    {"TEST.ASC", 13, 0x7ef91c5d, 2012, 9, 19, 14, 17, 52},
    {"TEST.BMP", 750054, 0x64c6e850, 2012, 9, 19, 14, 11, 24},
    {"TEST.CAP", 13, 0x49dfe6f2, 2012, 9, 19, 14, 22, 34},
    {"TEST.DIZ", 13, 0xd16e82ea, 2012, 9, 19, 14, 22, 48},
    {"TEST.DOC", 13, 0x9667e483, 2012, 9, 19, 14, 23, 0},
    {"TEST.EXE", 2426368, 0x68e32163, 2016, 3, 22, 8, 55, 58},
    {"TEST.GIF", 2646, 0x195a28a8, 2012, 9, 19, 14, 11, 38},
    {"TEST.JPG", 16461, 0x134961cd, 2012, 9, 19, 14, 11, 54},
    {"TEST.ME", 12, 0x3a3f1a1c, 2012, 9, 19, 14, 23, 12},
    {"TEST.NFO", 13, 0xe5fd7de3, 2012, 9, 19, 14, 23, 24},
    {"TEST.PCX", 29530, 0xe63058f8, 2012, 9, 19, 14, 16, 28},
    {"TEST.PNG", 4163, 0xdfafce04, 2012, 9, 19, 14, 14, 4},
    {"TEST.TXT", 14, 0xb8d80e3c, 2012, 9, 19, 14, 23, 36},
    {"TEST~1.JPE", 16461, 0x134961cd, 2012, 9, 19, 14, 11, 54},
};

struct SetArchive {
  const char* file;
  // Each digit is the ZIP method number: 0 stored, 1 shrunk, 2 to 5 reduced, 6 imploded, 8
  // deflated. The string needs all 15 digits, because the test reads that many without checking
  // its length.
  const char* methods;  // one digit per member
  // A list with fewer than 15 values still compiles and fills up with zeros, which then shows as a
  // wrong size in the last members.
  std::array<uint32_t, 15> compressed;
  // Ten times the version number, as ZIP records it: 11 stands for 1.1 and 20 for 2.0.
  uint16_t version_made_by;
};
// A stored member keeps its full size, which helps when checking a row: TEST.BMP has digit 0 in
// PKZ204E0.ZIP and 750054 bytes both here and in kSetFiles. With digit 8 in the next row it takes
// 2386.
const SetArchive kSetArchives[] = {
    {"PKZ110.ZIP", "106000666006606", {63, 13, 11359, 13, 13, 13, 830002, 2213, 10005, 12, 13, 4105, 2854, 14, 10005}, 11},
    {"PKZ110EI.ZIP", "006000666006606", {68, 13, 11359, 13, 13, 13, 830002, 2213, 10005, 12, 13, 4105, 2854, 14, 10005}, 11},
    {"PKZ110ES.ZIP", "101000111001101", {63, 13, 4446, 13, 13, 13, 1029891, 2390, 12297, 12, 13, 4746, 3329, 14, 12297}, 11},
    {"PKZ110EX.ZIP", "106000666006606", {63, 13, 11359, 13, 13, 13, 830002, 2213, 10005, 12, 13, 4105, 2854, 14, 10005}, 11},
    {"PKZ204E0.ZIP", "000000000000000", {68, 13, 750054, 13, 13, 13, 2426368, 2646, 16461, 12, 13, 29530, 4163, 14, 16461}, 20},
    {"PKZ204EF.ZIP", "808000888008808", {62, 13, 2386, 13, 13, 13, 772836, 2029, 9205, 12, 13, 3736, 2694, 14, 9205}, 20},
    {"PKZ204EN.ZIP", "808000888008808", {62, 13, 2312, 13, 13, 13, 734424, 2029, 9179, 12, 13, 3611, 2687, 14, 9179}, 20},
    {"PKZ204ES.ZIP", "808000888008808", {64, 13, 5463, 13, 13, 13, 844033, 2039, 9258, 12, 13, 4182, 2703, 14, 9258}, 20},
    {"PKZ204EX.ZIP", "808000888008808", {62, 13, 2296, 13, 13, 13, 728069, 2029, 9180, 12, 13, 3600, 2687, 14, 9180}, 20},
    {"PKZ80A1.ZIP", "101000111001101", {63, 13, 4446, 13, 13, 13, 1029891, 2390, 12297, 12, 13, 4746, 3329, 14, 12297}, 10},
    {"PKZ80B1.ZIP", "102000222002202", {63, 13, 7168, 13, 13, 13, 1011464, 2176, 9862, 12, 13, 4607, 2873, 14, 9862}, 10},
    {"PKZ80B2.ZIP", "103000333003303", {63, 13, 6968, 13, 13, 13, 971090, 2177, 9837, 12, 13, 4569, 2874, 14, 9837}, 10},
    {"PKZ80B3.ZIP", "104000444004404", {63, 13, 5063, 13, 13, 13, 939029, 2178, 9824, 12, 13, 4570, 2876, 14, 9824}, 10},
    {"PKZ80B4.ZIP", "105000555005505", {63, 13, 5326, 13, 13, 13, 922827, 2178, 9500, 12, 13, 4616, 2837, 14, 9500}, 10},
    {"PKZ90A1.ZIP", "101000111001101", {63, 13, 4446, 13, 13, 13, 1029891, 2390, 12297, 12, 13, 4746, 3329, 14, 12297}, 10},
    {"PKZ90B4.ZIP", "105000555005505", {63, 13, 5326, 13, 13, 13, 922827, 2178, 9500, 12, 13, 4616, 2837, 14, 9500}, 10},
};

// Holds full rows instead of columns, since these archives differ in their number of members and
// in the names.
struct OtherArchive {
  const char* file;
  std::vector<MemberRow> members;
};
// The three HW archives hold the same three files, and the three example archives one content
// under different names. Sizes and CRCs therefore repeat while method and compressed size change.
// TESTDAT2.TXT in HWREDUCE.ZIP is stored, so its two sizes are equal.
const OtherArchive kOtherArchives[] = {
    {"HWIMPODE.ZIP",
     {{"TESTDAT1.TXT", 6, 955, 2009, 0xc71a6911, 2025, 2, 14, 13, 44, 50},
      {"TESTDAT2.TXT", 6, 328, 469, 0xc8ddc359, 2025, 2, 14, 13, 44, 50},
      {"TESTDAT3.TXT", 6, 22821, 81410, 0xc065e9c4, 2025, 2, 14, 13, 44, 50}}},
    {"HWREDUCE.ZIP",
     {{"TESTDAT1.TXT", 5, 1324, 2009, 0xc71a6911, 2025, 2, 14, 13, 45, 36},
      {"TESTDAT2.TXT", 0, 469, 469, 0xc8ddc359, 2025, 2, 14, 13, 45, 36},
      {"TESTDAT3.TXT", 5, 27088, 81410, 0xc065e9c4, 2025, 2, 14, 13, 45, 36}}},
    {"HWSHRINK.ZIP",
     {{"TESTDAT1.TXT", 1, 1178, 2009, 0xc71a6911, 2025, 2, 14, 13, 45, 8},
      {"TESTDAT2.TXT", 1, 337, 469, 0xc8ddc359, 2025, 2, 14, 13, 45, 8},
      {"TESTDAT3.TXT", 1, 22343, 81410, 0xc065e9c4, 2025, 2, 14, 13, 45, 8}}},
    {"example-i.zip", {{"I.BIN", 6, 89, 2048, 0x8314ddd9, 2019, 11, 3, 13, 37, 20}}},
    {"example-r.zip", {{"R.BIN", 5, 276, 2048, 0x8314ddd9, 2019, 11, 3, 13, 37, 18}}},
    {"example-s.zip", {{"S.BIN", 1, 459, 2048, 0x8314ddd9, 2019, 11, 3, 13, 37, 16}}},
};

// The path is relative to the zip folder of the fixtures. Callers must check for an empty result
// before they use the bytes.
std::vector<uint8_t> LoadFixture(const std::string& rel) {
  return zt::ReadFileBytes(zt::JoinPath(TK_FIXTURES_DIR, "zip/" + rel));
}

// -v stops after the directory checks with 11 and says nothing; -z finds no comment and gives 0.
void ExpectCleanListAndComment(const std::vector<uint8_t>& bytes, const std::string& label) {
  uz::ZipDirOptions v;
  v.list_level = 2;
  zt::Listing lv = zt::ListArchive(bytes, v);
  // The multi-disk code serves here as the ordinary end of -v. No message may come with it, which
  // sets it apart from an archive that really spans disks.
  EXPECT_EQ(lv.result, uz::kRunMultiDisk) << label;
  EXPECT_TRUE(lv.members.empty()) << label << ": -v touches no member";
  EXPECT_TRUE(lv.sink.messages.empty()) << label;
  uz::ZipDirOptions z;
  z.comment_only = 1;
  zt::Listing lz = zt::ListArchive(bytes, z);
  EXPECT_EQ(lz.result, uz::kRunOk) << label;
  // No comment must mean that no piece is handed over at all, not one empty piece.
  EXPECT_TRUE(lz.sink.comment_pieces.empty()) << label;
}

}  // namespace

TEST(FixtureArchives, DosSetReadsEveryMember) {
  for (const SetArchive& a : kSetArchives) {
    std::vector<uint8_t> bytes = LoadFixture(std::string("pkzip/") + a.file);
    // Ends the whole test at the first fixture without bytes, so the archives after it are not
    // checked.
    ASSERT_FALSE(bytes.empty()) << a.file;
    std::vector<MemberRow> rows;
    for (int i = 0; i < 15; ++i) {
      const SetFile& f = kSetFiles[i];
      // Joins the shared file facts with this archive's own columns. Subtracting '0' turns the
      // digit into the method number, so '6' becomes 6.
      rows.push_back({f.name, uint16_t(a.methods[i] - '0'), a.compressed[i], f.size, f.crc, f.year, f.month, f.day,
                      f.hour, f.minute, f.second});
    }
    zt::Listing l = zt::ListArchive(bytes);
    EXPECT_EQ(l.result, uz::kRunOk) << a.file;
    // The streamed text is evaluated only when the check fails, that is, when there is a first
    // message. On success messages[0] is not touched.
    EXPECT_TRUE(l.sink.messages.empty()) << a.file << ": first " << l.sink.messages[0].text;
    // Nothing lies in front of these archives, so the recorded offsets need no shift. The layout
    // check in ExpectMembers depends on that.
    EXPECT_EQ(l.extra_bytes, 0) << a.file;
    ExpectMembers(bytes, l, rows, a.file);
    for (const zt::ListedMember& m : l.members) {
      EXPECT_EQ(m.central.header.version_made_by, a.version_made_by) << a.file;
      EXPECT_EQ(m.central.host, zf::kHostMsDos) << a.file;
      // Compares the whole attribute field, so any bit besides the archive bit fails.
      EXPECT_EQ(m.central.header.external_attributes, zf::kDosArchive) << a.file;
      EXPECT_EQ(m.central.header.comment_length, 0) << a.file;
    }
    ExpectCleanListAndComment(bytes, a.file);
  }
}

// The same checks as for the DOS set, but without version, host, attributes and comment length,
// for which this table has no columns.
TEST(FixtureArchives, OtherWritersReadEveryMember) {
  for (const OtherArchive& a : kOtherArchives) {
    std::vector<uint8_t> bytes = LoadFixture(std::string("other/") + a.file);
    ASSERT_FALSE(bytes.empty()) << a.file;
    zt::Listing l = zt::ListArchive(bytes);
    EXPECT_EQ(l.result, uz::kRunOk) << a.file;
    EXPECT_TRUE(l.sink.messages.empty()) << a.file;
    ExpectMembers(bytes, l, a.members, a.file);
    ExpectCleanListAndComment(bytes, a.file);
  }
}

TEST(FixtureArchives, EmptyFileHasNoEndRecord) {
  std::string path = zt::JoinPath(TK_FIXTURES_DIR, "zip/other/EMPTY.ZIP");
  // Existence is checked apart from the contents, because a file that could not be read may also
  // come back as no bytes.
  ASSERT_TRUE(zt::FileExists(path));
  ASSERT_TRUE(zt::ReadFileBytes(path).empty());
  for (int list : {0, 2}) {
    uz::ZipDirOptions o;
    o.list_level = list;
    // Passes no bytes directly, as the file was just shown to have none. The name is given because
    // the message text must contain it.
    zt::Listing l = zt::ListArchive({}, o, "EMPTY.ZIP");
    EXPECT_EQ(l.result, uz::kRunError);
    // Must stop the test on a mismatch, since the lines below index the first message.
    ASSERT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgEndSigNotFound});
    EXPECT_EQ(l.sink.messages[0].channels, unsigned(uz::kToBox | uz::kBeepFirst));
    // rfind with start position 0 can match only at the beginning, so this tests a prefix and
    // leaves the rest of the text open.
    EXPECT_EQ(l.sink.messages[0].text.rfind("File:  EMPTY.ZIP\n\nEnd-of-central-directory signature not found.", 0), 0u);
  }
}
