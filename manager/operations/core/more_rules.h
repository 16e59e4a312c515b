// more_rules.h -- the commands of comments, repairs, ARJ joins, self-extractors and ARJ
// renames: the engine text or DOS line each builds from the switches, and the few name rules
// around them. Plain strings in, plain strings out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/command_rules.h"

namespace mgr {

// ---- Comments. PKZIP takes over from the zip engine for a password or several volumes.
bool CommentUsesPkzip(uint32_t flags);
// " -z " (the archive's comment) or " -c " (the members named in the list file), the archive,
// the PKWARE group and " -b"; engine tokens behind "|". The password only reaches PKZIP.
// Never in the background: the user types the comment.
BuiltCommand CommentZip(const CommandContext& c, const std::string& archive, bool members, bool engine,
                        const std::string* password);
// ARJ " C -z " or " C -jz " with its "!" list for members.
BuiltCommand CommentArj(const CommandContext& c, const std::string& archive, bool members,
                        const std::string* password);

// ---- Repairs: ARJ " e <name> -jr", or pkzipfix with the name and the archive's folder.
BuiltCommand RepairArj(const CommandContext& c, const std::string& name, const std::string* password);
BuiltCommand RepairZip(const CommandContext& c, const std::string& name, const std::string& directory);
// Room a repair needs on both drives: twice the archive, without overflow.
uint64_t RepairBytesNeeded(uint64_t archive_size);

// ---- Joining: "ARJ J <target>", the password, the "!" list of the archives.
BuiltCommand JoinArj(const CommandContext& c, const std::string& target, const std::string* password);
// The list file ARJ's own commands get here: each name and a line feed alone.
std::string ArjListText(const std::vector<std::string>& names);
// A name a DOS line carries as one argument: not empty, no blank, quote, control character
// or redirection, and nothing that reads as a switch or a list ("-", "/", "!", "@" first).
bool NameFitsDosLine(const std::string& name);

// ---- Self-extractors. The path is upper-cased before its test and its use.
std::string UpperPath(std::string path);
// Substring tests on the upper-cased path, as the commands make them.
bool LooksLikeArj(const std::string& upper_path);
bool LooksLikeZip(const std::string& upper_path);
BuiltCommand ArjSelfExtractor(const CommandContext& c, const std::string& archive, const std::string* password);
BuiltCommand ZipSelfExtractor(const CommandContext& c, const std::string& archive);

// ---- Renaming members of an ARJ archive named in the list file.
BuiltCommand RenameArj(const CommandContext& c, const std::string& archive, const std::string* password);


}  // namespace mgr
