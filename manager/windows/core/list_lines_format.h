// list_lines_format.h -- the directory list's lines and order, the masks, the column positions
// of the lists and the bitmap each line gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgr {

// "%s\t%s\t%ld\t%02d/%02d/%02d\t%02d:%02d%c": name, short name (the name again when empty),
// size, month/day/full year, 12-hour time with "a" or "p" (midnight is 00).
std::string DirFileLine(const std::string& name, const std::string& short_name, uint32_t size, int year, int month,
                        int day, int hour, int minute);
// "[%s]\t[%s]\t" with the name and the short name (or the name again).
std::string DirFolderLine(const std::string& name, const std::string& short_name);
// "%s\t%s\t" with a drive's entry "[-c-]" twice.
std::string DirDriveLine(const std::string& entry);

// Sorts each group by name without regard to case, keeping the order of equal names.
void SortLinesNoCase(std::vector<std::string>* lines);

// The masks of a ";"-separated list, blanks before and after each skipped, empty ones dropped.
std::vector<std::string> SplitMasks(const std::string& masks);
// dir + "\" + mask, without a second backslash after a root.
std::string JoinPattern(const std::string& dir, const std::string& mask);

// Column positions of a list line (the tab stops of its fields after the name).
struct TextWidths {
  int bitmap_column;  // max(char width, width of "harddrive") + 2
  int name, size, date, ratio, gap, char_width;  // N, "99999999", "99/99/99", "99%", "ww", C
};
struct Columns {
  int total = 0;     // width the line needs (16-bit)
  int count = 0;     // positions used: 3 directory, 4 ARJ, 5 ZIP
  int pos[6] = {};
};
// kind 1 directory, 2 ZIP, 3 ARJ; count 0 for any other kind.
Columns ColumnsFor(int kind, const TextWidths& w);
// The name the columns are measured from: short or long field, the whole line without a tab,
// "wwwwwwww.www" for a name under 3 characters.
std::string MeasuredName(const std::string& line, bool short_names);

// The bitmap a list line gets, by its name.
enum class ItemBitmap {
  kArj, kZip, kWave, kAvi, kExe, kDrive, kParent, kDir, kComment, kAssociated, kFile
};
ItemBitmap ItemBitmapFor(const std::string& name, bool associated);
// What a list shows for a line: a drive's letter and colon (the caller adds its text), the
// bracketed name of a folder, or the name field, a tab and the fields from 2 on.
std::string ItemDisplayText(const std::string& line, const std::string& name);
// A ">" line is shown up to its first ":" (the label without offset and length).
std::string CommentLabel(const std::string& text);

}  // namespace mgr
