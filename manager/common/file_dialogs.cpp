// file_dialogs.cpp -- the open-file dialogs for archives and for programs.
#include "manager/common/file_dialogs.h"

#include <commdlg.h>

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"

namespace {

UINT_PTR CALLBACK OpenFileHookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

int OpenFileDialog(HWND owner, const char* title, const char* filter) {
  HGLOBAL title_mem = GlobalAlloc(GPTR, 256);
  if (!title_mem) return 0;
  FileNameBuf[0] = 0;
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = FileNameBuf;
  ofn.nMaxFile = 120;
  ofn.lpstrFileTitle = static_cast<char*>(title_mem);
  ofn.nMaxFileTitle = 256;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_NODEREFERENCELINKS | OFN_LONGNAMES;
  ofn.lpfnHook = OpenFileHookProc;
  // Opened while an engine or the runner works: the dialog starts where the user stands and
  // moves nothing; the folder picked is followed once the work is done.
  const bool pinned = CurrentDirectoryPinned();
  const std::string start = pinned ? FollowedDirectory() : std::string();
  if (pinned) {
    ofn.Flags |= OFN_NOCHANGEDIR;
    ofn.lpstrInitialDir = start.c_str();
  }
  BOOL chosen = GetOpenFileNameA(&ofn);
  if (chosen && pinned && ofn.nFileOffset > 0) {
    std::string folder(FileNameBuf, ofn.nFileOffset - 1);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    FollowDirectory(folder.c_str());
  }
  GlobalFree(title_mem);
  DialogCancelled = chosen ? 0 : 1;
  return chosen ? 1 : 0;
}

}  // namespace

int SelectArchiveFile(HWND owner) {
  return OpenFileDialog(owner, "Select An Archive File", "Archives *Arj *.Zip *.Exe\0*.arj;*.zip;*.exe\0");
}

int BrowseProgramFile(HWND owner) {
  return OpenFileDialog(owner, "Browse", "Programs *.Exe *.Com *.Bat *.Pif\0*.exe;*.com;*.bat;*.pif\0");
}
