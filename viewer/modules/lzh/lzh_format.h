// lzh_format.h -- LZH member headers (levels 0, 1 and 2) as PMLZH32 lists them, and the LHA command lines it builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/modules/common/byte_file.h"
#include "viewer/modules/common/unicode_names.h"

namespace tk::viewer::lzh {

constexpr unsigned kHeaderRead = 99;   // the listing's first read of each header
constexpr unsigned kSearchWindow = 500;
constexpr unsigned kSearchStep = 490;
constexpr unsigned kMaxFolder = 259;   // the entry's folder buffer holds 260 bytes
constexpr size_t kCommandField = 260;  // the record's command field
constexpr unsigned kMaxOptions = 48;
inline constexpr char kListFileName[] = "$PM$.$$$";

// PMLZH32's string ids.
enum LzhMessage : int {
  kMsgFolderMissing = 502,
  kMsgCaptionQuestion = 503,
  kMsgFileAsFolder = 504,
  kMsgCaptionError = 505,
  kMsgCannotCreateFolder = 506,
  kMsgMakingSfx = 507,   // "Making %s from %s."
  kMsgRunningLha = 508,  // "Running LHA on %s"
  kMsgNameRefused = 509,
};

struct LzhMember {
  char method[6] = {};  // the five-character id, such as -lh5-
  std::string name;     // OEM characters, as stored
  std::string folder;   // OEM characters, "\" between parts; empty when none
  std::u16string unicode_name;    // from a Unicode name header, when there is one
  std::u16string unicode_folder;  // from a Unicode folder header, "\" between parts
  uint64_t packed = 0;            // the packed data, extended headers not counted
  uint64_t data_offset = 0;
  uint32_t size = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint16_t crc = 0;     // 0 for a level-0 header without room for it
  int level = 0;
  bool is_folder = false;  // a -lhd- member: the folder itself
  bool is_link = false;    // a symbolic link ("name|target")
  // What the listing shows: files with packed data, never a folder or a link.
  bool Listed() const { return !is_folder && !is_link && packed > 0; }
};

// The offset of the first header of a self-extracting program: the first "-lh" minus 2, sought
// in windows of 500 bytes that overlap by 10; 0 when there is none.
uint64_t FindLzhStart(ByteFile& file);

// Whether a path's extension (after its last ".") is "EXE", without regard to case.
bool IsExePath(const std::string& path);

// OpenZipFile's walk from start: the members listed (see LzhMember::Listed), up to the first
// header that cannot be read.
uint32_t CountLzhMembers(ByteFile& file, uint64_t start);

// ReadDirectory's walk over headers of levels 0 to 3: lists up to count members into out. exe:
// the names of a self-extracting program carry their folder after a "\". Returns 0, or 17 when
// a header's name, folder or extended headers run past the header or the file, a folder is
// longer than its buffer, or the level is not one of the four.
int ListLzhMembers(ByteFile& file, uint64_t start, uint32_t count, bool exe, std::vector<LzhMember>* out);

// Every header from start as it stands, folders, links and empty members too: what an
// extraction of the whole archive meets. 0, or 17 at a header that cannot be read.
int ReadLzhHeaders(ByteFile& file, uint64_t start, std::vector<LzhMember>* out);

// --- The LHA command lines. LHA splits its command line at blanks and tabs; a double quote opens
// or closes a stretch that keeps them, and nothing escapes a quote. An argument holding a blank or
// a tab is quoted whole, so "C:\My Files\" stays one argument; one holding a quote has no form
// LHA reads: QuoteArg gives "" for it, and every command that would need it is refused ("").
std::string QuoteArg(const std::string& arg);

// A member as a command names it: folder "\" name, or the name alone when the folder is absent
// (empty, or its first byte a blank or a control character). LHA reads every name as a pattern, a
// leading "-", "/" or "@" as an option or a list, and an argument ending in "\" or ":" as its
// output folder, so a member is named only in a form LHA takes literally: "" (the member refused)
// when the name holds "*", "?", a quote, ":" or a control character, starts with "-", "/" or "@",
// or is no plain relative path (a "..", an empty part, a device name such as NUL). MemberArg
// quotes it as needed.
std::string MemberPattern(const std::string& folder, const std::string& name);
std::string MemberArg(const std::string& folder, const std::string& name);

struct ListName {
  std::string folder;
  std::string name;
};
// Whether LHA, given the pattern (a command's member or a list line, "/" read as "\"), takes the
// member: a pattern holding "\" is matched against its folder, "\" and name, any other against
// the name alone (so a name alone also takes members of that name in folders).
bool PatternTakes(const std::string& pattern, const ListName& member);
// Whether the patterns take no member of the listing but the chosen ones (false for no pattern):
// what every command naming members must know before it is sent.
bool TakesOnlyChosen(const std::vector<std::string>& patterns, const std::vector<ListName>& listing,
                     const std::vector<bool>& chosen);
// Whether every member of the listing is a plain relative path (no "..", drive, ":" or device
// name): what "*.*", which takes them all, needs.
bool AllMembersPlain(const std::vector<ListName>& listing);
// The members LHA meets in its own walk from start that the listing leaves out (empty files,
// folders, links), each as LHA matches it: folder and name, or a folder entry's path as its name.
// A command must not take one of them unasked, nor "*.*" when one is no plain path.
std::vector<ListName> UnlistedLzhNames(ByteFile& file, uint64_t start, bool exe);
// "@" and the list file's path, as one argument ("" when it has no form LHA reads).
std::string ListFileArg(const std::string& path);

// Each returns the command text, or "" when it would not fit the 260-byte command field or an
// argument has no form LHA reads. The output folder is always given, so that LHA never takes a
// member for it: ".\" for an empty folder (the current one), else with "\" appended.
// "e /p " options " " archive " " folder " " members (members already given as arguments).
std::string ExtractCommand(const std::string& options, const std::string& archive, const std::string& folder,
                           const std::string& members);
// ExtractIt's "e /p " archive " " folder " " member.
std::string ExtractItCommand(const std::string& archive, const std::string& folder, const std::string& member);
// "d /p " archive " " members.
std::string DeleteCommand(const std::string& archive, const std::string& members);
// " u " archive " " files (the caller's text, as given).
std::string RezipCommand(const std::string& archive, const std::string& files);
// "s /x2 " archive.
std::string SfxCommand(const std::string& archive);

// The tagged list file's lines: one per entry, folder "/" name or the name alone, each its
// MemberPattern. false (lines untouched) when a name has no such form: a list that left it out
// would do less than was asked, and one that kept it would do more.
bool TaggedListLines(const std::vector<ListName>& names, std::vector<std::string>* lines);
// The lines, each ended by "\r\n".
std::string TaggedListText(const std::vector<std::string>& lines);

// The self-extractor's name from the archive's file name: what follows the last "." becomes
// "EXE" (a name without "." gets ".EXE").
std::string SfxProgramName(const std::string& archive_name);

// The UTC DOS date and time of a Unix time (level-2 headers keep Unix times).
void UnixToDos(uint32_t unix_time, uint16_t* dos_date, uint16_t* dos_time);

}  // namespace tk::viewer::lzh
