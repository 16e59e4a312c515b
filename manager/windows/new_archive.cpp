// new_archive.cpp -- NEW_ARCHIVE in Manager mode: a new archive is first only a name, turned
// into a full path and an archive window (or bound to an empty one); the first add writes it.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/controls.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"

// Turns the name and folder typed in the NEW_ARCHIVE dialog into a full archive path, then opens a
// window for it or ties it to an existing list. The dialog keeps its target list in the window
// property "TkTargetList", which must be set before OK because folder resolving and creation both
// depend on it. OK runs CreateNewArchive, which asks before it makes a folder or takes an existing
// file. The result is passed on through the globals NewWindowKind, PendingArchivePath and
// NewArchiveWindow.
HWND NewArchiveWindow = nullptr;

namespace {

bool IsDirectory(const std::string& path) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a directory.
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRootPath(const std::string& dir) { return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'; }

// The typed folder as a full directory (a root keeps its "\"); empty when it cannot be
// resolved or is too long.
ArchiveWindowSlot* SlotOfList(HWND list);

// A relative folder is placed against the folder of the window the archive is for (the one
// the frame would make current), never the process's current directory, which another
// window's activation may have moved meanwhile.
std::string ResolvedFolder(HWND dialog) {
  std::string typed = mgr::NewArchiveFolder(DialogItemText(dialog, IDC_NEWARC_FOLDER, 255));
  ArchiveWindowSlot* slot = SlotOfList(static_cast<HWND>(GetPropA(dialog, "TkTargetList")));
  // With no target list, or one that no slot holds, the active window's folder is the base.
  if (!slot) slot = SlotOf(ActiveArchiveWindow);
  std::string dir = slot && slot->CurrentDirectory[0]
                        ? FullPathIn(slot->ChildWindow, slot->CurrentDirectory, typed)
                        : FullPathOf(typed);
  // "C:\ARC\" becomes "C:\ARC", so that CreateNewArchive can join with one backslash. "C:\" is
  // kept, because "C:" alone means the current folder of that drive.
  if (!IsRootPath(dir) && dir.size() > 1 && dir.back() == '\\') dir.pop_back();
  return dir;
}

ArchiveWindowSlot* SlotOfList(HWND list) {
  // A null list is turned away before the search, so it cannot match a slot whose ArchiveList is
  // null.
  if (!WindowSlots || !list) return nullptr;
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowSlots[i].InUse && WindowSlots[i].ArchiveList == list) return &WindowSlots[i];
  return nullptr;
}

INT_PTR CALLBACK NewArchiveProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (DialogHelp(dialog, message, wparam, 7043)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      HWND list = reinterpret_cast<HWND>(lparam);
      // A handle that is no longer a window is stored as null, and CreateNewArchive then opens a
      // new window instead of binding one.
      SetPropA(dialog, "TkTargetList", IsWindow(list) ? list : nullptr);
      CheckRadioButton(dialog, IDC_NEWARC_ZIP, IDC_NEWARC_ARJ, IDC_NEWARC_ZIP);
      SendDlgItemMessageA(dialog, IDC_NEWARC_NAME, EM_LIMITTEXT, 259, 0);
      SendDlgItemMessageA(dialog, IDC_NEWARC_FOLDER, CB_LIMITTEXT, 255, 0);
      {
        SettingsLock s;
        SetDlgItemTextA(dialog, IDC_NEWARC_FOLDER, s ? s->Source : "");
      }
      LoadHistory("New Files", "New", GetDlgItem(dialog, IDC_NEWARC_FOLDER), 10);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_NEWARC_SWITCHES:
          if (IsItemChecked(dialog, IDC_NEWARC_ARJ)) ShowArjSwitchesDialog(dialog, 0, 0, 0);
          else ShowZipSwitchesDialog(dialog, 0, 0, 0);
          // DialogCancelled is shared by the dialogs. It is cleared so that cancelling the nested
          // dialog does not count as cancelling this one.
          DialogCancelled = 0;
          return TRUE;
        case IDC_NEWARC_BROWSE: {
          char chosen[276] = {};
          ShowGetTargetDialog(dialog, chosen);
          if (!DialogCancelled && chosen[0]) SetDlgItemTextA(dialog, IDC_NEWARC_FOLDER, chosen);
          DialogCancelled = 0;
          return TRUE;
        }
        case IDOK: {
          // An empty field keeps the dialog open for another try, while a 0 from CreateNewArchive
          // closes it as cancelled.
          if (DialogItemText(dialog, IDC_NEWARC_NAME, 259).empty()) {
            MsgBoxId(dialog, IDS_NEED_FILENAME);
            return TRUE;
          }
          if (DialogItemText(dialog, IDC_NEWARC_FOLDER, 255).empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            return TRUE;
          }
          HWND list = static_cast<HWND>(GetPropA(dialog, "TkTargetList"));
          if (!CreateNewArchive(dialog, list)) {
            CancelDialog(dialog);
            return TRUE;
          }
          // The history gets the resolved full folder, not the typed text, so a relative entry
          // keeps its meaning later.
          std::string folder = ResolvedFolder(dialog);
          if (!folder.empty()) SaveHistory("New Files", "New", folder.c_str(), 10, 0);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      RemovePropA(dialog, "TkTargetList");
      break;
  }
  return FALSE;
}

}  // namespace

// Gives the procedure in the unnamed namespace a name that NewArchiveDialog can pass on.
INT_PTR CALLBACK NewArchiveDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return NewArchiveProc(dialog, message, wparam, lparam);
}

// Returns 1 once a window stands for the path and 0 on a refusal or failure. NewWindowKind and
// PendingArchivePath are set before the last checks, so they count only after a 1.
int CreateNewArchive(HWND dialog, HWND target_list) {
  std::string name = DialogItemText(dialog, IDC_NEWARC_NAME, 259);
  std::string typed = DialogItemText(dialog, IDC_NEWARC_FOLDER, 255);
  if (name.empty() || typed.empty()) return 0;
  std::string dir = ResolvedFolder(dialog);
  if (dir.empty()) {
    RefusePathTooLong(dialog, typed);
    return 0;
  }
  if (!IsRootPath(dir) && !IsDirectory(dir)) {
    if (MsgBoxIdFormat(nullptr, IDS_ASK_CREATE_DIRECTORY, typed.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    CreatePath(dir.c_str());
    // The folder is looked up again because this check, not CreatePath's result, decides whether
    // it now exists.
    if (!IsDirectory(dir)) {
      MsgBoxId(dialog, IDS_CANT_CREATE_DESTINATION);
      return 0;
    }
  }
  if (name.back() == '\\' || name.back() == '/') return 0;
  // Folder "C:\ARC" and name "NEW" give "C:\ARC\NEW", while the root "C:\" gives "C:\NEW" without
  // a doubled backslash.
  std::string path = FullPathOf(IsRootPath(dir) ? dir + name : dir + "\\" + name);
  int kind = mgr::NewArchiveKind(path, IsItemChecked(dialog, IDC_NEWARC_ARJ) ? kListArj : kListZip);
  path = path.empty() ? path : mgr::WithArchiveExtension(path, kind);
  // The length is tested after the extension is added, since that may lengthen the path.
  if (path.empty() || path.size() > mgr::kMaxPathChars) {
    RefusePathTooLong(dialog, (IsRootPath(dir) ? dir : dir + "\\") + name);
    return 0;
  }
  NewWindowKind = kind;
  lstrcpynA(PendingArchivePath, path.c_str(), sizeof PendingArchivePath);

  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      MsgBoxId(dialog, IDS_INVALID_ARCHIVE_NAME);
      return 0;
    }
    if (MsgBoxIdText(dialog, IDS_ASK_OPEN_EXISTING, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  }

  if (!target_list) {
    // The new window starts in the archive's folder; the process follows it as it activates.
    StartNextWindowIn(dir);
    char open[kPathField];
    lstrcpynA(open, path.c_str(), sizeof open);
    HWND window = OpenArchiveWindow(open, kind, "*.*", "*.*");
    // Both null and -1 count as a failed open.
    if (!window || window == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1))) return 0;
    NewArchiveWindow = window;
    return 1;
  }
  ArchiveWindowSlot* slot = SlotOfList(target_list);
  if (!slot) return 0;
  // One archive, one window: an empty window is not bound to one another window shows.
  HWND showing = WindowShowing(path);
  // The target window may already show this very path, which is no conflict.
  if (showing && showing != slot->ChildWindow) {
    MsgBoxId(dialog, IDS_ALREADY_OPEN);
    return 0;
  }
  // The kind is kept both in the list's extra bytes and in its parent window, so the two must
  // change together.
  SetWindowLongA(target_list, ListBoxExtraBase + 4, kind);
  SetWindowLongA(slot->ChildWindow, kLongListKind, kind);
  lstrcpynA(slot->ArchivePath, path.c_str(), kPathField);
  SetWindowTextA(slot->ChildWindow, path.c_str());
  NewArchiveWindow = slot->ChildWindow;
  return 1;
}
