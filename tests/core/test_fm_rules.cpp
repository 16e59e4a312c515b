// test_fm_rules.cpp -- the File Manager extension's reading of the open command and its size
// estimate, past 2 GB and 4 GB.
#include <gtest/gtest.h>

#include "fmext/core/fm_rules.h"

namespace {

TEST(FmRules, ManagerPathFromOpenCommand) {
  struct {
    const char* command;
    const char* path;
  } cases[] = {
      {"C:\\TAMRIK\\TK53INTL.EXE %1", "C:\\TAMRIK\\TK53INTL.EXE"},
      {"\"C:\\Program Files\\Tamrik\\TK53INTL.EXE\" %1", "C:\\Program Files\\Tamrik\\TK53INTL.EXE"},
      {"\"C:\\Program Files\\Tamrik\\TK53INTL.EXE\" \"%1\"", "C:\\Program Files\\Tamrik\\TK53INTL.EXE"},
      {"  C:\\TK53INTL.EXE  ", "C:\\TK53INTL.EXE"},  // no '%': used whole
      {"%1", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, fmx::ManagerPathFromOpenCommand(c.command)) << c.command;
}

TEST(FmRules, ManagerCommandLine) {
  EXPECT_EQ("C:\\TAMRIK~1\\TK53INTL.EXE", fmx::ManagerCommandLine("C:\\TAMRIK~1\\TK53INTL.EXE"));
  // No 8.3 form: the long path stays one argument.
  EXPECT_EQ("\"C:\\Program Files\\Tamrik\\TK53INTL.EXE\"",
            fmx::ManagerCommandLine("C:\\Program Files\\Tamrik\\TK53INTL.EXE"));
}

TEST(FmRules, SizeEstimate) {
  struct {
    std::vector<uint32_t> sizes;
    const char *count, *total, *estimate;
  } cases[] = {
      {{}, "0", "0 bytes", "0 bytes"},
      {{1}, "1", "1 bytes", "1 bytes"},  // half of 1 is 0: the sum shows
      {{10, 21}, "2", "31 bytes", "15 bytes"},
      {{0x80000000u, 0x10u}, "2", "2147483664 bytes", "1073741832 bytes"},              // past 2 GB: not negative
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 2}, "3", "8589934592 bytes", "4294967296 bytes"},  // past 4 GB: no wrap
  };
  for (const auto& c : cases) {
    fmx::SizeEstimate e = fmx::EstimateArchiveSize(c.sizes);
    EXPECT_EQ(c.count, e.count);
    EXPECT_EQ(c.total, e.total);
    EXPECT_EQ(c.estimate, e.estimate);
  }
}

}  // namespace
