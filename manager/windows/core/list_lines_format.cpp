// list_lines_format.cpp -- directory lines, sorting, masks, columns and item bitmaps.
#include "manager/windows/core/list_lines_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "manager/core/list_lines.h"
#include "shared/wildcard.h"

namespace mgr {

// Builds the tab-separated line of one file. The 12-hour clock changes only hours above 12: 0:05
// prints as 00:05a, 12:30 as 12:30p and 15:07 as 03:07p.
std::string DirFileLine(const std::string& name, const std::string& short_name, uint32_t size, int year, int month,
                        int day, int hour, int minute) {
  // Chosen before the hour is reduced; afterwards 15 would have become 3 and read as morning.
  char ampm = hour >= 12 ? 'p' : 'a';
  if (hour > 12) hour -= 12;
  std::string s = short_name.empty() ? name : short_name;
  // The 64 extra bytes hold the four tabs, size, date, time and terminator; snprintf cuts the line
  // if that is ever exceeded.
  std::vector<char> buf(name.size() + s.size() + 64);
  std::snprintf(buf.data(), buf.size(), "%s\t%s\t%ld\t%02d/%02d/%02d\t%02d:%02d%c", name.c_str(), s.c_str(),
                static_cast<long>(static_cast<int32_t>(size)), month, day, year, hour, minute, ampm);
  return buf.data();
}

std::string DirFolderLine(const std::string& name, const std::string& short_name) {
  return "[" + name + "]\t[" + (short_name.empty() ? name : short_name) + "]\t";
}

std::string DirDriveLine(const std::string& entry) { return entry + "\t" + entry + "\t"; }

// Compares whole lines, not just names, so later fields decide between equal names. The tab that
// ends a name sorts below a blank, which puts "a.txt" before "a.txt 2".
void SortLinesNoCase(std::vector<std::string>* lines) {
  std::stable_sort(lines->begin(), lines->end(), [](const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      // tolower is defined only for unsigned char values and EOF, so bytes from 0x80 up must be
      // cast first.
      int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  });
}

// Cuts at each ';' and trims the piece: " *.c ; ;*.h" gives "*.c" and "*.h".
std::vector<std::string> SplitMasks(const std::string& masks) {
  std::vector<std::string> out;
  size_t start = 0;
  // After a trailing ';' start equals the size; substr still accepts that and yields an empty
  // piece.
  while (start <= masks.size()) {
    size_t semi = masks.find(';', start);
    std::string m = masks.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    size_t b = m.find_first_not_of(" \t");
    size_t e = m.find_last_not_of(" \t");
    // A blank piece has neither a first nor a last character, so b must be tested before it is
    // used in substr.
    if (b != std::string::npos) out.push_back(m.substr(b, e - b + 1));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

std::string JoinPattern(const std::string& dir, const std::string& mask) {
  if (!dir.empty() && dir.back() == '\\') return dir + mask;
  return dir + "\\" + mask;
}

// Each position is the previous one plus a field width and a gap. The total adds to the last
// position another date width, for the time, and one character for its a or p. With bitmap 20, gap
// 10, name 80, size 60, date 50 and character 7, kind 1 gives 110, 180, 240 and total 297.
Columns ColumnsFor(int kind, const TextWidths& w) {
  Columns c;
  const int i = w.bitmap_column, g = w.gap, n = w.name, d = w.size, t = w.date, p = w.ratio, ch = w.char_width;
  switch (kind) {
    case 1:
      c.total = i + 3 * g + n + d + 2 * t + ch;
      c.count = 3;
      c.pos[0] = i + g + n;
      c.pos[1] = c.pos[0] + g + d;
      c.pos[2] = c.pos[1] + g + t;
      break;
    case 3:
      c.total = i + 4 * g + n + 2 * d + 2 * t + ch;
      c.count = 4;
      c.pos[0] = i + g + n;
      c.pos[1] = c.pos[0] + g + d;
      c.pos[2] = c.pos[1] + g + d;
      c.pos[3] = c.pos[2] + g + t;
      break;
    case 2:
      c.total = i + 5 * g + n + 2 * d + p + 2 * t + ch;
      c.count = 5;
      c.pos[0] = i + g + n;
      c.pos[1] = c.pos[0] + g + d;
      c.pos[2] = c.pos[1] + g + d;
      c.pos[3] = c.pos[2] + p + g;
      c.pos[4] = c.pos[3] + g + t;
      break;
    default:
      return c;
  }
  // Keeps the low 16 bits, so a width of 65546 becomes 10.
  c.total &= 0xFFFF;
  return c;
}

std::string MeasuredName(const std::string& line, bool short_names) {
  std::string name = LineDisplayName(line, short_names);
  return name.size() < 3 ? std::string("wwwwwwww.www") : name;
}

ItemBitmap ItemBitmapFor(const std::string& name, bool associated) {
  auto is = [&name](const char* mask) { return MatchWildcard(name.c_str(), mask) != 0; };
  if (is("*.ARJ")) return ItemBitmap::kArj;
  if (is("*.ZIP")) return ItemBitmap::kZip;
  if (is("*.wav")) return ItemBitmap::kWave;
  if (is("*.avi")) return ItemBitmap::kAvi;
  if (is("*.EXE") || is("*.COM") || is("*.BAT") || is("*.PIF")) return ItemBitmap::kExe;
  // "[-" and "[." must be tested before the plain '[', which would otherwise take drives and the
  // parent entry as folders.
  if (name.compare(0, 2, "[-") == 0) return ItemBitmap::kDrive;
  if (name.compare(0, 2, "[.") == 0) return ItemBitmap::kParent;
  if (!name.empty() && name[0] == '[') return ItemBitmap::kDir;
  if (!name.empty() && name[0] == '>') return ItemBitmap::kComment;
  return associated ? ItemBitmap::kAssociated : ItemBitmap::kFile;
}

// "[docs]\t[docs]\t" gives "docs". For a file the first two fields give way to the caller's name,
// so the short name is not shown as a column of its own.
std::string ItemDisplayText(const std::string& line, const std::string& name) {
  if (!line.empty() && line[0] == '[') {
    size_t close = line.find(']');
    return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  size_t tab1 = line.find('\t');
  if (tab1 == std::string::npos) return line + "\t" + line;
  size_t tab2 = line.find('\t', tab1 + 1);
  return name + "\t" + (tab2 == std::string::npos ? std::string() : line.substr(tab2 + 1));
}

// "> File Comment: 512 20" becomes "> File Comment:".
std::string CommentLabel(const std::string& text) {
  size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(0, colon + 1);
}

}  // namespace mgr
