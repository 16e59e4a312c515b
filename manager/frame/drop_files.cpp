// drop_files.cpp -- files dropped on the frame from other programs: archives open windows,
// other files are added to the archive of the window they were dropped on.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/frame/frame.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/controls.h"
#include "manager/windows/core/zip_listing.h"
#include "manager/windows/file_panel.h"
#include "shared/wildcard.h"

namespace {

bool Matches(const char* pattern, const std::string& name) { return MatchWildcard(name.c_str(), pattern) != 0; }

// A self-extractor: a ZIP archive behind a program.
bool HoldsZip(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> head(32768 + 64);
  DWORD got = 0;
  bool read = ReadFile(f, head.data(), static_cast<DWORD>(head.size()), &got, nullptr) != 0;
  CloseHandle(f);
  if (!read) return false;
  head.resize(got);
  mgr::MemoryInput in(std::move(head));
  bool span = false;
  return mgr::FindZipStart(in, &span);
}

std::string FolderOf(const std::string& path, bool keep_backslash) {
  size_t at = path.rfind('\\');
  if (at == std::string::npos) return "";
  return path.substr(0, keep_backslash ? at + 1 : at);
}

void OpenDropped(std::string path, int kind, bool change_dir) {
  if (change_dir) StartNextWindowIn(FolderOf(path, true));
  lstrcpynA(PendingArchivePath, path.c_str(), sizeof PendingArchivePath);
  char buf[kPathField];
  lstrcpynA(buf, path.c_str(), sizeof buf);
  OpenArchiveWindow(buf, kind, "*.*", "*.*");
}

void BackToActiveDirectory() {
  if (ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow)) FollowDirectory(slot->CurrentDirectory);
}

}  // namespace

LRESULT DropFilesFromOutside(HWND frame, HDROP drop) {
  // "tk5files" belongs to the running operation until its program has read it.
  if (opguard::Busy()) {
    DragFinish(drop);
    MsgBoxId(frame, IDS_DROP_WHILE_RUNNING);
    return 0;
  }
  POINT at;
  GetCursorPos(&at);
  HWND target = WindowFromPoint(at);
  if (!target || !IsWindow(target)) target = MdiClientWindow;
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);

  std::string list_path;
  {
    SettingsLock s;
    if (s) list_path = std::string(s->WorkDir) + "\\tk5files";
  }
  HANDLE list = list_path.empty() ? INVALID_HANDLE_VALUE
                                  : CreateFileA(list_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The add reads its files from the list: one it could not write whole would add fewer files
  // than were dropped, and say nothing of the rest.
  auto list_failed = [&]() {
    // A list cut short is not left for anything to add from.
    if (list != INVALID_HANDLE_VALUE) {
      CloseHandle(list);
      DeleteFileA(list_path.c_str());
    }
    DragFinish(drop);
    ops::ShowFilled(frame, IDS_DROP_LIST_NOT_WRITTEN, list_path.empty() ? "tk5files" : list_path);
    return 0;
  };
  if (list == INVALID_HANDLE_VALUE) return list_failed();
  std::string first, last;
  int written = 0;
  for (UINT i = 0; i < count; ++i) {
    char name[260] = "";
    if (DragQueryFileA(drop, i, nullptr, 0) >= sizeof name) continue;  // a name we cannot hold whole
    DragQueryFileA(drop, i, name, sizeof name);
    std::string path = name;
    if (Matches("*.ARJ", path)) {
      OpenDropped(path, kListArj, true);
    } else if (Matches("*.ZIP", path)) {
      OpenDropped(path, kListZip, true);
    } else if (Matches("*.EXE", path) && HoldsZip(path)) {
      OpenDropped(path, kListZip, false);
    } else {
      std::string line = path + "\r\n";
      DWORD n = 0;
      if (!WriteFile(list, line.data(), static_cast<DWORD>(line.size()), &n, nullptr) || n != line.size())
        return list_failed();
      if (!written++) first = path;
      last = path;
    }
  }
  CloseHandle(list);
  if (!written) {
    DragFinish(drop);
    return 0;
  }

  char cls[64] = "";
  GetClassNameA(target, cls, sizeof cls);
  if (lstrcmpiA(cls, "mdiclient") == 0 || lstrcmpiA(cls, "Tamrik5") == 0) {
    NewArchiveDialog(frame, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    if (DialogCancelled) {
      DragFinish(drop);
      return 0;
    }
    SetCurrentDir(FolderOf(first, false).c_str());
    ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
    if (slot && slot->ArchiveList) {
      int kind = static_cast<int>(GetWindowLongA(ActiveArchiveWindow, kLongListKind));
      AddDroppedFilesToArchive(frame, WM_DROPFILES, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(slot->ArchiveList));
    }
    BackToActiveDirectory();
  } else if (lstrcmpiA(cls, "tklistbox") == 0) {
    SetCurrentDir(FolderOf(last, false).c_str());
    // Either list adds to the window's archive: its kind, not the directory list's own.
    HWND window = GetParent(target);
    int kind = SlotOf(window) ? static_cast<int>(GetWindowLongA(window, kLongListKind))
                              : static_cast<int>(GetWindowLongA(target, ListBoxExtraBase + 4));
    AddDroppedFilesToArchive(frame, WM_DROPFILES, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(target));
    BackToActiveDirectory();
  }
  DragFinish(drop);
  return 0;
}
