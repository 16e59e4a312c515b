// free_space.cpp -- the drive's free bytes and the free-space check.
#include "manager/common/free_space.h"

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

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
  if (ex && ex(root, &avail, &total, &free_total)) return avail.QuadPart;
  DWORD spc = 0, bps = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root, &spc, &bps, &free_clusters, &clusters)) return 0;
  return static_cast<uint64_t>(spc) * bps * free_clusters;
}

bool CheckFreeSpace(HWND owner, uint64_t needed, const char* archive, bool spare_floppies) {
  char work_drive = Upper(WorkDirectory().c_str()[0]);
  char archive_drive = Upper(archive ? archive[0] : 0);
  if (needed <= FreeBytes(work_drive) && needed <= FreeBytes(archive_drive)) return true;
  if (spare_floppies && archive_drive && archive_drive < 'C') return true;
  ShowMessageBox(owner, LoadStringText(IDS_NO_DISK_SPACE).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
  return false;
}
