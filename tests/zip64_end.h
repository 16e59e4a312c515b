// zip64_end.h -- a test archive closed as a ZIP64 writer closes it: ZIP64's end record and
// locator between the central directory and the end record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testzip {

// The archive closed by ZIP64's records, its comment kept. With sentinels the end record's counts, size and offset hold 0xFFFF and 0xFFFFFFFF,
// as writers leave them when the real values do not fit; without, they keep their values, as
// Python's zipfile writes them for a directory of more than 65,535 members that still fits.
inline std::vector<uint8_t> Zip64Closed(std::vector<uint8_t> zip, bool sentinels = true) {
  const auto get = [&zip](size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | zip[at + size_t(i)];
    return v;
  };
  const auto put = [](std::vector<uint8_t>* b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b->push_back(uint8_t(v >> (8 * i)));
  };
  size_t end = zip.size() - 22;
  while (end > 0 && !(get(end, 4) == 0x06054B50 && end + 22 + get(end + 20, 2) == zip.size())) --end;
  const std::vector<uint8_t> comment(zip.begin() + ptrdiff_t(end) + 22, zip.end());
  const uint64_t count = get(end + 10, 2), size = get(end + 12, 4), offset = get(end + 16, 4);
  std::vector<uint8_t> tail;
  put(&tail, 0x06064B50, 4);  // end record: its size after this field, versions, disks
  put(&tail, 44, 8);
  put(&tail, 45, 2);
  put(&tail, 45, 2);
  put(&tail, 0, 4);
  put(&tail, 0, 4);
  put(&tail, count, 8);
  put(&tail, count, 8);
  put(&tail, size, 8);
  put(&tail, offset, 8);
  put(&tail, 0x07064B50, 4);  // locator: the disk and offset of that record, the disk count
  put(&tail, 0, 4);
  put(&tail, end, 8);
  put(&tail, 1, 4);
  put(&tail, 0x06054B50, 4);
  put(&tail, 0, 4);
  put(&tail, sentinels ? 0xFFFF : count, 2);
  put(&tail, sentinels ? 0xFFFF : count, 2);
  put(&tail, sentinels ? 0xFFFFFFFF : size, 4);
  put(&tail, sentinels ? 0xFFFFFFFF : offset, 4);
  put(&tail, comment.size(), 2);
  tail.insert(tail.end(), comment.begin(), comment.end());
  zip.resize(end);
  zip.insert(zip.end(), tail.begin(), tail.end());
  return zip;
}

}  // namespace testzip
