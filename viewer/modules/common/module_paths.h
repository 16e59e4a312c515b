// module_paths.h -- path arithmetic the format modules share: folders, file-name parts, safe member paths.
#pragma once

#include <string>
#include <vector>

namespace tk::viewer {

// Appends "\" unless the path already ends in one. An empty text stays empty, so that an unset
// folder keeps meaning "the current folder" rather than the root of the current drive.
std::string AppendBackslash(const std::string& path);

// The part after the last "\" (the whole path when it has none).
std::string FileNamePart(const std::string& path);

// The default output folder of "UNZIPDLG": the record's folder when not empty, else the archive's
// folder (up to its last "\"), with "\" after a bare drive such as "C:". Empty when the archive
// path holds no "\".
std::string DefaultOutputFolder(const std::string& record_folder, const std::string& archive);

// The folders CreateFolderPath creates, outermost first: every part before a "\" that does not
// follow ":" (so a drive is never tried), then the whole path. A trailing "\" is dropped first, so
// that the last step does not meet the folder the walk has just made.
std::vector<std::string> FolderLevels(const std::string& path);

// What the folder chooser gives back: the returned path cut before its file name, keeping the
// separator of a drive's root ("C:\").
std::string CutBrowseResult(const std::string& path);

// A member's stored path made safe to join to the output folder: "/" and "\" both separate,
// a drive and leading separators are dropped, "." and empty parts vanish and ":" within a part
// becomes "_". With keep_folders false only the last part remains. The parts are joined by "\".
// false (and out untouched) when a part is ".." (the path would climb out of the folder) or a
// device name (tk::IsDeviceName), or nothing is left. Every member name a module or the link library
// writes, or hands to a program that writes, goes through this rule.
bool SafeRelativePath(const std::string& stored, bool keep_folders, std::string* out);

// Whether a relative path is one SafeRelativePath keeps as it is, "\" between its parts: no
// drive, ":", "/", leading or doubled separator, "." or "..", device name or control character.
// What may be joined to a folder and acted on, or handed to a program that writes it there.
bool IsPlainPath(const std::string& path);
// The same for one part alone, without a separator.
bool IsPlainName(const std::string& name);

// The done part of the percent bar: percent x width / 99, at most the width.
int PercentBarSplit(int width, int percent);

}  // namespace tk::viewer
