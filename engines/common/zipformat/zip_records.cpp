// zip_records.cpp -- field-by-field parse and serialize of the ZIP records.
#include "engines/common/zipformat/zip_records.h"

namespace tk::zipformat {

// Converts ZIP records between their little-endian bytes and plain structs, one field at a time,
// so neither struct padding nor the host's byte order matters. Each parser checks size and
// signature before it reads, and each serializer writes the signature itself and returns the fixed
// size. Names, extra fields and comments are left to the caller, who finds them right behind that
// fixed part. The last functions recognise ZIP64 archives and pack or unpack MS-DOS dates and
// times.
uint16_t ReadLeUInt16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t ReadLeUInt32(const uint8_t* p) {
  // Each byte is widened before its shift, since a plain int would run into its sign bit at 24.
  // The bytes 50 4B 03 04 give 0x04034B50, the local header signature.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLeUInt16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void StoreLeUInt32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The size is tested first, so fewer than four bytes give false without being read.
bool HasSignature(const uint8_t* data, size_t size, uint32_t signature) {
  return size >= kSignatureSize && ReadLeUInt32(data) == signature;
}

// Fills a local struct and copies it at the end, so out is untouched when the result is false. The
// caller must still check that name_length and extra_length bytes follow the 30 fixed ones.
bool ParseLocalFileHeader(const uint8_t* d, size_t size, LocalFileHeader* out) {
  if (size < kLocalHeaderSize || !HasSignature(d, size, kLocalHeaderSignature)) return false;
  LocalFileHeader h;
  h.version_needed = ReadLeUInt16(d + 4);
  h.flags = ReadLeUInt16(d + 6);
  h.method = ReadLeUInt16(d + 8);
  h.time = ReadLeUInt16(d + 10);
  h.date = ReadLeUInt16(d + 12);
  h.crc32 = ReadLeUInt32(d + 14);
  h.compressed_size = ReadLeUInt32(d + 18);
  h.uncompressed_size = ReadLeUInt32(d + 22);
  h.name_length = ReadLeUInt16(d + 26);
  h.extra_length = ReadLeUInt16(d + 28);
  *out = h;
  return true;
}

// Accepts only a descriptor that starts with its signature; one that begins directly with the CRC
// gives false.
bool ParseDataDescriptor(const uint8_t* d, size_t size, DataDescriptor* out) {
  if (size < kDataDescriptorSize || !HasSignature(d, size, kDataDescriptorSignature)) return false;
  out->crc32 = ReadLeUInt32(d + 4);
  out->compressed_size = ReadLeUInt32(d + 8);
  out->uncompressed_size = ReadLeUInt32(d + 12);
  return true;
}

// The three lengths at offsets 28 to 32 tell how far the next header is: 46 plus their sum. A name
// of 8 with no extra field or comment puts it 54 bytes on.
bool ParseCentralFileHeader(const uint8_t* d, size_t size, CentralFileHeader* out) {
  if (size < kCentralHeaderSize || !HasSignature(d, size, kCentralHeaderSignature)) return false;
  CentralFileHeader h;
  h.version_made_by = ReadLeUInt16(d + 4);
  h.version_needed = ReadLeUInt16(d + 6);
  h.flags = ReadLeUInt16(d + 8);
  h.method = ReadLeUInt16(d + 10);
  h.time = ReadLeUInt16(d + 12);
  h.date = ReadLeUInt16(d + 14);
  h.crc32 = ReadLeUInt32(d + 16);
  h.compressed_size = ReadLeUInt32(d + 20);
  h.uncompressed_size = ReadLeUInt32(d + 24);
  h.name_length = ReadLeUInt16(d + 28);
  h.extra_length = ReadLeUInt16(d + 30);
  h.comment_length = ReadLeUInt16(d + 32);
  h.disk_number_start = ReadLeUInt16(d + 34);
  h.internal_attributes = ReadLeUInt16(d + 36);
  h.external_attributes = ReadLeUInt32(d + 38);
  h.local_header_offset = ReadLeUInt32(d + 42);
  *out = h;
  return true;
}

// Checks only the fixed 22 bytes and the signature. Whether comment_length really reaches the end
// of the file is for the caller to compare.
bool ParseEndOfCentralDir(const uint8_t* d, size_t size, EndOfCentralDir* out) {
  if (size < kEndRecordSize || !HasSignature(d, size, kEndRecordSignature)) return false;
  EndOfCentralDir e;
  e.this_disk = ReadLeUInt16(d + 4);
  e.central_dir_disk = ReadLeUInt16(d + 6);
  e.entries_this_disk = ReadLeUInt16(d + 8);
  e.entries_total = ReadLeUInt16(d + 10);
  e.central_dir_size = ReadLeUInt32(d + 12);
  e.central_dir_offset = ReadLeUInt32(d + 16);
  e.comment_length = ReadLeUInt16(d + 20);
  *out = e;
  return true;
}

// The buffer must have room for 30 bytes; nothing here checks it. The return value is the offset
// at which the name goes.
size_t SerializeLocalFileHeader(const LocalFileHeader& h, uint8_t* d) {
  StoreLeUInt32(d, kLocalHeaderSignature);
  StoreLeUInt16(d + 4, h.version_needed);
  StoreLeUInt16(d + 6, h.flags);
  StoreLeUInt16(d + 8, h.method);
  StoreLeUInt16(d + 10, h.time);
  StoreLeUInt16(d + 12, h.date);
  StoreLeUInt32(d + 14, h.crc32);
  StoreLeUInt32(d + 18, h.compressed_size);
  StoreLeUInt32(d + 22, h.uncompressed_size);
  StoreLeUInt16(d + 26, h.name_length);
  StoreLeUInt16(d + 28, h.extra_length);
  return kLocalHeaderSize;
}

size_t SerializeDataDescriptor(const DataDescriptor& x, uint8_t* d) {
  StoreLeUInt32(d, kDataDescriptorSignature);
  StoreLeUInt32(d + 4, x.crc32);
  StoreLeUInt32(d + 8, x.compressed_size);
  StoreLeUInt32(d + 12, x.uncompressed_size);
  return kDataDescriptorSize;
}

// Offsets must stay in step with ParseCentralFileHeader, as the two share no layout table. The
// buffer needs 46 bytes.
size_t SerializeCentralFileHeader(const CentralFileHeader& h, uint8_t* d) {
  StoreLeUInt32(d, kCentralHeaderSignature);
  StoreLeUInt16(d + 4, h.version_made_by);
  StoreLeUInt16(d + 6, h.version_needed);
  StoreLeUInt16(d + 8, h.flags);
  StoreLeUInt16(d + 10, h.method);
  StoreLeUInt16(d + 12, h.time);
  StoreLeUInt16(d + 14, h.date);
  StoreLeUInt32(d + 16, h.crc32);
  StoreLeUInt32(d + 20, h.compressed_size);
  StoreLeUInt32(d + 24, h.uncompressed_size);
  StoreLeUInt16(d + 28, h.name_length);
  StoreLeUInt16(d + 30, h.extra_length);
  StoreLeUInt16(d + 32, h.comment_length);
  StoreLeUInt16(d + 34, h.disk_number_start);
  StoreLeUInt16(d + 36, h.internal_attributes);
  StoreLeUInt32(d + 38, h.external_attributes);
  StoreLeUInt32(d + 42, h.local_header_offset);
  return kCentralHeaderSize;
}

size_t SerializeEndOfCentralDir(const EndOfCentralDir& e, uint8_t* d) {
  StoreLeUInt32(d, kEndRecordSignature);
  StoreLeUInt16(d + 4, e.this_disk);
  StoreLeUInt16(d + 6, e.central_dir_disk);
  StoreLeUInt16(d + 8, e.entries_this_disk);
  StoreLeUInt16(d + 10, e.entries_total);
  StoreLeUInt32(d + 12, e.central_dir_size);
  StoreLeUInt32(d + 16, e.central_dir_offset);
  StoreLeUInt16(d + 20, e.comment_length);
  return kEndRecordSize;
}

// The bytes passed must end exactly where the classic end record begins, because only the last 20
// are examined. With 100 bytes the signature is looked for at offset 80.
bool IsZip64Archive(const uint8_t* before, size_t before_size) {
  return before_size >= kZip64LocatorSize &&
         HasSignature(before + before_size - kZip64LocatorSize, kZip64LocatorSize, kZip64LocatorSignature);
}

// Splits the bit fields without judging them, so a month of 0 or 15 comes out as it stands. Date
// 0x5A21 gives 45, 1 and 1, which is 1 January 2025; time 0x6DAF gives 13:45:30.
DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time) {
  DosDateTime t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 0x0F;
  t.day = date & 0x1F;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 0x3F;
  // Five bits count steps of two seconds, so the result is always even, and the raw values 30 and
  // 31 give 60 and 62.
  t.second = (time & 0x1F) * 2;
  return t;
}

// Seven bits hold the years 1980 to 2107. Anything outside wraps instead of failing: 2108 is
// stored as 1980, and 1979 as 2107.
uint16_t MakeDosDate(int year, int month, int day) {
  return uint16_t(((year - 1980) & 0x7F) << 9 | (month & 0x0F) << 5 | (day & 0x1F));
}

// Odd seconds are rounded down, so 59 is stored as 29 and reads back as 58.
uint16_t MakeDosTime(int hour, int minute, int second) {
  return uint16_t((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
}

}  // namespace tk::zipformat
