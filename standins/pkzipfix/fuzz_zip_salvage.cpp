// fuzz_zip_salvage.cpp -- pkzipfix's salvage over any bytes, and over its own output: no crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standins/pkzipfix/zip_salvage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  pkzipfix::SalvageReport report;
  std::vector<uint8_t> fixed = pkzipfix::SalvageZip(bytes, &report);
  if (!fixed.empty()) pkzipfix::SalvageZip(fixed, &report);
  return 0;
}
