// overwrite_rules.cpp -- the overwrite decision and DOS time arithmetic.
#include "engines/unzip/extract/overwrite_rules.h"

namespace tk {

// Chooses between extracting, skipping and asking from the existing file's age and the run's
// flags, and turns DOS dates and times into seconds. The order of the tests matters: for an older
// file newer_only wins over skip_all, while for one as new or newer both skip before the overwrite
// flags are looked at.
OverwriteAction DecideOverwrite(ExistingFile existing, const OverwriteState& s, bool user_renamed) {
  switch (existing) {
    case ExistingFile::kNone:
      return (s.freshen && !user_renamed) ? OverwriteAction::kSkip : OverwriteAction::kExtract;
    case ExistingFile::kOlder:
      if (s.newer_only) return OverwriteAction::kExtract;
      if (s.skip_all) return OverwriteAction::kSkip;
      if (s.overwrite_all || s.force_overwrite) return OverwriteAction::kExtract;
      return OverwriteAction::kAsk;
    case ExistingFile::kSameOrNewer:
      if (s.newer_only || s.skip_all || (s.update && !user_renamed)) return OverwriteAction::kSkip;
      if (s.overwrite_all || s.force_overwrite) return OverwriteAction::kExtract;
      return OverwriteAction::kAsk;
  }
  return OverwriteAction::kAsk;
}

int64_t DosTimeToUnixTime(uint16_t dos_date, uint16_t dos_time) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int year = 1980 + (dos_date >> 9);
  int month = (dos_date >> 5) & 15;
  int day = dos_date & 31;
  // Seven bits of year reach 2107, so 2100 is the only exception to the four-year rule.
  auto leap = [](int y) { return y % 4 == 0 && y != 2100; };
  // Days from 1970 to 1979: ten years of 365 plus the leap days of 1972 and 1976.
  int64_t days = 3652;
  for (int y = 1980; y < year; ++y) days += leap(y) ? 366 : 365;
  if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
  if (month > 2 && leap(year)) ++days;
  days += day - 1;
  int hours = dos_time >> 11, minutes = (dos_time >> 5) & 63, seconds2 = dos_time & 31;
  return days * 86400 + hours * 3600 + minutes * 60 + 2 * seconds2;
}

}  // namespace tk
