// tar_module.cpp -- PMTAR32: tar listing through the portable walk, "UNZIPDLG", and member copying
// from the "Unzippin" progress dialog.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "viewer/kvctl32.h"
#include "viewer/modules/common/module_paths.h"
#include "viewer/modules/common/module_ui.h"
#include "viewer/modules/tar/tar_format.h"
#include "viewer/modules/tar/tar_res.h"

using namespace tk::viewer;
using namespace tk::viewer::tar;

namespace {

// Both flags are set up by UntarDlgProc at WM_INITDIALOG: g_first_paint makes the run start once,
// and g_cancel carries a Cancel click to the loop in RunSelection.
bool g_first_paint, g_cancel;
// The chosen folder as a full path: the stored folders are made current one after another, so a
// relative choice would otherwise be taken from the last of them.
std::string g_root;
// Set when a member of the selection was not extracted: the run then fails, though it goes on.
bool g_failed;

// An archive that does not open gives an empty walk, not an error of its own; MemberOf then finds
// nothing and shows 512.
std::vector<TarMember> Walk(const ModuleRecord* r) {
  HandleFile f(r->archive);
  AnsiNames names;
  return f.ok() ? WalkTar(f, &names) : std::vector<TarMember>();
}

// The member an entry lists, as the archive holds it now; null after 512.
const TarMember* MemberOf(HWND owner, const std::vector<TarMember>& walk, const ArchiveEntry& e) {
  // The stored index is only a first guess: FindListed accepts it when name, folder, size and data
  // offset match too, and otherwise searches the whole walk. The pointer returned points into
  // walk, so walk must outlive it.
  const TarMember* m = FindListed(walk, e.index, EntryText(e.name), EntryText(e.folder), e.size, e.offset28);
  if (!m) ShowStringMessage(owner, kMsgCannotOpenTar, kMsgCaptionError, MB_ICONSTOP);
  return m;
}

// A member the module cannot extract is named with the reason, and is not written.
bool Refused(HWND owner, const TarMember& m) {
  // True means the user has already been told, so callers only have to skip the member.
  if (m.refusal == Refusal::kNone) return false;
  ShowMemberRefusal(g_module.instance, owner, kMsgRefused, UINT(RefusalMessage(m.refusal)), kMsgCaptionError,
                    m.folder.empty() ? m.name : m.folder + "/" + m.name);
  return true;
}

// Copies the member's file beside the target and puts it in its place only when the whole
// member was copied: an older file there survives an archive that does not open or runs short.
// 1 done, 0 after 511 (the file cannot be made) or 512 (the archive cannot be read).
int CopyMember(HWND owner, const ModuleRecord* r, const TarMember& m, const std::string& target, bool set_time) {
  // The archive is opened before WriteBeside is called, so nothing is begun at the target when the
  // archive is gone.
  HandleFile in(r->archive);
  if (!in.ok()) {
    ShowStringMessage(owner, kMsgCannotOpenTar, kMsgCaptionError, MB_ICONSTOP);
    return 0;
  }
  FILETIME t = UnixToFileTime(m.mtime);
  BesideWrite w = WriteBeside(target, set_time ? &t : nullptr,
                              [&](tk::codec::OutputSink& sink) { return CopyTarMember(in, m, sink); });
  if (w == BesideWrite::kDone) return 1;
  // Only a failed read blames the archive (512); every other failure of WriteBeside is reported as
  // a file that cannot be made (511).
  ShowStringMessage(owner, w == BesideWrite::kReadFailed ? kMsgCannotOpenTar : kMsgCannotCreateFile, kMsgCaptionError,
                    MB_ICONSTOP);
  return 0;
}

// Extracts one picked entry. 1 lets RunSelection go on to the next, even when this member was
// refused or skipped; 0 ends the whole run. A member that is passed over with 1 but counts as a
// failure sets g_failed.
int ExtractTarEntry(HWND dialog, uint32_t index, const std::vector<TarMember>& walk) {
  ModuleRecord* r = g_module.record;
  const ArchiveEntry& e = EntriesOf(r)[index];
  SetDlgItemTextA(dialog, IDC_UNTAR_FILE, EntryText(e.name));
  HWND owner = OwnerOf(r);
  const TarMember* m = MemberOf(owner, walk, e);
  if (!m) return 0;
  if (Refused(owner, *m)) {
    g_failed = true;
    return 1;
  }
  const bool keep = r->tar_create_dirs != 0;
  std::string rel_folder, rel_file;
  if (!TarTargetPath(*m, keep, &rel_folder, &rel_file)) {
    // A name that climbs out of the chosen folder is refused; the others go on.
    ShowStringMessage(owner, kMsgCannotCreateFile, kMsgCaptionError, MB_ICONSTOP);
    g_failed = true;
    return 1;
  }
  std::string folder = AppendBackslash(g_root);
  if (!rel_folder.empty()) {
    folder += rel_folder;
    // Making the folder current doubles as the test that it exists; CreateFolderPath is tried only
    // when that fails. If neither works the run ends.
    if (!SetCurrentDirectoryA(folder.c_str()) && !CreateFolderPath(folder.c_str())) return 0;
    folder = AppendBackslash(folder);
  }
  // rel_file still carries the stored folders, which folder already includes, so only its last
  // part is added: "a\b.txt" adds "b.txt" to "...\a\".
  std::string target = folder + FileNamePart(rel_file);
  if (!r->overwrite && PathExists(target.c_str())) {
    char format[256] = "", text[800], caption[64] = "";
    LoadStringA(g_module.instance, kMsgAlreadyExists, format, sizeof format);
    // The name and then the folder fill the message's two places, in that order. The folder is cut
    // to 259 characters and snprintf bounds the whole text.
    std::snprintf(text, sizeof text, format, FileNamePart(rel_file).c_str(), folder.substr(0, 259).c_str());
    LoadStringA(g_module.instance, kMsgCaptionQuestion, caption, sizeof caption);
    int answer = MsgBox(owner, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 0;
    // No leaves the existing file alone and goes on without setting g_failed, so a skipped file
    // does not make the run fail.
    if (answer == IDNO) return 1;
  }
  if (!CopyMember(owner, r, *m, target, true)) return 0;
  PumpMessages();
  return 1;
}

void OnInit(HWND dialog) {
  ModuleRecord* r = g_module.record;
  if (r->tagged_count == 0) EnableWindow(GetDlgItem(dialog, IDC_UNZIP_TAGGED), FALSE);
  // The selection values serve as the ids of the radio buttons, so the range check keeps a stray
  // value from addressing another control. OnOk relies on the same numbering when it reads the
  // choice back.
  if (r->selection >= kSelectTagged && r->selection <= kSelectAll) CheckDlgButton(dialog, int(r->selection), BST_CHECKED);
  CheckDlgButton(dialog, IDC_UNZIP_OVERWRITE, r->overwrite ? BST_CHECKED : BST_UNCHECKED);
  if (r->has_folders)
    CheckDlgButton(dialog, IDC_UNZIP_CREATE_DIRS, r->tar_create_dirs ? BST_CHECKED : BST_UNCHECKED);
  else
    EnableWindow(GetDlgItem(dialog, IDC_UNZIP_CREATE_DIRS), FALSE);
}

void OnOk(HWND dialog) {
  ModuleRecord* r = g_module.record;
  if (r->save_folder) WritePrivateProfileStringA("Prismet", "lhaoutputpath", g_module.chosen, r->ini_file);
  SendDlgItemMessageA(dialog, IDC_UNZIP_FOLDER, kComboAddCurrent, 0, 0);
  // The first checked button wins; when none is checked, r->selection keeps its earlier value.
  for (int id = int(kSelectTagged); id <= int(kSelectAll); ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
      r->selection = uint32_t(id);
      break;
    }
  r->tar_create_dirs = IsDlgButtonChecked(dialog, IDC_UNZIP_CREATE_DIRS) == BST_CHECKED;
  r->overwrite = IsDlgButtonChecked(dialog, IDC_UNZIP_OVERWRITE) == BST_CHECKED;
  WritePrivateProfileInt("Prismet", "createdirs", int(r->tar_create_dirs), r->ini_file);
}

const UnzipDlgHooks kHooks = {OnInit, OnOk, false};

void RunSelection(HWND dialog) {
  ModuleRecord* r = g_module.record;
  const ArchiveEntry* e = EntriesOf(r);
  std::vector<uint32_t> picked;
  if (r->selection == kSelectHighlighted) {
    // A highlighted index past the end leaves picked empty; the loop below then does nothing and
    // the dialog ends with 1.
    if (r->highlighted < r->entry_count) picked.push_back(r->highlighted);
  } else {
    for (uint32_t i = 0; i < r->entry_count; ++i)
      if (r->selection == kSelectAll || e[i].mark == kMarkTagged) picked.push_back(i);
  }
  const size_t n = picked.size();
  g_failed = false;
  // One walk serves the whole selection, so the archive's headers are not read again for each
  // member.
  const std::vector<TarMember> walk = Walk(r);
  for (size_t k = 0; k < n; ++k) {
    int go = ExtractTarEntry(dialog, picked[k], walk);
    // The bar shows the share finished before this member: with 4 picked it goes 0, 25, 50, 75. n
    // cannot be 0 inside the loop.
    PaintPercentBar(GetDlgItem(dialog, IDC_UNTAR_BAR), int(k * 100 / n));
    // Cancel is looked at between members, so the one being copied is finished first.
    if (!go || g_cancel) {
      EndDialog(dialog, 0);
      return;
    }
  }
  EndDialog(dialog, g_failed ? 0 : 1);
}

}  // namespace

extern "C" {

INT_PTR CALLBACK UnzipDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return UnzipDlgFrame(dialog, msg, wp, lp, kHooks);
}

INT_PTR CALLBACK UntarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_first_paint = true;
      g_cancel = false;
      char format[128] = "", text[400];
      LoadStringA(g_module.instance, kMsgUntarTitle, format, sizeof format);
      std::snprintf(text, sizeof text, format, FileNamePart(g_module.record->archive).c_str());
      SetDlgItemTextA(dialog, IDC_UNTAR_TITLE, text);
      CenterWindow(dialog);
      return 0;
    }
    case WM_PAINT:
      if (g_first_paint) {
        g_first_paint = false;
        // The start is posted, not called, so this paint is handled before the long run begins.
        // Returning 0 leaves the painting itself to the dialog manager.
        PostMessageA(dialog, kMsgUntarStart, 0, 0);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) g_cancel = true;
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // The colour messages are among the few whose result a dialog procedure returns directly:
      // here the brush.
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case kMsgUntarStart:
      RunSelection(dialog);
      return 0;
  }
  return 0;
}

int WINAPI OpenZipFile(ModuleRecord* r) {
  g_module.record = r;
  r->entry_count = 0;
  HandleFile f(r->archive);
  if (!f.ok()) return kModuleCannotOpen;
  AnsiNames names;
  // The count includes members that will be refused, since they are listed too. ReadDirectory
  // repeats the same walk and fills at most this many entries.
  r->entry_count = uint32_t(WalkTar(f, &names).size());
  return kModuleOk;
}

int WINAPI ReadDirectory(ModuleRecord* r) {
  g_module.record = r;
  HandleFile f(r->archive);
  ArchiveEntry* e = EntriesOf(r);
  if (!f.ok()) return kModuleCannotOpen;
  AnsiNames names;
  std::vector<TarMember> ms = WalkTar(f, &names);
  // The caller's array holds what OpenZipFile counted; never more.
  if (ms.size() > r->entry_count) ms.resize(r->entry_count);
  // A missing array is an error only when there is something to put in it; an empty archive still
  // succeeds.
  if (!e && !ms.empty()) return kModuleCannotOpen;
  for (uint32_t i = 0; i < ms.size(); ++i) {
    const TarMember& m = ms[i];
    e[i].name = HeapText(m.name.c_str(), 2);
    e[i].folder = HeapText(m.folder.c_str(), 2);
    lstrcpynA(e[i].method, "not comp", sizeof e[i].method);
    e[i].ratio = 0;
    e[i].date = m.mtime;
    // Offset, size, name and folder together are what FindListed later compares, so they must be
    // stored just as the walk gave them.
    e[i].offset28 = m.data_offset;
    e[i].size = m.size;
    e[i].zero36 = 0;
    e[i].mark = kMarkListed;
    e[i].index = i;
    // One member with a folder is enough for OnInit to enable the create-folders box.
    if (!m.folder.empty()) r->has_folders = 1;
  }
  r->entry_count = uint32_t(ms.size());
  return kModuleOk;
}

int WINAPI ExtractIt(ModuleRecord* r, const char* folder) {
  g_module.record = r;
  if (!EntriesOf(r) || r->highlighted >= r->entry_count) return 0;
  const ArchiveEntry& e = EntriesOf(r)[r->highlighted];
  const std::vector<TarMember> walk = Walk(r);
  const TarMember* m = MemberOf(OwnerOf(r), walk, e);
  if (!m || Refused(OwnerOf(r), *m)) return 0;
  std::string rel_folder, rel_file;
  // Stored folders are dropped here: the file goes straight into the folder given.
  if (!TarTargetPath(*m, false, &rel_folder, &rel_file)) {
    ShowStringMessage(OwnerOf(r), kMsgCannotCreateFile, kMsgCaptionError, MB_ICONSTOP);
    return 0;
  }
  // Unlike a run from the dialog, this asks nothing about an existing file and passes no stored
  // time on.
  return CopyMember(OwnerOf(r), r, *m, AppendBackslash(folder ? folder : "") + rel_file, false);
}

int WINAPI UnzipFiles(ModuleRecord* r) {
  g_module.record = r;
  r->created_folder = 0;
  int loop = OutputFolderLoop(r, kMsgExtractingFrom, UnzipDlgProc, true);
  // A result of 0 or more is final and goes back to the caller; a negative one means extraction
  // should proceed.
  if (loop >= 0) return loop;
  char full[MAX_PATH];
  // This must come before the dialog runs, because ExtractTarEntry changes the current directory.
  // The result is 0 on failure and at least the buffer's size when the path does not fit; g_root
  // then takes the folder as chosen.
  DWORD n = GetFullPathNameA(g_module.chosen[0] ? g_module.chosen : ".", sizeof full, full, nullptr);
  g_root = n && n < sizeof full ? full : g_module.chosen;
  if (r->selection >= kSelectTagged && r->selection <= kSelectAll)
    DialogBoxParamA(g_module.instance, "Unzippin", OwnerOf(r), UntarDlgProc, 0);
  if (r->ini_folder) WritePrivateProfileStringA("Prismet", "outputpath", g_module.chosen, r->ini_file);
  if (r->tar_create_dirs) {
    HWND korvel = FindWindowA("KORVEL", nullptr);
    // The folder's name travels as a global atom, which another process can read where a plain
    // pointer would mean nothing.
    if (korvel) SendMessageA(korvel, kFolderChangedMessage, 0, LPARAM(GlobalAddAtomA(g_module.chosen)));
  }
  return kUnzipDone;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Strings and dialog templates are loaded through this handle, so it must be the DLL's own and
  // not the host program's.
  if (reason == DLL_PROCESS_ATTACH) g_module.instance = instance;
  return TRUE;
}

}  // extern "C"
