// fm_rules.h -- what the File Manager extension makes of the manager's open command and of the
// sizes of the selected files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fmx {

// The manager's program path in its registered open command: cut one character before the last
// '%', every double quote made a blank, blanks trimmed at both ends.
std::string ManagerPathFromOpenCommand(const std::string& command);
// The new process's command line: the path alone, in double quotes when it holds a blank (a path
// that has no 8.3 form), so that it is not split at its first blank.
std::string ManagerCommandLine(const std::string& path);

// The calculator's three fields. The sum is 64-bit and printed unsigned, so selections over
// 2 GB or 4 GB are shown as they are; the estimate is half the sum, or the sum when that is 0.
struct SizeEstimate {
  std::string count, total, estimate;
};
SizeEstimate EstimateArchiveSize(const std::vector<uint32_t>& sizes);

}  // namespace fmx
