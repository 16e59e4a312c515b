// test_archive.cpp -- Test: CRC checks of the window's archive, of the first file selected in
// its directory list, or (Express mode) of an archive picked in the open dialog, by the unzip
// engine, PKUNZIP or ARJ. Nothing changes, so nothing is refreshed.
#include <string>
#include <vector>

#include "manager/common/file_dialogs.h"
#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/lists.h"

using ops::Kind;
using ops::KindByName;

namespace {

// Express mode: an archive picked in the open dialog, from the Express archive directory,
// whatever window is open.
void TestPickedArchive(HWND owner) {
  std::string source;
  {
    SettingsLock s;
    if (s) source = s->Source;
  }
  const std::string ini = IniFilePath();
  SetCurrentDir(ProfileIni(ini).Get("Express File Dir", "ExpArcDir", source.c_str(), 260).c_str());
  if (!SelectArchiveFile(owner)) {
    DialogCancelled = 1;
    return;
  }
  // The folder the archive was picked in is offered next time.
  const std::string path = FileNameBuf;
  const std::string picked_in = mgr::FolderOf(path);
  if (!picked_in.empty()) WritePrivateProfileStringA("Express File Dir", "ExpArcDir", picked_in.c_str(), ini.c_str());
  const Kind kind = KindByName(path);
  if (kind == Kind::kNone) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return;
  }
  if (!ops::EnterFolderOf(path)) {
    MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return;
  }
  std::string password, dos_path;
  mgr::CommandContext c;
  mgr::BuiltCommand b;
  if (kind == Kind::kZip) {
    const bool with = (SwitchFlags & (mgr::kSwExtractWithPassword | mgr::kSwPassword)) != 0;
    const bool dos = with || mgr::ZipUsesOutsideProgram(SwitchFlags);
    if (with && !ops::AskForPassword(owner, &password)) return;
    if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, path, &dos_path))) {
      ops::Wipe(&password);
      return;
    }
    b = mgr::ExpressTestZip(c, dos ? dos_path : path, dos, with ? &password : nullptr);
  } else {
    const bool with = (SwitchFlags & mgr::kSwPassword) != 0;
    if (with && !ops::AskForPassword(owner, &password)) return;
    if (!ops::Context(owner, true, &c) || !ops::DosPath(owner, path, &dos_path)) {
      ops::Wipe(&password);
      return;
    }
    b = mgr::ExpressTestArj(c, dos_path, with ? &password : nullptr);
  }
  ops::Wipe(&password);
  ops::Run(&b);
}

}  // namespace

LRESULT TestArchive(HWND owner, UINT, WPARAM, LPARAM) {
  if (!ManagerMode) {
    ops::OperationScope scope;
    if (scope.ok()) TestPickedArchive(owner);
    return 1;
  }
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
