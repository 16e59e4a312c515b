// member_names.h -- mapping a stored member name to the name of the file written.
#pragma once

#include <string>

namespace tk {

// What the mapping needs of the file system, relative to the extraction directory.
class MapFileSystem {
 public:
  virtual ~MapFileSystem() = default;
  // -1 nothing there, 0 a file, 1 a directory.
  virtual int Probe(const std::string& path) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
};

enum MapResult {
  kMapped = 0,
  kMapSkip = 2,   // nothing to extract (a directory entry, or directories may not be made)
  kMapError = 3,  // the message is in MapOutcome::message
};

struct MapOutcome {
  int result = kMapped;
  std::string output_name;    // the name to create, with "/" between directories
  std::string message;        // an error or warning line for the log, empty for none
  std::string created_line;   // "   Creating: %s" when a directory entry made its directory
  bool escapes = false;       // the path climbs above the extraction directory, or names a device: skipped
};

struct MapOptions {
  int junk_paths = 1;
  int keep_version = 0;
  bool may_create = true;  // directories may be created
  // The host byte of the member's "version made by": names made on VMS, whose paths put folders
  // in "[...]" or "<...>", and on TOPS-20 ("<...>") lose those parts. Elsewhere "[" and "]" are
  // kept as they are legal in Windows names, and "<" and ">", which are not, become "_".
  int host = 0;
  // The member is a folder whatever its name ends with (its attributes say so).
  bool directory = false;
};

// Maps a stored name (or a name typed by the user). A leading drive and root are dropped
// and a path that climbs above the extraction directory or names a device is refused, so no
// member can reach outside it.
MapOutcome MapName(const std::string& stored, const MapOptions& options, MapFileSystem* fs);

}  // namespace tk
