// more_common.h -- small helpers the comment, repair, join, self-extractor and rename
// operations share: a name as a DOS line carries it, a list file of line-feed lines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace more {

// The path itself when a DOS line carries it as one argument, else its 8.3 form; false after
// a message when neither will do.
bool DosArgument(HWND owner, const std::string& path, std::string* out);
// "tk5files" anew with each name and "\n"; false after message 3006 with its path.
bool WriteArjListFile(HWND owner, const std::vector<std::string>& names);
// The owner of the operations' boxes: the active archive window, else the frame.
HWND BoxOwner();

}  // namespace more
