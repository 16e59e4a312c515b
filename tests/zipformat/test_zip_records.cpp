// test_zip_records.cpp -- the records' fields sit at their on-disk offsets, little-endian, and the
// zip engine's result codes map to their string ids and texts.
#include <gtest/gtest.h>

#include <cstring>

#include "engines/common/zipformat/zip_errors.h"
#include "engines/common/zipformat/zip_records.h"

namespace zf = tk::zipformat;

namespace {

// Each field gets a value whose bytes name its offset, so a field written at the wrong place
// or in the wrong order shows at once.
uint16_t V16(unsigned off) { return uint16_t(0xA0 + off) | uint16_t((0xB0 + off) << 8); }
// V32(14) is 0x70EEDECE, stored as CE DE EE 70. From offset 32 on, 0xE0 + off no longer fits in a
// byte and carries into the top one, so V32(42) is 0x710AFAEA. The checks still hold, because
// field and expectation come from the same call.
uint32_t V32(unsigned off) { return uint32_t(0xC0 + off) | uint32_t(0xD0 + off) << 8 | uint32_t(0xE0 + off) << 16 | 0x70u << 24; }

// Compares single bytes, low byte first, instead of loading a uint16_t. The outcome then does not
// depend on the byte order of the machine that runs the test.
void Expect16(const uint8_t* rec, unsigned off, uint16_t v) {
  EXPECT_EQ(rec[off], uint8_t(v)) << "offset " << off;
  EXPECT_EQ(rec[off + 1], uint8_t(v >> 8)) << "offset " << off;
}
void Expect32(const uint8_t* rec, unsigned off, uint32_t v) {
  for (unsigned i = 0; i < 4; ++i) {
    // Byte i must hold bits 8 * i and up: for V32(14) the byte at 14 is 0xCE and the one at 17 is
    // 0x70.
    EXPECT_EQ(rec[off + i], uint8_t(v >> (8 * i))) << "offset " << off + i;
  }
}

}  // namespace

// The signature's 4 bytes, seven 16-bit fields and three 32-bit fields make 4 + 14 + 12 = 30, so
// the two loops and the signature check cover each byte of the record.
TEST(ZipRecords, LocalHeaderFieldsAtTheirOffsets) {
  zf::LocalFileHeader h;
  h.version_needed = V16(4);
  h.flags = V16(6);
  h.method = V16(8);
  h.time = V16(10);
  h.date = V16(12);
  h.crc32 = V32(14);
  h.compressed_size = V32(18);
  h.uncompressed_size = V32(22);
  h.name_length = V16(26);
  h.extra_length = V16(28);
  // One byte more than the record, preset to 0x5A, so that a write past the end shows up as a
  // changed byte.
  uint8_t rec[zf::kLocalHeaderSize + 1];
  std::memset(rec, 0x5A, sizeof rec);
  ASSERT_EQ(zf::SerializeLocalFileHeader(h, rec), 30u);
  EXPECT_EQ(rec[30], 0x5A) << "wrote past the record";
  EXPECT_EQ(0, std::memcmp(rec, "PK\3\4", 4));
  for (unsigned off : {4u, 6u, 8u, 10u, 12u, 26u, 28u}) Expect16(rec, off, V16(off));
  for (unsigned off : {14u, 18u, 22u}) Expect32(rec, off, V32(off));

  zf::LocalFileHeader back;
  // Given exactly 30 bytes, the smallest length that must be accepted.
  ASSERT_TRUE(zf::ParseLocalFileHeader(rec, 30, &back));
  EXPECT_EQ(back.flags, h.flags);
  EXPECT_EQ(back.crc32, h.crc32);
  EXPECT_EQ(back.uncompressed_size, h.uncompressed_size);
  EXPECT_EQ(back.extra_length, h.extra_length);
}

// Eleven 16-bit and five 32-bit fields behind the signature make 4 + 22 + 20 = 46, so again no
// byte goes unchecked. A new field width or order has to be changed in both offset lists below.
TEST(ZipRecords, CentralHeaderFieldsAtTheirOffsets) {
  zf::CentralFileHeader h;
  h.version_made_by = V16(4);
  h.version_needed = V16(6);
  h.flags = V16(8);
  h.method = V16(10);
  h.time = V16(12);
  h.date = V16(14);
  h.crc32 = V32(16);
  h.compressed_size = V32(20);
  h.uncompressed_size = V32(24);
  h.name_length = V16(28);
  h.extra_length = V16(30);
  h.comment_length = V16(32);
  h.disk_number_start = V16(34);
  h.internal_attributes = V16(36);
  h.external_attributes = V32(38);
  h.local_header_offset = V32(42);
  uint8_t rec[zf::kCentralHeaderSize];
  ASSERT_EQ(zf::SerializeCentralFileHeader(h, rec), 46u);
  EXPECT_EQ(0, std::memcmp(rec, "PK\1\2", 4));
  for (unsigned off : {4u, 6u, 8u, 10u, 12u, 14u, 28u, 30u, 32u, 34u, 36u}) Expect16(rec, off, V16(off));
  for (unsigned off : {16u, 20u, 24u, 38u, 42u}) Expect32(rec, off, V32(off));

  zf::CentralFileHeader back;
  ASSERT_TRUE(zf::ParseCentralFileHeader(rec, sizeof rec, &back));
  EXPECT_EQ(back.version_made_by, h.version_made_by);
  EXPECT_EQ(back.comment_length, h.comment_length);
  EXPECT_EQ(back.external_attributes, h.external_attributes);
  EXPECT_EQ(back.local_header_offset, h.local_header_offset);
  // The lengths here are 52412, 52926 and 53440, and with the 46 fixed bytes they add up to
  // 158824. That is more than 16 bits hold, so the sum must be formed in a wider type than the
  // fields.
  EXPECT_EQ(zf::CentralRecordLength(back), 46u + h.name_length + h.extra_length + h.comment_length);
}

// The end record is 4 + 5 * 2 + 2 * 4 = 22 bytes and the descriptor, with its signature, 4 + 3 * 4
// = 16.
TEST(ZipRecords, EndRecordAndDescriptorFieldsAtTheirOffsets) {
  zf::EndOfCentralDir e;
  e.this_disk = V16(4);
  e.central_dir_disk = V16(6);
  e.entries_this_disk = V16(8);
  e.entries_total = V16(10);
  e.central_dir_size = V32(12);
  e.central_dir_offset = V32(16);
  e.comment_length = V16(20);
  uint8_t rec[zf::kEndRecordSize];
  ASSERT_EQ(zf::SerializeEndOfCentralDir(e, rec), 22u);
  EXPECT_EQ(0, std::memcmp(rec, "PK\5\6", 4));
  for (unsigned off : {4u, 6u, 8u, 10u, 20u}) Expect16(rec, off, V16(off));
  for (unsigned off : {12u, 16u}) Expect32(rec, off, V32(off));
  zf::EndOfCentralDir eb;
  ASSERT_TRUE(zf::ParseEndOfCentralDir(rec, sizeof rec, &eb));
  EXPECT_EQ(eb.entries_total, e.entries_total);
  EXPECT_EQ(eb.central_dir_offset, e.central_dir_offset);

  // The list fills the members in the order of their declaration, so this also ties that order to
  // the order on disk: offsets 4, 8 and 12.
  zf::DataDescriptor d{V32(4), V32(8), V32(12)};
  uint8_t dd[zf::kDataDescriptorSize];
  ASSERT_EQ(zf::SerializeDataDescriptor(d, dd), 16u);
  // The last byte is written in hex because 8 is not an octal digit, so an octal escape cannot
  // express it.
  EXPECT_EQ(0, std::memcmp(dd, "PK\7\x08", 4));
  for (unsigned off : {4u, 8u, 12u}) Expect32(dd, off, V32(off));
  zf::DataDescriptor db;
  ASSERT_TRUE(zf::ParseDataDescriptor(dd, sizeof dd, &db));
  EXPECT_EQ(db.uncompressed_size, d.uncompressed_size);
}

// Both reasons for a refusal are tried, a buffer that is too short and a signature of another
// record type. A refused parse must leave the caller's structure as it was.
TEST(ZipRecords, ParseRefusesShortBuffersAndWrongSignatures) {
  uint8_t rec[zf::kCentralHeaderSize] = {};
  zf::CentralFileHeader c;
  // Gives rec a valid central signature, so the refusal of 45 bytes below can only be due to the
  // length.
  zf::SerializeCentralFileHeader(c, rec);
  c.name_length = 77;  // must survive a refused parse
  EXPECT_FALSE(zf::ParseCentralFileHeader(rec, zf::kCentralHeaderSize - 1, &c));
  EXPECT_EQ(c.name_length, 77);
  zf::LocalFileHeader l;
  // rec has 46 bytes, more than the 30 of a local header or the 22 of an end record, so these
  // refusals come from the signature and not from the size.
  EXPECT_FALSE(zf::ParseLocalFileHeader(rec, sizeof rec, &l)) << "a central header is not a local one";
  zf::EndOfCentralDir e;
  EXPECT_FALSE(zf::ParseEndOfCentralDir(rec, sizeof rec, &e));
  zf::DataDescriptor d;
  EXPECT_FALSE(zf::ParseDataDescriptor(rec, 15, &d));
  // A signature is 4 bytes; with 3 the answer must be no, even though those 3 match.
  EXPECT_FALSE(zf::HasSignature(rec, 3, zf::kCentralHeaderSignature));
  EXPECT_TRUE(zf::HasSignature(rec, 4, zf::kCentralHeaderSignature));
}

// A date packs (year - 1980) << 9, month << 5 and day; a time packs hour << 11, minute << 5 and
// seconds / 2.
TEST(ZipRecords, DosDateAndTime) {
  // 2003-07-14 18:07:30, and the packed value orders moments.
  const uint16_t date = zf::MakeDosDate(2003, 7, 14);
  // 18 << 11 is 0x9000, 7 << 5 is 0xE0 and 31 / 2 is 15, together 0x90EF. The lost half step is
  // why unpacking gives 30 seconds. The date is built likewise: 23 << 9 is 0x2E00, plus 0xE0 for
  // July and 0x0E for the 14th.
  const uint16_t time = zf::MakeDosTime(18, 7, 31);
  EXPECT_EQ(date, 0x2EEE);
  EXPECT_EQ(time, 0x90EF) << "odd seconds round down";
  zf::DosDateTime t = zf::UnpackDosDateTime(date, time);
  EXPECT_EQ(t.year, 2003);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 18);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 30);
  EXPECT_EQ(zf::PackDosDateTime(date, time), 0x2EEE90EFu);
  // 0xBF7D is 23:59:58, the last moment a day can have in this format. It must still sort before
  // midnight of the next day, which holds only with the date in the upper 16 bits.
  EXPECT_LT(zf::PackDosDateTime(date, 0xBF7D), zf::PackDosDateTime(uint16_t(date + 1), 0));
  // With all bits set the year is 1980 + 127 and the seconds 31 * 2. Unpacking passes such values
  // on without clamping them.
  zf::DosDateTime last = zf::UnpackDosDateTime(0xFFFF, 0xFFFF);
  EXPECT_EQ(last.year, 2107);
  EXPECT_EQ(last.second, 62) << "the field allows 31 two-second steps";
}

// Looks each text up twice, by result code and by string id, so the two functions cannot drift
// apart. The last four rows are codes without an entry of their own, which must all fall back to
// id 1017.
TEST(ZipErrors, EveryCodeHasItsStringAndText) {
  struct Row {
    int code, id;
    const char* text;
  } rows[] = {
      {2, 1006, "VUDAV Error: Unexpected End Of File In Zip File."},
      {3, 1007, "VUDAV Error: Invalid Zip File Header."},
      {4, 1008, "VUDAV Error: Out Of Memory."},
      {5, 1009, "VUDAV Internal Error Occured."},
      {6, 1010, "VUDAV Error: Entry Too Large To Split."},
      {7, 1011, "VUDAV Invalid Comment Format."},
      {9, 1012, "VUDAV Process Interrupted By User."},
      {10, 1005, "VUDAV Error: Unable To Use Temporary Zip File."},
      {11, 1002, "VUDAV File Seek Error."},
      {12, 1013, "VUDAV Error: Nothing To Do."},
      {13, 1016, "VUDAV Error: Can't Find Zip File. File Is Either Missing Or Unusable."},
      {14, 1004, "VUDAV Error: Can't Write To Zip File."},
      {15, 1000, "VUDAV Error: Can't Create Zip File."},
      {16, 1014, "VUDAV Error: Bad Command Syntax."},
      {18, 1015, ""},
      {1, 1017, "VUDAV Error: Unknown Error."},
      {8, 1017, "VUDAV Error: Unknown Error."},
      {17, 1017, "VUDAV Error: Unknown Error."},
      {1000, 1017, "VUDAV Error: Unknown Error."},
  };
  for (const Row& r : rows) {
    const zf::ZipErrorText* e = zf::ZipErrorFor(r.code);
    // Stops the test at a null entry, since the lines below dereference it.
    ASSERT_NE(e, nullptr) << "code " << r.code;
    EXPECT_EQ(e->string_id, r.id) << "code " << r.code;
    EXPECT_STREQ(e->text, r.text) << "code " << r.code;
    EXPECT_STREQ(zf::ZipErrorString(r.id), r.text) << "id " << r.id;
  }
  // Zero and negative codes are not errors and give null, unlike unknown positive codes, which get
  // the fallback text.
  EXPECT_EQ(zf::ZipErrorFor(0), nullptr);
  EXPECT_EQ(zf::ZipErrorFor(-3), nullptr);
  // No row above leads to these four ids, so they are checked by id alone. With them, each id from
  // 1000 to 1019 is covered, and the two null checks pin both ends of the range.
  EXPECT_STREQ(zf::ZipErrorString(1001), "VUDAV Error: Can't Open Zip File.");
  EXPECT_STREQ(zf::ZipErrorString(1003), "VUDAV Error: Can't Read Zip File.");
  EXPECT_STREQ(zf::ZipErrorString(1018), "VUDAV Error: No Temporary Directory Was Specified.");
  EXPECT_STREQ(zf::ZipErrorString(1019), "VUDAV Error: Unable To Create The Error Log.");
  EXPECT_EQ(zf::ZipErrorString(1020), nullptr);
  EXPECT_EQ(zf::ZipErrorString(999), nullptr);
}
