// tar_format.h -- the tar walk of PMTAR32: 512-byte headers with the names, sizes and times that
// ustar, GNU and pax writers give them, sparse members, and safe target paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/codec/decoder_io.h"
#include "viewer/modules/common/byte_file.h"
#include "viewer/modules/common/unicode_names.h"

namespace tk::viewer::tar {

constexpr unsigned kBlock = 512;
constexpr unsigned kNameField = 100;
constexpr unsigned kSizeOffset = 124;
constexpr unsigned kTimeOffset = 136;
constexpr unsigned kTypeOffset = 156;
constexpr unsigned kNumberField = 12;
constexpr unsigned kMagicOffset = 257;
constexpr unsigned kPrefixOffset = 345;
constexpr unsigned kPrefixField = 155;
// The walk reads a further header only when it starts more than this far before the end.
constexpr unsigned kEndSlack = 2048;
// Pax headers and long names are read whole up to this size; a longer one is damage.
constexpr uint64_t kMaxExtended = 1u << 20;
// A sparse member with more pieces than this is refused.
constexpr size_t kMaxSegments = 1u << 16;
// Members are copied through a buffer of this size.
constexpr size_t kCopyPiece = 4000;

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
  kMsgRefused = 514,     // "Unable to extract %s:\r\n%s", with one of the reasons below
  kMsgBadSize = 515,     // the reasons, in the order of Refusal
  kMsgTooLarge = 516,
  kMsgBadSparse = 517,
  kMsgBadHeader = 518,
  kMsgContinued = 519,
};

// Why a listed member cannot be extracted.
enum class Refusal : uint8_t {
  kNone,
  kBadSize,    // its size field is negative or not a number, or its pax size does not parse
  kTooLarge,   // 4 GB or more: the entry holds 32 bits
  kBadSparse,  // a sparse map that is damaged, or of a form not known here
  kBadHeader,  // a pax header or long name before it that is damaged or too long
  kContinued,  // the rest of a file begun in another volume
};

// The message that gives a refusal's reason (kMsgBadSize...).
int RefusalMessage(Refusal r);

// A 12-byte octal field: a blank twelfth byte is dropped, leading blanks skipped, octal digits
// read up to the first other character.
uint64_t ParseOctal(const uint8_t* field);

// A numeric field as writers store it: octal digits after optional blanks, ended by a blank or
// NUL (an empty field is 0), or base-256 (first byte 0x80, or 0xFF for a negative number).
// false for anything else, and for a negative number.
bool ParseNumber(const uint8_t* field, unsigned width, uint64_t* value);

// A stored piece of a sparse member: where it goes in the file.
struct Segment {
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct TarMember {
  std::string name;    // after the last "/" (or "\", read as "/")
  std::string folder;  // before it, "/" between parts, without a leading "." and then "/"; empty when none
  uint32_t mtime = 0;
  uint32_t size = 0;         // the file's size; a sparse member's with its holes
  uint32_t data_offset = 0;  // where its stored bytes begin
  uint64_t stored = 0;       // how many bytes are stored there
  bool sparse = false;
  std::vector<Segment> segments;  // a sparse member's pieces, in the order they are stored
  Refusal refusal = Refusal::kNone;
};

// Walks the archive as OpenZipFile and ReadDirectory do and returns the members listed: regular
// files of size above 0 (sparse ones by their whole size) and the members that cannot be
// extracted, so that the user sees them. Names come from the pax path (and, for a sparse member,
// its GNU.sparse.name), a GNU long name, or the ustar prefix and name, in that order; a pax name
// is taken where names can hold it, else the header's own. Folders, links, devices and the
// extended records are not listed, whatever size they claim. A header cut short by the end of the
// file and a member whose data would run past it end the walk, as does a size that cannot be read
// (the member is listed, refused). A member whose data starts 4 GB or more into the archive ends
// the walk too: the entry holds 32 bits.
std::vector<TarMember> WalkTar(ByteFile& file, LocalNames* names = nullptr);

// The member of a walk that an entry of the listing names: by its index, or when the listing
// moved, by its name, folder, size and data offset. null when the archive no longer holds it.
const TarMember* FindListed(const std::vector<TarMember>& walk, uint32_t index, const std::string& name,
                            const std::string& folder, uint32_t size, uint32_t data_offset);

using tk::viewer::CopyResult;
// Writes the member's file to out in pieces of at most kCopyPiece bytes: its stored bytes, and
// for a sparse member the holes between its pieces as zeros.
CopyResult CopyTarMember(ByteFile& file, const TarMember& m, codec::OutputSink& out);

// Where a member goes under the output folder: with keep_folders its folder and name, else the
// name alone, made safe by SafeRelativePath. false when the path would leave the folder.
// folder receives the part below the output folder that must exist ("" for none), file the
// relative path of the file.
bool TarTargetPath(const TarMember& m, bool keep_folders, std::string* folder, std::string* file);

}  // namespace tk::viewer::tar
