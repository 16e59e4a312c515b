// command_rules.h -- how an archive operation's command is made: the back end, the engine text
// with its "|" tokens, the DOS line for PKZIP, PKUNZIP and ARJ, the quiet and background
// conditions, and the list file of selected names. Plain strings in, plain strings out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgr {

// What every command reads of the settings. For a DOS line the caller passes the short 8.3
// forms of the directories (DOS splits its arguments at blanks).
struct CommandContext {
  uint32_t flags = 0;          // SwitchFlags
  bool view_progress = false;  // ViewArchiveProgress
  bool pkzip_is_old = false;   // PkzipIsOld
  std::string program_dir;     // without a trailing "\"
  std::string work_dir;        // without a trailing "\"
};

enum class Backend { kUnzipEngine, kZipEngine, kRunner };

struct BuiltCommand {
  Backend backend = Backend::kRunner;
  std::string text;           // engine text, or the DOS line for "cmndargs"
  std::string runner_switch;  // "", " -T" or " -V"
  bool background = false;    // " -B", runner minimised
};

// The PKUNZIP or PKZIP in the program directory takes over from the engines.
bool ZipUsesOutsideProgram(uint32_t flags);

enum class QuietRule { kOverwriteAndSingleVolume, kSingleVolume, kProgressOnly, kNever };
// Engine without its status window, or the runner minimised.
bool QuietFor(QuietRule rule, bool view_progress, uint32_t flags);

// The PKWARE 2.x group as separate tokens: " -)", " -3", " -+", " --".
std::vector<std::string> Pkware2Group(uint32_t flags);

// PKZIP 2.x's add switches as tokens, in their order: the compression (" -ex", " -en" or
// " -es", then " -e0"), " -&" for volumes, " -$" (only with_volume_label), " -)", " -=", " -~",
// " -3", then always " -+" and " --", and " -(" for slow memory copies.
std::vector<std::string> Pkzip2AddSwitches(uint32_t flags, bool with_volume_label);

// "<work>\tk5files".
std::string ListFilePath(const std::string& work_dir);

// A member's or a path's name behind its last "\" or "/"; the whole of it when there is none.
std::string MemberBaseName(const std::string& name);

// ---- Naming the chosen members to the program that acts on them. Each reads a name its own way.
enum class NameReader {
  // Both engines: a quoted name is the one stored member of that full name. The unzip engine
  // also splits its text at "|" and line breaks, so a name holding one cannot be given.
  kEngine,
  // PKZIP, PKUNZIP, and ARJ without -p: a DOS pattern ("*", "?"; "/" read as "\"; letter case
  // ignored; blanks around a list line dropped). One with a folder is matched against the whole
  // stored name, one without against the name behind the member's last folder, in every folder.
  kDos,
  // ARJ with -p or -p1: the same patterns matched against the whole stored name; a name without
  // wildcards is that one member, a pattern without a folder takes members outside any folder.
  kArjFullPaths,
};
// The form a stored name is given in: a list-file line, or as_argument one argument of a DOS
// line (which splits at blanks). A leading "-" or "@" (and on a line "!") would read as a
// switch or a list, and a blank of an argument would split it: each becomes "?", which still
// matches the member itself.
std::string MemberForm(NameReader reader, const std::string& stored, bool as_argument = false);
// Whether the reader, given the form, takes the stored member.
bool FormTakes(NameReader reader, const std::string& form, const std::string& stored);

// What the chosen members' forms select in an archive.
struct MemberChoice {
  std::vector<std::string> forms;    // one for each chosen member, in order
  std::vector<std::string> others;   // members not chosen that the forms take as well
  std::vector<std::string> unnamed;  // chosen members that their own form does not take
  std::vector<std::string> absent;   // chosen members the archive does not hold (any longer)
  size_t taken = 0;                  // file members of the archive the forms take
  size_t files = 0;                  // file members of the archive (folder entries left out)
  bool Exact() const { return others.empty() && unnamed.empty() && absent.empty(); }
  bool TakesEveryFile() const { return files > 0 && taken == files; }
};
// members: every stored name of the archive; chosen: the stored names picked. Folder entries
// (a name ending in "/" or "\") are named only to the engines.
MemberChoice ChooseMembers(NameReader reader, const std::vector<std::string>& members,
                           const std::vector<std::string>& chosen, bool as_argument = false);
// The stored name a member line stands for: its long-name field, whatever the lists show.
// False for a comment line ">", and for a folder entry unless with_folders.
bool LineMemberName(const std::string& line, bool with_folders, std::string* name);
// The text of a list file: each name and CR LF.
std::string ListFileText(const std::vector<std::string>& names);
// WriteSelectionListFile's name: folders "[FOO]" become "FOO\*.*", drives and the parent
// entry are left out; with full paths stored the directory comes first.
bool SelectionListName(const std::string& line, bool directory_list, bool short_names, bool store_full_paths,
                       const std::string& current_directory, std::string* name);

// ---- A password as a DOS line carries it after -s / -g: one argument, so no blank, quote,
// control character or redirection. Refused rather than quoted: PKZIP and ARJ take no quotes.
bool PasswordFitsDosLine(const std::string& password);

// ---- The runner's first wait, before the manager first looks whether it has ended: the drive
// scan's is shorter.
constexpr unsigned long kRunnerFirstWaitMs = 1000;
constexpr unsigned long kDriveScanFirstWaitMs = 500;
// After an engine run, the add of dropped files waits as long before it rereads the archive.
constexpr unsigned long kEngineAddSettleMs = 1000;

// ---- The runner's command line: runner, " ", work directory, then " -T"/" -V", then " -B".
std::string RunnerLine(const std::string& runner, const std::string& work_dir, const std::string& runner_switch,
                       bool background);

// ---- Extracting selected members.
bool ExtractNeedsPassword(uint32_t flags, bool has_encrypted);
// ZIP: the engine unless outside or a password is given; PKUNZIP with " -s" otherwise.
BuiltCommand ExtractZipMembers(const CommandContext& c, const std::string& archive, bool outside,
                               const std::string* password);
// ARJ: " X " or " E ", the switches, the password, the "!" list.
BuiltCommand ExtractArjMembers(const CommandContext& c, const std::string& archive, const std::string* password);

// Whole archives from the directory list: every member (" *.*"); ARJ gets no list.
BuiltCommand ExtractZipArchive(const CommandContext& c, const std::string& archive, bool outside,
                               const std::string* password);
BuiltCommand ExtractArjArchive(const CommandContext& c, const std::string& archive, const std::string* password);

// ---- Testing: the window's archive (from_directory_list false) or a file of the directory
// list. A password only reaches PKUNZIP and ARJ.
BuiltCommand TestZip(const CommandContext& c, const std::string& path, bool from_directory_list, bool outside,
                     const std::string* password);
BuiltCommand TestArj(const CommandContext& c, const std::string& path, const std::string* password);
// The Express test of a picked archive: the engine's "-t| <path>", PKUNZIP as above, and an
// ARJ test that carries the add-style switches.
BuiltCommand ExpressTestZip(const CommandContext& c, const std::string& path, bool outside, const std::string* password);
BuiltCommand ExpressTestArj(const CommandContext& c, const std::string& path, const std::string* password);

// ---- Deleting members named in the list file.
bool DeleteNeedsPassword(uint32_t flags, bool has_encrypted);
BuiltCommand DeleteZipMembers(const CommandContext& c, const std::string& archive, bool outside,
                              const std::string* password);
BuiltCommand DeleteArjMembers(const CommandContext& c, const std::string& archive, const std::string* password);

// ---- Adding the files named in the list file (dropped files, and adds by drag).
BuiltCommand AddZipFiles(const CommandContext& c, const std::string& archive, bool outside,
                         const std::string* password);
BuiltCommand AddArjFiles(const CommandContext& c, const std::string& archive, const std::string* password);
// ARJ stores paths from the drive root when store_pathnames is Full.
bool ArjAddRunsFromRoot(uint32_t flags);
// The switches ARJ's A, F and U take from the settings, " -a" through " -w<work>\" and
// " -g<password>". relative_e1: relative paths stored give " -e1" (else nothing, as full ones).
std::string ArjAddSwitches(const CommandContext& c, bool relative_e1, const std::string* password);
// ARJ's date switch: " -s1" keeps the archive's date, " -s" gives it the newest member's; ""
// for neither or both.
std::string ArjDateSwitch(uint32_t flags);
// The packing method: -m1 -jm, -m2 or -m3 by the compression switches, and -m4 for none.
std::string ArjMethodSwitches(uint32_t flags);

// The folder of a path (up to its last "\"; "C:\" for a root file); empty for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace mgr
