// repair.cpp -- repairing a damaged archive: ARJ with "e -jr", ZIP with pkzipfix, run in the
// archive's folder once both drives have room for twice the archive.
#include <string>
#include <vector>

#include "manager/common/free_space.h"
#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/more_common.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "shared/wildcard.h"
#include "shared/win32/file_calls.h"

namespace {

std::string InFolder(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir + (dir.back() == '\\' ? "" : "\\") + name;
}

// Opens the archive for writing (a read-only or busy file cannot be repaired) and checks the
// room on the work drive and the archive's drive. False after a message.
bool ReadyToRepair(const std::string& path, const std::string& dir) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    MsgBoxIdFormat(more::BoxOwner(), IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION);
    return false;
  }
  uint64_t size = 0;
  if (!tk::win32::FileSize(f, &size)) size = 0;
  CloseHandle(f);
  return CheckFreeSpace(FrameWindow, mgr::RepairBytesNeeded(size), dir.c_str(), false);
}

// The name of the first line selected in the directory list; false after 3045.
bool SelectedFile(ArchiveWindowSlot* slot, std::string* name) {
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
    return false;
  }
  *name = LineName(lines[0]);
  return true;
}

LRESULT Finish(ArchiveWindowSlot* slot) {
  if (slot) RefreshDirList(slot);
  return 1;
}

}  // namespace

LRESULT RepairArjArchive(HWND frame, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ManagerMode ? ops::ActiveSlot() : nullptr;
  if (ManagerMode && !slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  std::string name, dir;
  if (slot) {
    if (!SelectedFile(slot, &name)) return Finish(slot);
    dir = slot->CurrentDirectory;
  } else {
    name = FileNameBuf;
    dir = mgr::FolderOf(name);
  }
  if (name.empty() || name[0] == '[') return Finish(slot);
  if (!dir.empty()) SetCurrentDir(dir.c_str());
  if (!ReadyToRepair(slot ? InFolder(dir, name) : name, dir)) return Finish(slot);
  std::string password, line_name;
  const bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
  if (with_password && !ops::AskForPassword(frame, &password)) return Finish(slot);
  mgr::CommandContext c;
  if (ops::Context(frame, true, &c) && more::DosArgument(frame, name, &line_name)) {
    mgr::BuiltCommand b = mgr::RepairArj(c, line_name, with_password ? &password : nullptr);
    ops::Wipe(&password);
    ops::Run(&b);
  }
  ops::Wipe(&password);
  return Finish(slot);
}

LRESULT RepairZipArchive(HWND frame, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ManagerMode ? ops::ActiveSlot() : nullptr;
  if (ManagerMode && !slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  // In Express mode the picked path stands for the folder too: the open dialog left its
  // folder current.
  std::string dir = slot ? std::string(slot->CurrentDirectory) : std::string(FileNameBuf);
  if (slot) SetCurrentDir(dir.c_str());
  std::string name;
  if (!slot) name = FileNameBuf;
  else if (!SelectedFile(slot, &name)) return Finish(slot);
  if (!MatchWildcard(name.c_str(), "*.ZIP")) {
    ShowMessageBox(FrameWindow, LoadStringText(IDS_ZIP_INVALID).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
    return Finish(slot);
  }
  if (name[0] == '[') return Finish(slot);
  if (!ReadyToRepair(slot ? InFolder(dir, name) : name, dir)) return Finish(slot);
  mgr::CommandContext c;
  std::string line_name, line_dir;
  if (ops::Context(frame, true, &c) && more::DosArgument(frame, name, &line_name) &&
      more::DosArgument(frame, dir, &line_dir)) {
    mgr::BuiltCommand b = mgr::RepairZip(c, line_name, line_dir);
    ops::Run(&b);
  }
  return Finish(slot);
}
