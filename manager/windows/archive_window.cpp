// archive_window.cpp -- opening, activating and closing archive windows, their slots and their
// per-drive directories.
#include "manager/windows/archive_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "manager/core/layout.h"
#include "manager/frame/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

const HWND kRefused = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));

int FirstFreeSlot() {
  if (!WindowSlots) return -1;
  for (int i = 0; i < kMaxWindows; ++i)
    if (!WindowSlots[i].InUse) return i;
  return -1;
}

HWND MessageOwner() { return ActiveArchiveWindow ? ActiveArchiveWindow : MdiClientWindow; }

void ShowDirTotals(const ArchiveWindowSlot& slot) {
  if (!StatusDirPane) return;
  std::string text = mgr::FormatDirTotals(LoadStringText(IDS_DIR_TOTALS), slot.DirByteTotal, slot.DirEntryCount);
  SetWindowTextA(StatusDirPane, text.c_str());
}

void ShowArchiveTotals(HWND window) {
  if (!StatusArchivePane) return;
  std::string text = mgr::FormatArchiveTotals(LoadStringText(IDS_ARCHIVE_TOTALS),
                                              static_cast<int>(GetWindowLongA(window, kLongMemberCount)),
                                              ArchivePaneRatio(window));
  SetWindowTextA(StatusArchivePane, text.c_str());
}

void RememberDrives(HWND window) {
  DWORD drives = GetLogicalDrives();
  for (int d = 0; d < 26; ++d) {
    if (!(drives & (1u << d))) continue;
    char root[4] = {static_cast<char>('A' + d), ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
      char spec[3] = {root[0], ':', 0};
      char full[MAX_PATH + 1] = "";
      if (GetFullPathNameA(spec, sizeof full, full, nullptr)) SetDriveDir(window, full);
    } else {
      SetDriveDir(window, root);
    }
  }
}

LRESULT OnCreate(HWND window, LPARAM lparam) {
  int index = FirstFreeSlot();
  if (index < 0) return -1;
  ArchiveWindowSlot& slot = WindowSlots[index];
  slot.ChildWindow = window;
  SetWindowLongA(window, kLongSlotIndex, index);
  const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  const MDICREATESTRUCTA* mdi = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
  slot.SplitterX = mdi ? LOWORD(mdi->lParam) : 0;
  SetWindowLongA(window, kLongListKind, NewWindowKind);

  RememberDrives(window);
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  size_t n = std::strlen(cwd);
  if (n > 0 && cwd[n - 1] == '\\') cwd[n - 1] = 0;
  lstrcpynA(slot.CurrentDirectory, cwd, kPathField);
  SetDriveDir(window, slot.CurrentDirectory);

  if (!PendingArchivePath[0]) {
    slot.ArchivePath[0] = 0;
  } else if (!std::strchr(PendingArchivePath, '\\')) {
    std::string full = std::string(slot.CurrentDirectory) + "\\" + PendingArchivePath;
    lstrcpynA(slot.ArchivePath, full.c_str(), kPathField);
  } else {
    lstrcpynA(slot.ArchivePath, PendingArchivePath, kPathField);
  }

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 268);
  if (!block) {
    MsgBoxId(window, IDS_NO_STATUS_MEMORY);
    PostMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    return 0;
  }
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    lstrcpynA(p, PendingArchivePath, 268);
    GlobalUnlock(block);
  }
  SetWindowLongA(window, kLongPathBlock, reinterpret_cast<LONG>(block));
  return 0;
}

void RecordPlacement(HWND window, ArchiveWindowSlot& slot) {
  if (IsIconic(window) || IsZoomed(window)) return;
  RECT r;
  GetWindowRect(window, &r);
  POINT tl = {r.left, r.top};
  ScreenToClient(MdiClientWindow, &tl);
  slot.RestoredX = tl.x;
  slot.RestoredY = tl.y;
  slot.RestoredWidth = r.right - r.left;
  slot.RestoredHeight = r.bottom - r.top;
}

void OnDestroy(HWND window) {
  if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongA(window, kLongPathBlock))) GlobalFree(block);
  SetWindowLongA(window, kLongPathBlock, 0);
  if (ActiveArchiveWindow == window) ActiveArchiveWindow = nullptr;
  if (!WindowSlots) return;
  LONG index = GetWindowLongA(window, kLongSlotIndex);
  if (index < 0 || index >= kMaxWindows || WindowSlots[index].ChildWindow != window) return;
  ArchiveWindowSlot& slot = WindowSlots[index];
  slot.InUse = 0;
  slot.ArchivePath[0] = 0;
  slot.CurrentDirectory[0] = 0;
  for (HGLOBAL& h : slot.DriveDirectories) {
    if (h) GlobalFree(h);
    h = nullptr;
  }
}

}  // namespace

LRESULT CALLBACK ArchiveWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ArchiveWindowSlot* slot = SlotOf(window);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, lparam);
    case WM_MOVE:
    case WM_SIZE:
      if (slot) RecordPlacement(window, *slot);
      break;
    case WM_MDIACTIVATE:
      if (reinterpret_cast<HWND>(lparam) == window) {
        ActiveArchiveWindow = window;
        if (slot) {
          SetCurrentDir(slot->CurrentDirectory);
          ShowDirTotals(*slot);
        }
        ShowArchiveTotals(window);
      } else if (ActiveArchiveWindow == window) {
        ActiveArchiveWindow = nullptr;
      }
      return 0;
    case WM_SYSCOMMAND:
      // The last archive window stays: only closing them all removes it.
      if ((wparam & 0xFFF0) == SC_CLOSE && ArchiveWindowsInUse() < 2) return 0;
      break;
    case WM_DESTROY:
      OnDestroy(window);
      break;
  }
  return DefMDIChildProcA(window, message, wparam, lparam);
}

HWND OpenArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask) {
  return CreateArchiveWindow(path, kind, dir_mask, archive_mask, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, 0);
}

HWND CreateArchiveWindow(char* path, int kind, const char* dir_mask, const char* archive_mask, DWORD style, int x,
                         int y, int width, int height, int splitter) {
  if (kind != kListZip && kind != kListArj) return kRefused;
  if (!WindowSlots || !MdiClientWindow) return nullptr;
  BeginBusy();
  int index = FirstFreeSlot();
  if (index < 0) {
    std::string format = LoadStringText(IDS_WINDOW_LIMIT);
    char text[200];
    std::snprintf(text, sizeof text, format.c_str(), kMaxWindows);
    ShowMessageBox(MessageOwner(), text, ProgramCaption, MB_ICONEXCLAMATION);
    EndBusy();
    return kRefused;
  }
  ArchiveWindowSlot& slot = WindowSlots[index];
  lstrcpynA(slot.DirMask, dir_mask ? dir_mask : "", kPathField);
  lstrcpynA(slot.ArchiveMask, archive_mask ? archive_mask : "", kPathField);
  NewWindowKind = kind;

  const bool named = path && path[0];
  const char* title = named ? path : "[Untitled]";
  if (named) lstrcpynA(PendingArchivePath, path, sizeof PendingArchivePath);
  else PendingArchivePath[0] = 0;

  if (named) {
    for (int i = 0; i < kMaxWindows; ++i) {
      const ArchiveWindowSlot& other = WindowSlots[i];
      if (other.InUse && other.ArchivePath[0] && lstrcmpiA(other.ArchivePath, path) == 0) {
        MsgBoxId(MessageOwner(), IDS_ALREADY_OPEN);
        EndBusy();
        return kRefused;
      }
    }
  }

  MDICREATESTRUCTA mcs = {};
  mcs.szClass = "MDICHILD";
  mcs.szTitle = title;
  mcs.hOwner = AppInstance;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = width;
  mcs.cy = height;
  mcs.style = style;
  mcs.lParam = static_cast<LPARAM>(static_cast<uint16_t>(splitter));
  HWND child = reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (child && IsWindow(child)) {
    slot.ChildWindow = child;
    slot.InUse = 1;
    ShowWindow(child, SW_SHOW);
    UpdateWindow(child);
  }
  if (named) path[0] = 0;
  EndBusy();
  return child;
}

void CloseAllArchiveWindows() {
  if (!WindowSlots) return;
  BeginBusy();
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowSlots[i].InUse && IsWindow(WindowSlots[i].ChildWindow))
      SendMessageA(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(WindowSlots[i].ChildWindow), 0);
  EndBusy();
}

int ArchiveWindowsInUse() {
  int n = 0;
  if (WindowSlots)
    for (int i = 0; i < kMaxWindows; ++i) n += WindowSlots[i].InUse ? 1 : 0;
  return n;
}

namespace {
ArchiveWindowSlot* SlotByIndexOf(HWND window) {
  if (!WindowSlots || !IsWindow(window)) return nullptr;
  LONG index = GetWindowLongA(window, kLongSlotIndex);
  if (index < 0 || index >= kMaxWindows || WindowSlots[index].ChildWindow != window) return nullptr;
  return &WindowSlots[index];
}
int DriveIndex(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}
}  // namespace

int SetDriveDir(HWND window, const char* dir) {
  int d = dir ? DriveIndex(dir[0]) : -1;
  ArchiveWindowSlot* slot = SlotByIndexOf(window);
  if (d < 0 || !slot) return 0;
  HGLOBAL& h = slot->DriveDirectories[d];
  if (!h) h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDriveDirBlock);
  if (!h) return 0;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) return 0;
  // A directory longer than the block is not remembered: a cut path would name another folder.
  bool fits = std::strlen(dir) < static_cast<size_t>(kDriveDirBlock);
  if (fits) lstrcpynA(p, dir, kDriveDirBlock);
  GlobalUnlock(h);
  return fits ? 1 : 0;
}

int GetDriveDir(HWND window, char letter, char* out) {
  int d = DriveIndex(letter);
  ArchiveWindowSlot* slot = SlotByIndexOf(window);
  if (d < 0 || !slot || !slot->DriveDirectories[d]) return 0;
  const char* p = static_cast<const char*>(GlobalLock(slot->DriveDirectories[d]));
  if (!p) return 0;
  lstrcpynA(out, p, kDriveDirBlock);
  GlobalUnlock(slot->DriveDirectories[d]);
  return out[0] ? 1 : 0;
}

double ArchivePaneRatio(HWND window) {
  if (!window || !IsWindow(window)) return 0.0;
  return mgr::SavingRatio(static_cast<int32_t>(GetWindowLongA(window, kLongTotalCompressed)),
                          static_cast<int32_t>(GetWindowLongA(window, kLongTotalUncompressed)));
}
