// zip_listing.h -- the archive list's reading of a ZIP archive: one line per member, comment
// lines with the comment's offset and length, and the totals of the archive window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/windows/core/archive_input.h"

namespace mgr {

// Message ids the reader asks its caller to show (with the archive path).
constexpr int kMsgZipDamaged = 3035;
constexpr int kMsgZipSpanned = 3071;
constexpr int kMsgZip64 = 5290;  // the directory is in ZIP64 records

struct ZipListing {
  int result = 0;   // 1 the end record was reached; -1 after a message; 0 nothing to read
  int message = 0;  // 0, kMsgZipDamaged, kMsgZipSpanned or kMsgZip64
  std::vector<std::string> lines;  // appended in order (listing file: each wants CR LF)
  std::string top_line;            // list mode: the archive comment line, inserted at index 0
  bool saw_central = false;        // an archive list's header text is set
  bool encrypted_known = false;    // has_encrypted was written (it is, from the first member on)
  bool has_encrypted = false;
  // Written to the window only when result is 1.
  uint32_t file_size = 0, total_uncompressed = 0, total_compressed = 0, member_count = 0;
};

// Looks for the first local header: at offset 0, behind a spanning marker, or within the
// next 32,760 bytes (a self-extractor). Leaves in positioned there and returns true.
bool FindZipStart(ArchiveInput& in, bool* span_marker);

// Walks the archive from its first local header to its end record. Members with a data
// descriptor, whose local header carries no sizes, are read through the central directory.
ZipListing ListZip(ArchiveInput& in, ListTarget target, const std::string& mask);

// The member line "%s\t%s\t%ld\t%ld\t%02d%%\t%02d-%02d-%02d\t%2d:%02d%c".
std::string ZipMemberLine(const std::string& name, uint32_t uncompressed, uint32_t compressed, uint16_t dos_date,
                          uint16_t dos_time);
// 100 - compressed * 100 / uncompressed in 64 bits; 0 for an empty member.
int ZipRatio(uint32_t uncompressed, uint32_t compressed);

// Blanks (spaces only) removed in place; both return the text.
char* TrimTrailingBlanks(char* text);
char* TrimLeadingBlanks(char* text);

}  // namespace mgr
