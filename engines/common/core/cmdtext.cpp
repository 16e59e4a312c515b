// cmdtext.cpp -- splitting an engine command text into its tokens.
#include "engines/common/core/cmdtext.h"

namespace tk {

// Cuts command text into tokens and handles the quoted form that names one stored member.
// SplitCommandTokens gathers characters until a separator, and its final flush delivers the last
// token, which has no separator behind it. ExactSpec adds the quotes and ReadExactSpec takes them
// off again.
std::vector<std::string> SplitCommandTokens(const std::string& text, const char* leading) {
  std::vector<std::string> tokens;
  std::string current;
  auto flush = [&] {
    size_t start = current.find_first_not_of(leading);
    if (start != std::string::npos) tokens.push_back(current.substr(start));
    current.clear();
  };
  for (char c : text) {
    if (c == '|' || c == '\r' || c == '\n')
      flush();
    else
      current += c;
  }
  flush();
  return tokens;
}

std::string ExactSpec(const std::string& stored_name) { return "\"" + stored_name + "\""; }

bool ReadExactSpec(const std::string& spec, std::string* stored_name) {
  // Blanks after the closing quote are the command text's, not the name's.
  size_t close = spec.find_last_not_of(' ');
  // A lone quote or an empty pair gives a close below 2 and is refused. For "ab" in quotes close
  // is 3, so two characters are taken from index 1.
  if (spec.empty() || spec[0] != '"' || close == std::string::npos || close < 2 || spec[close] != '"') return false;
  *stored_name = spec.substr(1, close - 1);
  return true;
}

bool SameStoredName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool sa = a[i] == '\\' || a[i] == '/', sb = b[i] == '\\' || b[i] == '/';
    if (sa != sb || (!sa && a[i] != b[i])) return false;
  }
  return true;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace tk
