// tk5dintl.cpp -- stand-in for the outside library that makes Program Manager groups (ordinal
// 100) and items (ordinal 103). It records each call; it talks to no Program Manager.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

namespace {
std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("(null)"); }
}  // namespace

extern "C" int WINAPI ProgmanCreateGroup(const char* caption, const char* group_file) {
  standin::Journal("TK5DINTL 100", Text(caption) + " " + Text(group_file));
  return 1;
}

extern "C" int WINAPI ProgmanAddItem(const char* command_line, const char* description, const char* icon_file,
                                     short icon_index) {
  standin::Journal("TK5DINTL 103", Text(command_line) + " " + Text(description) + " " + Text(icon_file) + " " +
                                       std::to_string(icon_index));
  return 1;
}
