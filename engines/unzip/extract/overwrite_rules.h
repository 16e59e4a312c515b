// overwrite_rules.h -- whether an existing file may be replaced, and the DOS clock it is judged by.
#pragma once

#include <cstdint>

namespace tk {

enum class ExistingFile { kNone, kOlder, kSameOrNewer };
enum class OverwriteAction { kExtract, kSkip, kAsk };

struct OverwriteState {
  int freshen = 0;
  int update = 0;
  int newer_only = 0;
  int overwrite_all = 0;
  int force_overwrite = 0;
  int skip_all = 0;
};

// The first rule that holds for the existing file decides.
OverwriteAction DecideOverwrite(ExistingFile existing, const OverwriteState& s, bool user_renamed);

// Seconds since 1970-01-01 00:00 on the local clock for a DOS date and time.
int64_t DosTimeToUnixTime(uint16_t dos_date, uint16_t dos_time);

}  // namespace tk
