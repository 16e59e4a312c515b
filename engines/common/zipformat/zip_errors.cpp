// zip_errors.cpp -- the table of the zip engine's result codes and their texts.
#include "engines/common/zipformat/zip_errors.h"


namespace tk::zipformat {
namespace {

// Ties the zip engine's result codes to string ids and texts. ZipErrorFor searches these rows by
// code, while ZipErrorString searches them by string id and then goes on to the strings that have
// no code. Both return pointers into constant tables, which stay valid throughout and must not be
// freed.
constexpr ZipErrorText kRows[] = {
    {kZipErrEndOfFile, 1006, "VUDAV Error: Unexpected End Of File In Zip File."},
    {kZipErrBadHeader, 1007, "VUDAV Error: Invalid Zip File Header."},
    {kZipErrNoMemory, 1008, "VUDAV Error: Out Of Memory."},
    {kZipErrInternal, 1009, "VUDAV Internal Error Occured."},
    {kZipErrTooLarge, 1010, "VUDAV Error: Entry Too Large To Split."},
    {kZipErrComment, 1011, "VUDAV Invalid Comment Format."},
    {kZipErrInterrupted, 1012, "VUDAV Process Interrupted By User."},
    {kZipErrTempFile, 1005, "VUDAV Error: Unable To Use Temporary Zip File."},
    {kZipErrSeek, 1002, "VUDAV File Seek Error."},
    {kZipErrNothingToDo, 1013, "VUDAV Error: Nothing To Do."},
    {kZipErrMissing, 1016, "VUDAV Error: Can't Find Zip File. File Is Either Missing Or Unusable."},
    {kZipErrWrite, 1004, "VUDAV Error: Can't Write To Zip File."},
    {kZipErrCreate, 1000, "VUDAV Error: Can't Create Zip File."},
    {kZipErrSyntax, 1014, "VUDAV Error: Bad Command Syntax."},
    {kZipErrOpenFile, 1015, ""},
};

// Kept out of kRows so that only the fallback reaches it; its code of -1 is never matched.
constexpr ZipErrorText kUnknown = {-1, 1017, "VUDAV Error: Unknown Error."};

struct ExtraString {
  int id;
  const char* text;
};
constexpr ExtraString kExtraStrings[] = {
    {1001, "VUDAV Error: Can't Open Zip File."},
    {1003, "VUDAV Error: Can't Read Zip File."},
    {kZipStringNoTempDir, "VUDAV Error: No Temporary Directory Was Specified."},
    {kZipStringCantCreateLog, "VUDAV Error: Unable To Create The Error Log."},
};

}  // namespace

const ZipErrorText* ZipErrorFor(int32_t code) {
  if (code <= 0) return nullptr;
  for (const ZipErrorText& row : kRows)
    if (row.code == code) return &row;
  // A positive code without a row, such as 1 or 8, ends here, so callers need a null check only
  // for codes of 0 or less.
  return &kUnknown;
}

const char* ZipErrorString(int string_id) {
  // Id 1015 matches a row and returns an empty text, which differs from the null of an id not
  // found.
  for (const ZipErrorText& row : kRows)
    if (row.string_id == string_id) return row.text;
  if (string_id == kUnknown.string_id) return kUnknown.text;
  for (const ExtraString& s : kExtraStrings)
    if (s.id == string_id) return s.text;
  return nullptr;
}

}  // namespace tk::zipformat
