// arj_listing.h -- the archive list's reading of an ARJ archive: member lines, title,
// comment, directory and volume-label lines, and the totals of the archive window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/windows/core/archive_input.h"

namespace mgr {

constexpr int kMsgArjInvalid = 3029;

struct ArjListing {
  int result = 0;   // the member count, or -1 after kMsgArjInvalid
  int message = 0;
  std::vector<std::string> lines;
  uint32_t file_size = 0, total_uncompressed = 0, total_compressed = 0, member_count = 0;
};

// A DOS date and time as the calendar shows them, for the member lines.
struct CalendarTime {
  int year, month, day, hour, minute;
};
// Turns a DOS date and time into a calendar time; false for a value the calendar has not.
using DosTimeConverter = bool (*)(uint16_t dos_date, uint16_t dos_time, CalendarTime* out);
bool PlainDosTime(uint16_t dos_date, uint16_t dos_time, CalendarTime* out);

// Walks the headers. detailed 0 gives the member names alone and nothing else.
ArjListing ListArj(ArchiveInput& in, ListTarget target, bool detailed, const std::string& mask,
                   DosTimeConverter convert = PlainDosTime);

// "%s\t%s\t%ld\t%ld\t%02d/%02d/%02d\t%02d:%02d%c"
std::string ArjMemberLine(const std::string& name, uint32_t original, uint32_t compressed, const CalendarTime& t);

}  // namespace mgr
