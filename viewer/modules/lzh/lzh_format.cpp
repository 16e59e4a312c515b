// lzh_format.cpp -- LZH member headers and LHA command lines.
#include "viewer/modules/lzh/lzh_format.h"

#include <cctype>
#include <cstring>

#include "shared/wildcard.h"
#include "viewer/modules/common/module_paths.h"

namespace tk::viewer::lzh {
namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr unsigned kLevelOffset = 20;
constexpr unsigned kLevel2BaseSize = 26;
constexpr unsigned kLevel3BaseSize = 32;
constexpr unsigned kMaxExtendedHeaders = 64;
constexpr uint32_t kMaxLevel3Header = 1u << 16;

enum : uint8_t {
  kExtFileName = 0x01,
  kExtDirectory = 0x02,
  kExtSizes = 0x42,  // 64-bit packed and original sizes
  kExtUnicodeName = 0x44,
  kExtUnicodeDirectory = 0x45,
  kExtUnixMode = 0x50,
};
constexpr uint16_t kUnixTypeMask = 0170000, kUnixLink = 0120000;

// A header size byte of 0 ends the archive, except in a level-2 header, whose 16-bit size may
// have a low byte of 0.
bool EndMark(const uint8_t* h, size_t got) {
  if (h[0] != 0) return false;
  return !(got > kLevelOffset && h[kLevelOffset] == 2 && h[2] == '-' && h[6] == '-');
}

// A directory field: 0xFF separates the parts; a final 0xFF adds nothing.
std::string FolderText(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == 0xFF) {
      if (i + 1 < n) s += '\\';
    } else {
      s += char(p[i]);
    }
  }
  return s;
}

// A Unicode directory field: U+FFFF, "\" or "/" separates the parts.
std::u16string UnicodeFolderText(const uint8_t* p, size_t n) {
  std::u16string s = Utf16LeText(p, n);
  for (char16_t& c : s)
    if (c == 0xFFFF || c == u'/') c = u'\\';
  while (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

// Reads the chain of extended headers that starts at offset with the given first size. Each is
// its type, its data and the next header's size (width bytes); the sizes count all three. total
// receives the bytes the chain takes.
int ReadExtended(ByteFile& file, uint64_t offset, uint32_t size, unsigned width, LzhMember* m, uint16_t* mode,
                 uint64_t* total) {
  *total = 0;
  for (unsigned k = 0; size != 0; ++k) {
    if (size < 1 + width || k >= kMaxExtendedHeaders || size > kMaxLevel3Header) return 17;
    std::vector<uint8_t> e(size);
    if (file.ReadAt(offset, e.data(), size) != size) return 17;
    const size_t n = size - 1 - width;
    const uint8_t* d = e.data() + 1;
    switch (e[0]) {
      case kExtFileName:
        if (n > 0) m->name.assign(reinterpret_cast<const char*>(d), n);
        break;
      case kExtDirectory: m->folder = FolderText(d, n); break;
      case kExtUnicodeName: m->unicode_name = Utf16LeText(d, n); break;
      case kExtUnicodeDirectory: m->unicode_folder = UnicodeFolderText(d, n); break;
      case kExtUnixMode:
        if (n >= 2) *mode = Le16(d);
        break;
      case kExtSizes:
        if (n >= 16) {
          m->packed = uint64_t(Le32(d)) | uint64_t(Le32(d + 4)) << 32;
          uint64_t original = uint64_t(Le32(d + 8)) | uint64_t(Le32(d + 12)) << 32;
          m->size = original > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(original);
        }
        break;
    }
    offset += size;
    *total += size;
    size = width == 4 ? Le32(e.data() + size - 4) : Le16(e.data() + size - 2);
  }
  return 0;
}

// Parses the header at offset (its first bytes in h) and finds the next one.
int ParseMember(ByteFile& file, uint64_t offset, const uint8_t* h, size_t got, bool exe, LzhMember* m,
                uint64_t* next) {
  std::memcpy(m->method, h + 2, 5);
  m->packed = Le32(h + 7);
  m->size = Le32(h + 11);
  m->level = h[kLevelOffset];
  uint16_t mode = 0;
  uint64_t ext_total = 0;
  if (m->level == 2 || m->level == 3) {
    const unsigned base = m->level == 2 ? kLevel2BaseSize : kLevel3BaseSize;
    // The base header is 26 bytes (level 3: 32); a shorter read leaves its fields unread.
    if (got < base) return 17;
    const uint32_t total = m->level == 2 ? Le16(h) : Le32(h + 24);
    if (m->level == 3 && Le16(h) != 4) return 17;
    if (total < base) return 17;
    UnixToDos(Le32(h + 15), &m->dos_date, &m->dos_time);
    m->crc = Le16(h + 21);
    const uint32_t first = m->level == 2 ? Le16(h + 24) : Le32(h + 28);
    int r = ReadExtended(file, offset + base, first, m->level == 2 ? 2 : 4, m, &mode, &ext_total);
    if (r) return r;
    if (base + ext_total > total) return 17;
    m->data_offset = offset + total;
  } else if (m->level <= 1) {
    // Read the whole base header: a long name runs past the first 99 bytes.
    const size_t base = size_t(h[0]) + 2;
    uint8_t b[257 + 2];
    if (file.ReadAt(offset, b, base) != base) return 17;
    const size_t n = b[21];
    if (22 + n > base) return 17;
    m->dos_time = Le16(b + 15);
    m->dos_date = Le16(b + 17);
    // A level-0 header may end with the name, leaving no room for the CRC.
    m->crc = 22 + n + 2 <= base ? Le16(b + 22 + n) : 0;
    std::string stored(reinterpret_cast<const char*>(b + 22), n);
    if (exe) {
      size_t cut = stored.rfind('\\');
      if (cut != std::string::npos) {
        m->folder = stored.substr(0, cut);
        stored.erase(0, cut + 1);
      }
      m->name = stored;
    } else {
      m->name = stored;
      if (m->level == 1) {
        if (25 + n + 2 > base) return 17;
        const uint64_t packed_field = m->packed;
        int r = ReadExtended(file, offset + base, Le16(b + 25 + n), 2, m, &mode, &ext_total);
        if (r) return r;
        // The packed size of a level-1 header counts its extended headers too.
        if (m->packed == packed_field) {
          if (packed_field < ext_total) return 17;
          m->packed = packed_field - ext_total;
        }
      }
    }
    m->data_offset = offset + base + ext_total;
  } else {
    return 17;
  }
  if (m->folder.size() > kMaxFolder) return 17;
  if (std::memcmp(m->method, "-lhd-", 5) == 0) {
    size_t bar = m->name.find('|');
    m->is_link = (mode & kUnixTypeMask) == kUnixLink || bar != std::string::npos;
    m->is_folder = !m->is_link;
    if (bar != std::string::npos) m->name.resize(bar);
  }
  *next = m->data_offset + m->packed;
  return 0;
}

// The walk both exports make: every header from start, until the end mark, the file's end (as
// the caller's rule gives it) or one that cannot be read (its result).
template <class Visit>
int WalkHeaders(ByteFile& file, uint64_t start, uint64_t slack, bool exe, Visit visit) {
  const uint64_t size = file.Size();
  uint64_t offset = start;
  uint8_t h[kHeaderRead];
  while (offset + slack < size) {
    size_t got = file.ReadAt(offset, h, sizeof h);
    if (got <= kLevelOffset) return 17;
    if (EndMark(h, got)) break;
    LzhMember m;
    uint64_t next = 0;
    int r = ParseMember(file, offset, h, got, exe, &m, &next);
    if (r) return r;
    if (!visit(m)) break;
    if (next <= offset) break;
    offset = next;
  }
  return 0;
}

bool NeedsQuotes(const std::string& s) { return s.find_first_of(" \t\"") != std::string::npos; }

std::string Fit(std::string cmd) { return cmd.size() < kCommandField ? cmd : std::string(); }

}  // namespace

uint64_t FindLzhStart(ByteFile& file) {
  const uint64_t size = file.Size();
  uint8_t w[kSearchWindow];
  for (uint64_t at = 0; at < size; at += kSearchStep) {
    size_t got = file.ReadAt(at, w, sizeof w);
    for (size_t i = 0; i + 3 <= got; ++i)
      if (w[i] == '-' && w[i + 1] == 'l' && w[i + 2] == 'h') return at + i >= 2 ? at + i - 2 : 0;
    if (got < sizeof w) break;
  }
  return 0;
}

bool IsExePath(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  if (ext.size() != 3) return false;
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == "EXE";
}

uint32_t CountLzhMembers(ByteFile& file, uint64_t start) {
  uint32_t count = 0;
  // A header that cannot be read counts too: ReadDirectory then meets it and reports it.
  if (WalkHeaders(file, start, 15, false, [&](const LzhMember& m) {
        if (m.Listed()) ++count;
        return true;
      }) != 0)
    ++count;
  return count;
}

int ListLzhMembers(ByteFile& file, uint64_t start, uint32_t count, bool exe, std::vector<LzhMember>* out) {
  if (count == 0) return 0;
  return WalkHeaders(file, start, 1, exe, [&](const LzhMember& m) {
    if (m.Listed()) out->push_back(m);
    return out->size() < count;
  });
}

std::vector<ListName> UnlistedLzhNames(ByteFile& file, uint64_t start, bool exe) {
  std::vector<ListName> out;
  WalkHeaders(file, start, 1, exe, [&](const LzhMember& m) {
    if (m.Listed()) return true;
    ListName n{m.folder, m.name};
    if (m.is_folder) {
      // The folder's own path, as the name LHA would make.
      n = {"", m.name.empty() ? m.folder : m.folder.empty() ? m.name : m.folder + "\\" + m.name};
      while (!n.name.empty() && (n.name.back() == '\\' || n.name.back() == '/')) n.name.pop_back();
    }
    if (!n.name.empty()) out.push_back(n);
    return true;
  });
  return out;
}

int ReadLzhHeaders(ByteFile& file, uint64_t start, std::vector<LzhMember>* out) {
  return WalkHeaders(file, start, 1, false, [&](const LzhMember& m) {
    out->push_back(m);
    return true;
  });
}

std::string QuoteArg(const std::string& arg) {
  if (arg.find('"') != std::string::npos) return std::string();
  return NeedsQuotes(arg) ? "\"" + arg + "\"" : arg;
}

namespace {

bool FolderAbsent(const std::string& folder) { return folder.empty() || static_cast<unsigned char>(folder[0]) <= ' '; }

std::string FullName(const std::string& folder, const std::string& name) {
  return FolderAbsent(folder) ? name : folder + "\\" + name;
}

// The folder argument: always there, always read as a folder.
std::string FolderArg(const std::string& folder) { return QuoteArg(folder.empty() ? ".\\" : AppendBackslash(folder)); }

// Every piece must have a form LHA reads; "" refuses the command.
std::string Join(const char* verb, const std::vector<std::string>& args) {
  std::string cmd = verb;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].empty()) return std::string();
    cmd += (i ? " " : "") + args[i];
  }
  return Fit(cmd);
}

}  // namespace

std::string MemberPattern(const std::string& folder, const std::string& name) {
  const std::string full = FullName(folder, name);
  if (name.empty() || !IsPlainPath(full)) return std::string();
  for (unsigned char c : full)
    if (c < 0x20 || c == '*' || c == '?' || c == '"' || c == ':') return std::string();
  if (full[0] == '-' || full[0] == '/' || full[0] == '@') return std::string();
  return full;
}

bool PatternTakes(const std::string& pattern, const ListName& member) {
  std::string p = pattern;
  for (char& c : p)
    if (c == '/') c = '\\';
  const bool absent = FolderAbsent(member.folder);
  std::string subject = p.find('\\') != std::string::npos && !absent ? member.folder + "\\" + member.name : member.name;
  return MatchWildcard(subject.c_str(), p.c_str()) != 0;
}

bool TakesOnlyChosen(const std::vector<std::string>& patterns, const std::vector<ListName>& listing,
                     const std::vector<bool>& chosen) {
  if (patterns.empty()) return false;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (i < chosen.size() && chosen[i]) continue;
    for (const std::string& p : patterns)
      if (PatternTakes(p, listing[i])) return false;
  }
  return true;
}

bool AllMembersPlain(const std::vector<ListName>& listing) {
  for (const ListName& m : listing) {
    if (!IsPlainPath(FullName(m.folder, m.name))) return false;
  }
  return true;
}

std::string MemberArg(const std::string& folder, const std::string& name) { return QuoteArg(MemberPattern(folder, name)); }

std::string ListFileArg(const std::string& path) { return QuoteArg("@" + path); }

std::string ExtractCommand(const std::string& options, const std::string& archive, const std::string& folder,
                           const std::string& members) {
  // The options are the user's own text, passed as typed (an empty one leaves two blanks).
  std::string rest = Join("", {QuoteArg(archive), FolderArg(folder), members});
  return rest.empty() ? std::string() : Fit("e /p " + options + " " + rest);
}

std::string ExtractItCommand(const std::string& archive, const std::string& folder, const std::string& member) {
  return Join("e /p ", {QuoteArg(archive), FolderArg(folder), member});
}

std::string DeleteCommand(const std::string& archive, const std::string& members) {
  return Join("d /p ", {QuoteArg(archive), members});
}

std::string RezipCommand(const std::string& archive, const std::string& files) {
  std::string a = QuoteArg(archive);
  return a.empty() ? std::string() : Fit(" u " + a + " " + files);
}

std::string SfxCommand(const std::string& archive) { return Join("s /x2 ", {QuoteArg(archive)}); }

bool TaggedListLines(const std::vector<ListName>& names, std::vector<std::string>* lines) {
  std::vector<std::string> out;
  for (const ListName& n : names) {
    std::string line = MemberPattern(n.folder, n.name);
    if (line.empty()) return false;
    if (!FolderAbsent(n.folder)) line[n.folder.size()] = '/';
    out.push_back(line);
  }
  *lines = out;
  return true;
}

std::string TaggedListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string SfxProgramName(const std::string& archive_name) {
  size_t dot = archive_name.rfind('.');
  if (dot == std::string::npos) return archive_name + ".EXE";
  return archive_name.substr(0, dot + 1) + "EXE";
}

void UnixToDos(uint32_t t, uint16_t* dos_date, uint16_t* dos_time) {
  uint32_t days = t / 86400, secs = t % 86400;
  // Civil date from days since 1970-01-01.
  int64_t z = int64_t(days) + 719468;
  int64_t era = z / 146097;
  unsigned doe = unsigned(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = int64_t(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  if (y < 1980) y = 1980;
  if (y > 2107) y = 2107;
  *dos_date = uint16_t((unsigned(y - 1980) << 9) | (m << 5) | d);
  *dos_time = uint16_t(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
}

}  // namespace tk::viewer::lzh
