// cmdtext.h -- splitting an engine command text into its "|"-separated tokens.
#pragma once

#include <string>
#include <vector>

namespace tk {

// Turns every CR and LF into "|", cuts the text at "|", drops the leading blanks of each
// token (the characters of `leading`) and skips empty tokens. Trailing blanks stay.
std::vector<std::string> SplitCommandTokens(const std::string& text, const char* leading = " ");

// A spec in double quotes names one stored member exactly: the text between the quotes, its
// folder included, with no wildcard, option, list or directory reading. The manager writes
// its list files this way; a spec without quotes keeps the engines' own rules.
std::string ExactSpec(const std::string& stored_name);
// The name inside an exact spec (blanks after its closing quote ignored); false for any other.
bool ReadExactSpec(const std::string& spec, std::string* stored_name);
// One stored name against another: byte for byte, "\" and "/" alike.
bool SameStoredName(const std::string& a, const std::string& b);

// ASCII upper-casing; bytes above 127 are left as they are.
std::string UpperAscii(std::string s);

}  // namespace tk
