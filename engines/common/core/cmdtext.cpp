// cmdtext.cpp -- splitting an engine command text into its tokens.
#include "engines/common/core/cmdtext.h"

namespace tk {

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

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace tk
