// exact_members.h -- the chosen members named to the program that acts on them so that it takes
// those and no others, checked against what the archive holds before anything runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "manager/operations/core/command_rules.h"

namespace ops {

// The stored names of the chosen member lines (their long-name field; comment lines left out,
// folder entries too unless with_folders).
std::vector<std::string> ChosenMembers(const std::vector<std::string>& lines, bool with_folders);

// What names the members, for the messages: the program ("PKZIP", "ARJ"; "the engine") and how.
struct MemberReader {
  mgr::NameReader reader;
  const char* program;
  bool as_argument = false;  // on the command line, not in the list file
};
// The forms that give the reader exactly the chosen members of the archive (ZIP or ARJ), in
// order. False after a message when the archive cannot be read, when nothing is chosen (no
// name would take every member), when the forms would take
// other members too (they are named), or when a chosen member has no form the reader takes.
// refuse_emptying: false after message 3027 when the forms would take every file member.
bool NameExactly(HWND owner, const std::string& archive, bool zip, const MemberReader& reader,
                 const std::vector<std::string>& chosen, bool refuse_emptying, std::vector<std::string>* forms);
// Member names for a message: at most six, one a line, and "..." for the rest.
std::string NameLines(const std::vector<std::string>& names);
// The reader of a ZIP operation's back end: the engines, or the DOS program named.
MemberReader ZipReaderFor(bool dos, const char* dos_program);

}  // namespace ops
