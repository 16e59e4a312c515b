// mask.h -- a command line as the stand-ins journal it: whatever follows -s or -g (the
// password of PKZIP, PKUNZIP and ARJ) is replaced by "***".
#pragma once

#include <string>

namespace standin {

inline std::string MaskPasswords(const std::string& line) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    bool token_start = i == 0 || line[i - 1] == ' ' || line[i - 1] == '|';
    if (token_start && line[i] == '-' && i + 1 < line.size() &&
        (line[i + 1] == 's' || line[i + 1] == 'S' || line[i + 1] == 'g' || line[i + 1] == 'G')) {
      out += line.substr(i, 2);
      i += 2;
      size_t end = line.find_first_of(" |", i);
      if (end == std::string::npos) end = line.size();
      if (end > i) out += "***";
      i = end;
      continue;
    }
    out += line[i++];
  }
  return out;
}

}  // namespace standin
