// module_ui.cpp -- the routines every format module carries, over the KVCTL32 library.
#include "viewer/modules/common/module_ui.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "viewer/kvctl32.h"
#include "viewer/modules/common/module_paths.h"
#include "viewer/modules/common/module_res.h"
#include "shared/win32/file_calls.h"

namespace tk::viewer {

// Shared user interface and file plumbing for the format modules, tied together by this one state
// object. OutputFolderLoop sets the title and runs the dialog, whose procedure can pass its
// messages to UnzipDlgFrame; that leaves the folder in chosen and the settings flag for the loop
// to read, and CheckChosenFolder then accepts the folder or sends the user back. WriteBeside, with
// HandleSink, stores output through a temporary file, and HandleFile supplies bytes for reading.
// The instance and record must be set before the dialog routines run.
ModuleState g_module;

// The block is zero-filled, so an extra of at least 1 supplies the terminator. It comes from the
// process heap and is not released here; 0 means the allocation failed.
Ptr32 HeapText(const char* text, size_t extra) {
  size_t n = std::strlen(text);
  char* p = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n + extra));
  if (!p) return 0;
  std::memcpy(p, text, n);
  return static_cast<Ptr32>(reinterpret_cast<uintptr_t>(p));
}

int ShowStringMessage(HWND owner, UINT text_id, UINT caption_id, UINT style) {
  char caption[64] = "", text[256] = "";
  // LoadStringA counts the terminator in its size, hence the + 1; caption_max must stay at or
  // below 63 to fit the buffer.
  LoadStringA(g_module.instance, caption_id, caption, g_module.caption_max + 1);
  LoadStringA(g_module.instance, text_id, text, 250);
  return MsgBox(owner, text, caption, style);
}

void PaintPercentBar(HWND control, int percent) {
  RECT r;
  GetClientRect(control, &r);
  HDC dc = GetDC(control);
  const int width = r.right - r.left;
  RECT done = r, rest = r;
  // Both rectangles share this edge, so the blue and the white part meet without gap or overlap.
  done.right = r.left + PercentBarSplit(width, percent);
  rest.left = done.right;
  char text[16];
  wsprintfA(text, "%d%%", percent);
  SIZE ext;
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &ext);
  const int x = r.left + (width - ext.cx) / 2, y = r.top + 5;
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &done, blue);
  FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DeleteObject(blue);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // The text is drawn twice at the same spot, each time clipped to one part, so a digit lying
  // across the edge is white over the blue and blue over the white.
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &done, text, UINT(lstrlenA(text)), nullptr);
  SetTextColor(dc, RGB(0, 0, 225));
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &rest, text, UINT(lstrlenA(text)), nullptr);
  ReleaseDC(control, dc);
}

FILETIME UnixToFileTime(uint32_t t) {
  // FILETIME counts 100 ns steps from 1601, and 11644473600 is the number of seconds from there to
  // 1970. Time 0 thus becomes 116444736000000000; the sum is done in 64 bits because it does not
  // fit in 32.
  ULONGLONG v = (ULONGLONG(t) + 11644473600ull) * 10000000ull;
  FILETIME ft;
  ft.dwLowDateTime = DWORD(v);
  ft.dwHighDateTime = DWORD(v >> 32);
  return ft;
}

// The fill goes to a temporary file in the target's own folder, and the target is touched only
// once the fill and the close have succeeded. A failed extraction therefore leaves an existing
// file with its old contents.
BesideWrite WriteBeside(const std::string& target, const FILETIME* time,
                        const std::function<CopyResult(codec::OutputSink&)>& fill) {
  // Without any separator, npos + 1 wraps to 0 and the folder is empty, which the next step turns
  // into ".".
  const std::string folder = target.substr(0, target.find_last_of("\\/:") + 1);
  char temp[MAX_PATH];
  HANDLE out = INVALID_HANDLE_VALUE;
  if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "tk", 0, temp)) {
    // GetTempFileNameA has already created the file to reserve its name, so it is opened over
    // itself here and must be deleted if that fails.
    out = CreateFileA(temp, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) DeleteFileA(temp);
  }
  if (out == INVALID_HANDLE_VALUE) return BesideWrite::kCannotCreate;
  HandleSink sink(out);
  const CopyResult copied = fill(sink);
  BesideWrite result = copied == CopyResult::kDone         ? BesideWrite::kDone
                       : copied == CopyResult::kReadFailed ? BesideWrite::kReadFailed
                                                           : BesideWrite::kWriteFailed;
  // Set after the fill, since later writes would move the modification time again.
  if (time) SetFileTime(out, nullptr, time, time);
  // A close can still report a failed write, so it may turn a finished copy into a failure, but it
  // does not hide an earlier error.
  if (!CloseHandle(out) && result == BesideWrite::kDone) result = BesideWrite::kWriteFailed;
  if (result == BesideWrite::kDone) {
    // A read-only target would refuse to be replaced.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (tk::win32::MoveReplacing(temp, target.c_str(), MOVEFILE_WRITE_THROUGH) != 0) result = BesideWrite::kWriteFailed;
  }
  if (result != BesideWrite::kDone) DeleteFileA(temp);
  return result;
}

// Handles what is queued and returns without waiting. Window procedures run inside this call, so a
// caller in the middle of a job must expect its state to be changed by them.
int PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 1;
}

HandleFile::HandleFile(const char* path)
    : h_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HandleFile::~HandleFile() {
  if (ok()) CloseHandle(h_);
}

// Each call seeks first, so calls may come in any order, but they share one file position. A
// failed open or seek reads as 0 bytes.
size_t HandleFile::ReadAt(uint64_t offset, uint8_t* dst, size_t max) {
  if (!ok() || !tk::win32::SeekFile(h_, offset)) return 0;
  size_t total = 0;
  while (total < max) {
    DWORD got = 0;
    // Steps of at most 1 MiB keep the count within a DWORD whatever max is; a request for 2.5 MiB
    // takes three reads.
    DWORD want = max - total > 0x100000 ? 0x100000 : DWORD(max - total);
    if (!ReadFile(h_, dst + total, want, &got, nullptr) || got == 0) break;
    total += got;
  }
  return total;
}

// 0 stands for an empty file as well as for a failed open or query; ok() tells a failed open
// apart.
uint64_t HandleFile::Size() {
  uint64_t size = 0;
  if (!ok() || !tk::win32::FileSize(h_, &size)) return 0;
  return size;
}

bool HandleSink::Write(const uint8_t* data, size_t len) {
  DWORD put = 0;
  // A short write, as on a full disk, counts as failure even when the call itself succeeds.
  return WriteFile(h_, data, DWORD(len), &put, nullptr) && put == len;
}

bool AnsiNames::FromUnicode(const std::u16string& name, std::string* local) {
  if (name.empty()) return false;
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(name.data());
  const int n = int(name.size());
  // This first call only measures; the second fills a string of exactly that size.
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string text(size_t(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, n, &text[0], bytes, nullptr, nullptr);
  // A character the code page lacks comes back as another one (or "?"): such a name is not taken.
  std::wstring back(name.size() + 1, L'\0');
  // The spare unit lets a result one longer than the name show up as a length mismatch; a still
  // longer one makes the call return 0, which is refused too.
  int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, &back[0], int(back.size()));
  if (chars != n || back.compare(0, size_t(n), wide, size_t(n)) != 0) return false;
  *local = text;
  return true;
}

void ShowMemberRefusal(HINSTANCE instance, HWND owner, UINT format_id, UINT reason_id, UINT caption_id,
                       const std::string& member) {
  char format[128] = "", reason[200] = "", caption[64] = "", text[800];
  LoadStringA(instance, format_id, format, sizeof format);
  LoadStringA(instance, reason_id, reason, sizeof reason);
  // The format string must take two texts, the member and then the reason. With the member cut to
  // 400, the total is at most 127 + 400 + 199 = 726 characters, which fits the buffer.
  std::snprintf(text, sizeof text, format, member.substr(0, 400).c_str(), reason);
  LoadStringA(instance, caption_id, caption, sizeof caption);
  MsgBox(owner, text, caption, MB_ICONSTOP);
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Too long a path is refused before anything is created. After a later failure the levels already
// made stay on disk, and an empty path succeeds with nothing to do.
int CreateFolderPath(const char* path) {
  bool ok = std::strlen(path) < MAX_PATH;
  if (ok) {
    for (const std::string& level : FolderLevels(path)) {
      // Only folders are skipped; a file of that name makes the creation below fail and ends the
      // walk.
      if (IsFolder(level.c_str())) continue;
      if (!CreateDirectoryA(level.c_str(), nullptr)) {
        ok = false;
        break;
      }
    }
  }
  if (ok) return 1;
  HWND owner = g_module.record ? OwnerOf(g_module.record) : nullptr;
  ShowStringMessage(owner, IDS_CANNOT_CREATE_FOLDER, IDS_CAPTION_ERROR, MB_ICONSTOP);
  return 0;
}

// Uses the save-file chooser to pick a folder: the archive's name fills the file field, since the
// chooser needs a name to accept, and is cut off the result. chosen is both the starting folder
// and the answer, must hold MAX_PATH characters, and stays as it was on cancel.
int BrowseForFolder(HWND dialog, char* chosen) {
  char file[MAX_PATH], title[MAX_PATH];
  std::string name = g_module.record ? FileNamePart(g_module.record->archive) : std::string("x");
  lstrcpynA(file, name.c_str(), sizeof file);
  lstrcpynA(title, name.c_str(), sizeof title);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.hInstance = g_module.instance;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = chosen;
  ofn.lpstrTitle = "Lumbra for Win32";
  // Without OFN_EXPLORER, a hook and template give the old-style dialog, so the hook receives the
  // chooser's own window and can centre it.
  ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  ofn.lpfnHook = BrowseHookDlgProc;
  ofn.lpTemplateName = "DirSelect";
  if (!GetSaveFileNameA(&ofn)) return 0;
  lstrcpynA(chosen, CutBrowseResult(file).c_str(), MAX_PATH);
  return 1;
}

namespace {

// Clearing the handle makes a second call harmless.
void DeleteTitleFont() {
  if (g_module.title_font) DeleteObject(g_module.title_font);
  g_module.title_font = nullptr;
}

void InitFrame(HWND dialog, const UnzipDlgHooks& hooks) {
  ModuleRecord* r = g_module.record;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA lf;
  if (font && GetObjectA(font, sizeof lf, &lf)) {
    // A quarter larger with the sign kept: a height of -12 becomes -15.
    lf.lfHeight = lf.lfHeight * 10 / 8;
    lf.lfQuality = PROOF_QUALITY;
    g_module.title_font = CreateFontIndirectA(&lf);
    SendDlgItemMessageA(dialog, IDC_UNZIP_TITLE, WM_SETFONT, WPARAM(g_module.title_font), 0);
  }
  SetDlgItemTextA(dialog, IDC_UNZIP_TITLE, g_module.title);
  CenterWindow(dialog);
  // For gzip the record's folder is passed over: the archive's folder is the default, and the INI
  // value replaces it when ini_folder is set.
  std::string folder = DefaultOutputFolder(hooks.gzip ? "" : r->output_folder, r->archive);
  if (hooks.gzip && r->ini_folder) {
    char ini[MAX_PATH];
    GetPrivateProfileStringA("Prismet", "outputpath", folder.c_str(), ini, sizeof ini, r->ini_file);
    folder = ini;
  }
  HWND combo = GetDlgItem(dialog, IDC_UNZIP_FOLDER);
  SendMessageA(combo, CB_LIMITTEXT, 260, 0);
  // The INI file, history name and keys must be set before kComboLoad, which fills the list from
  // them; the folder text goes in last.
  SendMessageA(combo, kComboSetIni, WPARAM(r->ini_file), LPARAM("unzipdest"));
  SendMessageA(combo, kComboSetKeys, WPARAM("dir"), 10);
  SendMessageA(combo, kComboLoad, 0, 0);
  SendMessageA(combo, kComboSetText, WPARAM(folder.c_str()), 0);
  SetFocus(combo);
  if (hooks.gzip) CheckDlgButton(dialog, IDC_UNZIP_OVERWRITE, r->overwrite ? BST_CHECKED : BST_UNCHECKED);
  // Runs last, so a module's own setup can override what the frame has set.
  if (hooks.init) hooks.init(dialog);
}

}  // namespace

// Ends with 1 only for OK. Cancel and Settings both end with 0, and g_module.settings tells them
// apart afterwards.
INT_PTR UnzipDlgFrame(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, const UnzipDlgHooks& hooks) {
  switch (msg) {
    case WM_INITDIALOG:
      InitFrame(dialog, hooks);
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // Colour messages are among the few whose result a dialog procedure returns directly, so the
      // brush itself is the return value.
      return reinterpret_cast<INT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          GetDlgItemTextA(dialog, IDC_UNZIP_FOLDER, g_module.chosen, MAX_PATH - 1);
          // The hook runs before EndDialog, while the module can still read its controls, and
          // finds the folder already in chosen.
          if (hooks.ok) hooks.ok(dialog);
          DeleteTitleFont();
          g_module.settings = false;
          EndDialog(dialog, 1);
          return 1;
        case IDCANCEL: {
          HWND viewer = RecordWindow(g_module.record->viewer_window);
          // Cancelling a gzip extraction closes the viewer window as well; it may be gone already,
          // hence the IsWindow test.
          if (hooks.gzip && viewer && IsWindow(viewer)) SendMessageA(viewer, WM_SYSCOMMAND, SC_CLOSE, 0);
          DeleteTitleFont();
          g_module.settings = false;
          EndDialog(dialog, 0);
          return 1;
        }
        case IDC_UNZIP_BROWSE:
          // The text typed so far becomes the chooser's starting folder.
          GetDlgItemTextA(dialog, IDC_UNZIP_FOLDER, g_module.chosen, MAX_PATH - 1);
          if (BrowseForFolder(dialog, g_module.chosen)) SetDlgItemTextA(dialog, IDC_UNZIP_FOLDER, g_module.chosen);
          return 1;
        case IDC_UNZIP_SETTINGS:
          g_module.settings = true;
          DeleteTitleFont();
          EndDialog(dialog, 0);
          return 1;
        case IDC_UNZIP_HELP:
          WinHelpA(dialog, g_module.record->help_file, HELP_CONTEXT, 16);
          return 1;
        case IDC_UNZIP_OVERWRITE:
          // Stored at the click and not at OK, so the choice stays in the record even if the
          // dialog is cancelled.
          if (hooks.gzip)
            g_module.record->overwrite = IsDlgButtonChecked(dialog, IDC_UNZIP_OVERWRITE) == BST_CHECKED;
          return 1;
      }
      return 0;
  }
  return 0;
}

// Returns 1 to go on and 0 to show the dialog again. An empty folder passes unchecked, and a
// missing one is created only after the user agrees.
int CheckChosenFolder(ModuleRecord* r, char* folder, bool copy_created) {
  if (!folder[0]) return 1;
  if (!PathExists(folder)) {
    if (ShowStringMessage(OwnerOf(r), IDS_FOLDER_MISSING, IDS_CAPTION_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
    if (!CreateFolderPath(folder)) return 0;
    r->created_folder = 1;
    if (copy_created) lstrcpynA(r->output_folder, folder, kPathField);
    return 1;
  }
  if (r->folder_only && !IsFolder(folder)) {
    ShowStringMessage(OwnerOf(r), IDS_FILE_AS_FOLDER, IDS_CAPTION_ERROR, MB_ICONSTOP);
    return 0;
  }
  return 1;
}

// Returns -1 once a folder is accepted, a value outside UnzipFilesResult that tells the caller to
// go on with extraction.
int OutputFolderLoop(ModuleRecord* r, UINT title_id, DLGPROC proc, bool copy_created) {
  char format[128] = "";
  LoadStringA(g_module.instance, title_id, format, sizeof format);
  std::string name = FileNamePart(r->archive);
  // wsprintfA is given no buffer size, so the cut to 200 characters limits how long the title can
  // grow.
  wsprintfA(g_module.title, format, name.substr(0, 200).c_str());
  for (;;) {
    g_module.settings = false;
    g_module.chosen[0] = 0;
    INT_PTR done = DialogBoxParamA(g_module.instance, "UNZIPDLG", OwnerOf(r), proc, 0);
    // A dialog that could not be created returns -1 and so counts as cancelled.
    if (done != 1) return g_module.settings ? kUnzipSettings : kUnzipCancelled;
    if (CheckChosenFolder(r, g_module.chosen, copy_created)) return -1;
  }
}

}  // namespace tk::viewer

using namespace tk::viewer;

extern "C" UINT_PTR CALLBACK BrowseHookDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterWindow(dialog);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // A nonzero brush keeps the chooser from applying its own colours.
      return reinterpret_cast<UINT_PTR>(DoCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
  }
  // OK is left to the chooser itself, which fills the path and ends with 1.
  return 0;
}
