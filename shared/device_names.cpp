// device_names.cpp -- the device names (see device_names.h).
#include "shared/device_names.h"

namespace tk {

bool IsDeviceName(const std::string& part) {
  // With neither character present, npos keeps the whole part; "nul .tar.gz" is cut to "nul " and
  // then loses its blank.
  std::string base = part.substr(0, part.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // The length test guards base[3] and turns away "COM10"; the digit range turns away "COM0".
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace tk
