// test_wildcard.cpp -- the DOS mask rules of MatchWildcard and the splits they rest on.
#include <gtest/gtest.h>

#include "shared/wildcard.h"

namespace {

struct MatchCase {
  const char* name;
  const char* mask;
  int expected;
};

TEST(Wildcard, MatchTable) {
  const MatchCase cases[] = {
      {"README", "*.*", 1},       {"README", "*", 1},
      {"README.TXT", "*.*", 1},   {"README.TXT", "*", 0},
      {"README.TXT", "README", 0},
      // Whatever follows "*" in its part is ignored.
      {"README.TXT", "R*.TXT", 1}, {"README.TXT", "R*ME.TXT", 1}, {"RXYZ.TXT", "R*ME.TXT", 1},
      // "?" takes one character or none.
      {"FOO", "FOO?", 1},         {"FOO", "FOO.*", 1},
      {"FOO.C", "*.C?", 1},       {"FOO.CPP", "*.C?", 0},
      {"FO", "F??", 1},           {"FOOO", "F??", 0},
      // Case-blind, for letters only.
      {"readme.txt", "README.TXT", 1}, {"A_B.TXT", "a_b.txt", 1},
      // A directory in the mask must equal the name's.
      {"DIR\\README.TXT", "*.TXT", 1}, {"DIR\\README.TXT", "dir\\*.txt", 1},
      {"DIR\\README.TXT", "OTHER\\*.TXT", 0}, {"A\\B\\C.TXT", "A\\B\\*.*", 1},
      {"A\\B\\C.TXT", "B\\*.*", 0},
      // Directory entries and empty bases match nothing.
      {"DIR\\", "*.*", 0},        {"DIR\\", "*", 0},
      {"README.TXT", ".TXT", 0},  {".PROFILE", "*.*", 0},
      // The drive is never compared.
      {"C:\\FOO.TXT", "D:\\*.TXT", 1},
      {"FOO.", "FOO", 1},         {"FOO.", "FOO.*", 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const MatchCase& c = cases[i];
    EXPECT_EQ(c.expected, MatchWildcard(c.name, c.mask))
        << "case " << i << ": " << c.name << " against " << c.mask;
  }
}

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* base;
  const char* extension;
};

TEST(Wildcard, SplitTable) {
  const SplitCase cases[] = {
      {"C:\\FOO.TXT", "C:", "\\", "FOO", ".TXT"},
      {"C:FOO.TXT", "C:", "", "FOO", ".TXT"},
      {"C:\\DIR\\FOO", "C:", "\\DIR\\", "FOO", ""},
      {"A/B/C.TXT", "", "A/B\\", "C", ".TXT"},
      {"DIR\\SUB/X.TXT", "", "DIR\\", "SUB/X", ".TXT"},
      {"A.B.C", "", "", "A.B", ".C"},
      {"DIR\\", "", "DIR\\", "", ""},
      {"", "", "", "", ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const SplitCase& c = cases[i];
    tk::FileSpecParts p = tk::SplitFileSpec(c.path);
    EXPECT_EQ(c.drive, p.drive) << "case " << i << ": " << c.path;
    EXPECT_EQ(c.directory, p.directory) << "case " << i << ": " << c.path;
    EXPECT_EQ(c.base, p.base) << "case " << i << ": " << c.path;
    EXPECT_EQ(c.extension, p.extension) << "case " << i << ": " << c.path;
  }
}

}  // namespace
