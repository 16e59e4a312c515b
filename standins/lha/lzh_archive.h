// lzh_archive.h -- LZH member headers (levels 0, 1 and 2) and the -lh0-, -lh5-, -lh6- and -lh7-
// decoders with the CRC-16 LHA stores, for the LHA.EXE stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standin::lha {

struct Member {
  std::string name;    // without folder
  std::string folder;  // "\"-separated, empty when none
  std::string method;  // the five characters between the dashes' pair, such as "-lh5-"
  size_t data_offset = 0;
  uint32_t packed = 0;  // the packed data's size, extended headers excluded
  uint32_t size = 0;
  uint16_t crc = 0;
  uint16_t dos_time = 0, dos_date = 0;  // levels 0 and 1
};

// Walks the member headers from offset start. false when a header runs past the end of the
// archive (the members read before it are kept).
bool ReadMembers(const uint8_t* archive, size_t size, size_t start, std::vector<Member>* out);

// The offset of the first header of a self-extracting program: two bytes before the first "-lh".
// 0 when there is none.
size_t FindFirstHeader(const uint8_t* archive, size_t size);

enum class Decoded { kOk, kUnsupported, kDamaged, kBadCrc };
// Expands one member's packed bytes into out (its size bytes) and checks its CRC-16.
Decoded DecodeMember(const uint8_t* packed, size_t packed_size, const Member& m, std::vector<uint8_t>* out);

// LHA's CRC-16 (polynomial 0xA001, reflected, from 0).
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);

}  // namespace standin::lha
