// zip_command.cpp -- parsing the zip engine's command text.
#include "engines/zip/command/zip_command.h"

#include <cstdlib>
#include <vector>

#include "engines/common/core/cmdtext.h"
#include "engines/zip/command/dos_time.h"

namespace tk::zip {
namespace {

// A two-character piece of -t read as a decimal number; text that is no number reads as 0.
int DatePiece(const std::string& s, size_t at) {
  // The caller has already checked for six characters, which keeps substr in range. atoi stops at
  // the first character that is not a digit, so "07" gives 7 and "1x" gives 1.
  std::string piece = s.substr(at, 2);
  return std::atoi(piece.c_str());
}

// List-file lines: CR and LF end a line like "|"; blanks, tabs and "|" in front of a line
// are skipped, trailing blanks kept.
std::vector<std::string> SplitListLines(const std::string& text) { return SplitCommandTokens(text, " \t"); }

// One pass over one command text. The result, the archive flag and the held specs live in the
// object, so a Parser serves a single Run; the options are held by reference and change as tokens
// are met.
class Parser {
 public:
  Parser(ZipRunOptions* options, ZipCommandSink* sink) : o_(*options), sink_(sink) {}

  ZipParseResult Run(const std::string& text) {
    // Tokens act strictly in text order: an option reaches only the sink calls that come after it,
    // since o_ is handed over as it stands at that moment.
    for (const std::string& token : SplitCommandTokens(text)) {
      if (token[0] == '-') {
        // A lone "-" has no letter and is passed over.
        if (token.size() > 1) Option(token[1], token.substr(2));
      } else if (token[0] == '@') {
        ListFile(token.substr(1));
      } else if (!named_) {
        Archive(token);
      } else {
        // Set here and not in Spec, because lines from list files also go through Spec and must
        // not count.
        r_.file_specs_given = true;
        Spec(token);
      }
      // The first thing that ends the run wins: nothing after it is parsed, so its code and detail
      // are not overwritten.
      if (r_.ended) return r_;
    }
    // No archive was named: the held specs still count.
    FlushHeld();
    return r_;
  }

 private:
  // Only records the outcome; callers must return at once themselves. A nonzero detail_string_id
  // takes the place of the detail text.
  void Fail(int code, const std::string& detail, int detail_string_id = 0) {
    r_.ended = true;
    r_.code = code;
    r_.detail = detail;
    r_.detail_string_id = detail_string_id;
  }

  void Archive(const std::string& token) {
    // From here on Spec passes names straight to the sink instead of holding them.
    named_ = true;
    r_.archive = AddZipExtension(token);
    int code = sink_->OnArchive(r_.archive, o_);
    if (code) {
      // The detail shows the stored name, with slashes turned and extension added, not the token
      // as typed. Held specs are dropped on this path.
      Fail(code, r_.archive);
      return;
    }
    FlushHeld();
  }

  void Spec(const std::string& spec) {
    if (!named_) {
      held_.push_back(spec);
      return;
    }
    int code = sink_->OnFileSpec(spec, o_);
    if (code) Fail(code, spec);
  }

  void FlushHeld() {
    std::vector<std::string> held;
    // Emptying held_ first means that the second flush, at the end of Run, finds nothing to repeat
    // after Archive has flushed.
    held.swap(held_);
    for (const std::string& spec : held) {
      // Calls the sink directly rather than through Spec, which would put the specs back on hold
      // when no archive was named.
      int code = sink_->OnFileSpec(spec, o_);
      if (code) {
        Fail(code, spec);
        return;
      }
    }
  }

  void ListFile(const std::string& name) {
    // "@" or "-@" without a name is ignored, with no log line.
    if (name.empty()) return;
    std::string text;
    if (!sink_->ReadListFile(name, &text)) {
      // A missing list is only logged; parsing goes on with the next token.
      sink_->Log("List file not found.");
      return;
    }
    // Lines of a list file are always specs, never options or the archive.
    for (const std::string& line : SplitListLines(text)) {
      Spec(line);
      if (r_.ended) return;
    }
  }

  // kAdd, the default, doubles as "no action chosen yet". So "-a -d" passes, while "-d -u" and
  // even "-d -d" are refused.
  void SingleAction(ZipAction action) {
    if (o_.action != ZipAction::kAdd) {
      Fail(kParseBadSyntax, "specify just one action");
      return;
    }
    o_.action = action;
  }

  void Option(char letter, const std::string& arg) {
    switch (letter) {
      case '?':
      case 'H':
      case 'h':
        sink_->OnTextDialog(ZipTextDialog::kHelp);
        r_.ended = true;
        break;
      case 'l':
        sink_->OnTextDialog(ZipTextDialog::kLicense);
        r_.ended = true;
        break;
      case '@': ListFile(arg); break;
      case 'a':
        // "-a+" leaves the action as it is; other forms set it back to kAdd, after which another
        // action letter is accepted again.
        if (arg.empty() || arg[0] != '+') o_.action = ZipAction::kAdd;
        break;
      case 'c':
      case 'C':
        // Assigned without the SingleAction check: "-d -c" ends as kComment, but "-c -d" is
        // refused.
        o_.action = ZipAction::kComment;
        o_.entry_comments = true;
        break;
      case 'd': SingleAction(ZipAction::kDelete); break;
      case 'f': SingleAction(ZipAction::kFreshen); break;
      case 'u': SingleAction(ZipAction::kUpdate); break;
      case 'z': o_.archive_comment = true; break;
      case 'e': Speed(arg.empty() ? '\0' : arg[0]); break;
      case 'b':
        if (arg.empty()) {
          // The detail text stays empty because the message comes from the string table.
          Fail(kParseBadSyntax, "", kNoTempDirStringId);
          return;
        }
        o_.temp_directory = arg;
        break;
      case 'j': o_.store_paths = false; break;
      case 'p':
      case 'P': o_.store_paths = true; break;
      case 'k': o_.keep_archive_time = true; break;
      case 'o': o_.time_from_newest = true; break;
      case 'm': o_.move = true; break;
      case 'n':
        if (arg.empty()) break;
        // The list must fit its 1,024-byte buffer; a longer one is refused, not cut.
        if (o_.no_compress_suffixes.size() + 1 + arg.size() >= kSuffixBufferSize) {
          Fail(kParseBadSyntax, "no-compress suffix list too long for -n");
          return;
        }
        o_.no_compress_suffixes += ":" + arg;
        break;
      case 'q': o_.status_window = false; break;
      case 'r': o_.recurse = true; break;
      case 't': {
        if (o_.date_filter_given) {
          Fail(kParseBadSyntax, "can only have one -t");
          return;
        }
        o_.date_filter_given = true;
        std::string message;
        // ParseDateFilter writes the filter only on success, so a refused date leaves date_filter
        // untouched.
        if (ParseDateFilter(arg, &o_.date_filter, &message)) Fail(kParseBadSyntax, message);
        break;
      }
      case 'w': o_.include_hidden_system = true; break;
      default: break;  // other letters mean nothing to this engine
    }
  }

  // Only '0' touches the method; the letters set the level alone.
  void Speed(char c) {
    switch (c) {
      case '0':
        o_.method = 0;
        o_.level = 0;
        break;
      case 's': o_.level = 1; break;
      case 'f': o_.level = 2; break;
      case 'n': o_.level = 4; break;
      case 'x': o_.level = 6; break;
      default:
        sink_->Log("Compression speed not recognized.");
        sink_->Log("Assuming default compression speed.");
        break;
    }
  }

  ZipRunOptions& o_;
  ZipCommandSink* sink_;
  ZipParseResult r_;
  bool named_ = false;
  std::vector<std::string> held_;
};

}  // namespace

ZipParseResult ParseZipCommand(const std::string& text, ZipRunOptions* options, ZipCommandSink* sink) {
  return Parser(options, sink).Run(text);
}

bool HasQuietSwitch(const std::string& text) { return text.find("-q") != std::string::npos; }

std::string AddZipExtension(const std::string& name) {
  std::string stored = name;
  for (char& c : stored)
    if (c == '\\') c = '/';
  size_t slash = stored.find_last_of('/');
  // The search for "." starts behind the last slash, so a dot in a directory name does not count:
  // "a.b\data" becomes "a.b/data.zip", while "data.old" keeps its name.
  size_t last = slash == std::string::npos ? 0 : slash + 1;
  if (stored.find('.', last) == std::string::npos) stored += ".zip";
  return stored;
}

int ParseDateFilter(const std::string& mmddyy, uint32_t* dos_value, std::string* message) {
  if (mmddyy.size() != 6) {
    *message = "date string must be mmddyy (6 chars.)";
    return kParseBadSyntax;
  }
  int month = DatePiece(mmddyy, 0), day = DatePiece(mmddyy, 2), year = DatePiece(mmddyy, 4);
  // Pieces that are no number read as 0 and fail here as month or day. The day is not matched to
  // the month, so "023103" passes.
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    *message = "invalid date entered for -t option";
    return kParseBadSyntax;
  }
  // Two-digit years pivot at 80: "79" is 2079 and "80" is 1980. The result therefore stays inside
  // the DOS range and MakeDosDateTime never has to clamp it.
  year += year < 80 ? 2000 : 1900;
  *dos_value = MakeDosDateTime(year, month, day, 0, 0, 0);
  return 0;
}

}  // namespace tk::zip
