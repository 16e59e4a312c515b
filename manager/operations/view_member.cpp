// view_member.cpp -- a double-clicked member: extracted alone into the work directory and opened
// with its associated program, or, for a program, extracted with the archive's DLLs and
// overlays and started there.
#include <cstring>
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/view_rules.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Join(const std::string& dir, const std::string& name) {
  return dir + (!dir.empty() && dir.back() == '\\' ? "" : "\\") + name;
}

// A copy left from an earlier view, or one a failed extraction would leave in place, must not
// be what gets opened: it goes first. False (after a message) when it cannot be removed.
bool RemoveStale(HWND owner, const std::string& path) {
  if (!Exists(path)) return true;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  if (!Exists(path)) return true;
  MsgBoxIdFormat(owner, IDS_STALE_MEMBER_IN_USE, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

// The DLLs and overlays of an earlier run would be loaded beside the new program.
void RemoveStaleLibraries(const std::string& work) {
  for (const char* mask : {"*.DLL", "*.OVL"}) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(work, mask).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string p = Join(work, fd.cFileName);
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(p.c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
}

// The member the operation works on: the first selected line of the focused list. False when
// there is none, or it is a folder (or, for viewing, a comment) line.
bool SelectedMember(ArchiveWindowSlot* slot, std::string* name) {
  HWND list = slot->LastFocusedList ? slot->LastFocusedList : slot->ArchiveList;
  std::vector<std::string> lines = SelectedLines(list, 3);
  if (lines.empty()) return false;
  std::string n = LineName(lines[0]);
  if (n.empty() || n[0] == '[' || n[0] == '>') return false;
  // The stored name, whatever the list shows.
  return mgr::LineMemberName(lines[0], false, name);
}

bool IsArj(ArchiveWindowSlot* slot) {
  HWND list = slot->LastFocusedList ? slot->LastFocusedList : slot->ArchiveList;
  return ListKindOf(list) == kListArj;
}

// Builds the command for the chosen back end and runs it; the password never outlives it.
// False when nothing ran (a cancelled password, a path no DOS line can carry, a missing engine).
bool ExtractMember(HWND owner, ArchiveWindowSlot* slot, const std::string& member, bool run) {
  const bool arj = IsArj(slot);
  const bool has_encrypted = ops::WindowLong(slot->ChildWindow, kLongHasEncrypted) != 0;
  const bool outside = mgr::ZipUsesOutsideProgram(SwitchFlags);
  const bool with_password =
      run ? mgr::RunNeedsPassword(SwitchFlags) : mgr::ViewNeedsPassword(SwitchFlags, has_encrypted);
  const bool dos = arj || outside || with_password;
  // The member is named on the command line; a name that would take namesakes in other folders
  // (all extracted into the one work directory) is refused. ARJ views with -p, whole names.
  ops::MemberReader reader = ops::ZipReaderFor(dos, "PKUNZIP");
  if (arj) reader = {run ? mgr::NameReader::kDos : mgr::NameReader::kArjFullPaths, "ARJ"};
  reader.as_argument = true;
  std::vector<std::string> forms;
  if (!ops::NameExactly(owner, slot->ArchivePath, !arj, reader, {member}, false, &forms)) return false;
  std::string password;
  if (with_password && !ops::AskForPassword(owner, &password)) return false;
  mgr::CommandContext c;
  std::string archive = slot->ArchivePath;
  if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, slot->ArchivePath, &archive))) {
    ops::Wipe(&password);
    return false;
  }
  const std::string* pw = with_password ? &password : nullptr;
  mgr::BuiltCommand b;
  if (run) b = arj ? mgr::RunArjMember(c, archive, member, pw) : mgr::RunZipMember(c, archive, member, outside, pw);
  else b = arj ? mgr::ViewArjMember(c, archive, member, pw) : mgr::ViewZipMember(c, archive, member, outside, pw);
  ops::Wipe(&password);
  return ops::Run(&b);
}

}  // namespace

LRESULT ViewArchiveMember(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  const std::string work = ops::WorkDirectory();
  std::string member;
  if (!slot->ArchivePath[0] || !SelectedMember(slot, &member)) return 1;
  if (SetCurrentDir(work.c_str()) != 0) return 1;
  const std::string file = Join(work, mgr::MemberBaseName(member));
  if (!RemoveStale(owner, file)) return 1;
  if (!ExtractMember(owner, slot, member, false)) return 1;
  // Only what this extraction wrote is opened.
  if (!Exists(file)) {
    MsgBoxIdFormat(owner, IDS_MEMBER_NOT_EXTRACTED, mgr::MemberBaseName(member).c_str(),
                   MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 1;
  }
  char path[kPathField];
  lstrcpynA(path, file.c_str(), sizeof path);
  OpenWithAssociation(owner, 0, SW_SHOW, reinterpret_cast<LPARAM>(path));
  return 1;
}

LRESULT RunArchiveMember(HWND owner, UINT, WPARAM, LPARAM lparam) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  const std::string work = ops::WorkDirectory();
  std::string member;
  if (!slot->ArchivePath[0] || !SelectedMember(slot, &member)) return 1;
  if (!mgr::IsRunnableMember(member)) {
    ShowMessageBox(owner, LoadStringText(IDS_PROGRAM_EXTENSIONS).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
    return 1;
  }
  if (SetCurrentDir(work.c_str()) != 0) return 1;
  std::string program = lparam ? reinterpret_cast<const char*>(lparam) : "";
  if (program.empty()) program = Join(work, mgr::MemberBaseName(member));
  if (!RemoveStale(owner, Join(work, mgr::MemberBaseName(member)))) return 1;
  RemoveStaleLibraries(work);
  if (!ExtractMember(owner, slot, member, true)) return 1;
  if (!Exists(program)) return 1;  // a program that was not extracted is not started
  size_t slash = program.rfind('\\');
  std::string folder = slash == std::string::npos ? work : program.substr(0, slash);
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  // Started through its 8.3 form, as the system's older loaders expect.
  char short_path[272] = "";
  std::string start = program;
  if (GetShortPath(short_path, program.c_str()) && short_path[0]) start = short_path;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (CreateProcessA(start.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return 1;
}
