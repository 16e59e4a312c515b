// extract.cpp -- Extract: the selected members of the window's archive, or, from the directory
// list, the selected archive files as a whole, into the target directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "shared/wildcard.h"

namespace {

// Extracts through a command built for each archive, after the target has been settled and made
// current. ExtractSelectedFiles is the entry: it handles chosen members itself and turns to
// ExtractSelectedArchives when the directory list last had the focus. Both open an OperationScope
// first, then check the names, call SettleTarget, collect a password if needed, build the command
// and run it. After the run they go back to SavedDirectory and refresh the directory list.
bool Present(const std::string& dir) {
  // A root such as "C:\" counts as present without asking the drive, so the user is never invited
  // to create it.
  if (dir.size() >= 3 && dir.compare(1, 2, ":\\") == 0 && dir.size() == 3) return true;
  DWORD a = GetFileAttributesA(dir.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The target: the settings' Target, or the one confirmed; made current. False ends the operation.
bool SettleTarget(HWND owner, std::string* target) {
  std::string dir;
  // With the confirmation switched off, the settings' target is used unasked and is not created;
  // if it is missing, the directory change below fails and stops the operation.
  if (!(ConfirmFlags & mgr::kConfirmTargetDir)) {
    SettingsLock s;
    dir = s ? s->Target : "";
  } else {
    char buf[1024] = "";
    {
      SettingsLock s;
      if (s) lstrcpynA(buf, s->Target, 260);
    }
    if (AskConfirmTarget(owner, buf) != 1 || DialogCancelled) return false;
    dir = buf;
    if (!Present(dir)) {
      std::string q = LoadStringText(IDS_ASK_CREATE_DIRECTORY);
      char text[1024];
      std::snprintf(text, sizeof text, q.c_str(), dir.c_str());
      if (ShowMessageBox(owner, text, ProgramCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
      // The result is not needed here: if the folder could not be made, SetCurrentDir fails next
      // and reports it.
      CreatePath(dir.c_str());
    }
  }
  // "D:" alone means the current directory of that drive, so it becomes "D:\" to name the root.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  if (SetCurrentDir(dir.c_str()) != 0) {
    // The members would land wherever happens to be current: stop instead.
    MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, dir.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  *target = dir;
  return true;
}

void RefreshActiveDirList() {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (slot) RefreshDirList(slot);
}

bool MatchesAny(const std::string& name, std::initializer_list<const char*> masks) {
  for (const char* m : masks)
    if (MatchWildcard(name.c_str(), m)) return true;
  return false;
}

}  // namespace

// Checks all names before the first command, so one unsuitable selection stops the whole batch
// with nothing extracted. After that the archives run one by one, and the first failure ends the
// loop; what earlier archives gave stays on disk.
LRESULT ExtractSelectedArchives(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) {
    MsgBoxId(owner, IDS_NO_SELECTION);
    return 1;
  }
  std::vector<std::string> names;
  for (const std::string& l : lines) {
    std::string n = LineName(l);
    if (!MatchesAny(n, {"*.ZIP", "*.EXE", "*.A??"})) {
      MsgBoxId(ActiveArchiveWindow, IDS_INVALID_ARCHIVE_NAME);
      return 1;
    }
    names.push_back(n);
  }
  // Trailing backslashes go because one is added with each name: "C:\" becomes "C:" and then
  // "C:\X.ZIP".
  std::string dir = slot->CurrentDirectory;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::string target;
  if (!SettleTarget(owner, &target)) return 1;
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  for (const std::string& n : names) {
    std::string path = dir + "\\" + n;
    mgr::CommandContext c;
    std::string password;
    mgr::BuiltCommand b;
    if (MatchesAny(n, {"*.ZIP", "*.EXE"})) {
      HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (f == INVALID_HANDLE_VALUE) {
        MsgBoxIdFormat(ActiveArchiveWindow, IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 1;
      }
      // The extension proves little, least of all for an .EXE, so the content is searched for a
      // ZIP before any password is asked for.
      int zip = FindZipStart(f);
      CloseHandle(f);
      if (!zip) {
        MsgBoxIdFormat(ActiveArchiveWindow, IDS_ZIP_INVALID_NAMED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 1;
      }
      bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
      // A password rules out the built-in way even when no outside program is set, and a DOS
      // program needs the short form of the path.
      bool dos = outside || with_password;
      if (with_password && !ops::AskForPassword(owner, &password)) return 1;
      if (!ops::Context(owner, dos, &c)) return 1;
      std::string archive = path;
      if (dos && !ops::DosPath(owner, path, &archive)) return 1;
      b = mgr::ExtractZipArchive(c, archive, outside, with_password ? &password : nullptr);
    } else {
      size_t a = n.rfind(".A");
      if (a == std::string::npos) a = n.rfind(".a");
      // Reads the volume number from the two characters after ".A": "DATA.A01" gives "01", so 1.
      // "DATA.ARJ" gives "RJ", so 0, and passes by its mask, as does "DATA.A00"; "DATA.ABC" also
      // gives 0 but matches neither mask and is refused.
      int number = a == std::string::npos ? 0 : std::atoi(n.substr(a + 2, 2).c_str());
      if (number == 0 && !MatchesAny(n, {"*.ARJ", "*.A00"})) {
        MsgBoxId(ActiveArchiveWindow, IDS_BAD_ARJ);
        return 1;
      }
      bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
      if (with_password && !ops::AskForPassword(owner, &password)) return 1;
      std::string archive;
      if (!ops::Context(owner, true, &c) || !ops::DosPath(owner, path, &archive)) return 1;
      b = mgr::ExtractArjArchive(c, archive, with_password ? &password : nullptr);
    }
    // The command is built by now, so the local copy of the password is cleared before the run.
    ops::Wipe(&password);
    bool ran = ops::Run(&b);
    if (!ran) return 1;
  }
  SetCurrentDir(SavedDirectory);
  RefreshActiveDirList();
  return 1;
}

// target_out is null or the address of a buffer of at least 276 bytes. It is filled only after a
// clean run on members, so a caller should empty it first and test it afterwards; the return value
// 1 does not mean success.
LRESULT ExtractSelectedFiles(HWND owner, UINT message, WPARAM wparam, LPARAM target_out) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  if (slot->LastFocusedList && slot->LastFocusedList == slot->DirectoryList)
    return ExtractSelectedArchives(owner, message, wparam, target_out);
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::vector<std::string> lines = SelectedLines(slot->ArchiveList);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NEED_ARCHIVE_SELECTION);
    return 0;
  }
  const int kind = ListKindOf(slot->ArchiveList);
  const bool has_encrypted = ops::WindowLong(slot->ChildWindow, kLongHasEncrypted) != 0;
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  // Decides how names are checked, so it must agree with the choice of program made further down.
  const bool engine = kind == kListZip && !outside && !mgr::ExtractNeedsPassword(SwitchFlags, has_encrypted);
  // Each program reads the names its own way: what it would take is checked first. Only
  // comment or folder lines leave nothing to name (an empty list would take every member).
  const ops::MemberReader reader = kind == kListZip ? ops::ZipReaderFor(!engine, "PKUNZIP")
                                                    : ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"};
  std::vector<std::string> names;
  if (!ops::NameExactly(ActiveArchiveWindow, slot->ArchivePath, kind == kListZip, reader,
                        ops::ChosenMembers(lines, false), false, &names))
    return 1;
  std::string target;
  // Asked only once the names have passed, so the user does not confirm a target for a selection
  // that is then refused.
  if (!SettleTarget(owner, &target)) return 1;
  if (!WriteListFile(ActiveArchiveWindow, names)) return 1;

  mgr::CommandContext c;
  std::string password, archive = slot->ArchivePath;
  mgr::BuiltCommand b;
  if (kind == kListZip) {
    bool with_password = mgr::ExtractNeedsPassword(SwitchFlags, has_encrypted);
    bool dos = outside || with_password;
    if (with_password && !ops::AskForPassword(owner, &password)) return 1;
    if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, slot->ArchivePath, &archive))) {
      ops::Wipe(&password);
      return 1;
    }
    b = mgr::ExtractZipMembers(c, archive, outside, with_password ? &password : nullptr);
  } else {
    bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) || has_encrypted;
    if (with_password && !ops::AskForPassword(owner, &password)) return 1;
    if (!ops::Context(owner, true, &c) || !ops::DosPath(owner, slot->ArchivePath, &archive)) {
      ops::Wipe(&password);
      return 1;
    }
    b = mgr::ExtractArjMembers(c, archive, with_password ? &password : nullptr);
  }
  ops::Wipe(&password);
  // RunChecked rather than Run, because a command that ran with errors must be told apart from a
  // clean one.
  const ops::Outcome outcome = ops::RunChecked(&b);
  if (outcome == ops::Outcome::kNotRun) return 1;
  // The caller names the extracted files to another program: only after a clean run, so that
  // a file the run failed to write is never handed on as if it had come out.
  if (target_out && outcome == ops::Outcome::kDone)
    lstrcpynA(reinterpret_cast<char*>(target_out), target.c_str(), 276);
  // SettleTarget made the target current; this goes back.
  SetCurrentDir(SavedDirectory);
  RefreshActiveDirList();
  return 1;
}
