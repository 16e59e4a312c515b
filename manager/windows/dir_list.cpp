// dir_list.cpp -- filling an archive window's directory list: drives, then folders, then the
// files that match the window's masks, each group sorted by name.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/core/list_lines_format.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

// Takes a copy of the rows' text, in list order, because FillDirListDetails empties the list
// before it writes the new lines. A row without text, or one whose length comes back as LB_ERR
// (-1), still gives an empty string, so the result has one entry for each row.
std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes: a row of 12 characters needs
    // a buffer of 13.
    std::vector<char> buf(len > 0 ? len + 1 : 1, 0);
    if (len > 0) SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
    lines.push_back(buf.data());
  }
  return lines;
}

// Walks the matches until one has the wanted directory bit, so a file never answers for a folder
// or the other way round. fd describes the match only when the result is true; otherwise it may
// hold an entry of the wrong kind.
bool Find(const std::string& name, bool want_directory, WIN32_FIND_DATAA* fd) {
  HANDLE h = FindFirstFileA(name.c_str(), fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  do {
    bool dir = (fd->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir == want_directory) {
      ok = true;
      break;
    }
  } while (FindNextFileA(h, fd));
  FindClose(h);
  return ok;
}

}  // namespace

// Adds bare names only; FillDirListDetails later reads them back and turns them into full lines.
// Returns the number of rows sent, 0 when the pattern matches nothing or cannot be searched.
int AddMatchingFiles(HWND list, const char* pattern, int with_directories) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    const char* name = fd.cFileName[0] ? fd.cFileName : fd.cAlternateFileName;
    // In a do-while, continue still runs the FindNextFileA test, so a skipped entry does not stall
    // the loop. ".." is kept and becomes the row "[..]".
    if (std::strcmp(name, ".") == 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!with_directories) continue;
      std::string line = std::string("[") + name + "]";
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    } else {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ++count;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return count;
}

// Second pass over a list that already holds bare names: it reads them out, looks each file and
// folder up in dir, sorts the finished lines and writes the list anew. dir must be the folder the
// names came from, or the lookups miss and the rows vanish.
int FillDirListDetails(HWND list, const std::string& dir) {
  std::vector<std::string> lines = ListLines(list);
  std::vector<std::string> drives, dirs, files;
  uint32_t bytes = 0;
  for (const std::string& line : lines) {
    // Drives must be tested first: a row such as "[-c-]" also begins with the bracket that marks a
    // folder.
    if (line.compare(0, 2, "[-") == 0) {
      drives.push_back(mgr::DirDriveLine(line));
    } else if (!line.empty() && line[0] == '[') {
      size_t close = line.find_last_of(']');
      // For "[docs]" close is 5, so four characters from position 1 give "docs". Without a closing
      // bracket the rest of the row is taken.
      std::string name = line.substr(1, close == std::string::npos || close < 1 ? std::string::npos : close - 1);
      WIN32_FIND_DATAA fd;
      // Names that begin with a dot, ".." among them, are not looked up; the shown name fills both
      // name fields.
      if (!name.empty() && name[0] == '.') dirs.push_back(mgr::DirFolderLine(name, name));
      else if (Find(mgr::JoinDirName(dir, name), true, &fd)) dirs.push_back(mgr::DirFolderLine(fd.cFileName, fd.cAlternateFileName));
    } else {
      WIN32_FIND_DATAA fd;
      // A file that has gone since the first pass drops out of the list here.
      if (!Find(mgr::JoinDirName(dir, line), false, &fd)) continue;
      FILETIME local;
      SYSTEMTIME st;
      // The system keeps write times in UTC; the list shows local time.
      FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
      FileTimeToSystemTime(&local, &st);
      bytes += fd.nFileSizeLow;
      files.push_back(mgr::DirFileLine(fd.cFileName, fd.cAlternateFileName, fd.nFileSizeLow, st.wYear, st.wMonth, st.wDay,
                                       st.wHour, st.wMinute));
    }
  }
  // Each group is sorted by itself, so drives stay above folders and folders above files whatever
  // their names are.
  for (auto* group : {&drives, &dirs, &files}) mgr::SortLinesNoCase(group);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // LB_INSERTSTRING puts a row exactly at the index given, even in a list with a sort style, where
  // LB_ADDSTRING would sort it again and mix the groups.
  int at = 0;
  for (auto* group : {&drives, &dirs, &files})
    for (const std::string& line : *group)
      if (!line.empty()) SendMessageA(list, LB_INSERTSTRING, at++, reinterpret_cast<LPARAM>(line.c_str()));
  if (ArchiveWindowSlot* slot = SlotOf(GetParent(list))) {
    slot->DirByteTotal = static_cast<int32_t>(bytes);
    slot->DirEntryCount = static_cast<int32_t>(lines.size());
  }
  return 1;
}

// Every name is read in the slot's own directory by its full path: the process's current
// directory is left alone (it may be another window's, or an operation's), and so is
// SavedDirectory.
int RefreshDirList(ArchiveWindowSlot* slot) {
  // Keeps Windows from raising its own error box when a drive has no disk in it. The old mode is
  // put back before the header is written.
  UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  BeginBusy();
  if (slot && slot->InUse && slot->DirectoryList) {
    HWND list = slot->DirectoryList;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& mask : mgr::SplitMasks(slot->DirMask)) {
      std::string pattern = mgr::JoinPattern(slot->CurrentDirectory, mask);
      AddMatchingFiles(list, pattern.c_str(), 1);
    }
    size_t n = std::strlen(slot->CurrentDirectory);
    // A stored directory that ends in a backslash, as "C:\" does, is taken for a root, which has
    // no parent: the toolbar button turns grey. "C:\DOCS" leaves it enabled.
    bool root = n > 0 && slot->CurrentDirectory[n - 1] == '\\';
    if (ToolbarWindow)
      SendMessageA(ToolbarWindow, TB_SETSTATE, CMD_PARENT_DIR, MAKELONG(root ? TBSTATE_INDETERMINATE : TBSTATE_ENABLED, 0));
    std::string drives = mgr::JoinPattern(slot->CurrentDirectory, "*.*");
    // DDL_EXCLUSIVE keeps ordinary files out, so LB_DIR adds just the drive rows behind what
    // AddMatchingFiles put in.
    SendMessageA(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(drives.c_str()));
    // Has to follow both fills, since it works from the rows already in the list.
    FillDirListDetails(list, slot->CurrentDirectory);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  SetArrowCursor();
  EndBusy();
  SetErrorMode(mode);
  if (slot && slot->InUse && slot->DirectoryHeader) {
    char shown[260];
    if (!(ShortNamesView && GetShortPath(shown, slot->CurrentDirectory))) lstrcpynA(shown, slot->CurrentDirectory, sizeof shown);
    SetWindowTextA(slot->DirectoryHeader, shown);
  }
  return 1;
}
