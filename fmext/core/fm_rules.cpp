// fm_rules.cpp -- the open command's program path and the archive size estimate.
#include "fmext/core/fm_rules.h"

#include <cstdio>

#include "manager/windows/core/zip_listing.h"

namespace fmx {

// Turns the registered open command into a program path by cutting it at its last percent sign,
// builds a command line from a path, and formats a selection's sizes for the calculator dialog.
std::string ManagerPathFromOpenCommand(const std::string& command) {
  std::string text = command;
  size_t percent = text.rfind('%');
  // In C:\T\T.EXE %1 the '%' is at index 11, so 10 characters stay and the blank before it goes
  // too; a '%' at 0 leaves nothing.
  if (percent != std::string::npos) text.resize(percent == 0 ? 0 : percent - 1);
  for (char& c : text)
    if (c == '"') c = ' ';
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  mgr::TrimTrailingBlanks(buf.data());
  return mgr::TrimLeadingBlanks(buf.data());
}

std::string ManagerCommandLine(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

SizeEstimate EstimateArchiveSize(const std::vector<uint32_t>& sizes) {
  uint64_t sum = 0;
  for (uint32_t s : sizes) sum += s;
  uint64_t half = sum >> 1;
  char count[16], total[32], estimate[32];
  std::snprintf(count, sizeof count, "%d", static_cast<int>(static_cast<uint16_t>(sizes.size())));
  std::snprintf(total, sizeof total, "%llu bytes", static_cast<unsigned long long>(sum));
  // A sum of 1 halves to 0, so 1 is shown.
  std::snprintf(estimate, sizeof estimate, "%llu bytes", static_cast<unsigned long long>(half ? half : sum));
  return {count, total, estimate};
}

}  // namespace fmx
