// self_extract.cpp -- Make Self-Extracting: an ARJ archive through ARJ's " -je", a ZIP archive
// through zip2exe, each run by the runner; in Manager mode the directory list then shows the
// new program.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/more_common.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"

namespace {

// The archive, upper-cased; false when the operation ends here (after its message, if any).
bool ChooseArchive(ArchiveWindowSlot* slot, bool arj, std::string* path) {
  // In Manager mode the programs run in the window's directory, where a bare name lies.
  if (slot && slot->CurrentDirectory[0]) SetCurrentDir(slot->CurrentDirectory);
  if (!slot) {
    *path = FileNameBuf;
  } else if (slot->LastFocusedList && slot->LastFocusedList == slot->DirectoryList) {
    std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
    if (lines.empty()) {
      MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
      return false;
    }
    if (lines.size() > 1) {
      MsgBoxId(ActiveArchiveWindow, IDS_ONLY_ONE_FILE);
      return false;
    }
    *path = LineName(lines[0]);
    if (path->empty() || (*path)[0] == '[') return false;
  } else {
    *path = slot->ArchivePath;
    if (path->empty()) {
      MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
      return false;
    }
  }
  *path = mgr::UpperPath(*path);
  if (arj ? !mgr::LooksLikeArj(*path) : !mgr::LooksLikeZip(*path)) {
    MsgBoxId(ActiveArchiveWindow, arj ? IDS_ONLY_ARJ_FILES : IDS_ONLY_ZIP_FILES);
    return false;
  }
  return true;
}

}  // namespace

LRESULT MakeArjSelfExtractor(HWND frame, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ManagerMode ? ops::ActiveSlot() : nullptr;
  if (ManagerMode && !slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  std::string path;
  if (!ChooseArchive(slot, true, &path)) return 1;
  ops::EnterFolderOf(path);
  std::string password, line_path;
  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  if (with_password && !ops::AskForPassword(frame, &password)) return 1;
  mgr::CommandContext c;
  if (!ops::Context(frame, true, &c) || !more::DosArgument(frame, path, &line_path)) {
    ops::Wipe(&password);
    return 1;
  }
  line_path = mgr::UpperPath(line_path);  // the short form comes back in the disk's case
  mgr::BuiltCommand b = mgr::ArjSelfExtractor(c, line_path, with_password ? &password : nullptr);
  ops::Wipe(&password);
  if (ops::Run(&b) && slot) RefreshDirList(slot);
  return 1;
}

LRESULT MakeZipSelfExtractor(HWND frame, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ManagerMode ? ops::ActiveSlot() : nullptr;
  if (ManagerMode && !slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  std::string path, line_path;
  if (!ChooseArchive(slot, false, &path)) return 1;
  mgr::CommandContext c;
  if (!ops::Context(frame, true, &c) || !more::DosArgument(frame, path, &line_path)) return 1;
  line_path = mgr::UpperPath(line_path);
  mgr::BuiltCommand b = mgr::ZipSelfExtractor(c, line_path);
  if (ops::Run(&b) && slot) RefreshDirList(slot);
  return 1;
}
