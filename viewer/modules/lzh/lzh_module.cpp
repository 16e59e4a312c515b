// lzh_module.cpp -- PMLZH32: LZH listing through the portable header walk, and the LHA command
// lines it leaves in the record. It starts nothing itself.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/kvctl32.h"
#include "viewer/modules/common/module_paths.h"
#include "viewer/modules/common/module_ui.h"
#include "viewer/modules/lzh/lzh_format.h"
#include "viewer/modules/lzh/lzh_res.h"

using namespace tk::viewer;
using namespace tk::viewer::lzh;

namespace {

uint64_t g_start;  // the first header, kept from OpenZipFile for ReadDirectory
// Each listed entry's names as shown and as its header stores them (OEM): LHA takes a member by
// the header's name, which differs from the one shown where that came from a Unicode header.
struct Listed {
  std::string shown_name, shown_folder;
  ListName stored;
};
std::vector<Listed> g_listed;
char g_options[kMaxOptions + 4];
char g_sfx_folder[MAX_PATH];

std::string OemToAnsi(const std::string& s) {
  std::string out(s.size() + 1, '\0');
  OemToCharBuffA(s.c_str(), &out[0], DWORD(s.size()));
  out.resize(s.size());
  return out;
}

std::string AnsiToOem(const std::string& s) {
  std::string out(s.size() + 1, '\0');
  CharToOemBuffA(s.c_str(), &out[0], DWORD(s.size()));
  out.resize(s.size());
  return out;
}

// Puts a command into the record's field; false (field emptied) when it did not fit.
bool SetCommand(ModuleRecord* r, const std::string& cmd) {
  lstrcpynA(r->command, cmd.c_str(), kPathField);
  return !cmd.empty();
}

// An entry as LHA's name rules see it: the header's own names when the entry is the one listed.
ListName StoredName(const ArchiveEntry* e, uint32_t i) {
  const char* name = EntryText(e[i].name);
  const char* folder = EntryText(e[i].folder);
  if (i < g_listed.size() && g_listed[i].shown_name == name && g_listed[i].shown_folder == folder)
    return g_listed[i].stored;
  return {AnsiToOem(folder), AnsiToOem(name)};
}

// The listing as LHA's name rules see it (OEM names), and which entries are tagged; behind the
// entries, never tagged, the members LHA meets that the listing leaves out (an empty file of a
// chosen name in another folder would be taken too).
void ListingOf(const ModuleRecord* r, std::vector<ListName>* names, std::vector<bool>* tagged) {
  const ArchiveEntry* e = EntriesOf(r);
  for (uint32_t i = 0; e && i < r->entry_count; ++i) {
    names->push_back(StoredName(e, i));
    tagged->push_back(e[i].mark == kMarkTagged);
  }
  HandleFile f(r->archive);
  if (!f.ok()) return;
  for (const ListName& n : UnlistedLzhNames(f, g_start, IsExePath(r->archive))) {
    names->push_back(n);
    tagged->push_back(false);
  }
}

// A name from a Unicode header where the ANSI code page holds it, else the header's own.
std::string Shown(const std::u16string& unicode, const std::string& stored) {
  AnsiNames ansi;
  std::string local;
  if (!unicode.empty() && ansi.FromUnicode(unicode, &local)) return local;
  return OemToAnsi(stored);
}

// A command refused because a chosen member has no name LHA takes literally, or because its name
// would take members nobody chose: the user is told, and nothing is built.
void ShowRefused(const ModuleRecord* r) {
  ShowStringMessage(OwnerOf(r), kMsgNameRefused, kMsgCaptionError, MB_ICONSTOP);
}

enum class ListFile { kWritten, kFailed, kRefused };

// Writes "$PM$.$$$" with the tagged entries; its path goes into the record. kFailed when it cannot
// be written or would name nothing (LHA takes an empty list as every member); kRefused when a
// tagged name has no literal form or a line would also take a member that is not tagged.
ListFile WriteTaggedListFile(ModuleRecord* r) {
  char temp[MAX_PATH];
  GetPrivateProfileStringA("Lumbra", "temppath", r->temp_folder, temp, sizeof temp, r->ini_file);
  std::string path = AppendBackslash(temp) + kListFileName;
  if (path.size() >= kPathField) return ListFile::kFailed;
  lstrcpynA(r->list_file, path.c_str(), kPathField);
  std::vector<ListName> listing, names;
  std::vector<bool> tagged;
  ListingOf(r, &listing, &tagged);
  for (size_t i = 0; i < listing.size(); ++i)
    if (tagged[i]) names.push_back(listing[i]);
  if (names.empty()) return ListFile::kFailed;
  std::vector<std::string> lines;
  if (!TaggedListLines(names, &lines) || !TakesOnlyChosen(lines, listing, tagged)) return ListFile::kRefused;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return ListFile::kFailed;
  std::string text = TaggedListText(lines);
  DWORD put = 0;
  bool ok = WriteFile(f, text.data(), DWORD(text.size()), &put, nullptr) && put == text.size();
  if (!CloseHandle(f)) ok = false;
  return ok ? ListFile::kWritten : ListFile::kFailed;
}

// The argument that names the entry at index and no other member. "" when there is no such entry
// (refused false), or when it has no literal form or its name would take other members too
// (refused true).
std::string AloneArg(const ModuleRecord* r, uint32_t index, bool* refused) {
  *refused = false;
  std::vector<ListName> listing;
  std::vector<bool> tagged;
  ListingOf(r, &listing, &tagged);
  if (index >= r->entry_count || index >= listing.size()) return std::string();
  const ListName& m = listing[index];
  std::string arg = MemberArg(m.folder, m.name);
  std::vector<bool> chosen(listing.size(), false);
  chosen[index] = true;
  if (arg.empty() || !TakesOnlyChosen({MemberPattern(m.folder, m.name)}, listing, chosen)) {
    *refused = true;
    return std::string();
  }
  return arg;
}

// Whether "*.*" may go: LHA takes every member, so each must be a plain path inside the folder.
bool AllPlain(const ModuleRecord* r) {
  std::vector<ListName> listing;
  std::vector<bool> tagged;
  ListingOf(r, &listing, &tagged);
  return AllMembersPlain(listing);
}

bool AnyTagged(const ModuleRecord* r) {
  const ArchiveEntry* e = EntriesOf(r);
  for (uint32_t i = 0; e && i < r->entry_count; ++i)
    if (e[i].mark == kMarkTagged) return true;
  return false;
}

void OnInit(HWND dialog) {
  ModuleRecord* r = g_module.record;
  if (r->tagged_count == 0) EnableWindow(GetDlgItem(dialog, IDC_UNZIP_TAGGED), FALSE);
  if (r->selection >= kSelectTagged && r->selection <= kSelectAll) CheckDlgButton(dialog, int(r->selection), BST_CHECKED);
  CheckDlgButton(dialog, IDC_UNZIP_CREATE_DIRS, r->lzh_create_dirs ? BST_CHECKED : BST_UNCHECKED);
}

void OnOk(HWND dialog) {
  ModuleRecord* r = g_module.record;
  if (r->save_folder) {
    CharUpperA(g_module.chosen);
    WritePrivateProfileStringA("Prismet", "lhaoutputpath", g_module.chosen, r->ini_file);
  }
  for (int id = int(kSelectTagged); id <= int(kSelectAll); ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
      r->selection = uint32_t(id);
      break;
    }
  GetDlgItemTextA(dialog, IDC_UNZIP_OPTIONS, g_options, kMaxOptions + 1);
  r->lzh_create_dirs = IsDlgButtonChecked(dialog, IDC_UNZIP_CREATE_DIRS) == BST_CHECKED;
  if (r->lzh_create_dirs) lstrcatA(g_options, "/x");
  WritePrivateProfileInt("Prismet", "LZcreatedirs", int(r->lzh_create_dirs), r->ini_file);
}

const UnzipDlgHooks kHooks = {OnInit, OnOk, false};

}  // namespace

extern "C" {

INT_PTR CALLBACK UnzipDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return UnzipDlgFrame(dialog, msg, wp, lp, kHooks);
}

int WINAPI OpenZipFile(ModuleRecord* r) {
  g_module.record = r;
  r->entry_count = 0;
  HandleFile f(r->archive);
  g_start = 0;
  if (IsExePath(r->archive)) {
    if (!f.ok()) return kModuleCannotOpen;
    g_start = FindLzhStart(f);
    if (g_start == 0) return kModuleNoLzhHeader;
  }
  if (!f.ok()) return kModuleCannotOpen;
  r->entry_count = CountLzhMembers(f, g_start);
  return kModuleOk;
}

int WINAPI ReadDirectory(ModuleRecord* r) {
  g_module.record = r;
  HandleFile f(r->archive);
  if (!f.ok()) return kModuleCannotOpen;
  std::vector<LzhMember> ms;
  int result = ListLzhMembers(f, g_start, r->entry_count, IsExePath(r->archive), &ms);
  ArchiveEntry* e = EntriesOf(r);
  if (!e && !ms.empty()) return kModuleCannotOpen;
  g_listed.clear();
  for (uint32_t i = 0; i < ms.size(); ++i) {
    const LzhMember& m = ms[i];
    std::string name = Shown(m.unicode_name, m.name), folder = Shown(m.unicode_folder, m.folder);
    g_listed.push_back({name, folder, {m.folder, m.name}});
    e[i].name = HeapText(name.c_str(), 5);
    // A folder gets its 260-byte buffer, as one read from an extended header always did.
    e[i].folder = HeapText(folder.c_str(), kPathField - folder.size());
    std::memset(e[i].method, 0, sizeof e[i].method);
    std::memcpy(e[i].method, m.method, 5);
    e[i].ratio = 0;
    e[i].date = m.dos_date;
    e[i].offset28 = m.dos_time;
    e[i].size = m.size;
    e[i].crc16 = m.crc;
    e[i].mark = kMarkListed;
    e[i].index = i;
  }
  return result;
}

int WINAPI ExtractIt(ModuleRecord* r, const char* folder) {
  g_module.record = r;
  SetCommand(r, "");
  // No member named would be every member to LHA; a name that is no literal one is refused.
  bool refused = false;
  std::string member = AloneArg(r, 0, &refused);
  if (member.empty()) {
    if (refused) ShowRefused(r);
    return 0;
  }
  return SetCommand(r, ExtractItCommand(r->archive, folder ? folder : "", member)) ? 1 : 0;
}

int WINAPI UnzipFiles(ModuleRecord* r) {
  g_module.record = r;
  r->created_folder = 0;
  char format[128] = "";
  LoadStringA(g_module.instance, kMsgRunningLha, format, sizeof format);
  std::snprintf(g_module.title, sizeof g_module.title, format, FileNamePart(r->archive).c_str());
  for (;;) {
    g_module.settings = false;
    g_module.chosen[0] = 0;
    g_options[0] = 0;
    INT_PTR done = DialogBoxParamA(g_module.instance, "UNZIPDLG", OwnerOf(r), UnzipDlgProc, 0);
    if (done != 1) return g_module.settings ? kUnzipSettings : kUnzipCancelled;
    SetCommand(r, "");
    std::string members;
    bool refused = false;
    if (r->selection == kSelectTagged) {
      ListFile written = AnyTagged(r) ? WriteTaggedListFile(r) : ListFile::kFailed;
      refused = written == ListFile::kRefused;
      if (written == ListFile::kWritten) members = ListFileArg(r->list_file);
    } else if (r->selection == kSelectHighlighted) {
      // No member named would be every member to LHA.
      members = AloneArg(r, r->highlighted, &refused);
    } else if (AllPlain(r)) {
      members = "*.*";
    } else {
      refused = true;
    }
    if (members.empty()) {
      if (refused) ShowRefused(r);
      return kUnzipCancelled;
    }
    if (!CheckChosenFolder(r, g_module.chosen, true)) continue;
    return SetCommand(r, ExtractCommand(g_options, r->archive, g_module.chosen, members)) ? kUnzipDone
                                                                                          : kUnzipCancelled;
  }
}

LRESULT WINAPI DeleteFiles(ModuleRecord* r, int tagged) {
  g_module.record = r;
  SetCommand(r, "");
  std::string members;
  bool refused = false;
  // Nothing is deleted but what was chosen: a name that would take other members too is refused.
  if (tagged > 0) {
    ListFile written = WriteTaggedListFile(r);
    refused = written == ListFile::kRefused;
    if (written == ListFile::kWritten) members = ListFileArg(r->list_file);
  } else {
    members = AloneArg(r, r->highlighted, &refused);
  }
  if (members.empty() || !SetCommand(r, DeleteCommand(r->archive, members))) {
    if (refused) ShowRefused(r);
    return -1;
  }
  return LRESULT(reinterpret_cast<uintptr_t>(r->command));
}

char* WINAPI BuildRezipCommand(ModuleRecord* r, const char* files) {
  g_module.record = r;
  SetCommand(r, RezipCommand(r->archive, files ? files : ""));
  return r->command;
}

INT_PTR CALLBACK MakeSFXDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  ModuleRecord* r = g_module.record;
  switch (msg) {
    case WM_INITDIALOG: {
      CenterWindow(dialog);
      std::string name = FileNamePart(r->archive);
      char format[64] = "", text[600];
      LoadStringA(g_module.instance, kMsgMakingSfx, format, sizeof format);
      std::snprintf(text, sizeof text, format, SfxProgramName(name).c_str(), name.c_str());
      SetDlgItemTextA(dialog, IDC_SFX_TEXT, text);
      SendDlgItemMessageA(dialog, IDC_SFX_FOLDER, EM_LIMITTEXT, 259, 0);
      std::string folder = DefaultOutputFolder("", r->archive);
      if (r->ini_folder) {
        char ini[MAX_PATH];
        GetPrivateProfileStringA("Prismet", "outputpath", folder.c_str(), ini, sizeof ini, r->ini_file);
        folder = ini;
      }
      SetDlgItemTextA(dialog, IDC_SFX_FOLDER, folder.c_str());
      SendDlgItemMessageA(dialog, IDC_SFX_FOLDER, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, IDC_SFX_FOLDER));
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          GetDlgItemTextA(dialog, IDC_SFX_FOLDER, g_sfx_folder, 260);
          EndDialog(dialog, 1);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        case IDC_SFX_BROWSE:
          GetDlgItemTextA(dialog, IDC_SFX_FOLDER, g_sfx_folder, 260);
          if (BrowseForFolder(dialog, g_sfx_folder)) SetDlgItemTextA(dialog, IDC_SFX_FOLDER, g_sfx_folder);
          return 1;
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
  }
  return 0;
}

int WINAPI MakeEXECommand(ModuleRecord* r) {
  g_module.record = r;
  for (;;) {
    g_sfx_folder[0] = 0;
    if (DialogBoxParamA(g_module.instance, "MakeSFXDialog", OwnerOf(r), MakeSFXDlgProc, 0) != 1) return 0;
    const bool bare_drive = lstrlenA(g_sfx_folder) == 2 && g_sfx_folder[1] == ':';
    if (g_sfx_folder[0] && !bare_drive) {
      if (PathExists(g_sfx_folder) && !IsFolder(g_sfx_folder)) {
        ShowStringMessage(OwnerOf(r), kMsgFileAsFolder, kMsgCaptionError, MB_ICONSTOP);
        continue;
      }
      if (!PathExists(g_sfx_folder)) {
        if (ShowStringMessage(OwnerOf(r), kMsgFolderMissing, kMsgCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
          continue;
        if (!CreateFolderPath(g_sfx_folder)) continue;
      }
    }
    if (!SetCommand(r, SfxCommand(r->archive))) return 0;
    // LHA.EXE puts the self-extractor into the current folder; a bare drive leaves it as it is.
    if (g_sfx_folder[0] && !bare_drive) SetCurrentDirectoryA(g_sfx_folder);
    return 1;
  }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module.instance = instance;
  return TRUE;
}

}  // extern "C"
