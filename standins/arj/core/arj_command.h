// arj_command.h -- the ARJ command line as the manager writes it into "cmndargs": command,
// switches, archive, target folder, "!" list files and names; and the name rules around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arj {

// Exit codes, as DOS batch files test them.
constexpr int kExitOk = 0;
constexpr int kExitWarning = 1;   // something was skipped; the rest was done
constexpr int kExitFatal = 2;     // nothing changed
constexpr int kExitCrc = 3;       // a member failed its CRC check
constexpr int kExitCantOpen = 6;  // the archive or a file could not be opened or written
constexpr int kExitUsage = 7;     // a command line this program does not take

enum class StorePaths {
  kFull,      // the path as named, less drive and root
  kRelative,  // -e1: less the folder named in the file pattern
  kNone,      // -e: the base name alone
};

struct Command {
  char command = 0;  // upper-case letter: A M F U E X T L D J N C
  std::string archive;
  std::string target_dir;               // the first name ending in "\" behind the archive
  std::vector<std::string> list_files;  // "!name"
  std::vector<std::string> names;       // file patterns or member names
  std::vector<std::string> excludes;    // -x<spec>; "-x!list" puts its list here as "!list"
  bool yes = false;                     // -y
  bool overwrite = false;               // -jyo (or -jy with o among its letters)
  bool only_newer = false;              // -f on extraction
  bool recurse = false;                 // -r
  bool any_attributes = false;          // -a
  bool keep_backup = false;             // -k
  bool repair = false;                  // -jr
  bool self_extractor = false;          // -je
  bool multi_volume = false;            // -v...
  bool full_paths = false;              // -p, -p1: a name without a folder chooses root members only
  StorePaths paths = StorePaths::kFull;
  enum class ArchiveDate { kNow, kKeepOriginal, kNewestMember } archive_date = ArchiveDate::kNow;  // -s1 / -s
  bool has_password = false;            // -g...
  std::string password;
  bool archive_comment = false;         // -z[file]
  bool member_comments = false;         // -jz[file]
  std::string comment_file;
  std::string work_dir;                 // -w
  std::vector<std::string> accepted;    // switches taken and ignored (-m, -jm, -$, -p1, ...)
  std::vector<std::string> unknown;     // switches this program does not know
};

// Splits a command line at blanks (no quotes: DOS lines carry none) and reads it. The program
// name must already be gone. False with *error for an unknown command or a missing archive.
// The archive gets ".ARJ" when its name has no extension.
bool ParseCommand(const std::vector<std::string>& tokens, Command* out, std::string* error);
std::vector<std::string> SplitLine(const std::string& line);

// The lines of a list file: CR LF or LF alone, blanks around a name dropped, empty lines skipped.
std::vector<std::string> ListFileNames(const std::string& text);

// A member name as stored ("/" between folders) in the DOS form ("\").
std::string DosName(const std::string& stored);

// True when a member name may be written below the target folder: not empty, not absolute,
// no drive or ":" anywhere, no "." or ".." component.
bool SafeMemberPath(const std::string& dos_name);

// The name stored for a file found on disk at `path` (as named or found by recursion), given
// the folder part of the pattern it came from and the path rule. Never absolute, no
// drive, no "." or ".." components; empty when nothing is left.
std::string StoredName(const std::string& path, const std::string& spec_dir, StorePaths rule);

// Whether a member (its DOS name) is chosen by one pattern, "*" and "?" as in DOS. A pattern
// with a folder compares the whole name, one without the base name, in every folder. With
// full_paths (-p, -p1) a name without wildcards is the member's whole name, and a mask without
// a folder takes only members outside any folder.
bool MemberMatches(const std::string& dos_name, const std::string& spec, bool full_paths = false);

// DOS date << 16 | time, and back, for the listings and the newer-than tests.
uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second);

// Upper case, for name comparisons that DOS makes without regard to case.
std::string Upper(std::string s);

}  // namespace arj
