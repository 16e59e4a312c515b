// zip_command.h -- the zip engine's run options and the parse of its command text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk::zip {

enum class ZipAction : int32_t { kDelete = 0, kAdd = 1, kUpdate = 2, kFreshen = 3, kComment = 4 };

constexpr char kDefaultNoCompressSuffixes[] = ".z:.zip:.zoo:.arc:.lzh:.arj";
// The suffix list lives in a buffer of this size, its closing NUL included.
constexpr size_t kSuffixBufferSize = 1024;

// Codes of the parse, the engine's ZipErrorCode values.
constexpr int kParseBadSyntax = 16;
// String-table id of "VUDAV Error: No Temporary Directory Was Specified.".
constexpr int kNoTempDirStringId = 1018;

// The option state of one run. The upper-case flag of older builds had no setter and is gone.
struct ZipRunOptions {
  ZipAction action = ZipAction::kAdd;
  int32_t method = -1;  // -1 automatic (deflate unless the entry is stored), 0 store ("e0")
  int32_t level = 5;    // deflate level 0..9
  bool recurse = false;
  bool store_paths = false;
  bool move = false;
  bool keep_archive_time = false;   // k
  bool time_from_newest = false;    // o
  bool entry_comments = false;      // c, C
  bool archive_comment = false;     // z
  bool date_filter_given = false;   // a second -t is refused
  uint32_t date_filter = 0;         // DOS date (high half) and time; 0 = none
  bool include_hidden_system = true;
  bool status_window = true;        // cleared by "-q" anywhere in the text, and by q
  std::string no_compress_suffixes = kDefaultNoCompressSuffixes;
  std::string temp_directory;       // b; kept, though the temporary archive ignores it
  bool short_names = false;         // the caller's fourth argument
};

enum class ZipTextDialog { kHelp, kLicense };

// What the parse hands to the engine as it goes. The parse calls these in text order, with
// the options as they stand at that point of the text.
class ZipCommandSink {
 public:
  virtual ~ZipCommandSink() = default;
  // The archive named, in its stored form. 0 goes on; another code ends the run.
  virtual int OnArchive(const std::string& stored_name, const ZipRunOptions& options) = 0;
  // One file spec (a token or a list-file line). 0 goes on; another code ends the run.
  virtual int OnFileSpec(const std::string& spec, const ZipRunOptions& options) = 0;
  // Help or license asked for; the run ends with code 0 when this returns.
  virtual void OnTextDialog(ZipTextDialog which) = 0;
  // The whole text of a list file; false when it cannot be opened.
  virtual bool ReadListFile(const std::string& name, std::string* text) = 0;
  // One log line.
  virtual void Log(const std::string& line) = 0;
};

struct ZipParseResult {
  bool ended = false;       // the run is over: after help or license (code 0), or on an error
  int code = 0;             // the ZipErrorCode that ends the run, 0 otherwise
  std::string detail;       // the detail line of that error's report
  int detail_string_id = 0; // nonzero: the detail is this string-table text instead
  std::string archive;      // the archive's stored name, empty when none was given
  bool file_specs_given = false;  // a spec token followed the archive name (lists do not count)
};

// Parses a command text into *options (which the caller has reset) and drives the sink.
// Specs read from a list file before the archive is named are held back and handed over
// right after the archive, so that they are matched against the archive's entries.
ZipParseResult ParseZipCommand(const std::string& text, ZipRunOptions* options, ZipCommandSink* sink);

// The quiet rule: the two characters "-q" anywhere in the text, even inside a name.
bool HasQuietSwitch(const std::string& text);

// The archive's stored name: "\" become "/", ".zip" is added when the last part has no ".".
std::string AddZipExtension(const std::string& name);

// The date filter of -t from "mmddyy": 0 and the DOS value of that midnight, or 16 and the
// message ("date string must be mmddyy (6 chars.)", "invalid date entered for -t option").
int ParseDateFilter(const std::string& mmddyy, uint32_t* dos_value, std::string* message);

}  // namespace tk::zip
