// test_archive.cpp -- Test: CRC checks of the window's archive, or of the first file selected
// in its directory list, by the unzip engine, PKUNZIP or ARJ. Nothing changes, so nothing is
// refreshed.
#include <string>
#include <vector>

#include "manager/frame/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/lists.h"

using ops::Kind;
using ops::KindByName;

LRESULT TestArchive(HWND owner, UINT, WPARAM, LPARAM) {
  if (!ManagerMode) return 1;  // the Express test, with its own archive pick, is not carried yet
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 1;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  const bool from_directory = slot->LastFocusedList && slot->LastFocusedList == slot->DirectoryList;
  std::string path, password;
  Kind kind;
  bool asked = false;
  if (from_directory) {
    std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
    if (lines.empty()) {
      MsgBoxId(ActiveArchiveWindow, IDS_NEED_ARCHIVE_SELECTION);
      return 1;
    }
    path = slot->CurrentDirectory;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += LineName(lines[0]);
    kind = KindByName(path);
    if (kind == Kind::kNone) {
      MsgBoxId(nullptr, IDS_ZIP_INVALID);
      return 1;
    }
    if (SwitchFlags & mgr::kSwExtractWithPassword) {
      if (!ops::AskForPassword(owner, &password)) return 1;
      asked = true;
    }
  } else {
    path = slot->ArchivePath;
    if (path.empty()) return 1;
    kind = ops::WindowLong(slot->ChildWindow, kLongListKind) == kListArj ? Kind::kArj : Kind::kZip;
  }
  ops::EnterFolderOf(path);  // the archive's folder is current while it is tested
  mgr::CommandContext c;
  mgr::BuiltCommand b;
  std::string dos_path;
  if (kind == Kind::kZip) {
    bool dos = outside || asked;
    if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, path, &dos_path))) {
      ops::Wipe(&password);
      return 1;
    }
    b = mgr::TestZip(c, dos ? dos_path : path, from_directory, outside, asked ? &password : nullptr);
  } else {
    // ARJ reads the password switch for its own "-g" (a second question after extract_with_password).
    std::string arj_password;
    bool with = (SwitchFlags & mgr::kSwPassword) != 0;
    if (with && !ops::AskForPassword(owner, &arj_password)) {
      ops::Wipe(&password);
      return 1;
    }
    if (!ops::Context(owner, true, &c) || !ops::DosPath(owner, path, &dos_path)) {
      ops::Wipe(&password);
      ops::Wipe(&arj_password);
      return 1;
    }
    b = mgr::TestArj(c, dos_path, with ? &arj_password : nullptr);
    ops::Wipe(&arj_password);
  }
  ops::Wipe(&password);
  ops::Run(&b);
  return 1;
}
