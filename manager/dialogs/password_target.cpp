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

// Runs four small modal dialogs, each started through RunManagerDialog. The password reaches
// PasswordText only on OK. The directory dialog keeps a TargetState as a window property and hands
// its result back through the caller's buffer; its browsing changes the process's current
// directory only inside InListed. The path choice stays in PathStorageChoice. The comment dialog
// turns the selected archive line into an offset and length and reads those bytes from the archive
// file.
char PasswordText[40] = "";

// SecureZeroMemory is used because a compiler may drop a plain memset whose result is not read
// again.
void ClearPasswordText() { SecureZeroMemory(PasswordText, sizeof PasswordText); }

namespace {

// Wipes the edit's text before the window (and its buffer) goes away.
void WipeEdit(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  int n = GetWindowTextLengthA(edit);
  if (n > 0) {
    // Blanks of the same length go over the old characters first, since setting an empty text
    // alone need not overwrite them.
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
      // Leaves one byte of PasswordText for the terminator, so 39 characters can be typed.
      SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_LIMITTEXT, sizeof PasswordText - 1, 0);
      SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_SETPASSWORDCHAR, '*', 0);
      SetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, "");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          ClearPasswordText();
          GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, PasswordText, sizeof PasswordText);
          // Must come before EndDialog, while the edit still exists.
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

// GET_TARGET: the caller's buffer, the directory current when the dialog opened, and the one
// it lists. Browsing never leaves the process elsewhere: the listing calls enter the listed
// directory and the directory found is made current again before anything else runs (an
// operation may be waiting on it, or another window may own it).
struct TargetState {
  // Owned by the caller and at least 260 bytes long; it may be null, so it is tested before each
  // write.
  char* buffer;
  char saved[MAX_PATH + 1];
  // Relative names are resolved against this directory. While it is empty, InListed works in the
  // process's current directory.
  std::string listed;
};

// Runs one listing or resolving step in the listed directory, then puts back the one found;
// the step's new directory becomes the listed one.
template <typename Step>
void InListed(TargetState* st, Step step) {
  char found[MAX_PATH + 1] = "";
  const DWORD n = GetCurrentDirectoryA(sizeof found, found);
  if (!st->listed.empty()) SetCurrentDirectoryA(st->listed.c_str());
  step();
  char now[MAX_PATH + 1] = "";
  const DWORD m = GetCurrentDirectoryA(sizeof now, now);
  // A step that changes directory, as DlgDirListA does, moves the listing; one that only resolves
  // a path leaves it where it was. If the listed directory cannot be entered, the step runs in the
  // one found, and that becomes the listed one.
  if (m > 0 && m < sizeof now) st->listed = now;
  // Restored only when the name was read whole; a return of sizeof found or more means it did not
  // fit.
  if (n > 0 && n < sizeof found) SetCurrentDirectoryA(found);
}

void List(HWND dialog, TargetState* st, const std::string& spec_text) {
  InListed(st, [&] {
    std::vector<char> spec(spec_text.begin(), spec_text.end());
    spec.push_back(0);
    // DlgDirListA writes to its path argument, so it gets a writable copy with MAX_PATH spare
    // bytes.
    spec.resize(spec.size() + MAX_PATH, 0);
    // DDL_EXCLUSIVE keeps ordinary files out, leaving directories and drives.
    DlgDirListA(dialog, spec.data(), IDC_GETTARGET_LIST, IDC_GETTARGET_CURRENT, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
  });
  // Has to follow InListed, which has just updated st->listed.
  SetDlgItemTextA(dialog, IDC_GETTARGET_NEW, st->listed.c_str());
}

// A text as a full path against the listed directory.
std::string FullInListed(TargetState* st, const std::string& text) {
  std::string full;
  // With C:\A listed, "sub" becomes C:\A\sub whatever the process's own directory is.
  InListed(st, [&] { full = FullPathOf(text); });
  return full;
}

void RestoreAfterTarget(bool ok) {
  (void)ok;
  // Without ManagerMode or a slot for the active window, nothing is followed.
  ArchiveWindowSlot* slot = ManagerMode ? SlotOf(ActiveArchiveWindow) : nullptr;
  if (slot) FollowDirectory(slot->CurrentDirectory);
}

// The full path of the entry selected in the list; empty when none is selected.
std::string SelectedEntryPath(HWND dialog, TargetState* st) {
  char entry[MAX_PATH + 1] = "";
  if (!DlgDirSelectExA(dialog, entry, sizeof entry, IDC_GETTARGET_LIST) && !entry[0]) return std::string();
  std::string e = entry;
  // "docs\" loses its backslash, while "C:\" has only three characters and stays a root.
  if (e.size() > 3 && e.back() == '\\') e.pop_back();
  return FullInListed(st, e);
}

INT_PTR CALLBACK GetTargetDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the state, and again once WM_DESTROY has removed it.
  auto* st = static_cast<TargetState*>(GetPropA(dialog, "TkTarget"));
  if (DialogHelp(dialog, message, wparam, 7093)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      st = new TargetState{};
      st->buffer = reinterpret_cast<char*>(lparam);
      GetCurrentDirectoryA(sizeof st->saved, st->saved);
      // Where the user stands, which an engine at work may have made other than the process's.
      st->listed = FollowedDirectory();
      SetPropA(dialog, "TkTarget", st);
      SendDlgItemMessageA(dialog, IDC_GETTARGET_NEW, EM_LIMITTEXT, 260, 0);
      List(dialog, st, "*.*");
      SendDlgItemMessageA(dialog, IDC_GETTARGET_NEW, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_GETTARGET_LIST:
          if (!st) return TRUE;
          if (HIWORD(wparam) == LBN_SELCHANGE) {
            // A full path: the entry is relative to the directory listed now.
            std::string path = SelectedEntryPath(dialog, st);
            if (!path.empty()) SetDlgItemTextA(dialog, IDC_GETTARGET_NEW, path.c_str());
          } else if (HIWORD(wparam) == LBN_DBLCLK) {
            char entry[MAX_PATH + 8] = "";
            DlgDirSelectExA(dialog, entry, MAX_PATH, IDC_GETTARGET_LIST);
            // A directory entry arrives with its backslash, so "docs\" gives "docs\*.*" and the
            // listing enters docs. A single click only shows the path.
            if (entry[0]) List(dialog, st, std::string(entry) + "*.*");
          }
          return TRUE;
        case IDOK: {
          std::string typed = DialogItemText(dialog, IDC_GETTARGET_NEW, 260);
          if (typed.empty()) {
            MsgBoxId(dialog, IDS_NEED_DIRECTORY_NAME);
            SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
            return TRUE;
          }
          // Resolved against the directory browsed to.
          std::string full = st ? FullInListed(st, typed) : FullPathOf(typed);
          if (full.empty()) {
            RefusePathTooLong(dialog, typed);
            SetFocus(GetDlgItem(dialog, IDC_GETTARGET_NEW));
            return TRUE;
          }
          // The path is already absolute here, so following another directory cannot change what
          // is returned.
          RestoreAfterTarget(true);
          if (st && st->buffer) lstrcpynA(st->buffer, full.c_str(), 260);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          if (st) {
            RestoreAfterTarget(false);
            if (st->buffer) st->buffer[0] = 0;
          }
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // Every way of closing passes here, so this is the one place that frees the state. Removing
      // the property first keeps later messages from finding a deleted pointer.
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
      // Zero means nothing has been chosen yet; an earlier choice is shown again instead of the
      // one derived from SwitchFlags.
      if (PathStorageChoice == 0) PathStorageChoice = mgr::PathChoiceFromFlags(SwitchFlags);
      // The stored choice is itself a control id, so it can be passed directly as the button to
      // check.
      CheckRadioButton(dialog, IDC_PATH_FULL, IDC_PATH_NONE, PathStorageChoice);
      BeginDialog(dialog, true);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == IDC_PATH_NOTE && NoteGreyed(dialog)) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(128, 128, 128));
        SetBkColor(dc, RGB(192, 192, 192));
        // For this message a dialog procedure returns the brush itself. A stock brush must not be
        // deleted, and its light grey matches the text background set above.
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_PATH_FULL:
        case IDC_PATH_RELATIVE:
        case IDC_PATH_NONE:
          // Repainting sends WM_CTLCOLORSTATIC again, which picks the note's colour from the newly
          // checked button.
          InvalidateRect(GetDlgItem(dialog, IDC_PATH_NOTE), nullptr, TRUE);
          return TRUE;
        case IDOK:
          for (int id : {IDC_PATH_FULL, IDC_PATH_RELATIVE, IDC_PATH_NONE})
            if (IsItemChecked(dialog, id)) PathStorageChoice = id;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          // Cancel also drops a choice made in an earlier run and returns to what SwitchFlags
          // says.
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
  // A multiple-selection list returns the number of indexes copied, here at most 1. A
  // single-selection list returns LB_ERR, and LB_GETCURSEL then supplies the index.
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
  // Sharing for writing lets the open succeed while another handle has the archive open for
  // writing.
  HANDLE f = CreateFileA(slot->ArchivePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  // The zero fill leaves at least 16 zero bytes after the comment.
  std::string bytes(static_cast<size_t>(ref->length) + 16, '\0');
  DWORD got = 0;
  bool ok = SetFilePointer(f, ref->offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
            ReadFile(f, &bytes[0], static_cast<DWORD>(ref->length), &got, nullptr);
  CloseHandle(f);
  if (!ok) return false;
  // The list kind is kept in the window's extra data and tells CommentText which format the bytes
  // have.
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
        // Ending the dialog during WM_INITDIALOG closes it before it is shown, and the launcher
        // returns IDCANCEL.
        CancelDialog(dialog);
        return TRUE;
      }
      std::vector<char> shown(text.size() + 1, 0);
      // The call converts exactly the given count and adds no terminator; the extra zero in shown
      // ends the text.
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
  // Also covers a template that could not be created, where the dialog procedure never ran to
  // empty the buffer.
  if (r == IDCANCEL && buffer) buffer[0] = 0;
  return r;
}

LRESULT ShowPathStorageDialog(HWND owner) { return RunManagerDialog(owner, "PathStorage", PathStorageDlgProc, 0); }

LRESULT ShowArchiveComment(HWND owner) {
  // An empty line, as when nothing is selected, has no ':' either and ends here too. ReadComment
  // does the full parse later.
  if (SelectedArchiveLine().find(':') == std::string::npos) {
    MsgBoxId(owner, IDS_CANT_READ_COMMENT);
    DialogCancelled = 1;
    return IDCANCEL;
  }
  return RunManagerDialog(owner, "ArchiveComment", ArchiveCommentDlgProc, 0);
}
