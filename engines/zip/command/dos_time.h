// dos_time.h -- the DOS date and time value the zip engine keeps for file and entry times.
#pragma once

#include <cstdint>

namespace tk::zip {

// The first and last moments a DOS value can hold.
constexpr uint32_t kDosTimeMin = 0x00210000u;  // 1 January 1980, 00:00:00
constexpr uint32_t kDosTimeMax = 0xFF9FBF7Du;  // 31 December 2107, 23:59:58

// Date in the high half (year - 1980, month, day), time in the low half (hour, minute,
// second / 2), so that comparing two values compares the moments. A year before 1980
// gives kDosTimeMin and one after 2107 gives kDosTimeMax: the year field has 7 bits, and a
// later year would otherwise wrap round to an early one. Fields are not checked
// against the calendar (31 February passes).
uint32_t MakeDosDateTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace tk::zip
