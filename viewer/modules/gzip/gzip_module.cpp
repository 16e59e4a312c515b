// gzip_module.cpp -- PMGZ32: a gzip file as an archive of one entry, its "UNZIPDLG" and progress
// dialog, and BuiltInGunzip, the decoder's file handling around the portable expansion.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared/win32/file_calls.h"
#include "viewer/kvctl32.h"
#include "viewer/modules/common/module_paths.h"
#include "viewer/modules/common/module_ui.h"
#include "viewer/modules/gzip/gzip_constants.h"
#include "viewer/modules/gzip/gzip_format.h"
#include "viewer/modules/gzip/gzip_res.h"

using namespace tk::viewer;
using namespace tk::viewer::gzip;

namespace {

bool g_first_paint;

void ShowError(HWND owner, int id, unsigned arg = 0) {
  char format[256] = "", text[300], caption[64] = "";
  LoadStringA(g_module.instance, UINT(id), format, sizeof format);
  std::snprintf(text, sizeof text, format, arg);
  LoadStringA(g_module.instance, kMsgCaptionError, caption, sizeof caption);
  MsgBox(owner, text, caption, MB_ICONSTOP);
}

// Asks 513 for an existing target; true to overwrite.
bool AskOverwrite(HWND owner, const std::string& name, const std::string& folder) {
  char format[256] = "", text[800], caption[64] = "";
  LoadStringA(g_module.instance, kMsgAlreadyExists, format, sizeof format);
  std::snprintf(text, sizeof text, format, name.substr(0, 259).c_str(), folder.substr(0, 259).c_str());
  LoadStringA(g_module.instance, kMsgCaptionQuestion, caption, sizeof caption);
  int answer = MsgBox(owner, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
  return answer == IDYES;
}

class HeapAllocator : public tk::codec::Allocator {
 public:
  void* Allocate(size_t size) override { return HeapAlloc(GetProcessHeap(), 0, size); }
  void Free(void* block) override {
    if (block) HeapFree(GetProcessHeap(), 0, block);
  }
};

bool SameFile(HANDLE a, const char* path) {
  HANDLE b = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (b == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  bool same = GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
              ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
              ia.nFileIndexLow == ib.nFileIndexLow;
  CloseHandle(b);
  return same;
}

// The input under its name or the suffix rules; empty when none is found.
std::string FindInput(const std::string& name) {
  if (PathExists(name.c_str())) return name;
  if (HasKnownSuffix(name)) return std::string();
  for (const std::string& c : SuffixCandidates(name))
    if (PathExists(c.c_str())) return c;
  return std::string();
}

// One expansion: 1 done, 0 failed (the box, when there is one, has been shown). asked: the
// target that BuiltInGunzip already asked about (or that the flag lets it overwrite).
int Expand(HWND owner, const std::string& input_name, std::string target, const std::string& asked) {
  std::string input = FindInput(input_name);
  if (input.empty()) return 0;
  HandleFile in(input.c_str());
  if (!in.ok()) {
    ShowError(owner, kMsgCannotOpenInput);
    return 0;
  }
  GzipHeader h;
  if (int msg = ReadGzipHeader(in, &h)) {
    ShowError(owner, msg, h.flags);
    return 0;
  }
  if (h.recognised && (h.flags & kFlagName)) {
    // The stored name decides the output's name, but only as a plain name within the folder.
    std::string name = SafeStoredName(h.stored_name);
    if (h.name_too_long) {
      ShowError(owner, kMsgCreateError);
      return 0;
    }
    if (!name.empty()) target = target.substr(0, target.find_last_of("/\\:") + 1) + name;
  }
  // What is written must be a file of that name: a name such as NUL would open a device.
  if (target.size() >= MAX_PATH || !IsPlainName(target.substr(target.find_last_of("/\\:") + 1))) {
    ShowError(owner, kMsgCreateError);
    return 0;
  }
  const bool replace = PathExists(target.c_str());
  if (replace) {
    if (SameFile(in.handle(), target.c_str())) {
      ShowError(owner, kMsgSameName);
      return 0;
    }
    // A stored name may lead to another file than the one the caller named: the overwrite flag
    // let that one go, not this one, which is asked about first.
    if (lstrcmpiA(target.c_str(), asked.c_str()) != 0) {
      std::string folder = target.substr(0, target.find_last_of("/\\:"));
      if (!AskOverwrite(owner, FileNamePart(target), folder)) return 0;
    }
  }
  // Decoded beside the target and put in place only when whole: a damaged input never costs the
  // user's older file.
  std::string folder = target.substr(0, target.find_last_of("/\\:") + 1);
  char temp[MAX_PATH];
  if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "gz", 0, temp)) {
    ShowError(owner, kMsgCreateError);
    return 0;
  }
  HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    DeleteFileA(temp);
    ShowError(owner, kMsgCreateError);
    return 0;
  }
  HandleSink sink(out);
  HeapAllocator alloc;
  GzipBodyResult r = InflateGzipBody(in, h, sink, alloc);
  if (r.tree_message) ShowError(owner, r.tree_message);
  bool ok = r.message == 0;
  if (!ok) ShowError(owner, r.message, r.flags);
  FILETIME created, accessed, written;
  GetFileTime(in.handle(), &created, &accessed, &written);
  if (ok) {
    FILETIME mtime = written;
    if (h.mtime != 0) {
      FILETIME header = UnixToFileTime(h.mtime);
      if (CompareFileTime(&header, &written) != 0) mtime = header;
    }
    SetFileTime(out, nullptr, &accessed, &mtime);
  }
  if (!CloseHandle(out) && ok) {
    ShowError(owner, kMsgWriteError);
    ok = false;
  }
  if (ok) {
    if (replace) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (tk::win32::MoveReplacing(temp, target.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
      ShowError(owner, kMsgCreateError);
      ok = false;
    }
  }
  if (!ok) {
    DeleteFileA(temp);
    return 0;
  }
  DWORD mode = GetFileAttributesA(input.c_str());
  if (mode != INVALID_FILE_ATTRIBUTES && (mode & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  return 1;
}

// BuiltInGunzip's steps, with the owner of the decoder's boxes given apart.
int Gunzip(HWND owner, HWND box_owner, const char* gzip_path, const char* name, const char* folder, int overwrite) {
  std::string target = AppendBackslash(folder ? folder : "") + (name ? name : "");
  if (!overwrite && PathExists(target.c_str())) {
    if (!AskOverwrite(owner, name ? name : "", folder ? folder : "")) return 0;
  }
  return Expand(box_owner, gzip_path ? gzip_path : "", target, target);
}

HWND BoxOwner(HWND fallback) {
  return g_module.record && OwnerOf(g_module.record) ? OwnerOf(g_module.record) : fallback;
}

void OnOk(HWND dialog) {
  ModuleRecord* r = g_module.record;
  SendDlgItemMessageA(dialog, IDC_UNZIP_FOLDER, kComboAddCurrent, 0, 0);
  if (r->save_folder) WritePrivateProfileStringA("Prismet", "outputpath", g_module.chosen, r->ini_file);
  lstrcpynA(r->output_folder, g_module.chosen, kPathField);
}

const UnzipDlgHooks kHooks = {nullptr, OnOk, true};

const char* FirstEntryName(const ModuleRecord* r) {
  const ArchiveEntry* e = EntriesOf(r);
  return e ? EntryText(e[0].name) : "";
}

}  // namespace

extern "C" {

INT_PTR CALLBACK UnzipDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return UnzipDlgFrame(dialog, msg, wp, lp, kHooks);
}

INT_PTR CALLBACK GunzipDlgProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_first_paint = true;
      CenterWindow(dialog);
      return 0;
    case WM_PAINT:
      if (g_first_paint) {
        g_first_paint = false;
        PostMessageA(dialog, kMsgGunzipStart, 0, 0);
      }
      return 0;
    case kMsgGunzipStart: {
      ModuleRecord* r = g_module.record;
      Gunzip(dialog, BoxOwner(dialog), r->archive, FirstEntryName(r), r->output_folder, int(r->overwrite));
      EndDialog(dialog, 1);
      return 0;
    }
  }
  return 0;
}

int WINAPI OpenZipFile(ModuleRecord* r) {
  g_module.record = r;
  r->entry_count = 1;
  return kModuleOk;
}

int WINAPI ReadDirectory(ModuleRecord* r) {
  g_module.record = r;
  HandleFile f(r->archive);
  ArchiveEntry* e = EntriesOf(r);
  if (!f.ok() || !e) return kModuleCannotOpen;
  HeapAllocator alloc;
  GzipListing l = ListGzip(f, f.Size(), r->archive, &alloc);
  e->name = HeapText(l.name.c_str(), 2);
  e->folder = HeapText("", 2);
  lstrcpynA(e->method, "        ", sizeof e->method);
  e->ratio = l.ratio;
  e->date = l.date;
  e->size = l.size;
  e->zero36 = 0;
  return kModuleOk;
}

int WINAPI BuiltInGunzip(HWND owner, const char* gzip_path, const char* name, const char* folder, int overwrite) {
  return Gunzip(owner, owner, gzip_path, name, folder, overwrite);
}

int WINAPI ExtractIt(ModuleRecord* r, const char* folder) {
  g_module.record = r;
  lstrcpynA(r->output_folder, folder ? folder : "", kPathField);
  return Gunzip(OwnerOf(r), OwnerOf(r), r->archive, FirstEntryName(r), r->output_folder, 1);
}

int WINAPI UnzipFiles(ModuleRecord* r) {
  g_module.record = r;
  int loop = OutputFolderLoop(r, kMsgInflating, UnzipDlgProc, false);
  if (loop >= 0) return loop;
  DialogBoxParamA(g_module.instance, "Extracting", OwnerOf(r), GunzipDlgProc, 0);
  return kUnzipDone;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module.instance = instance;
    g_module.caption_max = 49;
  }
  return TRUE;
}

}  // extern "C"
