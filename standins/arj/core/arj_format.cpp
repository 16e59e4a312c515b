// arj_format.cpp -- reading and writing ARJ headers and whole archives in memory.
#include "standins/arj/core/arj_format.h"

#include <cstring>

#include "engines/common/core/crc32.h"

namespace arj {
namespace {

// Converts between archive bytes and header and member structures. ReadArchive searches the first
// 64 KB for the main header, then alternates ReadHeader with a jump over each member's data until
// the end mark; SalvageMembers uses the same ReadHeader but can search on past damage.
// WriteArchive goes the other way with EncodeHeader, the data and AppendEnd. A Member holds only
// an offset, so CopyMember and MemberData need the very bytes it was read from, while an OutMember
// owns its data.
constexpr size_t kMainSearch = 64 * 1024;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened first, since a value of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put16(std::vector<uint8_t>* o, uint16_t v) {
  o->push_back(static_cast<uint8_t>(v));
  o->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* o, uint32_t v) {
  Put16(o, static_cast<uint16_t>(v));
  Put16(o, static_cast<uint16_t>(v >> 16));
}
// Length up to the first NUL, or max when there is none, so nothing behind the header is read.
size_t Span(const char* s, size_t max) {
  const void* z = std::memchr(s, 0, max);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - s) : max;
}
std::string CutAtNul(const std::string& s) { return s.substr(0, s.find('\0')); }

}  // namespace

uint32_t Crc(const uint8_t* data, size_t size) { return tk::Crc32(0, data, size); }

// Layout: two id bytes, a 16-bit size, the basic header, its CRC, then the extended headers. *h is
// written only for kOk, *next for kOk and kEnd; a damaged header leaves both alone.
HeaderStatus ReadHeader(const uint8_t* data, size_t size, size_t pos, Header* h, size_t* next) {
  // pos > size is tested first, because size - pos would otherwise wrap round to a huge value.
  if (pos > size || size - pos < 4 || data[pos] != kIdLow || data[pos + 1] != kIdHigh) return HeaderStatus::kDamaged;
  const size_t basic = Le16(data + pos + 2);
  if (basic == 0) {
    *next = pos + 4;
    return HeaderStatus::kEnd;
  }
  // The extra 4 are the CRC behind the basic header, which the next test reads.
  if (basic > kMaxBasicHeader || basic < kFirstHeaderSize || size - pos - 4 < basic + 4) return HeaderStatus::kDamaged;
  const uint8_t* b = data + pos + 4;
  // The CRC is checked before the fields are used; it also weeds out id bytes that turn up by
  // chance while a caller is searching.
  if (Crc(b, basic) != Le32(b + basic)) return HeaderStatus::kDamaged;
  const size_t first = b[0];
  // Keeps the extra bytes and the name area from getting a negative length.
  if (first < kFirstHeaderSize || first > basic) return HeaderStatus::kDamaged;
  Header r;
  r.first_size = b[0];
  r.version = b[1];
  r.min_version = b[2];
  r.host = b[3];
  r.flags = b[4];
  r.method = b[5];
  r.type = b[6];
  r.reserved = b[7];
  r.stamp = Le32(b + 8);
  r.compressed = Le32(b + 12);
  r.original = Le32(b + 16);
  r.crc = Le32(b + 20);
  r.name_pos = Le16(b + 24);
  r.mode = Le16(b + 26);
  r.host_data = Le16(b + 28);
  // Bytes beyond the known fields are kept as they are, so EncodeHeader can write them back.
  r.extra.assign(b + kFirstHeaderSize, b + first);
  // Name and comment: two NUL-ended strings; a header that lacks the NULs ends them at its end.
  const char* s = reinterpret_cast<const char*>(b + first);
  const size_t rest = basic - first;
  size_t name_len = Span(s, rest);
  r.name.assign(s, name_len);
  // Equal lengths mean the name had no NUL and filled the header, so there is no comment to read.
  if (name_len < rest) {
    const char* c = s + name_len + 1;
    r.comment.assign(c, Span(c, rest - name_len - 1));
  }
  // Extended headers: size, bytes and a CRC each, until a size of 0.
  size_t at = pos + 4 + basic + 4;
  for (;;) {
    // at does not pass size here: the checks above and in the loop cover each step, so the
    // subtraction cannot wrap.
    if (size - at < 2) return HeaderStatus::kDamaged;
    size_t ext = Le16(data + at);
    at += 2;
    if (ext == 0) break;
    if (size - at < ext + 4) return HeaderStatus::kDamaged;
    at += ext + 4;
  }
  *h = std::move(r);
  *next = at;
  return HeaderStatus::kOk;
}

// Builds the header in b and appends to *out only after both size checks, so a failure adds
// nothing.
bool EncodeHeader(const Header& h, std::vector<uint8_t>* out) {
  std::vector<uint8_t> b;
  // A NUL inside the name would end it early on reading and turn its tail into the comment.
  const std::string name = CutAtNul(h.name), comment = CutAtNul(h.comment);
  b.push_back(static_cast<uint8_t>(kFirstHeaderSize + h.extra.size()));
  b.push_back(h.version);
  b.push_back(h.min_version);
  b.push_back(h.host);
  b.push_back(h.flags);
  b.push_back(h.method);
  b.push_back(h.type);
  b.push_back(h.reserved);
  Put32(&b, h.stamp);
  Put32(&b, h.compressed);
  Put32(&b, h.original);
  Put32(&b, h.crc);
  Put16(&b, h.name_pos);
  Put16(&b, h.mode);
  Put16(&b, h.host_data);
  // The first size has a single byte in the header, so known fields and extra bytes together may
  // take at most 255.
  if (kFirstHeaderSize + h.extra.size() > 255) return false;
  b.insert(b.end(), h.extra.begin(), h.extra.end());
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.insert(b.end(), comment.begin(), comment.end());
  b.push_back(0);
  if (b.size() > kMaxBasicHeader) return false;
  out->push_back(kIdLow);
  out->push_back(kIdHigh);
  Put16(out, static_cast<uint16_t>(b.size()));
  out->insert(out->end(), b.begin(), b.end());
  Put32(out, Crc(b.data(), b.size()));
  // A zero size says that no extended headers follow.
  Put16(out, 0);
  return true;
}

void AppendEnd(std::vector<uint8_t>* out) {
  out->push_back(kIdLow);
  out->push_back(kIdHigh);
  Put16(out, 0);
}

ReadStatus ReadArchive(const std::vector<uint8_t>& bytes, Archive* out, std::string* error) {
  *out = Archive();
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  size_t at = 0;
  bool found = false;
  // The search lets a program stand before the archive, as MakeSelfExtractor puts one there.
  for (size_t p = 0; p < n && p < kMainSearch; ++p) {
    if (d[p] != kIdLow || p + 1 >= n || d[p + 1] != kIdHigh) continue;
    Header h;
    size_t next = 0;
    if (ReadHeader(d, n, p, &h, &next) == HeaderStatus::kOk && h.type == kTypeMain) {
      out->start = p;
      out->main = std::move(h);
      // Members start right behind the main header. Its compressed field is not a length to skip;
      // NewMainHeader puts a stamp there.
      at = next;
      found = true;
      break;
    }
  }
  if (!found) {
    *error = "no ARJ main header";
    return ReadStatus::kNotArj;
  }
  for (;;) {
    Member m;
    size_t next = 0;
    HeaderStatus s = ReadHeader(d, n, at, &m.header, &next);
    if (s == HeaderStatus::kEnd) return ReadStatus::kOk;
    if (s == HeaderStatus::kDamaged) {
      *error = "bad header at offset " + std::to_string(at);
      return ReadStatus::kDamaged;
    }
    // ReadHeader returns next no larger than n, so this cannot wrap. On damage, the members read
    // so far stay in *out.
    if (n - next < m.header.compressed) {
      *error = "member " + m.header.name + " runs past the end of the archive";
      return ReadStatus::kDamaged;
    }
    m.data_offset = next;
    at = next + m.header.compressed;
    out->members.push_back(std::move(m));
  }
}

// Collects members whose headers and data extent still hold, without needing a main header. An end
// mark does not stop the search.
std::vector<Member> SalvageMembers(const std::vector<uint8_t>& bytes) {
  std::vector<Member> found;
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  size_t p = 0;
  while (p + 1 < n) {
    if (d[p] != kIdLow || d[p + 1] != kIdHigh) {
      ++p;
      continue;
    }
    Member m;
    size_t next = 0;
    if (ReadHeader(d, n, p, &m.header, &next) == HeaderStatus::kOk && m.header.type != kTypeMain &&
        n - next >= m.header.compressed) {
      m.data_offset = next;
      // Jumps over the data, so an archive stored inside a member does not add its own members to
      // the list.
      p = next + m.header.compressed;
      found.push_back(std::move(m));
      continue;
    }
    // After a failure the search moves one byte only, so a good header close behind is still
    // found.
    ++p;
  }
  return found;
}

// Each header's compressed must equal its data size, since readers find the next header by it;
// this is not checked here. On false, *out may hold a part of the archive.
bool WriteArchive(const Header& main, const std::vector<OutMember>& members, std::vector<uint8_t>* out) {
  out->clear();
  if (!EncodeHeader(main, out)) return false;
  for (const OutMember& m : members) {
    if (!EncodeHeader(m.header, out)) return false;
    out->insert(out->end(), m.data.begin(), m.data.end());
  }
  AppendEnd(out);
  return true;
}

// Copies the packed bytes, whatever the method. The range must lie within bytes, as ReadArchive
// and SalvageMembers have checked.
OutMember CopyMember(const std::vector<uint8_t>& bytes, const Member& m) {
  OutMember o;
  o.header = m.header;
  o.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(m.data_offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(m.data_offset + m.header.compressed));
  return o;
}

OutMember StoredMember(const std::string& name, uint32_t stamp, uint16_t attributes, std::vector<uint8_t> data) {
  OutMember o;
  o.header.flags = kFlagPathSym;
  o.header.stamp = stamp;
  // Stored data is not packed, so both sizes agree; MemberData requires that. Sizes and CRC are
  // taken before data is moved away below.
  o.header.compressed = o.header.original = static_cast<uint32_t>(data.size());
  o.header.crc = Crc(data.data(), data.size());
  o.header.mode = attributes;
  std::string stored = name;
  for (char& c : stored)
    if (c == '\\') c = '/';
  o.header.name = stored;
  size_t slash = stored.rfind('/');
  o.header.name_pos = static_cast<uint16_t>(slash == std::string::npos ? 0 : slash + 1);
  o.data = std::move(data);
  return o;
}

// *out stays empty unless the result is kOk. The flags and method are judged before the CRC, so an
// unsupported member is reported as such and not as a CRC error.
DataStatus MemberData(const std::vector<uint8_t>& bytes, const Member& m, std::vector<uint8_t>* out) {
  out->clear();
  const Header& h = m.header;
  if (h.flags & kFlagGarbled) return DataStatus::kGarbled;
  if (h.method != kMethodStored) return DataStatus::kUnsupportedMethod;
  if ((h.flags & (kFlagVolume | kFlagExtFile)) || h.original != h.compressed) return DataStatus::kContinued;
  // Data that runs past the bytes has the same status as a failed CRC.
  if (m.data_offset > bytes.size() || bytes.size() - m.data_offset < h.compressed) return DataStatus::kCrcMismatch;
  const uint8_t* d = bytes.data() + m.data_offset;
  if (Crc(d, h.compressed) != h.crc) return DataStatus::kCrcMismatch;
  out->assign(d, d + h.compressed);
  return DataStatus::kOk;
}

const char* DataStatusText(DataStatus s) {
  switch (s) {
    case DataStatus::kOk: return "OK";
    case DataStatus::kUnsupportedMethod: return "unsupported compression method (only stored members are read)";
    case DataStatus::kGarbled: return "garbled (password) members are not supported";
    case DataStatus::kContinued: return "member continued on another volume is not supported";
    case DataStatus::kCrcMismatch: return "CRC error";
  }
  return "error";
}

Header NewMainHeader(const std::string& name, uint32_t stamp) {
  Header h;
  h.type = kTypeMain;
  h.flags = kFlagPathSym;
  h.stamp = stamp;
  // In a main header this place holds the time of the last change, not a size.
  h.compressed = stamp;
  h.name = name;
  return h;
}

// The input must read as a whole archive, else *exe is left alone. archive and *exe must be
// different vectors, as *exe is overwritten before archive is copied.
bool MakeSelfExtractor(const std::vector<uint8_t>& archive, std::vector<uint8_t>* exe, std::string* error) {
  Archive a;
  if (ReadArchive(archive, &a, error) != ReadStatus::kOk) return false;
  // An MZ program of two header paragraphs whose code prints the text and ends with code 1.
  const char text[] = "This is a self-extracting ARJ archive.\r\nExtract it with ARJ.\r\n$";
  const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
  std::vector<uint8_t>& s = *exe;
  s.assign(32, 0);
  s.insert(s.end(), code, code + sizeof code);
  // The 1 taken off leaves out the string's closing NUL.
  s.insert(s.end(), text, text + sizeof text - 1);
  // Measured before the archive is added, so the sizes in the program header cover the stub alone:
  // 32 + 14 + 63 = 109 bytes, that is 109 in the last page and (109 + 511) / 512 = 1 page.
  const size_t total = s.size();
  s[0] = 'M';
  s[1] = 'Z';
  auto put16 = [&s](size_t at, uint16_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(2, static_cast<uint16_t>(total % 512));
  put16(4, static_cast<uint16_t>((total + 511) / 512));
  put16(8, 2);        // header paragraphs
  put16(10, 0x10);    // room for the stack
  put16(12, 0xFFFF);
  put16(16, 0x100);   // SP
  put16(24, 0x1C);    // relocation table (empty)
  // Copying from a.start drops a program already in front of the archive, so stubs do not pile up.
  s.insert(s.end(), archive.begin() + static_cast<long>(a.start), archive.end());
  return true;
}

}  // namespace arj
