// cmdtext.h -- splitting an engine command text into its "|"-separated tokens.
#pragma once

#include <string>
#include <vector>

namespace tk {

// Turns every CR and LF into "|", cuts the text at "|", drops the leading blanks of each
// token (the characters of `leading`) and skips empty tokens. Trailing blanks stay.
std::vector<std::string> SplitCommandTokens(const std::string& text, const char* leading = " ");

// ASCII upper-casing; bytes above 127 are left as they are.
std::string UpperAscii(std::string s);

}  // namespace tk
