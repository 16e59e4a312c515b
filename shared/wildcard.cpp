// wildcard.cpp -- DOS-style wildcard matching and the file-spec splitter.
#include "shared/wildcard.h"

#include <cstring>

namespace tk {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Matches one part (base or extension). A "*" swallows the rest of both texts, so
// anything after it in the mask is ignored; "?" takes one character or none.
bool MatchPart(const std::string& pattern, const std::string& text) {
  size_t t = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    char c = pattern[p];
    if (c == '*') return true;
    if (c == '?') {
      if (t < text.size()) ++t;
      continue;
    }
    if (t >= text.size() || Upper(c) != Upper(text[t])) return false;
    ++t;
  }
  return t == text.size();
}

}  // namespace

FileSpecParts SplitFileSpec(const char* path) {
  FileSpecParts parts;
  std::string rest = path ? path : "";

  size_t colon = rest.find(':');
  bool has_drive = colon != std::string::npos;
  if (has_drive) {
    parts.drive = rest.substr(0, colon + 1);
    rest = rest.substr(colon + 1);
  }

  // With a drive, a separator right after it is the root, not a split point.
  size_t from = has_drive ? 1 : 0;
  size_t sep = std::string::npos;
  if (rest.size() > from) {
    size_t back = rest.find_last_of('\\');
    if (back != std::string::npos && back >= from) sep = back;
    if (sep == std::string::npos) {
      size_t slash = rest.find_last_of('/');
      if (slash != std::string::npos && slash >= from) sep = slash;
    }
  }

  std::string name;
  if (sep != std::string::npos) {
    parts.directory = rest.substr(0, sep) + "\\";
    name = rest.substr(sep + 1);
  } else if (has_drive && !rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    parts.directory = rest.substr(0, 1);
    name = rest.substr(1);
  } else {
    name = rest;
  }

  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    parts.base = name.substr(0, dot);
    parts.extension = name.substr(dot);
  } else {
    parts.base = name;
  }
  return parts;
}

}  // namespace tk

extern "C" int MatchWildcard(const char* name, const char* mask) {
  tk::FileSpecParts n = tk::SplitFileSpec(name);
  tk::FileSpecParts m = tk::SplitFileSpec(mask);

  if (!m.directory.empty() && !tk::EqualNoCase(m.directory, n.directory)) return 0;
  if (n.base.empty() || m.base.empty()) return 0;
  if (!tk::MatchPart(m.base, n.base)) return 0;
  if (n.extension.empty() && m.extension.empty()) return 1;
  std::string mext = m.extension.empty() ? "" : m.extension.substr(1);
  std::string next = n.extension.empty() ? "" : n.extension.substr(1);
  return tk::MatchPart(mext, next) ? 1 : 0;
}
