// settings_rules.cpp -- the loader's rules for "tk53intl.ini": switch and confirmation words,
// directory fields, placement, saved windows and the list font.
#include "manager/core/settings_rules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace mgr {

// Turns the texts an IniSource gives into the bit words, flags, enums and structs the manager
// works with, and builds some of the texts that go back out. Each loader asks for a value with its
// own default and compares words through EqualNoCase, so case does not matter. The functions share
// no state but constant tables. LoadSwitchWord builds its word from zero without bits 6 and 7, so
// ApplyStorePathnames has to work on the finished word. ReadSavedWindow and the pair FormatCoords
// and MinMaxText are two sides of one text format and must change together.
int IniSource::GetInt(const char* section, const char* key, int def) const {
  // The marker \x01 stands in for the default so that a missing key can be told from a stored
  // value. A stored text without leading digits gives 0, not def.
  std::string v = Get(section, key, "\x01", 31);
  if (v == "\x01") return def;
  return static_cast<int>(ParseDecimal(v));
}

// Compares whole strings: b is walked to its end, and a must end at the same place. "on" equals
// "On", while "One" fails the last test with n = 2 and a size of 3.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which a letter above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n]))) return false;
  }
  return n == a.size();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Skips blanks, takes one sign, then reads digits up to the first other character. "12abc" gives
// 12; an empty text or a word gives 0, so a caller cannot tell these from a real 0.
long ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Once v reaches 100000000 further digits are passed over, not added. The largest result is
    // 999999999, which fits a 32-bit long; "12345678901" gives 123456789.
    if (v < 100000000L) v = v * 10 + (text[i] - '0');
  }
  return neg ? -v : v;
}

namespace {
constexpr const char* kSwitches = "switches";
constexpr const char* kConfirmation = "Confirmation";
}  // namespace

// The table is a function static, built on the first call, so the returned reference stays valid
// for callers that keep it.
const std::vector<SwitchKey>& SwitchKeys() {
  // Bits 1 to 4 are exclusive: the order here is the order of precedence.
  static const std::vector<SwitchKey> keys = {
      {"password", kSwPassword, false},
      {"maximum_compression", kSwMaximumCompression, false},
      {"faster_compression", kSwFasterCompression, false},
      {"fastest_compression", kSwFastestCompression, false},
      {"no_compression", kSwNoCompression, false},
      {"recurse_subdirs", kSwRecurseSubdirs, false},
      {"keep_orig_arc_date", kSwKeepOrigArcDate, false},
      {"keep_backup", kSwKeepBackup, false},
      {"multi_volume_support", kSwMultiVolume, false},
      {"overwrite_existing_files", kSwOverwriteExisting, false},
      {"restore_subdirs", kSwRestoreSubdirs, false},
      {"inc_any_file_attrib", kSwIncAnyFileAttrib, false},
      {"zip_compatibility_mode", kSwZipCompatibility, false},
      {"zip_DPMI", kSwZipDpmi, true},
      {"extract_by_name", kSwExtractByName, false},
      {"extract_by_extender", kSwExtractByExtender, false},
      {"extract_by_size", kSwExtractBySize, false},
      {"extract_by_date", kSwExtractByDate, false},
      {"extract_in_reverse_order", kSwExtractReverse, false},
      {"store_volume_label", kSwStoreVolumeLabel, false},
      {"extract_only_newer_files", kSwExtractOnlyNewer, false},
      {"extract_with_password", kSwExtractWithPassword, false},
      {"extract_volume_label", kSwExtractVolumeLabel, false},
      {"set_to_newest_date", kSwSetToNewestDate, false},
      {"net_detect", kSwNetDetect, true},
      {"use_32bit_ins", kSwUse32BitIns, true},
      {"EMSUsage", kSwEmsUsage, true},
      {"XMSUsage", kSwXmsUsage, true},
      {"slow_mem_copy", kSwSlowMemCopy, false},
      {"use_pkzip", kSwUsePkzip, false},
  };
  return keys;
}

bool IsOn(const std::string& value) { return EqualNoCase(value, "On"); }
bool IsTrue(const std::string& value) { return EqualNoCase(value, "True"); }

// Walks the table once and sets a bit for each key that counts as on. When all keys fall back to
// their defaults the result is 0x3C008800: bit 11 from its "On" default, and bits 15 and 26 to 29
// from the inverse keys.
uint32_t LoadSwitchWord(const IniSource& ini) {
  constexpr uint32_t kLevels = kSwMaximumCompression | kSwFasterCompression | kSwFastestCompression | kSwNoCompression;
  uint32_t flags = 0;
  for (const SwitchKey& k : SwitchKeys()) {
    const char* def = k.bit == kSwOverwriteExisting ? "On" : "Off";
    bool on = IsOn(ini.Get(kSwitches, k.key, def, 4));
    // An inverse key sets its bit when the value is not "On", so a missing key sets it: EMSUsage
    // absent gives "Off", which turns into a set bit 28.
    if (k.inverse) on = !on;
    if (!on) continue;
    // The first compression level that is on wins and later ones are dropped. With
    // maximum_compression and no_compression both "On", only bit 1 is set.
    if ((k.bit & kLevels) && (flags & kLevels)) continue;
    flags |= k.bit;
  }
  return flags;
}

// Both path bits are cleared before one is chosen, so a second call on the same word cannot leave
// the two set together. Any text other than "Full" and "None" counts as "Relative".
int ApplyStorePathnames(const IniSource& ini, uint32_t* flags) {
  std::string v = ini.Get(kSwitches, "store_pathnames", "Relative", 19);
  *flags &= ~(kSwStoreFullPaths | kSwStoreRelativePaths);
  if (EqualNoCase(v, "Full")) {
    *flags |= kSwStoreFullPaths;
    return 409;
  }
  if (EqualNoCase(v, "None")) return 411;
  *flags |= kSwStoreRelativePaths;
  return 410;
}

// Each confirmation defaults to "True", so a missing key keeps its question switched on, and six
// missing keys give 0x3F. The table pairs key and bit because the reading order differs from the
// bit order: "move" is read second but owns bit 3.
uint16_t LoadConfirmWord(const IniSource& ini) {
  static const struct {
    const char* key;
    uint16_t bit;
  } keys[] = {{"copy", kConfirmCopy},       {"move", kConfirmMove},
              {"delete", kConfirmDelete},   {"del_dir", kConfirmDelDir},
              {"drag_n_drop", kConfirmDragDrop}, {"target_dir", kConfirmTargetDir}};
  uint16_t flags = 0;
  for (const auto& k : keys)
    if (IsTrue(ini.Get(kConfirmation, k.key, "True", 5))) flags |= k.bit;
  // This key is tested for "On", not "True" as the six above are; a value of "True" leaves the bit
  // clear.
  if (IsOn(ini.Get(kSwitches, "SaveArchiveNames", "Off", 14))) flags |= kSaveArchiveNames;
  return flags;
}

// The defaults show both bars when their keys are missing, but a stored text other than "On", such
// as "Yes" or "1", hides them.
ViewFlags LoadViewFlags(const IniSource& ini) {
  ViewFlags v;
  v.view_archive_progress = IsOn(ini.Get(kSwitches, "ViewArchiveProgress", "Off", 4));
  v.show_toolbar = IsOn(ini.Get(kSwitches, "Toolbar", "On", 4));
  v.show_drive_bar = IsOn(ini.Get(kSwitches, "Drivebar", "On", 4));
  return v;
}

std::string DirectoryRule(const std::string& value, const std::string& program_dir) {
  std::string v = value.substr(0, 259);
  if (v.empty()) v = program_dir;
  // Comes after the fallback, so program_dir loses a trailing backslash too. Only one is cut, and
  // the empty test keeps back() from being called on an empty string.
  if (!v.empty() && v.back() == '\\') v.pop_back();
  return v;
}

// The part returned has no trailing backslash, so "C:\MGR.EXE" gives "C:" and "C:\ZIP\MGR.EXE"
// gives "C:\ZIP".
std::string ProgramDirFrom(const std::string& module_path, const std::string& windows_dir) {
  size_t slash = module_path.find_last_of('\\');
  if (slash == std::string::npos) return windows_dir.substr(0, 256);
  return module_path.substr(0, slash);
}

// An empty or non-numeric text parses to 0 and is therefore kept as coordinate 0. Only a number
// below -100 gives nothing: "-100" stays, "-101" does not.
std::optional<int> CoordinateValue(const std::string& text) {
  long v = ParseDecimal(text);
  if (v < -100) return std::nullopt;
  return static_cast<int>(v);
}

// Accepts the words WinStatusText produces. Any other text, an empty one included, means a normal
// window.
WinStatus ParseWinStatus(const std::string& text) {
  if (EqualNoCase(text, "Minimized")) return WinStatus::kMinimized;
  if (EqualNoCase(text, "Maximized")) return WinStatus::kMaximized;
  return WinStatus::kNormal;
}

const char* WinStatusText(WinStatus s) {
  switch (s) {
    case WinStatus::kMinimized: return "Minimized";
    case WinStatus::kMaximized: return "Maximized";
    default: return "Normal";
  }
}

bool StartsInManagerMode(const std::string& mode_text, bool archive_argument) {
  return EqualNoCase(mode_text, "Manager") || (EqualNoCase(mode_text, "Express") && archive_argument);
}

// The search runs on a lower-cased copy because find minds the case. It looks anywhere in the name
// and tries ".zip" first, so "A.ZIP.ARJ" is kind 2.
std::optional<int> SavedArchiveKind(const std::string& archive) {
  std::string low = Lower(archive);
  if (low.find(".zip") != std::string::npos) return 2;
  if (low.find(".arj") != std::string::npos) return 3;
  if (EqualNoCase(archive, kEmptyArchive)) return 2;
  return std::nullopt;
}

// Reads one section in steps: the two tests that can reject it come first, then masks, placement
// and state. Rejected sections return before their remaining keys are read.
std::optional<SavedWindow> ReadSavedWindow(const IniSource& ini, int n) {
  char section[16];
  std::snprintf(section, sizeof section, "window%d", n);
  SavedWindow w;
  w.directory = ini.Get(section, "Directory", "", 255);
  if (w.directory.empty()) return std::nullopt;
  std::string archive = ini.Get(section, "Archive", "", 259);
  std::optional<int> kind = SavedArchiveKind(archive);
  if (!kind) return std::nullopt;
  w.kind = *kind;
  // The placeholder for an empty archive becomes an empty string here, so callers need only test
  // archive.empty().
  w.archive = EqualNoCase(archive, kEmptyArchive) ? std::string() : archive;
  w.dir_mask = ini.Get(section, "DirMask", "", 65);
  w.archive_mask = ini.Get(section, "ArchiveMask", "", 65);

  // Numbers the text does not hold keep the defaults.
  int values[5] = {kUseDefault, kUseDefault, kUseDefault, kUseDefault, 0};
  std::string coords = ini.Get(section, "Coords", "", 149);
  const char* p = coords.c_str();
  // strtol skips leading blanks and moves end behind each number; end == p means no number was
  // found and ends the loop. "10 20 300" fills x, y and width, leaves height at kUseDefault and
  // the fifth value at 0.
  for (int i = 0; i < 5; ++i) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    values[i] = static_cast<int>(v);
    p = end;
  }
  w.x = values[0];
  w.y = values[1];
  w.width = values[2];
  w.height = values[3];
  // A splitter below 130 is set to 125: 129 becomes 125, 130 stays. The 0 left by a missing fifth
  // number takes the same way.
  w.splitter = values[4] < 130 ? 125 : values[4];

  std::string minmax = ini.Get(section, "MinMax", "Restored", 19);
  if (EqualNoCase(minmax, "Iconic")) w.show = SavedWindow::Show::kIconic;
  else if (EqualNoCase(minmax, "Zoomed")) w.show = SavedWindow::Show::kZoomed;
  // Any non-empty text marks the window active, even "0" or "No".
  w.active = !ini.Get(section, "ActiveWindow", "", 19).empty();
  return w;
}

// The order of the five numbers is the one ReadSavedWindow assigns by position. Five 32-bit
// numbers of at most 11 characters and four blanks need 59, so the buffer is large enough.
std::string FormatCoords(int x, int y, int width, int height, int splitter) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%d %d %d %d %d", x, y, width, height, splitter);
  return buf;
}

const char* MinMaxText(SavedWindow::Show show) {
  switch (show) {
    case SavedWindow::Show::kIconic: return "Iconic";
    case SavedWindow::Show::kZoomed: return "Zoomed";
    default: return "Restored";
  }
}

// A path with a blank is quoted because the program name would otherwise end at the blank.
std::string OpenCommandFor(const std::string& program_path) {
  if (program_path.find(' ') != std::string::npos) return "\"" + program_path + "\" %1";
  return program_path + " %1";
}

namespace {
std::vector<MenuItemText> MenuItems(const IniSource& ini, const char* section, const char* prefix, int count,
                                    int first_id) {
  std::vector<MenuItemText> items;
  for (int n = 1; n <= count; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "%s%d", prefix, n);
    std::string text = ini.Get(section, key, "", 127);
    // The id follows the key's number, not its place in the result, so gaps do not shift later
    // commands: with only App1 and App3 filled, the ids are 6000 and 6002.
    if (!text.empty()) items.push_back({first_id + n - 1, text});
  }
  return items;
}
}  // namespace

std::vector<MenuItemText> ApplicationItems(const IniSource& ini) { return MenuItems(ini, "Menu Text", "App", 16, 6000); }
std::vector<MenuItemText> MacroItems(const IniSource& ini) { return MenuItems(ini, "Macro Desc", "Macro", 36, 6100); }

FontSettings LoadListFont(const IniSource& ini, int screen_width, int logpixels_y) {
  constexpr const char* kFont = "Current Font";
  FontSettings f;
  f.face = ini.Get(kFont, "font", "MS Sans Serif", 31);
  // Screens wider than 800 pixels get a bold default; 800 itself still gets 400.
  f.weight = ini.GetInt(kFont, "Weight", screen_width > 800 ? 700 : 400);
  f.italic = ini.GetInt(kFont, "Italic", 0);
  f.underline = ini.GetInt(kFont, "Underline", 0);
  f.strike_out = ini.GetInt(kFont, "StrikeOut", 0);
  f.char_set = ini.GetInt(kFont, "CharSet", 0);
  f.out_precision = ini.GetInt(kFont, "OutPrecision", 0);
  f.clip_precision = ini.GetInt(kFont, "ClipPrecision", 0);
  f.quality = ini.GetInt(kFont, "Quality", 0);
  f.pitch_and_family = ini.GetInt(kFont, "PitchAndFamily", 0);
  int desired = ini.GetInt(kFont, "DesiredPointSize", 8);
  // The key "PointSize" holds the final height, and a stored value replaces the computed one. The
  // default is negative, which in Windows means character height without internal leading.
  // Multiplying before dividing keeps the precision: 8 points at 96 per inch give 768 / 72 = 10,
  // so -10.
  f.height = ini.GetInt(kFont, "PointSize", -(desired * logpixels_y / 72));
  f.text_color = static_cast<uint32_t>(std::strtoul(ini.Get(kFont, "TextColor", "0", 15).c_str(), nullptr, 10));
  return f;
}

}  // namespace mgr
