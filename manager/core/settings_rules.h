// settings_rules.h -- how the values of "tk53intl.ini" become the manager's words, flags and fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/core/ini_source.h"

namespace mgr {

// SwitchFlags bits, named by their [switches] keys.
enum SwitchBit : uint32_t {
  kSwPassword = 1u << 0,
  kSwMaximumCompression = 1u << 1,
  kSwFasterCompression = 1u << 2,
  kSwFastestCompression = 1u << 3,
  kSwNoCompression = 1u << 4,
  kSwRecurseSubdirs = 1u << 5,
  kSwStoreFullPaths = 1u << 6,
  kSwStoreRelativePaths = 1u << 7,
  kSwKeepOrigArcDate = 1u << 8,
  kSwKeepBackup = 1u << 9,
  kSwMultiVolume = 1u << 10,
  kSwOverwriteExisting = 1u << 11,
  kSwRestoreSubdirs = 1u << 12,
  kSwIncAnyFileAttrib = 1u << 13,
  kSwZipCompatibility = 1u << 14,
  kSwZipDpmi = 1u << 15,
  kSwExtractByName = 1u << 16,
  kSwExtractByExtender = 1u << 17,
  kSwExtractBySize = 1u << 18,
  kSwExtractByDate = 1u << 19,
  kSwExtractReverse = 1u << 20,
  kSwStoreVolumeLabel = 1u << 21,
  kSwExtractOnlyNewer = 1u << 22,
  kSwExtractWithPassword = 1u << 23,
  kSwExtractVolumeLabel = 1u << 24,
  kSwSetToNewestDate = 1u << 25,
  kSwNetDetect = 1u << 26,
  kSwUse32BitIns = 1u << 27,
  kSwEmsUsage = 1u << 28,
  kSwXmsUsage = 1u << 29,
  kSwSlowMemCopy = 1u << 30,
  kSwUsePkzip = 1u << 31,
};

// ConfirmFlags bits: [Confirmation] keys, and SaveArchiveNames of [switches].
enum ConfirmBit : uint16_t {
  kConfirmCopy = 1u << 0,
  kConfirmDelete = 1u << 1,
  kConfirmDelDir = 1u << 2,
  kConfirmMove = 1u << 3,
  kConfirmDragDrop = 1u << 4,
  kConfirmTargetDir = 1u << 5,
  kSaveArchiveNames = 1u << 6,
};

// One [switches] key of the switch word and the bit it sets.
struct SwitchKey {
  const char* key;
  uint32_t bit;
  bool inverse;  // set unless the value is "On" (the Zip Options "Disable" boxes)
};
// Every key of the word but "store_pathnames", in the order they are read.
const std::vector<SwitchKey>& SwitchKeys();

bool IsOn(const std::string& value);    // "On", any case
bool IsTrue(const std::string& value);  // "True", any case

// The switch word without bits 6 and 7 (those come with StorePathnames).
uint32_t LoadSwitchWord(const IniSource& ini);
// [switches] "store_pathnames": sets bits 6/7 of *flags and returns the matching radio
// id, 409 "Full", 410 "Relative", 411 "None".
int ApplyStorePathnames(const IniSource& ini, uint32_t* flags);
// The six [Confirmation] bits, then SaveArchiveNames.
uint16_t LoadConfirmWord(const IniSource& ini);

struct ViewFlags {
  bool view_archive_progress = false;
  bool show_toolbar = true;
  bool show_drive_bar = true;
};
ViewFlags LoadViewFlags(const IniSource& ini);

// A directory field: at most 259 characters; empty gives program_dir; one trailing "\"
// is cut, so a root C:\ is kept as C:.
std::string DirectoryRule(const std::string& value, const std::string& program_dir);

// The program directory from the module path: the part before the last "\", or
// windows_dir when the path holds none.
std::string ProgramDirFrom(const std::string& module_path, const std::string& windows_dir);

// [Coordinates] "x", "y", "w", "h": kept when -100 or more, else the system chooses.
std::optional<int> CoordinateValue(const std::string& text);
enum class WinStatus { kNormal, kMinimized, kMaximized };
WinStatus ParseWinStatus(const std::string& text);
const char* WinStatusText(WinStatus s);

// The start mode from [switches] "Mode": Manager for "Manager", and for "Express" when an
// archive was named on the command line; Express for anything else (case ignored).
bool StartsInManagerMode(const std::string& mode_text, bool archive_argument);

// One [Window<n>] section as the start-up reads it back.
struct SavedWindow {
  std::string directory;
  std::string archive;  // empty for "{Empty Archive}"
  int kind = 2;         // 2 ZIP, 3 ARJ
  std::string dir_mask, archive_mask;
  int x = 0, y = 0, width = 0, height = 0;  // kUseDefault where the section gave none
  int splitter = 125;
  enum class Show { kRestored, kIconic, kZoomed } show = Show::kRestored;
  bool active = false;
};
constexpr int kUseDefault = static_cast<int>(0x80000000);  // CW_USEDEFAULT
constexpr const char* kEmptyArchive = "{Empty Archive}";

// The kind a saved "Archive" value names: 2 for ".zip" anywhere (lower-cased) or
// "{Empty Archive}", 3 for ".arj"; nothing for any other name.
std::optional<int> SavedArchiveKind(const std::string& archive);
// Reads section "window<n>" (1 to 32). Nothing when the section is to be skipped for its
// text alone (no directory, an unknown archive name); the caller still tests that a named
// archive exists. Missing "Coords" numbers take the system's defaults, splitter 125.
std::optional<SavedWindow> ReadSavedWindow(const IniSource& ini, int n);
// The "Coords" text written at close.
std::string FormatCoords(int x, int y, int width, int height, int splitter);
const char* MinMaxText(SavedWindow::Show show);

// The open command registered for the program's file class.
std::string OpenCommandFor(const std::string& program_path);

// Applications ([Menu Text] App1..16, ids 6000..) and Macros ([Macro Desc] Macro1..36,
// ids 6100..) as menu items: only the non-empty captions, in order.
struct MenuItemText {
  int id;
  std::string text;
};
std::vector<MenuItemText> ApplicationItems(const IniSource& ini);
std::vector<MenuItemText> MacroItems(const IniSource& ini);

// The list font from [Current Font]; screen values decide the defaults.
struct FontSettings {
  std::string face;
  int height = 0, weight = 400;
  int italic = 0, underline = 0, strike_out = 0, char_set = 0, out_precision = 0, clip_precision = 0,
      quality = 0, pitch_and_family = 0;
  uint32_t text_color = 0;
};
FontSettings LoadListFont(const IniSource& ini, int screen_width, int logpixels_y);

}  // namespace mgr
