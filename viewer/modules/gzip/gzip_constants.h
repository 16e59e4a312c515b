// gzip_constants.h -- constants of the gzip member format (RFC 1952) and PMGZ32's message ids.
#pragma once

#include <cstdint>

namespace tk::viewer::gzip {

constexpr uint8_t kMagic0 = 0x1F;
constexpr uint8_t kMagic1 = 0x8B;
constexpr uint8_t kMagic1Old = 0x9E;  // the old packed form, read as gzip
constexpr uint8_t kMethodDeflate = 8;
constexpr unsigned kFixedHeaderSize = 10;  // magic, method, flags, MTIME, XFL, OS
constexpr unsigned kTrailerSize = 8;       // CRC-32, ISIZE

// FLG bits.
constexpr uint8_t kFlagText = 0x01;       // ignored
constexpr uint8_t kFlagHeaderCrc = 0x02;  // refused: 518
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagEncrypted = 0x20;  // refused: 517
constexpr uint8_t kFlagReserved = 0xC0;   // refused: 519

// The longest stored name the decoder takes (the output path holds 256 bytes).
constexpr unsigned kMaxStoredName = 255;

// String-table ids of PMGZ32.
enum GzipMessage : int {
  kMsgInflating = 500,      // "Inflating %s" (the title of "UNZIPDLG")
  kMsgFolderMissing = 502,
  kMsgCaptionQuestion = 503,
  kMsgFileAsFolder = 504,
  kMsgCaptionError = 505,
  kMsgCannotCreateFolder = 506,
  kMsgAlreadyExists = 513,
  kMsgReadError = 514,
  kMsgCreateError = 515,
  kMsgFstatFailed = 516,
  kMsgEncrypted = 517,
  kMsgMultiPart = 518,
  kMsgFlags = 519,          // formatted with the flag byte
  kMsgBadMethod = 520,
  kMsgCrcError = 521,
  kMsgLengthError = 522,
  kMsgSameName = 523,
  kMsgIncompleteDistance = 525,
  kMsgIncompleteLiteral = 526,
  kMsgNoMemory = 527,
  kMsgFormatViolated = 528,
  kMsgCannotOpenInput = 529,
  kMsgWriteError = 530,
};

}  // namespace tk::viewer::gzip
