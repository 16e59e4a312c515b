// test_overwrite_rules.cpp -- the overwrite decision table and the DOS clock.
#include <gtest/gtest.h>

#include "engines/unzip/extract/overwrite_rules.h"

namespace {

using tk::ExistingFile;
using tk::OverwriteAction;

// Checks two pure functions by fixed expectations, with no files touched. The first test feeds
// rows of on-disk state, option flags and a rename mark to the decision function and compares the
// action. The second packs calendar values into DOS words and compares the result with Unix
// seconds.
TEST(OverwriteRules, DecisionTable) {
  const OverwriteAction X = OverwriteAction::kExtract, S = OverwriteAction::kSkip, A = OverwriteAction::kAsk;
  struct Case {
    ExistingFile existing;
    // Rows fill this by position, so inserting or reordering a field in OverwriteState silently
    // changes what each row means.
    tk::OverwriteState s;  // freshen, update, newer_only, overwrite_all, force_overwrite, skip_all
    bool renamed;
    OverwriteAction action;
  } cases[] = {
      {ExistingFile::kNone, {0, 0, 0, 0, 0, 0}, false, X},
      {ExistingFile::kNone, {1, 1, 0, 0, 0, 0}, false, S},  // -f: only over existing files
      {ExistingFile::kNone, {1, 1, 0, 0, 0, 0}, true, X},   // unless the user renamed it
      {ExistingFile::kOlder, {0, 0, 1, 0, 0, 0}, false, X},  // -n replaces older files unasked
      {ExistingFile::kOlder, {0, 0, 0, 0, 0, 1}, false, S},
      {ExistingFile::kOlder, {0, 0, 0, 1, 1, 0}, false, X},
      {ExistingFile::kOlder, {0, 1, 0, 0, 0, 0}, false, A},
      {ExistingFile::kSameOrNewer, {0, 1, 0, 0, 0, 0}, false, S},  // -u
      {ExistingFile::kSameOrNewer, {0, 1, 0, 0, 0, 0}, true, A},
      {ExistingFile::kSameOrNewer, {0, 0, 1, 0, 0, 0}, false, S},
      {ExistingFile::kSameOrNewer, {0, 0, 0, 1, 0, 0}, false, X},
      {ExistingFile::kSameOrNewer, {0, 0, 0, 0, 0, 0}, false, A},
      {ExistingFile::kSameOrNewer, {0, 0, 0, 1, 1, 1}, false, S},  // skip_all wins
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(int(cases[i].action), int(tk::DecideOverwrite(cases[i].existing, cases[i].s, cases[i].renamed)))
        << "case " << i;
}

TEST(OverwriteRules, DosTimeToUnixTime) {
  // Packs the year since 1980 from bit 9, the month from bit 5 and the day below: 29 February 2000
  // gives 20, 2, 29, or 10333.
  auto date = [](int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); };
  // Seconds are stored halved, so odd ones would be lost; the cases use 58, which packs as 29 and
  // comes back whole.
  auto time = [](int h, int mi, int s) { return uint16_t((h << 11) | (mi << 5) | (s / 2)); };
  EXPECT_EQ(315532800, tk::DosTimeToUnixTime(date(1980, 1, 1), 0));
  EXPECT_EQ(951782400 + 13 * 3600 + 14 * 60 + 58, tk::DosTimeToUnixTime(date(2000, 2, 29), time(13, 14, 58)));
  EXPECT_EQ(951868800, tk::DosTimeToUnixTime(date(2000, 3, 1), 0));
  // 86399 - 1 is 23:59:58, the last moment of a day that two-second steps can express.
  EXPECT_EQ(1735603200 + 86399 - 1, tk::DosTimeToUnixTime(date(2024, 12, 31), time(23, 59, 58)));
  // 2100 is not a leap year: 1 March follows 28 February.
  EXPECT_EQ(86400, tk::DosTimeToUnixTime(date(2100, 3, 1), 0) - tk::DosTimeToUnixTime(date(2100, 2, 28), 0));
}

}  // namespace
