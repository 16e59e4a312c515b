// dir_messages.h -- the messages of archive and directory reading: ids, texts, where each goes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace tk::unzip {

// String-table ids. The numbered ones are the engine's own; the texts that never had a number
// of their own take ids from 1110 on.
enum DirMessageId : int {
  kMsgBadLocalHeader = 1017,       // "File #%d:  bad local header."
  kMsgBadCommentLength = 1018,     // "%s:  bad file comment length."
  kMsgBadFilenameLength = 1021,    // "%s:  bad filename length (%s)"
  kMsgBadExtraLength = 1022,       // "%s:  bad extra field length (%s)"
  kMsgBadZipfileOffset = 1023,     // "File #%d:  bad zipfile offset (%s)"
  kMsgCantOpenFile = 1025,
  kMsgCentralSigNotFound = 1027,   // after the directory: no end signature
  kMsgNullCentralOffset = 1032,
  kMsgExtraBytes = 1033,
  kMsgZipfileEmpty = 1034,
  kMsgCentralNotFound = 1035,
  kMsgCentralTooLong = 1036,
  kMsgMultiDisk = 1037,
  kMsgSeekFailed = 1038,
  kMsgMissingBytes = 1042,
  kMsgEndSigNotFound = 1110,       // "File:  %s\n\nEnd-of-central-directory signature not found. ..."
  kMsgDisk2Warning = 1111,
  kMsgNameTooLong = 1112,
  kMsgExtraTooLong = 1113,
  kMsgCommentTruncated = 1114,     // -z: the archive comment runs past the end of the file
  kMsgNoExtraction = 1115,         // the run was handed to no member extraction
  kMsgZip64Archive = 1116,         // "DIVUROD Error: ZIP64 archives are not supported:\n[%s]..."
};

// The text of an id above, a printf-style format; null for other ids.
const char* DirMessageText(int id);

// Where a message goes. Boxes have the caption "DIVUROD", the warning icon and the owner window.
enum MessageChannel : unsigned {
  kToLog = 1,         // appended to the error log
  kToBox = 2,         // shown in a message box
  kToStatusLine = 4,  // shown in the status line (only ever sent when quiet is 0)
  kBeepFirst = 8,     // beep (MessageBeep, exclamation) before the box
};

struct DirMessage {
  int id;
  unsigned channels;  // MessageChannel bits
  std::string text;   // formatted, ready to show or log
};

// One argument of FormatText: a number or a text.
struct FormatArg {
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  FormatArg(T v) : number(int64_t(v)) {}
  FormatArg(const char* s) : text(s ? s : "") {}
  FormatArg(const std::string& s) : text(s.c_str()) {}
  int64_t number = 0;
  const char* text = nullptr;  // null for a number
};

// printf-style formatting with the conversions the engine's texts use (%s %c %d %i %u %x %X,
// flags "-" and "0", a width, the length letters l, ll, h ignored, %%). The arguments carry
// their own type, so a wrong one prints as best it can and never reads past the list; a
// missing one prints nothing.
std::string FormatText(const char* format, std::initializer_list<FormatArg> args);

}  // namespace tk::unzip
