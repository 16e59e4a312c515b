// dialog_rules.cpp -- the settings dialogs' rules: switch, option and confirmation words to
// controls and keys, default directories, dates, comment lines, masks and new-archive names.
#include "manager/dialogs/core/dialog_rules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "manager/core/settings_rules.h"

namespace mgr {

namespace {

// Translates between the packed flag words and the controls of the settings dialogs, and builds or
// parses the short texts those dialogs use. On creation, a function turns a word (for ZipOptions,
// the ini file) into ControlState entries; on OK, its counterpart reads the controls and returns
// the new word with the keys to write. Nothing here writes the profile or touches a window, so the
// caller must apply both halves of a result. The path, mask and date helpers work on their
// arguments alone.
constexpr const char* kSwitches = "switches";

// The check boxes that stand for one bit each, in both switch dialogs unless marked.
struct BoxBit {
  int id;
  uint32_t bit;
  const char* key;
  bool zip, arj;
  bool pkzip_only;  // greyed in ZipSwitches while the built-in engines are chosen
};
// SwitchControls alone reads this table. SwitchDialogOk spells out the same ids, bits and keys in
// its own order, so a new box has to be added in both places.
const BoxBit kBoxes[] = {
    {937, kSwPassword, "password", true, true, true},
    {942, kSwRecurseSubdirs, "recurse_subdirs", true, true, false},
    {944, kSwKeepOrigArcDate, "keep_orig_arc_date", true, true, false},
    {946, kSwMultiVolume, "multi_volume_support", true, true, true},
    {950, kSwRestoreSubdirs, "restore_subdirs", true, true, false},
    {1035, kSwSetToNewestDate, "set_to_newest_date", true, true, false},
    {1036, kSwStoreVolumeLabel, "store_volume_label", true, true, true},
    {1039, kSwExtractWithPassword, "extract_with_password", true, true, true},
    {1045, kSwExtractVolumeLabel, "extract_volume_label", false, true, false},
};

struct RadioBit {
  int id;
  uint32_t bit;
  const char* key;
};
const RadioBit kLevels[] = {{938, kSwMaximumCompression, "maximum_compression"},
                            {939, kSwFasterCompression, "faster_compression"},
                            {940, kSwFastestCompression, "fastest_compression"},
                            {941, kSwNoCompression, "no_compression"}};
// Row order matters: SwitchControls keeps the last row whose bit is set, so with the bits of 1041
// and 1043 both set, 1043 is checked.
const RadioBit kOrders[] = {{1040, kSwExtractByName, "extract_by_name"},
                            {1041, kSwExtractByExtender, "extract_by_extender"},
                            {1042, kSwExtractBySize, "extract_by_size"},
                            {1043, kSwExtractByDate, "extract_by_date"},
                            {1044, kSwExtractReverse, "extract_in_reverse_order"}};

// ZipOptions: box, bit, key, and whether a checked box clears the bit ("Disable ...").
struct OptionBox {
  int id;
  uint32_t bit;
  const char* key;
  bool disable;
};
const OptionBox kOptions[] = {{1037, kSwZipCompatibility, "zip_compatibility_mode", false},
                              {1038, kSwZipDpmi, "zip_DPMI", true},
                              {1046, kSwNetDetect, "net_detect", true},
                              {1047, kSwUse32BitIns, "use_32bit_ins", true},
                              {1048, kSwEmsUsage, "EMSUsage", true},
                              {1049, kSwXmsUsage, "XMSUsage", true},
                              {1050, kSwSlowMemCopy, "slow_mem_copy", false}};

struct ConfirmBox {
  int id;
  uint16_t bit;
  const char* key;
};
// The order OK writes them in.
const ConfirmBox kConfirmBoxes[] = {{311, kConfirmCopy, "copy"},          {310, kConfirmMove, "move"},
                                    {309, kConfirmDelete, "delete"},      {312, kConfirmDelDir, "del_dir"},
                                    {313, kConfirmDragDrop, "drag_n_drop"}, {420, kConfirmTargetDir, "target_dir"}};

// Changes a flag bit and records its key in one step, so the word and the profile agree. It starts
// from the old word, so bits left alone keep their value.
class Writer {
 public:
  Writer(uint32_t flags) : out_{flags, {}} {}
  void Set(const char* key, uint32_t bit, bool on) {
    out_.flags = on ? (out_.flags | bit) : (out_.flags & ~bit);
    out_.keys.push_back({kSwitches, key, on ? "On" : "Off"});
  }
  SwitchWrite& out() { return out_; }

 private:
  SwitchWrite out_;
};

// A bare "C:" is not a root here. The cast is needed because isalpha is undefined for negative
// char values.
bool IsRoot(const std::string& s) {
  return s == "\\" || (s.size() == 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && s[2] == '\\');
}

}  // namespace

int PathChoiceFromFlags(uint32_t flags) {
  if (flags & kSwStoreFullPaths) return 409;
  if (flags & kSwStoreRelativePaths) return 410;
  return 411;
}

const char* StorePathnamesValue(int choice) {
  if (choice == 409) return "Full";
  if (choice == 410) return "Relative";
  return "None";
}

// Each radio group settles on one id before its buttons are added, so exactly one button per group
// is checked even if the word holds several of the group's bits or none.
std::vector<ControlState> SwitchControls(int kind, uint32_t flags) {
  const bool zip = kind == kSwitchesZip;
  const bool engines = !(flags & kSwUsePkzip);
  std::vector<ControlState> out;
  for (const BoxBit& b : kBoxes) {
    if (!(zip ? b.zip : b.arj)) continue;
    out.push_back({b.id, (flags & b.bit) != 0, !(zip && engines && b.pkzip_only)});
  }
  // The maximum level is the fallback and its own bit is not tested: a word with no level bit
  // checks 938, and one with both the faster and no-compression bits checks 941.
  int level = (flags & kSwNoCompression) ? 941 : (flags & kSwFastestCompression) ? 940
            : (flags & kSwFasterCompression) ? 939 : 938;
  for (const RadioBit& r : kLevels) out.push_back({r.id, r.id == level, true});
  int overwrite = (flags & kSwOverwriteExisting) ? 947 : (flags & kSwExtractOnlyNewer) ? 948 : 949;
  for (int id : {947, 948, 949}) out.push_back({id, id == overwrite, true});
  if (zip) {
    int order = 1040;
    for (const RadioBit& r : kOrders)
      if (flags & r.bit) order = r.id;  // the highest set bit wins
    for (const RadioBit& r : kOrders) out.push_back({r.id, r.id == order, !engines});
  }
  return out;
}

// Bits that no control here stands for, such as kSwUsePkzip, pass through from the old word. The
// path radios are not asked through checked; their choice arrives in path_choice.
SwitchWrite SwitchDialogOk(int kind, const IsChecked& checked, int path_choice, uint32_t flags) {
  const bool zip = kind == kSwitchesZip;
  Writer w(flags);
  w.Set("password", kSwPassword, checked(937));
  for (const RadioBit& r : kLevels) w.Set(r.key, r.bit, checked(r.id));
  w.Set("recurse_subdirs", kSwRecurseSubdirs, checked(942));
  SwitchWrite& out = w.out();
  // Two bits share one key, so Writer::Set does not fit. Without clearing both first, going from
  // Full to Relative would leave both set, and PathChoiceFromFlags would still answer 409.
  out.flags &= ~(kSwStoreFullPaths | kSwStoreRelativePaths);
  if (path_choice == 409) out.flags |= kSwStoreFullPaths;
  if (path_choice == 410) out.flags |= kSwStoreRelativePaths;
  out.keys.push_back({kSwitches, "store_pathnames", StorePathnamesValue(path_choice)});
  w.Set("keep_orig_arc_date", kSwKeepOrigArcDate, checked(944));
  // No control is asked: OK turns this bit off whatever the word held, as it does for
  // inc_any_file_attrib below.
  w.Set("keep_backup", kSwKeepBackup, false);
  w.Set("multi_volume_support", kSwMultiVolume, checked(946));
  w.Set("overwrite_existing_files", kSwOverwriteExisting, checked(947));
  w.Set("extract_only_newer_files", kSwExtractOnlyNewer, checked(948));
  w.Set("restore_subdirs", kSwRestoreSubdirs, checked(950));
  w.Set("inc_any_file_attrib", kSwIncAnyFileAttrib, false);
  w.Set("set_to_newest_date", kSwSetToNewestDate, checked(1035));
  // The order bits are written for ZIP alone and extract_volume_label for ARJ alone; the other
  // dialog leaves those bits and keys as they were.
  if (zip) {
    for (const RadioBit& r : kOrders) w.Set(r.key, r.bit, checked(r.id));
    w.Set("store_volume_label", kSwStoreVolumeLabel, checked(1036));
    w.Set("extract_only_newer_files", kSwExtractOnlyNewer, checked(948));
    w.Set("extract_with_password", kSwExtractWithPassword, checked(1039));
  } else {
    w.Set("store_volume_label", kSwStoreVolumeLabel, checked(1036));
    w.Set("extract_with_password", kSwExtractWithPassword, checked(1039));
    w.Set("extract_volume_label", kSwExtractVolumeLabel, checked(1045));
  }
  w.Set("set_to_newest_date", kSwSetToNewestDate, checked(1035));
  return out;
}

std::vector<ControlState> ZipOptionsControls(const IniSource& ini) {
  std::vector<ControlState> out;
  for (const OptionBox& o : kOptions) {
    std::string v = ini.Get(kSwitches, o.key, "Off", 4);
    // Box 1050 is checked by any text other than "Off", in any letter case; the other boxes need a
    // value that IsOn accepts.
    bool on = o.id == 1050 ? !EqualNoCase(v, "Off") : IsOn(v);
    out.push_back({o.id, on, true});
  }
  return out;
}

SwitchWrite ZipOptionsOk(const IsChecked& checked, uint32_t flags) {
  SwitchWrite out{flags, {}};
  for (const OptionBox& o : kOptions) {
    bool box = checked(o.id);
    // A "Disable" box is the opposite of its bit, while the key records the box itself: 1047
    // unchecked sets kSwUse32BitIns and writes use_32bit_ins as "Off".
    bool bit = o.disable ? !box : box;
    out.flags = bit ? (out.flags | o.bit) : (out.flags & ~o.bit);
    out.keys.push_back({kSwitches, o.key, box ? "On" : "Off"});
  }
  return out;
}

SwitchWrite DefaultZipOk(bool use_pkzip, uint32_t flags) {
  Writer w(flags);
  w.Set("use_pkzip", kSwUsePkzip, use_pkzip);
  return w.out();
}

std::vector<ControlState> ConfirmControls(uint16_t flags) {
  std::vector<ControlState> out;
  for (const ConfirmBox& b : kConfirmBoxes) out.push_back({b.id, (flags & b.bit) != 0, true});
  return out;
}

ConfirmWrite ConfirmDialogOk(const IsChecked& checked, uint16_t flags) {
  ConfirmWrite out{flags, {}};
  for (const ConfirmBox& b : kConfirmBoxes) {
    bool on = checked(b.id);
    // The operands are promoted to int, so the cast brings the result back to the 16-bit word.
    out.flags = static_cast<uint16_t>(on ? (out.flags | b.bit) : (out.flags & ~b.bit));
    out.keys.push_back({"Confirmation", b.key, on ? "True" : "False"});
  }
  return out;
}

std::string DefaultDirValue(const std::string& typed) {
  std::string v = typed;
  // "C:\ARC\" becomes "C:\ARC". The empty test must come first, since back() on an empty string is
  // undefined.
  if (!v.empty() && v.back() == '\\' && !IsRoot(v)) v.pop_back();
  return v;
}

std::string OverwriteDateText(const std::optional<LocalTime>& t) {
  LocalTime z = t ? *t : LocalTime{0, 0, 0, 0, 0, 0};
  int hour = z.hour > 12 ? z.hour - 12 : z.hour;
  char half = z.hour >= 12 ? 'p' : 'a';
  char buf[64];
  // 13:05 shows as "01:05p". %02d pads but does not cut, so the year 1996 prints with all four
  // digits.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d      %02d:%02d%c", z.month, z.day, z.year, hour, z.minute, half);
  return buf;
}

std::string PropertiesDateText(const LocalTime& t) {
  // Hours 0 and 12 both leave 0 and become 12, while 15 becomes 3, so 15:04:05 ends the text as
  // "3:04:05PM".
  int hour = t.hour % 12;
  if (hour == 0) hour = 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d/%d  %d:%02d:%02d%cM", t.month, t.day, t.year, hour, t.minute, t.second,
                t.hour >= 12 ? 'P' : 'A');
  return buf;
}

std::optional<CommentRef> ParseCommentLine(const std::string& line) {
  size_t colon = line.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const char* p = line.c_str() + colon + 1;
  char* end = nullptr;
  // strtol skips leading blanks and leaves end at the first character it did not use; end equal to
  // p means no number was found. The second call resumes there, so ": 1234 56" gives 1234, then
  // 56.
  long offset = std::strtol(p, &end, 10);
  if (end == p) return std::nullopt;
  p = end;
  long length = std::strtol(p, &end, 10);
  // The upper limit keeps the length within int for the cast below. A length too big for long
  // comes back as LONG_MAX and is refused here too.
  if (end == p || offset < 0 || length < 0 || length > 0x7FFFFFF0L) return std::nullopt;
  return CommentRef{offset, static_cast<int>(length)};
}

std::string CommentText(const std::string& bytes, bool arj) {
  std::string text = bytes.substr(0, bytes.find('\0'));
  // The bytes "A.TXT", NUL, "hello", NUL give "hello". With no NUL there is no name to step over,
  // and the text is empty.
  if (arj) {
    size_t nul = bytes.find('\0');
    text = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    text = text.substr(0, text.find('\0'));
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Looks back in text, not in out, so only carriage returns from the input count: "a\nb"
    // becomes "a\r\nb", and "\r\n" stays as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::vector<std::string> SplitMask(const std::string& mask) {
  std::vector<std::string> out;
  size_t start = 0;
  // After a trailing ";" start equals the size; substr allows that and gives an empty part, which
  // is dropped. Blanks at the end of a pattern are kept.
  while (start <= mask.size()) {
    size_t semi = mask.find(';', start);
    std::string part = mask.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    size_t first = part.find_first_not_of(' ');
    if (first != std::string::npos) out.push_back(part.substr(first));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// Updates *b, then rebuilds the whole text from the boxes, putting the clicked box's patterns
// first when it was just checked. *b must hold the state before the click.
std::optional<std::string> MaskClick(int id, bool now_checked, MaskBoxes* b) {
  const char* kPrograms = "*.exe; *.com; *.bat; *.pif";
  std::vector<std::string> parts;
  auto add = [&parts](bool on, const char* text) {
    if (on) parts.push_back(text);
  };
  switch (id) {
    case 257:  // All Files
      // Clearing All Files changes neither *b nor the text; b->all goes false when one of the
      // other boxes is checked.
      if (!now_checked) return std::nullopt;
      *b = MaskBoxes{};
      b->all = true;
      return std::string("*.*");
    case 258:  // Programs
      b->programs = now_checked;
      if (now_checked) {
        b->all = false;
        add(true, kPrograms), add(b->arj, "*.ARJ"), add(b->zip, "*.ZIP"), add(b->archives, "*.arj; *.zip");
      } else {
        add(b->arj, "*.ARJ"), add(b->zip, "*.ZIP"), add(b->archives, "*.arj; *.zip"), add(b->all, "*.*");
      }
      break;
    case 259:  // ARJ
      b->arj = now_checked;
      if (now_checked) {
        b->all = b->archives = false;
        add(true, "*.ARJ"), add(b->programs, kPrograms), add(b->zip, "*.ZIP");
      } else {
        add(b->programs, kPrograms), add(b->zip, "*.ZIP"), add(b->all, "*.*");
      }
      break;
    case 260:  // ZIP
      b->zip = now_checked;
      if (now_checked) {
        b->all = b->archives = false;
        add(true, "*.ZIP"), add(b->programs, kPrograms), add(b->arj, "*.ARJ");
      } else {
        add(b->programs, kPrograms), add(b->arj, "*.ARJ"), add(b->all, "*.*");
      }
      break;
    case 1051:  // All Archives
      b->archives = now_checked;
      // Cleared on checking and unchecking alike, because "*.arj; *.zip" covers both. Checking ARJ
      // or ZIP clears archives in turn, so clicks do not list the same pattern twice.
      b->arj = b->zip = false;
      if (now_checked) {
        b->all = false;
        add(true, "*.arj; *.zip"), add(b->programs, kPrograms);
      } else {
        add(b->all, "*.*"), add(b->programs, kPrograms);
      }
      break;
    default:
      return std::nullopt;
  }
  std::string text;
  // With no box left checked this returns an empty string, which empties the edit, unlike nullopt,
  // which leaves it alone.
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
  return text;
}

int NewArchiveKind(const std::string& path, int radio_kind) {
  size_t slash = path.find_last_of("\\:");
  // ":" also separates, so "C:NEW" gives "NEW". For "C:\A.ZIP\NEW" the last part has no dot, and
  // the radio's kind is returned.
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = last.find_last_of('.');
  if (dot == std::string::npos) return radio_kind;
  std::string ext = Lower(last.substr(dot));
  if (ext == ".zip") return 2;
  if (ext == ".arj") return 3;
  return radio_kind;
}

std::string WithArchiveExtension(const std::string& path, int kind) {
  size_t slash = path.find_last_of("\\:");
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // A dot anywhere in the last part keeps the name as typed: "NOTES.TXT" and "NEW." both come back
  // unchanged.
  if (last.find('.') != std::string::npos) return path;
  return path + (kind == 3 ? ".Arj" : ".Zip");
}

std::string NewArchiveFolder(const std::string& typed) {
  std::string v = DefaultDirValue(typed);
  // DefaultDirValue leaves "D:\" whole, so "D:" and "D:\" both end up as "D:\".
  if (v.size() == 2 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':') v += '\\';
  return v;
}

}  // namespace mgr
