// tar_format.cpp -- the tar walk of PMTAR32.
#include "viewer/modules/tar/tar_format.h"

#include <cstring>
#include <map>
#include <utility>

#include "viewer/modules/common/module_paths.h"

namespace tk::viewer::tar {
namespace {

constexpr uint64_t kEntryLimit = 0xFFFFFFFFu;  // the entry's 32-bit fields
constexpr unsigned kOldSparseOffset = 386;     // GNU's sparse map in the header: 4 pieces
constexpr unsigned kOldSparseCount = 4;
constexpr unsigned kOldExtendedFlag = 482;
constexpr unsigned kOldRealSize = 483;
constexpr unsigned kExtensionCount = 21;  // pieces in each continuation header
constexpr unsigned kExtensionFlag = 504;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A pax decimal: digits only.
bool ParseDecimal(const std::string& s, uint64_t* v) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t n = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    n = n * 10 + unsigned(c - '0');
  }
  *v = n;
  return true;
}

// A pax time: [-]seconds[.fraction]; the seconds, with a time before 1970 as 0.
bool ParsePaxTime(const std::string& s, uint32_t* t) {
  std::string whole = s.substr(0, s.find('.'));
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  uint64_t v;
  if (!ParseDecimal(whole, &v)) return false;
  *t = negative ? 0 : v > kEntryLimit ? uint32_t(kEntryLimit) : uint32_t(v);
  return true;
}

std::string FieldText(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::string UpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// The name a header gives itself: the ustar prefix, "/" and the name (only in POSIX headers,
// whose magic is "ustar" and a NUL: GNU's own headers keep other fields there).
std::string HeaderName(const uint8_t* h) {
  std::string name = FieldText(h, kNameField);
  if (std::memcmp(h + kMagicOffset, "ustar\0", 6) == 0) {
    // A header that ends in "tar" and a NUL keeps times in the prefix's last bytes.
    const unsigned width = std::memcmp(h + 508, "tar\0", 4) == 0 ? 131 : kPrefixField;
    std::string prefix = FieldText(h + kPrefixOffset, width);
    if (!prefix.empty()) name = prefix + "/" + name;
  }
  return name;
}

// The records of a pax header, in order; false when one is malformed.
bool ParsePaxRecords(const std::string& data, std::vector<std::pair<std::string, std::string>>* out) {
  size_t at = 0;
  while (at < data.size()) {
    if (data[at] == '\0') break;  // padding after the last record
    size_t sp = at;
    while (sp < data.size() && IsDigit(data[sp])) ++sp;
    uint64_t len;
    if (sp == at || sp >= data.size() || data[sp] != ' ' || !ParseDecimal(data.substr(at, sp - at), &len)) return false;
    if (len < 5 || len > data.size() - at || data[at + len - 1] != '\n') return false;
    std::string record = data.substr(sp + 1, at + len - 1 - (sp + 1));
    size_t eq = record.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out->emplace_back(record.substr(0, eq), record.substr(eq + 1));
    at += len;
  }
  return true;
}

// Pieces as "offset,length,offset,length...".
bool ParseSparseMap(const std::string& map, std::vector<Segment>* out) {
  std::vector<uint64_t> numbers;
  size_t at = 0;
  while (at <= map.size()) {
    size_t comma = map.find(',', at);
    if (comma == std::string::npos) comma = map.size();
    uint64_t v;
    if (!ParseDecimal(map.substr(at, comma - at), &v)) return false;
    numbers.push_back(v);
    if (numbers.size() > 2 * kMaxSegments) return false;
    at = comma + 1;
  }
  if (numbers.size() % 2) return false;
  for (size_t i = 0; i < numbers.size(); i += 2) out->push_back({numbers[i], numbers[i + 1]});
  return true;
}

// Pieces that lie in order within the file and whose bytes the stored data holds.
bool SegmentsFit(const std::vector<Segment>& segments, uint64_t real_size, uint64_t stored) {
  uint64_t end = 0, total = 0;
  for (const Segment& s : segments) {
    if (s.offset < end || s.length > real_size || s.offset > real_size - s.length) return false;
    end = s.offset + s.length;
    total += s.length;
    if (total > stored) return false;
  }
  return true;
}

// Reads the pieces of a GNU sparse header: four in the header, 21 in each continuation header
// after it. at moves past the continuation headers. false when one is cut short or too many.
bool ReadOldSparse(ByteFile& file, const uint8_t* h, uint64_t* at, std::vector<Segment>* out) {
  auto take = [&](const uint8_t* p, unsigned count) {
    for (unsigned i = 0; i < count; ++i, p += 24) {
      if (p[0] == 0) return true;
      Segment s;
      if (!ParseNumber(p, kNumberField, &s.offset) || !ParseNumber(p + 12, kNumberField, &s.length)) return false;
      if (out->size() >= kMaxSegments) return false;
      out->push_back(s);
    }
    return true;
  };
  if (!take(h + kOldSparseOffset, kOldSparseCount)) return false;
  bool more = h[kOldExtendedFlag] != 0;
  uint8_t x[kBlock];
  while (more) {
    if (file.ReadAt(*at, x, kBlock) != kBlock || !take(x, kExtensionCount)) return false;
    *at += kBlock;
    more = x[kExtensionFlag] != 0;
  }
  return true;
}

// The map at the start of a sparse member's data (GNU's format 1.0): decimal numbers, one a line,
// the count of pieces then each piece's offset and length, padded to whole blocks. map_size
// receives the bytes it takes.
bool ReadDataMap(ByteFile& file, uint64_t at, uint64_t stored, std::vector<Segment>* out, uint64_t* map_size) {
  std::vector<uint64_t> numbers;
  uint64_t count = 0;
  std::string digits;
  uint8_t b[kBlock];
  for (uint64_t used = 0;; used += kBlock) {
    if (used + kBlock > stored || file.ReadAt(at + used, b, kBlock) != kBlock) return false;
    for (unsigned i = 0; i < kBlock; ++i) {
      if (b[i] != '\n') {
        digits += char(b[i]);
        if (digits.size() > 19) return false;
        continue;
      }
      uint64_t v;
      if (!ParseDecimal(digits, &v)) return false;
      digits.clear();
      if (numbers.empty() && v > kMaxSegments) return false;
      numbers.push_back(v);
      count = numbers[0];
      if (numbers.size() == 1 + 2 * count) {
        for (size_t k = 1; k < numbers.size(); k += 2) out->push_back({numbers[k], numbers[k + 1]});
        *map_size = used + kBlock;
        return true;
      }
    }
  }
}

// What the records before a member said of it.
struct Pending {
  std::vector<std::pair<std::string, std::string>> pax;  // this member's own, in order
  std::string long_name;
  bool has_long_name = false;
  bool damaged = false;
};

class PaxView {
 public:
  PaxView(const std::map<std::string, std::string>& global, const Pending& p) : global_(global), p_(p) {}
  // The member's value, else the global one; an empty own value undoes the global one.
  bool Get(const char* key, std::string* v) const {
    for (size_t i = p_.pax.size(); i-- > 0;)
      if (p_.pax[i].first == key) {
        *v = p_.pax[i].second;
        return !v->empty();
      }
    auto it = global_.find(key);
    if (it == global_.end() || it->second.empty()) return false;
    *v = it->second;
    return true;
  }

 private:
  const std::map<std::string, std::string>& global_;
  const Pending& p_;
};

void SplitName(const std::string& stored, TarMember* m) {
  // Windows takes a "\" as a separator wherever the name goes: the name listed, shown and acted
  // on is the part after the last of either.
  std::string full = stored;
  for (char& c : full)
    if (c == '\\') c = '/';
  size_t slash = full.rfind('/');
  if (slash == std::string::npos) {
    m->name = full;
  } else {
    m->name = full.substr(slash + 1);
    std::string folder = full.substr(0, slash);
    if (!folder.empty() && folder[0] == '.') folder.erase(0, 1);
    if (!folder.empty() && folder[0] == '/') folder.erase(0, 1);
    m->folder = folder;
  }
}

// Reads an extended record's data whole; false when it is too long or cut short.
bool ReadRecord(ByteFile& file, uint64_t at, uint64_t size, std::string* out) {
  if (size > kMaxExtended) return false;
  out->assign(size_t(size), '\0');
  return size == 0 || file.ReadAt(at, reinterpret_cast<uint8_t*>(&(*out)[0]), size_t(size)) == size;
}

}  // namespace

int RefusalMessage(Refusal r) {
  switch (r) {
    case Refusal::kNone: return 0;
    case Refusal::kBadSize: return kMsgBadSize;
    case Refusal::kTooLarge: return kMsgTooLarge;
    case Refusal::kBadSparse: return kMsgBadSparse;
    case Refusal::kBadHeader: return kMsgBadHeader;
    case Refusal::kContinued: return kMsgContinued;
  }
  return 0;
}

uint64_t ParseOctal(const uint8_t* field) {
  unsigned len = kNumberField;
  if (field[len - 1] == ' ') --len;
  unsigned i = 0;
  while (i < len && field[i] == ' ') ++i;
  uint64_t v = 0;
  for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) v = v * 8 + unsigned(field[i] - '0');
  return v;
}

bool ParseNumber(const uint8_t* field, unsigned width, uint64_t* value) {
  if (field[0] == 0x80) {
    uint64_t v = 0;
    for (unsigned i = 1; i < width; ++i) {
      if (v >> 56) return false;
      v = v << 8 | field[i];
    }
    *value = v;
    return true;
  }
  if (field[0] & 0x80) return false;  // negative, or a form not known here
  unsigned i = 0;
  while (i < width && field[i] == ' ') ++i;
  uint64_t v = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (v >> 60) return false;
    v = v * 8 + unsigned(field[i] - '0');
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != 0) return false;
  *value = v;
  return true;
}

std::vector<TarMember> WalkTar(ByteFile& file, LocalNames* names) {
  std::vector<TarMember> out;
  const uint64_t size = file.Size();
  std::map<std::string, std::string> global;
  Pending pending;
  uint64_t offset = 0;
  uint8_t h[kBlock];
  for (;;) {
    if (file.ReadAt(offset, h, kBlock) != kBlock || h[0] == 0) break;
    const char type = char(h[kTypeOffset]);
    const bool record = type == 'x' || type == 'g' || type == 'L' || type == 'K' || type == 'X';
    // Links, devices, FIFOs and folders have no data, whatever their size field says.
    const bool no_data = type >= '1' && type <= '6';
    uint64_t header_size = 0;
    const bool size_read = ParseNumber(h + kSizeOffset, kNumberField, &header_size);
    TarMember m;
    m.mtime = uint32_t(ParseOctal(h + kTimeOffset));
    PaxView pax(global, pending);
    if (!size_read) {
      // Without a size the next header cannot be found: the walk ends, showing what it met.
      if (!record && !no_data) {
        SplitName(HeaderName(h), &m);
        m.refusal = Refusal::kBadSize;
        if (!m.name.empty()) out.push_back(m);
      }
      break;
    }
    uint64_t stored = no_data ? 0 : header_size;
    std::string value;
    bool pax_size_bad = false;
    if (!record && !no_data && pax.Get("size", &value)) {
      uint64_t v;
      if (ParseDecimal(value, &v))
        stored = v;
      else
        pax_size_bad = true;
    }
    uint64_t data = offset + kBlock;
    if (record) {
      std::string text;
      const bool read = ReadRecord(file, data, stored, &text);
      if (type == 'L' || type == 'K') {
        if (!read) pending.damaged = true;
        if (type == 'L' && read) {
          pending.long_name = UpToNul(text);
          pending.has_long_name = true;
        }
      } else if (type == 'g') {
        std::vector<std::pair<std::string, std::string>> records;
        if (read && ParsePaxRecords(text, &records)) {
          for (auto& r : records) global[r.first] = r.second;
        }
      } else {
        if (!read || !ParsePaxRecords(text, &pending.pax)) pending.damaged = true;
      }
    } else {
      // The member's name.
      std::string full = pending.has_long_name ? pending.long_name : HeaderName(h);
      const bool sparse_pax = pax.Get("GNU.sparse.major", &value) || pax.Get("GNU.sparse.map", &value) ||
                              pax.Get("GNU.sparse.offset", &value) || pax.Get("GNU.sparse.size", &value);
      std::string local;
      if (sparse_pax && pax.Get("GNU.sparse.name", &value) && LocalFromUtf8(UpToNul(value), names, &local))
        full = local;
      else if (pax.Get("path", &value) && LocalFromUtf8(UpToNul(value), names, &local))
        full = local;
      uint32_t t;
      if (pax.Get("mtime", &value) && ParsePaxTime(value, &t)) m.mtime = t;
      const bool folder = type == '5' || type == 'D' || (!full.empty() && full.back() == '/');
      SplitName(full, &m);
      uint64_t real = stored;
      uint64_t data_start = data;
      if (type == 'S') {
        m.sparse = true;
        uint64_t after = data;
        if (!ReadOldSparse(file, h, &after, &m.segments) || !ParseNumber(h + kOldRealSize, kNumberField, &real))
          m.refusal = Refusal::kBadSparse;
        data_start = after;
      } else if (sparse_pax && !folder && !no_data) {
        m.sparse = true;
        bool ok = false;
        uint64_t v = 0;
        std::string major, minor;
        if (pax.Get("GNU.sparse.major", &major)) {
          uint64_t map_size = 0;
          ok = major == "1" && pax.Get("GNU.sparse.minor", &minor) && minor == "0" &&
               pax.Get("GNU.sparse.realsize", &value) && ParseDecimal(value, &real) &&
               ReadDataMap(file, data, stored, &m.segments, &map_size);
          if (ok) {
            data_start = data + map_size;
            stored -= map_size;
          }
        } else if (pax.Get("GNU.sparse.map", &value)) {
          ok = ParseSparseMap(value, &m.segments);
        } else {
          // The oldest form: an offset and a length record for each piece, in order.
          ok = true;
          for (const auto& r : pending.pax) {
            if (r.first == "GNU.sparse.offset") {
              ok = ok && ParseDecimal(r.second, &v) && m.segments.size() < kMaxSegments;
              if (ok) m.segments.push_back({v, 0});
            } else if (r.first == "GNU.sparse.numbytes") {
              ok = ok && !m.segments.empty() && ParseDecimal(r.second, &m.segments.back().length);
            }
          }
        }
        if (!major.size()) ok = ok && pax.Get("GNU.sparse.size", &value) && ParseDecimal(value, &real);
        if (!ok) {
          m.refusal = Refusal::kBadSparse;
          // The listing still shows the size the member claims.
          if ((pax.Get("GNU.sparse.realsize", &value) || pax.Get("GNU.sparse.size", &value)) &&
              ParseDecimal(value, &v))
            real = v;
        }
      }
      if (m.sparse && m.refusal == Refusal::kNone && !SegmentsFit(m.segments, real, stored))
        m.refusal = Refusal::kBadSparse;
      if (pax_size_bad) m.refusal = Refusal::kBadSize;
      if (pending.damaged) m.refusal = Refusal::kBadHeader;
      if (type == 'M') m.refusal = Refusal::kContinued;
      if (data_start + stored > size || data_start > kEntryLimit) break;
      if (m.refusal == Refusal::kNone && (real > kEntryLimit || stored > kEntryLimit)) m.refusal = Refusal::kTooLarge;
      m.size = real > kEntryLimit ? 0 : uint32_t(real);
      m.stored = stored;
      m.data_offset = uint32_t(data_start);
      const bool listed = !folder && !no_data && type != 'V' && type != 'N' && !m.name.empty() &&
                          (m.size > 0 || m.refusal != Refusal::kNone);
      if (listed) out.push_back(m);
      data = data_start;
      pending = Pending();
    }
    uint64_t next = data + (stored + kBlock - 1) / kBlock * kBlock;
    if (!(next - kBlock + kEndSlack < size)) break;
    offset = next;
  }
  return out;
}

const TarMember* FindListed(const std::vector<TarMember>& walk, uint32_t index, const std::string& name,
                            const std::string& folder, uint32_t size, uint32_t data_offset) {
  auto same = [&](const TarMember& m) {
    return m.name == name && m.folder == folder && m.size == size && m.data_offset == data_offset;
  };
  if (index < walk.size() && same(walk[index])) return &walk[index];
  for (const TarMember& m : walk)
    if (same(m)) return &m;
  return nullptr;
}

CopyResult CopyTarMember(ByteFile& file, const TarMember& m, codec::OutputSink& out) {
  uint8_t buffer[kCopyPiece];
  uint64_t at = m.data_offset;
  auto copy = [&](uint64_t n) {
    while (n) {
      size_t want = n < kCopyPiece ? size_t(n) : kCopyPiece;
      if (file.ReadAt(at, buffer, want) != want) return CopyResult::kReadFailed;
      if (!out.Write(buffer, want)) return CopyResult::kWriteFailed;
      at += want;
      n -= want;
    }
    return CopyResult::kDone;
  };
  auto zeros = [&](uint64_t n) {
    std::memset(buffer, 0, sizeof buffer);
    while (n) {
      size_t want = n < kCopyPiece ? size_t(n) : kCopyPiece;
      if (!out.Write(buffer, want)) return CopyResult::kWriteFailed;
      n -= want;
    }
    return CopyResult::kDone;
  };
  if (!m.sparse) return copy(m.size);
  uint64_t written = 0;
  for (const Segment& s : m.segments) {
    CopyResult r = zeros(s.offset - written);
    if (r == CopyResult::kDone) r = copy(s.length);
    if (r != CopyResult::kDone) return r;
    written = s.offset + s.length;
  }
  return zeros(m.size - written);
}

bool TarTargetPath(const TarMember& m, bool keep_folders, std::string* folder, std::string* file) {
  std::string stored = keep_folders && !m.folder.empty() ? m.folder + "/" + m.name : m.name;
  std::string rel;
  // The name alone is judged as a path too: an entry handed back by a caller may hold a separator.
  if (!SafeRelativePath(stored, true, &rel)) return false;
  if (!keep_folders) {
    if (!SafeRelativePath(stored, false, &rel)) return false;
    folder->clear();
    *file = rel;
    return true;
  }
  size_t cut = rel.rfind('\\');
  *folder = cut == std::string::npos ? std::string() : rel.substr(0, cut);
  *file = rel;
  return true;
}

}  // namespace tk::viewer::tar
