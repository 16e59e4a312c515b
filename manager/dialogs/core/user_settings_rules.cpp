// user_settings_rules.cpp -- applications and macros, associations and the list font's keys.
#include "manager/dialogs/core/user_settings_rules.h"

#include <cstdio>

namespace mgr {

// Converts user-defined applications and macros, file associations and the list font between
// profile values, dialog texts and tables. Applications and macros share one set of functions,
// steered by the two descriptors here; an item's place in the loaded vector is its slot, from
// which both its key number and its menu command follow. Associations are merged from registry and
// WIN.INI data into one table that lookups then search. The functions keep no state and return the
// keys for the caller to write.
const UserItemKind kApplicationItems = {"Menu Text", "App Name", "App Cmnd", "App", 16, 6000, true};
const UserItemKind kMacroItems = {"Macro Desc", "Archiver Name", "Macro Command", "Macro", 36, 6100, false};

namespace {
std::string Key(const char* prefix, int n) {
  char key[24];
  std::snprintf(key, sizeof key, "%s%d", prefix, n);
  return key;
}
}  // namespace

// The vector always has one entry per slot, with unused slots left empty. Removing the empty ones
// would shift the indexes that UserItemKeys and UserMenu rely on: index 2 belongs to key number 3.
std::vector<UserItem> LoadUserItems(const UserItemKind& kind, const IniSource& ini) {
  std::vector<UserItem> items(static_cast<size_t>(kind.slots));
  for (int n = 1; n <= kind.slots; ++n) {
    std::string key = Key(kind.prefix, n);
    UserItem& item = items[static_cast<size_t>(n - 1)];
    item.caption = ini.Get(kind.caption_section, key.c_str(), "", 64);
    item.program = ini.Get(kind.program_section, key.c_str(), "", 259);
    item.parameters = ini.Get(kind.command_section, key.c_str(), "", 259);
    // Any non-empty text counts as set; UserItemKeys stores the item's own key name, such as
    // "App3", rather than a yes or no.
    item.minimised = !ini.Get(kind.command_section, Key("RunMin", n).c_str(), "", 259).empty();
  }
  return items;
}

// Empty captions never match, so an unused slot cannot be found by name. Of two equal captions the
// lower slot wins.
int FindUserItem(const std::vector<UserItem>& items, const std::string& caption, bool ignore_case) {
  if (caption.empty()) return -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& c = items[i].caption;
    if (c.empty()) continue;
    if (ignore_case ? EqualNoCase(c, caption.c_str()) : c == caption) return static_cast<int>(i);
  }
  return -1;
}

std::vector<KeyValue> UserItemKeys(const UserItemKind& kind, int index, const UserItem& item) {
  int n = index + 1;
  std::string key = Key(kind.prefix, n);
  // An empty value means not minimised. It is written even for kinds without that choice and for
  // items with no caption, so an old mark does not outlive the item.
  std::string run_min = kind.has_minimise && item.minimised && !item.caption.empty() ? key : std::string();
  return {{kind.caption_section, key, item.caption},
          {kind.program_section, key, item.program},
          {kind.command_section, key, item.parameters},
          {kind.command_section, Key("RunMin", n), run_min}};
}

UserItemCheck CheckUserItem(const UserItem& item) {
  if (item.caption.empty()) return UserItemCheck::kNoCaption;
  if (item.program.empty()) return UserItemCheck::kNoProgram;
  return UserItemCheck::kOk;
}

std::vector<MenuItemText> UserMenu(const UserItemKind& kind, const std::vector<UserItem>& items,
                                   const std::vector<std::string>& list_order) {
  std::vector<MenuItemText> menu;
  for (const std::string& caption : list_order) {
    // The menu follows list_order, but the command number comes from the slot, so reordering the
    // list does not change which item a command runs. Captions without an exact match are left
    // out.
    int i = FindUserItem(items, caption, false);
    if (i >= 0) menu.push_back({kind.first_command + i, caption});
  }
  return menu;
}

// ---- Associations.

std::optional<std::string> WinIniProgramText(const std::string& value) {
  // "notepad.exe ^.txt" gives "notepad.exe". The last caret is the one that splits, and a value
  // without any is not an association.
  size_t caret = value.rfind('^');
  if (caret == std::string::npos) return std::nullopt;
  std::string program = value.substr(0, caret);
  while (!program.empty() && program.back() == ' ') program.pop_back();
  return program;
}

std::vector<AssociationEntry> BuildAssociationTable(const std::vector<RegistryExtension>& registry,
                                                    const std::vector<WinIniExtension>& win_ini) {
  std::vector<AssociationEntry> table;
  for (const RegistryExtension& r : registry) {
    // An entry needs a name after the dot, a class and an open command. Names that are too long
    // are skipped, not shortened, since a cut name would stand for another extension.
    if (r.key.size() < 2 || r.key[0] != '.' || r.class_name.empty() || !r.has_open_command) continue;
    std::string extension = r.key.substr(1);
    if (extension.size() > kMaxExtensionChars) continue;
    table.push_back({extension, r.description, r.class_name, 1});
  }
  for (const WinIniExtension& w : win_ini) {
    std::optional<std::string> program = WinIniProgramText(w.value);
    if (!program || w.key.empty() || w.key.size() > kMaxExtensionChars) continue;
    AssociationEntry* found = nullptr;
    for (AssociationEntry& e : table)
      if (EqualNoCase(e.extension, w.key.c_str())) {
        found = &e;
        break;
      }
    // The registry entries are already in the table, so a WIN.INI line for the same extension adds
    // no second row. It can fill an empty command, and the source stays as it was.
    if (found) {
      if (found->command.empty()) found->command = *program;
    } else {
      table.push_back({w.key, "", *program, 0});
    }
  }
  return table;
}

int FindAssociation(const std::vector<AssociationEntry>& table, const std::string& name) {
  std::optional<std::string> extension = ExtensionOf(name);
  if (!extension) return 0;
  // The answer is 2 for a registry entry, 1 for one from WIN.INI and 0 for none. The first match
  // in table order decides.
  for (const AssociationEntry& e : table)
    if (EqualNoCase(e.extension, extension->c_str())) return e.source == 1 ? 2 : 1;
  return 0;
}

std::optional<std::string> ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return name.substr(dot + 1);
}

bool IsProgramExtension(const std::string& extension) {
  for (const char* p : {"EXE", "COM", "PIF", "BAT"})
    if (EqualNoCase(extension, p)) return true;
  return false;
}

std::string AssociateExtension(const std::string& edit_text) {
  std::string text = edit_text.substr(0, kMaxExtensionChars);
  size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

std::string AssociateListLine(const std::string& description, const std::string& command,
                              const std::string& class_name) {
  // The document argument goes, with the quote our own commands put around it.
  size_t percent = command.find('%');
  std::string shown = command;
  // Steps for C:\ED.EXE "%1": cutting at the percent sign leaves C:\ED.EXE and an opening quote,
  // then the quote goes, then the blank before it. Trimming blanks first would stop at the quote.
  if (percent != std::string::npos) {
    shown = command.substr(0, percent);
    if (!shown.empty() && shown.back() == '"') shown.pop_back();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  }
  // ListLineProgram and ListLineClass take this line apart again by its first " (" and its last
  // tab, so the layout must change in all three together.
  return description + " (" + shown + ")\t\t\t\t\t\t" + class_name;
}

std::string ListLineProgram(const std::string& line) {
  size_t paren = line.find(" (");
  return paren == std::string::npos ? line : line.substr(0, paren);
}

std::string ListLineClass(const std::string& line) {
  size_t tab = line.rfind('\t');
  return tab == std::string::npos ? std::string() : line.substr(tab + 1);
}

std::string AssociateProgramText(const std::string& edit_text) {
  if (!edit_text.empty() && edit_text[0] == '"') return edit_text;
  // A blank alone is not enough, since it may stand before a parameter: NOTEPAD /P stays as typed,
  // while C:\My Apps\ED.EXE gets quotes.
  if (edit_text.find(' ') != std::string::npos && edit_text.find('\\') != std::string::npos)
    return "\"" + edit_text + "\"";
  return edit_text;
}

std::string BrowsedProgramText(const std::string& path) {
  return path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
}

std::string ClassNameFor(const std::string& program_text) {
  size_t slash = program_text.rfind('\\');
  std::string name = slash == std::string::npos ? program_text : program_text.substr(slash + 1);
  std::string out;
  // For a quoted "C:\My Apps\My Ed.exe" the part after the last backslash still carries the
  // closing quote; dropping it and replacing the blank gives My_Ed.exe.
  for (char c : name) {
    if (c == '"') continue;
    out += c == ' ' ? '_' : c;
  }
  return out;
}

std::string ClassOpenCommand(const std::string& program_text) { return program_text + " \"%1\""; }

// ---- The list font.

std::vector<KeyValue> ListFontKeys(const FontSettings& f, int desired_point_size) {
  const char* s = "Current Font";
  auto n = [](long v) { return std::to_string(v); };
  char color[16];
  std::snprintf(color, sizeof color, "%lu", static_cast<unsigned long>(f.text_color));
  // The face is cut to 31 characters, what a Windows LOGFONT holds besides its terminating NUL.
  // "PointSize" receives the font's height; the size in points goes under "DesiredPointSize".
  return {{s, "font", f.face.substr(0, 31)},
          {s, "PointSize", n(f.height)},
          {s, "DesiredPointSize", n(desired_point_size)},
          {s, "Weight", n(f.weight)},
          {s, "Italic", n(f.italic)},
          {s, "Underline", n(f.underline)},
          {s, "StrikeOut", n(f.strike_out)},
          {s, "CharSet", n(f.char_set)},
          {s, "OutPrecision", n(f.out_precision)},
          {s, "ClipPrecision", n(f.clip_precision)},
          {s, "Quality", n(f.quality)},
          {s, "PitchAndFamily", n(f.pitch_and_family)},
          {s, "TextColor", color}};
}

}  // namespace mgr
