// transfer.cpp -- extracting members dragged out of a ZIP or ARJ list onto a directory list or
// a drive button, and transfers between two archive windows through the work directory. A
// move deletes a member from its source only once it is complete where it went.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/drag_internal.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/lists.h"

namespace drag {
namespace {

bool IsDriveButton(HWND w) {
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  return lstrcmpiA(cls, "tkbutton") == 0;
}

// The extraction directory of a drop: a list's window directory, a drive button's remembered
// (or current) directory on that drive, or the work directory.
std::string ExtractionDirectory(HWND target, ArchiveWindowSlot* source_slot, bool* target_window) {
  *target_window = false;
  std::string dir;
  if (!target || !IsWindow(target)) {
    dir = ops::WorkDirectory();
  } else if (IsDriveButton(target)) {
    char text[10] = "";
    GetWindowTextA(target, text, sizeof text);
    char letter = text[0] >= 'a' && text[0] <= 'z' ? static_cast<char>(text[0] - 32) : text[0];
    dir = letter ? DriveDirectory(source_slot->ChildWindow, letter) : std::string();
  } else {
    ArchiveWindowSlot* slot = SlotOf(GetParent(target));
    if (!slot) return std::string();
    dir = slot->CurrentDirectory;
    *target_window = true;
  }
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}

}  // namespace

bool ExtractDragged(HWND owner, HWND source_list, HWND target, bool zip, Extracted* out) {
  ArchiveWindowSlot* source_slot = IsWindow(source_list) ? SlotOf(GetParent(source_list)) : nullptr;
  if (!source_slot || !source_slot->ArchivePath[0]) return false;
  const std::string archive_long = source_slot->ArchivePath;
  bool target_window = false;
  std::string dir = ExtractionDirectory(target, source_slot, &target_window);
  if (dir.empty() || SetCurrentDir(dir.c_str()) != 0) {
    // The members would land wherever happens to be current: stop instead.
    MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, dir.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  out->directory = dir;
  out->folders_restored = mgr::DragExtractKeepsFolders(SwitchFlags, target_window);

  const bool has_encrypted = ops::WindowLong(source_slot->ChildWindow, kLongHasEncrypted) != 0;
  const bool with_password = mgr::DragExtractNeedsPassword(SwitchFlags, has_encrypted);
  const bool outside = zip && mgr::ZipUsesOutsideProgram(SwitchFlags);
  const bool dos = !zip || outside || with_password;
  std::vector<int> indexes = SelectedIndexes(source_list);
  std::vector<std::string> chosen;
  for (int i : indexes) {
    std::string line = ListLine(source_list, i), n;
    if (!mgr::LineMemberName(line, false, &n)) continue;
    chosen.push_back(n);
    out->lines.push_back(i);
    out->names.push_back(n);
  }
  // Each program reads the names its own way: what it would take is checked first (an empty
  // list would take every member). ARJ gets -p or -p1: whole stored names.
  const ops::MemberReader reader =
      zip ? ops::ZipReaderFor(dos, "PKUNZIP") : ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"};
  std::vector<std::string> list_names;
  if (!ops::NameExactly(owner, archive_long, zip, reader, chosen, false, &list_names)) {
    SetCurrentDir(SavedDirectory);
    return false;
  }
  ReadHeld(archive_long, zip, false, &out->source);
  if (!target) {
    // A stale file of the same name must not stand in for a member that did not arrive.
    for (const std::string& n : out->names) {
      std::string stale = dir + "\\" + mgr::MemberBaseName(n);
      DWORD a = GetFileAttributesA(stale.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesA(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(stale.c_str());
      }
    }
  }
  if (!WriteListFile(owner, list_names)) {
    SetCurrentDir(SavedDirectory);
    return false;
  }

  std::string password, archive = archive_long;
  if (with_password && !ops::AskForPassword(owner, &password)) {
    SetCurrentDir(SavedDirectory);
    return false;
  }
  mgr::CommandContext c;
  if (!ops::Context(owner, dos, &c) || (dos && !ops::DosPath(owner, archive_long, &archive))) {
    ops::Wipe(&password);
    SetCurrentDir(SavedDirectory);
    return false;
  }
  mgr::DragExtract e;
  e.target_window = target_window;
  e.outside = outside;
  e.password = with_password ? &password : nullptr;
  mgr::BuiltCommand b = zip ? mgr::DragExtractZip(c, archive, e) : mgr::DragExtractArj(c, archive, e);
  ops::Wipe(&password);
  bool ran = ops::Run(&b);
  SetCurrentDir(SavedDirectory);
  return ran;
}

int KeepOnlyArrived(HWND source_list, const Extracted& x, const std::vector<bool>& ok) {
  int left = 0;
  for (size_t i = 0; i < x.lines.size(); ++i) {
    if (ok[i]) ++left;
    else SendMessageA(source_list, LB_SETSEL, FALSE, x.lines[i]);
  }
  return left;
}

}  // namespace drag

namespace {

// Each extracted member is a complete file where it landed: its length and CRC-32 as stored.
std::vector<bool> ArrivedOnDisk(const drag::Extracted& x) {
  std::vector<bool> ok(x.names.size(), false);
  for (size_t i = 0; i < x.names.size(); ++i) {
    const mgr::HeldMember* m = mgr::FindMember(x.source, x.names[i]);
    uint32_t crc = 0, size = 0;
    std::string file = x.directory + (x.directory.back() == '\\' ? "" : "\\") +
                       mgr::ExtractedPath(x.names[i], x.folders_restored);
    ok[i] = m && drag::FileCrc(file, &crc, &size) && crc == m->crc && size == m->size;
  }
  return ok;
}

// The delete that ends a move: the source list with only the arrived members still selected.
void DeleteMoved(HWND owner, HWND source_list, bool zip, const drag::Extracted& x, const std::vector<bool>& ok) {
  if (!drag::KeepOnlyArrived(source_list, x, ok)) return;
  DropRecord copy = {};
  copy.SourceList = source_list;
  LPARAM r = reinterpret_cast<LPARAM>(&copy);
  if (zip) DeleteFromZip(owner, 0, 0, r);
  else DeleteFromArj(owner, 0, 0, r);
}

LRESULT ExtractByDrag(HWND owner, LPARAM record_param, bool zip) {
  DropRecord* record = reinterpret_cast<DropRecord*>(record_param);
  if (!record) return 0;
  const DropRecord copy = *record;
  const bool move = DragMode == mgr::kDragMove;
  drag::Extracted x;
  std::vector<bool> ok;
  {
    ops::OperationScope scope;
    if (!scope.ok()) return 0;
    if (!drag::ExtractDragged(owner, copy.SourceList, copy.TargetWindow, zip, &x)) return 0;
    if (move) ok = ArrivedOnDisk(x);
  }
  if (move) DeleteMoved(owner, copy.SourceList, zip, x, ok);
  return 1;
}

LRESULT TransferByDrag(HWND owner, LPARAM record_param, bool from_zip, bool to_zip) {
  DropRecord* record = reinterpret_cast<DropRecord*>(record_param);
  if (!record) return 0;
  const DropRecord copy = *record;
  const bool move = DragMode == mgr::kDragMove;
  drag::Extracted x;
  std::vector<bool> ok;
  LRESULT result;
  {
    ops::OperationScope scope;
    if (!scope.ok()) return 0;
    if (!drag::ExtractDragged(owner, copy.SourceList, nullptr, from_zip, &x)) return 0;
    std::vector<mgr::HeldMember> held;
    result = drag::AddDragged(owner, nullptr, copy.TargetWindow, to_zip, &x.names, &held);
    if (!result) return 0;
    // A member counts as moved once the target holds it intact under its name: the work file's
    // base name, at the target's root.
    ok.assign(x.names.size(), false);
    for (size_t i = 0; i < x.names.size(); ++i) {
      const mgr::HeldMember* m = mgr::FindMember(x.source, x.names[i]);
      ok[i] = m && mgr::SafelyHeld(held, {mgr::MemberBaseName(x.names[i])}, m->crc, m->size);
    }
  }
  if (move) DeleteMoved(owner, copy.SourceList, from_zip, x, ok);
  return result;
}

}  // namespace

LRESULT ExtractFromZip(HWND owner, UINT, WPARAM, LPARAM record) { return ExtractByDrag(owner, record, true); }
LRESULT ExtractFromArj(HWND owner, UINT, WPARAM, LPARAM record) { return ExtractByDrag(owner, record, false); }
LRESULT TransferZipToZip(HWND owner, UINT, WPARAM, LPARAM record) { return TransferByDrag(owner, record, true, true); }
LRESULT TransferZipToArj(HWND owner, UINT, WPARAM, LPARAM record) { return TransferByDrag(owner, record, true, false); }
LRESULT TransferArjToZip(HWND owner, UINT, WPARAM, LPARAM record) { return TransferByDrag(owner, record, false, true); }
LRESULT TransferArjToArj(HWND owner, UINT, WPARAM, LPARAM record) { return TransferByDrag(owner, record, false, false); }
