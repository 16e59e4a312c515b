// member_names.cpp -- mapping stored member names to output names.
#include "engines/unzip/extract/member_names.h"

#include <cstdio>

#include "engines/common/zipformat/zip_constants.h"
#include "shared/device_names.h"

namespace tk {
namespace {

// Maps a stored or typed member name to a relative output name, creating the folders on the way.
// MapName strips the drive and root, then reads character by character, collecting a component
// until a separator ends it; a folder is checked, probed and if necessary made before the next
// part is read. The last component becomes the file name, and a name ending in a separator is only
// a folder. Refusals come back in MapOutcome, and folders made before one stay in place.
std::string Format(const char* fmt, const std::string& a, const std::string& b = "") {
  // Two arguments of at most 512 characters take 1024, which leaves 176 for the fixed text and the
  // terminating null.
  char buf[1200];
  std::snprintf(buf, sizeof buf, fmt, a.substr(0, 512).c_str(), b.substr(0, 512).c_str());
  return buf;
}

// Drops "X:" and every leading separator: what remains is relative to the target.
size_t SkipDriveAndRoot(const std::string& s) {
  // "C:\a" gives 3, so "a" remains. In "/C:/a" only the slash is skipped, and MapName later turns
  // the colon into "_".
  size_t i = 0;
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    i = 2;
  while (i < s.size() && (s[i] == '/' || s[i] == '\\')) ++i;
  return i;
}

// A part named CON, NUL, COM1 and the like opens that device in any folder: the member would be
// written to the device, and its extraction counted done.
MapOutcome DeviceRefused(const std::string& stored) {
  MapOutcome out;
  out.escapes = true;
  out.result = kMapSkip;
  out.message = Format(" DIVUROD Warning: skipping [%s]: its path names a device.", stored);
  return out;
}

}  // namespace

MapOutcome MapName(const std::string& name, const MapOptions& options, MapFileSystem* fs) {
  const bool ends_in_separator = !name.empty() && (name.back() == '/' || name.back() == '\\');
  // A folder known only by its attributes gets the missing "/", so that "docs" runs through the
  // separator case below and is created.
  const std::string stored = options.directory && !name.empty() && !ends_in_separator ? name + "/" : name;
  const bool square = options.host == zipformat::kHostVms;
  const bool angle = square || options.host == zipformat::kHostTops20;
  MapOutcome out;
  std::string component, path;
  bool literal_next = false, stop = false, created = false;
  // The closing bracket being waited for; until it comes everything is dropped, separators
  // included. From VMS, "[A.B]C.TXT;1" becomes "C.TXT" when versions are not kept.
  char awaited = 0;
  int depth = 0;

  for (size_t i = SkipDriveAndRoot(stored); i < stored.size() && !stop; ++i) {
    char c = stored[i];
    if (literal_next) {
      component += c;
      literal_next = false;
      continue;
    }
    if (awaited) {
      if (c == awaited) awaited = 0;
      continue;
    }
    switch (c) {
      case 22: literal_next = true; break;
      case ':': component += '_'; break;
      case ';':
        if (options.keep_version)
          component += c;
        else
          stop = true;
        break;
      case '<':
        if (angle)
          awaited = '>';
        else
          component += '_';
        break;
      case '>': component += angle ? c : '_'; break;
      case '[':
        if (square)
          awaited = ']';
        else
          component += c;
        break;
      case '/':
      case '\\': {
        if (component == "..") {
          // depth counts the named folders above the current part: "a/../../x" goes 1, 0, -1 and
          // is refused. Junked paths are exempt, as their folders are dropped anyway.
          if (--depth < 0 && !options.junk_paths) {
            out.escapes = true;
            out.result = kMapSkip;
            out.message = Format(" DIVUROD Warning: skipping [%s]: its path leaves the extraction directory.",
                                 stored);
            return out;
          }
        } else if (!component.empty() && component != ".") {
          ++depth;
        }
        // With junked paths the directories are dropped; ".." and "." never go into a path.
        if (options.junk_paths || component == ".." || component == "." || component.empty()) {
          component.clear();
          break;
        }
        // Comes after the junk test, since a dropped folder is never opened.
        if (IsDeviceName(component)) return DeviceRefused(stored);
        path += component;
        component.clear();
        int kind = fs->Probe(path);
        if (kind < 0) {
          // No message is set, so while freshening a member whose folder is missing is skipped
          // silently.
          if (!options.may_create) {
            out.result = kMapSkip;
            return out;
          }
          if (!fs->MakeDirectory(path)) {
            out.result = kMapError;
            out.message = Format("DIVUROD Error: unable to process [%s] in mapname.", stored);
            return out;
          }
          created = true;
        } else if (kind == 0) {
          out.result = kMapError;
          out.message = Format(" DIVUROD Error: %s exists but is not a directory.\nUnable to process [%s].",
                               path, stored);
          return out;
        }
        // Added only after the probe, which gets the path without a trailing separator.
        path += '/';
        break;
      }
      default: component += c; break;
    }
  }

  // The loop has already made the folders, so nothing is left to extract. With junked paths none
  // were made and no line is reported.
  if (!stored.empty() && (stored.back() == '/' || stored.back() == '\\') && !stop) {
    if (created) out.created_line = Format("   Creating: %s", stored);
    out.result = kMapSkip;
    return out;
  }
  // The loop judges a part only at a separator, so a last part such as the ".." of "a/.." has to
  // be caught here, as does an empty name.
  if (component.empty() || component == "." || component == "..") {
    out.result = kMapError;
    out.message = Format("DIVUROD Error: Conversion of [%s] failed.", stored);
    return out;
  }
  // The last part has not been through the device check in the loop.
  if (IsDeviceName(component)) return DeviceRefused(stored);
  out.output_name = options.junk_paths ? component : path + component;
  return out;
}

}  // namespace tk
