// dir_messages.cpp -- the texts of archive and directory reading, and their formatting.
#include "engines/unzip/zipdir/dir_messages.h"

#include <cstring>

namespace tk::unzip {
namespace {

struct Row {
  int id;
  const char* text;
};

// DirMessageText searches this table from the top, so the order is free, but of two rows with the
// same id only the first would be found. The conversions of a text must agree in order with the
// arguments its callers hand to Say or FormatText.
constexpr Row kRows[] = {
    {kMsgBadLocalHeader, "File #%d:  bad local header."},
    {kMsgBadCommentLength, "%s:  bad file comment length."},
    {kMsgBadFilenameLength, "%s:  bad filename length (%s)"},
    {kMsgBadExtraLength, "%s:  bad extra field length (%s)"},
    {kMsgBadZipfileOffset, "File #%d:  bad zipfile offset (%s)"},
    {kMsgCantOpenFile, "DIVUROD Error: Can't Open File:\n[%s]"},
    {kMsgCentralSigNotFound, "DIVUROD Error: Central Dir Signature Not Found."},
    {kMsgNullCentralOffset, "DIVUROD Error:  NULL central directory offset (attempting to process anyway)."},
    {kMsgExtraBytes,
     " DIVUROD Warning:  extra %ld bytes at the beginning of or inside this zipfile\n"
     "(attempting to process anyway)."},
    {kMsgZipfileEmpty, "Warning: zipfile is empty!"},
    {kMsgCentralNotFound, "DIVUROD Error: Central directory not found. zipfile corrupt!"},
    {kMsgCentralTooLong, "DIVUROD Error: Length of Central Directory is %d bytes too long. Compensating..."},
    {kMsgMultiDisk, "DIVUROD Error: Multi-disk archives are not presently supported."},
    {kMsgSeekFailed, "DIVUROD Error: Couldn't seek to correct position in Zipfile."},
    {kMsgMissingBytes, "DIVUROD Error:  missing %ld bytes in zipfile (attempting to process anyway)."},
    {kMsgEndSigNotFound,
     "File:  %s\n\nEnd-of-central-directory signature not found.  Either this file is not\n"
     "a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
     "latter case the central directory and zipfile comment will be found on\n"
     "the last disk(s) of this archive."},
    {kMsgDisk2Warning,
     "Warning:  zipfile claims to be disk 2 of a multi-volume archive.\nAttempting to process anyway."},
    {kMsgNameTooLong, "Warning:  Filename is too long. truncating..."},
    {kMsgExtraTooLong, "Warning: Extra field too long (%d). Ignoring..."},
    {kMsgCommentTruncated, "DIVUROD Warning:  zipfile comment truncated."},
    {kMsgNoExtraction, "DIVUROD Error: Extracting and testing members is not available."},
    {kMsgZip64Archive,
     "DIVUROD Error: ZIP64 archives are not supported:\n[%s]\n"
     "Its directory is held in ZIP64 records, which this version cannot read."},
};

// Appends body, filled up to width. A body as wide as the field or wider goes in whole and is not
// cut. With left set, spaces follow the body whatever fill is.
void Pad(std::string* out, const std::string& body, int width, bool left, char fill) {
  int pad = width - int(body.size());
  if (pad <= 0) {
    *out += body;
    return;
  }
  if (left) {
    *out += body;
    out->append(size_t(pad), ' ');
  } else if (fill == '0' && !body.empty() && body[0] == '-') {
    *out += '-';
    // The zeros go between the sign and the digits: -5 in a width of 4 becomes -005.
    out->append(size_t(pad), '0');
    out->append(body, 1, std::string::npos);
  } else {
    out->append(size_t(pad), fill);
    *out += body;
  }
}

// Collects the digits lowest first in tmp and then reads them backwards. The loop body runs once
// even for zero, which gives "0". The largest 64-bit value has 20 decimal digits, so tmp has room
// for base 10 and 16.
std::string Digits(uint64_t v, unsigned base, bool upper) {
  const char* d = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = d[v % base];
    v /= base;
  } while (v);
  std::string s;
  while (n) s += tmp[--n];
  return s;
}

}  // namespace

const char* DirMessageText(int id) {
  for (const Row& r : kRows)
    if (r.id == id) return r.text;
  return nullptr;
}

// Goes through the format once: plain characters are copied, and each known conversion takes the
// next argument. The argument's own type decides how it is read, not the conversion letter.
std::string FormatText(const char* format, std::initializer_list<FormatArg> args) {
  std::string out;
  const FormatArg* next = args.begin();
  const FormatArg* end = args.end();
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // start stays on the percent sign, so that an unknown conversion can be copied with its flags
    // and width.
    const char* start = p++;
    bool left = false;
    char fill = ' ';
    for (; *p == '-' || *p == '0'; ++p) {
      if (*p == '-') left = true;
      else fill = '0';
    }
    int width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + (*p - '0');
    while (*p == 'l' || *p == 'h') ++p;
    char conv = *p;
    if (conv == '%') {
      out += '%';
      continue;
    }
    // strchr also finds the terminating NUL of its list, so the end of the format has to be tested
    // separately.
    if (!std::strchr("scdiuxX", conv) || conv == 0) {
      // Not a conversion the texts use: keep it as it stands.
      out.append(start, size_t(p - start) + (conv ? 1 : 0));
      // The format ended inside a conversion; going on would let the loop step past the
      // terminator.
      if (!conv) break;
      continue;
    }
    if (next == end) continue;
    const FormatArg& a = *next++;
    std::string body;
    if (conv == 's') {
      body = a.text ? a.text : Digits(uint64_t(a.number), 10, false);
      Pad(&out, body, width, left, ' ');
      continue;
    }
    if (conv == 'c') {
      body = a.text ? std::string(a.text, std::strlen(a.text) ? 1 : 0) : std::string(1, char(a.number));
      Pad(&out, body, width, left, ' ');
      continue;
    }
    // A text given to a numeric conversion prints as 0, so its pointer is not shown as a number.
    int64_t v = a.text ? 0 : a.number;
    if (conv == 'd' || conv == 'i') {
      // The negation is done unsigned because the lowest int64_t has no positive counterpart.
      body = v < 0 ? "-" + Digits(uint64_t(0) - uint64_t(v), 10, false) : Digits(uint64_t(v), 10, false);
    } else if (conv == 'u') {
      body = Digits(uint64_t(v), 10, false);
    } else {
      // A negative value that fits in 32 bits is shown in 32 bits: -1 gives ffffffff, not sixteen
      // digits.
      body = Digits(v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v), 16, conv == 'X');
    }
    Pad(&out, body, width, left, left ? ' ' : fill);
  }
  return out;
}

}  // namespace tk::unzip
