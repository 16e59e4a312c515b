// unicode_names.cpp -- UTF-8 and UTF-16 names turned into the local code page.
#include <cstdint>

#include "viewer/modules/common/unicode_names.h"

namespace tk::viewer {

bool Utf8ToUtf16(const std::string& utf8, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    unsigned len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // A len of 0 marks a stray continuation byte or a lead byte from F8 up; the second test keeps
    // the loop below from reading past the end of a cut sequence.
    if (len == 0 || i + len > utf8.size()) return false;
    uint32_t c = len == 1 ? b : b & (0x7F >> len);
    for (unsigned k = 1; k < len; ++k) {
      const uint8_t x = uint8_t(utf8[i + k]);
      if ((x & 0xC0) != 0x80) return false;
      c = c << 6 | (x & 0x3F);
    }
    // Indexed by len: the smallest code point that needs that many bytes, so C0 80, which decodes
    // to 0, is refused as overlong.
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      // U+1F600 becomes 0xF600 here, then the pair D83D DE00.
      c -= 0x10000;
      out->push_back(char16_t(0xD800 | (c >> 10)));
      out->push_back(char16_t(0xDC00 | (c & 0x3FF)));
    } else {
      out->push_back(char16_t(c));
    }
    i += len;
  }
  return true;
}

std::u16string Utf16LeText(const uint8_t* p, size_t n) {
  std::u16string s;
  for (size_t i = 0; i + 1 < n; i += 2) s.push_back(char16_t(p[i] | p[i + 1] << 8));
  return s;
}

bool LocalFromUtf8(const std::string& utf8, LocalNames* names, std::string* local) {
  bool ascii = true;
  for (char c : utf8)
    if (uint8_t(c) >= 0x80) ascii = false;
  if (ascii) {
    *local = utf8;
    return true;
  }
  std::u16string wide;
  // names is tested only here, so a null one still lets plain ASCII through.
  return names && Utf8ToUtf16(utf8, &wide) && names->FromUnicode(wide, local);
}

}  // namespace tk::viewer
