// write_seam.cpp -- the write fault seam (see write_seam.h).
#include "write_seam.h"

#include <algorithm>
#include <cstring>

namespace seam {
namespace {

// Arm sets the fault, its position and a fresh count. SeamWriteFile then advances g_writes and
// raises g_full once a kStaysFull fault has struck.
Fault g_fault = Fault::kNone;
int g_at = 0;
int g_writes = 0;
bool g_full = false;
std::string g_other_drive;
std::vector<std::string> g_disk;

// Compares only as many characters of path as folder has, ignoring case. A path shorter than
// folder is compared whole and so comes out unequal.
bool StartsWith(const char* path, const std::string& folder) {
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, int(std::min(std::strlen(path), folder.size())),
                        folder.c_str(), int(folder.size())) == CSTR_EQUAL;
}

// Whether an open file lies on the disk under test.
bool OnDisk(HANDLE file) {
  typedef DWORD(WINAPI * FinalPath)(HANDLE, LPSTR, DWORD, DWORD);
  // Looked up at run time, once. On a system whose kernel32 lacks the function the pointer is
  // null, and OnDisk then answers false for every file.
  static FinalPath final_path = reinterpret_cast<FinalPath>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
  char path[MAX_PATH * 2] = {0};
  if (!final_path || !final_path(file, path, sizeof path, 0) || std::strlen(path) >= sizeof path) return false;
  const char* p = std::strncmp(path, "\\\\?\\", 4) == 0 ? path + 4 : path;
  // The added backslash keeps C:\T from matching C:\T2\A.ZIP.
  for (const std::string& folder : g_disk)
    if (StartsWith(p, folder + "\\")) return true;
  return false;
}

// The system's own functions, not this program's imports: the seam may be installed in this
// program too (a manager linked into the test).
template <class F>
F System(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}
BOOL WINAPI RealWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  static auto write = System<BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)>("WriteFile");
  return write(file, data, size, written, overlapped);
}
BOOL WINAPI RealMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  static auto move = System<BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD)>("MoveFileExA");
  return move(from, to, flags);
}

BOOL WINAPI SeamWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!OnDisk(file)) return RealWriteFile(file, data, size, written, overlapped);
  // Counted before the fault is looked at, so numbering starts at 1; writes refused by a full disk
  // count too.
  ++g_writes;
  if (g_full) {
    if (written) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  if (g_fault == Fault::kNone || g_writes != g_at) return RealWriteFile(file, data, size, written, overlapped);
  // As a full disk ends a write: the bytes that still fit go, and their count comes back.
  g_full = g_fault == Fault::kStaysFull;
  DWORD put = 0;
  // A write of 0 or 1 bytes has no half to put: it succeeds with a count of 0 and the real
  // function isn't called.
  BOOL ok = size / 2 ? RealWriteFile(file, data, size / 2, &put, overlapped) : TRUE;
  if (written) *written = put;
  return ok;
}

BOOL WINAPI SeamMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  // With MOVEFILE_COPY_ALLOWED Windows copies across drives, so such a move goes through. The
  // target is not looked at.
  if (!g_other_drive.empty() && from && StartsWith(from, g_other_drive + "\\") && !(flags & MOVEFILE_COPY_ALLOWED)) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  return RealMoveFileExA(from, to, flags);
}

// Points the module's import of name (from kernel32) at hook.
bool PatchImport(HMODULE module, const char* name, void* hook) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return false;
  bool patched = false;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "kernel32.dll") != 0) continue;
    // The loader overwrites the FirstThunk slots with addresses, so the names are read from the
    // parallel OriginalFirstThunk array; both pointers must advance together.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk
                                                                                      : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD old = 0;
      // The slot may lie in a read-only page; it is made writable for the one store and its old
      // protection put back.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      patched = true;
    }
  }
  return patched;
}

}  // namespace

bool Install(HMODULE module) {
  if (!module || !PatchImport(module, "WriteFile", reinterpret_cast<void*>(&SeamWriteFile))) return false;
  // The result is ignored because a module need not import MoveFileExA; WriteFile alone decides
  // success.
  PatchImport(module, "MoveFileExA", reinterpret_cast<void*>(&SeamMoveFileExA));
  return true;
}

// Folders come without a trailing backslash, since OnDisk adds one. With an empty list no write is
// counted or failed.
void SetDisk(const std::vector<std::string>& folders) { g_disk = folders; }

// Also clears g_full, so a disk filled by the case before takes writes again.
void Arm(Fault fault, int at) {
  g_fault = fault;
  g_at = at;
  g_writes = 0;
  g_full = false;
}

int Writes() { return g_writes; }
void SetOtherDrive(const std::string& folder) { g_other_drive = folder; }

}  // namespace seam
