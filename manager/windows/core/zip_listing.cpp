// zip_listing.cpp -- walking a ZIP archive record by record into archive list lines.
#include "manager/windows/core/zip_listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engines/common/zipformat/zip_constants.h"
#include "engines/common/zipformat/zip_records.h"
#include "manager/core/list_lines.h"
#include "shared/wildcard.h"

namespace mgr {
namespace {

namespace zf = tk::zipformat;

constexpr size_t kNameMax = 259;      // name characters kept; the rest is skipped
constexpr size_t kCommentMax = 4095;  // comment characters kept
constexpr size_t kListingLineMax = 2047;
constexpr uint32_t kSearchBlock = 32760;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint16_t kDataDescriptor = 0x0008;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into the stack buffer first; a longer result is formatted again into a string of the
// length vsnprintf reported. A formatting error gives an empty string.
std::string Format(const char* fmt, ...) {
  char small[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string big(n + 1, '\0');
  // The first vsnprintf used up the argument list, so it has to be started anew.
  va_start(ap, fmt);
  std::vsnprintf(&big[0], big.size(), fmt, ap);
  va_end(ap);
  big.resize(n);
  return big;
}

// A short read counts as failure.
bool ReadExact(ArchiveInput& in, uint8_t* out, size_t n) { return in.Read(out, n) == n; }

// Reads a name of n bytes: what fits is kept, the rest skipped.
bool ReadName(ArchiveInput& in, uint16_t n, std::string* name) {
  size_t keep = n < kNameMax ? n : kNameMax;
  name->assign(keep, '\0');
  if (keep && !ReadExact(in, reinterpret_cast<uint8_t*>(&(*name)[0]), keep)) return false;
  // Ends the name at an embedded zero byte.
  name->resize(std::strlen(name->c_str()));
  // Leaves the input right behind the stored name, however much was kept: of 300 bytes, 259 are
  // kept and 41 skipped. ListZip relies on this to find the extra field.
  return in.Seek(in.Tell() + (n - keep));
}

std::string Slashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string CutAtReturn(const std::string& s) {
  size_t cr = s.find('\r');
  return cr == std::string::npos ? s : s.substr(0, cr);
}

// Accepts a short read and returns what came, up to the first zero byte. The input is not moved
// past a longer comment; callers that read on must seek themselves.
std::string ReadComment(ArchiveInput& in, uint16_t n) {
  size_t keep = n < kCommentMax ? n : kCommentMax;
  std::string c(keep, '\0');
  size_t got = keep ? in.Read(reinterpret_cast<uint8_t*>(&c[0]), keep) : 0;
  c.resize(got);
  c.resize(std::strlen(c.c_str()));
  return c;
}

std::string ListingComment(const char* label, const std::string& text) {
  std::string line = Format("%c %s: %s", '>', label, text.c_str());
  if (line.size() > kListingLineMax) line.resize(kListingLineMax);
  return line;
}

// The start of the central directory from the end record, for archives whose local headers
// do not say how long their data is. false when no end record is found, or when it is a ZIP64
// archive's (*zip64 set), whose directory the end record does not describe.
bool FindCentralDirectory(ArchiveInput& in, uint64_t* start, bool* zip64) {
  *zip64 = false;
  uint64_t size = in.Size();
  // 65557 is the 22-byte end record plus the longest comment its 16-bit length allows, 65535.
  uint64_t span = size < 65557 ? size : 65557;
  std::vector<uint8_t> tail(span);
  if (!in.Seek(size - span) || !ReadExact(in, tail.data(), tail.size())) return false;
  // Searches backwards from the last place a whole record fits. With a span of 100, i starts at 79
  // and the first offset tried is 78; a span below the record size runs no pass.
  for (size_t i = span >= zf::kEndRecordSize ? span - zf::kEndRecordSize + 1 : 0; i-- > 0;) {
    zf::EndOfCentralDir end;
    if (!zf::ParseEndOfCentralDir(&tail[i], span - i, &end)) continue;
    // The ZIP64 locator stands directly in front of the end record; fewer bytes are passed when
    // the tail begins too close to it.
    const size_t before = i < zf::kZip64LocatorSize ? i : zf::kZip64LocatorSize;
    if (zf::IsZip64Archive(&tail[i - before], before)) {
      *zip64 = true;
      return false;
    }
    uint64_t at = size - span + i;
    // A directory larger than everything in front of the record means a chance signature, so the
    // search goes on. The start is counted back from the record instead of taken from its offset
    // field, which keeps it right when a program precedes the archive.
    if (end.central_dir_size > at) continue;
    *start = at - end.central_dir_size;
    return true;
  }
  return false;
}

}  // namespace

// Shows the share saved: 3 bytes stored in 1 give 100 - 33 = 67. A member that grew gives a
// negative value, such as -10 for 100 stored in 110. The product needs 64 bits because it passes
// 32 bits at about 43 MB.
int ZipRatio(uint32_t uncompressed, uint32_t compressed) {
  if (uncompressed == 0) return 0;
  return static_cast<int>(100 - static_cast<int64_t>(compressed) * 100 / static_cast<int64_t>(uncompressed));
}

std::string ZipMemberLine(const std::string& name, uint32_t uncompressed, uint32_t compressed, uint16_t dos_date,
                          uint16_t dos_time) {
  // DOS time keeps the hour in bits 11 to 15 and the minute in bits 5 to 10; 0x6CA0 is 13:37 and
  // prints as " 1:37p". Midnight becomes 12 here, unlike the 00 of DirFileLine.
  int hour = dos_time >> 11, minute = (dos_time >> 5) & 0x3F;
  // Two digits of the year, as the line's field means: 2026 shows 26, not 126.
  int day = dos_date & 0x1F, month = (dos_date >> 5) & 0x0F, year = ((dos_date >> 9) + 80) % 100;
  char ampm = hour >= 12 ? 'p' : 'a';
  if (hour == 0) hour = 12;
  else if (hour > 12) hour -= 12;
  return Format("%s\t%s\t%ld\t%ld\t%02d%%\t%02d-%02d-%02d\t%2d:%02d%c", FieldText(name).c_str(), FieldText(name).c_str(),
                static_cast<long>(static_cast<int32_t>(uncompressed)), static_cast<long>(static_cast<int32_t>(compressed)),
                ZipRatio(uncompressed, compressed), month, day, year, hour, minute, ampm);
}

bool FindZipStart(ArchiveInput& in, bool* span_marker) {
  *span_marker = false;
  uint8_t sig[4] = {};
  if (!in.Seek(0) || !ReadExact(in, sig, 4)) return false;
  if (zf::ReadLeUInt32(sig) == zf::kSpanningMarker) {
    *span_marker = true;
    if (!ReadExact(in, sig, 4)) return false;
  }
  // Steps back over the signature so that ListZip can read the header whole.
  if (zf::ReadLeUInt32(sig) == zf::kLocalHeaderSignature) return in.Seek(in.Tell() - 4);
  uint64_t base = in.Tell();
  // The three spare bytes let the last offset read four bytes inside the block. Zero filling means
  // a short read leaves nothing there that could complete a signature.
  std::vector<uint8_t> block(kSearchBlock + 3, 0);
  in.Read(block.data(), kSearchBlock);
  for (uint32_t i = 0; i < kSearchBlock; ++i)
    if (zf::ReadLeUInt32(&block[i]) == zf::kLocalHeaderSignature) return in.Seek(base + i);
  return false;
}

// Works in two passes over one input position: local headers are skipped to reach the central
// directory, then its headers give the lines and totals, and the end record sets the result to 1.
// Each step must leave the input exactly at the next record.
ZipListing ListZip(ArchiveInput& in, ListTarget target, const std::string& mask) {
  ZipListing out;
  out.file_size = static_cast<uint32_t>(in.Size());
  // Lines already gathered stay in the result; only the result code and message change.
  auto damaged = [&out]() -> ZipListing& {
    out.result = -1;
    out.message = kMsgZipDamaged;
    return out;
  };
  // The lines read so far would show what ZIP64 fields hold in place of sizes: none is shown.
  auto zip64 = [&out]() -> ZipListing& {
    out.lines.clear();
    out.top_line.clear();
    out.result = -1;
    out.message = kMsgZip64;
    return out;
  };

  bool span = false;
  if (!FindZipStart(in, &span)) return damaged();
  if (span) {
    out.result = -1;
    out.message = kMsgZipSpanned;
    return out;
  }

  uint32_t local_members = 0, central_members = 0;
  bool from_central = false;  // members counted from the central directory
  // Sized for the central header, the largest of the three record kinds read into it.
  uint8_t rec[zf::kCentralHeaderSize];

  // Local headers: count the members and skip their data.
  for (;;) {
    uint64_t at = in.Tell();
    if (!ReadExact(in, rec, zf::kLocalHeaderSize)) return damaged();
    zf::LocalFileHeader lh;
    if (!zf::ParseLocalFileHeader(rec, zf::kLocalHeaderSize, &lh)) {
      // The record was not a local header, so it is handed back for the central loop to read.
      if (!in.Seek(at)) return damaged();
      break;
    }
    // Encryption counts as known only once a member has been seen; an archive without local
    // members leaves it unknown.
    if (local_members == 0) {
      out.has_encrypted = false;
      out.encrypted_known = true;
    }
    if (lh.flags & kEncrypted) out.has_encrypted = true;
    if (lh.flags & kDataDescriptor) {
      // The data's length stands only behind it: go to the central directory.
      uint64_t cd;
      bool is_zip64 = false;
      if (!FindCentralDirectory(in, &cd, &is_zip64)) return is_zip64 ? zip64() : damaged();
      if (!in.Seek(cd)) return damaged();
      from_central = true;
      break;
    }
    ++local_members;
    // A member cannot be larger than its archive, so such a size is refused before seeking by it.
    if (lh.compressed_size > out.file_size) return damaged();
    if (!in.Seek(in.Tell() + lh.name_length + lh.extra_length + lh.compressed_size)) return damaged();
  }

  // Central headers: one member line each.
  for (;;) {
    uint64_t at = in.Tell();
    // A short read is no error yet: the end record is smaller than a central header and may be all
    // that is left.
    size_t got = in.Read(rec, zf::kCentralHeaderSize);
    zf::CentralFileHeader ch;
    if (got == zf::kCentralHeaderSize && zf::ParseCentralFileHeader(rec, got, &ch)) {
      if (!out.saw_central) out.saw_central = true;
      ++central_members;
      // The local pass stopped early in this case, so the flags of the remaining members are first
      // seen here.
      if (from_central && (ch.flags & kEncrypted)) out.has_encrypted = true;
      std::string name;
      if (!ReadName(in, ch.name_length, &name)) return damaged();
      name = Slashes(name);
      if (!in.Seek(in.Tell() + ch.extra_length)) return damaged();
      // Kept both for the offset printed in the comment line and for skipping the comment, whether
      // or not ReadComment consumed part of it.
      uint64_t comment_at = in.Tell();
      std::string comment;
      if (ch.comment_length && target == ListTarget::kListingFile) comment = ReadComment(in, ch.comment_length);
      if (!in.Seek(comment_at + ch.comment_length)) return damaged();

      // Added before the mask is applied, so the totals cover the whole archive and not just the
      // lines listed.
      out.total_uncompressed += ch.uncompressed_size;
      out.total_compressed += ch.compressed_size;
      if (!MatchWildcard(name.c_str(), mask.c_str())) continue;
      if (target == ListTarget::kPlainList) {
        out.lines.push_back(CutAtReturn(name));
        continue;
      }
      std::string line = ZipMemberLine(name, ch.uncompressed_size, ch.compressed_size, ch.date, ch.time);
      out.lines.push_back(target == ListTarget::kArchiveList ? CutAtReturn(line) : line);
      // The archive list records only where the comment lies and its length; the listing file gets
      // the text itself.
      if (ch.comment_length) {
        if (target == ListTarget::kArchiveList)
          out.lines.push_back(Format("%c File Comment: %ld %d", '>', static_cast<long>(comment_at), int(ch.comment_length)));
        else
          out.lines.push_back(ListingComment("File Comment", comment));
      }
      continue;
    }
    // The first record that is not a member's must be a central header, then the end record.
    if (!out.saw_central) return damaged();
    // Up to a central header's length was consumed, so the same record is read again from its
    // start.
    if (!in.Seek(at)) return damaged();
    got = in.Read(rec, zf::kEndRecordSize);
    // ZIP64's end record follows its directory: the classic one behind need not count it.
    if (zf::HasSignature(rec, got, zf::kZip64EndRecordSignature)) return zip64();
    if (got < zf::kEndRecordSize) {
      out.result = 0;
      out.message = kMsgZipDamaged;
      return out;
    }
    zf::EndOfCentralDir end;
    if (!zf::ParseEndOfCentralDir(rec, got, &end)) return damaged();
    // The comment follows the end record: a record at 1000 gives the offset 1022. A plain list
    // gets no title comment.
    if (end.comment_length) {
      if (target == ListTarget::kArchiveList)
        out.top_line = Format("%c Title Comment: %ld %d", '>', static_cast<long>(at + zf::kEndRecordSize), int(end.comment_length));
      else if (target == ListTarget::kListingFile)
        out.lines.push_back(ListingComment("Title Comment", ReadComment(in, end.comment_length)));
    }
    // The local count stops at the first member with a data descriptor, so the central count
    // replaces it then.
    out.member_count = from_central ? central_members : local_members;
    out.result = 1;
    return out;
  }
}

char* TrimTrailingBlanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  return text;
}

// The scan stops at the terminator, so a text of blanks becomes empty. The areas overlap, hence
// memmove, and the added 1 carries the terminator along: "  ab" moves three bytes.
char* TrimLeadingBlanks(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

}  // namespace mgr
