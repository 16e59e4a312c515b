// delete_tree.cpp -- removing a folder with everything below it, and nothing outside it.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/paths.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/file_panel.h"

namespace {

// Removes what lies in folder; false at the first entry that stays.
bool RemoveContents(const std::string& folder) {
  WIN32_FIND_DATAA* fd = static_cast<WIN32_FIND_DATAA*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAA)));
  if (!fd) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_MEMORY);
    return false;
  }
  bool ok = true;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), fd);
  while (ok && h != INVALID_HANDLE_VALUE) {
    bool rescan = false;
    do {
      std::string name = fd->cFileName;
      // "." and "..", and every name that begins with a dot, are left alone.
      if (name.empty() || name[0] == '.') continue;
      std::string path = folder + "\\" + name;
      DWORD attr = fd->dwFileAttributes;
      SetFileAttributesA(path.c_str(),
                         (attr & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) |
                             (attr & FILE_ATTRIBUTE_DIRECTORY ? 0 : FILE_ATTRIBUTE_NORMAL));
      if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!DeleteFileA(path.c_str())) ok = false;
      } else if (attr & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link to a folder elsewhere: the link goes, what it points to stays.
        if (!RemoveDirectoryA(path.c_str())) ok = false;
      } else if (!RemoveDirectoryA(path.c_str())) {
        FindClose(h);
        h = INVALID_HANDLE_VALUE;
        if (!DeleteTree(path.c_str())) ok = false;
        rescan = true;
        break;
      }
    } while (ok && FindNextFileA(h, fd));
    if (!rescan) break;
    if (ok) h = FindFirstFileA((folder + "\\*.*").c_str(), fd);
  }
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  GlobalFree(fd);
  return ok;
}

std::string ParentOf(const std::string& f) {
  size_t slash = f.find_last_of('\\');
  if (slash == std::string::npos) return "..";
  return f.substr(0, slash == 2 && f[1] == ':' ? 3 : slash);
}

}  // namespace

int DeleteTree(const char* folder) {
  if (!folder || !folder[0]) return 0;
  char full[MAX_PATH + 1] = "";
  DWORD n = GetFullPathNameA(folder, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return 0;
  std::string f = full;
  while (f.size() > 3 && f.back() == '\\') f.pop_back();
  // A drive's root is never a tree to remove.
  if (f.size() <= 3 || (f.compare(0, 2, "\\\\") == 0 && f.find('\\', 2) == std::string::npos)) return 0;
  DWORD attr = GetFileAttributesA(f.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Every name goes by its full path: the current directory is left alone, unless it lies in
  // the tree itself, which it would keep from going; it then moves up to the tree's parent.
  // Never under an engine or the runner at work, whose folder it would be: the tree stays.
  char cwd[MAX_PATH + 1] = "";
  DWORD c = GetCurrentDirectoryA(sizeof cwd, cwd);
  if (c > 0 && c < sizeof cwd && mgr::PathWithin(cwd, f) && SetCurrentDir(ParentOf(f).c_str()) != 0) return 0;
  bool ok = true;
  if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT)) ok = RemoveContents(f);
  if (!ok) return 0;
  return RemoveDirectoryA(f.c_str()) ? 1 : 0;
}
