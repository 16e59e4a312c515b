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
// false (and out untouched) when a part is ".." (the path would climb out of the folder) or
// nothing is left.
bool SafeRelativePath(const std::string& stored, bool keep_folders, std::string* out);

// The done part of the percent bar: percent x width / 99, at most the width.
int PercentBarSplit(int width, int percent);

}  // namespace tk::viewer
