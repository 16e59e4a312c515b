// link_core.h -- the link library's portable rules: archive type detection, the module error
// texts, the selection's file list, the PIF fields, Program Manager commands, check-out items,
// Send To parameters and the rewritten scan report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/link/dynazip_records.h"
#include "viewer/link/host_record.h"

namespace tk::viewer::link {

// DetectArchiveType reads this many bytes of the file's start.
constexpr size_t kProbeSize = 416;

// The ArchiveType of a file from its path's extension and its first bytes (up to kProbeSize;
// a shorter file gives fewer, the rest counts as zeros).
uint32_t DetectArchiveType(const std::string& path, const uint8_t* head, size_t size);

// The module file for a type ("PMZIP32.DLL", ...); empty for a type without one.
const char* ModuleFileFor(uint32_t type);

// The text of a ModuleError; empty for 0 and for codes the table has no text for.
const char* ModuleErrorText(uint32_t code);

// The capacity the host's array needs before ReadDirectory: grown by 1,000 entries when the
// count reaches the capacity minus 5, and further until the count fits. 0 when the count is more
// than the 16-bit capacity field can hold.
uint32_t GrownCapacity(uint32_t capacity, uint32_t count);

// One entry of the host's array as the selection rules see it.
struct HostEntry {
  std::string name;
  std::string folder;
  uint32_t mark = 0;
  uint32_t encrypted = 0;
};

// The entries a selection takes: every one (258); the tagged ones, marked 200 (117), or the
// highlighted one when none is tagged; the highlighted one (118 or anything else).
std::vector<size_t> SelectedEntries(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted);

// Whether a password must be asked: an encrypted entry among the selection.
bool IsPasswordNeeded(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted);

struct FileList {
  std::string text;             // "*.*", or the quoted names separated by single blanks
  std::vector<size_t> listed;   // the entries named
  size_t refused = 0;           // names left out because they would change the list
};
// What an extraction will write of each listed entry, and so must be a path inside the folder
// (no "..", no device name such as NUL): nothing (a deletion), the name alone, or folder and name.
enum class Written { kNothing, kNames, kPaths };
// The file list for DynaZip. An empty text means nothing may be asked for: a list that lost all
// its names must not become a request for the whole archive. For an extraction an entry that
// would be written outside the folder or into a device is refused; when one of the whole archive
// is, the others are listed by name in place of "*.*".
FileList BuildFileList(const std::vector<HostEntry>& entries, uint32_t selection, uint32_t highlighted,
                       Written written = Written::kNothing);

// One member of a ZIP archive's central directory: its stored name, CRC and length.
struct ZipMemberSum {
  std::string name;
  uint32_t crc = 0;
  uint32_t size = 0;
};
// The members of the archive's central directory; false when no sound directory is found, or
// when ZIP64's records describe it.
bool ZipCentralSums(const std::vector<uint8_t>& archive, std::vector<ZipMemberSum>* out);

// The file a listed entry is extracted to: the destination, "\", and the stored folder (when
// folders are made) and name, with "/" turned to "\".
std::string ExtractedPath(const std::string& destination, const HostEntry& e, bool folders);

// The listed entries a move may delete from the archive: those whose file this extraction began
// (begun: the full paths the status callback named, compared without regard to case) and that
// now hold the member's length and CRC by the central directory (one member of that stored
// name only). sum reads a file's length and CRC, false when it cannot. An older file that was
// kept, or one that a later member of the same name overwrote, keeps its member.
std::vector<size_t> MovableEntries(const std::vector<HostEntry>& entries, const std::vector<size_t>& listed,
                                   const std::vector<ZipMemberSum>& sums, const std::string& destination,
                                   bool folders, const std::vector<std::string>& begun,
                                   const std::function<bool(const std::string&, uint32_t*, uint32_t*)>& sum);

// The file list naming exactly these entries (quoted), for DynaZip's delete.
std::string QuotedList(const std::vector<HostEntry>& entries, const std::vector<size_t>& which);

// The destination folder of KVExtract: temppath, "\" when missing, and the mode's folder.
std::string ExtractFolder(const std::string& temppath, uint32_t mode);

// --- The program information file.
constexpr size_t kPifTitleOffset = 2;
constexpr size_t kPifTitleField = 30;
constexpr size_t kPifProgramOffset = 36;
constexpr size_t kPifProgramField = 63;
constexpr size_t kPifFlagOffset = 99;
constexpr size_t kPifCopySize = 1200;
// Writes the title, the program's path and the flag byte into a working copy (grown to hold the
// fields when shorter). false, the copy untouched, when the title or the path does not fit its
// field: a cut path would start another program.
bool PatchPif(std::vector<uint8_t>* pif, const std::string& title, const std::string& program, uint8_t flag);

// --- Program Manager.
// "[creategroup( %s,%d )]"; false when the name holds a character that ends or splits the command.
bool CreateGroupCommand(const std::string& group, int show, std::string* out);
// "[AddItem(\"%s\", \"%s\" )]"; false when the path or name would end its quotes or the command.
bool AddItemCommand(const std::string& path, const std::string& name, std::string* out);
extern const char kDeleteCheckOutGroup[];  // "[deletegroup(LB CheckOut)]"
extern const char kCheckOutGroup[];        // "LB CheckOut"
// Whether a Program Manager reply names the check-out group: longer than 11 characters, and
// characters 2 to 12 (after the opening quote) are "LB CheckOut".
bool NamesCheckOutGroup(const std::string& reply);
// Whether a checked-out file gets an item: not when the part after its first "." is DLL or BIN,
// nor when the name is no plain name (IsPlainName), since then no file of it is in the folder.
bool GetsCheckOutItem(const std::string& name);

// Whether every entry's folder and name make a plain path (IsPlainPath): what an outside program
// told to take every member may be left to write.
bool AllPlainMembers(const std::vector<HostEntry>& entries);

// The parameters of a Send To program: the work folder's short form, "\" and the name, quoted
// when it holds a blank. false when the name holds a double quote or is no plain name.
bool SendToParameters(const std::string& short_work_folder, const std::string& name, std::string* out);

// The LHA command line of an LZH check-out. The DOS program splits its arguments at blanks and
// cannot take quotes: false when the archive or the folder holds a blank or a control character
// (the caller passes their short forms), since either would then name other files or folders.
bool LhaCheckOutCommand(const std::string& windows_folder, const std::string& archive,
                        const std::string& checkout_folder, std::string* out);

// The scan report "IMS.REP" rewritten into the columns of the "Scanning" dialog. false when
// "Integrity" does not occur.
bool ReformatScanReport(const std::string& report, std::string* out);

}  // namespace tk::viewer::link
