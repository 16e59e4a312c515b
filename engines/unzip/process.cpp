// process.cpp -- the run over one archive.
#include "engines/unzip/unzip_engine.h"

// Directory reading and member extraction are not in this engine yet: the run reports
// an archive that cannot be opened, never success.
LONG ProcessZipFile() { return kUnzipCannotOpen; }
