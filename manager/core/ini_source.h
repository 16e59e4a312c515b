// ini_source.h -- the settings file as the portable rules see it: one read of a key as text.
#pragma once

#include <cstddef>
#include <string>

namespace mgr {

// A private-profile file. Get returns the key's value, or def when the key (or its
// section) is absent, cut to max_chars characters, as the profile call does with a
// buffer of max_chars + 1 bytes.
class IniSource {
 public:
  virtual ~IniSource() = default;
  virtual std::string Get(const char* section, const char* key, const char* def, size_t max_chars) const = 0;
  // The integer call: a value that does not start with a number reads as 0.
  virtual int GetInt(const char* section, const char* key, int def) const;
};

// Compares without regard to ASCII case.
bool EqualNoCase(const std::string& a, const char* b);
std::string Lower(std::string s);
// The signed decimal reading of a profile value ("%d"): leading blanks, a sign, digits;
// anything else ends it, and a text with no digits gives 0.
long ParseDecimal(const std::string& text);

}  // namespace mgr
