// frame_rules.cpp -- the frame's portable rules.
#include "manager/frame/core/frame_rules.h"

#include <cstddef>

namespace mgr {

namespace {

// Manager id, Express twin (0: none), status string, Manager context, Express context.
struct HelpRow {
  uint16_t id, express_id, string_id;
  uint32_t context, express_context;
};
// One row serves a Manager command and its Express twin, so they share a status string but can
// differ in context. Rows are not sorted by id (973 follows 910), so the lookup scans instead of
// bisecting; an id must stay unique across both id columns because the first match wins.
constexpr HelpRow kMenuHelp[] = {
    {900, 4000, 2001, 7016, 7043}, {901, 0, 2006, 7059, 0},       {903, 0, 2018, 7024, 0},
    {905, 0, 2010, 7088, 0},       {906, 4004, 2019, 2003, 2003}, {907, 4042, 2020, 7018, 7045},
    {908, 4005, 2021, 7017, 7044}, {909, 4006, 2022, 7020, 7046}, {910, 4007, 2023, 7019, 7047},
    {973, 0, 2023, 7061, 0},       {911, 4008, 2024, 7021, 7048}, {912, 4009, 2025, 7022, 7049},
    {913, 0, 2026, 7024, 0},       {914, 0, 2029, 7090, 0},       {915, 0, 2033, 7025, 0},
    {918, 0, 2034, 7029, 0},       {919, 4010, 2027, 7023, 7050}, {920, 0, 2028, 7089, 0},
    {951, 0, 2059, 7011, 0},       {952, 4041, 2012, 2003, 2003}, {953, 0, 2061, 7013, 0},
    {954, 0, 2068, 7087, 0},       {956, 0, 2071, 7087, 0},       {960, 0, 2079, 7080, 0},
    {963, 0, 2008, 7065, 0},       {964, 0, 2014, 7060, 0},       {967, 0, 2015, 7040, 0},
    {968, 0, 2005, 7062, 0},       {969, 0, 2060, 7055, 0},       {970, 0, 2065, 7056, 0},
    {972, 0, 2004, 7041, 0},       {974, 4003, 2011, 7036, 7054}, {975, 0, 2013, 7007, 0},
    {977, 0, 2030, 7012, 0},       {978, 0, 2031, 7012, 0},       {979, 4026, 2044, 7033, 7052},
    {980, 4027, 2045, 7033, 7052}, {981, 0, 2046, 7034, 0},       {982, 0, 2047, 7068, 0},
    {983, 0, 2036, 7031, 0},       {984, 0, 2037, 7031, 0},       {985, 0, 2039, 7031, 0},
    {986, 0, 2038, 7031, 0},       {987, 0, 2040, 7031, 0},       {988, 0, 2041, 7031, 0},
    {989, 4024, 2042, 7032, 7051}, {990, 4025, 2043, 7032, 7051}, {998, 0, 2055, 7063, 0},
    {1000, 4031, 2056, 7084, 7084}, {1001, 4032, 2057, 7083, 7083}, {1002, 0, 2058, 7009, 0},
    {1003, 0, 2062, 7014, 0},      {1005, 0, 2066, 7056, 0},      {1008, 0, 2067, 7041, 0},
    {1009, 0, 2069, 7087, 0},      {1010, 0, 2070, 7087, 0},      {1011, 0, 2072, 7087, 0},
    {1012, 0, 2074, 7081, 0},      {1013, 0, 2075, 7001, 0},      {1014, 0, 2076, 7080, 0},
    {1016, 0, 2035, 7031, 0},      {1017, 0, 2017, 7066, 0},      {1019, 4040, 2049, 7035, 7035},
    {1022, 0, 2009, 7070, 0},      {1023, 0, 2032, 7092, 0},      {1025, 0, 2078, 7010, 0},
    {1026, 0, 2002, 7058, 0},      {1027, 0, 2003, 7057, 0},      {1028, 0, 2073, 7087, 0},
    {1030, 0, 2048, 7068, 0},      {1031, 0, 2050, 7038, 0},      {1032, 0, 2063, 7011, 0},
    {1033, 0, 2064, 7011, 0},      {1052, 0, 2080, 7087, 0},
};

bool HasBlank(const std::string& s) { return s.find(' ') != std::string::npos || s.find('\t') != std::string::npos; }

}  // namespace

std::optional<MenuHelp> FindMenuHelp(unsigned command_id) {
  for (const HelpRow& r : kMenuHelp) {
    if (r.id == command_id) return MenuHelp{r.string_id, r.context};
    // The zero test keeps command id 0 from matching the rows that have no twin. Id 4000 finds row
    // 900 and yields string 2001 with context 7043, where id 900 yields 7016.
    if (r.express_id && r.express_id == command_id) return MenuHelp{r.string_id, r.express_context};
  }
  return std::nullopt;
}

int DriveKindFor(int system_type, char letter, long net_error, const std::string& label) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  switch (system_type) {
    case kTypeRemovable:
      // Only A and B count as floppies; a removable drive such as E is drawn as a hard disk.
      return letter == 'A' || letter == 'B' ? kDriveFloppy : kDriveHard;
    case kTypeFixed:
      return kDriveHard;
    case kTypeRemote:
      // Other errors still give the network kind; just the lost connection, 59, gets the disabled
      // picture.
      return net_error == kNetUnexpectedError ? kDriveNetDisabled : kDriveNetwork;
    case kTypeCdrom:
      return kDriveCdrom;
    case kTypeRamDisk: {
      std::string bare;
      // Dots are dropped because a label in 8.3 form can be split by one: "MS-RAMDR.IVE" becomes
      // "MS-RAMDRIVE" and is recognised. The match is case-sensitive, and an empty label falls
      // back to the hard disk kind.
      for (char c : label)
        if (c != '.') bare += c;
      bool ram = bare.find("RAMDRIVE") != std::string::npos || bare.find("RAMDISK") != std::string::npos;
      return ram ? kDriveRam : kDriveHard;
    }
    default:
      return kDriveHard;
  }
}

const char* DriveBitmapName(int kind) {
  switch (kind) {
    case kDriveFloppy:
      return "floppy";
    case kDriveNetwork:
      return "netdrv";
    case kDriveCdrom:
      return "cdrom";
    case kDriveRam:
      return "ramdrive";
    case kDriveNetDisabled:
      return "netdisabled";
    default:
      return "harddrive";
  }
}

// Focus turns back at the ends instead of wrapping. With three buttons, Right goes 0, 1, 2 and
// then back to 1, and Left from 0 goes to 1. With two buttons, Right on button 1 stays there.
int NextDriveFocus(int index, int count, bool right) {
  // Past this check a second button exists, so the step from 0 to 1 below stays within the bar.
  if (count <= 1 || index < 0 || index >= count) return index;
  if (right) {
    if (index + 1 < count) return index + 1;
    return index - 1 == 0 ? index : index - 1;
  }
  return index == 0 ? 1 : index - 1;
}

int DriveCommandId(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  // D gives 103. The bar turns the id back into a letter by subtracting CMD_DRIVE_A, so the base
  // here and that constant must agree.
  return 100 + (letter - 'A');
}

std::optional<PageMetrics> ComputePageMetrics(int32_t horz_res, int32_t vert_res, int32_t ave_char_width,
                                              int32_t char_height, int32_t external_leading) {
  int32_t line = char_height + external_leading;
  // Both divisors are tested before the divisions, which round down: a width of 1000 with 30-unit
  // characters gives 33 per line. A line taller than the page yields 0 lines per page, which
  // PagesFor accepts.
  if (ave_char_width <= 0 || line <= 0 || horz_res <= 0 || vert_res <= 0) return std::nullopt;
  return PageMetrics{ave_char_width, line, horz_res / ave_char_width, vert_res / line};
}

int32_t PagesFor(int64_t lines, int32_t lines_per_page) {
  if (lines_per_page <= 0 || lines <= 0) return 1;
  // Rounds up: at 60 lines per page, 60 lines give 119 / 60 = 1 page and 61 give 120 / 60 = 2.
  return static_cast<int32_t>((lines + lines_per_page - 1) / lines_per_page);
}

int32_t LineTop(int32_t index_on_page, int32_t line_height) { return index_on_page * line_height; }

PrinterEntry SplitDeviceEntry(const std::string& text) {
  PrinterEntry e;
  std::string* parts[3] = {&e.device, &e.driver, &e.port};
  int part = 0;
  bool skipping = false;
  for (char c : text) {
    // Commas after the second stay in the port, so "A,B,C,D" gives port "C,D". With fewer commas
    // the remaining fields stay empty.
    if (c == ',' && part < 2) {
      ++part;
      skipping = true;
      continue;
    }
    // Blanks are dropped only directly after a splitting comma; those inside a device name, or
    // before its first character, are kept.
    if (skipping && c == ' ') continue;
    skipping = false;
    *parts[part] += c;
  }
  return e;
}

std::string QuoteProgram(const std::string& program) {
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"') return program;
  if (!HasBlank(program)) return program;
  return "\"" + program + "\"";
}

std::optional<std::string> UserCommandLine(const std::string& program, const std::string& arguments) {
  std::string bare = program;
  // Outer quotes come off first, so the test below sees just inner ones; QuoteProgram puts them
  // back if a blank or tab requires it.
  if (bare.size() >= 2 && bare.front() == '"' && bare.back() == '"') bare = bare.substr(1, bare.size() - 2);
  if (bare.find('"') != std::string::npos) return std::nullopt;
  return QuoteProgram(bare) + " " + arguments;
}

std::string MailProgramFromOpenCommand(const std::string& command) {
  std::string text = command;
  size_t start = 0;
  if (!text.empty() && text[0] == '"') {
    // A quoted program ends at its closing quote: its arguments are not part of it.
    size_t close = text.find('"', 1);
    text = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    // For C:\mail\m.exe /r the dot is at index 9, so the text is cut to 13 characters,
    // C:\mail\m.exe. Text ending within three characters of the dot is left whole.
    size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot + 4 < text.size()) text.resize(dot + 4);
  }
  while (start < text.size() && text[start] == ' ') ++start;
  text = text.substr(start);
  // A quote still present here would break the quoting, so such a command counts as naming no
  // program.
  if (text.empty() || text.find('"') != std::string::npos) return "";
  return QuoteProgram(text);
}

}  // namespace mgr
