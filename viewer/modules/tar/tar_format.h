// tar_format.h -- the tar walk of PMTAR32: 512-byte headers, their name, size and time fields, and safe target paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/modules/common/byte_file.h"

namespace tk::viewer::tar {

constexpr unsigned kBlock = 512;
constexpr unsigned kNameField = 100;
constexpr unsigned kSizeOffset = 124;
constexpr unsigned kTimeOffset = 136;
constexpr unsigned kTypeOffset = 156;
constexpr unsigned kNumberField = 12;
// The walk reads a further header only when it starts more than this far before the end.
constexpr unsigned kEndSlack = 2048;

// PMTAR32's string ids.
enum TarMessage : int {
  kMsgUntarTitle = 500,  // "Extracting Files from\r\n%s"
  kMsgFolderMissing = 502,
  kMsgCaptionQuestion = 503,
  kMsgFileAsFolder = 504,
  kMsgCaptionError = 505,
  kMsgCannotCreateFolder = 506,
  kMsgExtractingFrom = 508,  // "Extracting Files From %s" (the title of "UNZIPDLG")
  kMsgCannotCreateFile = 511,
  kMsgCannotOpenTar = 512,
  kMsgAlreadyExists = 513,
};

// A 12-byte octal field: a blank twelfth byte is dropped, leading blanks skipped, octal digits
// read up to the first other character.
uint64_t ParseOctal(const uint8_t* field);

struct TarMember {
  std::string name;    // after the last "/"
  std::string folder;  // before it, without a leading "." and then "/"; empty when none
  uint32_t mtime = 0;
  uint32_t size = 0;
  uint32_t data_offset = 0;  // header offset + 512
};

// Walks the archive as OpenZipFile and ReadDirectory do and returns the members of size above 0.
// Extended headers (pax "x" and "g", the long-name records "L" and "K") describe the next member
// and are not members themselves. A header cut short by the end of the file, a member whose data
// would run past it, and one of 4 GB or more (the entry holds 32 bits) end the walk.
std::vector<TarMember> WalkTar(ByteFile& file);

// Where a member goes under the output folder: with keep_folders its folder and name, else the
// name alone, made safe by SafeRelativePath. false when the path would leave the folder.
// folder receives the part below the output folder that must exist ("" for none), file the
// relative path of the file.
bool TarTargetPath(const TarMember& m, bool keep_folders, std::string* folder, std::string* file);

}  // namespace tk::viewer::tar
