// manager_state.h -- the state TK53INTL's subsystems share: the settings block, the switch and
// confirmation words, the window slots, the mode and view flags, the shared handles and the
// scratch buffers. Declared once here; defined in state.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

#include "manager/core/settings_rules.h"

// ---- Sizes fixed by the settings file, the slots and the scratch buffers.
constexpr int kPathField = 262;     // every path field of Settings and of a slot
constexpr int kMaxWindows = 32;     // archive windows open at once
constexpr int kDriveDirBlock = 150; // one remembered directory per drive

// ---- The settings block: one movable, zero-filled block (SettingsMem), locked by each user.
struct Settings {
  char VirusDetector[kPathField];
  char ArcProgram[kPathField];
  char LzhProgram[kPathField];
  char RunnerPath[kPathField];
  char IniPath[kPathField];
  char WorkingDirectory[kPathField];
  char WorkDir[kPathField];
  char ProgramDir[kPathField];
  char Target[kPathField];
  char Source[kPathField];
  char ExpArcDir[kPathField];
  char ExpFileDir[kPathField];
  char ExpressNewArchivePath[kPathField];
};
extern HGLOBAL SettingsMem;
Settings* LockSettings();  // nullptr before start-up allocated the block
void UnlockSettings();
// Locks the block for one scope.
class SettingsLock {
 public:
  SettingsLock() : s_(LockSettings()) {}
  ~SettingsLock() {
    if (s_) UnlockSettings();
  }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;
  Settings* operator->() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  Settings* s_;
};

// ---- Words and flags loaded at start (bits in manager/core/settings_rules.h).
extern uint32_t SwitchFlags;
extern uint16_t ConfirmFlags;
extern int ViewArchiveProgress, ShowToolbar, ShowDriveBar, PkzipIsOld, PathStorageChoice;
extern int ManagerMode;     // 1 Manager, 0 Express
extern int ShortNamesView;  // 1 short names, 0 long names
extern LOGFONTA ListLogFont;
extern HFONT ListFont;
extern TEXTMETRICA ListTextMetrics;
extern int ListLineHeight, ListCharWidth;
extern COLORREF ListTextColor;
extern char HelpFilePath[MAX_PATH + 4];
extern char WorkDirCopy[264];

// ---- List kinds.
enum ListKindValue : int { kListDirectory = 1, kListZip = 2, kListArj = 3 };

// ---- One archive window's record; WindowSlots points at 32 of them in one movable block.
struct ArchiveWindowSlot {
  uint16_t InUse;
  int32_t SelectAllToggle;
  HWND ChildWindow;
  HWND LastFocusedList;
  HWND ArchiveList;
  HWND DirectoryList;
  HWND SplitterWindow;
  HWND ArchiveHeader;
  HWND DirectoryHeader;
  WNDPROC ArchiveListProc;
  char CurrentDirectory[kPathField];
  char ArchivePath[kPathField];
  char DirMask[kPathField];
  char ArchiveMask[kPathField];
  int32_t DirEntryCount;
  int32_t DirByteTotal;
  int32_t SplitterX;
  int32_t RestoredX, RestoredY, RestoredWidth, RestoredHeight;
  HGLOBAL DriveDirectories[32];
  int32_t DirColumns[6];
  int32_t ArjColumns[6];
  int32_t ZipColumns[6];
};
extern HGLOBAL WindowSlotsMem;
extern ArchiveWindowSlot* WindowSlots;  // locked for the whole run; null before the frame exists

// The archive window's window data (ArchiveWindowLongs), as byte offsets for Get/SetWindowLong.
enum ArchiveWindowLong : int {
  kLongListKind = 0,
  kLongPathBlock = 4,
  kLongArchiveFileSize = 8,
  kLongTotalUncompressed = 12,
  kLongMemberCount = 16,
  kLongTotalCompressed = 20,
  kLongSlotIndex = 24,
  kLongHasEncrypted = 28,
};
constexpr int kArchiveWindowExtra = 40;
// To the drive bar: select a drive; wParam a drive letter (bar) or 0/1 (button). 0x480.
constexpr UINT kSelectDriveMessage = WM_USER + 128;
// The slot of an archive window, or nullptr for any other window.
ArchiveWindowSlot* SlotOf(HWND archive_window);

// ---- Shared handles.
extern HINSTANCE AppInstance;
extern HWND FrameWindow, MdiClientWindow, ToolbarWindow, DriveCombo, DriveBarWindow, StatusBarWindow;
extern HWND StatusHelpPane, StatusDirPane, StatusModePane, StatusArchivePane;
extern HWND ActiveArchiveWindow;
extern int ToolbarHeight, FrameClientWidth, FrameClientHeight;
extern HMENU ManagerMenu, ExpressMenu;
extern HACCEL ManagerAccelerators, ExpressAccelerators, CurrentAccelerators;
extern HCURSOR ArrowCursor, WaitCursor;
extern HICON ZipIcon, ArjIcon, NoArchiveIcon;
extern HFONT DriveButtonFont, DriveComboFont;
extern HBITMAP FileBitmap;
extern char StatusHelpText[128];
// The WinHelp context of the last menu item the help pane described.
extern uint32_t MenuHelpContext;
extern int NewWindowKind;
extern int DialogCancelled;
extern int ConfirmAnswer;  // 380 Yes, 381 Yes to All, 382 No, 0 Cancel
extern const char ProgramCaption[];  // "Tamrik"

// ---- Scratch buffers: each holds a value only until the next routine that uses it.
extern char TextBuf[2056];
extern char PathBuf[272], MessageBuf[272], FileNameBuf[272];
extern char ItemBuf[332];
extern char ArchiveArgument[272];
extern char PendingArchivePath[264];
extern char SavedDirectory[264];
extern char ExpressDirBuf[264];
extern int SelectionIndexes[1022];

// Set when the user cancels a print job or a copy; each resets it when its dialog opens.
extern int AbortRequested;

// The kind of the drag in progress (DragMode): 347 add or copy, 348 move, 175 delete.
extern int DragMode;
