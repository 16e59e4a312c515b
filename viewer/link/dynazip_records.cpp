// dynazip_records.cpp -- DynaZip's command records: defaults, bytes, file lists and status texts.
#include "viewer/link/dynazip_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shared/wildcard.h"

namespace tk::dynazip {

void InitDunzipCommand(DunzipCommand* c) {
  // Zeroing comes first, so callers must fill in their own fields after this call; any set earlier
  // are lost.
  std::memset(c, 0, sizeof *c);
  c->size = kDunzipCommandSize;
  c->function = kDunzipDefault;
  c->reserved20 = 0xFFFFFFFFu;
  c->no_folders = 1;
  c->reserved52 = 1;
  c->reserved56 = 1;
}

void InitDzipCommand(DzipCommand* c) {
  std::memset(c, 0, sizeof *c);
  c->size = kDzipCommandSize;
  c->function = kDzipDefault;
  c->reserved40 = 5;
  c->reserved44 = 1;
}

namespace {
template <class R>
std::vector<uint8_t> BytesOf(const R& r) {
  // Both records are packed to one byte, so the copy holds no padding and is exactly 142 or 188
  // bytes long.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(p, p + sizeof r);
}
bool Plain(const std::string& s) {
  // Taken as unsigned, bytes from 0x80 up pass; as signed values they would be negative and fail
  // the test against 0x20.
  for (unsigned char c : s)
    if (c == '"' || c < 0x20) return false;
  return true;
}
}  // namespace

std::vector<uint8_t> RecordBytes(const DunzipCommand& c) { return BytesOf(c); }
std::vector<uint8_t> RecordBytes(const DzipCommand& c) { return BytesOf(c); }

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    // The high half goes first, so 142 (0x8E) gives "8e".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

bool QuoteListName(const ListedEntry& e, std::string* out) {
  const bool has_folder = !e.folder.empty() && static_cast<unsigned char>(e.folder[0]) > 0x20;
  // On refusal *out keeps its old value. The folder is checked only when it will be written.
  if (e.name.empty() || !Plain(e.name) || (has_folder && !Plain(e.folder))) return false;
  *out = has_folder ? "\"" + e.folder + "/" + e.name + "\"" : "\"" + e.name + "\"";
  return true;
}

std::vector<ListName> ParseListNames(const std::string& text) {
  std::vector<ListName> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end;
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      // An unclosed quote takes the rest of the text. The index then ends one past the size, which
      // the loop condition still stops on.
      if (end == std::string::npos) end = text.size();
      out.push_back({text.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      out.push_back({text.substr(i, end - i), false});
      i = end;
    }
  }
  return out;
}

namespace {
std::string Folded(std::string s) {
  for (char& c : s) {
    if (c == '\\') c = '/';
    // Only ASCII letters are folded; other bytes must match exactly.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}
std::string Backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}
}  // namespace

bool ListNameTakes(const ListName& listed, const std::string& stored) {
  // Both sides get backslashes before matching, so either separator in the pattern fits either one
  // in the stored name.
  if (!listed.quoted && listed.text.find_first_of("*?") != std::string::npos)
    return MatchWildcard(Backslashed(stored).c_str(), Backslashed(listed.text).c_str()) != 0;
  return Folded(listed.text) == Folded(stored);
}

std::vector<std::string> ParseFileList(const std::string& text) {
  std::vector<std::string> out;
  for (const ListName& n : ParseListNames(text)) out.push_back(n.text);
  return out;
}

int MajorStatusTotal(const std::string& text) {
  size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return 0;
  // Eleven characters cannot overflow a long long, so the clamp below sees the true value:
  // 99999999999 becomes 0x7FFFFFFF. A trailing blank leaves no digits and gives 0.
  std::string digits = text.substr(blank + 1, 11);
  long long n = std::strtoll(digits.c_str(), nullptr, 10);
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : n < 0 ? 0 : int(n);
}

int OverallPercent(int begun, int percent, int total) {
  if (total <= 0) return -1;
  if (begun < 1) begun = 1;
  // Files before this one count as 100 each: begun 3, percent 50, total 4 gives (200 + 50) / 4 =
  // 62, rounded down.
  return ((begun - 1) * 100 + percent) / total;
}

}  // namespace tk::dynazip
