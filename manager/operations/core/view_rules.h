// view_rules.h -- the commands that open one member (extract it into the work directory to view
// or run it) and that freshen or update a whole archive. Plain strings in, plain strings out.
#pragma once

#include <cstdint>
#include <string>

#include "manager/operations/core/command_rules.h"

namespace mgr {

// ---- A member inside a command is MemberForm's argument form (command_rules.h), checked by
// the caller with ChooseMembers before anything runs.

// The part after the last "\" or "/": the file the member becomes without its folders.
// Only EXE and COM members are started.
bool IsRunnableMember(const std::string& name);

// ---- Viewing: the one member into the work directory, always replacing an older copy.
bool ViewNeedsPassword(uint32_t flags, bool has_encrypted);
// ZIP: the unzip engine (the work directory named as its extraction directory) unless outside
// or a password is given; PKUNZIP otherwise, through the runner with " -T".
BuiltCommand ViewZipMember(const CommandContext& c, const std::string& archive, const std::string& member,
                           bool outside, const std::string* password);
BuiltCommand ViewArjMember(const CommandContext& c, const std::string& archive, const std::string& member,
                           const std::string* password);

// ---- Running: the program with every DLL and overlay into the current (work) directory.
bool RunNeedsPassword(uint32_t flags);
BuiltCommand RunZipMember(const CommandContext& c, const std::string& archive, const std::string& member,
                          bool outside, const std::string* password);
BuiltCommand RunArjMember(const CommandContext& c, const std::string& archive, const std::string& member,
                          const std::string* password);

// ---- Freshening and updating a whole archive in its own folder.
enum class ArchiveChange { kFreshen, kUpdate };
enum class ChangePath { kManager, kExpress };
// The zip engine unless PKZIP is chosen, several volumes, a password or encrypted members.
bool ChangeUsesEngine(uint32_t flags, bool has_encrypted);
bool ChangeAsksPassword(ArchiveChange op, ChangePath path, bool arj, uint32_t flags, bool has_encrypted);
// engine: the zip engine gets the PKZIP line without its program path (so it begins with an
// empty token); a password or several volumes always go to PKZIP.
BuiltCommand ChangeZipArchive(const CommandContext& c, ArchiveChange op, ChangePath path, const std::string& archive,
                              bool engine, const std::string* password);
BuiltCommand ChangeArjArchive(const CommandContext& c, ArchiveChange op, const std::string& archive,
                              const std::string* password);

}  // namespace mgr
