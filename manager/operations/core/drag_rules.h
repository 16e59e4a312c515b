// drag_rules.h -- the commands of the drag operations (adding and moving files into an archive,
// extracting members onto a directory or drive, transfers between archives) and the check that
// lets a move delete its source: what an archive really holds, member by member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/command_rules.h"
#include "manager/windows/core/archive_input.h"

namespace mgr {

// ---- Adding by drag. A move is built as an add: the back end never deletes anything itself.
// The manager deletes a moved file only once the written archive holds it (SafelyHeld below),
// so a failing or damaged add keeps every source.
struct DragAdd {
  bool transfer = false;     // the files lie in the work directory (the second half of a transfer)
  bool outside = false;      // use_pkzip or multi_volume_support (ZIP only)
  const std::string* password = nullptr;  // given: PKZIP " -s" / ARJ " -g"
};
// "-a" and the switch block, then the archive and the list: the zip engine's text, or the
// PKZIP line (with a password or outside) through the runner.
BuiltCommand DragAddZip(const CommandContext& c, const std::string& archive, const DragAdd& a);
// "ARJ A" with its switches and the "!" list, always through the runner.
BuiltCommand DragAddArj(const CommandContext& c, const std::string& archive, const DragAdd& a);
// The ZIP add needs the password dialog: the password switch, or encrypted members already in
// the target archive.
bool DragAddNeedsPassword(uint32_t flags, bool target_has_encrypted);

// The list-file lines of a transfer's add, from the names the extraction listed: ZIP gets the
// work directory and the last path component, ARJ the last component alone (it runs in the
// work directory). Both read list lines as names, so none is altered: a wildcard put in for an
// awkward first character could take in another file of the work directory.
std::vector<std::string> TransferAddNames(const std::vector<std::string>& extracted, const std::string& work_dir,
                                          bool zip);
// The last path component of a name ("\" or "/").

// ---- Extracting by drag.
struct DragExtract {
  bool target_window = false;  // dropped on a list of an archive window (not a drive button, not a transfer)
  bool outside = false;        // ZIP: use_pkzip or multi_volume_support
  const std::string* password = nullptr;
};
// extract_with_password, or encrypted members in the source archive.
bool DragExtractNeedsPassword(uint32_t flags, bool source_has_encrypted);
// The unzip engine's text, or the PKUNZIP line.
BuiltCommand DragExtractZip(const CommandContext& c, const std::string& archive, const DragExtract& e);
// "ARJ X" / "ARJ E" with the "!" list and its switches.
BuiltCommand DragExtractArj(const CommandContext& c, const std::string& archive, const DragExtract& e);
// Where an extracted member lands below the extraction directory: its stored path when folders
// are restored, else its last component.
std::string ExtractedPath(const std::string& member, bool folders_restored);
// The folders are restored: a list of an archive window and restore_subdirs.
bool DragExtractKeepsFolders(uint32_t flags, bool target_window);

// ---- What an archive holds. Each member with its stored name ("\" for "/"), its CRC-32 and
// length from the directory, and whether its data was read back and matched that CRC.
struct HeldMember {
  std::string name;
  uint32_t crc = 0;
  uint32_t size = 0;
  bool encrypted = false;  // its data cannot be read back: only the directory counts
  bool tested = false;     // data decoded and its CRC matched (stored or deflated members)
  bool damaged = false;    // data read back and found wrong, or not readable at all
};
// The members of a ZIP archive by its central directory; with test_data each member's data is
// decoded (stored, deflated) and its CRC compared. False when no directory could be read.
bool ReadZipMembers(ArchiveInput& in, bool test_data, std::vector<HeldMember>* out);
// The same for an ARJ archive by its headers; stored members are read back.
bool ReadArjMembers(ArchiveInput& in, bool test_data, std::vector<HeldMember>* out);

// True when the archive holds a sound member stored under one of names, its whole path compared
// (no regard to case, "/" as "\\"), with this CRC and length: an identical file in another
// folder proves nothing. A damaged member never counts; one whose data could not be tested
// (encrypted, or a method the check does not decode) counts by its directory entry.
bool SafelyHeld(const std::vector<HeldMember>& members, const std::vector<std::string>& names, uint32_t crc,
                uint32_t size);
// The name a file added by drag is stored under: with paths stored, its path below from_dir
// (relative paths) or its path without drive and root (full paths); its base name otherwise.
enum class StoredPaths { kNone, kRelative, kFull };
std::string DraggedStoredName(const std::string& path, const std::string& from_dir, StoredPaths paths);
// The member of this stored name (no regard to case, "/" as "\"), or null.
const HeldMember* FindMember(const std::vector<HeldMember>& members, const std::string& name);

}  // namespace mgr
