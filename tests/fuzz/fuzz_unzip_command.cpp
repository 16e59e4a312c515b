// fuzz_unzip_command.cpp -- the unzip command text: any bytes parse without fault, and "@"
// lists (served from the input itself) never recurse without end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engines/unzip/command/unzip_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every list read parses the whole input again: keep inputs to command-text sizes.
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Every list file holds the input again, so nesting is as deep as the parser allows.
  auto read_list = [&text](const std::string&, std::string* out) {
    *out = text;
    return true;
  };
  tk::UnzipCommand cmd;
  if (tk::ParseUnzipCommand(text, read_list, &cmd) == tk::UnzipParseResult::kOk) {
    if (cmd.archive.size() >= tk::kArchivePathSize || cmd.directory.size() >= tk::kDirectorySize)
      __builtin_trap();
    tk::IsForbiddenUnzipCombination(cmd.options);
  }
  return 0;
}
