// arj_edit.cpp -- member-list changes for the writing commands.
#include "standins/arj/core/arj_edit.h"

#include <cstdio>

#include "standins/arj/core/arj_command.h"

namespace arj {

// Changes an archive's member list in memory. LoadEditable copies the main header and each member
// with its packed data into an Editable, the functions below work on that vector, and
// WriteEditable encodes the result. Packed data travels with its header and is not unpacked on the
// way. Merging, renaming and joining all look names up through FindMember, so they agree on when
// two names are the same; selection goes through Chosen and the pattern rules of MemberMatches.
bool LoadEditable(const std::vector<uint8_t>& bytes, Editable* out, std::string* error) {
  Archive a;
  ReadStatus s = ReadArchive(bytes, &a, error);
  if (s != ReadStatus::kOk) return false;
  out->main = a.main;
  out->members.clear();
  for (const Member& m : a.members) out->members.push_back(CopyMember(bytes, m));
  return true;
}

bool Chosen(const Header& h, const std::vector<std::string>& specs, const std::vector<std::string>& excludes,
            bool full_paths) {
  const std::string name = DosName(h.name);
  // Excludes are tested first and without full_paths, so -p narrows the chosen names but not the
  // excluded ones.
  for (const std::string& x : excludes)
    if (MemberMatches(name, x)) return false;
  if (specs.empty()) return true;
  for (const std::string& s : specs)
    if (MemberMatches(name, s, full_paths)) return true;
  return false;
}

int FindMember(const std::vector<OutMember>& members, const std::string& dos_name) {
  const std::string want = Upper(DosName(dos_name));
  for (size_t i = 0; i < members.size(); ++i)
    if (Upper(DosName(members[i].header.name)) == want) return static_cast<int>(i);
  return -1;
}

AddResult MergeMember(std::vector<OutMember>* members, OutMember m, AddMode mode) {
  int at = FindMember(*members, m.header.name);
  if (at < 0) {
    if (mode == AddMode::kFreshen) return AddResult::kSkipped;
    members->push_back(std::move(m));
    return AddResult::kAdded;
  }
  // DOS stamps compare in time order: the date is the high word.
  if (mode != AddMode::kAdd && m.header.stamp <= (*members)[at].header.stamp) return AddResult::kSkipped;
  (*members)[at] = std::move(m);
  return AddResult::kReplaced;
}

// Empty specs choose every member that is not excluded, so a call with both lists empty clears the
// archive.
size_t DeleteChosen(std::vector<OutMember>* members, const std::vector<std::string>& specs,
                    const std::vector<std::string>& excludes, bool full_paths) {
  size_t before = members->size();
  std::vector<OutMember> kept;
  for (OutMember& m : *members)
    if (!Chosen(m.header, specs, excludes, full_paths)) kept.push_back(std::move(m));
  *members = std::move(kept);
  return before - members->size();
}

RenameResult RenameMember(std::vector<OutMember>* members, size_t index, const std::string& new_name) {
  OutMember& m = (*members)[index];
  const std::string dos = DosName(new_name);
  // This comparison minds case, so changing "a.txt" to "A.TXT" goes on as a real rename.
  if (dos.empty() || dos == DosName(m.header.name)) return RenameResult::kUnchanged;
  if (!SafeMemberPath(dos)) return RenameResult::kUnsafe;
  int other = FindMember(*members, dos);
  // FindMember ignores case and may return the member itself, as in a rename that changes only
  // case; that is no clash.
  if (other >= 0 && static_cast<size_t>(other) != index) return RenameResult::kTaken;
  std::string stored = dos;
  for (char& c : stored)
    if (c == '\\') c = '/';
  m.header.name = stored;
  m.header.flags |= kFlagPathSym;
  size_t slash = stored.rfind('/');
  // Offset of the base name in the stored name: 5 for "DOCS/A.TXT", 0 without a folder. It must be
  // set anew with each new name.
  m.header.name_pos = static_cast<uint16_t>(slash == std::string::npos ? 0 : slash + 1);
  return RenameResult::kRenamed;
}

void JoinMembers(std::vector<OutMember>* target, const std::vector<OutMember>& source,
                 std::vector<std::string>* skipped) {
  for (const OutMember& m : source) {
    // The target grows during the loop, so a name that occurs twice in source is added once and
    // then reported as skipped. The two vectors must be distinct, because push_back may move the
    // elements being walked.
    if (FindMember(*target, m.header.name) >= 0) {
      skipped->push_back(DosName(m.header.name));
      continue;
    }
    target->push_back(m);
  }
}

std::string ListingLine(const Header& h) {
  // Undoes the packing of DosStamp: years count from 1980 and seconds are stored halved, so 45
  // comes back as 44.
  const unsigned date = h.stamp >> 16, time = h.stamp & 0xFFFF;
  char buf[64];
  std::snprintf(buf, sizeof buf, " %10lu %10lu %u %08lX %04u-%02u-%02u %02u:%02u:%02u",
                static_cast<unsigned long>(h.original), static_cast<unsigned long>(h.compressed),
                static_cast<unsigned>(h.method), static_cast<unsigned long>(h.crc), 1980 + (date >> 9),
                (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  // The name is joined outside buf because its length has no bound here.
  return DosName(h.name) + buf;
}

bool WriteEditable(const Editable& e, std::vector<uint8_t>* out) { return WriteArchive(e.main, e.members, out); }

}  // namespace arj
