// dialog_rules.h -- the rules of the manager's settings dialogs as plain functions: which
// controls a dialog checks from the words, which keys its OK writes, the texts it builds
// (dates, masks, comments) and how a new archive's name becomes a path and a kind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "manager/core/ini_source.h"

namespace mgr {

// One control as a dialog sets it on creation.
struct ControlState {
  int id;
  bool checked;
  bool enabled;
};
// One profile write, in the order the dialog makes it.
struct KeyValue {
  std::string section;
  std::string key;
  std::string value;
};
// Whether the control with this id is checked when OK is pressed.
using IsChecked = std::function<bool(int id)>;

// ---- Path storage: the radio id 409 "Full", 410 "Relative", 411 "None".
int PathChoiceFromFlags(uint32_t switch_flags);
const char* StorePathnamesValue(int choice);  // anything but 409 and 410 is "None"

// ---- ZipSwitches (kind 2) and ArjSwitches (kind 3).
constexpr int kSwitchesZip = 2;
constexpr int kSwitchesArj = 3;
// Every check box and radio button of the dialog from the word; with the outside programs
// off, ZipSwitches greys the controls only they understand (they keep their state).
std::vector<ControlState> SwitchControls(int kind, uint32_t switch_flags);
struct SwitchWrite {
  uint32_t flags;
  std::vector<KeyValue> keys;  // all in [switches]
};
// OK of a switch dialog: the new word and every key written, in the dialog's order.
SwitchWrite SwitchDialogOk(int kind, const IsChecked& checked, int path_choice, uint32_t switch_flags);

// ---- ZipOptions: its boxes come from the file, not from the word.
std::vector<ControlState> ZipOptionsControls(const IniSource& ini);
SwitchWrite ZipOptionsOk(const IsChecked& checked, uint32_t switch_flags);
// ---- DefaultZIP: use_pkzip.
SwitchWrite DefaultZipOk(bool use_pkzip, uint32_t switch_flags);

// ---- WARNING: the six [Confirmation] keys.
std::vector<ControlState> ConfirmControls(uint16_t confirm_flags);
struct ConfirmWrite {
  uint16_t flags;
  std::vector<KeyValue> keys;
};
ConfirmWrite ConfirmDialogOk(const IsChecked& checked, uint16_t confirm_flags);

// ---- SETUPTK4: a default directory as typed becomes the stored value: one trailing "\"
// is removed, except from a root ("C:\" or "\"), which would otherwise name the drive's
// current directory.
std::string DefaultDirValue(const std::string& typed);

// ---- Dates. ConfirmOverwrite's "%02d/%02d/%02d      %02d:%02d%c" (midnight 00 with 'a',
// noon 12 with 'p'); a file that cannot be read shows zeros with 'a'.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
std::string OverwriteDateText(const std::optional<LocalTime>& t);
// FileProps' "%d/%d/%d  %d:%02d:%02d%cM" (0 o'clock shows as 12).
std::string PropertiesDateText(const LocalTime& t);

// ---- Comments. A comment line ("> File Comment: 1234 56") gives the offset and length
// after its first ':'; nothing when it has no ':' or not both numbers (or a negative one).
struct CommentRef {
  long offset;
  int length;
};
std::optional<CommentRef> ParseCommentLine(const std::string& line);
// The text shown: an ARJ comment follows the member's NUL-terminated name; a carriage
// return goes before every line feed that does not follow one.
std::string CommentText(const std::string& bytes, bool arj);

// ---- Masks. A ";"-separated mask as patterns: blanks at the start of each skipped, empty
// ones (a trailing ";" or "; ") dropped.
std::vector<std::string> SplitMask(const std::string& mask);
// DIR_MASK's boxes and the text a click on one of them writes into the edit.
struct MaskBoxes {
  bool all = false, programs = false, arj = false, zip = false, archives = false;
};
// id is the box clicked (257 to 260, 1051) and now_checked its state after the click; the
// other boxes change as the dialog unchecks them. Returns nothing when the text stays.
std::optional<std::string> MaskClick(int id, bool now_checked, MaskBoxes* boxes);

// ---- New archive. The kind a name gives: ".zip" 2 and ".arj" 3 (any case) by its
// extension, else the radio's kind; a dot in a folder does not count.
int NewArchiveKind(const std::string& path, int radio_kind);
// The path with ".Zip" or ".Arj" appended when its last component holds no '.'.
std::string WithArchiveExtension(const std::string& path, int kind);
// The folder as typed made ready for the full-path call: a bare drive "X:" given its root
// (else it would name the drive's current directory), one trailing "\" cut unless it is a root.
std::string NewArchiveFolder(const std::string& typed);
constexpr size_t kMaxPathChars = 259;

}  // namespace mgr
