// drop.cpp -- the drop dispatcher: a finished drag becomes the copy, move, add, extract,
// transfer or delete that fits its source and target; and the Add, Move and Delete commands
// that feed it.
#include <cstring>
#include <optional>
#include <string>

#include "manager/common/free_space.h"
#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/list_operations.h"
#include "manager/windows/lists.h"

// MenuDrag sets this to move; Stop and the end of DispatchDrop set it back to copy, so a move from
// the menu lasts for one drag.
int MenuDragMode = mgr::kDragCopy;

namespace {

// Empty until SetListOperations copies a table in. RunListOperation answers 0 for an entry that is
// still null.
ListOperations Operations = {};

std::string ClassName(HWND w) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  return cls;
}
std::string TextOf(HWND w) {
  char t[64] = "";
  GetWindowTextA(w, t, sizeof t);
  return t;
}
// Raises only a to z: 'c' is 99, less 32 gives 67, 'C'. An empty path gives 0, and a path that
// starts with a backslash gives the backslash, so neither is mistaken for drive A or B.
char DriveLetterOf(const std::string& path) {
  char c = path.empty() ? 0 : path[0];
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// A drop that stops leaves no mode behind for the next one.
LRESULT Stop() {
  // Returns 0 so that a refusal in DispatchDrop can reset the modes and leave in one statement.
  MenuDragMode = DragMode = mgr::kDragCopy;
  return 0;
}

// Plain file copies and deletes are called directly; work on archives goes through the operations
// table, with the record passed on as lparam. None does nothing and gives 0.
LRESULT Run(mgr::DropAction action, HWND owner, UINT message, WPARAM wparam, DropRecord* record) {
  LPARAM r = reinterpret_cast<LPARAM>(record);
  switch (action) {
    case mgr::DropAction::CopyFiles: return CopyDroppedFiles(owner, message, wparam, record);
    case mgr::DropAction::AddToZip: return RunListOperation(&ListOperations::AddFilesToZip, owner, message, wparam, r);
    case mgr::DropAction::AddToArj: return RunListOperation(&ListOperations::AddFilesToArj, owner, message, wparam, r);
    case mgr::DropAction::DeleteFiles: return DeleteDroppedFiles(owner, message, wparam, record);
    case mgr::DropAction::ExtractZip: return RunListOperation(&ListOperations::ExtractFromZip, owner, message, wparam, r);
    case mgr::DropAction::ExtractArj: return RunListOperation(&ListOperations::ExtractFromArj, owner, message, wparam, r);
    case mgr::DropAction::ZipToZip: return RunListOperation(&ListOperations::TransferZipToZip, owner, message, wparam, r);
    case mgr::DropAction::ZipToArj: return RunListOperation(&ListOperations::TransferZipToArj, owner, message, wparam, r);
    case mgr::DropAction::ArjToZip: return RunListOperation(&ListOperations::TransferArjToZip, owner, message, wparam, r);
    case mgr::DropAction::ArjToArj: return RunListOperation(&ListOperations::TransferArjToArj, owner, message, wparam, r);
    case mgr::DropAction::DeleteZip: return RunListOperation(&ListOperations::DeleteFromZip, owner, message, wparam, r);
    case mgr::DropAction::DeleteArj: return RunListOperation(&ListOperations::DeleteFromArj, owner, message, wparam, r);
    case mgr::DropAction::None: break;
  }
  return 0;
}

}  // namespace

void SetListOperations(const ListOperations& operations) { Operations = operations; }

// The member pointer names the table entry to call, so callers need not know whether it has been
// set.
LRESULT RunListOperation(ListOperation ListOperations::*which, HWND owner, UINT message, WPARAM wparam, LPARAM lparam) {
  ListOperation op = Operations.*which;
  return op ? op(owner, message, wparam, lparam) : 0;
}

// Works in a fixed order: tell source and target kinds, create a missing archive, choose the
// action, check space and comments, ask, run, then refresh the lists. Returns 1 once the action
// has run, 0 when the drop is stopped or a delete reports 0.
LRESULT DispatchDrop(HWND owner, UINT message, WPARAM wparam, DropRecord* record) {
  if (!ActiveArchiveWindow || !record || !record->SourceList) return 0;
  HWND source = record->SourceList;
  const int source_kind = ListKindOf(source);
  ArchiveWindowSlot* source_slot = SlotOf(GetParent(source));
  if (!source_kind || !source_slot) return Stop();

  HWND target = record->TargetWindow;
  int target_kind = 0;
  ArchiveWindowSlot* target_slot = nullptr;
  bool drive_button = false;
  // No target window, or one that has gone, means delete. DeleteFilesCommand relies on this by
  // passing a record without a target.
  if (!target || !IsWindow(target)) {
    target_kind = mgr::kDropDelete;
  } else {
    std::string cls = ClassName(target);
    if (lstrcmpiA(cls.c_str(), "tkbutton") == 0) {
      target_kind = kListDirectory;
      // target_slot stays null for a drive button, so the code below takes the directory from the
      // button's caption and has no target list to refresh.
      drive_button = true;
    } else if (lstrcmpiA(cls.c_str(), "mdiclient") == 0 && target != MdiClientWindow) {
      return Stop();
    } else {
      target_kind = ListKindOf(target);
      target_slot = SlotOf(GetParent(target));
      if (!target_kind || !target_slot) return Stop();
      // The target window has no archive yet, so one is made first. Its kind is known only after
      // the dialog, which is why the action is chosen further down.
      if (target_kind != kListDirectory && !target_slot->ArchivePath[0]) {
        if (opguard::RefusedWhileRunning(owner)) return Stop();
        opguard::Asking asking;
        NewArchiveDialog(owner, message, CMD_NEW_ARCHIVE, reinterpret_cast<LPARAM>(target));
        if (DialogCancelled) return Stop();
        target_kind = NewWindowKind;
        // The list must carry the new kind too, so that later calls to ListKindOf agree with
        // target_kind.
        if (target_slot->ArchiveList) SetListKind(target_slot->ArchiveList, target_kind);
      }
    }
  }

  // An archive operation starts only when none runs, and from its first question on the frame
  // stays open under it.
  const mgr::DropAction action = mgr::DropActionFor(source_kind, target_kind);
  const bool archive_operation = action != mgr::DropAction::CopyFiles && action != mgr::DropAction::DeleteFiles;
  if (archive_operation && opguard::RefusedWhileRunning(owner)) return Stop();
  // Kept outside the if so that it lives until the function returns, through the questions and the
  // operation itself. File copies and file deletes leave it empty.
  std::optional<opguard::Asking> asking;
  if (archive_operation) asking.emplace();

  // Taken once, before anything runs: the refreshes further down rebuild the lists and would lose
  // the selection.
  std::vector<std::string> lines = SelectedLines(source);
  if (source_kind == kListDirectory && target_kind == kListDirectory) {
    for (const std::string& l : lines)
      if (!l.empty() && l[0] == '[') {
        MsgBoxId(owner, IDS_FILES_ONLY);
        return Stop();
      }
  }
  bool comments = false;
  int count = 0;
  uint64_t need = 0;
  for (const std::string& l : lines) {
    // Comment rows are neither counted nor measured. A selection of nothing else leaves count at 0
    // and stops below without a message.
    if (!l.empty() && l[0] == '>') {
      comments = true;
      continue;
    }
    ++count;
    // The cast keeps each length from 0 to 4294967295, so a value with its top bit set cannot
    // lower the 64-bit sum.
    need += static_cast<uint32_t>(mgr::GetLineLength(l));
  }
  if (count == 0) return Stop();

  std::string target_dir;
  std::string target_text;
  // Free space is counted in 64 bits (the operations' check): a drive past 4 GB has room.
  if (target_kind == kListDirectory) {
    if (drive_button) {
      std::string text = TextOf(target);
      // The first character of the button's caption is the drive letter; a button without a
      // caption stands for C.
      target_dir = DriveDirectory(source_slot->ChildWindow, text.empty() ? 'C' : text[0]);
    } else {
      target_dir = target_slot->CurrentDirectory;
    }
    target_text = target_dir;
    if (!CheckFreeSpace(owner, need, target_dir.c_str(), false)) return Stop();
  } else if (target_kind == kListZip || target_kind == kListArj) {
    std::string path = target_slot->ArchivePath;
    // Room for twice the present archive is asked for on top of the files: 1 MB dropped on a 5 MB
    // archive needs 11 MB.
    need += 2ull * static_cast<uint32_t>(GetWindowLongA(target_slot->ChildWindow, kLongArchiveFileSize));
    // This text is only for the question; the space check gets the real path, empty or not.
    target_text = path.empty() ? std::string("[Untitled] Archive") : path;
    // Multiple volumes spare a floppy target the check.
    const char letter = DriveLetterOf(path);
    const bool floppy = letter == 'A' || letter == 'B';
    if (!CheckFreeSpace(owner, need, path.c_str(), floppy && (SwitchFlags & mgr::kSwMultiVolume))) return Stop();
    // Comments refuse a drop on an archive even when members are selected with them. A drop on a
    // directory just passes over them.
    if (comments) {
      ShowMessageBox(owner, "You can't drag file comments.", ProgramCaption, MB_ICONEXCLAMATION);
      return Stop();
    }
  } else {
    if (comments) {
      ShowMessageBox(owner, "You can't delete file comments.", ProgramCaption, MB_ICONEXCLAMATION);
      return Stop();
    }
    if (!source_slot->LastFocusedList || SelectedIndexes(source_slot->LastFocusedList, 3).empty()) return Stop();
    // An answer left by an earlier drag or Yes to All must not stand in for this delete's own.
    ConfirmAnswer = 0;
  }

  if (target_kind != mgr::kDropDelete) {
    if (!(ConfirmFlags & mgr::kConfirmDragDrop)) {
      // With the drag question switched off, the answer is set as if it had been asked, and the
      // stop test below is not reached.
      ConfirmAnswer = 381;
    } else {
      // Set to a refusal before asking, so a box that closes without storing an answer stops the
      // drop. 382 and 0 both stop.
      ConfirmAnswer = 382;
      HGLOBAL texts = NewConfirmTexts(mgr::DragConfirmNames(lines, ShortNamesView != 0).c_str(), target_text.c_str());
      if (!texts) return Stop();
      AskConfirmDrag(owner, texts);
      // The texts belong to this function and are needed until the box has closed.
      GlobalFree(texts);
      if (ConfirmAnswer == 382 || ConfirmAnswer == 0) return Stop();
    }
  }

  LRESULT result = Run(action, owner, message, wparam, record);
  switch (action) {
    case mgr::DropAction::CopyFiles:
      SendMessageA(source, LB_RESETCONTENT, 0, 0);
      InvalidateRect(source_slot->ChildWindow, nullptr, TRUE);
      break;
    case mgr::DropAction::AddToZip:
      ShowListTotals(source, false);
      break;
    case mgr::DropAction::AddToArj:
      FollowDirectory(source_slot->CurrentDirectory);
      ShowListTotals(source, false);
      break;
    case mgr::DropAction::DeleteFiles:
    case mgr::DropAction::DeleteZip:
    case mgr::DropAction::DeleteArj:
    case mgr::DropAction::None:
      break;
    // Reached by the two extracts and the four transfers, whose source is an archive list.
    default:
      RereadArchiveList(source_slot);
      break;
  }
  if (target_kind == kListZip || target_kind == kListArj) {
    RereadArchiveList(target_slot);
  } else if (target_kind == kListDirectory && target_slot) {
    // A delete that returns 0 leaves through Stop just below, so it also skips the last refresh of
    // the active window.
    RefreshDirList(target_slot);
  } else if (target_kind == mgr::kDropDelete && result == 0) {
    return Stop();
  }
  DragMode = MenuDragMode = mgr::kDragCopy;
  if (ArchiveWindowSlot* active = SlotOf(ActiveArchiveWindow)) RefreshDirList(active);
  return 1;
}

// Always returns 1: what StartCopyFiles answers is not passed on, and DispatchDrop goes on to
// refresh the lists.
LRESULT CopyDroppedFiles(HWND owner, UINT message, WPARAM wparam, DropRecord* record) {
  StartCopyFiles(owner, message, wparam, reinterpret_cast<LPARAM>(record));
  return 1;
}

namespace {
// Starts a drag from the menu by sending the list the mouse press a user would make. Both modes
// are set before that, because SendMessageA runs the list's handler before it returns.
LRESULT MenuDrag(UINT help_id, bool move) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  std::string help = LoadStringText(help_id);
  lstrcpynA(StatusHelpText, help.c_str(), sizeof StatusHelpText);
  if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
  if (!slot) {
    MsgBoxId(FrameWindow, IDS_NO_SELECTION);
    return 1;
  }
  DragMode = move ? mgr::kDragMove : mgr::kDragCopy;
  if (move) MenuDragMode = mgr::kDragMove;
  HWND list = slot->LastFocusedList;
  // Only whether something is selected matters here, so asking for at most three indexes spares a
  // walk over a long selection.
  if (list && !SelectedIndexes(list, 3).empty()) {
    if (move) SendMessageA(list, WM_KEYDOWN, VK_SHIFT, 0);
    // The point (-10, -10) lies outside the client area, so the press lands on no row. Each half
    // travels as 0xFFF6 and reads as -10 again when taken as a signed word.
    SendMessageA(list, WM_LBUTTONDOWN, move ? MK_SHIFT : 0, MAKELPARAM(-10, -10));
  } else {
    // Nothing was dragged, so the move mode set above must not wait for the next drag.
    if (move) MenuDragMode = DragMode = mgr::kDragCopy;
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
  }
  return 1;
}
}  // namespace

LRESULT AddFilesCommand(HWND, UINT, WPARAM, LPARAM) { return MenuDrag(IDS_HELP_ADD_REQUEST, false); }
LRESULT MoveFilesCommand(HWND, UINT, WPARAM, LPARAM) { return MenuDrag(IDS_HELP_MOVE_REQUEST, true); }

LRESULT DeleteFilesCommand(HWND, UINT, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 1;
  // Stands for a delete while DispatchDrop runs. Stop and the dispatcher's normal end set copy
  // again; the test at the end covers the ways out that do neither, such as an empty selection.
  DragMode = 0;
  const UINT id = LOWORD(wparam);
  // The two specific commands name their list; any other id means the list that last had the
  // focus.
  HWND list = id == CMD_DELETE_MEMBERS ? slot->ArchiveList : id == CMD_DELETE_FILES ? slot->DirectoryList : slot->LastFocusedList;
  if (list && !SelectedIndexes(list, 3).empty()) {
    // Zero-filled, so TargetWindow is null and DispatchDrop takes the drop for a delete. A local
    // record is enough because the call returns only when the work is done.
    DropRecord record = {};
    record.SourceList = list;
    DispatchDrop(slot->ChildWindow, 0, 0, &record);
  } else {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
  }
  // A delete never leaves its mode for the next drag.
  if (DragMode == 0) DragMode = mgr::kDragCopy;
  return 1;
}
