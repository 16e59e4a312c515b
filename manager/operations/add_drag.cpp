// add_drag.cpp -- adding and moving files dragged from a directory list into a ZIP or ARJ
// archive, and the add that ends a transfer between archives. A move never lets the back end
// delete: the files go in with an add, and each is deleted once the archive holds it intact.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/drag_internal.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/lists.h"

namespace drag {
namespace {

// Adds files from a directory list, or a transfer's work files, to a ZIP or ARJ archive, and for a
// move deletes the sources afterwards. AddDragged notes what may be deleted, writes the list file,
// builds the command and runs it in the directory the names are relative to. For a move, ReadHeld
// then reads the archive back and DeleteArrived removes only files whose stored name, CRC and size
// it finds there. This class lets the archive readers and FileCrc read a disk file. AddByDrag
// wraps the work in an operation scope for the two drag commands.
class FileInput : public mgr::ArchiveInput {
 public:
  explicit FileInput(const std::string& path)
      : f_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~FileInput() override {
    if (ok()) CloseHandle(f_);
  }
  bool ok() const { return f_ != INVALID_HANDLE_VALUE; }
  uint64_t Size() override {
    DWORD high = 0, low = GetFileSize(f_, &high);
    // A low half of 0xFFFFFFFF can be a genuine size, so only the last error tells it from a
    // failure, which is reported as size 0.
    return low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR ? 0 : (uint64_t(high) << 32) | low;
  }
  uint64_t Tell() override { return pos_; }
  bool Seek(uint64_t pos) override {
    // Seeking exactly to the end is allowed, past it is not. The position is recorded only after
    // the move succeeds, so Tell agrees with the file pointer.
    if (pos > Size()) return false;
    // The offset is split in two 32-bit halves: 0x100000010 gives a high half of 1 and a low half
    // of 0x10.
    LONG high = static_cast<LONG>(pos >> 32);
    if (SetFilePointer(f_, static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
      return false;
    pos_ = pos;
    return true;
  }
  size_t Read(uint8_t* out, size_t n) override {
    DWORD got = 0;
    // An error and the end of the file both give 0; a caller that must tell them apart compares
    // the bytes read with Size, as FileCrc does.
    if (!ReadFile(f_, out, static_cast<DWORD>(n), &got, nullptr)) return 0;
    pos_ += got;
    return got;
  }

 private:
  HANDLE f_;
  uint64_t pos_ = 0;
};

// A file a move may delete, with the base names an archive may hold it under (long and 8.3).
struct Candidate {
  std::string path;
  std::vector<std::string> names;
};

void AddCandidate(const std::string& dir, const WIN32_FIND_DATAA& fd, std::vector<Candidate>* out) {
  Candidate c;
  c.path = dir + "\\" + fd.cFileName;
  c.names.push_back(fd.cFileName);
  // The alternate name is empty when the file has no separate short name.
  if (fd.cAlternateFileName[0]) c.names.push_back(fd.cAlternateFileName);
  out->push_back(c);
}

// Every file below a folder; the folders themselves, parents first.
void CollectFolder(const std::string& dir, std::vector<Candidate>* files, std::vector<std::string>* folders) {
  // The folder is noted before its contents, which gives the parents-first order that
  // DeleteArrived walks backwards.
  folders->push_back(dir);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // Following these two entries would recurse into the same folder or climb out of it.
    if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CollectFolder(dir + "\\" + fd.cFileName, files, folders);
    else AddCandidate(dir, fd, files);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

void CollectEntry(const std::string& entry, const std::string& source_dir, bool full_paths, std::vector<Candidate>* files,
                  std::vector<std::string>* folders) {
  std::string path = full_paths ? entry : source_dir + "\\" + entry;
  const std::string all = "\\*.*";
  // A trailing \*.* stands for a whole folder: C:\DOCS\*.* has 11 characters, and dropping the
  // last 4 leaves C:\DOCS to be collected.
  if (path.size() > all.size() && path.compare(path.size() - all.size(), all.size(), all) == 0) {
    CollectFolder(path.substr(0, path.size() - all.size()), files, folders);
    return;
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(path.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  FindClose(h);
  // The find data supplies both long and short names, whichever of them the entry used. A folder
  // named without \*.* is not collected, so a move leaves it alone.
  if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) AddCandidate(path.substr(0, path.find_last_of('\\')), fd, files);
}

// Deletes each candidate the archive holds intact under the full name the add stored it by
// (from_dir: the folder its names were relative to); the emptied folders after. The count kept.
int DeleteArrived(const std::vector<Candidate>& files, const std::vector<std::string>& folders,
                  const std::vector<mgr::HeldMember>& held, const std::string& from_dir, mgr::StoredPaths paths) {
  int kept = 0;
  for (const Candidate& c : files) {
    const std::string folder = mgr::FolderOf(c.path);
    std::vector<std::string> stored;
    for (const std::string& n : c.names)
      stored.push_back(mgr::DraggedStoredName(folder.empty() ? n : folder + (folder.back() == '\\' ? "" : "\\") + n,
                                              from_dir, paths));
    uint32_t crc = 0, size = 0;
    // A file that cannot be read, or has no matching member, stays on disk and counts as kept. A
    // failed add can therefore not cost the user the source.
    if (!FileCrc(c.path, &crc, &size) || !mgr::SafelyHeld(held, stored, crc, size)) {
      ++kept;
      continue;
    }
    // DeleteFile refuses a read-only file, so the attribute is cleared first, and only once the
    // file is known to be in the archive.
    DWORD a = GetFileAttributesA(c.path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesA(c.path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (!DeleteFileA(c.path.c_str())) ++kept;
  }
  // Walking backwards removes C:\A\B before C:\A, which could not go while B was in it. Testing
  // before the decrement stops the unsigned index at zero.
  for (size_t i = folders.size(); i-- > 0;) RemoveDirectoryA(folders[i].c_str());  // only empty ones go
  return kept;
}

// The archive as a DOS line carries it. A new archive does not exist yet: its folder has a
// short form, its name is the user's.
bool DosArchive(HWND owner, const std::string& archive, std::string* out) {
  if (ops::DosPath(owner, archive, out)) return true;
  size_t cut = archive.rfind('\\');
  std::string short_folder;
  // The fallback holds only for an archive that does not exist yet and whose own name has no
  // space. For C:\My Files\NEW.ZIP the cut is at 11: the folder is shortened and \NEW.ZIP is put
  // back behind it.
  if (GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES || cut == std::string::npos ||
      archive.find(' ', cut) != std::string::npos || !ops::DosPath(owner, archive.substr(0, cut), &short_folder))
    return false;
  *out = short_folder + archive.substr(cut);
  return true;
}

void InsertDiskIfMissing(const std::string& archive) {
  // Applies only to multi-volume work with an archive on drive A or B, given as a capital letter.
  if (!(SwitchFlags & mgr::kSwMultiVolume) || archive.empty() || (archive[0] != 'A' && archive[0] != 'B')) return;
  HANDLE f = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    // The archive opened, so the right disk is in the drive and no message is needed.
    CloseHandle(f);
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, LoadStringText(IDS_DRAG_INSERT_DISK).c_str(), archive[0]);
  ShowMessageBox(ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow, text, ProgramCaption, MB_ICONEXCLAMATION);
}

}  // namespace

bool ReadHeld(const std::string& path, bool zip, bool test, std::vector<mgr::HeldMember>* out) {
  // Cleared before the file is opened, so a failure to open leaves an empty list rather than
  // members of an earlier archive.
  out->clear();
  FileInput in(path);
  if (!in.ok()) return false;
  return zip ? mgr::ReadZipMembers(in, test, out) : mgr::ReadArjMembers(in, test, out);
}

bool FileCrc(const std::string& path, uint32_t* crc, uint32_t* size) {
  FileInput in(path);
  if (!in.ok()) return false;
  uint64_t n = in.Size();
  // The size is returned in 32 bits, so a larger file is refused instead of being cut down to a
  // wrong size.
  if (n > 0xFFFFFFFFull) return false;
  std::vector<uint8_t> buf(65536);
  uint32_t c = 0;
  uint64_t done = 0;
  while (done < n) {
    size_t got = in.Read(buf.data(), buf.size());
    // Without this a read error or a file that shrank would loop forever. The outputs are written
    // only when all bytes were read. A file of 150000 bytes takes reads of 65536, 65536 and 18928.
    if (!got) return false;
    c = tk::Crc32(c, buf.data(), got);
    done += got;
  }
  *crc = c;
  *size = static_cast<uint32_t>(n);
  return true;
}

// With a transfer list the files come from the work directory and no source list is needed;
// otherwise they are the lines selected in source_list. Returns 1 after a completed run and 0 when
// it stops early, except that a ZIP add with nothing to add also returns 1. The held list is
// filled only by a move and is otherwise left empty.
LRESULT AddDragged(HWND owner, HWND source_list, HWND target, bool zip, const std::vector<std::string>* transfer,
                   std::vector<mgr::HeldMember>* held) {
  if (held) held->clear();
  if (!IsWindow(target)) return 0;
  ArchiveWindowSlot* target_slot = SlotOf(GetParent(target));
  if (!target_slot || !target_slot->ArchivePath[0]) return 0;
  ArchiveWindowSlot* source_slot = source_list ? SlotOf(GetParent(source_list)) : nullptr;
  if (!transfer && !source_slot) return 0;
  if (MenuDragMode == mgr::kDragMove) DragMode = mgr::kDragMove;
  // A transfer always counts as a move, because its work files are to be deleted once they are in
  // the archive.
  const bool move = transfer || DragMode == mgr::kDragMove;
  const bool full_paths = (SwitchFlags & mgr::kSwStoreFullPaths) != 0;
  const std::string archive_long = target_slot->ArchivePath;
  const bool has_encrypted = ops::WindowLong(target_slot->ChildWindow, kLongHasEncrypted) != 0;
  const bool with_password = mgr::DragAddNeedsPassword(SwitchFlags, has_encrypted);
  const bool outside = zip && mgr::ZipUsesOutsideProgram(SwitchFlags);
  // ARJ always goes through a DOS line; ZIP does so only with an outside program or a password.
  // This decides whether the archive path must be shortened below.
  const bool dos = !zip || outside || with_password;

  mgr::CommandContext c;
  if (!ops::Context(owner, dos, &c)) return 0;
  std::string source_dir = source_slot ? source_slot->CurrentDirectory : "";
  while (source_dir.size() > 3 && source_dir.back() == '\\') source_dir.pop_back();
  std::vector<std::string> names;
  std::vector<Candidate> files;
  std::vector<std::string> folders;
  if (transfer) {
    names = mgr::TransferAddNames(*transfer, c.work_dir, zip);
    for (const std::string& n : *transfer) {
      Candidate k;
      // The candidate is the extracted work file, known by its base name alone, and not the
      // member's path in the source archive.
      k.path = ops::WorkDirectory() + "\\" + mgr::MemberBaseName(n);
      k.names.push_back(mgr::MemberBaseName(n));
      files.push_back(k);
    }
  } else {
    std::vector<std::string> lines = SelectedLines(source_list);
    if (lines.empty()) return zip ? 1 : 0;
    for (const std::string& l : lines) {
      std::string n;
      if (mgr::SelectionListName(l, true, ShortNamesView != 0, full_paths, source_dir, &n)) names.push_back(n);
    }
    if (names.empty()) return zip ? 1 : 0;
    // The tree is listed before the add runs, so files that appear in it later are not considered
    // for deletion.
    if (move)
      for (const std::string& n : names) CollectEntry(n, source_dir, full_paths, &files, &folders);
  }
  if (!WriteListFile(owner, names)) return 0;

  std::string password;
  if (with_password && !ops::AskForPassword(owner, &password)) return 0;
  std::string archive = archive_long;
  if (dos && !DosArchive(owner, archive_long, &archive)) {
    // Each way out after the password was entered wipes it, so add the same to any new return
    // here.
    ops::Wipe(&password);
    return 0;
  }
  mgr::DragAdd a;
  a.transfer = transfer != nullptr;
  a.outside = outside;
  a.password = with_password ? &password : nullptr;
  mgr::BuiltCommand b = zip ? mgr::DragAddZip(c, archive, a) : mgr::DragAddArj(c, archive, a);
  // The builder only borrows the password through a pointer, so it can be wiped after the command
  // is built, not sooner. The command text may now carry it, which is why that is wiped too if the
  // run is given up.
  ops::Wipe(&password);

  std::string dir = transfer ? ops::WorkDirectory() : source_dir;
  // Names stored with full paths are resolved from the drive's root, so a source of C:\WORK runs
  // in C:\.
  if (zip && !transfer && full_paths && !dir.empty()) dir = std::string(1, dir[0]) + ":\\";
  // A bare C: would mean the drive's current directory, not its root.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  // SetCurrentDir reports success with 0.
  if (SetCurrentDir(dir.c_str()) != 0) {
    ops::Wipe(&b.text);
    MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, dir.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 0;
  }
  if (!ops::Run(&b)) {
    // A failed run returns before the deletion step, so the sources stay untouched.
    SetCurrentDir(SavedDirectory);
    return 0;
  }
  // The prompt comes before the archive is read back, so the user can put the disk in first.
  if (!zip) InsertDiskIfMissing(archive_long);
  if (move) {
    std::vector<mgr::HeldMember> now;
    // The result is not checked: an archive that cannot be opened gives an empty list, which
    // leaves no member to justify a deletion.
    ReadHeld(archive_long, zip, true, &now);
    // A transfer adds its work files by their base names.
    mgr::StoredPaths paths = mgr::StoredPaths::kNone;
    // The path mode has to match the one used for the add, since files are looked up by stored
    // name. Full paths win when both switches are set.
    if (!transfer && (SwitchFlags & mgr::kSwStoreFullPaths)) paths = mgr::StoredPaths::kFull;
    else if (!transfer && (SwitchFlags & mgr::kSwStoreRelativePaths)) paths = mgr::StoredPaths::kRelative;
    int kept = DeleteArrived(files, folders, now, source_dir, paths);
    // The work files of a transfer that stay behind are the caller's to report.
    if (kept && !transfer) {
      char text[160];
      std::snprintf(text, sizeof text, LoadStringText(IDS_DRAG_MOVE_KEPT).c_str(), kept);
      ShowMessageBox(owner, text, ProgramCaption, MB_ICONEXCLAMATION);
    }
    if (held) *held = now;
  }
  return 1;
}

}  // namespace drag

namespace {

LRESULT AddByDrag(HWND owner, LPARAM record_param, bool zip) {
  DropRecord* record = reinterpret_cast<DropRecord*>(record_param);
  if (!record) return 0;
  LRESULT r;
  {
    // The inner block ends the operation scope before the directory is changed below.
    ops::OperationScope scope;
    if (!scope.ok()) return 0;
    r = drag::AddDragged(owner, record->SourceList, record->TargetWindow, zip, nullptr, nullptr);
  }
  // A completed run leaves the active window's directory current, as the lists expect.
  ArchiveWindowSlot* active = ops::ActiveSlot();
  // After a failure the directory is left as AddDragged and the scope left it.
  if (r && active) SetCurrentDir(active->CurrentDirectory);
  return r;
}

}  // namespace

// The last parameter carries a DropRecord pointer. No transfer list is passed, so the drag mode
// alone decides between copy and move.
LRESULT AddFilesToZip(HWND owner, UINT, WPARAM, LPARAM record) { return AddByDrag(owner, record, true); }
LRESULT AddFilesToArj(HWND owner, UINT, WPARAM, LPARAM record) { return AddByDrag(owner, record, false); }
