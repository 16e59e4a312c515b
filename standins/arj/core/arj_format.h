// arj_format.h -- ARJ archive headers: their constants, reading and writing over byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arj {

constexpr uint8_t kIdLow = 0x60, kIdHigh = 0xEA;  // every header begins 60 EA
constexpr size_t kMaxBasicHeader = 2600;           // the largest basic header a reader accepts
constexpr uint8_t kFirstHeaderSize = 30;           // the fixed part as this writer makes it
constexpr uint8_t kArchiverVersion = 6;
constexpr uint8_t kMinVersion = 1;
constexpr uint8_t kHostMsdos = 0;

// Flags of a member header.
constexpr uint8_t kFlagGarbled = 0x01;   // encrypted with a password
constexpr uint8_t kFlagVolume = 0x04;    // continued in the next volume
constexpr uint8_t kFlagExtFile = 0x08;   // extra data holds the starting position of a split member
constexpr uint8_t kFlagPathSym = 0x10;   // "\" was stored as "/"

// File types.
constexpr uint8_t kTypeBinary = 0, kTypeText = 1, kTypeMain = 2, kTypeDirectory = 3, kTypeVolumeLabel = 4;

constexpr uint8_t kMethodStored = 0;  // 1 to 4 are compressed; this program only reads and writes 0

constexpr uint16_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrArchive = 0x20;

// One basic header, member or main. In the main header `stamp` is the creation time,
// `compressed` the time of the last change and `original` the archive size (unused here).
// Times are DOS date << 16 | DOS time.
struct Header {
  uint8_t first_size = kFirstHeaderSize;
  uint8_t version = kArchiverVersion;
  uint8_t min_version = kMinVersion;
  uint8_t host = kHostMsdos;
  uint8_t flags = 0;
  uint8_t method = kMethodStored;
  uint8_t type = kTypeBinary;
  uint8_t reserved = 0;
  uint32_t stamp = 0;
  uint32_t compressed = 0;
  uint32_t original = 0;
  uint32_t crc = 0;
  uint16_t name_pos = 0;
  uint16_t mode = 0;
  uint16_t host_data = 0;
  std::vector<uint8_t> extra;  // the bytes between the 30 fixed ones and the name
  std::string name;            // as stored: "/" between folders when kFlagPathSym is set
  std::string comment;
};

enum class HeaderStatus {
  kOk,
  kEnd,      // the end marker: 60 EA 00 00
  kDamaged,  // no id here, a size out of range, cut short or a header CRC that does not match
};

// Reads the header that starts at `pos` of data[0..size). On kOk *h holds it and *next is the
// offset behind it and its extended headers (where a member's data begins); on kEnd *next is
// behind the marker. Never reads outside the buffer.
HeaderStatus ReadHeader(const uint8_t* data, size_t size, size_t pos, Header* h, size_t* next);

// The bytes of a header: id, size, basic header, its CRC-32 and an empty extended header.
// The name and comment are cut at their first NUL; false when the header would exceed
// kMaxBasicHeader.
bool EncodeHeader(const Header& h, std::vector<uint8_t>* out);

// The end marker.
void AppendEnd(std::vector<uint8_t>* out);

uint32_t Crc(const uint8_t* data, size_t size);

// A member as read: its header and where its data lies in the archive's bytes.
struct Member {
  Header header;
  size_t data_offset = 0;
};

struct Archive {
  size_t start = 0;  // where the main header begins (past a self-extractor's program)
  Header main;
  std::vector<Member> members;
};

enum class ReadStatus {
  kOk,
  kNotArj,   // no main header in the first bytes
  kDamaged,  // a header after the main one is bad, or a member's data runs past the end
};

// Walks an archive held in memory. The main header is searched for in the first 64 KB, so
// self-extracting programs read too. On kDamaged *out keeps the members read before the fault
// and *error says where it was.
ReadStatus ReadArchive(const std::vector<uint8_t>& bytes, Archive* out, std::string* error);

// For repairs: every member header with a good CRC anywhere in the bytes whose data lies
// inside them, in file order, skipping the data of each one found.
std::vector<Member> SalvageMembers(const std::vector<uint8_t>& bytes);

// A member to write: its header (sizes and CRC filled in by the caller) and its data,
// stored as given.
struct OutMember {
  Header header;
  std::vector<uint8_t> data;
};

// A whole archive: main header, members, end marker. False when a header cannot be encoded.
bool WriteArchive(const Header& main, const std::vector<OutMember>& members, std::vector<uint8_t>* out);

// A member of `a` read back into an OutMember with its data copied from `bytes`.
OutMember CopyMember(const std::vector<uint8_t>& bytes, const Member& m);

// A stored member of `data` under `name` (already in stored form) with the time and attributes.
OutMember StoredMember(const std::string& name, uint32_t stamp, uint16_t attributes, std::vector<uint8_t> data);

enum class DataStatus {
  kOk,
  kUnsupportedMethod,  // compressed (methods 1 to 4): not decoded here
  kGarbled,            // encrypted: not decoded here
  kContinued,          // split across volumes
  kCrcMismatch,
};
// The original bytes of a member into *out, checked against its CRC. Nothing but kOk leaves
// bytes in *out, so a caller never writes data that did not check.
DataStatus MemberData(const std::vector<uint8_t>& bytes, const Member& m, std::vector<uint8_t>* out);
// The message for a status other than kOk.
const char* DataStatusText(DataStatus s);

// A fresh main header for an archive named `name` (its base name) made at `stamp`.
Header NewMainHeader(const std::string& name, uint32_t stamp);

// A self-extracting program of a whole, undamaged archive: a small DOS program that only says
// what it is, with the archive from its main header on behind it (a program already in front
// is replaced). False, with *error, when the bytes are no whole archive.
bool MakeSelfExtractor(const std::vector<uint8_t>& archive, std::vector<uint8_t>* exe, std::string* error);

}  // namespace arj
