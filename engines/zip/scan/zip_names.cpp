// zip_names.cpp -- entry names, base names and attribute values of the zip engine.
#include "engines/zip/scan/zip_names.h"

#include <vector>

namespace tk::zip {
namespace {

// Converts between disk paths and the names an archive stores, and reduces system attribute words
// to single DOS values. ExternalToInternalName strips the drive and leading separators, turns "\"
// into "/", and only then calls ResolveDotParts, which splits on "/" alone. The functions keep no
// state between calls.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops "." parts and empty ones (from doubled separators), and lets ".." take back the
// part before it, never above the start. A trailing "/" stays.
std::string ResolveDotParts(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    if (part == "..") {
      // With nothing left to take back, ".." is simply dropped: "A/../../B" gives "B".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // For the last part slash is the name's size, so start passes the end and the loop stops.
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  // The check on out keeps "./" from becoming "/"; it also ensures name is not empty before back()
  // is called.
  if (!out.empty() && name.back() == '/') out += '/';
  return out;
}

}  // namespace

std::string ExternalToInternalName(const std::string& disk_name, bool store_paths) {
  size_t at = 0;
  if (disk_name.size() >= 2 && disk_name[1] == ':' &&
      ((disk_name[0] >= 'A' && disk_name[0] <= 'Z') || (disk_name[0] >= 'a' && disk_name[0] <= 'z')))
    at = 2;
  while (at < disk_name.size() && IsSeparator(disk_name[at])) ++at;
  std::string name = store_paths ? disk_name.substr(at) : GetBaseName(disk_name.substr(at));
  for (char& c : name)
    if (c == '\\') c = '/';
  return store_paths ? ResolveDotParts(name) : name;
}

std::string InternalToExternalName(const std::string& entry_name) {
  std::string name = entry_name;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string GetBaseName(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  // A path ending in a separator gives an empty base name.
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

size_t SharedFolderLength(const char* a, const char* b) {
  size_t last = 0;
  // Bytes must match exactly, so "C:\Data\A" and "C:\DATA\A" share only up to position 2, although
  // the later comparison ignores case.
  for (size_t i = 0; a[i] && a[i] == b[i] && static_cast<unsigned char>(a[i]) < 0x80; ++i)
    if (IsSeparator(a[i])) last = i;
  return last;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool TakesFile(uint32_t attributes, bool include_hidden_system) {
  if (attributes & kAttrDirectory) return false;
  if (!include_hidden_system && (attributes & (kAttrHidden | kAttrSystem))) return false;
  return true;
}

uint32_t DosAttributeValue(uint32_t attributes, uint32_t none_of_these) {
  if (attributes == 0) return kAttrArchive;
  // The order of the tests decides between several bits: 0x21 gives 0x01, as read-only is tested
  // before archive.
  if (attributes & kAttrSystem) return kAttrSystem;
  if (attributes & kAttrHidden) return kAttrHidden;
  if (attributes & kAttrReadOnly) return kAttrReadOnly;
  if (attributes & kAttrDirectory) return kAttrDirectory;
  if (attributes & kAttrArchive) return kAttrArchive;
  return none_of_these;
}

}  // namespace tk::zip
