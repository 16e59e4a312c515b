// frame_rules.h -- the frame's portable rules: menu help by command id, drive kinds and the drive
// bar's focus steps, printer page arithmetic and the WIN.INI printer entry, and the command
// lines of the user's programs and the mail program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mgr {

// ---- Menu help: the status string and the help context of one menu command.
struct MenuHelp {
  uint16_t string_id;
  uint32_t context;
};
// The entry of a Manager or Express command id; nullopt for ids without one (they show
// "Ready" and keep the last context).
std::optional<MenuHelp> FindMenuHelp(unsigned command_id);

// ---- Drive kinds of the drive bar's buttons.
enum DriveKind : int {
  kDriveFloppy = 0,
  kDriveHard = 1,
  kDriveNetwork = 2,
  kDriveCdrom = 3,
  kDriveRam = 4,
  kDriveNetDisabled = 5,
};
// System drive types (as GetDriveType reports them).
enum SystemDriveType : int {
  kTypeUnknown = 0,
  kTypeNoRoot = 1,
  kTypeRemovable = 2,
  kTypeFixed = 3,
  kTypeRemote = 4,
  kTypeCdrom = 5,
  kTypeRamDisk = 6,
};
constexpr long kNetUnexpectedError = 59;  // what the network provider says of a lost connection
// net_error: the network provider's answer for a remote drive (0 connected); label: the
// volume label of a RAM disk.
int DriveKindFor(int system_type, char letter, long net_error, const std::string& label);
// The bitmap each kind draws; any other value draws the hard disk's.
const char* DriveBitmapName(int kind);
// Where Left and Right move the focus from button index of count buttons.
int NextDriveFocus(int index, int count, bool right);
// The drive command id of a letter (100 for A), 0 when it is no letter.
int DriveCommandId(char letter);

// ---- Printer pages.
struct PageMetrics {
  int32_t char_width, line_height, chars_per_line, lines_per_page;
};
// From the page's resolution and its font; nullopt when the font reports no width or height
// (a job on such a context cannot be laid out).
std::optional<PageMetrics> ComputePageMetrics(int32_t horz_res, int32_t vert_res, int32_t ave_char_width,
                                              int32_t char_height, int32_t external_leading);
// Pages that lines of text fill, at least one.
int32_t PagesFor(int64_t lines, int32_t lines_per_page);
// The y of line i of a page.
int32_t LineTop(int32_t index_on_page, int32_t line_height);

// WIN.INI [windows] "device": device, driver and port, split at the first two commas.
struct PrinterEntry {
  std::string device, driver, port;
};
PrinterEntry SplitDeviceEntry(const std::string& text);

// ---- Command lines.
// The program as one argument: quoted when it holds a blank or a tab and is not quoted yet.
std::string QuoteProgram(const std::string& program);
// The program, one blank and the argument text; nullopt when the program holds a quote inside
// (no file name does, and it would split the line).
std::optional<std::string> UserCommandLine(const std::string& program, const std::string& arguments);
// The mail program from the open command of mail messages: cut four characters behind the
// last "." (a three-letter extension, no arguments) and quoted as one argument; empty when the
// command names nothing.
std::string MailProgramFromOpenCommand(const std::string& command);

}  // namespace mgr
