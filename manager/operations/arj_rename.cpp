// arj_rename.cpp -- Rename File(s) In An Arj: ARJ's command N on the members selected in the
// archive list, in a DOS window shown normally; both lists are read again afterwards.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/more_common.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

// Every way out once the operation began: the arrow again and the archive list repainted.
LRESULT Finish(ArchiveWindowSlot* slot) {
  SetCursor(WaitCursor);
  SetCursor(ArrowCursor);
  if (IsWindow(slot->ArchiveList)) {
    InvalidateRect(slot->ArchiveList, nullptr, TRUE);
    UpdateWindow(slot->ArchiveList);
  }
  return 1;
}

}  // namespace

LRESULT RenameFilesInArj(HWND frame, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  if (SelectedIndexes(slot->ArchiveList).empty()) {
    MsgBoxId(FrameWindow, IDS_NEED_ARCHIVE_SELECTION);
    return 0;
  }
  if (ListKindOf(slot->ArchiveList) != kListArj) {
    ShowMessageBox(more::BoxOwner(), LoadStringText(IDS_BAD_ARJ).c_str(), ProgramCaption, MB_ICONSTOP);
    return 1;
  }
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  const std::string archive = slot->ArchivePath;
  // The focused list's selection is the gate; ARJ always gets the archive list's members.
  if (WriteSelectionListFile() <= 0) return Finish(slot);
  ops::EnterFolderOf(archive);
  std::string password, line_archive;
  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  if (with_password && !ops::AskForPassword(frame, &password)) return Finish(slot);
  std::vector<std::string> names;
  for (const std::string& l : SelectedLines(slot->ArchiveList)) names.push_back(LineName(l));
  mgr::CommandContext c;
  if (!more::WriteArjListFile(more::BoxOwner(), names) || !ops::Context(frame, true, &c) ||
      !more::DosArgument(frame, archive, &line_archive)) {
    ops::Wipe(&password);
    return Finish(slot);
  }
  mgr::BuiltCommand b = mgr::RenameArj(c, line_archive, with_password ? &password : nullptr);
  ops::Wipe(&password);
  if (ops::Run(&b)) {
    RefreshDirList(slot);
    ReloadArchiveList(ops::SlotNumber(slot));
  }
  return Finish(slot);
}
