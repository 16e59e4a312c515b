// settings.cpp -- the settings file at start and at close: paths, the runner check, words and
// flags, menus, the list font, the registry, and the saved windows.
#include "manager/frame/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/dialogs/dialogs.h"
#include "manager/frame/drive_bar.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"

namespace {

// Reads the settings file into the settings block, global words, menus and font at start, and
// writes the open windows and the frame's placement back at close. LoadStartSettings has to come
// first, because it allocates the block and fills its paths. LoadWordsAndMenus then sets the flag
// words, and RegisterFileClass completes them with the path-storage choice and the
// SaveArchiveNames bit that ReopenSavedWindows tests. SaveOpenWindows writes the numbered sections
// that ReopenSavedWindows reads at the next start. Paths pass through fixed fields, where text
// longer than kPathField - 1 characters is cut.
void Copy(char* field, const std::string& value) { lstrcpynA(field, value.c_str(), kPathField); }

// A directory of that name does not count as a file, nor does a path whose attributes cannot be
// read.
bool FileExists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Turns the first letter into a drive index counted from A: "c:\x" gives 'C', then 2. An empty or
// null path has no drive and is reported as unknown.
UINT DriveTypeOf(const char* path) {
  if (!path || !path[0]) return DRIVE_UNKNOWN;
  char letter = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
  return GetDriveTypeByIndex(letter - 'A');
}

// True for drives whose content may be gone at the next start. Fixed and network drives do not
// count.
bool OnPassingDrive(const char* path) {
  UINT t = DriveTypeOf(path);
  return t == DRIVE_REMOVABLE || t == DRIVE_CDROM || t == DRIVE_RAMDISK;
}

bool SettingsAllocationFails = false;

}  // namespace

void SetSettingsAllocationFailsForTests(bool fails) { SettingsAllocationFails = fails; }

int LoadStartSettings(HWND frame) {
  SettingsMem = SettingsAllocationFails ? nullptr : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Settings));
  SettingsLock s;
  if (!s) {
    // A frame without its settings would stay hidden, never end, and take every hand-over.
    MsgBoxId(frame, IDS_NO_MEMORY);
    // Posted, not sent, so this function returns to its caller before the frame handles the close.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    return 0;
  }

  char path[260];
  MakeProgramPath(path, "ARJ.EXE");
  char windows[257] = "";
  GetWindowsDirectoryA(windows, 256);
  Copy(s->ProgramDir, mgr::ProgramDirFrom(path, windows));
  std::string program_dir = s->ProgramDir;
  Copy(s->IniPath, program_dir + "\\tk53intl.ini");

  MakeProgramPath(path, "tkkbdtrp.exe");
  char short_path[260];
  // The long path is the fallback when no short form can be had.
  Copy(s->RunnerPath, GetShortPath(short_path, path) ? short_path : path);

  ProfileIni ini(s->IniPath);
  Copy(s->VirusDetector, ini.Get("Utilities", "Virus Detector", "None", 259));
  Copy(s->ArcProgram, ini.Get("Utilities", "ARC", "None", 259));
  Copy(s->LzhProgram, ini.Get("Utilities", "LZH", "None", 259));

  // Order matters here: the working directory defaults to the program's directory, and the four
  // directories after it default to the working directory just settled.
  Copy(s->WorkingDirectory, mgr::DirectoryRule(ini.Get("Defaults", "Working Directory", program_dir.c_str(), 259), program_dir));
  SetCurrentDir(s->WorkingDirectory);
  std::string working = s->WorkingDirectory;
  Copy(s->Target, mgr::DirectoryRule(ini.Get("Defaults", "Target", working.c_str(), 259), program_dir));
  Copy(s->Source, mgr::DirectoryRule(ini.Get("Defaults", "Source", working.c_str(), 259), program_dir));
  Copy(s->ExpFileDir, mgr::DirectoryRule(ini.Get("Express File Dir", "ExpFileDir", working.c_str(), 259), program_dir));
  Copy(s->ExpArcDir, mgr::DirectoryRule(ini.Get("Express File Dir", "ExpArcDir", working.c_str(), 259), program_dir));
  Copy(s->WorkDir, program_dir + "\\TK5TEMP");

  if (GetFileAttributesA(s->RunnerPath) == INVALID_FILE_ATTRIBUTES) {
    std::string format = LoadStringText(IDS_RUNNER_MISSING, 255);
    char text[600];
    std::snprintf(text, sizeof text, format.c_str(), s->RunnerPath);
    ShowMessageBox(frame, text, ProgramCaption, MB_ICONSTOP);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    return 0;
  }

  // Reached only when the runner exists; after either failure above, HelpFilePath and WorkDirCopy
  // keep their old values.
  MakeProgramPath(HelpFilePath, "TK53.HLP");
  lstrcpynA(WorkDirCopy, s->WorkDir, sizeof WorkDirCopy);
  return 1;
}

// Empties the popup by deleting position 0 until nothing is left, since the remaining items move
// up each time. A null popup, as GetSubMenu returns for a position without a submenu, is ignored.
void BuildApplicationsMenu(HMENU popup) {
  if (!popup) return;
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  for (const mgr::MenuItemText& item : mgr::ApplicationItems(ProfileIni(IniFilePath())))
    AppendMenuA(popup, MF_STRING, item.id, item.text.c_str());
}

void BuildMacrosMenu(HMENU popup) {
  if (!popup) return;
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  for (const mgr::MenuItemText& item : mgr::MacroItems(ProfileIni(IniFilePath())))
    AppendMenuA(popup, MF_STRING, item.id, item.text.c_str());
}

// Must run while the frame still has its Manager menu, because ManagerMenu is taken from the frame
// here. It also sets SwitchFlags and ConfirmFlags anew, so it has to come before
// RegisterFileClass, which adds to both.
void LoadWordsAndMenus(HWND frame) {
  ProfileIni ini(IniFilePath());

  // The older PKZIP carries its copyright years at a fixed place.
  char pkzip[260];
  MakeProgramPath(pkzip, "PKZIP.EXE");
  HANDLE f = CreateFileA(pkzip, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    char years[10] = "";
    DWORD got = 0;
    if (SetFilePointer(f, 0x72A4, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) ReadFile(f, years, 9, &got, nullptr);
    CloseHandle(f);
    // A file too short to yield all nine bytes counts as not old. If PKZIP.EXE cannot be opened,
    // PkzipIsOld is left unchanged.
    PkzipIsOld = got == 9 && std::memcmp(years, "1989-1990", 9) == 0;
  }

  SwitchFlags = mgr::LoadSwitchWord(ini);
  mgr::ViewFlags view = mgr::LoadViewFlags(ini);
  ViewArchiveProgress = view.view_archive_progress;
  // The SaveArchiveNames bit is held back here; RegisterFileClass sets it from its own key.
  ConfirmFlags = static_cast<uint16_t>(mgr::LoadConfirmWord(ini) & ~mgr::kSaveArchiveNames);
  ShowToolbar = view.show_toolbar;
  ShowDriveBar = view.show_drive_bar;

  ManagerMenu = GetMenu(frame);
  CheckMenuItem(ManagerMenu, CMD_SHOW_TOOLBAR, ShowToolbar ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(ManagerMenu, CMD_SHOW_DRIVE_BAR, ShowDriveBar ? MF_CHECKED : MF_UNCHECKED);

  // Positions 7 and 4 hold while no archive window is maximized. A maximized one puts its system
  // menu in front, which is why SetProgramMode adds an offset of 1.
  BuildApplicationsMenu(GetSubMenu(ManagerMenu, 7));
  BuildMacrosMenu(GetSubMenu(ManagerMenu, 4));

  UINT zip_options = (SwitchFlags & mgr::kSwUsePkzip) ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(ManagerMenu, CMD_ZIP_OPTIONS, MF_BYCOMMAND | zip_options);
  if (ExpressMenu) EnableMenuItem(ExpressMenu, CMD_EXPRESS_ZIP_OPTIONS, MF_BYCOMMAND | zip_options);
  DrawMenuBar(frame);
}

void LoadListFontSettings(HWND frame) {
  HDC dc = GetDC(frame);
  mgr::FontSettings f =
      mgr::LoadListFont(ProfileIni(IniFilePath()), GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(dc, LOGPIXELSY));
  ListLogFont = LOGFONTA{};
  ListLogFont.lfHeight = f.height;
  ListLogFont.lfWeight = f.weight;
  ListLogFont.lfItalic = static_cast<BYTE>(f.italic);
  ListLogFont.lfUnderline = static_cast<BYTE>(f.underline);
  ListLogFont.lfStrikeOut = static_cast<BYTE>(f.strike_out);
  ListLogFont.lfCharSet = static_cast<BYTE>(f.char_set);
  ListLogFont.lfOutPrecision = static_cast<BYTE>(f.out_precision);
  ListLogFont.lfClipPrecision = static_cast<BYTE>(f.clip_precision);
  ListLogFont.lfQuality = static_cast<BYTE>(f.quality);
  ListLogFont.lfPitchAndFamily = static_cast<BYTE>(f.pitch_and_family);
  lstrcpynA(ListLogFont.lfFaceName, f.face.c_str(), LF_FACESIZE);
  ListTextColor = f.text_color;

  ListFont = CreateFontIndirectA(&ListLogFont);
  // If the font could not be made, the system font is measured instead, so the character width and
  // line height are still set, while ListFont stays null.
  HGDIOBJ old = SelectObject(dc, ListFont ? ListFont : GetStockObject(SYSTEM_FONT));
  GetTextMetricsA(dc, &ListTextMetrics);
  ListCharWidth = ListTextMetrics.tmAveCharWidth;
  // The distance from one line to the next: a height of 13 with an external leading of 2 gives 15.
  ListLineHeight = ListTextMetrics.tmHeight + ListTextMetrics.tmExternalLeading;
  // The old font goes back before the device context is released, so ListFont is not left selected
  // in it.
  SelectObject(dc, old);
  ReleaseDC(frame, dc);
}

void RegisterFileClass() {
  std::string module = ProgramModulePath();
  std::string command = mgr::OpenCommandFor(module.substr(0, 260));
  struct {
    const char* key;
    std::string value;
  } entries[] = {{"Tamrik", "Tamrik"}, {"Tamrik\\shell\\open\\command", command}, {".ARJ", "Tamrik"}, {".ZIP", "Tamrik"}};
  for (const auto& e : entries) {
    HKEY key;
    // A key that cannot be created is skipped, and the others are still tried.
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, e.key, &key) != ERROR_SUCCESS) continue;
    // The null name writes the key's default value; the size counts the terminating zero, as
    // REG_SZ requires.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(e.value.c_str()),
                   static_cast<DWORD>(e.value.size() + 1));
    RegCloseKey(key);
  }

  ProfileIni ini(IniFilePath());
  // Takes the address of SwitchFlags, so the word must already be loaded.
  PathStorageChoice = mgr::ApplyStorePathnames(ini, &SwitchFlags);
  LoadAssociations();
  if (mgr::IsOn(ini.Get("switches", "SaveArchiveNames", "Off", 14))) ConfirmFlags |= mgr::kSaveArchiveNames;
}

void ReopenSavedWindows() {
  HWND activate = nullptr;
  bool zoomed = false;
  if (ConfirmFlags & mgr::kSaveArchiveNames) {
    // Nothing in this function shows the client area again. SetProgramMode does so when it enters
    // Manager mode and finds the client's visible style off.
    ShowWindow(MdiClientWindow, SW_HIDE);
    ProfileIni ini(IniFilePath());
    for (int n = 1; n <= kMaxWindows; ++n) {
      std::optional<mgr::SavedWindow> w = mgr::ReadSavedWindow(ini, n);
      // A missing section is passed over and does not end the loop, so windows with higher numbers
      // are still read.
      if (!w) continue;
      NewWindowKind = w->kind;
      // A window whose archive no longer exists is not reopened; one saved without an archive is.
      if (!w->archive.empty() && !FileExists(w->archive.c_str())) continue;
      DWORD style = 0;
      if (w->show == mgr::SavedWindow::Show::kIconic) style = WS_MINIMIZE;
      if (w->show == mgr::SavedWindow::Show::kZoomed) {
        style = WS_MAXIMIZE;
        // One maximized window is enough: the flag later decides how the activated window is
        // brought up, whichever window set it.
        zoomed = true;
      }
      char archive[kPathField];
      lstrcpynA(archive, w->archive.c_str(), sizeof archive);
      // Each in its own saved folder; the process follows the one that is activated.
      StartNextWindowIn(w->directory);
      HWND child = CreateArchiveWindow(archive, w->kind, w->dir_mask.c_str(), w->archive_mask.c_str(), style, w->x, w->y,
                                       w->width, w->height, w->splitter);
      // Both null and -1 mean that no window was made.
      if (child && child != reinterpret_cast<HWND>(-1)) {
        if (w->active) activate = child;
        if (ArchiveWindowSlot* slot = SlotOf(child)) slot->SplitterX = w->splitter;
      }
    }
  }
  SendMessageA(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
  // WM_MDIMAXIMIZE activates the window as well, so one message is enough in either case.
  if (activate) SendMessageA(MdiClientWindow, zoomed ? WM_MDIMAXIMIZE : WM_MDIACTIVATE, reinterpret_cast<WPARAM>(activate), 0);
}

void SaveOpenWindows() {
  std::string ini = IniFilePath();
  if (!WindowSlots || ini.empty()) return;
  BOOL active_zoomed = ActiveArchiveWindow && IsZoomed(ActiveArchiveWindow);
  for (int n = 1; n <= kMaxWindows; ++n) {
    char section[16];
    std::snprintf(section, sizeof section, "Window%d", n);
    // A null key name deletes the whole section. Without this, closing with two windows after an
    // earlier close with five would bring back the old third to fifth.
    WritePrivateProfileStringA(section, nullptr, nullptr, ini.c_str());
  }
  int next = 1;
  for (int i = 0; i < kMaxWindows; ++i) {
    const ArchiveWindowSlot& slot = WindowSlots[i];
    if (!slot.InUse) continue;
    // A window is left out if either its directory or its archive is on such a drive.
    if (OnPassingDrive(slot.CurrentDirectory) || (slot.ArchivePath[0] && OnPassingDrive(slot.ArchivePath))) continue;
    char section[16];
    // The number advances only for windows that are written, so sections have no gaps: with slots
    // 0, 2 and 3 in use and slot 2 left out, slots 0 and 3 become Window1 and Window2.
    std::snprintf(section, sizeof section, "Window%d", next++);
    WritePrivateProfileStringA(section, "Directory", slot.CurrentDirectory, ini.c_str());
    WritePrivateProfileStringA(section, "Archive", slot.ArchivePath[0] ? slot.ArchivePath : mgr::kEmptyArchive, ini.c_str());
    mgr::SavedWindow::Show show = IsIconic(slot.ChildWindow)  ? mgr::SavedWindow::Show::kIconic
                                  : IsZoomed(slot.ChildWindow) ? mgr::SavedWindow::Show::kZoomed
                                                               : mgr::SavedWindow::Show::kRestored;
    WritePrivateProfileStringA(section, "MinMax", mgr::MinMaxText(show), ini.c_str());
    // The slot's restored rectangle is saved, not the present one, so a minimized or maximized
    // window keeps its normal size and place.
    std::string coords = mgr::FormatCoords(slot.RestoredX, slot.RestoredY, slot.RestoredWidth, slot.RestoredHeight, slot.SplitterX);
    WritePrivateProfileStringA(section, "Coords", coords.c_str(), ini.c_str());
    WritePrivateProfileStringA(section, "DirMask", slot.DirMask, ini.c_str());
    WritePrivateProfileStringA(section, "ArchiveMask", slot.ArchiveMask, ini.c_str());
    if (slot.ChildWindow == ActiveArchiveWindow) {
      WritePrivateProfileStringA(section, "ActiveWindow", "True", ini.c_str());
      // Replaces the MinMax value written above with the state taken before the loop began.
      if (active_zoomed) WritePrivateProfileStringA(section, "MinMax", "Zoomed", ini.c_str());
    }
  }
}

void SaveFrameCoordinates(HWND frame) {
  std::string ini = IniFilePath();
  if (ini.empty()) return;
  mgr::WinStatus status = mgr::WinStatus::kNormal;
  if (IsIconic(frame)) status = mgr::WinStatus::kMinimized;
  else if (IsZoomed(frame)) status = mgr::WinStatus::kMaximized;
  WritePrivateProfileStringA("Coordinates", "WinStatus", mgr::WinStatusText(status), ini.c_str());
  // The state is already recorded, so the frame can be restored here to make GetWindowRect return
  // its normal rectangle and not the minimized or maximized one.
  if (status != mgr::WinStatus::kNormal) ShowWindow(frame, SW_RESTORE);
  RECT r;
  GetWindowRect(frame, &r);
  const struct {
    const char* key;
    // Width and height are differences of edges: left 100 and right 740 give w = 640.
    long value;
  } keys[] = {{"x", r.left}, {"y", r.top}, {"w", r.right - r.left}, {"h", r.bottom - r.top}};
  for (const auto& k : keys) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", k.value);
    WritePrivateProfileStringA("Coordinates", k.key, text, ini.c_str());
  }
}

void FreeSettings() {
  if (SettingsMem) GlobalFree(SettingsMem);
  // Cleared so that a second call does nothing.
  SettingsMem = nullptr;
}
