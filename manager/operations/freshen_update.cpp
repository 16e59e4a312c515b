// freshen_update.cpp -- Freshen and Update: a whole archive compared with the files of its own
// folder, by the zip engine, PKZIP or ARJ; the Manager mode's archive of the active window (or
// one picked in its directory list), the Express mode's chosen in the open dialog.
#include <string>
#include <vector>

#include "manager/common/file_dialogs.h"
#include "manager/common/free_space.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/view_rules.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

using ops::Kind;
using ops::KindByName;

// The Express path: the archive picked in the open dialog, started in ExpArcDir.
bool PickExpressArchive(std::string* archive, Kind* kind) {
  std::string ini = IniFilePath(), source;
  {
    SettingsLock s;
    if (s) source = s->Source;
  }
  std::string start = ProfileIni(ini).Get("Express File Dir", "ExpArcDir", source.c_str(), 260);
  SetCurrentDir(start.c_str());
  if (!SelectArchiveFile(FrameWindow)) return false;
  // The folder the archive was picked in: the dialog leaves it current, but the chosen path
  // says so whatever the dialog did with the current directory.
  ExpressDirBuf[0] = 0;
  std::string picked = FileNameBuf;
  size_t slash = picked.rfind('\\');
  if (slash != std::string::npos && slash < 256) {
    std::string folder = picked.substr(0, slash == 2 && picked[1] == ':' ? 3 : slash);
    lstrcpynA(ExpressDirBuf, folder.c_str(), 257);
  } else {
    GetCurrentDirectoryA(sizeof ExpressDirBuf, ExpressDirBuf);
  }
  WritePrivateProfileStringA("Express File Dir", "ExpArcDir", ExpressDirBuf, ini.c_str());
  *archive = FileNameBuf;
  *kind = KindByName(*archive);
  if (*kind == Kind::kNone) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return false;
  }
  // The operation ends in the folder the archive was picked in.
  lstrcpynA(SavedDirectory, ExpressDirBuf, sizeof SavedDirectory);
  return true;
}

// The one archive file selected in the directory list.
bool PickDirectoryEntry(ArchiveWindowSlot* slot, std::string* archive, Kind* kind) {
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
    return false;
  }
  if (lines.size() > 1) {
    MsgBoxId(ActiveArchiveWindow, IDS_ONLY_ONE_FILE);
    return false;
  }
  std::string dir = slot->CurrentDirectory;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  *archive = dir + "\\" + LineName(lines[0]);
  *kind = KindByName(*archive);
  if (*kind == Kind::kNone) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return false;
  }
  return true;
}

// Freshen with the archive list focused: the selected members and the archive must fit.
bool RoomForFreshen(HWND owner, ArchiveWindowSlot* slot) {
  uint64_t needed = static_cast<uint32_t>(ops::WindowLong(slot->ChildWindow, kLongArchiveFileSize));
  for (const std::string& l : SelectedLines(slot->ArchiveList))
    if (!l.empty() && l[0] != '>') needed += static_cast<uint32_t>(mgr::GetLineLength(l));
  return CheckFreeSpace(owner, needed, slot->ArchivePath, true);
}

LRESULT ChangeArchive(HWND owner, mgr::ArchiveChange op) {
  const bool has_encrypted = ops::WindowLong(ActiveArchiveWindow, kLongHasEncrypted) != 0;
  bool engine = mgr::ChangeUsesEngine(SwitchFlags, has_encrypted);
  ArchiveWindowSlot* slot = ManagerMode ? ops::ActiveSlot() : nullptr;
  if (ManagerMode && !slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  const mgr::ChangePath path = ManagerMode ? mgr::ChangePath::kManager : mgr::ChangePath::kExpress;
  std::string archive;
  Kind kind = Kind::kNone;
  HWND focused = slot ? slot->LastFocusedList : nullptr;
  if (!slot) {
    if (!PickExpressArchive(&archive, &kind)) return 0;
  } else {
    const bool from_directory = op == mgr::ArchiveChange::kFreshen ? focused != slot->ArchiveList
                                                                   : focused == slot->DirectoryList;
    if (from_directory) {
      if (!PickDirectoryEntry(slot, &archive, &kind)) return 0;
    } else {
      archive = slot->ArchivePath;
      if (archive.empty()) return 0;  // a window without an archive has nothing to compare
      kind = ops::WindowLong(slot->ChildWindow, kLongListKind) == kListArj ? Kind::kArj : Kind::kZip;
      if (op == mgr::ArchiveChange::kFreshen && !RoomForFreshen(owner, slot)) return 0;
    }
  }
  const bool arj = kind == Kind::kArj;
  std::string password;
  const bool with_password = mgr::ChangeAsksPassword(op, path, arj, SwitchFlags, has_encrypted);
  if (with_password && !ops::AskForPassword(owner, &password)) return 0;
  if (with_password || (SwitchFlags & mgr::kSwMultiVolume)) engine = false;
  const bool dos = arj || !engine;
  mgr::CommandContext c;
  std::string dos_archive = archive;
  // The folder of the archive becomes current: the files beside it are what is compared.
  if (!ops::EnterFolderOf(archive) || !ops::Context(owner, dos, &c) ||
      (dos && !ops::DosPath(owner, archive, &dos_archive))) {
    ops::Wipe(&password);
    return 0;
  }
  const std::string* pw = with_password ? &password : nullptr;
  mgr::BuiltCommand b = arj ? mgr::ChangeArjArchive(c, op, dos_archive, pw)
                            : mgr::ChangeZipArchive(c, op, path, dos_archive, engine, pw);
  ops::Wipe(&password);
  if (!ops::Run(&b)) return 0;
  if (slot && IsWindow(slot->ChildWindow)) {
    if (focused && focused == slot->ArchiveList) RereadArchiveList(slot);
    RefreshDirList(slot);
  }
  return 1;
}

}  // namespace

LRESULT FreshenArchive(HWND owner, UINT, WPARAM, LPARAM) { return ChangeArchive(owner, mgr::ArchiveChange::kFreshen); }
LRESULT UpdateArchive(HWND owner, UINT, WPARAM, LPARAM) { return ChangeArchive(owner, mgr::ArchiveChange::kUpdate); }
