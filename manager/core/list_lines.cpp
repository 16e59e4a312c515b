// list_lines.cpp -- reading the fields of list lines.
#include "manager/core/list_lines.h"

#include <cstdlib>

namespace mgr {
namespace {

// The text of field n when at least `tabs` tabs stand in the line.
std::optional<std::string> Field(const std::string& line, int n, int tabs) {
  // Callers must keep n below tabs and tabs at 8 or less, because pos[n] is read as the tab that
  // closes the field.
  size_t pos[8];
  int found = 0;
  for (size_t i = 0; i < line.size() && found < tabs; ++i)
    if (line[i] == '\t') pos[found++] = i;
  if (found < tabs) return std::nullopt;
  // For "a.txt\tA.TXT\t120\t60\t" and n 2, the text starts behind the second tab and ends before
  // the third: "120".
  size_t begin = n == 0 ? 0 : pos[n - 1] + 1;
  return line.substr(begin, pos[n] - begin);
}

}  // namespace

std::optional<std::string> GetLineName(const std::string& line) { return Field(line, 0, 1); }
std::optional<std::string> GetLineShortName(const std::string& line) { return Field(line, 1, 2); }

int32_t GetLineLength(const std::string& line) {
  auto f = Field(line, 2, 3);
  // strtol stops at the first character that is no digit, so an empty field also reads as 0.
  return f ? static_cast<int32_t>(std::strtol(f->c_str(), nullptr, 10)) : 0;
}

int32_t GetLineSize(const std::string& line) {
  auto f = Field(line, 3, 4);
  return f ? static_cast<int32_t>(std::strtol(f->c_str(), nullptr, 10)) : 0;
}

// The length stays the same, since each character is replaced one for one.
std::string FieldText(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = '?';
  return out;
}

// A line without the tabs asked for falls back to its whole text, so plain lines work too.
std::string LineDisplayName(const std::string& line, bool short_names) {
  auto f = short_names ? GetLineShortName(line) : GetLineName(line);
  return f ? *f : line;
}

}  // namespace mgr
