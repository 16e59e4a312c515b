// express_rules.h -- the Express mode's rules: the kind an archive name gives, the path of a new
// archive, the list-file names, the commands of the Express add, extract and delete, and the
// check that a moved file is whole in the archive before it is deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/command_rules.h"
#include "manager/operations/core/drag_rules.h"

namespace mgr {

// ---- Archive kinds by name. kExe is a ZIP archive only when one begins in the file.
enum class ExpressKind { kNone, kZip, kArj, kExe };
ExpressKind ExpressKindOfName(const std::string& path);
// The ZIP or ARJ kind of a name whose .EXE was looked into (exe_holds_zip); kNone refuses it.
ExpressKind ExpressArchiveKind(const std::string& path, bool exe_holds_zip);
// "*.A??": the names ExtractPart lists with the ARJ reader (volumes "X.A01" too).
bool IsArjFamilyName(const std::string& path);

// ---- Express New: the archive path from the resolved folder and the typed name. A name
// without '.' gets ".ARJ" or ".ZIP". kTooLong when the path would pass 259 characters.
enum class ExpressPathResult { kOk, kBadName, kTooLong };
ExpressPathResult ExpressNewArchivePath(const std::string& folder, const std::string& name, bool arj,
                                        std::string* path);

// ---- The list file. Add: an entry of the chosen files (a bare name, "[FOLDER]" for a folder,
// a tab line); with full paths stored, the directory the names were chosen in comes first.
bool ExpressAddListName(const std::string& entry, bool short_names, bool full_paths, const std::string& directory,
                        std::string* name);

// ---- Commands. archive and the context's directories as the back end must read them (8.3
// forms for a DOS line). password: nullptr when none was asked.
// A move is built as an add: the files are deleted afterwards, once they are proved whole in
// the archive (MovedFileIsArchived).
bool ExpressAddUsesEngine(uint32_t flags, bool arj);
BuiltCommand ExpressAddZip(const CommandContext& c, const std::string& archive, const std::string* password);
BuiltCommand ExpressAddArj(const CommandContext& c, const std::string& archive, const std::string* password);

// Extract into target (no trailing "\"): the list file names "*.*" or the chosen members.
bool ExpressExtractUsesEngine(uint32_t flags, bool password);
BuiltCommand ExpressExtractZip(const CommandContext& c, const std::string& archive, const std::string& target,
                               const std::string* password);
BuiltCommand ExpressExtractArj(const CommandContext& c, const std::string& archive, const std::string& target,
                               const std::string* password);

// Delete the members named in the list file. Only switches a delete accepts are sent: the
// compression, recursion, path, attribute and volume-label switches belong to adds (the zip
// engine refuses "-d" with "-e0" or "-rp").
bool ExpressDeleteUsesEngine(uint32_t flags);
BuiltCommand ExpressDeleteZip(const CommandContext& c, const std::string& archive, const std::string* password);
BuiltCommand ExpressDeleteArj(const CommandContext& c, const std::string& archive, const std::string* password);

// ---- The move's proof, over the members ReadZipMembers or ReadArjMembers read back with their
// data tested.
// A file the move may delete: a member whose name ends the file's path at a folder boundary
// (any case, either separator) holds its length and CRC-32, and its data tested clean. An
// encrypted member cannot be decoded without the key: its recorded CRC and length must match
// and then count (trust_encrypted). The same file's bytes are what the archive keeps.
bool MovedFileIsArchived(const std::string& path, uint32_t crc, uint32_t size,
                         const std::vector<HeldMember>& members, bool trust_encrypted);

}  // namespace mgr
