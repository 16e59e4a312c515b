// link_extract.cpp -- extraction and deletion for the file manager: ZIP through DynaZip, tar through
// the library's own member copier, gzip through PMGZ32's BuiltInGunzip; the context menu and Send To.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "viewer/kvctl32.h"
#include "viewer/link/dynazip_calls.h"
#include "viewer/link/link_res.h"
#include "viewer/link/link_state.h"
#include "viewer/modules/common/module_ui.h"
#include "viewer/modules/tar/tar_format.h"

using namespace tk::viewer;
using namespace tk::viewer::link;
using namespace tk::dynazip;

namespace {

// The progress marks of the one operation in progress.
struct Progress {
  HostRecord* host = nullptr;
  HWND dialog = nullptr;
  bool first_paint = false;
  bool first_status = false;
  int cancel = 0;
  int begun = 0;
  int total = 0;
  std::string last_name;
  std::vector<std::string> begun_files;  // the full paths the status callback named
} g_progress;

// Set only while KVUnzip runs a move: a move flag left in the host never deletes for KVExtract.
bool g_move = false;

// The file list of the host's selection; the listed tagged entries are marked done while KVUnzip runs.
FileList ListFor(HostRecord* host) {
  FileList list = BuildFileList(EntriesOf(host), host->selection, host->highlighted,
                                host->create_folders ? Written::kPaths : Written::kNames);
  if (host->unzip_marks) {
    ArchiveEntry* e = HostEntries(host);
    for (size_t i : list.listed)
      if (e[i].mark == kHostMarkTagged) e[i].mark = kHostMarkDone;
  }
  return list;
}

int DeleteWithDzip(HostRecord* host, const std::string& list);

std::string FullPath(const std::string& path) {
  char full[MAX_PATH] = "";
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return n && n < sizeof full ? std::string(full) : path;
}

// A file's length and CRC, read whole.
bool FileSum(const std::string& path, uint32_t* size, uint32_t* crc) {
  HandleFile f(path.c_str());
  if (!f.ok()) return false;
  std::vector<uint8_t> piece(64 * 1024);
  uint64_t at = 0;
  uint32_t sum = 0;
  for (;;) {
    size_t got = f.ReadAt(at, piece.data(), piece.size());
    if (got == 0) break;
    sum = tk::Crc32(sum, piece.data(), got);
    at += got;
  }
  if (at > 0xFFFFFFFFu) return false;
  *size = uint32_t(at);
  *crc = sum;
  return true;
}

// The list of the members a move may delete: only those whose file this extraction wrote with
// the member's length and CRC. An older file kept with overwrite off, or one file that two
// members of the same name landed on, keeps its member in the archive.
std::string MovableList(HostRecord* host, const FileList& list) {
  HandleFile in(host->archive);
  if (!in.ok()) return std::string();
  std::vector<uint8_t> bytes;
  uint8_t piece[4096];
  for (size_t got; (got = in.ReadAt(bytes.size(), piece, sizeof piece)) > 0;)
    bytes.insert(bytes.end(), piece, piece + got);
  std::vector<ZipMemberSum> sums;
  if (!ZipCentralSums(bytes, &sums)) return std::string();
  std::vector<HostEntry> entries = EntriesOf(host);
  std::vector<size_t> movable = MovableEntries(entries, list.listed, sums, FullPath(host->destination),
                                               host->create_folders != 0, g_progress.begun_files, FileSum);
  return QuotedList(entries, movable);
}

int RunDunzip(HWND dialog) {
  HostRecord* host = g_progress.host;
  PumpMessages();
  HMODULE lib = LoadOwnLibrary("DUNZIP32.DLL");
  auto entry = lib ? reinterpret_cast<DunzipEntry>(reinterpret_cast<void*>(GetProcAddress(lib, "dunzip"))) : nullptr;
  if (!entry) return 0;
  FileList list = ListFor(host);
  // A name refused from the list is a member that does not come out: the extraction fails.
  if (list.refused) ShowLinkMessage(HostWindow(host), IDS_LINK_CANNOT_CREATE, IDS_LINK_ERROR, MB_ICONSTOP);
  // A list that lost every name must not reach DynaZip: an empty list would mean the whole archive.
  if (list.text.empty()) return 0;
  static DunzipCommand c;
  InitDunzipCommand(&c);
  c.function = kDunzipExtract;
  c.archive = PtrOf(host->archive);
  c.file_list = PtrOf(list.text.c_str());
  c.destination = PtrOf(host->destination);
  c.host_value = host->dynazip_value;
  c.no_overwrite = host->overwrite ? 0 : 1;
  c.no_folders = host->create_folders ? 0 : 1;
  if (g_link.password[0]) {
    c.has_password = 1;
    c.password = PtrOf(g_link.password);
  }
  static HWND window;
  window = dialog;
  c.minor_callback = PtrOfProc(MinorStatusCallback);
  c.minor_data = PtrOf(&window);
  c.major_callback = PtrOfProc(MajorStatusCallback);
  c.major_data = PtrOf(&window);
  c.message_callback = PtrOfProc(MessageDisplay);
  c.message_data = PtrOf(host);
  g_progress.last_name.clear();
  g_progress.begun_files.clear();
  int result = entry(&c);
  // Only a whole extraction counts: DynaZip's warnings (a damaged or skipped member) and a stop
  // fail it. A move deletes from the archive only what is safely out.
  bool whole = result == 0 && !g_progress.cancel && list.refused == 0;
  if (whole && g_move) DeleteWithDzip(host, MovableList(host, list));
  return whole ? 1 : 0;
}

// dzip's result; -1 when nothing was asked for or DZIP32 could not be bound.
int DeleteWithDzip(HostRecord* host, const std::string& list) {
  if (list.empty()) return -1;
  HMODULE lib = LoadOwnLibrary("DZIP32.DLL");
  auto entry = lib ? reinterpret_cast<DzipEntry>(reinterpret_cast<void*>(GetProcAddress(lib, "dzip"))) : nullptr;
  if (!entry) return -1;
  static DzipCommand c;
  InitDzipCommand(&c);
  c.function = kDzipDelete;
  c.archive = PtrOf(host->archive);
  c.file_list = PtrOf(list.c_str());
  c.message_callback = PtrOfProc(MessageDisplay);
  c.message_data = PtrOf(host);
  return entry(&c);
}

// --- tar: the member copier of the tar module, over the host's record.
enum class TarCopy { kCopied, kSkipped, kRefused, kStop };

// One member into the destination. kRefused: the member cannot be extracted, or its name would
// leave the folder or name a device; it is a failure of that member, and nothing is written.
// kStop: the user cancelled, or the copy failed with its box; an older file of that name is kept
// whole, for the copy goes beside it.
TarCopy CopyTarEntry(HostRecord* host, const std::vector<tar::TarMember>& walk, const ArchiveEntry& e) {
  HWND owner = HostWindow(host);
  const tar::TarMember* m = tar::FindListed(walk, e.index, EntryText(e.name), EntryText(e.folder), e.size, e.offset28);
  if (!m) {
    // The archive no longer holds what was listed: cut short, or changed.
    MsgBox(owner, ModuleErrorText(17), "Error", MB_ICONSTOP);
    return TarCopy::kStop;
  }
  if (m->refusal != tar::Refusal::kNone) {
    ShowMemberRefusal(g_link.instance, owner, IDS_LINK_REFUSED,
                      UINT(IDS_LINK_REFUSED + tar::RefusalMessage(m->refusal) - tar::kMsgRefused), IDS_LINK_ERROR,
                      m->folder.empty() ? m->name : m->folder + "/" + m->name);
    return TarCopy::kRefused;
  }
  std::string rel_folder, rel_file;
  if (!tar::TarTargetPath(*m, host->create_folders != 0, &rel_folder, &rel_file)) {
    ShowLinkMessage(owner, IDS_LINK_CANNOT_CREATE, IDS_LINK_ERROR, MB_ICONSTOP);
    return TarCopy::kRefused;
  }
  std::string folder = AppendBackslash(host->destination);
  if (!rel_folder.empty()) {
    folder += rel_folder;
    if (!IsFolder(folder.c_str()) && !CreateLinkFolderPath(owner, folder.c_str())) return TarCopy::kStop;
    folder = AppendBackslash(folder);
  }
  std::string name = FileNamePart(rel_file);
  std::string target = folder + name;
  if (!host->overwrite && PathExists(target.c_str())) {
    char format[256] = "", text[800], caption[64] = "";
    LoadStringA(g_link.instance, IDS_LINK_EXISTS, format, sizeof format);
    std::snprintf(text, sizeof text, format, name.c_str(), folder.substr(0, 259).c_str());
    LoadStringA(g_link.instance, IDS_LINK_LUMBRA, caption, sizeof caption);
    int answer = MsgBox(owner, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return TarCopy::kStop;
    if (answer == IDNO) return TarCopy::kSkipped;
  }
  HandleFile in(host->archive);
  if (!in.ok()) {
    ShowLinkMessage(owner, IDS_LINK_CANNOT_OPEN_TAR, IDS_LINK_ERROR, MB_ICONSTOP);
    return TarCopy::kStop;
  }
  FILETIME time = UnixToFileTime(m->mtime);
  switch (WriteBeside(target, &time, [&](tk::codec::OutputSink& sink) { return tar::CopyTarMember(in, *m, sink); })) {
    case BesideWrite::kDone:
      return TarCopy::kCopied;
    case BesideWrite::kCannotCreate:
      ShowLinkMessage(owner, IDS_LINK_CANNOT_CREATE, IDS_LINK_ERROR, MB_ICONSTOP);
      break;
    case BesideWrite::kReadFailed:
      MsgBox(owner, ModuleErrorText(17), "Error", MB_ICONSTOP);
      break;
    case BesideWrite::kWriteFailed:
      MsgBox(owner, ModuleErrorText(15), "Error", MB_ICONSTOP);
      break;
  }
  return TarCopy::kStop;
}

// Every selected member in turn; 1 only when each was copied or skipped at the user's word. A
// refused member fails the extraction but not the members after it.
void RunUntar(HWND dialog) {
  HostRecord* host = g_progress.host;
  std::vector<size_t> picked = SelectedEntries(EntriesOf(host), host->selection, host->highlighted);
  std::vector<tar::TarMember> walk;
  {
    HandleFile in(host->archive);
    AnsiNames names;
    if (in.ok()) walk = tar::WalkTar(in, &names);
  }
  int result = 1;
  ArchiveEntry* e = HostEntries(host);
  for (size_t k = 0; k < picked.size(); ++k) {
    TarCopy copy = CopyTarEntry(host, walk, e[picked[k]]);
    if (copy == TarCopy::kRefused) result = 0;
    // Only a member that is out is marked done.
    if (copy == TarCopy::kCopied && host->unzip_marks && e[picked[k]].mark == kHostMarkTagged)
      e[picked[k]].mark = kHostMarkDone;
    PaintPercentBar(GetDlgItem(dialog, IDC_UNZIPPING_BAR), int((k + 1) * 100 / picked.size()));
    PumpMessages();
    if (copy == TarCopy::kStop || g_progress.cancel) {
      result = 0;
      break;
    }
  }
  EndDialog(dialog, result);
}

// The work starts once the dialog has painted, or when no paint has come in time: a dialog may go
// unpainted for long (covered, or over a hidden owner), and the work must not wait for it.
constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartWait = 500;

void StartOnce(HWND dialog, UINT msg, WPARAM wp) {
  if (msg == WM_TIMER && wp != kStartTimer) return;
  KillTimer(dialog, kStartTimer);
  if (!g_progress.first_paint) return;
  g_progress.first_paint = false;
  PostMessageA(dialog, WM_LINK_START, 0, 0);
}

void InitProgress(HWND dialog, LPARAM lp) {
  g_progress = Progress();
  g_progress.host = reinterpret_cast<HostRecord*>(lp);
  g_progress.dialog = dialog;
  g_progress.first_paint = true;
  SetTimer(dialog, kStartTimer, kStartWait, nullptr);
  g_progress.first_status = true;
  char format[128] = "", text[400];
  LoadStringA(g_link.instance, IDS_LINK_UNZIPPING, format, sizeof format);
  std::snprintf(text, sizeof text, format, FileNamePart(g_progress.host->archive).c_str());
  SetDlgItemTextA(dialog, IDC_UNZIPPING_TITLE, text);
  CenterWindow(dialog);
}

INT_PTR ColorMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  *handled = msg == WM_CTLCOLORMSGBOX || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC;
  return *handled ? reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp))) : 0;
}

void ExtractWithDialog(HostRecord* host, int* result) {
  switch (host->archive_type) {
    case kTypeZip:
      *result = int(DialogBoxParamA(g_link.instance, "Unzippin", HostWindow(host),
                                    UnzippingDlgProc,
                                    LPARAM(host)));
      break;
    case kTypeTar:
      *result = int(DialogBoxParamA(g_link.instance, "Unzippin", HostWindow(host),
                                    UntarDlgProc,
                                    LPARAM(host)));
      break;
    case kTypeGzip:
      *result = int(DialogBoxParamA(g_link.instance, "Extracting", HostWindow(host),
                                    GunzipDlgProc,
                                    LPARAM(host)));
      break;
    default:
      *result = 0;
  }
  if (*result < 0) *result = 0;
}

bool AskPassword(HostRecord* host) {
  if (!IsPasswordNeeded(EntriesOf(host), host->selection, host->highlighted)) return true;
  return DialogBoxParamA(g_link.instance, "GetPassword", HostWindow(host),
                         GetPasswordDlgProc, 0) == 1;
}

void HandleSendTo(HWND, HostRecord* host, HMENU menu, UINT id) {
  char target[1300] = "";
  UINT flags = GetLinkMenuCommandString(menu, id, target);
  if (flags & 0x10) {
    host->overwrite = 0;
    host->create_folders = 0;
    host->operation = kOpSendToFolder;
    lstrcpynA(host->destination, target, sizeof host->destination);
    KVUnzip(host);
    return;
  }
  char folder[MAX_PATH] = "";
  if (!KVExtract(host, folder, kExtractWork)) return;
  const ArchiveEntry* e = HostEntries(host);
  if (!e || host->highlighted >= host->entry_count) return;
  std::string params;
  if (!SendToParameters(ShortPath(folder), EntryText(e[host->highlighted].name), &params)) return;
  std::string dir = target;
  size_t cut = dir.rfind('\\');
  dir = cut == std::string::npos ? std::string() : dir.substr(0, cut);
  ShellExecuteA(nullptr, "open", target, params.c_str(), dir.c_str(), SW_SHOWNORMAL);
}

}  // namespace

bool tk::viewer::link::EmptyOrCreateFolder(const std::string& folder) {
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  if (SetCurrentDirectoryA(folder.c_str()))
    EmptyCurrentFolder();
  else
    CreateDirectoryA(folder.c_str(), nullptr);
  SetCurrentDirectoryA(saved);
  return IsFolder(folder.c_str());
}

extern "C" {

int WINAPI MinorStatusCallback(const char* name, int percent, void* data) {
  HWND dialog = *static_cast<HWND*>(data);
  if (!name) {
    SendMessageA(dialog, WM_LINK_FILE_BEGINS, 0, LPARAM(""));
  } else if (g_progress.last_name != name) {
    g_progress.last_name = name;
    // A name DynaZip gives relative is under the destination, its current folder while it works.
    g_progress.begun_files.push_back(FullPath(name));
    SendMessageA(dialog, WM_LINK_FILE_BEGINS, 1, LPARAM(name));
  }
  SendMessageA(dialog, WM_LINK_FILE_PERCENT, WPARAM(percent & 0xFFFF), 0);
  return 0;
}

int WINAPI MajorStatusCallback(const char* text, int, int) {
  if (g_progress.first_status) {
    g_progress.first_status = false;
    g_progress.total = MajorStatusTotal(text ? text : "");
  }
  return g_progress.cancel;
}

int WINAPI MessageDisplay(int code, UINT style, int, int, const char* text, int, void* data) {
  if (code == kMessageQuiet) return 0;
  HostRecord* host = static_cast<HostRecord*>(data);
  return MsgBox(host ? HostWindow(host) : nullptr, text ? text : "", "Lumbra for Win32", style);
}

INT_PTR CALLBACK UnzippingDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      InitProgress(dialog, lp);
      return 1;
    case WM_PAINT:
    case WM_TIMER:
      StartOnce(dialog, msg, wp);
      return msg == WM_TIMER;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) g_progress.cancel = 1;
      return 1;
    case WM_LINK_START:
      EndDialog(dialog, RunDunzip(dialog));
      return 1;
    case WM_LINK_FILE_BEGINS: {
      PumpMessages();
      ++g_progress.begun;
      if (g_progress.total > 0)
        PaintPercentBar(GetDlgItem(dialog, IDC_UNZIPPING_BAR), OverallPercent(g_progress.begun, 0, g_progress.total));
      SetDlgItemTextA(dialog, IDC_UNZIPPING_FILE, FileNamePart(reinterpret_cast<const char*>(lp)).c_str());
      return 1;
    }
    case WM_LINK_FILE_PERCENT: {
      int p = int(wp);
      if (g_progress.total > 0)
        PaintPercentBar(GetDlgItem(dialog, IDC_UNZIPPING_BAR), OverallPercent(g_progress.begun, p, g_progress.total));
      char text[16];
      wsprintfA(text, "%d%%", p);
      SetDlgItemTextA(dialog, IDC_UNZIPPING_PERCENT, text);
      return 1;
    }
  }
  bool handled;
  INT_PTR r = ColorMessage(msg, wp, lp, &handled);
  return handled ? r : 0;
}

INT_PTR CALLBACK UntarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      InitProgress(dialog, lp);
      return 1;
    case WM_PAINT:
    case WM_TIMER:
      StartOnce(dialog, msg, wp);
      return msg == WM_TIMER;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) g_progress.cancel = 1;
      return 1;
    case WM_LINK_START:
      RunUntar(dialog);
      return 1;
  }
  bool handled;
  INT_PTR r = ColorMessage(msg, wp, lp, &handled);
  return handled ? r : 0;
}

INT_PTR CALLBACK GunzipDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_progress = Progress();
      g_progress.host = reinterpret_cast<HostRecord*>(lp);
      g_progress.first_paint = true;
      SetTimer(dialog, kStartTimer, kStartWait, nullptr);
      CenterWindow(dialog);
      return 1;
    case WM_PAINT:
    case WM_TIMER:
      StartOnce(dialog, msg, wp);
      return msg == WM_TIMER;
    case WM_LINK_START: {
      HostRecord* host = g_progress.host;
      if (g_link.module) FreeLibrary(g_link.module);
      g_link.module = LoadOwnLibrary("PMGZ32.DLL");
      using Gunzip = int(WINAPI*)(HWND, const char*, const char*, const char*, int);
      auto gunzip = g_link.module ? reinterpret_cast<Gunzip>(
                                        reinterpret_cast<void*>(GetProcAddress(g_link.module, "BuiltInGunzip")))
                                  : nullptr;
      const ArchiveEntry* e = HostEntries(host);
      // BuiltInGunzip's 0 (cancelled, or the decoder failed) is the extraction's result too.
      int done = 0;
      if (gunzip && e && host->entry_count)
        done = gunzip(dialog, host->archive, EntryText(e[0].name), host->destination, int(host->overwrite)) == 1;
      if (g_link.module) FreeLibrary(g_link.module);
      g_link.module = nullptr;
      EndDialog(dialog, done);
      return 1;
    }
  }
  return 0;
}

INT_PTR CALLBACK GetPasswordDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterWindow(dialog);
      SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        GetDlgItemTextA(dialog, IDC_PASSWORD, g_link.password, 260);
        EndDialog(dialog, g_link.password[0] ? 1 : 0);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
  }
  return 0;
}

int WINAPI KVUnzip(HostRecord* host) {
  SecureZeroMemory(g_link.password, sizeof g_link.password);
  host->unzip_marks = 1;
  int result = 0;
  if (host->archive_type == kTypeZip && !AskPassword(host)) return 0;
  g_move = host->operation == kOpMove;
  ExtractWithDialog(host, &result);
  g_move = false;
  SecureZeroMemory(g_link.password, sizeof g_link.password);
  if (host->create_folders) SendFolderChanged(HostWindow(host), host->destination);
  if (host->operation == kOpMove) DLLReadZipFile(host->archive, host);
  return result;
}

int WINAPI KVExtract(HostRecord* host, char* out_folder, int mode) {
  SecureZeroMemory(g_link.password, sizeof g_link.password);
  if (host->archive_type == kTypeZip && !AskPassword(host)) return 0;
  host->overwrite = 1;
  host->create_folders = 0;
  std::string dest = ExtractFolder(TempPathSetting(), uint32_t(mode));
  lstrcpynA(host->destination, dest.c_str(), sizeof host->destination);
  if (out_folder) lstrcpynA(out_folder, dest.c_str(), MAX_PATH);
  if (!EmptyOrCreateFolder(dest)) {
    ShowLinkMessage(HostWindow(host), IDS_LINK_NO_TEMP, IDS_LINK_ERROR, MB_ICONSTOP);
    return 0;
  }
  host->unzip_marks = 0;
  g_move = false;
  int result = 0;
  ExtractWithDialog(host, &result);
  SecureZeroMemory(g_link.password, sizeof g_link.password);
  return result;
}

int WINAPI ZipDelete(HostRecord* host) {
  PumpMessages();
  FileList list = BuildFileList(EntriesOf(host), host->selection, host->highlighted);
  // 1 only when every selected member was asked for and deleted.
  int deleted = DeleteWithDzip(host, list.text);
  if (list.refused) {
    ShowLinkMessage(HostWindow(host), IDS_LINK_NAMES_REFUSED, IDS_LINK_ERROR, MB_ICONSTOP);
    return 0;
  }
  return deleted == 0 ? 1 : 0;
}

int WINAPI ShowContextMenu(HWND window, HostRecord* host) {
  HMENU loaded = LoadMenuA(g_link.instance, "ZIPCONTEXT");
  if (!loaded) return 0;
  HMENU popup = GetSubMenu(loaded, 0);
  HMENU sendto = FillSendToMenu(popup);
  POINT at;
  GetCursorPos(&at);
  UINT id = UINT(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  int result = kContextNone;
  if (id >= 32768) {
    HandleSendTo(window, host, sendto, id);
  } else {
    switch (id) {
      case IDM_CONTEXT_OPEN: result = kContextOpen; break;
      case IDM_CONTEXT_VIEW: result = kContextView; break;
      case IDM_CONTEXT_DELETE: result = kContextDelete; break;
      case IDM_CONTEXT_SCAN: result = kContextScan; break;
      case IDM_CONTEXT_CHECKOUT: result = kContextCheckOut; break;
      case IDM_CONTEXT_EXTRACT: result = kContextExtract; break;
    }
  }
  if (sendto) DestroyMenu(sendto);
  DestroyMenu(loaded);
  return result;
}

}  // extern "C"
