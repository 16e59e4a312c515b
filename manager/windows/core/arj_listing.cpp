// arj_listing.cpp -- walking an ARJ archive header by header into archive list lines.
#include "manager/windows/core/arj_listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "manager/core/list_lines.h"
#include "shared/wildcard.h"

namespace mgr {
namespace {

// Walks an ARJ archive from header to header and turns each one into list lines, totals and a
// member count, without unpacking data. ListArj reads the fixed part, the name and comment, the
// extended headers, then seeks over the packed data to the next header. The input's position
// carries the walk, so each step must consume exactly its own bytes. A wrong header id makes the
// whole result invalid, while an archive cut short ends the walk with what was gathered.
constexpr uint16_t kHeaderId = 0xEA60;
constexpr size_t kFixed = 34;  // id, basic size and the fixed part as the reader takes it
constexpr size_t kLineMax = 1023;
constexpr uint8_t kExtFilePos = 0x08;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
// overflow an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[kLineMax + 1];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return std::string();
  // vsnprintf returns the length the full text needs, even when it was cut, so the length is
  // capped at what the buffer holds.
  return std::string(buf, static_cast<size_t>(n) < sizeof buf ? n : kLineMax);
}

}  // namespace

// Unpacks the bit fields, so time 0x6C60 gives hour 13 and minute 35. The fields of out are
// written even when the result is false.
bool PlainDosTime(uint16_t dos_date, uint16_t dos_time, CalendarTime* out) {
  out->year = 1980 + (dos_date >> 9);
  out->month = (dos_date >> 5) & 0x0F;
  out->day = dos_date & 0x1F;
  out->hour = dos_time >> 11;
  out->minute = (dos_time >> 5) & 0x3F;
  return out->month >= 1 && out->month <= 12 && out->day >= 1 && out->hour < 24 && out->minute < 60;
}

std::string ArjMemberLine(const std::string& name, uint32_t original, uint32_t compressed, const CalendarTime& t) {
  int hour = t.hour;
  char ampm = hour >= 12 ? 'p' : 'a';
  // Hour 13 becomes 01 with p, 12 stays 12 with p, and 0 stays 00 with a.
  if (hour > 12) hour -= 12;
  return Format("%s\t%s\t%ld\t%ld\t%02d/%02d/%02d\t%02d:%02d%c", FieldText(name).c_str(), FieldText(name).c_str(),
                static_cast<long>(static_cast<int32_t>(original)), static_cast<long>(static_cast<int32_t>(compressed)),
                t.month, t.day, t.year, hour, t.minute, ampm);
}

ArjListing ListArj(ArchiveInput& in, ListTarget target, bool detailed, const std::string& mask, DosTimeConverter convert) {
  ArjListing out;
  out.file_size = static_cast<uint32_t>(in.Size());
  // Lines and totals gathered before the bad header stay in the result; only the count is cleared.
  auto invalid = [&out]() -> ArjListing& {
    out.result = -1;
    out.message = kMsgArjInvalid;
    out.member_count = 0;
    return out;
  };
  uint8_t fixed[kFixed];
  if (!in.Seek(0) || in.Read(fixed, kFixed) != kFixed || Le16(fixed) != kHeaderId) return invalid();
  // The first header was read only as a test, so the walk starts again from it.
  if (!in.Seek(0)) return invalid();

  const bool list = target != ListTarget::kListingFile;
  for (;;) {
    if (in.Read(fixed, kFixed) < kFixed) break;  // a file cut short ends the walk
    if (Le16(fixed) != kHeaderId) return invalid();
    uint16_t basic = Le16(fixed + 2);
    uint32_t original = Le32(fixed + 20);
    // A header with no original size adds nothing to the compressed total and has no data skipped
    // after it.
    uint32_t compressed = original ? Le32(fixed + 16) : 0;
    out.total_uncompressed += original;
    out.total_compressed += compressed;
    if (basic == 0) break;

    uint8_t first = fixed[4], flags = fixed[8], type = fixed[10];
    uint32_t stamp = Le32(fixed + 12);
    if (flags & kExtFilePos) {
      uint8_t skip[4];
      if (in.Read(skip, 4) != 4) break;
    }
    // A fixed part longer than the one read is skipped; a shorter one leaves nothing to read.
    size_t fixed_read = (flags & kExtFilePos) ? kFixed : kFixed - 4;
    if (first > fixed_read && !in.Seek(in.Tell() + (first - fixed_read))) break;
    uint64_t name_at = in.Tell();
    size_t rest = basic > first ? basic - first : 0;
    // The two spare zero bytes end both strings even if the header lacks their terminators, and
    // give an empty name when rest is 0.
    std::vector<char> block(rest + 2, 0);
    if (rest && in.Read(reinterpret_cast<uint8_t*>(block.data()), rest) != rest) break;
    std::string name = block.data();
    size_t name_len = std::strlen(block.data());
    std::string comment = name_len + 1 < rest ? std::string(block.data() + name_len + 1) : std::string();
    for (char& c : name)
      if (c == '/') c = '\\';

    std::vector<std::string> emit;
    if (type <= 4) {
      if (detailed) {
        CalendarTime t{};
        if (!convert(static_cast<uint16_t>(stamp >> 16), static_cast<uint16_t>(stamp & 0xFFFF), &t)) t = {1980, 1, 1, 0, 0};
        // The span covers name, terminator and comment from name_at, so the text can be read again
        // from the archive: A.TXT with comment hello gives 5 + 1 + 5 = 11.
        long span = static_cast<long>(name_len + 1 + comment.size());
        if (type <= 1) {
          emit.push_back(ArjMemberLine(name, original, Le32(fixed + 16), t));
          if (!comment.empty())
            emit.push_back(list ? Format("%c File Comment: %ld %ld", '>', static_cast<long>(name_at), span)
                                : Format("%c File Comment: %s", '>', comment.c_str()));
        } else if (type == 2 && !comment.empty()) {
          emit.push_back(list ? Format("%c Title: %ld %ld", '>', static_cast<long>(name_at), span)
                              : Format("%c Title: %s", '>', comment.c_str()));
        } else if (type == 3) {
          emit.push_back(Format("%c Directory: %s", '>', name.c_str()));
        } else if (type == 4) {
          emit.push_back(Format("%c Volume Label: %s", '>', name.c_str()));
        }
      } else if (type <= 1) {
        emit.push_back(name.substr(0, kLineMax));
      }
    }
    // The mask sees the name with its path and backslashes. A header that fails it still counts in
    // the totals.
    bool matches = MatchWildcard(name.c_str(), mask.c_str()) != 0;
    if (matches)
      for (std::string& line : emit) out.lines.push_back(line);

    uint8_t crc[4];
    if (in.Read(crc, 4) != 4) break;
    uint8_t size[2];
    bool cut = false;
    for (;;) {
      if (in.Read(size, 2) != 2) {
        cut = true;
        break;
      }
      uint16_t ext = Le16(size);
      if (ext == 0) break;
      // An extended header is its size, that many bytes and a 4-byte CRC, so a size of 10 skips 14
      // bytes. Size 0 ends the chain.
      if (!in.Seek(in.Tell() + ext + 4)) {
        cut = true;
        break;
      }
    }
    if (cut) break;
    if (compressed && !in.Seek(in.Tell() + compressed)) break;
    // Reached only after the member's data has been passed, so one cut short is not counted.
    if (type <= 1 && matches) ++out.member_count;
  }
  out.result = static_cast<int>(out.member_count);
  return out;
}

}  // namespace mgr
