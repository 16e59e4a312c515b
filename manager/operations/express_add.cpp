// express_add.cpp -- the Express add and move: the chosen files into a ZIP archive (zip engine
// or PKZIP) or an ARJ archive (ARJ A). A move deletes a file only once the archive holds it
// whole: named, of the same length and CRC-32, and its data decoded clean.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/drag_internal.h"
#include "manager/operations/express_operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"

namespace {

// The files a list entry stands for: the file itself, or a folder's files (and, when the
// command recurses, those of its folders below).
void Sources(const std::string& path, bool folder, bool recurse, std::vector<std::string>* files,
             std::vector<std::string>* folders) {
  if (!folder) {
    files->push_back(path);
    return;
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (recurse) Sources(path + "\\" + name, true, true, files, folders);
    } else {
      files->push_back(path + "\\" + name);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  folders->push_back(path);
}

// The move's second half: every source the archive holds whole is deleted; the others stay,
// and the user hears of the first of them.
void DeleteMoved(HWND dialog, const std::string& archive, bool arj, bool with_password,
                 const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  std::vector<mgr::HeldMember> members;
  if (!drag::ReadHeld(archive, !arj, true, &members)) members.clear();
  std::string kept;
  for (const std::string& file : files) {
    uint32_t crc = 0, size = 0;
    if (drag::FileCrc(file, &crc, &size) && mgr::MovedFileIsArchived(file, crc, size, members, with_password)) {
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (DeleteFileA(file.c_str())) continue;
    }
    if (kept.empty()) kept = file;
  }
  // Folders go only when the move left them empty.
  for (const std::string& d : folders) RemoveDirectoryA(d.c_str());
  if (!kept.empty()) MsgBoxIdFormat(dialog, IDS_EXPRESS_MOVE_KEPT, kept.c_str(), MB_ICONEXCLAMATION);
}

}  // namespace

int ExpressAddFiles(HWND dialog, int list_id, const char* archive_path, int command) {
  const std::string archive = archive_path ? archive_path : "";
  mgr::ExpressKind kind;
  if (!express::KnownKind(dialog, archive, &kind)) return 0;
  const bool arj = kind == mgr::ExpressKind::kArj;
  const bool move = command == CMD_EXPRESS_MOVE;
  DialogCancelled = 0;
  express::KeepSavedDirectory keep;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  const std::string saved = SavedDirectory;
  std::vector<std::string> entries = express::ListEntries(dialog, list_id);
  if (entries.empty()) return 0;

  std::string folder = mgr::FolderOf(archive);
  if (folder.size() > 2 && GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (MsgBoxIdFormat(dialog, IDS_ASK_CREATE_DIRECTORY, folder.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    CreatePath(folder.c_str());
  }

  const bool full = (SwitchFlags & mgr::kSwStoreFullPaths) != 0;
  const bool recurse = (SwitchFlags & mgr::kSwRecurseSubdirs) != 0;
  std::vector<std::string> names, files, folders;
  for (const std::string& e : entries) {
    std::string n;
    if (!mgr::ExpressAddListName(e, ShortNamesView != 0, full, saved, &n)) continue;
    names.push_back(n);
    if (!move) continue;
    std::string path = full ? n : saved + (saved.empty() || saved.back() == '\\' ? "" : "\\") + n;
    const bool is_folder = path.size() > 4 && path.compare(path.size() - 4, 4, "\\*.*") == 0;
    Sources(is_folder ? path.substr(0, path.size() - 4) : path, is_folder, recurse, &files, &folders);
  }
  if (!express::WriteList(dialog, names, archive.c_str())) return 0;
  if (full) {
    char root[4] = {saved[0], ':', '\\', 0};
    SetCurrentDir(root);
  }

  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  const bool engine = mgr::ExpressAddUsesEngine(SwitchFlags, arj);
  std::string password, line_archive = archive;
  mgr::CommandContext c;
  if (!ops::Context(dialog, !engine, &c) || (!engine && !express::DosArchivePath(dialog, archive, &line_archive)))
    return 0;
  if (with_password && !ops::AskForPassword(dialog, &password)) return 0;
  mgr::BuiltCommand b = arj ? mgr::ExpressAddArj(c, line_archive, with_password ? &password : nullptr)
                            : mgr::ExpressAddZip(c, line_archive, with_password ? &password : nullptr);
  ops::Wipe(&password);
  if (!ops::Run(&b)) return 0;
  if (move) DeleteMoved(dialog, archive, arj, with_password, files, folders);
  return 1;
}
