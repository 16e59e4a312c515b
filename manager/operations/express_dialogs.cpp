// express_dialogs.cpp -- the Express commands' first dialogs: NEW_ARCHIVE in its Express form
// and the archive picked for Add and Move (both go on to SelFilesForArc), and ExtractOptions.
#include <cstring>
#include <string>

#include "manager/common/file_dialogs.h"
#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/express_dialogs.h"
#include "manager/operations/express_operations.h"
#include "manager/res/manager_res.h"

// Asks the opening questions of the Express commands and leaves the answers in globals that the
// next dialog reads. ExpressNewArchive either opens NEW_ARCHIVE, which builds a path for a new
// archive, or lets the user pick an existing one; both ways fill ExpressArchivePath before
// ShowSelFilesForArcDialog is called. ShowExtractOptionsDialog needs FileNameBuf to name the
// archive already, and passes the target on through ExpressDirBuf and the current directory.
// DialogCancelled carries the outcome between nested dialogs, so it is cleared after each side
// dialog.
char ExpressArchivePath[264] = "";

namespace {

bool OnFloppy(const std::string& dir) {
  // Clearing bit 0x20 turns a lower-case drive letter into upper case: 'a' (0x61) becomes 'A'
  // (0x41). An empty path gives 0 and does not count as a floppy.
  char c = dir.empty() ? 0 : static_cast<char>(dir[0] & ~0x20);
  return c == 'A' || c == 'B';
}

bool IsDirectory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test by itself, so a
  // failed lookup is ruled out first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void WriteExpArcDir(const std::string& dir) {
  WritePrivateProfileStringA("Express File Dir", "ExpArcDir", dir.c_str(), IniFilePath().c_str());
}

// SelFilesForArc's own cancel flag outlives NEW_ARCHIVE's end with 1.
int SelFilesCancelled = 0;

// ---- NEW_ARCHIVE, Express form.

INT_PTR CALLBACK ExpressNewProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7043)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      SetWindowTextA(dialog, "Create New Archive");
      HWND combo = GetDlgItem(dialog, IDC_NEWARC_FOLDER);
      {
        SettingsLock s;
        SetWindowTextA(combo, s ? s->Source : "");
      }
      LoadHistory("Express New", "New", combo, 10);
      // Read back after LoadHistory, so that the folder made current is the one the user really
      // sees in the box.
      std::string shown = DialogItemText(dialog, IDC_NEWARC_FOLDER, 260);
      if (!shown.empty()) SetCurrentDir(shown.c_str());
      SendMessageA(combo, CB_LIMITTEXT, 260, 0);
      SendDlgItemMessageA(dialog, IDC_NEWARC_NAME, EM_LIMITTEXT, 259, 0);
      CheckRadioButton(dialog, IDC_NEWARC_ZIP, IDC_NEWARC_ARJ, IDC_NEWARC_ZIP);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_NEWARC_BROWSE: {
          char chosen[276] = {};
          ShowGetTargetDialog(dialog, chosen);
          if (!DialogCancelled && chosen[0]) SetDlgItemTextA(dialog, IDC_NEWARC_FOLDER, chosen);
          // Cancelling the folder browser must not read as cancelling this dialog.
          DialogCancelled = 0;
          return TRUE;
        }
        case IDC_NEWARC_SWITCHES:
          if (IsItemChecked(dialog, IDC_NEWARC_ZIP)) ShowZipSwitchesDialog(dialog, 0, 0, 0);
          else ShowArjSwitchesDialog(dialog, 0, 0, 0);
          DialogCancelled = 0;
          return TRUE;
        case IDOK: {
          std::string typed = DialogItemText(dialog, IDC_NEWARC_FOLDER, 259);
          if (typed.empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            return TRUE;
          }
          std::string name = DialogItemText(dialog, IDC_NEWARC_NAME, 259);
          if (name.empty()) {
            MsgBoxId(dialog, IDS_INVALID_ARCHIVE_NAME);
            return TRUE;
          }
          // ".", ".\x" and ".." resolve against the current directory, which is the folder
          // shown first.
          std::string folder = FullPathOf(mgr::NewArchiveFolder(typed));
          if (folder.empty()) {
            RefusePathTooLong(dialog, typed);
            return TRUE;
          }
          // A drive root keeps its backslash: "C:\" has 3 characters and stays, while "C:\WORK\"
          // becomes "C:\WORK". Cut to "C:", a root would mean the current directory of that drive.
          if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
          // The folder is remembered before the archive name is judged, so it stays in the history
          // and the INI file even when the name is refused below.
          SaveHistory("Express New", "New", folder.c_str(), 10, 0);
          WriteExpArcDir(folder);
          std::string path;
          mgr::ExpressPathResult r =
              mgr::ExpressNewArchivePath(folder, name, IsItemChecked(dialog, IDC_NEWARC_ARJ), &path);
          if (r == mgr::ExpressPathResult::kOk) {
            // A name may hold folders of its own: the path is judged as the system resolves it.
            std::string full = FullPathOf(path);
            if (full.empty()) r = mgr::ExpressPathResult::kTooLong;
            else path = full;
          }
          if (r == mgr::ExpressPathResult::kTooLong) {
            RefusePathTooLong(dialog, folder + "\\" + name);
            return TRUE;
          }
          // The extension is judged on the resolved path, and an existing folder is refused even
          // if its name ends like an archive's.
          if (r != mgr::ExpressPathResult::kOk || mgr::ExpressKindOfName(path) == mgr::ExpressKind::kNone ||
              IsDirectory(path)) {
            MsgBoxId(dialog, IDS_INVALID_ARCHIVE_NAME);
            return TRUE;
          }
          lstrcpynA(ExpressArchivePath, path.c_str(), sizeof ExpressArchivePath);
          // The picker opens over this dialog, which then ends with IDOK even if the picker was
          // cancelled. The true outcome travels in SelFilesCancelled, so it must be copied
          // straight after the call.
          ShowSelFilesForArcDialog(dialog, CMD_EXPRESS_NEW);
          SelFilesCancelled = DialogCancelled;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          SelFilesCancelled = 1;
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- ExtractOptions.

INT_PTR CALLBACK ExtractOptionsProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7045)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      CheckRadioButton(dialog, IDC_EXP_ENTIRE, IDC_EXP_SELECTED_ONLY, IDC_EXP_ENTIRE);
      HWND combo = GetDlgItem(dialog, IDC_EXP_TARGET);
      {
        SettingsLock s;
        SetWindowTextA(combo, s ? s->Target : "");
      }
      LoadHistory("Express Extract", "Extract", combo, 10);
      SendMessageA(combo, CB_LIMITTEXT, 255, 0);
      std::string shown = DialogItemText(dialog, IDC_EXP_TARGET, 255);
      if (!shown.empty()) SetCurrentDir(shown.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_EXP_BROWSE: {
          char chosen[276] = {};
          ShowGetTargetDialog(dialog, chosen);
          if (!DialogCancelled && chosen[0]) SetDlgItemTextA(dialog, IDC_EXP_TARGET, chosen);
          DialogCancelled = 0;
          return TRUE;
        }
        case IDOK: {
          DialogCancelled = 0;
          std::string typed = DialogItemText(dialog, IDC_EXP_TARGET, 255);
          if (typed.empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            return TRUE;
          }
          std::string target = FullPathOf(mgr::NewArchiveFolder(typed));
          if (target.empty()) {
            RefusePathTooLong(dialog, typed);
            return TRUE;
          }
          if (target.size() > 3 && target.back() == '\\') target.pop_back();
          // Drive roots such as "C:\" (3 characters) skip the test, since they cannot be created.
          if (target.size() > 3 && !IsDirectory(target)) {
            if (MsgBoxIdFormat(dialog, IDS_ASK_CREATE_DIRECTORY, target.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
              EndDialog(dialog, IDCANCEL);
              return TRUE;
            }
            CreatePath(target.c_str());
            // What counts is whether the folder now exists, not what CreatePath returned. On
            // failure the dialog stays open for another target.
            if (!IsDirectory(target)) {
              MsgBoxId(dialog, IDS_CANT_CREATE_DESTINATION);
              return TRUE;
            }
          }
          lstrcpynA(ExpressDirBuf, target.c_str(), sizeof ExpressDirBuf);
          // Both ways of extracting get the target here: the whole-archive way reads
          // ExpressDirBuf, while the ExtractPart dialog starts from the current directory. Both
          // must be set before ShowExtractPartDialog.
          SetCurrentDir(target.c_str());
          SaveHistory("Express Extract", "Extract", target.c_str(), 10, 0);
          ShowExtractPartDialog(dialog, IsItemChecked(dialog, IDC_EXP_SELECTED_ONLY) ? 1 : 0);
          // After a cancelled or failed extraction this dialog stays open, so the user can change
          // the target and try again.
          if (DialogCancelled == 1) return TRUE;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT ExpressNewArchive(HWND owner, UINT, WPARAM wparam, LPARAM) {
  const int command = LOWORD(wparam);
  // From the first question on, the frame stays open under the operation.
  if (opguard::RefusedWhileRunning(owner)) {
    DialogCancelled = 1;
    return 0;
  }
  opguard::Asking asking;
  if (command == CMD_EXPRESS_NEW) {
    // Preset to cancelled: only a picker that ends without cancelling, reached through OK in
    // NEW_ARCHIVE, clears it.
    SelFilesCancelled = 1;
    INT_PTR r = RunManagerDialog(owner, "NEW_ARCHIVE", ExpressNewProc, 0);
    DialogCancelled = SelFilesCancelled;
    return r;
  }
  // Add and Move: an existing archive, picked where the last Express archive was.
  GetCurrentDirectoryA(sizeof SavedDirectory, SavedDirectory);
  // A private copy, because SavedDirectory is a global that later operations overwrite. The early
  // exits below go back to this directory.
  const std::string saved = SavedDirectory;
  std::string arc_dir;
  {
    SettingsLock s;
    if (s) arc_dir = s->ExpArcDir;
  }
  // A remembered floppy folder is not entered, which avoids touching a drive that may hold no
  // disk.
  if (!arc_dir.empty() && !OnFloppy(arc_dir)) SetCurrentDir(arc_dir.c_str());
  if (!SelectArchiveFile(owner)) {
    SetCurrentDir(saved.c_str());
    DialogCancelled = 1;
    return 0;
  }
  std::string chosen = FileNameBuf;
  mgr::ExpressKind kind = mgr::ExpressKindOfName(chosen);
  // Judged by name alone; an .EXE is refused here as well, since just ZIP and ARJ pass.
  if (kind != mgr::ExpressKind::kZip && kind != mgr::ExpressKind::kArj) {
    MsgBoxId(owner, IDS_INVALID_ARCHIVE_NAME);
    DialogCancelled = 1;
    SetCurrentDir(saved.c_str());
    return 0;
  }
  lstrcpynA(ExpressArchivePath, chosen.c_str(), sizeof ExpressArchivePath);
  INT_PTR r = ShowSelFilesForArcDialog(nullptr, command);
  // Taken right after the picker and put back at the end, so the caller sees the picker's outcome
  // whatever the saving of the folder does to the flag.
  const int cancelled = DialogCancelled;
  std::string folder = mgr::FolderOf(chosen);
  if (!folder.empty()) {
    {
      SettingsLock s;
      if (s) lstrcpynA(s->ExpArcDir, folder.c_str(), kPathField);
    }
    SaveHistory("Express New", "New", folder.c_str(), 10, 0);
    WriteExpArcDir(folder);
  }
  DialogCancelled = cancelled;
  return r;
}

LRESULT ShowExtractOptionsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  if (opguard::RefusedWhileRunning(owner)) {
    DialogCancelled = 1;
    return 0;
  }
  opguard::Asking asking;
  if (ExpressKindOf(FileNameBuf) == mgr::ExpressKind::kNone) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return 0;
  }
  return RunManagerDialog(owner, "ExtractOptions", ExtractOptionsProc, 0);
}
