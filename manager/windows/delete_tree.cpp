// delete_tree.cpp -- removing a folder with everything below it.
#include <string>

#include "manager/windows/file_panel.h"

namespace {
bool RemoveContents(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = RemoveContents(path) && ok;
      ok = RemoveDirectoryA(path.c_str()) && ok;
    } else {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ok = DeleteFileA(path.c_str()) && ok;
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return ok;
}
}  // namespace

int DeleteTree(const char* folder) {
  if (!folder || !folder[0]) return 0;
  std::string f = folder;
  while (f.size() > 3 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  DWORD attr = GetFileAttributesA(f.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  RemoveContents(f);
  size_t slash = f.find_last_of('\\');
  std::string parent = slash == std::string::npos ? std::string(".") : f.substr(0, slash == 2 ? 3 : slash);
  SetCurrentDirectoryA(parent.c_str());
  return RemoveDirectoryA(f.c_str()) ? 1 : 0;
}
