// paths.h -- the manager's path routines, message composition, history lists and drop blocks
// as plain rules; the Win32 layer supplies the file system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mgr {

// The program directory (up to and including the module path's last "\" or ":") followed
// by name; "?" instead of the name when that directory part is 248 characters or longer.
std::string ProgramPathFrom(const std::string& module_path, const std::string& name);

// One directory entry as a search finds it.
struct FoundEntry {
  std::string long_name;
  std::string short_name;  // empty when the file system keeps none
  bool directory = false;
};
using FindFirst = std::function<std::optional<FoundEntry>(const std::string& prefix)>;
// The 8.3 form of an existing path, component by component; nothing when the path has no
// drive, "." or "\" start, or a component does not exist.
std::optional<std::string> ShortPathOf(const std::string& path, const FindFirst& find);

// The directories CreatePath creates, in order: the first directory behind a "X:\", then
// each prefix before a further "\", then the whole path when text follows the last "\".
std::vector<std::string> CreatePathSteps(const std::string& path);

// A path the user typed, placed against a window's folder instead of the process's current
// directory: "X:\..." and "\\server\share..." stay as they are; "\..." goes on the folder's
// own drive or share; "X:rest" goes inside drive_folder(X) (the window's folder on that drive;
// the folder itself for its own drive); anything else goes inside the folder. Empty for an
// empty text, or when the folder or drive_folder(X) is no full path. "." and ".." are left in.
std::string PlaceAgainst(const std::string& folder, const std::string& typed,
                         const std::function<std::string(char drive)>& drive_folder);

// A full path ("X:\..." or "\\server\share...") with "/" as "\", repeated separators and "."
// removed and ".." taken back (never above the root); no trailing "\" but at a drive's root.
// Empty for anything that is no full path.
std::string NormalPath(const std::string& full_path);

// path is folder or lies below it (full paths, "\\" or "/", letters in either case).
bool PathWithin(const std::string& path, const std::string& folder);

// The root whose free space serves a full path: "X:\" of a drive path, "\\server\share\" of
// a UNC one; empty for anything else.
std::string FreeSpaceRoot(const std::string& full_path);

// A message's text: the extra text is appended after one blank when both together stay
// below 201 characters; else the base text alone.
std::string ComposeMessage(const std::string& base, const std::string& extra);

// The entry a history combo box selects: the first of keys 1..count whose value is empty
// or does not start with A or B (floppy places); key 1 when all do. Empty: keep the edit text.
std::string HistorySelection(const std::vector<std::string>& values_in_key_order);

// A shell drop block (DROPFILES with 8-bit or 16-bit names) in a byte buffer.
std::vector<uint8_t> NewDropFiles(int32_t x, int32_t y, bool non_client, bool wide);
void AddDropFile(std::vector<uint8_t>* block, const std::string& name);
// The names of a drop block, for checking; empty when the block is malformed.
std::vector<std::string> DropFileNames(const std::vector<uint8_t>& block);

}  // namespace mgr
