// run_open.cpp -- starting programs and opening files: the Run dialog, running or opening a
// name by its extension, opening with the associated program and the New Archive launcher.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>

#include "manager/common/file_dialogs.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

// Starts programs and opens files by name, showing archives in archive windows. RunDialog checks
// the selection and shows RunDlgProc, whose OK passes the command to RunOrOpenFile. That function
// completes and searches the name, then opens an archive window, hands the file to its associated
// program or starts it as a program. Callers without the dialog must put the name in FileNameBuf
// first. NewArchiveDialog is a separate path that checks the selection and then shows the
// NEW_ARCHIVE dialog.
LRESULT OpenWithAssociation(HWND owner, UINT message, WPARAM show, LPARAM path);

namespace {

std::string ShortOr(const std::string& path) {
  char s[MAX_PATH] = "";
  if (GetShortPath(s, path.c_str()) && s[0]) return s;
  // When no short form can be had, for instance because the file does not exist, the path is used
  // as given.
  return path;
}

std::string SearchIn(const char* folder, const std::string& name) {
  std::string found(2054, '\0');
  DWORD n = SearchPathA(folder, name.c_str(), nullptr, static_cast<DWORD>(found.size()), &found[0], nullptr);
  // On success SearchPathA returns the length without the closing zero; when the buffer is too
  // small it returns the size needed. A value at or above the buffer size is therefore a failure.
  if (n == 0 || n >= found.size()) return std::string();
  found.resize(n);
  return found;
}

// A name found first in the folder the active window shows, then on the system's path.
std::string SearchPathFor(const std::string& name) {
  if (ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow)) {
    std::string here = SearchIn(slot->CurrentDirectory, name);
    if (!here.empty()) return here;
  }
  return SearchIn(nullptr, name);
}

void OpenArchive(const std::string& path, int kind) {
  // The kind is set before the window is created, as CreateNewArchive does too.
  NewWindowKind = kind;
  char buf[kPathField];
  lstrcpynA(buf, path.c_str(), sizeof buf);
  OpenArchiveWindow(buf, kind, "*.*", "*.*");
}

bool HoldsZip(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened counts as holding no ZIP, so the caller goes on to try running
  // it.
  if (f == INVALID_HANDLE_VALUE) return false;
  bool zip = FindZipStart(f) != 0;
  CloseHandle(f);
  return zip;
}

// WinExec of one program path, quoted so that a blank in it starts no other program.
UINT ExecQuoted(const std::string& program, UINT show) {
  return WinExec(mgr::QuoteCommandWord(program).c_str(), show);
}

INT_PTR CALLBACK RunDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      std::memset(SelectionIndexes, 0, sizeof SelectionIndexes);
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_RUN_COMMAND, EM_LIMITTEXT, 260, 0);
      LoadHistory("Run Files", "Prog", GetDlgItem(dialog, IDC_RUN_HISTORY), 10);
      if (ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow)) {
        std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
        // Offers the first selected file as the command, with its full folder.
        if (!lines.empty())
          SetDlgItemTextA(dialog, IDC_RUN_COMMAND, mgr::JoinDirName(slot->CurrentDirectory, LineName(lines[0])).c_str());
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_RUN_HISTORY:
          if (HIWORD(wparam) == CBN_SELCHANGE) {
            HWND combo = GetDlgItem(dialog, IDC_RUN_HISTORY);
            LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
            if (i != CB_ERR) {
              char text[272] = "";
              // The text is fetched only when it fits with its closing zero: 271 characters pass
              // and 272 do not.
              if (SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text)) {
                SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                SetDlgItemTextA(dialog, IDC_RUN_COMMAND, text);
              }
            }
          }
          return TRUE;
        case IDC_RUN_BROWSE:
          if (BrowseProgramFile(dialog)) SetDlgItemTextA(dialog, IDC_RUN_COMMAND, FileNameBuf);
          return TRUE;
        case IDOK: {
          std::string command = DialogItemText(dialog, IDC_RUN_COMMAND, 260);
          lstrcpynA(FileNameBuf, command.c_str(), sizeof FileNameBuf);
          SaveHistory("Run Files", "Prog", command.c_str(), 10, 1);
          // This must run before EndDialog, because it reads the command and the minimized box
          // from the dialog's controls. The dialog then closes whatever the outcome.
          RunOrOpenFile(dialog, WM_COMMAND, wparam, 1);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7088) ? TRUE : FALSE;
}

}  // namespace

LRESULT OpenWithAssociation(HWND owner, UINT, WPARAM show, LPARAM lparam) {
  std::string path = ShortOr(reinterpret_cast<const char*>(lparam));
  std::string folder, file = path;
  size_t slash = path.find_last_of('\\');
  // Only a path with a drive, a leading backslash or a leading dot is split. Something like
  // "SUB\A.TXT" goes to ShellExecuteA whole.
  bool rooted = (path.size() > 1 && path[1] == ':') || path[0] == '\\' || path[0] == '.';
  if (slash != std::string::npos && rooted) {
    // "C:\DOC\A.TXT" gives the folder "C:\DOC". For "C:\A.TXT" the backslash is at index 2, so
    // three characters are kept, as "C:" would mean that drive's current folder.
    folder = path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
    file = path.substr(slash + 1);
  }
  INT_PTR r = reinterpret_cast<INT_PTR>(
      ShellExecuteA(owner, "open", file.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(), static_cast<int>(show)));
  // ShellExecuteA reports success with a value above 32. Otherwise the file is tried once as a
  // program before the message appears.
  if (r > 32) return 1;
  if (ExecQuoted(path, SW_SHOW) > 32) return 1;
  MsgBoxId(owner, IDS_NO_ASSOCIATION);
  return 1;
}

LRESULT RunOrOpenFile(HWND owner, UINT message, WPARAM, LPARAM from_dialog) {
  // With from_dialog set, owner must be the Run dialog, since its controls are read.
  std::string name = from_dialog ? DialogItemText(owner, IDC_RUN_COMMAND, 260) : std::string(FileNameBuf);
  WPARAM show = from_dialog && IsDlgButtonChecked(owner, IDC_RUN_MINIMIZED) == BST_CHECKED ? SW_SHOWMINIMIZED : SW_SHOW;
  if (name.empty()) return 1;
  // The extension is added before the search, which passes none of its own: "PROG" is looked up as
  // "PROG.EXE".
  if (name.find('.') == std::string::npos) name += ".EXE";
  std::string found = SearchPathFor(name);
  // A name that is not found stays as typed, and the action chosen below deals with it.
  if (!found.empty()) name = ShortOr(found);
  switch (mgr::RunActionFor(name)) {
    case mgr::RunAction::OpenArj:
      OpenArchive(name, kListArj);
      return 1;
    case mgr::RunAction::OpenZip:
      OpenArchive(name, kListZip);
      return 1;
    case mgr::RunAction::Associate: {
      char buf[kPathField];
      lstrcpynA(buf, name.c_str(), sizeof buf);
      OpenWithAssociation(owner, message, show, reinterpret_cast<LPARAM>(buf));
      return 1;
    }
    case mgr::RunAction::ProbeExe: {
      // A program file may carry a ZIP archive. It is then opened as an archive, and only
      // otherwise run.
      if (HoldsZip(name)) {
        OpenArchive(name, kListZip);
        return 1;
      }
      if (name.find('\\') == std::string::npos) {
        std::string again = SearchPathFor(name);
        if (!again.empty()) name = ShortOr(again);
      }
      // WinExec signals failure with a value below 32.
      if (ExecQuoted(name, SW_SHOW) < 32) MsgBoxId(nullptr, IDS_CANT_RUN_FILE);
      return 1;
    }
    case mgr::RunAction::StartProgram: {
      std::string folder, file = name;
      size_t slash = name.find_last_of('\\');
      // Here any backslash splits the name, and the folder part becomes the new program's starting
      // directory.
      if (slash != std::string::npos) {
        folder = name.substr(0, slash == 2 && name[1] == ':' ? 3 : slash);
        file = name.substr(slash + 1);
      }
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA(name.c_str(), &fd);
      std::string program = name;
      // The directory entry supplies the name to start, preferably the short one.
      // cAlternateFileName is empty when there is no separate short name, and then the long name
      // is used.
      if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        program = mgr::JoinDirName(folder, fd.cAlternateFileName[0] ? fd.cAlternateFileName : fd.cFileName);
        if (folder.empty()) program = fd.cAlternateFileName[0] ? fd.cAlternateFileName : fd.cFileName;
      }
      STARTUPINFOA si = {};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi = {};
      std::string command = mgr::QuoteCommandWord(program);
      // CreateProcessA takes a writable command line, so the text is copied into a buffer and
      // closed with a zero.
      std::vector<char> cmd(command.begin(), command.end());
      cmd.push_back(0);
      if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        MsgBoxId(nullptr, IDS_CANT_RUN_FILE);
      } else {
        // Closing the two handles does not stop the program. It only gives up this process's hold
        // on them.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
      return 1;
    }
  }
  return 1;
}

LRESULT RunDialog(HWND, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  // Each refusal returns 2 without showing the dialog.
  if (!slot) return 2;
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) {
    MsgBoxId(nullptr, IDS_NO_SELECTION);
    return 2;
  }
  if (!lines[0].empty() && lines[0][0] == '[') {
    MsgBoxId(nullptr, IDS_NO_DRIVES_OR_DIRS);
    return 2;
  }
  return RunManagerDialog(FrameWindow, "RUN", RunDlgProc, 0);
}

LRESULT NewArchiveDialog(HWND owner, UINT, WPARAM, LPARAM target_list) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) {
    // No dialog runs on this path to set the flag, so it is set by hand and the caller sees a
    // cancel.
    DialogCancelled = 1;
    return 2;
  }
  // Every selected line of the list last in use is checked, and a single comment line is enough to
  // refuse.
  if (slot->LastFocusedList)
    for (const std::string& l : SelectedLines(slot->LastFocusedList))
      if (!l.empty() && l[0] == '>') {
        MsgBoxId(ActiveArchiveWindow, IDS_NO_COMMENTS);
        DialogCancelled = 1;
        return 2;
      }
  HWND list = reinterpret_cast<HWND>(target_list);
  // A target that is no longer a window is passed as 0, which leads CreateNewArchive to open a new
  // window.
  return RunManagerDialog(owner ? owner : FrameWindow, "NEW_ARCHIVE", NewArchiveDlgProc,
                          IsWindow(list) ? target_list : 0);
}
