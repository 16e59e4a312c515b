// rules_common.h -- the small pieces every operation's command builder is made of: a switch
// bit, a program in the program directory, the work directory with its "\", the "|"-joined
// token line, and names compared without regard to case. For the *_rules.cpp files only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "manager/operations/core/command_rules.h"

namespace mgr {
namespace rules {

inline bool On(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// "<program_dir>\<name>".
inline std::string Program(const CommandContext& c, const char* name) { return c.program_dir + "\\" + name; }

// The work directory with one trailing "\".
inline std::string WorkSlash(const CommandContext& c) {
  std::string w = c.work_dir;
  if (w.empty() || w.back() != '\\') w += '\\';
  return w;
}

// Tokens join behind "|" for an engine and directly for a DOS program.
class Line {
 public:
  Line(bool engine, std::string first) : engine_(engine), text_(std::move(first)) {}
  void Add(const std::string& token) { text_ += (engine_ ? "|" : "") + token; }
  void AddIf(bool when, const std::string& token) {
    if (when) Add(token);
  }
  void Raw(const std::string& s) { text_ += s; }
  std::string& text() { return text_; }
  const std::string& text() const { return text_; }

 private:
  bool engine_;
  std::string text_;
};

// ASCII letters alike in either case; DOS names know no others.
inline bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace rules
}  // namespace mgr
