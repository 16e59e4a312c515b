// unzip_command.h -- the unzip engine's options and the parse of its command text.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tk {

// The option state of one unzip call; every field starts at zero but junk_paths.
struct UnzipOptions {
  int text_convert = 0;
  int to_status_line = 0;
  int junk_paths = 1;
  int freshen = 0;
  int update = 0;
  int newer_only = 0;
  int overwrite_all = 0;
  int force_overwrite = 0;
  int skip_all = 0;
  int quiet = 0;
  int test = 0;
  int list_level = 0;
  int comment_only = 0;
  int keep_version = 0;
  int process_all = 0;
};

// Buffer sizes of the call: a longer archive path or directory is refused, not cut.
constexpr size_t kArchivePathSize = 262;
constexpr size_t kDirectorySize = 256;
constexpr size_t kListNameSize = 262;
// "@" files may name "@" files; a list that names itself must not recurse forever.
constexpr int kMaxListDepth = 16;
// Nor may lists that name each other several times multiply without end: one call reads
// at most this many list files.
constexpr int kMaxListFiles = 256;

struct UnzipCommand {
  UnzipOptions options;
  std::string archive;          // upper-cased, ".ZIP" added when it holds no "."
  bool has_directory = false;
  std::string directory;        // the extraction directory, its one trailing "\" removed
  std::string file_specs;       // "SPEC,SPEC," in the order given
  std::vector<std::string> exact_names;  // the stored names of the exact specs ("NAME")
  std::string excludes;         // "xSPEC," for each -x token; nothing consults it
};

enum class UnzipParseResult {
  kOk,
  kListFileMissing,  // a top-level "@" file cannot be opened
  kTooLong,          // an archive path, directory or list name longer than its buffer
};

// Reads a whole list file; false when it cannot be opened.
using ListFileReader = std::function<bool(const std::string& name, std::string* text)>;

// Parses an unzip command text into cmd (which starts from the defaults). After a
// successful parse the file-spec defaults are applied: "*.*" when only -x was given,
// else process_all when no spec was given. An exact spec ("NAME") is taken whole, commas,
// wildcards, a leading "-" or "@" and a trailing "\" included.
UnzipParseResult ParseUnzipCommand(const std::string& text, const ListFileReader& read_list,
                                   UnzipCommand* cmd);

// True when the options hold a combination the engine refuses (result 1043).
bool IsForbiddenUnzipCombination(const UnzipOptions& o);

}  // namespace tk
