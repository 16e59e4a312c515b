// zip_errors.h -- the zip engine's result codes and the string-table texts that report them.
#pragma once

#include <cstdint>

namespace tk::zipformat {

// ZipErrorCode: what a step of a zip run returns; 0 is success, and the first non-zero code ends the run.
enum ZipErrorCode : int32_t {
  kZipOk = 0,
  kZipErrEndOfFile = 2,      // the archive ends inside a record
  kZipErrBadHeader = 3,      // the archive's structure is invalid
  kZipErrNoMemory = 4,
  kZipErrInternal = 5,       // internal error, and the size checks of entry compression
  kZipErrTooLarge = 6,       // not produced
  kZipErrComment = 7,        // not produced
  kZipErrInterrupted = 9,    // not produced
  kZipErrTempFile = 10,      // the temporary archive cannot be created or written
  kZipErrSeek = 11,          // a read or seek failed
  kZipErrNothingToDo = 12,   // nothing to do, or an entry without a disk name
  kZipErrMissing = 13,       // the archive cannot be opened, or option o found it empty
  kZipErrWrite = 14,         // a write failed while copying
  kZipErrCreate = 15,        // the archive cannot be created or replaced
  kZipErrSyntax = 16,        // bad options or a repeated entry name
  kZipErrOpenFile = 18,      // a file could not be opened for reading (reported as warnings)
};

struct ZipErrorText {
  int32_t code;
  int string_id;
  const char* text;  // as the library's string table holds it
};

// The row that reports a code: the code's own, or the "Unknown Error." row (1017) for a
// code the table does not know. Null for codes of 0 or less, which report nothing.
// Code 18 is never reported through here by the engine itself; should it be, its string
// 1015 has no text and the log gets an empty line.
const ZipErrorText* ZipErrorFor(int32_t code);

// The text of any string id of the zip engine's error block (1000 to 1019), including the
// strings no code maps to (1001, 1003, 1018, 1019); empty for 1015; null for other ids.
const char* ZipErrorString(int string_id);

// Log lines around a report: the detail follows the code's text, warnings stand alone.
inline constexpr char kZipErrorDetailFormat[] = "   %s";
inline constexpr char kZipWarningFormat[] = "Zip warning: %s%s";

// String ids that reporting uses besides the code rows.
constexpr int kZipStringNoTempDir = 1018;
constexpr int kZipStringCantCreateLog = 1019;

}  // namespace tk::zipformat
