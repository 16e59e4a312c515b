// password_target.cpp -- the small dialogs opened in the middle of other work: PASSWORD,
// GET_TARGET, PathStorage and ArchiveComment.
#include <cstring>
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

char PasswordText[40] = "";

void ClearPasswordText() { SecureZeroMemory(PasswordText, sizeof PasswordText); }

namespace {

// Wipes the edit's text before the window (and its buffer) goes away.
void WipeEdit(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  int n = GetWindowTextLengthA(edit);
  if (n > 0) {
    std::string blanks(static_cast<size_t>(n), ' ');
    SetWindowTextA(edit, blanks.c_str());
  }
  SetWindowTextA(edit, "");
}

INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7091)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_LIMITTEXT, sizeof PasswordText - 1, 0);
      SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_SETPASSWORDCHAR, '*', 0);
      SetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, "");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          ClearPasswordText();
          GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, PasswordText, sizeof PasswordText);
          WipeEdit(dialog, IDC_PASSWORD_EDIT);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          WipeEdit(dialog, IDC_PASSWORD_EDIT);
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// GET_TARGET: the caller's buffer and the directory current when the dialog opened.
struct TargetState {
  char* buffer;
  char saved[260];
};

void RestoreAfterTarget(const TargetState* st, bool ok) {
  ArchiveWindowSlot* slot = ManagerMode ? SlotOf(ActiveArchiveWindow) : nullptr;
  if (slot) SetCurrentDir(slot->CurrentDirectory);
  else if (!ok) SetCurrentDir(st->saved);
}

// The full path of the entry selected in the list; empty when none is selected.
std::string SelectedEntryPath(HWND dialog) {
  char entry[MAX_PATH + 1] = "";
  if (!DlgDirSelectExA(dialog, entry, sizeof entry, IDC_GETTARGET_LIST) && !entry[0]) return std::string();
  std::string e = entry;
  if (e.size() > 3 && e.back() == '\\') e.pop_back();
  return FullPathOf(e);
}

INT_PTR CALLBACK GetTargetDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* st = static_cast<TargetState*>(GetPropA(dialog, "TkTarget"));
  if (DialogHelp(dialog, message, wparam, 7093)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      st = new TargetState{};
      st->buffer = reinterpret_cast<char*>(lparam);
      GetCurrentDirectoryA(257, st->saved);
      SetPropA(dialog, "TkTarget", st);
      SendDlgItemMessageA(dialog, IDC_GETTARGET_NEW, EM_LIMITTEXT, 260, 0);
      char spec[] = "*.*";
      DlgDirListA(dialog, spec, IDC_GETTARGET_LIST, IDC_GETTARGET_CURRENT, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
      char cwd[MAX_PATH + 1] = "";
      GetCurrentDirectoryA(sizeof cwd, cwd);
      SetDlgItemTextA(dialog, IDC_GETTARGET_NEW, cwd);
      SendDlgItemMessageA(dialog, IDC_GETTARGET_NEW, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_GETTARGET_LIST:
          if (HIWORD(wparam) == LBN_SELCHANGE) {
            // A full path: the entry is relative to the directory listed now, which the
            // caller's current directory will not be.
            std::string path = SelectedEntryPath(dialog);
            if (!path.empty()) SetDlgItemTextA(dialog, IDC_GETTARGET_NEW, path.c_str());
          } else if (HIWORD(wparam) == LBN_DBLCLK) {
            char entry[MAX_PATH + 8] = "";
            DlgDirSelectExA(dialog, entry, MAX_PATH, IDC_GETTARGET_LIST);
            if (entry[0]) {
              std::strcat(entry, "*.*");
              DlgDirListA(dialog, entry, IDC_GETTARGET_LIST, IDC_GETTARGET_CURRENT,
                          DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
              char cwd[MAX_PATH + 1] = "";
              GetCurrentDirectoryA(sizeof cwd, cwd);
              SetDlgItemTextA(dialog, IDC_GETTARGET_NEW, cwd);
            }
          }
          return TRUE;
        case IDOK: {
          std::string typed = DialogItemText(dialog, IDC_GETTARGET_NEW, 260);
          if (typed.empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
            return TRUE;
          }
          // Resolved against the directory browsed to, before the window's own comes back.
          std::string full = FullPathOf(typed);
          if (full.empty()) {
            RefusePathTooLong(dialog, typed);
            SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
            return TRUE;
          }
          RestoreAfterTarget(st, true);
          if (st && st->buffer) lstrcpynA(st->buffer, full.c_str(), 260);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          if (st) {
            RestoreAfterTarget(st, false);
            if (st->buffer) st->buffer[0] = 0;
          }
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      RemovePropA(dialog, "TkTarget");
      delete st;
      break;
  }
  return FALSE;
}

bool NoteGreyed(HWND dialog) { return !IsItemChecked(dialog, IDC_PATH_NONE); }

INT_PTR CALLBACK PathStorageDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (DialogHelp(dialog, message, wparam, 7012)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      DialogCancelled = 0;
      if (PathStorageChoice == 0) PathStorageChoice = mgr::PathChoiceFromFlags(SwitchFlags);
      CheckRadioButton(dialog, IDC_PATH_FULL, IDC_PATH_NONE, PathStorageChoice);
      BeginDialog(dialog, true);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == IDC_PATH_NOTE && NoteGreyed(dialog)) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(128, 128, 128));
        SetBkColor(dc, RGB(192, 192, 192));
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_PATH_FULL:
        case IDC_PATH_RELATIVE:
        case IDC_PATH_NONE:
          InvalidateRect(GetDlgItem(dialog, IDC_PATH_NOTE), nullptr, TRUE);
          return TRUE;
        case IDOK:
          for (int id : {IDC_PATH_FULL, IDC_PATH_RELATIVE, IDC_PATH_NONE})
            if (IsItemChecked(dialog, id)) PathStorageChoice = id;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          PathStorageChoice = mgr::PathChoiceFromFlags(SwitchFlags);
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The selected line of the active window's archive list; empty when there is none.
std::string SelectedArchiveLine() {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot || !slot->ArchiveList) return std::string();
  int index = -1;
  if (SendMessageA(slot->ArchiveList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index)) != 1)
    index = static_cast<int>(SendMessageA(slot->ArchiveList, LB_GETCURSEL, 0, 0));
  if (index < 0) return std::string();
  LRESULT n = SendMessageA(slot->ArchiveList, LB_GETTEXTLEN, index, 0);
  if (n <= 0 || n >= 2048) return std::string();
  std::vector<char> line(static_cast<size_t>(n) + 1, 0);
  SendMessageA(slot->ArchiveList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
  return line.data();
}

// The comment's bytes from the active window's archive; false when it cannot be read.
bool ReadComment(std::string* text) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  std::optional<mgr::CommentRef> ref = mgr::ParseCommentLine(SelectedArchiveLine());
  if (!slot || !ref) return false;
  HANDLE f = CreateFileA(slot->ArchivePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string bytes(static_cast<size_t>(ref->length) + 16, '\0');
  DWORD got = 0;
  bool ok = SetFilePointer(f, ref->offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
            ReadFile(f, &bytes[0], static_cast<DWORD>(ref->length), &got, nullptr);
  CloseHandle(f);
  if (!ok) return false;
  bool arj = GetWindowLongA(ActiveArchiveWindow, kLongListKind) == kListArj;
  *text = mgr::CommentText(bytes, arj);
  return true;
}

INT_PTR CALLBACK ArchiveCommentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7025)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      std::string text;
      if (!ReadComment(&text)) {
        MsgBoxId(dialog, IDS_CANT_READ_COMMENT);
        CancelDialog(dialog);
        return TRUE;
      }
      std::vector<char> shown(text.size() + 1, 0);
      OemToCharBuffA(text.c_str(), shown.data(), static_cast<DWORD>(text.size()));
      SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, shown.data());
      SetFocus(GetDlgItem(dialog, IDOK));
      SendDlgItemMessageA(dialog, IDC_COMMENT_TEXT, EM_SETSEL, 0, -1);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        CancelDialog(dialog);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT AskPassword(HWND owner) {
  INT_PTR r = RunManagerDialog(owner, "PASSWORD", PasswordDlgProc, 0);
  if (r != IDCANCEL) DialogCancelled = 0;
  return r;
}

LRESULT ShowGetTargetDialog(HWND owner, char* buffer) {
  INT_PTR r = RunManagerDialog(owner, "GET_TARGET", GetTargetDlgProc, reinterpret_cast<LPARAM>(buffer));
  if (r == IDCANCEL && buffer) buffer[0] = 0;
  return r;
}

LRESULT ShowPathStorageDialog(HWND owner) { return RunManagerDialog(owner, "PathStorage", PathStorageDlgProc, 0); }

LRESULT ShowArchiveComment(HWND owner) {
  if (SelectedArchiveLine().find(':') == std::string::npos) {
    MsgBoxId(owner, IDS_CANT_READ_COMMENT);
    DialogCancelled = 1;
    return IDCANCEL;
  }
  return RunManagerDialog(owner, "ArchiveComment", ArchiveCommentDlgProc, 0);
}
