// express_common.cpp -- what the Express operations share: the archive's kind, the entries of a
// dialog's list, the list file and the DOS form of an archive path.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/express_operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/lists.h"

// Settles what kind of archive a path is, reads a dialog's list, writes the list file and finds
// the DOS form of the archive path for the Express add and delete. Callers settle the kind through
// KnownKind first, then pass names drawn from ListEntries to WriteList, and ask for a DOS path
// only when an outside program will run. An EXE is judged by its content, so one that cannot be
// opened counts as no archive. KeepSavedDirectory guards the global SavedDirectory meanwhile.
mgr::ExpressKind ExpressKindOf(const char* path) {
  std::string p = path ? path : "";
  mgr::ExpressKind kind = mgr::ExpressKindOfName(p);
  // Other kinds are settled by name without opening the file, so an archive that does not exist
  // yet can still be the target of an add.
  if (kind != mgr::ExpressKind::kExe) return kind;
  HANDLE f = CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return mgr::ExpressKind::kNone;
  bool zip = FindZipStart(f) != 0;
  CloseHandle(f);
  return mgr::ExpressArchiveKind(p, zip);
}

namespace express {

bool KnownKind(HWND box_owner, const std::string& archive, mgr::ExpressKind* kind) {
  *kind = ExpressKindOf(archive.c_str());
  if (*kind != mgr::ExpressKind::kNone) return true;
  MsgBoxId(box_owner, IDS_ZIP_INVALID);
  return false;
}

// A missing control gives the same empty result as an empty list, and an LB_ERR count of -1 skips
// the loop.
std::vector<std::string> ListEntries(HWND dialog, int list_id) {
  std::vector<std::string> out;
  HWND list = GetDlgItem(dialog, list_id);
  if (!list) return out;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, i, 0);
    if (len < 0) continue;
    // LB_GETTEXT also writes a closing null: "abc" needs 4 bytes, and the resize below cuts it
    // back to 3.
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<size_t>(len));
    out.push_back(s);
  }
  return out;
}

// CREATE_ALWAYS empties any list left by an earlier command. The handle is closed before
// returning, as it shares nothing and would keep the program from reading the list.
bool WriteList(HWND owner, const std::vector<std::string>& names, const char* archive) {
  std::string path = mgr::ListFilePath(ops::WorkDirectory());
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  bool ok = f != INVALID_HANDLE_VALUE;
  if (ok) {
    std::string text = mgr::ListFileText(names);
    DWORD written = 0;
    // A short write, as on a full disk, counts as failure, so callers do not run a command on half
    // a list.
    ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(f);
  }
  if (!ok) MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, archive, MB_ICONEXCLAMATION | MB_TASKMODAL);
  return ok;
}

bool DosArchivePath(HWND owner, const std::string& path, std::string* out) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ops::DosPath(owner, path, out);
  // A new archive: its folder has a short form; its name is the user's and must carry none.
  std::string folder = mgr::FolderOf(path), short_folder;
  // Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = path.substr(path.find_last_of('\\') + 1);
  if (folder.empty() || name.find(' ') != std::string::npos) return ops::DosPath(owner, path, out);
  if (!ops::DosPath(owner, folder, &short_folder)) return false;
  // A root such as "C:\" already ends in a backslash; "C:\DATA" needs one before the name.
  if (short_folder.back() != '\\') short_folder += '\\';
  *out = short_folder + name;
  return true;
}

// The destructor puts the directory back on every way out of the caller's scope, early returns
// included.
KeepSavedDirectory::KeepSavedDirectory() { lstrcpynA(kept_, SavedDirectory, sizeof kept_); }
KeepSavedDirectory::~KeepSavedDirectory() { lstrcpynA(SavedDirectory, kept_, sizeof SavedDirectory); }

}  // namespace express
