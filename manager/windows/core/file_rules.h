// file_rules.h -- the rules behind the lists' file work: what a drop of one list on another
// does, the names a drag confirmation shows, when two spellings name the same file, what a
// double-click or Run does with a name, quoting a program for a command line, the listing
// report's text and pages, and the statistics gauges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/core/paths.h"

namespace mgr {

// ---- Drops. Kinds: 1 directory, 2 ZIP list, 3 ARJ list; target 4 is delete.
constexpr int kDropDelete = 4;
enum class DropAction {
  None,
  CopyFiles,
  AddToZip,
  AddToArj,
  DeleteFiles,
  ExtractZip,
  ExtractArj,
  ZipToZip,
  ZipToArj,
  ArjToZip,
  ArjToArj,
  DeleteZip,
  DeleteArj,
};
DropAction DropActionFor(int source_kind, int target_kind);
const char* DropActionName(DropAction action);

// The drag modes.
constexpr int kDragCopy = 0x15b, kDragMove = 0x15c;

// The first text of the drag confirmation: the shown names of the selected lines that are no
// comment lines, each followed by a blank; "..." in place of the seventh selected line and on.
std::string DragConfirmNames(const std::vector<std::string>& selected_lines, bool short_names);

// ---- Paths. A full path made canonical: '/' as '\', repeated separators and "." removed, ".."
// resolved, no trailing '\' except at a root; upper case, for comparing.
std::string CanonicalPathKey(const std::string& full_path);
bool SamePathKey(const std::string& a, const std::string& b);
// dir + "\" + name, with no second "\" when dir ends in one.
std::string JoinDirName(const std::string& dir, const std::string& name);
// The text before the last '\' (empty when there is none).
std::string DirectoryPart(const std::string& path);
// A path text as one quoted command-line word: its own quotes dropped, blanks trimmed.
std::string QuoteCommandWord(const std::string& path);

// ---- What a double-click or Run does with a name.
enum class MemberAction { Comment, Run, RefuseArchive, View };
// A name of an archive list; *member_name gets what follows its last '\'.
MemberAction MemberActionFor(const std::string& name, std::string* member_name);
enum class DirFileAction { OpenZip, OpenArj, View, ShellOpen, ProbeExe, Nothing };
DirFileAction DirFileActionFor(const std::string& path);
enum class RunAction { OpenArj, OpenZip, Associate, ProbeExe, StartProgram };
RunAction RunActionFor(const std::string& name);

// ---- Selection totals: field 2 summed over the lines that begin with neither '[' nor '>'.
int64_t LineBytes(const std::vector<std::string>& lines);

// ---- The listing report.
extern const char kZipListingHeader[], kZipListingRule[], kArjListingHeader[], kArjListingRule[];
extern const char kZipPageHeader[];
std::string ListingTitle(const std::string& archive);  // "File Listing For %s:"
std::string ListingSummary(int32_t files, uint32_t compressed, uint32_t size);
// The text a listing line prints: from its second field on, unless it is a column line.
std::string PrintedListingLine(const std::string& line);
struct PrintedLine {
  int page;   // from 1
  int line;   // line number on the page, from 1
  std::string text;
};
// Lays the whole text out: page headers from page 2, every body line; footers are the
// caller's (line lines_per_page - 3 of every page). pages receives the page count.
std::vector<PrintedLine> LayOutListing(const std::string& text, const std::string& archive, bool zip,
                                       int lines_per_page, int* pages);
// The tab stops of a listing kind, in character widths.
std::vector<int> ListingTabStops(bool zip);
// The pieces of a tabbed line with the column each starts at.
struct TabbedPiece {
  int column;
  std::string text;
};
std::vector<TabbedPiece> SplitAtTabStops(const std::string& line, const std::vector<int>& stops);

// ---- File statistics: kilobytes (at least 1) and the percent gauge (0 when negative).
struct StatGauges {
  uint32_t original_k;
  uint32_t compressed_k;
  uint32_t percent;
};
StatGauges StatisticsGauges(uint32_t original, uint32_t compressed);

}  // namespace mgr
