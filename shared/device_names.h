// device_names.h -- names that Windows takes for a device in any folder, whatever is written
// after them: a member of an archive so named would be written to the device, not to a file.
#pragma once

#include <string>

namespace tk {

// Whether a path part names a device rather than a file: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1
// to LPT9, in any case, with or without an extension (what follows the first "." or ":"), blanks
// before it ignored. A file of that name, in any folder, opens the device.
bool IsDeviceName(const std::string& part);

}  // namespace tk
