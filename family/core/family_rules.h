// family_rules.h -- the portable rules of the family's setup program and drive bar: the drive
// bar's layout and stored numbers, the install folder as typed, and the texts setup writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tk::family {

// ---- The drive bar -------------------------------------------------------------------------

constexpr int kButtonSide = 26;  // every drive button is 26 x 26
constexpr int kPerLine = 6;      // buttons in a row (or a column)
constexpr int kMaxDrives = 26;

struct Point {
  int x = 0, y = 0;
};
struct Size {
  int width = 0, height = 0;
};

// The client place of button i; c is half the caption height (the strip's height).
Point ButtonPlace(int i, bool horz, int c);
// The bar's window size for n buttons, the 2-pixel border included.
Size BarSize(int n, bool horz, int c);
// The first place of the bar from [launch] left and Top on a screen of that size.
Point FirstBarPlace(int left, int top, int screen_width, int screen_height);

// The five decimal digits of a [launch] value: 10 gives "00010". Values above 99999 are
// stored as 99999 and a negative place (a bar dragged off the screen's edge) as 0, so that
// the text always reads back as a number on the screen.
std::string ProfileNumber(long long value);

// The letter indexes (0 for A) of the drive list's entries ("[-c-]") whose letter is among
// drives (already lower-cased), in the list's order. Entries of another form are skipped.
std::vector<int> ChosenDrives(const std::vector<std::string>& entries, const std::string& drives);

// The drive types that have a face: 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk.
// The index of the face bitmap in the order floppy, hard, net, cd, ram (each up, then down),
// or -1 for a type without a face.
int FaceBitmap(int drive_type, bool pressed);

// The command that starts the file manager: "%s%s %d" with the bar folder, "KV32.EXE" and the
// letter index; the program's path in double quotes when it holds a blank.
std::string FileManagerCommand(const std::string& bar_folder, int letter_index);

// ---- The setup program ---------------------------------------------------------------------

// What WhereTo makes of the typed folder: the folders to create, outermost first, and the
// install folder (no trailing "\" except a drive's root). Repeated separators collapse, but a
// leading "\" (the current drive's root) and a leading "\\server\share" stay, so that such a
// path never turns into a folder relative to the current one; the server and share are never
// created. A bare drive "C:" means its root "C:\". ok is false for an empty text.
struct InstallPath {
  bool ok = false;
  std::string dir;
  std::vector<std::string> create;
};
InstallPath BuildInstallDir(const std::string& typed);

// Two full paths name the same folder: compared without regard to case, a trailing "\" ignored.
bool SameFolder(const std::string& a, const std::string& b);

// The text shown for a copied file: the part after the last "\" (the whole name without one).
std::string ShownName(const std::string& name);
// The Copying bar's percent before file number `done` (counted from 0) of total.
int CopyPercent(int done, int total);
// Why DynaZip's result of the unpack is a failed install, for setup's message (0 is success).
std::string UnpackFailureReason(int result);
// The blue of backdrop band i (0 to 164), computed in 8 bits as the original did.
int BandBlue(int band);
// The height of each of the 165 bands for a client height (the bottom edge plus 1).
int BandHeight(int client_bottom_plus_one);

// The browser's own INI file name in the Windows folder: the program file's name up to its
// first ".", upper-cased, and ".INI" (MOSAIC.INI). Empty when the path holds no "\".
std::string BrowserIniName(const std::string& wwwpath);
// The [Viewers] slot for a type: the first n whose "TYPE%d" value (as read, quotes dropped)
// equals the type or is empty. read(n) gives that value.
int FindViewerSlot(const std::function<std::string(int)>& read, const std::string& type);
// The viewer command a browser runs for the family's types: a double quote, the install
// folder, "\ZA32.EXE", a blank, "%ls" and a double quote.
std::string BrowserViewerCommand(const std::string& install_dir);

// The class identifier of the family's shell extension library, in registry text form.
extern const char kShellExtensionClassId[];

// One value that setup writes under HKEY_CLASSES_ROOT: the key, the value name (empty for the
// default value) and the data. last_rows marks the "exefile" rows, whose failure ends the step.
struct ClassesRow {
  std::string key;
  std::string name;
  std::string data;
  bool last_rows = false;
};
// The shell extension's rows (the first six lines), in their order.
std::vector<ClassesRow> ShellExtensionRows(const std::string& install_dir);
// The associations that follow, for the short install folder (with its trailing "\"). The
// file name the shell passes is quoted ("%1"), and a program path with a blank is quoted too.
std::vector<ClassesRow> AssociationRows(const std::string& short_dir);

// The Program Manager commands, in their order. Each DeleteItem names the item the next
// AddItem adds, so that a second installation replaces its items instead of adding them again.
std::vector<std::string> ProgramManagerCommands(const std::string& install_dir);

// [Lumbra] zippath and lhapath: the found program's path cut just after its last "\".
std::string FolderOfFound(const std::string& found);

}  // namespace tk::family
