// unicode_names.h -- names an archive holds in Unicode (pax records, LZH's Unicode headers), and
// the local code page that must be able to hold them before a module shows or writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk::viewer {

// The code page the module's names live in. The Win32 modules give the ANSI code page.
class LocalNames {
 public:
  virtual ~LocalNames() = default;
  // The name in the local code page; false when a character has no place there.
  virtual bool FromUnicode(const std::u16string& name, std::string* local) = 0;
};

// Decodes UTF-8; false for a malformed sequence, an overlong form or a surrogate.
bool Utf8ToUtf16(const std::string& utf8, std::u16string* out);

// A UTF-16LE byte field (an odd last byte is dropped).
std::u16string Utf16LeText(const uint8_t* p, size_t n);

// The local form of a UTF-8 name: plain ASCII passes as it is, anything else through names.
// false when the UTF-8 is malformed, or names is null or cannot hold it.
bool LocalFromUtf8(const std::string& utf8, LocalNames* names, std::string* local);

}  // namespace tk::viewer
