// zip_salvage.h -- rebuilding a damaged ZIP archive from its local headers: every member
// whose data is whole and whose CRC-32 holds is kept, and a new central directory and end
// record are written for them. Plain bytes in, plain bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pkzipfix {

struct SalvageReport {
  std::vector<std::string> kept;     // member names, in archive order
  std::vector<std::string> dropped;  // names whose data was cut short or failed its CRC
};

// The repaired archive of data; empty when no member could be saved.
std::vector<uint8_t> SalvageZip(const std::vector<uint8_t>& data, SalvageReport* report);

}  // namespace pkzipfix
