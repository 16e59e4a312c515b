// file_rules.cpp -- drops, drag names, path keys, name actions, listing pages and gauges.
#include "manager/windows/core/file_rules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "manager/core/list_lines.h"
#include "shared/wildcard.h"

namespace mgr {

namespace {

// Holds the file manager's decisions and text layouts as functions of their arguments, with no
// window calls and no state kept between calls. One group picks an action from a drop's two ends
// or from a file name; another builds, compares and quotes paths. The listing group works in
// sequence: LayOutListing splits a text into pages and passes its lines through
// PrintedListingLine, and SplitAtTabStops can then place the columns at the stops from
// ListingTabStops.
bool Matches(const std::string& name, const char* mask) { return MatchWildcard(name.c_str(), mask) != 0; }
bool MatchesAny(const std::string& name, std::initializer_list<const char*> masks) {
  for (const char* m : masks)
    if (Matches(name, m)) return true;
  return false;
}
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// Rows are the source kinds 1 to 3 and columns the target kinds 1 to 4, so source 2 on target 3
// reads table[1][2], ZipToArj. Kinds outside these ranges give None.
DropAction DropActionFor(int source_kind, int target_kind) {
  static const DropAction table[3][4] = {
      {DropAction::CopyFiles, DropAction::AddToZip, DropAction::AddToArj, DropAction::DeleteFiles},
      {DropAction::ExtractZip, DropAction::ZipToZip, DropAction::ZipToArj, DropAction::DeleteZip},
      {DropAction::ExtractArj, DropAction::ArjToZip, DropAction::ArjToArj, DropAction::DeleteArj},
  };
  if (source_kind < 1 || source_kind > 3 || target_kind < 1 || target_kind > 4) return DropAction::None;
  return table[source_kind - 1][target_kind - 1];
}

const char* DropActionName(DropAction a) {
  switch (a) {
    case DropAction::None: return "none";
    case DropAction::CopyFiles: return "copy files";
    case DropAction::AddToZip: return "add to zip";
    case DropAction::AddToArj: return "add to arj";
    case DropAction::DeleteFiles: return "delete files";
    case DropAction::ExtractZip: return "extract zip";
    case DropAction::ExtractArj: return "extract arj";
    case DropAction::ZipToZip: return "zip to zip";
    case DropAction::ZipToArj: return "zip to arj";
    case DropAction::ArjToZip: return "arj to zip";
    case DropAction::ArjToArj: return "arj to arj";
    case DropAction::DeleteZip: return "delete from zip";
    case DropAction::DeleteArj: return "delete from arj";
  }
  return "none";
}

std::string DragConfirmNames(const std::vector<std::string>& lines, bool short_names) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The limit counts lines, comment lines included, so the dots appear only when there is a
    // seventh line, and fewer than six names may precede them.
    if (i == 6) {
      out += "...";
      break;
    }
    if (!lines[i].empty() && lines[i][0] == '>') continue;
    out += LineDisplayName(lines[i], short_names);
    out += ' ';
  }
  return out;
}

// Expects a full path, since a relative one would be keyed as if it began at the root. For
// example, c:/work/./a. /../B.txt becomes C:\WORK\B.TXT. The key is for comparison, not for
// opening or showing a file.
std::string CanonicalPathKey(const std::string& full) {
  std::string p = full;
  for (char& c : p)
    if (c == '/') c = '\\';
  std::string prefix;
  size_t pos = 0;
  if (p.size() >= 2 && p[1] == ':') {
    prefix = p.substr(0, 2);
    pos = 2;
  } else if (p.compare(0, 2, "\\\\") == 0) {
    prefix = "\\\\";
    pos = 2;
  }
  std::vector<std::string> parts;
  while (pos <= p.size()) {
    size_t next = p.find('\\', pos);
    if (next == std::string::npos) next = p.size();
    std::string part = p.substr(pos, next - pos);
    // Trailing dots and blanks name the same file on the system's volumes.
    while (!part.empty() && part != "." && part != ".." && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // A ".." with nothing left to remove is dropped, so the path stays at its root.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out = prefix;
  // The UNC prefix already ends in a backslash; a drive or an empty prefix needs one added.
  if (prefix != "\\\\") out += '\\';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  // The cast matters because toupper is undefined for the negative values a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SamePathKey(const std::string& a, const std::string& b) { return CanonicalPathKey(a) == CanonicalPathKey(b); }

std::string JoinDirName(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

// The separator is dropped, so C:\A.TXT gives C: and a caller that needs the root must add the
// backslash again. A path without a backslash gives an empty string.
std::string DirectoryPart(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Inner quotes are removed before the blanks are trimmed, so a path that is already quoted comes
// out quoted once. An empty path gives a pair of quotes.
std::string QuoteCommandWord(const std::string& path) {
  std::string p;
  for (char c : path)
    if (c != '"') p += c;
  size_t b = p.find_first_not_of(' ');
  size_t e = p.find_last_not_of(' ');
  p = b == std::string::npos ? std::string() : p.substr(b, e - b + 1);
  return "\"" + p + "\"";
}

// The action depends on the name after the last backslash, which is also stored in member_name
// when that is not null. For a comment line member_name is left untouched.
MemberAction MemberActionFor(const std::string& name, std::string* member_name) {
  if (!name.empty() && name[0] == '>') return MemberAction::Comment;
  size_t slash = name.find_last_of('\\');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (member_name) *member_name = base;
  if (MatchesAny(base, {"*.EXE", "*.COM", "*.BAT", "*.PIF"})) return MemberAction::Run;
  if (MatchesAny(base, {"*.ARJ", "*.ZIP"})) return MemberAction::RefuseArchive;
  return MemberAction::View;
}

DirFileAction DirFileActionFor(const std::string& path) {
  if (Matches(path, "*.ZIP")) return DirFileAction::OpenZip;
  if (Matches(path, "*.ARJ")) return DirFileAction::OpenArj;
  bool exe = Contains(path, ".EXE");
  if (!exe && !Contains(path, ".COM") && !Contains(path, ".BAT") && !Contains(path, ".PIF")) {
    size_t a = path.find(".A");
    if (a == std::string::npos) return DirFileAction::ShellOpen;
    // The digits after .A decide: X.A01 yields 1 and opens as an ARJ archive, while X.A00 yields 0
    // and X.ASM has no digit, so both are viewed.
    const char* rest = path.c_str() + a + 2;
    if (std::isdigit(static_cast<unsigned char>(*rest)) && std::atoi(rest) != 0) return DirFileAction::OpenArj;
    return DirFileAction::View;
  }
  return exe ? DirFileAction::ProbeExe : DirFileAction::Nothing;
}

// Archives and other documents are sorted out first, so the .EXE test below only has to separate
// programs to probe from those started directly.
RunAction RunActionFor(const std::string& name) {
  if (!MatchesAny(name, {"*.EXE", "*.COM", "*.BAT", "*.PIF"})) {
    if (Matches(name, "*.ARJ")) return RunAction::OpenArj;
    if (Matches(name, "*.ZIP")) return RunAction::OpenZip;
    return RunAction::Associate;
  }
  if (Contains(name, ".EXE") || Contains(name, ".exe")) return RunAction::ProbeExe;
  return RunAction::StartProgram;
}

// Directory and comment lines carry no file size and are left out. The 64-bit total leaves room
// for sums beyond 4 GB.
int64_t LineBytes(const std::vector<std::string>& lines) {
  int64_t total = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != '[' && l[0] != '>') total += GetLineLength(l);
  return total;
}

// PrintedListingLine recognises the first four of these by their text, so a listing's writer and
// the printing code must share them.
const char kZipListingHeader[] = "Name\t Length\t Size\tRatio\t Date\t Time";
const char kZipListingRule[] = "---------------\t-------\t------\t-----\t------\t------";
const char kArjListingHeader[] = "Filename\tLength\t Size\t Date\t Time";
const char kArjListingRule[] = "---------------\t-------\t-------\t--------\t------";
const char kZipPageHeader[] = "Name\t Length\t Size\t Ratio\t Date\t Time";

std::string ListingTitle(const std::string& archive) { return "File Listing For " + archive + ":"; }

// The division is done in double, so compressed times 100 cannot overflow 32 bits. Compressed 250
// of size 1000 prints 75.0%.
std::string ListingSummary(int32_t files, uint32_t compressed, uint32_t size) {
  // No members, no saving: a listing without member totals carries only the file's size.
  double ratio = files > 0 && size > 0 ? 100.0 - compressed * 100.0 / size : 0.0;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d Files, Comp: %lu /  Size: %lu Bytes, %.1f%%", static_cast<int>(files),
                static_cast<unsigned long>(compressed), static_cast<unsigned long>(size), ratio);
  return buf;
}

std::string PrintedListingLine(const std::string& line) {
  size_t tab = line.find('\t');
  if (tab == std::string::npos) return line;
  for (const char* column : {kZipListingHeader, kZipListingRule, kArjListingHeader, kArjListingRule}) {
    // The last four characters are left out of the comparison, so a column line still matches when
    // only its tail differs.
    size_t n = std::strlen(column) - 4;
    if (line.compare(0, n, column, n) == 0) return line;
  }
  // A member line begins with its name twice; dropping the first field leaves one name and lines
  // the rest up under the headings.
  return line.substr(tab + 1);
}

std::vector<PrintedLine> LayOutListing(const std::string& text, const std::string& archive, bool zip,
                                       int lines_per_page, int* pages) {
  std::vector<PrintedLine> out;
  // Six rows at the foot stay free: 60 lines per page put the last body row at 54. Very small
  // pages still get one row.
  const int last_body = lines_per_page - 6 < 1 ? 1 : lines_per_page - 6;
  const int body_start = zip ? 6 : 5;
  int page = 1, line = 1;
  // Only later pages get headings here; the first page shows the text's own. The start row is
  // clamped so that a short page does not place its body beyond last_body.
  auto new_page = [&] {
    ++page;
    out.push_back({page, 1, ListingTitle(archive)});
    out.push_back({page, 3, zip ? kZipPageHeader : kArjListingHeader});
    out.push_back({page, zip ? 5 : 4, zip ? kZipListingRule : kArjListingRule});
    line = body_start > last_body ? last_body : body_start;
  };
  size_t pos = 0;
  bool any = false;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string one = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!one.empty() && one.back() == '\r') one.pop_back();
    // A page is opened only when another line is waiting, so a text that exactly fills a page adds
    // no empty one. An empty text gives no lines and a page count of 1.
    if (any && line > last_body) new_page();
    out.push_back({page, line, PrintedListingLine(one)});
    any = true;
    ++line;
  }
  if (pages) *pages = page;
  return out;
}

// One stop for each column after the first, in characters: five for the six ZIP columns, four for
// the five ARJ ones.
std::vector<int> ListingTabStops(bool zip) {
  if (zip) return {17, 28, 40, 49, 61};
  return {34, 46, 58, 70};
}

// Stops must be in ascending order. With stops from 17 on, A.TXT sits at column 0 and the text
// after its tab at 17. Empty pieces are not returned, but their tabs still move the column.
std::vector<TabbedPiece> SplitAtTabStops(const std::string& line, const std::vector<int>& stops) {
  std::vector<TabbedPiece> out;
  int column = 0;
  size_t pos = 0;
  for (;;) {
    size_t tab = line.find('\t', pos);
    std::string piece = line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos);
    if (!piece.empty()) out.push_back({column, piece});
    if (tab == std::string::npos) break;
    int end = column + static_cast<int>(piece.size());
    int next = end + 1;
    for (int s : stops)
      if (s > end) {
        next = s;
        break;
      }
    column = next;
    pos = tab + 1;
  }
  return out;
}

StatGauges StatisticsGauges(uint32_t original, uint32_t compressed) {
  StatGauges g;
  // Sizes are in thousands of bytes and at least 1, which keeps the division below from dividing
  // by zero.
  g.original_k = original / 1000 ? original / 1000 : 1;
  g.compressed_k = compressed / 1000 ? compressed / 1000 : 1;
  // Dividing by 1000 first keeps the product within 32 bits. Sizes 50000 and 20000 give 50 and 20,
  // part 40 and a saving of 60; a compressed size no smaller than the original gives 0.
  uint32_t part = g.compressed_k * 100u / g.original_k;
  g.percent = part >= 100 ? 0 : 100 - part;
  return g;
}

}  // namespace mgr
