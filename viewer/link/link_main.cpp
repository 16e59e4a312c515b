// link_main.cpp -- PMKVLINK's entry and paths, archive type detection and the listing through a
// format module, and the helpers the other exports share.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "viewer/kvctl32.h"
#include "viewer/link/link_res.h"
#include "viewer/link/link_state.h"
#include "viewer/modules/common/module_ui.h"

namespace tk::viewer::link {

// Fills one shared state object, g_link, when the DLL is attached, and lists an archive through
// the format module that fits its type. The path helpers and dialogs read their folders, INI path
// and instance from that object, so the set-up in DllMain has to come before them. A listing
// detects the type, loads the module, asks it for an entry count, enlarges the host's entry block
// if needed and then has the module fill it. After a full listing the module stays loaded until
// the next one replaces it. Detaching the DLL empties the work folder.
LinkState g_link;

std::string IniString(const char* section, const char* key, const char* fallback) {
  char buf[MAX_PATH] = "";
  // A missing key gives the fallback, and a value too long for buf is cut to MAX_PATH - 1
  // characters.
  GetPrivateProfileStringA(section, key, fallback, buf, sizeof buf, g_link.ini);
  return buf;
}

int IniInt(const char* section, const char* key, int fallback) {
  return int(GetPrivateProfileIntA(section, key, fallback, g_link.ini));
}

std::string TempPathSetting() { return IniString("Lumbra", "temppath", g_link.own); }

std::vector<HostEntry> EntriesOf(const HostRecord* h) { return EntriesOf(HostEntries(h), h->entry_count); }

std::vector<HostEntry> EntriesOf(const ArchiveEntry* e, uint32_t count) {
  std::vector<HostEntry> out;
  // A null entry block gives an empty list, whatever count says.
  if (!e) return out;
  for (uint32_t i = 0; i < count; ++i) {
    HostEntry x;
    x.name = EntryText(e[i].name);
    x.folder = EntryText(e[i].folder);
    x.mark = e[i].mark;
    x.encrypted = e[i].encrypted;
    out.push_back(x);
  }
  return out;
}

// g_link.own ends in a backslash, so the name can be appended as it is.
HMODULE LoadOwnLibrary(const char* name) { return LoadLibraryA((std::string(g_link.own) + name).c_str()); }

std::string ShortPath(const std::string& path) {
  char buf[MAX_PATH] = "";
  DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
  // GetShortPathNameA returns 0 on failure and the size it needs when buf is too small; in both
  // cases the path is returned unchanged.
  return n && n < sizeof buf ? std::string(buf) : path;
}

int ShowLinkMessage(HWND owner, UINT text_id, UINT caption_id, UINT style) {
  char caption[64] = "", text[256] = "";
  LoadStringA(g_link.instance, caption_id, caption, 25);
  LoadStringA(g_link.instance, text_id, text, 250);
  return MsgBox(owner, text, caption, style);
}

int CreateLinkFolderPath(HWND owner, const char* path) {
  bool ok = std::strlen(path) < MAX_PATH;
  if (ok)
    for (const std::string& level : FolderLevels(path)) {
      // Levels that exist are passed over, so a path that is already complete succeeds.
      // CreateDirectoryA makes one level at a time, and the first failure ends the walk, leaving
      // the levels made so far in place.
      if (IsFolder(level.c_str())) continue;
      if (!CreateDirectoryA(level.c_str(), nullptr)) {
        ok = false;
        break;
      }
    }
  if (ok) return 1;
  ShowLinkMessage(owner, IDS_LINK_CANNOT_CREATE_FOLDER, IDS_LINK_ERROR, MB_ICONSTOP);
  return 0;
}

bool DeleteAnyFile(const char* path) {
  // A read-only file (a member stored so, or a copy of a read-only source) is deleted as well:
  // left behind, it would pass for part of the next extraction.
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path) != 0;
}

// Works on the process's current folder, so the caller must have made the right one current.
// Subfolders and their contents stay.
void EmptyCurrentFolder() {
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA("*.*", &fd);
  if (f == INVALID_HANDLE_VALUE) return;
  do {
    if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteAnyFile(fd.cFileName);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
}

void SendFolderChanged(HWND window, const char* folder) {
  // The name travels as a global atom, which a window in another process can read where a plain
  // pointer would mean nothing to it.
  SendMessageA(window, kFolderChangedMessage, 0, LPARAM(GlobalAddAtomA(folder)));
}

namespace {

// The order matters: the INI path needs the Windows folder, and reading temppath needs both the
// INI path and g_link.own, its fallback.
void SetUpPaths(HINSTANCE instance) {
  g_link.instance = instance;
  g_module.instance = instance;
  GetWindowsDirectoryA(g_link.windows, sizeof g_link.windows);
  std::snprintf(g_link.ini, sizeof g_link.ini, "%s\\DU32.INI", g_link.windows);
  char self[MAX_PATH] = "";
  GetModuleFileNameA(instance, self, sizeof self);
  char* slash = std::strrchr(self, '\\');
  // Cuts after the last backslash and keeps it: "C:\LB\X.DLL" becomes "C:\LB\".
  if (slash) slash[1] = 0;
  lstrcpynA(g_link.own, self, sizeof g_link.own);

  std::string configured = IniString("Lumbra", "temppath", g_link.own);
  // A configured folder that does not exist is replaced by the DLL's own folder. With base "C:\T"
  // the work folder becomes "C:\T\$LB$".
  std::string base = IsFolder(configured.c_str()) ? configured : std::string(g_link.own);
  lstrcpynA(g_link.temp_base, base.c_str(), sizeof g_link.temp_base);
  std::string work = AppendBackslash(base) + "$LB$";
  lstrcpynA(g_link.work, work.c_str(), sizeof g_link.work);
  // The result is not needed: the call fails when the folder is there from an earlier run, which
  // is just as good.
  CreateDirectoryA(g_link.work, nullptr);
  std::string checkout = ExtractFolder(configured, kExtractCheckOut);
  if (IsFolder(checkout.c_str())) checkout = ShortPath(checkout);
  lstrcpynA(g_link.checkout, checkout.c_str(), sizeof g_link.checkout);
}

// Uses full paths, so unlike EmptyCurrentFolder it does not depend on the current folder. The work
// folder itself and its subfolders stay.
void EmptyWorkFolder() {
  WIN32_FIND_DATAA fd;
  std::string folder = AppendBackslash(g_link.work);
  HANDLE f = FindFirstFileA((folder + "*.*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteAnyFile((folder + fd.cFileName).c_str());
  } while (FindNextFileA(f, &fd));
  FindClose(f);
}

// Clearing the handle makes a repeated call harmless.
void ReleaseModule() {
  if (g_link.module) FreeLibrary(g_link.module);
  g_link.module = nullptr;
}

// The module record of the latest listing: the module keeps a pointer to it between calls.
ModuleRecord g_record;

bool IsRemovableDrive(const char* path) {
  // "A:\X.ZIP" is asked about as "A:\". A path without a drive letter, such as a network path,
  // counts as not removable.
  char root[4] = {path[0], ':', '\\', 0};
  return path[0] && path[1] == ':' && GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

}  // namespace
}  // namespace tk::viewer::link

using namespace tk::viewer;
using namespace tk::viewer::link;

extern "C" {

void WINAPI ShowModuleError(HWND owner, int code) {
  char caption[64] = "";
  LoadStringA(g_link.instance, IDS_LINK_ERROR, caption, sizeof caption);
  MsgBox(owner, ModuleErrorText(uint32_t(code)), caption, MB_ICONSTOP);
}

// Ends with 1 for OK and 0 for Cancel; DLLReadZipFile opens the archive again only on 1.
INT_PTR CALLBACK MultiQueryDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterWindow(dialog);
      SetForegroundWindow(GetDlgItem(dialog, IDOK));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) EndDialog(dialog, 1);
      if (LOWORD(wp) == IDCANCEL) EndDialog(dialog, 0);
      return 1;
  }
  return 0;
}

int WINAPI DetectArchiveType(const char* path) {
  // Shares reading, writing and deleting, so an archive that another program holds open can still
  // be probed if that program's own sharing allows it.
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return kTypeCannotOpen;
  uint8_t head[kProbeSize] = {};
  DWORD got = 0;
  ReadFile(f, head, sizeof head, &got, nullptr);
  CloseHandle(f);
  // got tells the detector how much of head is real: a file shorter than kProbeSize leaves the
  // rest zero.
  return int(tk::viewer::link::DetectArchiveType(path, head, got));
}

int WINAPI GetWorkDir(char* out) {
  std::string w = AppendBackslash(TempPathSetting()) + "$LB$";
  // out must have room for MAX_PATH characters.
  lstrcpynA(out, w.c_str(), MAX_PATH);
  return 1;
}

// Returns the archive type, or 0 on failure. path may be rewritten, so its buffer must hold
// MAX_PATH characters, and host->entries must be null or a block from the process heap, since it
// may be reallocated here.
int WINAPI DLLReadZipFile(char* path, HostRecord* host) {
  HWND owner = HostWindow(host);
  if (!std::strchr(path, '\\')) {
    std::string www = IniString("Lumbra", "wwwpath", "");
    if (!www.empty()) {
      size_t cut = www.rfind('\\');
      // A bare name is looked for beside the file wwwpath names: "C:\WEB\B.EXE" gives "C:\WEB\"
      // plus the name. If it is not there, the TEMP folder is tried.
      std::string candidate = AppendBackslash(cut == std::string::npos ? www : www.substr(0, cut)) + path;
      char temp[MAX_PATH] = "";
      if (!PathExists(candidate.c_str()) && GetEnvironmentVariableA("TEMP", temp, sizeof temp)) {
        candidate = std::string(temp) + "\\" + path;
        if (!PathExists(candidate.c_str())) {
          MsgBox(owner, "Unable to find file.", "Error", MB_ICONSTOP);
          return 0;
        }
      }
      lstrcpynA(path, candidate.c_str(), MAX_PATH);
    }
  }
  uint32_t type = uint32_t(DetectArchiveType(path));
  if (type == kTypeUnknown || type == kTypeCannotOpen) return 0;
  ReleaseModule();
  g_link.module = LoadOwnLibrary(ModuleFileFor(type));
  if (!g_link.module) return 0;
  using ModuleProc = int(WINAPI*)(ModuleRecord*);
  auto open = reinterpret_cast<ModuleProc>(reinterpret_cast<void*>(GetProcAddress(g_link.module, "OpenZipFile")));
  if (!open) {
    ReleaseModule();
    return 0;
  }
  // A second pass happens only when the user confirms the MultiQuery prompt; it starts from a
  // cleared record with the same module still loaded.
  for (;;) {
    std::memset(&g_record, 0, sizeof g_record);
    lstrcpynA(g_record.archive, path, sizeof g_record.archive);
    lstrcpynA(g_record.ini_file, g_link.ini, sizeof g_record.ini_file);
    lstrcpynA(g_record.temp_folder, g_link.temp_base, sizeof g_record.temp_folder);
    g_record.owner = Ptr32(uintptr_t(owner));
    g_record.entries = host->entries;
    int r = open(&g_record);
    if (r > 0) {
      ShowModuleError(owner, r);
      ReleaseModule();
      return 0;
    }
    host->entry_count = g_record.entry_count;
    // At least six slots must stay free: with a capacity of 100, 94 entries fit (99 < 100), but 95
    // make the block grow.
    if (g_record.entry_count + 5 >= host->capacity || !host->entries) {
      uint32_t grown = GrownCapacity(host->capacity, g_record.entry_count);
      if (grown == 0) {
        ShowModuleError(owner, 2);
        ReleaseModule();
        return 0;
      }
      HANDLE heap = GetProcessHeap();
      void* old = reinterpret_cast<void*>(uintptr_t(host->entries));
      // HeapReAlloc may move the block. If it fails, the old one stays valid and host->entries
      // still points to it, so the host loses nothing.
      void* now = old ? HeapReAlloc(heap, HEAP_ZERO_MEMORY, old, SIZE_T(grown) * sizeof(ArchiveEntry))
                      : HeapAlloc(heap, HEAP_ZERO_MEMORY, SIZE_T(grown) * sizeof(ArchiveEntry));
      if (!now) {
        ShowModuleError(owner, 5);
        ReleaseModule();
        return 0;
      }
      host->entries = Ptr32(uintptr_t(now));
      host->capacity = uint16_t(grown);
      // The record must get the new address too, or the module would fill the old block.
      g_record.entries = host->entries;
    }
    auto read = reinterpret_cast<ModuleProc>(reinterpret_cast<void*>(GetProcAddress(g_link.module, "ReadDirectory")));
    if (!read) {
      if (!IsRemovableDrive(path)) {
        ShowModuleError(owner, 3);
      } else if (DialogBoxParamA(g_link.instance, "MultiQuery", owner, MultiQueryDlgProc, 0) == 1) {
        continue;
      }
      // Without ReadDirectory the type is still returned, and host->entry_count keeps the count
      // from OpenZipFile.
      ReleaseModule();
      return int(type);
    }
    g_record.caller20 = 0;
    g_record.has_folders = 0;
    r = read(&g_record);
    if (r > 0) {
      ShowModuleError(owner, r);
      ReleaseModule();
      return 0;
    }
    // The count from the actual reading replaces the one OpenZipFile gave.
    host->entry_count = g_record.entry_count;
    return int(type);
  }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetUpPaths(instance);
  if (reason == DLL_PROCESS_DETACH) EmptyWorkFolder();
  return TRUE;
}

}  // extern "C"
