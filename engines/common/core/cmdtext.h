// cmdtext.h -- splitting an engine command text into its "|"-separated tokens.
#pragma once

#include <string>
#include <vector>

namespace tk {

// Turns every CR and LF into "|", cuts the text at "|", drops the leading blanks of each
// token and skips empty tokens. Trailing blanks stay part of a token.
std::vector<std::string> SplitCommandTokens(const std::string& text);

// ASCII upper-casing; bytes above 127 are left as they are.
std::string UpperAscii(std::string s);

}  // namespace tk
