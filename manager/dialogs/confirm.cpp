// confirm.cpp -- the confirmation dialogs other parts open before they act: ConfirmOverwrite,
// ConfirmDelete, DeleteDir, ConfirmDrag and ConfirmTarget.
#include <cstring>
#include <optional>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Which controls of a confirmation dialog take its two texts.
struct ConfirmKind {
  int first, second;
  DWORD help;
  // Makes the dialog show a move or copy label and turns the answer "No" into 0.
  bool drag;
};
// ConfirmDlgProc recognises this dialog by the object's address and then adds the two file dates,
// so a copy with the same values would lose them.
const ConfirmKind kOverwrite = {IDC_OVERWRITE_SOURCE, IDC_OVERWRITE_EXISTING, 7059, false};
const ConfirmKind kDelete = {IDC_DELETE_QUESTION, IDC_DELETE_NAMES, 7061, false};
const ConfirmKind kDeleteDir = {IDC_DELDIR_QUESTION, IDC_DELDIR_NAME, 7061, false};
const ConfirmKind kDrag = {IDC_DRAG_ITEMS, IDC_DRAG_TARGET, 7059, true};

// Returns the file's last write time in local time, or nothing when the file cannot be opened or a
// conversion fails. Opening with FILE_SHARE_READ also fails while another program has the file
// open for writing.
std::optional<mgr::LocalTime> LastWriteOf(const char* path) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::nullopt;
  FILETIME written, local;
  SYSTEMTIME st;
  BOOL ok = GetFileTime(f, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
            FileTimeToSystemTime(&local, &st);
  CloseHandle(f);
  if (!ok) return std::nullopt;
  return mgr::LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

// One procedure serves the four dialogs that RunConfirm opens. The kind arrives with WM_INITDIALOG
// and is kept as a window property, so each dialog finds its own. The user's choice goes into the
// global ConfirmAnswer as well as into the dialog's result.
INT_PTR CALLBACK ConfirmDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages that arrive before WM_INITDIALOG has set the property, hence the tests of
  // kind.
  const ConfirmKind* kind = static_cast<const ConfirmKind*>(GetPropA(dialog, "TkConfirmKind"));
  if (kind && DialogHelp(dialog, message, wparam, kind->help)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      auto* init = reinterpret_cast<std::pair<const ConfirmKind*, HGLOBAL>*>(lparam);
      kind = init->first;
      SetPropA(dialog, "TkConfirmKind", const_cast<ConfirmKind*>(kind));
      BeginDialog(dialog, true);
      ConfirmAnswer = 0;
      // Without a text block, or when it cannot be locked, the dialog still opens but its text
      // fields are not filled.
      if (const char* texts = init->second ? static_cast<const char*>(GlobalLock(init->second)) : nullptr) {
        SetDlgItemTextA(dialog, kind->first, texts);
        // The second text starts at a fixed offset in the same block, the layout NewConfirmTexts
        // writes.
        SetDlgItemTextA(dialog, kind->second, texts + kConfirmSecondText);
        if (kind == &kOverwrite) {
          SetDlgItemTextA(dialog, IDC_OVERWRITE_SOURCE_DATE, mgr::OverwriteDateText(LastWriteOf(texts)).c_str());
          SetDlgItemTextA(dialog, IDC_OVERWRITE_EXISTING_DATE,
                          mgr::OverwriteDateText(LastWriteOf(texts + kConfirmSecondText)).c_str());
        }
        GlobalUnlock(init->second);
      }
      if (kind->drag) SetDlgItemTextA(dialog, IDC_DRAG_LABEL, DragMode == 348 ? "Move To:" : "Copy To:");
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
        case IDC_CONFIRM_YES:
          ConfirmAnswer = IDC_CONFIRM_YES;
          EndDialog(dialog, IDC_CONFIRM_YES);
          return TRUE;
        case IDC_CONFIRM_YES_ALL:
          ConfirmAnswer = IDC_CONFIRM_YES_ALL;
          EndDialog(dialog, IDC_CONFIRM_YES_ALL);
          return TRUE;
        case IDC_CONFIRM_NO:
          // In the drag dialog "No" leaves the same answer as Cancel, 0, though the dialog result
          // is still IDC_CONFIRM_NO.
          ConfirmAnswer = kind && kind->drag ? 0 : IDC_CONFIRM_NO;
          EndDialog(dialog, IDC_CONFIRM_NO);
          return TRUE;
        case IDCANCEL:
          ConfirmAnswer = 0;
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // Windows expects a window's properties to be removed before the window is gone.
      RemovePropA(dialog, "TkConfirmKind");
      break;
  }
  return FALSE;
}

LRESULT RunConfirm(HWND owner, const char* name, const ConfirmKind& kind, HGLOBAL texts) {
  // Lives on this stack frame, so the dialog may use it only while RunManagerDialog runs. The
  // property keeps the kind pointer alone, which refers to a static object.
  std::pair<const ConfirmKind*, HGLOBAL> init(&kind, texts);
  return RunManagerDialog(owner, name, ConfirmDlgProc, reinterpret_cast<LPARAM>(&init));
}

// ConfirmTarget: the caller's buffer, kept while the dialog is up.
char* TargetBuffer = nullptr;

// Shows the configured target, or nothing when the settings are not available, and disables the
// select button, which belongs to the other choice.
void ShowDefaultTarget(HWND dialog) {
  SettingsLock s;
  SetDlgItemTextA(dialog, IDC_TARGET_SHOWN, s ? s->Target : "");
  EnableWindow(GetDlgItem(dialog, IDC_TARGET_SELECT), FALSE);
}

INT_PTR CALLBACK ConfirmTargetDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (DialogHelp(dialog, message, wparam, 7061)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      TargetBuffer = reinterpret_cast<char*>(lparam);
      // The default target is preselected, matching the text ShowDefaultTarget puts in next.
      CheckRadioButton(dialog, IDC_TARGET_DEFAULT, IDC_TARGET_CURRENT, IDC_TARGET_DEFAULT);
      ShowDefaultTarget(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_TARGET_DEFAULT:
          ShowDefaultTarget(dialog);
          return TRUE;
        case IDC_TARGET_CURRENT: {
          // The directory the user stands in (an operation asking this holds the process's).
          SetDlgItemTextA(dialog, IDC_TARGET_SHOWN, FollowedDirectory().c_str());
          EnableWindow(GetDlgItem(dialog, IDC_TARGET_SELECT), TRUE);
          return TRUE;
        }
        case IDC_TARGET_SELECT: {
          char chosen[276] = {};
          // Put back after the nested dialog, so that OK writes to this caller's buffer even if
          // the global was changed meanwhile.
          char* keep = TargetBuffer;
          ShowGetTargetDialog(dialog, chosen);
          TargetBuffer = keep;
          if (!DialogCancelled) SetDlgItemTextA(dialog, IDC_TARGET_SHOWN, chosen);
          // Cleared so that a cancelled directory choice is not taken later for a cancel of this
          // dialog.
          DialogCancelled = 0;
          return TRUE;
        }
        case IDOK: {
          std::string target;
          // The default is read from the settings again, not from the field; the field counts only
          // for the current-directory choice, which the select button may have altered.
          if (IsItemChecked(dialog, IDC_TARGET_DEFAULT)) {
            SettingsLock s;
            target = s ? s->Target : "";
          } else {
            target = DialogItemText(dialog, IDC_TARGET_SHOWN, 259);
          }
          // Copies at most 259 characters and a zero, so the caller's buffer must hold 260 bytes.
          // A null buffer is allowed and receives nothing.
          if (TargetBuffer) lstrcpynA(TargetBuffer, target.c_str(), 260);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          // Cancel also sets the current directory back to SavedDirectory before the dialog
          // closes.
          SetCurrentDir(SavedDirectory);
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// Packs both texts into one zeroed global block for the AskConfirm calls that take a handle. The
// caller owns the block, as the dialogs here lock and unlock it but do not free it; null means the
// allocation failed.
HGLOBAL NewConfirmTexts(const char* first, const char* second) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kConfirmTextsSize);
  if (!h) return nullptr;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    // A null text becomes an empty one. The limit includes the terminating zero, so a long first
    // text is cut before it reaches the second.
    lstrcpynA(p, first ? first : "", kConfirmSecondText);
    lstrcpynA(p + kConfirmSecondText, second ? second : "", kConfirmTextsSize - kConfirmSecondText);
    GlobalUnlock(h);
  }
  return h;
}

LRESULT AskConfirmOverwrite(HWND owner, HGLOBAL texts) { return RunConfirm(owner, "ConfirmOverwrite", kOverwrite, texts); }
LRESULT AskConfirmDelete(HWND owner, HGLOBAL texts) { return RunConfirm(owner, "ConfirmDelete", kDelete, texts); }
LRESULT AskDeleteDir(HWND owner, HGLOBAL texts) { return RunConfirm(owner, "DeleteDir", kDeleteDir, texts); }
LRESULT AskConfirmDrag(HWND owner, HGLOBAL texts) { return RunConfirm(owner, "ConfirmDrag", kDrag, texts); }

LRESULT AskConfirmTarget(HWND owner, char* target) {
  // Saves the buffer of a target dialog that may already be open, so a nested question does not
  // redirect the outer one's result.
  char* keep = TargetBuffer;
  LRESULT r = RunManagerDialog(owner, "ConfirmTarget", ConfirmTargetDlgProc, reinterpret_cast<LPARAM>(target));
  TargetBuffer = keep;
  return r;
}
