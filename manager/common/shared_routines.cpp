// shared_routines.cpp -- message boxes, the busy cursor, centring, fonts, paths, histories,
// drop blocks, the accelerators and the list bitmaps of the manager.
#include "manager/common/shared_routines.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "manager/core/layout.h"
#include "manager/core/paths.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {
// Holds the helpers the manager's windows share: messages, cursors, paths, histories in the INI
// file, drop blocks and list bitmaps. Its main state is a busy count for the cursor and a hold on
// the current directory. Under a hold, FollowDirectory only records where to go, and the last
// ReleaseCurrentDirectory goes there if the user has moved meanwhile. A pin is a hold that also
// makes SetCurrentDir refuse.
int BusyCount = 0;
std::string ModulePathForTests;

// The directory hold: its depth, the pins under it, and the follow it keeps for its end;
// the active window and its directory when it began.
int HoldDepth = 0, PinDepth = 0;
// Begins as the process directory, so FollowedDirectory has an answer under a hold; FollowPending
// tells whether a move was really asked for.
std::string HeldFollow;
bool FollowPending = false;
HWND HoldWindow = nullptr;
std::string HoldWindowDirectory;

std::string ActiveWindowDirectory() {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  return slot ? std::string(slot->CurrentDirectory) : std::string();
}

std::string ProcessDirectory() {
  char now[MAX_PATH + 1] = "";
  const DWORD n = GetCurrentDirectoryA(sizeof now, now);
  // For a path that does not fit, the call returns the size it needs and not a length, so both
  // cases give an empty string.
  if (n == 0 || n >= sizeof now) return std::string();
  std::string d = now;
  // A root such as "C:\" has three characters and keeps its backslash; without it, "C:" would mean
  // the current directory of that drive.
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  return d;
}

bool IsDirectory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ProgramModulePath() {
  if (!ModulePathForTests.empty()) return ModulePathForTests.substr(0, 260);
  char path[MAX_PATH + 1] = "";
  // The buffer has one byte more than the call is told of, so even a cut path ends in a zero.
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

void SetProgramModulePathForTests(const char* path) { ModulePathForTests = path ? path : ""; }

std::string LoadStringText(UINT id, int max_chars) {
  // max_chars leaves out the terminator, hence the extra byte. A missing string gives an empty
  // result.
  std::vector<char> buf(max_chars + 1, 0);
  if (LoadStringA(AppInstance, id, buf.data(), max_chars + 1) <= 0) return std::string();
  return buf.data();
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  SetArrowCursor();
  // A caller that names no icon gets the exclamation mark.
  if ((flags & 0x70) == 0) flags |= MB_ICONEXCLAMATION;
  int r = MessageBoxA(owner, text, caption, flags | MB_TASKMODAL);
  ArrowCursorIfBusy();
  return r;
}

int MsgBoxId(HWND owner, UINT id) {
  std::string text = LoadStringText(id, 128);
  return ShowMessageBox(owner, text.c_str(), ProgramCaption, MB_ICONEXCLAMATION);
}

int MsgBoxIdText(HWND owner, UINT id, const char* extra, UINT flags) {
  std::string base;
  // An id of 0 means there is no stored text and the message is built from extra alone.
  if (id != 0) {
    char buf[201] = "";
    if (LoadStringA(AppInstance, id, buf, 200) <= 0) {
      ShowMessageBox(owner, "Cannot load string.", ProgramCaption, MB_ICONHAND | MB_SYSTEMMODAL);
      return 0;
    }
    base = buf;
  }
  std::string text = mgr::ComposeMessage(base, extra ? extra : "");
  return ShowMessageBox(owner, text.c_str(), ProgramCaption, flags);
}

int MsgBoxIdFormat(HWND owner, UINT id, const char* arg, UINT flags) {
  std::string format = LoadStringText(id, 255);
  if (format.empty()) return MsgBoxIdText(owner, id, nullptr, flags);
  std::string a = arg ? arg : "";
  // A long argument is cut to its first 100 characters plus "...", so 103 at most go into the
  // message.
  if (a.size() > 100) a = a.substr(0, 100) + "...";
  char text[1024];
  // The stored string serves as the format and gets one string argument, so it may hold one %s and
  // no other conversion. Output beyond 1023 characters is cut.
  std::snprintf(text, sizeof text, format.c_str(), a.c_str());
  return ShowMessageBox(owner, text, ProgramCaption, flags);
}

int SetArrowCursor() {
  SetCursor(ArrowCursor ? ArrowCursor : LoadCursor(nullptr, IDC_ARROW));
  return 1;
}

int ArrowCursorIfBusy() {
  if (BusyCount > 0) SetArrowCursor();
  return 1;
}

int BeginBusy() {
  // Only the outermost call changes the cursor; nested ones just raise the count.
  if (BusyCount == 0) SetCursor(WaitCursor ? WaitCursor : LoadCursor(nullptr, IDC_WAIT));
  return ++BusyCount;
}

int EndBusy() {
  // The arrow returns when the count is about to go from 1 to 0. A surplus EndBusy leaves the
  // count at 0.
  if (BusyCount == 1) SetArrowCursor();
  if (BusyCount > 0) --BusyCount;
  return BusyCount;
}

int BusyDepth() { return BusyCount; }

BOOL CenterOnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  mgr::Point p = mgr::CenterOnScreenPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                             r.right - r.left, r.bottom - r.top);
  return MoveWindow(window, p.x, p.y, r.right - r.left, r.bottom - r.top, TRUE);
}

HFONT MakeFont(const char* face, int height, int weight) {
  LOGFONTA lf = {};
  // As CreateFontIndirect reads it, a negative height is the character height and a positive one
  // the cell height.
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectA(&lf);
}

int DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return 0;
  // Both contexts need the same mapping mode, or BitBlt would scale the picture.
  SetMapMode(mem, GetMapMode(dc));
  HGDIOBJ old = SelectObject(mem, bitmap);
  BITMAP bm = {};
  GetObjectA(bitmap, sizeof bm, &bm);
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The bitmap must leave the context before it is deleted; while selected it could not be used in
  // another context or freed.
  SelectObject(mem, old);
  DeleteDC(mem);
  return 0;
}

int MakeProgramPath(char* out, const char* name) {
  std::string p = mgr::ProgramPathFrom(ProgramModulePath(), name);
  // out must have room for 260 characters, the terminator included; a longer path is cut.
  lstrcpynA(out, p.c_str(), 260);
  return 1;
}

int SetCurrentDir(const char* dir) {
  // 1 means the directory was not changed, because of a pin, a null name or a failed call. After a
  // change the result is 0.
  if (PinDepth > 0 || !dir || !SetCurrentDirectoryA(dir)) return 1;
  // Room for the longest directory the system keeps current; a failed read sets nothing.
  char now[MAX_PATH + 1] = "";
  const DWORD n = GetCurrentDirectoryA(sizeof now, now);
  // A share has no drive letter and so gets no per-drive entry.
  if (n == 0 || n >= sizeof now || now[1] != ':') return 0;
  // Windows keeps each drive's directory in a hidden variable: for "D:\Work", "=D:" is set to
  // "D:\Work", and "D:name" is then resolved there.
  char var[4] = {'=', now[0], ':', 0};
  SetEnvironmentVariableA(var, now);
  return 0;
}

int FollowDirectory(const char* dir) {
  if (HoldDepth == 0) return SetCurrentDir(dir);  // a pin holds too
  // The folder is checked when it is asked for, and a bad one leaves the earlier request in place.
  // Of several good requests the last wins.
  std::string full = ExistingDirectory(dir ? dir : "");
  if (full.empty()) return 1;
  HeldFollow = full;
  FollowPending = true;
  return 0;
}

void HoldCurrentDirectory() {
  // Only the outermost hold notes the starting state; a nested one must not replace what the final
  // release compares with.
  if (HoldDepth++ == 0) {
    HeldFollow = ProcessDirectory();
    FollowPending = false;
    HoldWindow = ActiveArchiveWindow;
    HoldWindowDirectory = ActiveWindowDirectory();
  }
}

void ReleaseCurrentDirectory() {
  // A release without a hold is ignored, and an inner one only lowers the depth.
  if (HoldDepth == 0 || --HoldDepth > 0) return;
  // The follow is made when the user moved meanwhile (another window active, or the active
  // one in another directory); a frame activated again by a closing dialog leaves the
  // directory where the operation put it back.
  const bool moved = ActiveArchiveWindow != HoldWindow ||
                     lstrcmpiA(ActiveWindowDirectory().c_str(), HoldWindowDirectory.c_str()) != 0;
  if (FollowPending && moved) SetCurrentDir(HeldFollow.c_str());
  FollowPending = false;
  HeldFollow.clear();
  HoldWindow = nullptr;
  HoldWindowDirectory.clear();
}

bool CurrentDirectoryHeld() { return HoldDepth > 0; }
bool CurrentDirectoryPinned() { return PinDepth > 0; }
DirectoryPin::DirectoryPin() {
  // Each pin takes a hold as well, so FollowDirectory records its request and does not reach the
  // refusal in SetCurrentDir.
  HoldCurrentDirectory();
  ++PinDepth;
}
DirectoryPin::~DirectoryPin() {
  // The pin count must fall first: the release may call SetCurrentDir, which does nothing while a
  // pin is counted.
  --PinDepth;
  ReleaseCurrentDirectory();
}

std::string FollowedDirectory() { return HoldDepth > 0 && !HeldFollow.empty() ? HeldFollow : ProcessDirectory(); }

std::string ExistingDirectory(const std::string& given) {
  // Only full paths, resolved as text: nothing relative is read against the current directory.
  const std::string d = mgr::NormalPath(given);
  if (d.empty() || d.size() > MAX_PATH) return std::string();
  return IsDirectory(d) ? d : std::string();
}

int GetShortPath(char* out, const char* path) {
  if (!out || !path) return 0;
  out[0] = 0;
  // Looks up one name for ShortPathOf. Only the first match is needed, so the search handle is
  // closed at once; no match gives nullopt.
  mgr::FindFirst find = [](const std::string& prefix) -> std::optional<mgr::FoundEntry> {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(prefix.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(h);
    return mgr::FoundEntry{fd.cFileName, fd.cAlternateFileName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
  };
  std::optional<std::string> s = mgr::ShortPathOf(path, find);
  // A result that would not fit in 260 characters with its terminator is refused, not cut, and out
  // stays empty.
  if (!s || s->size() >= 260) return 0;
  lstrcpynA(out, s->c_str(), 260);
  return 1;
}

int CreatePath(const char* path) {
  std::vector<std::string> steps = mgr::CreatePathSteps(path ? path : "");
  BOOL last = FALSE;
  // A failed step does not stop the loop, because CreateDirectoryA also fails on a folder that
  // exists. Only the last result counts, so a final folder that was already there gives 0.
  for (const std::string& s : steps) last = CreateDirectoryA(s.c_str(), nullptr);
  return last ? 1 : 0;
}

std::string ProfileIni::Get(const char* section, const char* key, const char* def, size_t max_chars) const {
  std::vector<char> buf(max_chars + 1, 0);
  GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
  return buf.data();
}

int ProfileIni::GetInt(const char* section, const char* key, int def) const {
  return static_cast<int>(GetPrivateProfileIntA(section, key, def, path_.c_str()));
}

std::string IniFilePath() {
  SettingsLock s;
  return s ? std::string(s->IniPath) : std::string();
}

int LoadHistory(const char* section, const char* prefix, HWND control, int count) {
  if (!section || !*section || !IsWindow(control)) return 0;
  char cls[15] = "";
  GetClassNameA(control, cls, sizeof cls);
  // Both list classes are sent the same LB_ messages; a control of another class is left
  // untouched.
  bool list = lstrcmpiA(cls, "TKLISTBOX") == 0 || lstrcmpiA(cls, "LISTBOX") == 0;
  bool combo = lstrcmpiA(cls, "COMBOBOX") == 0;
  if (!list && !combo) return 0;
  std::string ini = IniFilePath();
  std::vector<char> keys(32760, 0);
  // A null key asks for the names of all keys in the section, each ended by a zero, with one more
  // zero after the last.
  GetPrivateProfileStringA(section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), ini.c_str());
  char edit[261] = "";
  // Must be read before the reset, since CB_RESETCONTENT also clears the edit field.
  if (combo) GetWindowTextA(control, edit, sizeof edit);
  SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
    char value[261] = "";
    // The list takes every key of the section, whatever its prefix; prefix and count matter only
    // to the selection below.
    GetPrivateProfileStringA(section, k, "", value, sizeof value, ini.c_str());
    SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
  }
  if (combo) {
    std::vector<std::string> values;
    for (int n = 1; n <= count; ++n) {
      char key[80], value[261] = "";
      std::snprintf(key, sizeof key, "%s%d", prefix, n);
      GetPrivateProfileStringA(section, key, "", value, sizeof value, ini.c_str());
      // Missing entries are added as empty strings, so position n - 1 always belongs to number n.
      values.push_back(value);
    }
    std::string pick = mgr::HistorySelection(values);
    if (!pick.empty()) {
      SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(pick.c_str()));
    } else if (edit[0]) {
      // With nothing to select from the history, the text the user had in the field is put back as
      // an item and selected.
      LRESULT at = SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(edit));
      SendMessageA(control, CB_SETCURSEL, at, 0);
    }
  }
  return 1;
}

int SaveHistory(const char* section, const char* prefix, const char* value, int count, int keep_file) {
  if (!section || !*section) return 0;
  std::string ini = IniFilePath();
  std::string v = value ? value : "";
  DWORD attr = GetFileAttributesA(v.c_str());
  // Unless keep_file is set, the name of an existing file is stored as its folder: "C:\Docs\a.zip"
  // becomes "C:\Docs".
  if (!keep_file && attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    size_t slash = v.find_last_of('\\');
    if (slash != std::string::npos) v = v.substr(0, slash);
  }
  if (count < 1) return 1;
  // Shifts from the oldest slot down, so that no value is overwritten before it is copied. With
  // count 3, 2 goes to 3, then 1 to 2, and the new value takes 1.
  for (int n = count; n >= 2; --n) {
    char from[80], to[80], prev[257] = "";
    std::snprintf(from, sizeof from, "%s%d", prefix, n - 1);
    std::snprintf(to, sizeof to, "%s%d", prefix, n);
    GetPrivateProfileStringA(section, from, "", prev, sizeof prev, ini.c_str());
    if (prev[0]) WritePrivateProfileStringA(section, to, prev, ini.c_str());
  }
  char first[80];
  std::snprintf(first, sizeof first, "%s1", prefix);
  WritePrivateProfileStringA(section, first, v.c_str(), ini.c_str());
  return 1;
}

namespace {
HGLOBAL ToGlobal(const std::vector<uint8_t>& bytes, HGLOBAL reuse) {
  // A reallocated block may come back under another handle, so callers must use the returned one.
  // On failure the result is null and the old block still belongs to the caller.
  HGLOBAL h = reuse ? GlobalReAlloc(reuse, bytes.size(), GMEM_MOVEABLE | GMEM_ZEROINIT)
                    : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, bytes.size());
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}
}  // namespace

HGLOBAL NewDropFiles(POINT at, BOOL non_client, BOOL wide) {
  return ToGlobal(mgr::NewDropFiles(at.x, at.y, non_client != FALSE, wide != FALSE), nullptr);
}

HGLOBAL AddDropFile(HGLOBAL block, const char* name) {
  if (!block || !name) return nullptr;
  SIZE_T size = GlobalSize(block);
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
  if (!p) return nullptr;
  // The contents are copied out so that the block can be unlocked before ToGlobal resizes it; a
  // locked block cannot be moved.
  std::vector<uint8_t> bytes(p, p + size);
  GlobalUnlock(block);
  mgr::AddDropFile(&bytes, name);
  return ToGlobal(bytes, block);
}

std::string AbsolutePath(const std::string& name) {
  if (name.empty()) return name;
  DWORD n = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::string full(n, '\0');
  DWORD got = GetFullPathNameA(name.c_str(), n, &full[0], nullptr);
  // The first call returned a size with the terminator, this one a length without it. A value of n
  // or more means the path grew between the calls, and the name is returned unchanged.
  if (got == 0 || got >= n) return name;
  full.resize(got);
  return full;
}

std::string FullLongPath(const std::string& name) {
  std::string full = AbsolutePath(name);
  // Looked up, not imported: Windows 95 and NT 3.51 lack it (the full form serves there).
  using LongPathName = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  static const LongPathName long_path_name = reinterpret_cast<LongPathName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA")));
  if (!long_path_name) return full;
  char longer[MAX_PATH + 1] = "";
  DWORD n = long_path_name(full.c_str(), longer, sizeof longer);
  if (n > 0 && n < sizeof longer) return longer;
  // A file not made yet: its folder's long form and its own name.
  size_t slash = full.find_last_of('\\');
  if (slash == std::string::npos || slash < 2) return full;
  // The backslash is kept in the folder passed on, so that a root stays "C:\" and does not turn
  // into "C:".
  n = long_path_name(full.substr(0, slash + 1).c_str(), longer, sizeof longer);
  if (n == 0 || n >= sizeof longer) return full;
  std::string dir = longer;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  // The tail begins with the backslash removed above: "C:\PROGRA~1\new.zip" gives "C:\Program
  // Files" plus "\new.zip".
  return dir + full.substr(slash);
}

int AccelFilter(MSG* msg) {
  // The frame's own keys come before the MDI ones. A result of 1 means the message is used up and
  // must not be dispatched again.
  if (FrameWindow && CurrentAccelerators && TranslateAcceleratorA(FrameWindow, CurrentAccelerators, msg)) return 1;
  if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, msg)) return 1;
  return 0;
}

void ShowReadyHelp() {
  // When the text is already "Ready", the pane is not set again.
  if (lstrcmpiA(StatusHelpText, "Ready") == 0) return;
  LoadStringA(AppInstance, IDS_READY, StatusHelpText, sizeof StatusHelpText);
  if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
}

namespace {

// The bitmaps the lists draw with, loaded by the frame and freed with it.
const char* const kListBitmapNames[] = {"arjfile", "zipfile", "wavefile", "exefile", "textfile", "file",
                                        "avifile", "dir", "doubledots", "comment", "lbfd", "lbhd",
                                        "lbcdrom", "lbramdrive", "lbnetdrive", "lbnetdisabled"};
// Runs parallel to kListBitmapNames, one handle for each name at the same index.
HBITMAP ListBitmaps[sizeof kListBitmapNames / sizeof kListBitmapNames[0]];

}  // namespace

void LoadListBitmaps() {
  for (size_t i = 0; i < sizeof kListBitmapNames / sizeof kListBitmapNames[0]; ++i)
    ListBitmaps[i] = LoadBitmapA(AppInstance, kListBitmapNames[i]);
  // Index 5 is "file", so a change in the order of the names must be matched here.
  FileBitmap = ListBitmaps[5];
}

void FreeListBitmaps() {
  for (HBITMAP& b : ListBitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  // FileBitmap is a second reference to a handle in the table, freed by the loop above; it is only
  // cleared here.
  FileBitmap = nullptr;
}

HBITMAP ListBitmapNamed(const char* name) {
  // The match is case-sensitive. The table keeps ownership of the handle, so a caller must not
  // delete it.
  for (size_t i = 0; i < sizeof kListBitmapNames / sizeof kListBitmapNames[0]; ++i)
    if (lstrcmpA(kListBitmapNames[i], name) == 0) return ListBitmaps[i];
  return nullptr;
}
