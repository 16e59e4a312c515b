// harness_probe.cpp -- a GoogleTest program whose second case does what TK_PROBE says, for the
// Win32 test runner's own tests: "exit" ends the process there with exit code 0; "close-output"
// closes its standard output there, so the cases after it run unseen; "skip" skips the case,
// which a whole run passes with.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(HarnessProbe, First) { SUCCEED(); }

TEST(HarnessProbe, Second) {
  const char* mode = std::getenv("TK_PROBE");
  const std::string m = mode ? mode : "";
  std::fflush(stdout);
  if (m == "exit") ExitProcess(0);
  if (m == "close-output") CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  if (m == "skip") GTEST_SKIP() << "skipped as asked";
}

TEST(HarnessProbe, Last) { SUCCEED(); }

}  // namespace
