// arj_edit.h -- changes to an archive's member list in memory: choosing, adding, replacing,
// deleting, renaming, commenting and joining. The caller reads and writes the files.
#pragma once

#include <string>
#include <vector>

#include "standins/arj/core/arj_format.h"

namespace arj {

// An archive taken apart for a change.
struct Editable {
  Header main;
  std::vector<OutMember> members;
};

// Reads bytes that must be a whole, undamaged archive (a change never rewrites a damaged one).
bool LoadEditable(const std::vector<uint8_t>& bytes, Editable* out, std::string* error);

// The member chosen by patterns: none means every member; an exclusion wins. full_paths
// as for MemberMatches.
bool Chosen(const Header& h, const std::vector<std::string>& specs, const std::vector<std::string>& excludes,
            bool full_paths = false);

// The index of the member named `dos_name` (case-blind), or -1.
int FindMember(const std::vector<OutMember>& members, const std::string& dos_name);

enum class AddMode { kAdd, kUpdate, kFreshen };
enum class AddResult { kAdded, kReplaced, kSkipped };

// Puts m into the list under the rule: A adds or replaces; U replaces an older member or adds
// a new one; F only replaces an older member.
AddResult MergeMember(std::vector<OutMember>* members, OutMember m, AddMode mode);

// Removes the chosen members (full_paths as MemberMatches reads it); returns how many went.
size_t DeleteChosen(std::vector<OutMember>* members, const std::vector<std::string>& specs,
                    const std::vector<std::string>& excludes, bool full_paths = false);

enum class RenameResult { kRenamed, kUnchanged, kUnsafe, kTaken };
// Gives members[index] the DOS name `new_name` (stored with "/"); an empty or equal name leaves
// it, a name that climbs out or that another member has is refused.
RenameResult RenameMember(std::vector<OutMember>* members, size_t index, const std::string& new_name);

// Appends the members of `source` behind those of `target`. A member whose name the target
// already holds is left out and its name put into *skipped.
void JoinMembers(std::vector<OutMember>* target, const std::vector<OutMember>& source,
                 std::vector<std::string>* skipped);

// One line of the listing: name, original and stored size, method, CRC, date and time.
std::string ListingLine(const Header& h);

// The archive bytes of an Editable.
bool WriteEditable(const Editable& e, std::vector<uint8_t>* out);

}  // namespace arj
