// zip_records.h -- the four ZIP records, and their little-endian parse and serialize over byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engines/common/zipformat/zip_constants.h"

namespace tk::zipformat {

// Field values of each record, without its signature and variable fields. Parse and Serialize
// move fields one at a time, so the structs' own layout never matters.

struct LocalFileHeader {        // kLocalHeaderSize bytes on disk
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;             // DOS form
  uint16_t date = 0;             // DOS form
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
};

struct DataDescriptor {         // kDataDescriptorSize bytes on disk, signature first
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
};

struct CentralFileHeader {      // kCentralHeaderSize bytes on disk
  uint16_t version_made_by = 0;  // low byte version x 10, high byte host system
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
  uint16_t comment_length = 0;
  uint16_t disk_number_start = 0;
  uint16_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  uint32_t local_header_offset = 0;
};

struct EndOfCentralDir {        // kEndRecordSize bytes on disk
  uint16_t this_disk = 0;
  uint16_t central_dir_disk = 0;
  uint16_t entries_this_disk = 0;
  uint16_t entries_total = 0;
  uint32_t central_dir_size = 0;
  uint32_t central_dir_offset = 0;
  uint16_t comment_length = 0;
};

// One field, low byte first. p must hold 2 or 4 bytes.
uint16_t ReadLeUInt16(const uint8_t* p);
uint32_t ReadLeUInt32(const uint8_t* p);
void StoreLeUInt16(uint8_t* p, uint16_t v);
void StoreLeUInt32(uint8_t* p, uint32_t v);

// True when size >= 4 and the first four bytes are the signature.
bool HasSignature(const uint8_t* data, size_t size, uint32_t signature);

// Parse: data holds the record from its signature on; size is how many bytes are there.
// false, leaving *out untouched, when size is below the record's size or the signature is
// wrong. Bytes beyond the fixed part are not looked at.
bool ParseLocalFileHeader(const uint8_t* data, size_t size, LocalFileHeader* out);
bool ParseDataDescriptor(const uint8_t* data, size_t size, DataDescriptor* out);
bool ParseCentralFileHeader(const uint8_t* data, size_t size, CentralFileHeader* out);
bool ParseEndOfCentralDir(const uint8_t* data, size_t size, EndOfCentralDir* out);

// Serialize: writes the fixed part, signature first, into out, which must hold the record's
// size (kLocalHeaderSize ...); returns that size. The variable fields are the caller's.
size_t SerializeLocalFileHeader(const LocalFileHeader& h, uint8_t* out);
size_t SerializeDataDescriptor(const DataDescriptor& d, uint8_t* out);
size_t SerializeCentralFileHeader(const CentralFileHeader& h, uint8_t* out);
size_t SerializeEndOfCentralDir(const EndOfCentralDir& e, uint8_t* out);

// True when the bytes right before an end record end with a ZIP64 locator: the archive's
// directory is described by ZIP64 records, and the end record's counts, size and offset may not
// be its own. before points at the before_size bytes in front of the end record (fewer than
// kZip64LocatorSize at the start of a file, which then holds no locator).
bool IsZip64Archive(const uint8_t* before, size_t before_size);

// Bytes the central header takes with its name, extra field and comment.
inline uint32_t CentralRecordLength(const CentralFileHeader& h) {
  return uint32_t(kCentralHeaderSize) + h.name_length + h.extra_length + h.comment_length;
}
// Bytes from the local header's signature to the first byte of the member's data.
inline uint32_t LocalRecordLength(const LocalFileHeader& h) {
  return uint32_t(kLocalHeaderSize) + h.name_length + h.extra_length;
}

// The host byte of "version made by" (or of "version needed").
inline uint8_t HostOf(uint16_t version) { return uint8_t(version >> 8); }

// Date in the high half, time in the low half, so that comparing two values compares moments.
inline uint32_t PackDosDateTime(uint16_t date, uint16_t time) { return uint32_t(date) << 16 | time; }

struct DosDateTime {
  int year = 1980;  // full year
  int month = 0;    // 1-12 in a valid date
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;   // always even
};
DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time);
// Years 1980 to 2107; seconds are halved (an odd second rounds down).
uint16_t MakeDosDate(int year, int month, int day);
uint16_t MakeDosTime(int hour, int minute, int second);

}  // namespace tk::zipformat
