// link_checkout.cpp -- Check Out: the whole archive into the check-out folder and a Program
// Manager group "LB CheckOut" with an item per file, through Program Manager's DDE interface.
#include <windows.h>
#include <commdlg.h>
#include <ddeml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shared/win32/file_calls.h"
#include "viewer/kvctl32.h"
#include "viewer/link/link_res.h"
#include "viewer/link/link_state.h"
#include "viewer/modules/common/module_ui.h"
#include "viewer/modules/lzh/lzh_format.h"

using namespace tk::viewer;
using namespace tk::viewer::link;

namespace {

struct CheckOutState {
  int scan = 0;
  char keep_name[260] = "";
  char keep_folder[260] = "";
} g_co;

HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One conversation with Program Manager.
class ProgMan {
 public:
  ProgMan() {
    result_ = DdeInitializeA(&instance_, DdeCallback, 0x3F000, 0);
    if (result_ != DMLERR_NO_ERROR) {
      instance_ = 0;
      return;
    }
    HSZ service = DdeCreateStringHandleA(instance_, "PROGMAN", CP_WINANSI);
    conv_ = DdeConnect(instance_, service, service, nullptr);
    DdeFreeStringHandle(instance_, service);
    if (!conv_) result_ = DdeGetLastError(instance_);
  }
  ~ProgMan() { Close(); }
  bool ok() const { return conv_ != nullptr; }
  UINT result() const { return result_; }
  void Execute(const std::string& command) {
    if (!conv_) return;
    DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command.c_str())), DWORD(command.size() + 1),
                         conv_, nullptr, CF_TEXT, XTYP_EXECUTE, 1000, nullptr);
  }
  std::string Request(const char* item) {
    if (!conv_) return std::string();
    HSZ h = DdeCreateStringHandleA(instance_, item, CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv_, h, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    DdeFreeStringHandle(instance_, h);
    if (!data) return std::string();
    char text[101] = "";
    DdeGetData(data, reinterpret_cast<LPBYTE>(text), 100, 0);
    DdeFreeDataHandle(data);
    return text;
  }
  // DdeUninitialize's own result: nonzero when the instance closed, so that a finished check-out
  // never reads as the 0 of a cancelled or failed one.
  UINT Close() {
    if (conv_) DdeDisconnect(conv_);
    conv_ = nullptr;
    if (instance_) result_ = DdeUninitialize(instance_) ? TRUE : (result_ ? result_ : UINT(DMLERR_SYS_ERROR));
    instance_ = 0;
    return result_;
  }

 private:
  DWORD instance_ = 0;
  HCONV conv_ = nullptr;
  UINT result_ = DMLERR_NO_ERROR;
};

void AddItem(ProgMan& pm, const std::string& path, const std::string& name) {
  std::string command;
  // A name that would end its quotes or the command gets no item rather than another command.
  if (AddItemCommand(path, name, &command)) pm.Execute(command);
}

}  // namespace

bool tk::viewer::link::ExtractWithLha(HWND owner, const char* archive, const std::string& folder,
                                      const std::vector<HostEntry>& listing) {
  // "*.*" takes every member, those the listing leaves out (empty files, folders) too: one whose
  // name would leave the folder or open a device stops the extraction before LHA runs.
  HandleFile in(archive);
  const bool exe = lzh::IsExePath(archive);
  const std::vector<lzh::ListName> unlisted =
      in.ok() ? lzh::UnlistedLzhNames(in, exe ? lzh::FindLzhStart(in) : 0, exe) : std::vector<lzh::ListName>();
  if (!AllPlainMembers(listing) || !lzh::AllMembersPlain(unlisted)) {
    ShowLinkMessage(owner, IDS_LINK_CANNOT_CREATE, IDS_LINK_ERROR, MB_ICONSTOP);
    return false;
  }
  // LHA is a DOS program: it gets the short forms, and nothing runs when a blank would still
  // split an argument, when the PIF could not be written (it would still name the program of
  // an earlier run) or when LHA did not start.
  std::string line;
  if (!LhaCheckOutCommand(g_link.windows, ShortPath(archive), ShortPath(folder), &line)) return false;
  if (!WritePIF(101, "Lumbra", 16)) return false;
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(g_link.work);
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  DWORD code = STILL_ACTIVE;
  bool ran = RunAndWait(owner, nullptr, buf.data(), SW_SHOWNORMAL, &code);
  SetCurrentDirectoryA(saved);
  // Any exit code but 0 is a member LHA did not put out whole: the extraction failed.
  return ran && code == 0;
}

namespace {

int PerformCheckOut(int scan, HWND window, ModuleRecord* record, uint32_t type) {
  HWND owner = reinterpret_cast<HWND>(uintptr_t(record->owner));
  std::string folder = g_link.checkout;
  if (!EmptyOrCreateFolder(folder)) return 0;
  const ArchiveEntry* entries = reinterpret_cast<const ArchiveEntry*>(uintptr_t(record->entries));
  if (type == kTypeLzh) {
    if (!ExtractWithLha(owner, record->archive, folder, EntriesOf(entries, record->entry_count))) return 0;
  } else {
    static HostRecord host;
    std::memset(&host, 0, sizeof host);
    host.selection = kHostAll;
    host.main_window = record->owner;
    host.entry_count = record->entry_count;
    host.entries = record->entries;
    host.archive_type = type;
    lstrcpynA(host.archive, record->archive, sizeof host.archive);
    char out[MAX_PATH] = "";
    if (!KVExtract(&host, out, kExtractCheckOut)) return 0;
  }
  if (scan) ScanFiles(owner, folder.c_str(), IniInt("Prismet", "scanner", 0), int(type));
  ProgMan pm;
  if (!pm.ok()) return int(pm.result());
  std::string create;
  CreateGroupCommand(kCheckOutGroup, 0, &create);
  pm.Execute(create);
  if (type == kTypeGzip) {
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((AppendBackslash(folder) + "*.*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
      do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        AddItem(pm, AppendBackslash(folder) + fd.cFileName, fd.cFileName);
        break;
      } while (FindNextFileA(f, &fd));
      FindClose(f);
    }
  } else {
    for (uint32_t i = 0; entries && i < record->entry_count; ++i) {
      std::string name = EntryText(entries[i].name);
      if (GetsCheckOutItem(name)) AddItem(pm, AppendBackslash(folder) + name, name);
    }
  }
  (void)window;
  return int(pm.Close());
}

bool g_chosen = false;  // the chooser ended with OK

// The chooser's template is of the old style: the hook's own window is the chooser.
UINT_PTR CALLBACK ChooserHook(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CenterWindow(dialog);
    SetForegroundWindow(GetDlgItem(dialog, IDOK));
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    GetDlgItemTextA(dialog, 1088, g_co.keep_folder, 260);
    g_chosen = true;
    EndDialog(dialog, 1);
    return 1;
  }
  return 0;
}

// true when a folder was chosen (it is then the kept folder).
bool ChooseGroupFolder(HWND dialog) {
  char title[260] = "FILENAME";
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.hInstance = g_link.instance;
  ofn.lpstrFile = g_co.keep_folder;
  ofn.nMaxFile = sizeof g_co.keep_folder;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrTitle = "Prismet for Win32 - Check Out";
  ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  ofn.lpfnHook = ChooserHook;
  ofn.lpTemplateName = "PathSelect";
  g_chosen = false;
  GetSaveFileNameA(&ofn);
  return g_chosen && g_co.keep_folder[0];
}

}  // namespace

extern "C" {

UINT WINAPI CopyAllFiles() {
  ProgMan pm;
  if (!pm.ok()) return pm.result();
  pm.Execute(kDeleteCheckOutGroup);
  std::string create;
  // A kept name that would split the command makes no group, and then no item either: after the
  // delete, Program Manager would add them to whatever group is active. (COSave does not accept
  // such a name.)
  const bool grouped = CreateGroupCommand(g_co.keep_name, 0, &create);
  if (grouped) pm.Execute(create);
  std::string from = AppendBackslash(g_link.checkout), to = AppendBackslash(g_co.keep_folder);
  bool all_kept = true;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA((from + "*.*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
      std::string name = fd.cFileName, target = to + name;
      // A file of the kept folder is replaced only by a whole copy written beside it: a copy cut
      // short (a full disk) leaves it as it was, and the file stays in the check-out folder.
      if (tk::win32::ReplaceByCopy((from + name).c_str(), target.c_str()) != 0) {
        all_kept = false;
        continue;
      }
      DeleteAnyFile((from + name).c_str());
      if (!grouped || !GetsCheckOutItem(name)) continue;
      CharLowerA(&name[0]);
      CharLowerA(&target[0]);
      AddItem(pm, target, name);
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  const UINT closed = pm.Close();
  // 0, as a failed step, when a file could not be kept: the caller must not take the check-out
  // folder for emptied.
  return all_kept ? closed : 0;
}

INT_PTR CALLBACK CheckOutDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterWindow(dialog);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        g_co.scan = IsDlgButtonChecked(dialog, IDC_CHECKOUT_SCAN) == BST_CHECKED;
        EndDialog(dialog, 1);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
  }
  return 0;
}

INT_PTR CALLBACK COExistsDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      if (lp == 1) {
        char text[256] = "";
        LoadStringA(g_link.instance, IDS_LINK_CO_SAVE_QUESTION, text, sizeof text);
        SetDlgItemTextA(dialog, IDC_COEXISTS_TEXT, text);
      }
      CenterWindow(dialog);
      SetForegroundWindow(GetDlgItem(dialog, 2));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wp) == 1) EndDialog(dialog, 1);
      if (LOWORD(wp) == 2) EndDialog(dialog, 0);
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
  }
  return 0;
}

INT_PTR CALLBACK COSaveDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_co.keep_name[0] = g_co.keep_folder[0] = 0;
      SendDlgItemMessageA(dialog, IDC_COSAVE_NAME, EM_LIMITTEXT, 259, 0);
      SendDlgItemMessageA(dialog, IDC_COSAVE_PATH, EM_LIMITTEXT, 259, 0);
      CenterWindow(dialog);
      SetFocus(GetDlgItem(dialog, IDC_COSAVE_NAME));
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          std::string probe;
          GetDlgItemTextA(dialog, IDC_COSAVE_PATH, g_co.keep_folder, 260);
          GetDlgItemTextA(dialog, IDC_COSAVE_NAME, g_co.keep_name, 260);
          // A name Program Manager would read as more than a name is refused like an empty one.
          if (g_co.keep_folder[0] && CreateGroupCommand(g_co.keep_name, 0, &probe)) EndDialog(dialog, 1);
          return 1;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        case IDC_COSAVE_BROWSE:
          // A cancelled chooser leaves the typed folder as it is.
          if (ChooseGroupFolder(dialog)) SetDlgItemTextA(dialog, IDC_COSAVE_PATH, g_co.keep_folder);
          return 1;
        case IDC_COSAVE_HELP:
          WinHelpA(dialog, (std::string(g_link.own) + "DU32HELP.HLP").c_str(), HELP_CONTEXT, 19);
          return 1;
      }
      return 0;
  }
  return 0;
}

// Exported as BrowseHookDlgProc: the modules' hook of that name is linked in beside it.
UINT_PTR CALLBACK LinkBrowseHookDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) { return ChooserHook(dialog, msg, wp, lp); }

UINT WINAPI CheckForOldCheckOut(HWND window, int remove) {
  ProgMan pm;
  if (!pm.ok()) return pm.result();
  std::string reply = pm.Request(kCheckOutGroup);
  if (NamesCheckOutGroup(reply)) {
    for (;;) {
      INT_PTR keep = DialogBoxParamA(g_link.instance, "COExists", window,
                                     COExistsDlgProc, remove);
      if (keep != 1) {
        pm.Execute(kDeleteCheckOutGroup);
        break;
      }
      if (DialogBoxParamA(g_link.instance, "COSave", window,
                          COSaveDlgProc, 0) != 1)
        continue;
      if (!IsFolder(g_co.keep_folder) &&
          (ShowLinkMessage(window, IDS_LINK_FOLDER_MISSING, IDS_LINK_QUESTION_CAPTION, MB_YESNO | MB_ICONQUESTION) !=
               IDYES ||
           !CreateLinkFolderPath(window, g_co.keep_folder)))
        continue;
      if (CopyAllFiles()) break;
      // Files that could not be kept are still only in the check-out folder, which the next
      // check-out or the remove flag empties: the user is told, and asked again.
      ShowLinkMessage(window, IDS_LINK_NOT_KEPT, IDS_LINK_ERROR, MB_ICONSTOP);
    }
  }
  if (remove) {
    char saved[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof saved, saved);
    if (SetCurrentDirectoryA(g_link.checkout)) {
      EmptyCurrentFolder();
      SetCurrentDirectoryA("..");
      RemoveDirectoryA(g_link.checkout);
    }
    SetCurrentDirectoryA(saved);
  }
  return pm.Close();
}

int WINAPI DoCheckOut(HWND window, int, ModuleRecord* record, int type) {
  CheckForOldCheckOut(window, 0);
  HWND owner = reinterpret_cast<HWND>(uintptr_t(record->owner));
  if (DialogBoxParamA(g_link.instance, "checkout1", owner,
                      CheckOutDlgProc, 0) != 1)
    return 0;
  return PerformCheckOut(g_co.scan, window, record, uint32_t(type));
}

}  // extern "C"
