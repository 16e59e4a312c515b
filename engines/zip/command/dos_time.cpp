// dos_time.cpp -- building DOS date and time values.
#include "engines/zip/command/dos_time.h"

namespace tk::zip {

uint32_t MakeDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return kDosTimeMin;
  if (year > 2107) return kDosTimeMax;
  // Each field is kept to its width, so that a wild value cannot spill into its neighbour.
  return uint32_t(year - 1980) << 25 | (uint32_t(month) & 0xF) << 21 | (uint32_t(day) & 0x1F) << 16 |
         (uint32_t(hour) & 0x1F) << 11 | (uint32_t(minute) & 0x3F) << 5 | (uint32_t(second) / 2 & 0x1F);
}

}  // namespace tk::zip
