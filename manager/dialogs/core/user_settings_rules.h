// user_settings_rules.h -- the rules behind the Applications and Macros dialogs, the
// association table and the Associate dialog, and the list font's keys: plain functions over
// the settings file and texts, so they can be checked without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/core/ini_source.h"
#include "manager/core/settings_rules.h"
#include "manager/dialogs/core/dialog_rules.h"

namespace mgr {

// ---- Applications and macros: the slots of one menu in "tk53intl.ini".
struct UserItemKind {
  const char* caption_section;   // [Menu Text] or [Macro Desc]
  const char* program_section;   // [App Name] or [Archiver Name]
  const char* command_section;   // [App Cmnd] or [Macro Command], also RunMin<n>
  const char* prefix;            // "App" or "Macro"
  int slots;                     // 16 or 36
  int first_command;             // 6000 or 6100
  bool has_minimise;             // only the applications have the box
};
extern const UserItemKind kApplicationItems;
extern const UserItemKind kMacroItems;

struct UserItem {
  std::string caption, program, parameters;
  bool minimised = false;
};
// Every slot (index 0 is slot 1) as the file holds it.
std::vector<UserItem> LoadUserItems(const UserItemKind& kind, const IniSource& ini);
// The first slot whose caption matches (exactly, or ignoring case); -1 when none.
int FindUserItem(const std::vector<UserItem>& items, const std::string& caption, bool ignore_case);
// The four keys of slot index as they are written for item (an empty item clears the slot).
std::vector<KeyValue> UserItemKeys(const UserItemKind& kind, int index, const UserItem& item);

enum class UserItemCheck { kOk, kNoCaption, kNoProgram };
UserItemCheck CheckUserItem(const UserItem& item);

// The menu in list order: for each caption the command of the first slot that has it.
std::vector<MenuItemText> UserMenu(const UserItemKind& kind, const std::vector<UserItem>& items,
                                   const std::vector<std::string>& list_order);

// ---- Associations.
// At most this many characters in an extension, both in the Associate dialog's edit and in the
// table, so that whatever can be registered can be found again.
constexpr size_t kMaxExtensionChars = 9;

struct AssociationEntry {
  std::string extension;    // without its dot
  std::string description;  // the class's own text; empty for WIN.INI entries
  std::string command;      // the class name, or a WIN.INI entry's program text
  int source = 0;           // 1 registry, 0 WIN.INI
};
// One '.' key of the class root as the loader reads it.
struct RegistryExtension {
  std::string key;              // ".txt"
  std::string class_name;       // its default value
  std::string description;      // the class key's default value
  bool has_open_command = false;  // "<class>\shell\open\command" has a non-empty value
};
struct WinIniExtension {
  std::string key, value;  // [Extensions] txt=notepad.exe ^.txt
};
// The program text of a WIN.INI [Extensions] value: up to the blank before its last '^';
// nothing when the value holds no '^'.
std::optional<std::string> WinIniProgramText(const std::string& value);
std::vector<AssociationEntry> BuildAssociationTable(const std::vector<RegistryExtension>& registry,
                                                    const std::vector<WinIniExtension>& win_ini);
// 0 not found (or no '.'), 1 a WIN.INI entry, 2 a registry entry.
int FindAssociation(const std::vector<AssociationEntry>& table, const std::string& name);

// The text after a name's last '.'; nothing without one.
std::optional<std::string> ExtensionOf(const std::string& name);
// EXE, COM, PIF and BAT cannot be associated.
bool IsProgramExtension(const std::string& extension);
// The extension the Associate dialog's edit holds: after its last '.', at most
// kMaxExtensionChars characters in the edit.
std::string AssociateExtension(const std::string& edit_text);
// The Associate list's line of one class, with the class name kept out of sight by tabs;
// the command is cut at its first '%', with the quote and blanks before it.
std::string AssociateListLine(const std::string& description, const std::string& command,
                              const std::string& class_name);
// What choosing a line puts into the program edit (up to " ("), and the class it names.
std::string ListLineProgram(const std::string& line);
std::string ListLineClass(const std::string& line);
// The program text as OK stores it: quoted when it holds a blank and a '\' and is not quoted yet.
std::string AssociateProgramText(const std::string& edit_text);
// A browsed path with a blank comes back in quotes.
std::string BrowsedProgramText(const std::string& path);
// A new class's name: the part after the last '\', quotes dropped, blanks made '_'.
std::string ClassNameFor(const std::string& program_text);
// A new class's open command: the document in quotes, so a path with a blank stays one argument.
std::string ClassOpenCommand(const std::string& program_text);

// ---- The list font: [Current Font] in the order the dialog writes it.
std::vector<KeyValue> ListFontKeys(const FontSettings& font, int desired_point_size);

}  // namespace mgr
