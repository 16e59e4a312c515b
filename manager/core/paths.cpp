// paths.cpp -- program paths, short forms, directory chains, message texts, histories, drop blocks.
#include "manager/core/paths.h"

#include <cctype>
#include <cstring>

namespace mgr {

// "C:\TK\tk.exe" with "a.ini" gives "C:\TK\a.ini". A module path with no separator leaves the name
// alone.
std::string ProgramPathFrom(const std::string& module_path, const std::string& name) {
  std::string dir = module_path.substr(0, 260);
  size_t sep = dir.find_last_of("\\:");
  dir = sep == std::string::npos ? std::string() : dir.substr(0, sep + 1);
  return dir.size() >= 248 ? dir + "?" : dir + name;
}

std::optional<std::string> ShortPathOf(const std::string& path, const FindFirst& find) {
  bool drive = path.size() >= 2 && path[1] == ':';
  if (!drive && (path.empty() || (path[0] != '.' && path[0] != '\\'))) return std::nullopt;
  std::string out;
  size_t pos = 0;
  // The drive root is copied as it stands, because it is no directory entry that a search could
  // find.
  size_t root = path.find(":\\");
  if (root != std::string::npos) {
    pos = path.find('\\') + 1;
    out = path.substr(0, pos);
  }
  while (pos < path.size()) {
    size_t end = path.find('\\', pos);
    // find gets the path from its start up to the end of this component, not the component alone.
    // A component with no characters, as between doubled "\", ends the whole call with nothing.
    std::string prefix = path.substr(0, end);
    std::optional<FoundEntry> e = prefix.size() > pos ? find(prefix) : std::nullopt;
    if (!e) return std::nullopt;
    out += e->short_name.empty() ? e->long_name : e->short_name;
    if (end == std::string::npos) break;
    // The separator is written only when more text follows, so a trailing "\" is dropped from the
    // result.
    if (e->directory && end + 1 < path.size()) out += '\\';
    pos = end + 1;
  }
  return out;
}

// "C:\a\b\c" gives "C:\a", "C:\a\b", "C:\a\b\c", parents before children so that each can be
// created in turn. "C:\" alone gives no steps.
std::vector<std::string> CreatePathSteps(const std::string& path) {
  std::vector<std::string> steps;
  size_t from = 0;
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\') {
    size_t second = path.find('\\', 3);
    if (second == std::string::npos) {
      if (path.size() > 3) steps.push_back(path);
      return steps;
    }
    steps.push_back(path.substr(0, second));
    from = second + 1;
  }
  // Starting at from avoids repeating the first directory; i > 0 keeps a leading "\" from adding
  // an empty step.
  for (size_t i = from; i < path.size(); ++i)
    if (path[i] == '\\' && i > 0) steps.push_back(path.substr(0, i));
  size_t last = path.find_last_of('\\');
  if (last == std::string::npos || last + 1 < path.size()) {
    if (steps.empty() || steps.back() != path) steps.push_back(path);
  }
  return steps;
}

std::string ComposeMessage(const std::string& base, const std::string& extra) {
  // The blank counts too: 100 and 99 characters make 200 and are joined, 100 and 100 make 201 and
  // only base is kept.
  if (!extra.empty() && base.size() + extra.size() + 1 < 201) return base + " " + extra;
  return base;
}

// "A:\" then "C:\X" selects "C:\X". An empty value ends the search at once, even when later keys
// hold text.
std::string HistorySelection(const std::vector<std::string>& values) {
  for (const std::string& v : values) {
    if (v.empty()) return v;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    if (c != 'A' && c != 'B') return v;
  }
  return values.empty() ? std::string() : values.front();
}

namespace {
// Byte by byte, lowest first, so the block's layout does not depend on the alignment of p.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

std::vector<uint8_t> NewDropFiles(int32_t x, int32_t y, bool non_client, bool wide) {
  // 20 header bytes, then one zero character that ends the still empty name list; AddDropFile
  // needs that end mark.
  std::vector<uint8_t> b(20 + (wide ? 2 : 1), 0);
  Put32(&b[0], 20);
  Put32(&b[4], static_cast<uint32_t>(x));
  Put32(&b[8], static_cast<uint32_t>(y));
  Put32(&b[12], non_client ? 1 : 0);
  Put32(&b[16], wide ? 1 : 0);
  return b;
}

// The block must already hold the 20-byte header, which is read here without a size check;
// NewDropFiles makes one.
void AddDropFile(std::vector<uint8_t>* block, const std::string& name) {
  std::vector<uint8_t>& b = *block;
  bool wide = Get32(&b[16]) != 0;
  size_t unit = wide ? 2 : 1;
  size_t at = Get32(&b[0]);
  // Walk to the empty name that ends the list.
  for (;;) {
    size_t len = 0;
    // len counts characters, not bytes. A wide character ends the name only when both of its bytes
    // are zero.
    while (at + (len + 1) * unit <= b.size() && !(b[at + len * unit] == 0 && (!wide || b[at + len * unit + 1] == 0)))
      ++len;
    if (len == 0) break;
    at += (len + 1) * unit;
  }
  // The new name overwrites the old end mark; the two extra units are its own terminator and the
  // list's. In an 8-bit block holding "ab", at moves from 20 to 23, and adding "c" makes the size
  // 26.
  b.resize(at + (name.size() + 2) * unit, 0);
  std::fill(b.begin() + at, b.end(), 0);
  // In a wide block each byte of the name is widened with a zero high byte, left by the fill
  // above.
  for (size_t i = 0; i < name.size(); ++i) b[at + i * unit] = static_cast<uint8_t>(name[i]);
}

std::vector<std::string> DropFileNames(const std::vector<uint8_t>& b) {
  std::vector<std::string> names;
  // 21 bytes are the header and the smallest end mark; anything shorter has no list to read.
  if (b.size() < 21) return names;
  bool wide = Get32(&b[16]) != 0;
  size_t unit = wide ? 2 : 1;
  size_t at = Get32(&b[0]);
  // The bounds tests also cover a name offset beyond the block, which yields no names, and a last
  // name without a terminator, which is still returned.
  while (at + unit <= b.size()) {
    std::string name;
    while (at + unit <= b.size() && (b[at] || (wide && b[at + 1]))) {
      name += static_cast<char>(b[at]);
      at += unit;
    }
    if (name.empty()) break;
    names.push_back(name);
    at += unit;
  }
  return names;
}

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool DrivePath(const std::string& p) { return p.size() >= 3 && IsLetter(p[0]) && p[1] == ':' && IsSlash(p[2]); }
bool SharePath(const std::string& p) { return p.size() > 2 && IsSlash(p[0]) && IsSlash(p[1]) && !IsSlash(p[2]); }
// A bare "X:" counts as full here; Inside and PlaceAgainst add its "\" before using it.
bool FullFolder(const std::string& p) { return DrivePath(p) || SharePath(p) || (p.size() == 2 && IsLetter(p[0]) && p[1] == ':'); }

// folder must not be empty, since its last character is read; callers check it with FullFolder
// first.
std::string Inside(const std::string& folder, const std::string& rest) {
  if (rest.empty()) return folder.size() == 2 ? folder + "\\" : folder;
  return (IsSlash(folder.back()) ? folder : folder + "\\") + rest;
}

}  // namespace

// With folder "D:\work": "\x" gives "D:\x", "D:x" gives "D:\work\x", and "x" gives "D:\work\x".
// The order of the tests matters, as a full path would also match the later, looser ones.
std::string PlaceAgainst(const std::string& folder, const std::string& typed,
                         const std::function<std::string(char)>& drive_folder) {
  if (typed.empty()) return std::string();
  if (DrivePath(typed) || SharePath(typed)) return typed;
  if (IsSlash(typed[0])) {
    if (!FullFolder(folder)) return std::string();
    std::string root = FreeSpaceRoot(folder.size() == 2 ? folder + "\\" : folder);
    if (root.empty()) return std::string();
    // The root already ends in "\", so all leading separators of the typed text are dropped.
    size_t from = typed.find_first_not_of("\\/");
    return root + (from == std::string::npos ? std::string() : typed.substr(from));
  }
  if (typed.size() >= 2 && IsLetter(typed[0]) && typed[1] == ':') {
    const char drive = UpperLetter(typed[0]);
    std::string base = !folder.empty() && UpperLetter(folder[0]) == drive && folder.size() >= 2 && folder[1] == ':'
                           ? folder
                           : drive_folder ? drive_folder(drive) : std::string();
    // Without a callback, or with an empty answer from it, the drive's root stands in.
    if (base.empty()) base = std::string(1, drive) + ":\\";
    // Rejects a callback answer that is relative or lies on another drive.
    if (!FullFolder(base) || UpperLetter(base[0]) != drive) return std::string();
    return Inside(base, typed.substr(2));
  }
  if (!FullFolder(folder)) return std::string();
  return Inside(folder, typed);
}

// "C:\a\.\b\..\c" becomes "C:\a\c": "." is skipped and ".." removes "b" from parts.
std::string NormalPath(const std::string& full_path) {
  std::string p = full_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  std::string root;
  size_t at;
  if (DrivePath(p) || (p.size() == 2 && IsLetter(p[0]) && p[1] == ':')) {
    root = std::string(1, p[0]) + ":\\";
    at = 2;
  } else if (SharePath(p)) {
    size_t server_end = p.find('\\', 2);
    // A share needs both a server and a share name; "\\server" alone is refused.
    if (server_end == std::string::npos || server_end + 1 >= p.size() || p[server_end + 1] == '\\') return std::string();
    size_t share_end = p.find('\\', server_end + 1);
    root = p.substr(0, share_end == std::string::npos ? std::string::npos : share_end);
    at = share_end == std::string::npos ? p.size() : share_end;
  } else {
    return std::string();
  }
  std::vector<std::string> parts;
  while (at < p.size()) {
    size_t start = p.find_first_not_of('\\', at);
    if (start == std::string::npos) break;
    size_t end = p.find('\\', start);
    std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    at = end == std::string::npos ? p.size() : end;
    if (part == ".") continue;
    if (part == "..") {
      // With no parts left, ".." is dropped, which keeps the result at or below the root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = root;
  // A drive root ends in "\" and a share root does not, so the separator depends on what out ends
  // with.
  for (const std::string& part : parts) out += (out.back() == '\\' ? "" : "\\") + part;
  return out;
}

// The comparison is purely textual: "." and ".." are not resolved, so pass both through NormalPath
// when they may occur.
bool PathWithin(const std::string& path, const std::string& folder) {
  std::string f = folder;
  while (!f.empty() && IsSlash(f.back())) f.pop_back();
  if (f.empty() || path.size() < f.size()) return false;
  for (size_t i = 0; i < f.size(); ++i) {
    char a = path[i], b = f[i];
    if (IsSlash(a) && IsSlash(b)) continue;
    if (UpperLetter(a) != UpperLetter(b)) return false;
  }
  // The match must end at a separator, or "C:\ab" would count as lying in "C:\a".
  return path.size() == f.size() || IsSlash(path[f.size()]);
}

// "\\srv\sh\x" gives "\\srv\sh\", with the trailing "\" that NormalPath leaves off a share. The
// drive letter keeps its case.
std::string FreeSpaceRoot(const std::string& full_path) {
  const std::string& p = full_path;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
    return std::string(1, p[0]) + ":\\";
  if (p.compare(0, 2, "\\\\") != 0 || p.size() < 3 || p[2] == '\\') return std::string();
  size_t share = p.find('\\', 2);
  if (share == std::string::npos || share + 1 >= p.size() || p[share + 1] == '\\') return std::string();
  size_t end = p.find('\\', share + 1);
  return (end == std::string::npos ? p : p.substr(0, end)) + "\\";
}

}  // namespace mgr
