// exact_members.cpp -- checking what the chosen members' names take before a command runs.
#include "manager/operations/exact_members.h"

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/drag_internal.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"

namespace ops {

std::string NameLines(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 6) return text + "...";
    text += names[i] + (i + 1 < names.size() ? "\n" : "");
  }
  return text;
}

std::vector<std::string> ChosenMembers(const std::vector<std::string>& lines, bool with_folders) {
  std::vector<std::string> names;
  for (const std::string& l : lines) {
    std::string n;
    if (mgr::LineMemberName(l, with_folders, &n)) names.push_back(n);
  }
  return names;
}

MemberReader ZipReaderFor(bool dos, const char* dos_program) {
  return dos ? MemberReader{mgr::NameReader::kDos, dos_program} : MemberReader{mgr::NameReader::kEngine, "the engine"};
}

bool NameExactly(HWND owner, const std::string& archive, bool zip, const MemberReader& r,
                 const std::vector<std::string>& chosen, bool refuse_emptying, std::vector<std::string>* forms) {
  std::vector<mgr::HeldMember> held;
  if (!drag::ReadHeld(archive, zip, false, &held)) {
    ShowFilled(owner, IDS_MEMBERS_UNREADABLE, archive);
    return false;
  }
  std::vector<std::string> members;
  for (const mgr::HeldMember& m : held) members.push_back(m.name);
  mgr::MemberChoice c = mgr::ChooseMembers(r.reader, members, chosen, r.as_argument);
  // No name at all would take every member.
  if (c.forms.empty()) {
    MsgBoxId(owner, IDS_NEED_ARCHIVE_SELECTION);
    return false;
  }
  // A list read before the archive changed, or a name the list could not show as stored: the
  // program would take nothing and say nothing.
  if (!c.absent.empty()) {
    ShowFilled(owner, IDS_MEMBERS_ABSENT, archive, NameLines(c.absent));
    return false;
  }
  if (refuse_emptying && c.TakesEveryFile()) {
    ShowMessageBox(owner, LoadStringText(IDS_DELETE_ALL_MEMBERS).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
    return false;
  }
  if (!c.others.empty()) {
    ShowFilled(owner, IDS_MEMBERS_TAKE_OTHERS, r.program, NameLines(c.others));
    return false;
  }
  if (!c.unnamed.empty()) {
    ShowFilled(owner, IDS_MEMBERS_NOT_NAMED, r.program, NameLines(c.unnamed));
    return false;
  }
  *forms = c.forms;
  return true;
}

}  // namespace ops
