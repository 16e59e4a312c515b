// express_pickers.cpp -- the two-list pickers of Express mode: SelFilesForArc (files into an
// archive), ExtractPart (members to extract) and DeleteFiles (members to delete).
#include <cstring>
#include <string>
#include <vector>

#include "manager/common/file_dialogs.h"
#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/express_dialogs.h"
#include "manager/operations/express_operations.h"
#include "manager/res/manager_res.h"
#include "manager/windows/lists.h"

namespace {

// Runs the dialogs in which entries move from an available list to a chosen list, and hands the
// chosen list to the add, extract or delete operation on OK. The three dialogs share control ids,
// so PickerCommand serves them all and gets each WM_COMMAND before the dialog's own switch. The
// archive must be set beforehand: in ExpressArchivePath for SelFilesForArc, in FileNameBuf for the
// other two, which copy it to ArchiveArgument. The current directory is shared state too: it is
// the source folder when adding and the target when extracting.
std::string ItemText(HWND list, LRESULT i) {
  LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
  if (len < 0) return std::string();
  // LB_GETTEXT also writes a terminating null, which LB_GETTEXTLEN leaves out. For "A.TXT" the
  // length is 5, so 6 bytes are reserved and the string is then cut back to 5.
  std::string s(static_cast<size_t>(len) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(static_cast<size_t>(len));
  return s;
}

// Compares byte for byte, so "README" and "readme" are different entries. The list box's own
// LB_FINDSTRINGEXACT ignores case and would take them for one.
bool Holds(HWND list, const std::string& text) {
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (ItemText(list, i) == text) return true;
  return false;
}

// The selected entries of one list into the other; each then leaves its list (by index,
// from the last, so that entries differing only in case stay apart).
void MoveSelected(HWND dialog, int from_id, int to_id) {
  HWND from = GetDlgItem(dialog, from_id), to = GetDlgItem(dialog, to_id);
  // The whole selection: a cut one would leave entries behind unsaid.
  LRESULT count = SendMessageA(from, LB_GETSELCOUNT, 0, 0);
  // The count is 0 without a selection and LB_ERR (-1) for a single-selection list; one element is
  // still reserved, and the request below is skipped.
  std::vector<int> picked(count > 0 ? static_cast<size_t>(count) : 1);
  LRESULT n = count > 0 ? SendMessageA(from, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(picked.data()))
                        : 0;
  if (n == LB_ERR) n = 0;
  for (LRESULT k = 0; k < n; ++k) {
    std::string text = ItemText(from, picked[k]);
    SendMessageA(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // Starts only after all texts are copied, because each deletion shifts the entries behind it.
  // With 1, 3 and 4 picked, 4 goes first, then 3, then 1; deleting 1 first would turn the old
  // entry 3 into 2.
  for (LRESULT k = n; k-- > 0;) SendMessageA(from, LB_DELETESTRING, picked[k], 0);
  SetFocus(from);
}

// Empties the available list in any case: with add_duplicates false, an entry the chosen list
// already holds is not copied but still leaves the available list. Such repeats arise when the
// available list is filled again after some entries were chosen.
void SelectAll(HWND dialog, bool add_duplicates) {
  HWND from = GetDlgItem(dialog, IDC_EXP_AVAILABLE), to = GetDlgItem(dialog, IDC_EXP_CHOSEN);
  SendMessageA(to, WM_SETREDRAW, FALSE, 0);
  LRESULT n = SendMessageA(from, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::string text = ItemText(from, i);
    if (add_duplicates || !Holds(to, text)) SendMessageA(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageA(from, LB_RESETCONTENT, 0, 0);
  SendMessageA(to, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint what was added meanwhile, so the list is invalidated
  // by hand.
  InvalidateRect(to, nullptr, TRUE);
}

std::string CurrentDirectory() {
  char cwd[260] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  return cwd;
}

// Used to keep floppy folders from becoming the remembered start folder. The mask ignores case:
// 'b' (0x62) becomes 'B' (0x42).
bool OnFloppy(const std::string& dir) {
  char c = dir.empty() ? 0 : static_cast<char>(dir[0] & ~0x20);
  return c == 'A' || c == 'B';
}

void WriteExpressDir(const char* key, const char* value) {
  WritePrivateProfileStringA("Express File Dir", key, value, IniFilePath().c_str());
}

// The available files: every file of the current directory matching the pattern.
void FillFiles(HWND dialog, const std::string& pattern) {
  SetDlgItemTextA(dialog, IDC_EXP_PATH, CurrentDirectory().c_str());
  HWND list = GetDlgItem(dialog, IDC_EXP_AVAILABLE);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  AddMatchingFiles(list, pattern.empty() ? "*.*" : pattern.c_str(), 0);
  PickerStart(dialog);
}

// The members of the archive matching the mask. The readers may move between drives: the
// dialog's directory is kept.
void FillMembers(HWND dialog, const char* archive, bool arj, const std::string& mask) {
  std::string cwd = CurrentDirectory();
  HWND list = GetDlgItem(dialog, IDC_EXP_AVAILABLE);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  char path[272];
  lstrcpynA(path, archive, sizeof path);
  if (arj) ReadArjDirectory(dialog, path, list, 0, mask.empty() ? "*.*" : mask.c_str(), nullptr);
  else ListZipArchive(2, path, list, mask.empty() ? "*.*" : mask.c_str(), nullptr);
  SetCurrentDir(cwd.c_str());
  PickerStart(dialog);
}

// Goes by the name alone and counts an .EXE as ZIP without opening it, unlike ExpressKindOf, which
// looks inside.
bool ArchiveIsZip(const char* path) {
  mgr::ExpressKind k = mgr::ExpressKindOfName(path);
  return k == mgr::ExpressKind::kZip || k == mgr::ExpressKind::kExe;
}

// ---- SelFilesForArc.

struct SelFilesState {
  int command;
  std::string entry_directory;  // current at creation, current again at the end
  std::string listed_directory;  // the directory the chosen names belong to
};

INT_PTR CALLBACK SelFilesProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (DialogHelp(dialog, message, wparam, 7043)) return TRUE;
  // Null until WM_INITDIALOG stores the pointer. Messages can arrive before that, so the other
  // cases test it before use.
  auto* st = static_cast<SelFilesState*>(GetPropA(dialog, "TkExpress"));
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      st = reinterpret_cast<SelFilesState*>(lparam);
      SetPropA(dialog, "TkExpress", st);
      st->entry_directory = CurrentDirectory();
      std::string dir =
          ProfileIni(IniFilePath()).Get("Express File Dir", "ExpFileDir", st->entry_directory.c_str(), 259);
      if (!OnFloppy(dir)) SetCurrentDir(dir.c_str());
      // Read back from the system rather than taken from the INI value: the change may have been
      // skipped for a floppy or have failed.
      st->listed_directory = CurrentDirectory();
      SendDlgItemMessageA(dialog, IDC_EXP_MATCHING, EM_LIMITTEXT, 259, 0);
      SetDlgItemTextA(dialog, IDC_EXP_MATCHING, "*.*");
      FillFiles(dialog, "*.*");
      return TRUE;
    }
    case WM_COMMAND:
      if (!st) break;
      // With true, Select All may list a file twice.
      if (PickerCommand(dialog, wparam, true)) return TRUE;
      switch (LOWORD(wparam)) {
        case IDC_EXP_DIRECTORY: {
          char chosen[276] = {};
          ShowGetTargetDialog(dialog, chosen);
          if (!DialogCancelled && chosen[0] && SetCurrentDir(chosen) == 0) {
            // The chosen names are bare names of the folder they were picked in: they never
            // follow into another folder.
            std::string now = CurrentDirectory();
            if (lstrcmpiA(now.c_str(), st->listed_directory.c_str()) != 0)
              SendDlgItemMessageA(dialog, IDC_EXP_CHOSEN, LB_RESETCONTENT, 0, 0);
            st->listed_directory = now;
            FillFiles(dialog, DialogItemText(dialog, IDC_EXP_MATCHING, 259));
          }
          DialogCancelled = 0;
          return TRUE;
        }
        case IDC_EXP_UPDATE:
          // Only the available list is rebuilt; chosen entries stay, even those the new pattern
          // would not match.
          FillFiles(dialog, DialogItemText(dialog, IDC_EXP_MATCHING, 259));
          return TRUE;
        case IDC_EXP_SWITCHES:
          if (mgr::ExpressKindOfName(ExpressArchivePath) == mgr::ExpressKind::kZip)
            ShowZipSwitchesDialog(dialog, 0, 0, 0);
          else ShowArjSwitchesDialog(dialog, 0, 0, 0);
          DialogCancelled = 0;
          return TRUE;
        case IDOK: {
          std::string cwd = CurrentDirectory();
          lstrcpynA(ExpressDirBuf, cwd.c_str(), sizeof ExpressDirBuf);
          // Saved before the check for an empty list, so the folder is remembered even when OK is
          // refused.
          if (!OnFloppy(cwd)) WriteExpressDir("ExpFileDir", cwd.c_str());
          if (SendDlgItemMessageA(dialog, IDC_EXP_CHOSEN, LB_GETCOUNT, 0, 0) <= 0) {
            MsgBoxId(dialog, IDS_NEED_SELECTED_FILES);
            return TRUE;
          }
          ExpressAddFiles(dialog, IDC_EXP_CHOSEN, ExpressArchivePath, st->command);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // Runs on OK and on Cancel alike, so browsing for files here does not move the caller to
      // another directory.
      if (st) SetCurrentDir(st->entry_directory.c_str());
      RemovePropA(dialog, "TkExpress");
      break;
  }
  return FALSE;
}

// ---- ExtractPart.

INT_PTR CALLBACK ExtractPartProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7045)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      SetDlgItemTextA(dialog, IDC_EXP_PATH, CurrentDirectory().c_str());
      lstrcpynA(ArchiveArgument, FileNameBuf, sizeof ArchiveArgument);
      // A name of neither family leaves the list empty, and OK then asks for a selection.
      if (ArchiveIsZip(ArchiveArgument)) FillMembers(dialog, ArchiveArgument, false, "*.*");
      else if (mgr::IsArjFamilyName(ArchiveArgument)) FillMembers(dialog, ArchiveArgument, true, "*.*");
      return TRUE;
    case WM_COMMAND:
      if (PickerCommand(dialog, wparam, false)) return TRUE;
      switch (LOWORD(wparam)) {
        case IDC_EXP_DIRECTORY: {
          char chosen[276] = {};
          ShowGetTargetDialog(dialog, chosen);
          // This changes the target only. Both lists keep their entries, as these belong to the
          // archive and not to a folder.
          if (!DialogCancelled && chosen[0] && SetCurrentDir(chosen) == 0)
            SetDlgItemTextA(dialog, IDC_EXP_PATH, CurrentDirectory().c_str());
          DialogCancelled = 0;
          return TRUE;
        }
        case IDC_EXP_SWITCHES:
          if (ArchiveIsZip(ArchiveArgument)) ShowZipSwitchesDialog(dialog, 0, 0, 0);
          else ShowArjSwitchesDialog(dialog, 0, 0, 0);
          DialogCancelled = 0;
          return TRUE;
        case IDOK: {
          std::string cwd = CurrentDirectory();
          // ExpressExtractFiles expects a target without a trailing backslash; a root such as
          // "C:\" keeps its own here.
          if (cwd.size() > 3 && cwd.back() == '\\') cwd.pop_back();
          lstrcpynA(ExpressDirBuf, cwd.c_str(), sizeof ExpressDirBuf);
          WriteExpressDir("ExpFileDir", cwd.c_str());
          if (SendDlgItemMessageA(dialog, IDC_EXP_CHOSEN, LB_GETCOUNT, 0, 0) <= 0) {
            MsgBoxId(dialog, IDS_NEED_SELECTED_FILES);
            return TRUE;
          }
          ExpressExtractFiles(dialog, IDC_EXP_CHOSEN, ArchiveArgument, ExpressDirBuf);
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

// ---- DeleteFiles.

INT_PTR CALLBACK DeleteFilesProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7047)) return TRUE;
  // The kind is stored as a plain number in the property's handle value, so there is nothing to
  // free. WM_INITDIALOG replaces this early value with the real one.
  auto kind = static_cast<mgr::ExpressKind>(reinterpret_cast<INT_PTR>(GetPropA(dialog, "TkExpressKind")));
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_EXP_MATCHING, EM_LIMITTEXT, 259, 0);
      SetDlgItemTextA(dialog, IDC_EXP_MATCHING, "*.*");
      lstrcpynA(ArchiveArgument, FileNameBuf, sizeof ArchiveArgument);
      // Found once and kept, because for an .EXE the answer needs a look into the file. Update and
      // OK reuse it.
      kind = ExpressKindOf(ArchiveArgument);
      SetPropA(dialog, "TkExpressKind", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(kind)));
      if (kind == mgr::ExpressKind::kNone) MsgBoxId(nullptr, IDS_ZIP_INVALID);
      else FillMembers(dialog, ArchiveArgument, kind == mgr::ExpressKind::kArj, "*.*");
      return TRUE;
    case WM_COMMAND:
      if (PickerCommand(dialog, wparam, false)) return TRUE;
      switch (LOWORD(wparam)) {
        case IDC_EXP_UPDATE:
          if (kind != mgr::ExpressKind::kNone)
            FillMembers(dialog, ArchiveArgument, kind == mgr::ExpressKind::kArj,
                        DialogItemText(dialog, IDC_EXP_MATCHING, 259));
          return TRUE;
        case IDOK: {
          std::string cwd = CurrentDirectory();
          lstrcpynA(ExpressDirBuf, cwd.c_str(), sizeof ExpressDirBuf);
          // ShowDeleteFilesDialog reads this key as its start folder the next time.
          WriteExpressDir("ExpArcDir", cwd.c_str());
          if (SendDlgItemMessageA(dialog, IDC_EXP_CHOSEN, LB_GETCOUNT, 0, 0) <= 0) {
            MsgBoxId(dialog, IDS_NEED_SELECTED_FILES);
            return TRUE;
          }
          DeleteSelectedMembers(dialog, IDC_EXP_CHOSEN, ArchiveArgument, kind);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // A window's properties have to be removed before it is gone.
      RemovePropA(dialog, "TkExpressKind");
      break;
  }
  return FALSE;
}

}  // namespace

void PickerStart(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_EXP_AVAILABLE);
  // Moves just the focus rectangle and selects nothing, so Select has no effect until the user
  // picks an entry.
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) SendMessageA(list, LB_SETCARETINDEX, 0, FALSE);
}

// The low word holds the control id and the high word the notification code. The list ids count
// only with LBN_DBLCLK; other list notifications, such as a changed selection, return false and go
// on to the dialog's own switch. A double click moves the whole selection, not just the entry
// under the mouse.
bool PickerCommand(HWND dialog, WPARAM wparam, bool add_all_duplicates) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == IDC_EXP_SELECT || (id == IDC_EXP_AVAILABLE && code == LBN_DBLCLK)) {
    MoveSelected(dialog, IDC_EXP_AVAILABLE, IDC_EXP_CHOSEN);
    return true;
  }
  if (id == IDC_EXP_REMOVE || (id == IDC_EXP_CHOSEN && code == LBN_DBLCLK)) {
    MoveSelected(dialog, IDC_EXP_CHOSEN, IDC_EXP_AVAILABLE);
    return true;
  }
  if (id == IDC_EXP_SELECT_ALL) {
    SelectAll(dialog, add_all_duplicates);
    return true;
  }
  return false;
}

INT_PTR ShowSelFilesForArcDialog(HWND owner, int command) {
  // The dialog keeps a pointer to this local, which works because the call returns only after the
  // dialog has ended.
  SelFilesState st{command, std::string(), std::string()};
  return RunManagerDialog(owner, "SelFilesForArc", SelFilesProc, reinterpret_cast<LPARAM>(&st));
}

// Without a dialog, the target is taken from ExpressDirBuf and the archive from FileNameBuf, so
// the caller must have set both.
INT_PTR ShowExtractPartDialog(HWND owner, int selected_only) {
  if (selected_only) return RunManagerDialog(owner, "ExtractPart", ExtractPartProc, 0);
  size_t n = std::strlen(ExpressDirBuf);
  if (n > 3 && ExpressDirBuf[n - 1] == '\\') ExpressDirBuf[n - 1] = 0;
  lstrcpynA(ArchiveArgument, FileNameBuf, sizeof ArchiveArgument);
  // List id 0 asks for the whole archive. A failure is reported as a cancel, which keeps
  // ExtractOptions open.
  if (!ExpressExtractFiles(owner, 0, ArchiveArgument, ExpressDirBuf)) {
    DialogCancelled = 1;
    return IDCANCEL;
  }
  DialogCancelled = 0;
  return IDOK;
}

LRESULT ShowDeleteFilesDialog(HWND owner, UINT, WPARAM, LPARAM) {
  // From the first question on, the frame stays open under the operation.
  if (opguard::RefusedWhileRunning(owner)) {
    DialogCancelled = 1;
    return IDCANCEL;
  }
  opguard::Asking asking;
  std::string source;
  {
    SettingsLock s;
    if (s) source = s->Source;
  }
  // The settings' Source folder is the fallback when no archive folder has been remembered.
  std::string dir = ProfileIni(IniFilePath()).Get("Express File Dir", "ExpArcDir", source.c_str(), 259);
  if (!dir.empty()) SetCurrentDir(dir.c_str());
  if (!SelectArchiveFile(owner)) {
    DialogCancelled = 1;
    return IDCANCEL;
  }
  if (ExpressKindOf(FileNameBuf) == mgr::ExpressKind::kNone) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return 0;
  }
  return RunManagerDialog(owner, "DeleteFiles", DeleteFilesProc, 0);
}
