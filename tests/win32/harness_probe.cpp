// harness_probe.cpp -- a GoogleTest program that goes wrong in its second case the ways the
// Win32 test runner must catch, as TK_PROBE says: "exit" ends the process there with exit
// code 0; "close-output" closes its standard output there, so the cases after it run unseen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(HarnessProbe, First) { SUCCEED(); }

TEST(HarnessProbe, GoesWrong) {
  const char* mode = std::getenv("TK_PROBE");
  const std::string m = mode ? mode : "";
  std::fflush(stdout);
  if (m == "exit") ExitProcess(0);
  if (m == "close-output") CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

TEST(HarnessProbe, Last) { SUCCEED(); }

}  // namespace
