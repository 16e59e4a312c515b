// unzip_command.cpp -- parsing the unzip engine's command text.
#include "engines/unzip/command/unzip_command.h"

#include "engines/common/core/cmdtext.h"

namespace tk {
namespace {

// Turns the command text into an UnzipCommand, token by token. The first token that is not an
// option names the archive; later ones are taken as an exact name, a list file, a directory or a
// file spec, in that order of tests. List files go through the same ParseText into the same
// command, so they can carry options too. Options act in the order given, and the defaults for
// missing specs are applied once, after the whole text has been parsed.
void ApplyOption(char letter, const std::string& token, UnzipCommand* cmd) {
  UnzipOptions& o = cmd->options;
  switch (letter) {
    case 'a': o.text_convert = 1; break;
    case 'c': o.to_status_line = 1; o.text_convert = 1; break;
    case 'd': o.junk_paths = 0; break;
    case 'f': o.freshen = 1; o.update = 1; break;
    case 'j': o.junk_paths = 1; break;
    case 'n': o.newer_only = 1; o.overwrite_all = 0; o.skip_all = 0; break;
    case 'o':
      ++o.overwrite_all;
      ++o.force_overwrite;
      o.skip_all = 0;
      o.newer_only = 0;
      break;
    // The 999 takes quiet past the "< 2" test in ExtractOrTestMember, so no progress lines are
    // shown or logged.
    case 'p': o.to_status_line = 1; o.quiet += 999; break;
    case 'q': ++o.quiet; break;
    case 't': o.test = 1; o.quiet = 0; break;
    case 'u': o.update = 1; break;
    case 'V': o.keep_version = 1; break;
    // The first -v gives 2 and a repeated one 3, so 1 does not occur.
    case 'v': o.list_level = o.list_level ? o.list_level + 1 : 2; break;
    case 'x': cmd->excludes += token.substr(1) + ","; break;
    case 'z': ++o.comment_only; break;
    default: break;  // b, e, s, U and unknown letters do nothing
  }
}

struct ListBudget {
  int files_read = 0;
};

UnzipParseResult ParseText(const std::string& text, const ListFileReader& read_list, int depth,
                           ListBudget* budget, UnzipCommand* cmd) {
  for (const std::string& token : SplitCommandTokens(text)) {
    if (token[0] == '-') {
      // Only the first letter counts: "-ab" acts as -a, and a lone "-" is ignored.
      if (token.size() > 1) ApplyOption(token[1], token, cmd);
      continue;
    }
    if (cmd->archive.empty()) {
      std::string path = UpperAscii(token);
      if (path.find('.') == std::string::npos) path += ".ZIP";
      // Tested after the extension is added: 258 characters without a "." become 262 and are
      // refused.
      if (path.size() >= kArchivePathSize) return UnzipParseResult::kTooLong;
      cmd->archive = path;
      continue;
    }
    std::string exact;
    if (ReadExactSpec(token, &exact)) {
      cmd->exact_names.push_back(exact);
      continue;
    }
    if (token[0] == '@') {
      std::string name = token.substr(1);
      if (name.size() >= kListNameSize) return UnzipParseResult::kTooLong;
      std::string list;
      bool allowed = depth < kMaxListDepth && budget->files_read < kMaxListFiles;
      // Counted before the read, so a list that cannot be opened uses up budget too.
      if (allowed) ++budget->files_read;
      if (!allowed || !read_list(name, &list)) {
        if (depth == 0) return UnzipParseResult::kListFileMissing;
        continue;  // a nested list that cannot be read is skipped
      }
      // A nested list's own outcome is ignored, but an overlong name still refuses the call.
      if (ParseText(list, read_list, depth + 1, budget, cmd) == UnzipParseResult::kTooLong)
        return UnzipParseResult::kTooLong;
      continue;
    }
    if (token.back() == '\\') {
      // A root keeps its backslash: "C:" alone would be drive C's current directory, and "" none.
      std::string dir = token.substr(0, token.size() - 1);
      if (dir.empty() || dir.back() == ':') dir = token;
      if (dir.size() >= kDirectorySize) return UnzipParseResult::kTooLong;
      cmd->directory = dir;
      cmd->has_directory = true;
      continue;
    }
    size_t end = token.find_last_not_of(' ');
    if (end == std::string::npos) continue;
    // Selected splits at commas, so a token "a,b" ends up as two specs.
    cmd->file_specs += token.substr(0, end + 1) + ",";
  }
  return UnzipParseResult::kOk;
}

}  // namespace

// After a failure cmd keeps whatever was parsed up to that point.
UnzipParseResult ParseUnzipCommand(const std::string& text, const ListFileReader& read_list,
                                   UnzipCommand* cmd) {
  ListBudget budget;
  UnzipParseResult r = ParseText(text, read_list, 0, &budget, cmd);
  if (r != UnzipParseResult::kOk) return r;
  if (cmd->file_specs.empty() && cmd->exact_names.empty()) {
    if (!cmd->excludes.empty())
      cmd->file_specs = "*.*,";
    else
      cmd->options.process_all = 1;
  }
  return r;
}

// -c sets text_convert and -f sets update, so "-c -t" and "-f -v" are refused as well.
bool IsForbiddenUnzipCombination(const UnzipOptions& o) {
  return (o.text_convert && (o.test || o.list_level)) ||
         (o.to_status_line && (o.test || o.update || o.list_level)) ||
         (o.test && (o.update || o.list_level)) || (o.update && o.list_level) ||
         (o.freshen && o.newer_only);
}

}  // namespace tk
