// delete_members.cpp -- deleting the selected members of a ZIP archive (zip engine or PKZIP)
// or an ARJ archive (ARJ D), reached through the drop dispatcher.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"

namespace {

// 1 yes, 0 declined.
int Confirmed(HWND owner, const std::vector<std::string>& lines) {
  if (!(ConfirmFlags & mgr::kConfirmDelete) || ConfirmAnswer == 381) return 1;
  std::string names;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 6) {
      names += "...";
      break;
    }
    if (!lines[i].empty() && lines[i][0] == '>') continue;
    names += lines[i].substr(0, lines[i].find('\t')) + " ";
  }
  HGLOBAL texts = NewConfirmTexts(LoadStringText(IDS_ASK_DELETE_MEMBERS, 128).c_str(), names.c_str());
  if (!texts) return 0;
  SetArrowCursor();
  AskConfirmDelete(owner, texts);
  ArrowCursorIfBusy();
  GlobalFree(texts);
  return ConfirmAnswer == 380 || ConfirmAnswer == 381;
}

// Result: 0 or 1 as the callers read it; declined gives declined_result.
LRESULT DeleteMembers(HWND owner, LPARAM record_param, bool zip) {
  DropRecord* record = reinterpret_cast<DropRecord*>(record_param);
  if (!record || !IsWindow(record->SourceList)) return 0;
  ArchiveWindowSlot* slot = SlotOf(GetParent(record->SourceList));
  if (!slot || !slot->ArchivePath[0]) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::vector<std::string> lines = SelectedLines(record->SourceList);
  if (lines.empty()) return 0;
  if (!Confirmed(owner, lines)) return zip ? 0 : 1;
  const bool has_encrypted = ops::WindowLong(slot->ChildWindow, kLongHasEncrypted) != 0;
  const bool with_password = mgr::DeleteNeedsPassword(SwitchFlags, has_encrypted);
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  const bool dos = !zip || outside || with_password;
  // Each program reads the names its own way: what it would take is checked first, against
  // what the archive holds, and the guard against emptying counts that.
  const ops::MemberReader reader =
      zip ? ops::ZipReaderFor(dos, "PKZIP") : ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"};
  std::vector<std::string> names;
  if (!ops::NameExactly(owner, slot->ArchivePath, zip, reader, ops::ChosenMembers(lines, !dos), true, &names))
    return zip ? 0 : 1;
  if (!WriteListFile(owner, names)) return 0;
  std::string password, archive = slot->ArchivePath;
  if (with_password && !ops::AskForPassword(owner, &password)) return 0;
  mgr::CommandContext c;
  if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, slot->ArchivePath, &archive))) {
    ops::Wipe(&password);
    return 0;
  }
  mgr::BuiltCommand b = zip ? mgr::DeleteZipMembers(c, archive, outside, with_password ? &password : nullptr)
                            : mgr::DeleteArjMembers(c, archive, with_password ? &password : nullptr);
  ops::Wipe(&password);
  if (!ops::Run(&b)) return 0;
  ReloadArchiveList(ops::SlotNumber(slot));
  return 1;
}

}  // namespace

LRESULT DeleteFromZip(HWND owner, UINT, WPARAM, LPARAM record) { return DeleteMembers(owner, record, true); }
LRESULT DeleteFromArj(HWND owner, UINT, WPARAM, LPARAM record) { return DeleteMembers(owner, record, false); }
