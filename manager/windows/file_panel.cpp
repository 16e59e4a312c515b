// file_panel.cpp -- the directory list's own commands: select all with its totals, rename, make
// and change directory, move files, and deleting the lines of a delete drop.
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

// ReloadArchiveList takes a slot's number, not its pointer, so the number is read back from the
// window.
int SlotIndex(HWND window) { return static_cast<int>(GetWindowLongA(window, kLongSlotIndex)); }

// A name typed into a panel dialog, as a full path in the window's own folder.
std::string InFolder(const ArchiveWindowSlot* slot, const std::string& typed) {
  // Gives an empty string without a slot or when the name cannot be placed. Each caller has to
  // test for that before it touches the disk.
  return slot ? FullPathIn(slot->ChildWindow, slot->CurrentDirectory, typed) : std::string();
}

void Exclaim(HWND owner, const char* text) { ShowMessageBox(owner, text, ProgramCaption, MB_ICONEXCLAMATION); }

// ---- RENAME
INT_PTR CALLBACK RenameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  // Looked up again for every message, and it can be null, so each use below tests it or goes
  // through InFolder, which does.
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_RENAME_FROM, EM_LIMITTEXT, 260, 0);
      SendDlgItemMessageA(dialog, IDC_RENAME_TO, EM_LIMITTEXT, 260, 0);
      if (!slot) return TRUE;
      // Only the first selected line is renamed, however many are selected.
      std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
      std::string name = lines.empty() ? std::string() : LineName(lines[0]);
      SetDlgItemTextA(dialog, IDC_RENAME_PATH, slot->CurrentDirectory);
      if (name.compare(0, 2, "[-") == 0) {
        MsgBoxId(dialog, IDS_CANT_RENAME_DRIVE);
        // Ending the dialog while it is still being set up means it never appears; the user sees
        // only the message.
        EndDialog(dialog, 1);
        return TRUE;
      }
      // "[docs]" has 6 characters, so 4 from position 1 give "docs". The size test keeps size() -
      // 2 from wrapping round on a lone bracket.
      if (!name.empty() && name[0] == '[' && name.size() >= 2) name = name.substr(1, name.size() - 2);
      SetDlgItemTextA(dialog, IDC_RENAME_FROM, name.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        std::string from = DialogItemText(dialog, IDC_RENAME_FROM, 260);
        std::string to = DialogItemText(dialog, IDC_RENAME_TO, 260);
        // Each error returns without ending the dialog, so the user can correct the name and try
        // again.
        if (to.empty()) {
          Exclaim(dialog, "You Must Enter A Filename.");
          return TRUE;
        }
        // Both names in the folder the dialog shows, whatever the process stands in.
        const std::string from_path = InFolder(slot, from), to_path = InFolder(slot, to);
        // The tests run from left to right, so MoveFileA is reached only with two full paths. It
        // fails when the new name already exists, so a rename never replaces another file.
        if (from == "." || from == ".." || from_path.empty() || to_path.empty() ||
            !MoveFileA(from_path.c_str(), to_path.c_str())) {
          Exclaim(dialog, "Error: Unable To Rename This File.");
          return TRUE;
        }
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        CancelDialog(dialog);
        return TRUE;
      }
      break;
  }
  // Also gets the WM_COMMAND messages that no branch above has taken.
  return DialogHelp(dialog, message, wparam, 7065) ? TRUE : FALSE;
}

// ---- CREATEDIR
INT_PTR CALLBACK CreateDirDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      if (slot) SetDlgItemTextA(dialog, IDC_RENAME_PATH, slot->CurrentDirectory);
      SendDlgItemMessageA(dialog, IDC_MKDIR_NAME, EM_LIMITTEXT, 256, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        std::string name = DialogItemText(dialog, IDC_MKDIR_NAME, 256);
        if (name.empty()) {
          Exclaim(dialog, "You Must Enter A Directory Name.");
          return TRUE;
        }
        const std::string path = InFolder(slot, name);
        // The empty test comes first, so CreatePath is never given a name that could not be
        // placed.
        if (path.empty() || !CreatePath(path.c_str())) {
          Exclaim(dialog, "Unable To Create The Directory.");
          return TRUE;
        }
        // The new folder shows in the list before the dialog closes. A failed attempt returns
        // earlier and leaves the list as it was.
        if (slot) RefreshDirList(slot);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        CancelDialog(dialog);
        return TRUE;
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7060) ? TRUE : FALSE;
}

// ---- ChangeDir
INT_PTR CALLBACK ChangeDirDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      SettingsLock s;
      // The box starts with the directory from the settings, while the window's own directory is
      // shown beside it. Without the lock the box stays empty.
      if (s) SetDlgItemTextA(dialog, IDC_CHDIR_TO, s->WorkingDirectory);
      SendDlgItemMessageA(dialog, IDC_CHDIR_TO, EM_LIMITTEXT, MAX_PATH, 0);
      SetDlgItemTextA(dialog, IDC_CHDIR_CURRENT, slot ? slot->CurrentDirectory : "");
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          // Read whole: a path cut at some length would name another directory.
          std::string to = DialogItemText(dialog, IDC_CHDIR_TO, MAX_PATH + 1);
          if (to.empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            return TRUE;
          }
          if (!slot) {
            EndDialog(dialog, 1);
            return TRUE;
          }
          // Relative to the folder the window shows; the window's record is the directory.
          std::string now = ExistingDirectory(InFolder(slot, to));
          // A path must leave room for its terminator: at most kPathField - 1 characters pass, so
          // the copy into CurrentDirectory below cannot cut it.
          if (now.empty() || now.size() >= static_cast<size_t>(kPathField)) {
            Exclaim(dialog, "Error: Invalid Subdirectory!");
            return TRUE;
          }
          // Called twice on purpose: first with the folder being left, before it is overwritten,
          // then with the new one. After a change from C:\DOCS to D:\WORK, both drives have had
          // their folder handed over.
          SetDriveDir(slot->ChildWindow, slot->CurrentDirectory);
          lstrcpynA(slot->CurrentDirectory, now.c_str(), kPathField);
          SetDriveDir(slot->ChildWindow, slot->CurrentDirectory);
          if (DriveBarWindow) {
            // Only a to z is raised, so 'd' (100) becomes 'D' (68).
            char letter = static_cast<char>(now[0] >= 'a' && now[0] <= 'z' ? now[0] - 32 : now[0]);
            SendMessageA(DriveBarWindow, kSelectDriveMessage, static_cast<WPARAM>(letter), 0);
          }
          // Reads CurrentDirectory, so it has to come after the new path is stored.
          RefreshDirList(slot);
          if (slot->ChildWindow == ActiveArchiveWindow) FollowDirectory(slot->CurrentDirectory);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
        case IDC_CHDIR_BROWSE: {
          char chosen[272] = "";
          // A result of 2 or an empty choice leaves what the user had typed.
          if (ShowGetTargetDialog(dialog, chosen) != 2 && chosen[0]) SetDlgItemTextA(dialog, IDC_CHDIR_TO, chosen);
          return TRUE;
        }
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7040) ? TRUE : FALSE;
}

// ---- Move_Files1
int MoveSelectedFiles(HWND dialog) {
  // Returns 1 whatever happens; trouble is told to the user in message boxes, which need the
  // dialog to be open still.
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 1;
  std::string typed = DialogItemText(dialog, IDC_MOVE_TO, 260);
  if (typed.empty()) return 1;
  std::string target = InFolder(slot, typed);
  if (target.empty()) {
    Exclaim(dialog, "Error: Invalid Subdirectory!");
    return 1;
  }
  while (target.size() > 3 && target.back() == '\\') target.pop_back();
  std::string source_dir = slot->CurrentDirectory;
  while (source_dir.size() > 1 && source_dir.back() == '\\') source_dir.pop_back();
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  uint64_t need = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != '[') need += static_cast<uint32_t>(mgr::GetLineLength(l));
  // Copied out under the lock so that the lock is released before any message box or copying.
  std::string work;
  {
    SettingsLock s;
    if (s) work = s->WorkDir;
  }
  // Each file is copied before its source goes, so the whole total must fit even for a move within
  // one drive. The work directory's drive must hold it as well, if one is set. PathFreeBytes gives
  // 0 when it cannot tell, so any total above 0 is then refused.
  if (need > PathFreeBytes(target) || (!work.empty() && need > GetDriveFreeBytes(work[0]))) {
    MsgBoxId(dialog, IDS_NO_DISK_SPACE);
    return 1;
  }
  BeginBusy();
  // Replaces whatever an earlier question left, so that it has no say in this run.
  ConfirmAnswer = 380;
  std::string failed;
  // Stops at the first file that fails. Files already moved stay in the target, and those after it
  // stay where they were.
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') continue;
    // The source by the name shown, the destination by the long one: a move keeps the
    // file's name, whichever name view is on.
    std::string source = mgr::JoinDirName(source_dir, LineName(line));
    std::string destination = mgr::JoinDirName(target, mgr::LineDisplayName(line, false));
    if (!CopyOneFile(dialog, source.c_str(), destination.c_str())) {
      failed = source;
      break;
    }
    // The source goes only after its copy is whole; a file the user chose to keep stays.
    if (LastCopyMade && !DeleteFileA(source.c_str())) {
      failed = source;
      break;
    }
  }
  EndBusy();
  // Holds at most one path, the file at which the loop stopped.
  if (!failed.empty()) {
    char text[400];
    wsprintfA(text, "Error: Couldn't Move %s.", failed.c_str());
    Exclaim(dialog, text);
  }
  return 1;
}

// OK closes the dialog whether or not every file was moved, since MoveSelectedFiles has already
// reported any failure.
INT_PTR CALLBACK MoveFilesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_MOVE_TO, EM_LIMITTEXT, 260, 0);
      if (slot) {
        SetDlgItemTextA(dialog, IDC_MOVE_CURRENT, slot->CurrentDirectory);
        SetDlgItemTextA(dialog, IDC_MOVE_TO, slot->CurrentDirectory);
      }
      // The window's own folder is filled in and selected, so typing replaces it at once.
      SendDlgItemMessageA(dialog, IDC_MOVE_TO, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, IDC_MOVE_TO));
      // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
      // the focus to its own choice of control.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          MoveSelectedFiles(dialog);
          // Done even after a failure, because some of the files may have left the folder before
          // it.
          if (slot) RefreshDirList(slot);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
        case IDC_MOVE_BROWSE: {
          char chosen[272] = "";
          if (ShowGetTargetDialog(dialog, chosen) != 2 && chosen[0]) SetDlgItemTextA(dialog, IDC_MOVE_TO, chosen);
          return TRUE;
        }
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7062) ? TRUE : FALSE;
}

}  // namespace

// Selects every eligible row or clears them all, by turns. SelectAllToggle in the slot remembers
// which came last.
LRESULT ToggleSelectAll(HWND, UINT, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 1;
  const UINT id = LOWORD(wparam);
  HWND list = id == CMD_SELECT_ALL_FILES ? slot->DirectoryList
              : id == CMD_SELECT_ALL_MEMBERS ? slot->ArchiveList
                                             : slot->LastFocusedList;
  if (!list) return 1;
  // With nothing selected the toggle is forced on, so the command never clears an already clear
  // list. The test is <= 0 because a single-selection list answers LB_ERR (-1).
  if (SendMessageA(list, LB_GETSELCOUNT, 0, 0) <= 0) slot->SelectAllToggle = 1;
  else slot->SelectAllToggle = !slot->SelectAllToggle;
  const bool directory = ListKindOf(list) == kListDirectory;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  // An index of -1 means every row. Clearing first also drops folder and drive rows the user had
  // picked, which the loop below does not select again.
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  if (slot->SelectAllToggle) {
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // Only a directory list has folder and drive rows to pass over; in other lists every row is
      // selected.
      if (directory) {
        std::string line = ListLine(list, i);
        if (!line.empty() && line[0] == '[') continue;
      }
      SendMessageA(list, LB_SETSEL, TRUE, i);
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Turning redraw on again does not paint what changed meanwhile, so the list is invalidated and
  // updated at once.
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  // Totals cover the selection if there is one, otherwise the whole list, as after a clearing
  // turn.
  if (directory) ShowListTotals(list, SendMessageA(list, LB_GETSELCOUNT, 0, 0) > 0);
  return 1;
}

// Passes wparam on unchanged, so the command id still decides which list ToggleSelectAll works on.
LRESULT SelectAllCommand(HWND owner, UINT message, WPARAM wparam, LPARAM lparam) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  if (slot->DirectoryList) SetFocus(slot->DirectoryList);
  return ToggleSelectAll(owner, message, wparam, lparam);
}

LRESULT RenameDialog(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  // Tested before the dialog opens, so RenameDlgProc normally finds a line to start from.
  if (SelectedIndexes(slot->DirectoryList, 3).empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
    return 1;
  }
  LRESULT r = RunManagerDialog(owner, "RENAME", RenameDlgProc, 0);
  if (r != 2) {
    // The renamed file may be the very archive this window shows, so its archive list is read
    // again along with the directory.
    ReloadArchiveList(SlotIndex(slot->ChildWindow));
    RefreshDirList(slot);
  }
  return r;
}

// No refresh is needed here: CreateDirDlgProc does it after a folder has been made.
LRESULT CreateDirDialog(HWND owner, UINT, WPARAM, LPARAM) {
  if (!SlotOf(ActiveArchiveWindow)) return 0;
  return RunManagerDialog(owner, "CREATEDIR", CreateDirDlgProc, 0);
}

LRESULT ChangeDirDialog(HWND owner, UINT, WPARAM, LPARAM) {
  if (!SlotOf(ActiveArchiveWindow)) return 0;
  return RunManagerDialog(owner, "ChangeDir", ChangeDirDlgProc, 0);
}

LRESULT MoveFilesDialog(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
    // A refused move leaves the flag and the result 2 behind, so a caller can tell that no dialog
    // was run.
    DialogCancelled = 1;
    return 2;
  }
  for (const std::string& l : lines)
    if (l.find('[') != std::string::npos) {
      MsgBoxId(ActiveArchiveWindow, IDS_NO_DRIVES_OR_DIRS);
      DialogCancelled = 1;
      return 2;
    }
  return RunManagerDialog(owner, "Move_Files1", MoveFilesDlgProc, 0);
}

// Returns 0 when there is nothing to do or a line is refused, on which DispatchDrop stops, and 1
// once the loop has ended, even if the user broke it off. What was deleted before that point stays
// deleted.
LRESULT DeleteDroppedFiles(HWND owner, UINT, WPARAM, DropRecord* record) {
  (void)owner;
  if (!record || !record->SourceList) return 0;
  ArchiveWindowSlot* slot = SlotOf(GetParent(record->SourceList));
  if (!slot) return 0;
  // The texts are copied first, so the loop does not depend on the list while files go.
  std::vector<std::string> lines = SelectedLines(record->SourceList);
  if (lines.empty()) return 0;
  BeginBusy();
  ConfirmAnswer = 0;
  // Each flag silences one kind of question. An answer of 381 to either box sets both, so a yes to
  // all given for a file also covers the folders after it.
  bool all_dirs = false, all_files = false;
  for (const std::string& line : lines) {
    std::string name = LineName(line);
    // The order of the tests matters: drive, then dot names, then any other folder, since all
    // three begin with a bracket.
    if (name.compare(0, 2, "[-") == 0) {
      MsgBoxId(nullptr, IDS_CANT_DELETE_DRIVE);
      EndBusy();
      return 0;
    }
    // Catches "[..]" and also every folder whose name begins with a dot, such as "[.cache]".
    if (name.compare(0, 2, "[.") == 0) {
      MsgBoxId(nullptr, IDS_CANT_DELETE_PARENT);
      EndBusy();
      return 0;
    }
    if (!name.empty() && name[0] == '[') {
      std::string dir = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
      if (dir.empty()) continue;
      std::string path = mgr::JoinDirName(slot->CurrentDirectory, dir);
      // With the question switched off in ConfirmFlags, remove is true from the start and no box
      // appears.
      bool remove = !(ConfirmFlags & mgr::kConfirmDelDir) || all_dirs;
      if (!remove) {
        HGLOBAL texts = NewConfirmTexts(LoadStringText(IDS_ASK_DELETE_SUBDIR).c_str(), path.c_str());
        if (!texts) break;
        SetArrowCursor();
        AskDeleteDir(nullptr, texts);
        ArrowCursorIfBusy();
        GlobalFree(texts);
        // 0 ends the whole delete. An answer other than 0, 380 and 381 leaves remove false, so
        // this folder is kept and the loop goes on.
        if (ConfirmAnswer == 0) break;
        if (ConfirmAnswer == 381) all_dirs = all_files = true;
        remove = ConfirmAnswer == 380 || ConfirmAnswer == 381;
      }
      // DeleteTree can fail after it has removed part of the folder. The remaining lines are then
      // left alone, and EndBusy is called here because the normal end is not reached.
      if (remove && !DeleteTree(path.c_str())) {
        MsgBoxId(nullptr, IDS_CANT_DELETE_DIRECTORY);
        EndBusy();
        return 0;
      }
      continue;
    }
    std::string path = mgr::JoinDirName(slot->CurrentDirectory, name);
    // Files have their own confirm flag, apart from the one for folders.
    bool remove = !(ConfirmFlags & mgr::kConfirmDelete) || all_files;
    if (!remove) {
      HGLOBAL texts = NewConfirmTexts(LoadStringText(IDS_ASK_DELETE_FILE).c_str(), path.c_str());
      if (!texts) break;
      SetArrowCursor();
      AskConfirmDelete(nullptr, texts);
      ArrowCursorIfBusy();
      GlobalFree(texts);
      if (ConfirmAnswer == 0) break;
      if (ConfirmAnswer == 381) all_dirs = all_files = true;
      remove = ConfirmAnswer == 380 || ConfirmAnswer == 381;
    }
    if (remove) DeleteFileA(path.c_str());
  }
  // One of the deleted files may have been this window's archive, so its list is read again. The
  // directory list is left to DispatchDrop, which refreshes the active window afterwards.
  ReloadArchiveList(SlotIndex(slot->ChildWindow));
  EndBusy();
  return 1;
}
