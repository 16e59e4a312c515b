// add_dropped.cpp -- adding the files another program dropped on an archive window: the frame
// has written them into "tk5files"; the zip engine, PKZIP or ARJ adds them.
#include <string>

#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

LRESULT AddDroppedFilesToArchive(HWND owner, UINT message, WPARAM kind_param, LPARAM list_param) {
  HWND list = reinterpret_cast<HWND>(list_param);
  if (!IsWindow(list)) return 0;
  ArchiveWindowSlot* slot = SlotOf(GetParent(list));
  if (!slot) return 0;
  int kind = static_cast<int>(kind_param);
  // From the New Archive question on, the frame stays open under the operation.
  if (opguard::RefusedWhileRunning(owner)) return 0;
  opguard::Asking asking;
  if (!slot->ArchivePath[0]) {
    NewArchiveDialog(owner, message, CMD_NEW_ARCHIVE, list_param);
    if (DialogCancelled) return 1;
    kind = NewWindowKind;
    if (slot->ArchiveList) SetListKind(slot->ArchiveList, kind);
    if (!slot->ArchivePath[0]) return 1;
  }
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::string password, archive = slot->ArchivePath;
  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  const bool zip = kind == kListZip;
  const bool dos = !zip || outside || with_password;
  if (with_password && !ops::AskForPassword(owner, &password)) return 0;
  mgr::CommandContext c;
  // A new archive does not exist yet: its folder has a short form, its name is the user's.
  std::string folder = archive.substr(0, archive.rfind('\\') == std::string::npos ? 0 : archive.rfind('\\'));
  std::string name = archive.substr(folder.size());
  if (!ops::Context(owner, dos, &c)) {
    ops::Wipe(&password);
    return 0;
  }
  if (dos) {
    std::string short_folder;
    if (!ops::DosPath(owner, archive, &archive)) {
      if (GetFileAttributesA(slot->ArchivePath) != INVALID_FILE_ATTRIBUTES || folder.empty() ||
          name.find(' ') != std::string::npos || !ops::DosPath(owner, folder, &short_folder)) {
        ops::Wipe(&password);
        return 0;
      }
      archive = short_folder + name;
    }
  }
  mgr::BuiltCommand b = zip ? mgr::AddZipFiles(c, archive, outside, with_password ? &password : nullptr)
                            : mgr::AddArjFiles(c, archive, with_password ? &password : nullptr);
  ops::Wipe(&password);
  if (!zip && mgr::ArjAddRunsFromRoot(SwitchFlags)) {
    char cwd[260] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    char root[4] = {cwd[0], ':', '\\', 0};
    SetCurrentDir(root);
  }
  const bool engine = b.backend == mgr::Backend::kZipEngine;
  if (!ops::Run(&b)) return 0;
  // The runner's wait has its first second; after the engine the add waits as long before it
  // reads the archive again.
  if (engine) WaitMilliseconds(mgr::kEngineAddSettleMs);
  SetCurrentDir(SavedDirectory);
  ReloadArchiveList(ops::SlotNumber(slot));
  return 1;
}
