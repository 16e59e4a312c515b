// wildcard.h -- DOS-style wildcard matching of file names, shared by both engines and the manager.
#pragma once

#include <string>

namespace tk {

// The four parts of a file spec. Directory keeps its trailing "\" (or is the lone root
// character); extension keeps its leading "." or is empty.
struct FileSpecParts {
  std::string drive;
  std::string directory;
  std::string base;
  std::string extension;
};

// Splits a path into drive, directory, base and extension. Only the last separator of
// the path counts ("A/B/C.TXT" gives the directory "A/B\").
FileSpecParts SplitFileSpec(const char* path);

}  // namespace tk

// Returns 1 when name matches the DOS mask, else 0. The drive is ignored; a directory in
// the mask must equal the name's (case-blind); base and extension are matched apart, and
// a "*" ends its part of the mask.
extern "C" int MatchWildcard(const char* name, const char* mask);
