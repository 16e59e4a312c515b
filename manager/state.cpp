// state.cpp -- the definitions of the state every subsystem of the manager shares.
#include "manager/manager_state.h"

// Null until a block is allocated elsewhere; both helpers below test it, so they may be called
// before the settings exist.
HGLOBAL SettingsMem = nullptr;

// Returns null when there is no block or the lock fails, so the result must be tested. Each
// successful call needs a matching UnlockSettings, since GlobalLock counts its locks.
Settings* LockSettings() { return SettingsMem ? static_cast<Settings*>(GlobalLock(SettingsMem)) : nullptr; }
void UnlockSettings() {
  if (SettingsMem) GlobalUnlock(SettingsMem);
}

uint32_t SwitchFlags = 0;
uint16_t ConfirmFlags = 0;
int ViewArchiveProgress = 0, ShowToolbar = 0, ShowDriveBar = 0, PkzipIsOld = 0, PathStorageChoice = 410;
int ManagerMode = 1;
int ShortNamesView = 0;
LOGFONTA ListLogFont = {};
HFONT ListFont = nullptr;
TEXTMETRICA ListTextMetrics = {};
int ListLineHeight = 0, ListCharWidth = 0;
COLORREF ListTextColor = 0;
char HelpFilePath[MAX_PATH + 4] = "";
char WorkDirCopy[264] = "";

HGLOBAL WindowSlotsMem = nullptr;
ArchiveWindowSlot* WindowSlots = nullptr;

// Trusts a window's stored index only when the slot names the same window in ChildWindow. Extra
// window bytes start at zero, so a window whose index is not yet stored would otherwise be taken
// for the owner of slot 0.
ArchiveWindowSlot* SlotOf(HWND archive_window) {
  if (!WindowSlots || !archive_window || !IsWindow(archive_window)) return nullptr;
  LONG index = GetWindowLongA(archive_window, kLongSlotIndex);
  if (index < 0 || index >= kMaxWindows) return nullptr;
  ArchiveWindowSlot* slot = &WindowSlots[index];
  // The window's own creation reads its slot before CreateArchiveWindow marks it in use.
  return slot->ChildWindow == archive_window ? slot : nullptr;
}

HINSTANCE AppInstance = nullptr;
HWND FrameWindow = nullptr, MdiClientWindow = nullptr, ToolbarWindow = nullptr, DriveCombo = nullptr,
     DriveBarWindow = nullptr, StatusBarWindow = nullptr;
HWND StatusHelpPane = nullptr, StatusDirPane = nullptr, StatusModePane = nullptr, StatusArchivePane = nullptr;
HWND ActiveArchiveWindow = nullptr;
int ToolbarHeight = 0, FrameClientWidth = 0, FrameClientHeight = 0;
HMENU ManagerMenu = nullptr, ExpressMenu = nullptr;
HACCEL ManagerAccelerators = nullptr, ExpressAccelerators = nullptr, CurrentAccelerators = nullptr;
HCURSOR ArrowCursor = nullptr, WaitCursor = nullptr;
HICON ZipIcon = nullptr, ArjIcon = nullptr, NoArchiveIcon = nullptr;
HFONT DriveButtonFont = nullptr, DriveComboFont = nullptr;
HBITMAP FileBitmap = nullptr;
char StatusHelpText[128] = "";
uint32_t MenuHelpContext = 0;
// Read by OnCreate while the window is being made, so CreateArchiveWindow sets it before sending
// WM_MDICREATE.
int NewWindowKind = kListZip;
int DialogCancelled = 0;
int ConfirmAnswer = 0;
const char ProgramCaption[] = "Tamrik";

char TextBuf[2056];
char PathBuf[272], MessageBuf[272], FileNameBuf[272];
char ItemBuf[332];
char ArchiveArgument[272];
// Carries the archive path from CreateArchiveWindow to OnCreate; an empty text asks for a window
// without an archive.
char PendingArchivePath[264];
char SavedDirectory[264];
char ExpressDirBuf[264];
int SelectionIndexes[1022];
int DragMode = 347;
