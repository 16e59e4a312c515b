// free_space.cpp -- the drive's free bytes and the free-space check.
#include "manager/common/free_space.h"

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/paths.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Compares a byte count with the room on two drives, the work directory's and the archive's, and
// shows a message when either is too small. Each path is first reduced to its root. A drive-letter
// root goes through the probe when one is set; any other root is measured by the system call
// directly.
uint64_t (*FreeBytesProbe)(char) = nullptr;

uint64_t FreeBytes(char letter) {
  if (FreeBytesProbe) return FreeBytesProbe(letter);
  char root[4] = {letter, ':', '\\', 0};
  return DriveFreeBytes(root);
}

char Upper(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

std::string WorkDirectory() {
  SettingsLock s;
  return s ? std::string(s->WorkDir) : std::string();
}

}  // namespace

void SetOperationFreeBytesForTests(uint64_t (*probe)(char)) { FreeBytesProbe = probe; }

uint64_t DriveFreeBytes(const char* root) {
  using FreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  static const FreeSpaceEx ex = reinterpret_cast<FreeSpaceEx>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
  ULARGE_INTEGER avail, total, free_total;
  // avail is what the caller may use, which a disk quota can make smaller than free_total.
  if (ex && ex(root, &avail, &total, &free_total)) return avail.QuadPart;
  DWORD spc = 0, bps = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root, &spc, &bps, &free_clusters, &clusters)) return 0;
  // The cast comes first so that the product is 64-bit: 64 sectors * 512 bytes * 200000 clusters
  // is 6553600000, too large for a DWORD.
  return static_cast<uint64_t>(spc) * bps * free_clusters;
}

namespace {

// The free bytes of the drive or share that holds a path: the root of its full form, never
// its first character read as a drive letter (a share has none).
uint64_t RootFreeBytes(const std::string& path) {
  const std::string root = mgr::FreeSpaceRoot(path.empty() ? path : AbsolutePath(path));
  if (root.size() == 3 && root[1] == ':') return FreeBytes(Upper(root[0]));
  return root.empty() ? 0 : DriveFreeBytes(root.c_str());
}

}  // namespace

bool CheckFreeSpace(HWND owner, uint64_t needed, const char* archive, bool spare_floppies) {
  const std::string where = archive ? archive : "";
  // Both drives must have the room; an exact fit passes. A drive that cannot be read counts as 0
  // bytes free.
  if (needed <= RootFreeBytes(WorkDirectory()) && needed <= RootFreeBytes(where)) return true;
  const std::string root = mgr::FreeSpaceRoot(where.empty() ? where : AbsolutePath(where));
  // Stays 0 for a root without a drive letter, which keeps a share out of the floppy exception.
  char archive_drive = root.size() == 3 ? Upper(root[0]) : 0;
  if (spare_floppies && archive_drive && archive_drive < 'C') return true;
  ShowMessageBox(owner, LoadStringText(IDS_NO_DISK_SPACE).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
  return false;
}
