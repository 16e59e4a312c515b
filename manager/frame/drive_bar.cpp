// drive_bar.cpp -- the drive bar under the toolbar: one button per drive with the bitmap of
// its kind and its letter, the drive change it makes for the active archive window, keyboard
// movement between the buttons, and the drive combo box that does the same from its list.
#include "manager/frame/drive_bar.h"

#include <winnetwk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/frame/core/frame_rules.h"
#include "manager/frame/status_bar.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/file_panel.h"

HWND DriveButtons[26] = {};
int DriveButtonCount = 0;

namespace {

// The array owns these handles from LoadDriveBitmaps until FreeDriveBitmaps.
HBITMAP DriveBitmaps[6] = {};  // by DriveKind
UINT (*DriveTypeProbe)(int) = nullptr;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char LetterOf(HWND button) { return static_cast<char>(GetWindowLongA(button, kButtonLetter)); }

int IndexOfLetter(char letter) {
  letter = Upper(letter);
  // Buttons are stored without gaps from 0, and their letters are stored in upper case, so raising
  // the argument is enough for a match.
  for (int i = 0; i < DriveButtonCount && i < 26; ++i)
    if (DriveButtons[i] && LetterOf(DriveButtons[i]) == letter) return i;
  return -1;
}

// The bar keeps its selected button in its own window data at offset 0, so its window class must
// reserve extra bytes there. A handle fits in a LONG because Windows window handles have 32
// significant bits.
HWND SelectedButton(HWND bar) { return reinterpret_cast<HWND>(GetWindowLongA(bar, 0)); }

// Moves the mark and nothing else: no directory changes here. The old button is told first so that
// it redraws its outline in the face colour before the new one is highlighted; a null button just
// clears the mark.
void Select(HWND bar, HWND button) {
  HWND old = SelectedButton(bar);
  if (old && IsWindow(old)) SendMessageA(old, kSelectDriveMessage, 0, 0);
  SetWindowLongA(bar, 0, static_cast<LONG>(reinterpret_cast<LONG_PTR>(button)));
  if (button) SendMessageA(button, kSelectDriveMessage, 1, 0);
}

// Expects an upper-case letter, since the drive index is its distance from 'A'. The connection is
// queried just for remote drives and the label just for RAM disks, as DriveKindFor uses them in no
// other case.
int DriveKindOf(char letter) {
  UINT type = GetDriveTypeByIndex(letter - 'A');
  long net_error = 0;
  std::string label;
  if (type == DRIVE_REMOTE) {
    char name[3] = {letter, ':', 0};
    char remote[MAX_PATH];
    DWORD size = sizeof remote;
    net_error = static_cast<long>(WNetGetConnectionA(name, remote, &size));
  } else if (type == DRIVE_RAMDISK) {
    char root[4] = {letter, ':', '\\', 0};
    char volume[262] = "";
    // If the call fails, the label stays empty and the drive is shown as a hard disk.
    GetVolumeInformationA(root, volume, 261, nullptr, nullptr, nullptr, nullptr, 0);
    label = volume;
  }
  return mgr::DriveKindFor(static_cast<int>(type), letter, net_error, label);
}

// The directory a change to the drive enters: the one the active window remembers, the
// process's last one on that drive, or the drive's own current directory.
std::string TargetDirectory(char letter) {
  letter = Upper(letter);
  char dir[MAX_PATH + 1] = "";
  if (ActiveArchiveWindow && GetDriveDir(ActiveArchiveWindow, letter, dir) && dir[0]) return dir;
  // Windows keeps a process's last directory on a drive in a hidden variable named like "=C:".
  char var[4] = {'=', letter, ':', 0};
  DWORD n = GetEnvironmentVariableA(var, dir, sizeof dir);
  // A result as large as the buffer or larger is the size needed, not a length, and the buffer
  // then holds no usable path.
  if (n && n < sizeof dir) return dir;
  // A bare "C:" without a backslash means the current directory of that drive, not its root.
  return std::string(1, letter) + ":";
}

void SelectComboDrive(char letter) {
  if (!DriveCombo) return;
  char text[6];
  std::snprintf(text, sizeof text, "[-%c-]", Upper(letter));
  // The five characters of "[-C-]" and the terminator fill the buffer exactly. Starting at -1
  // searches the list from its first entry, and the match is by prefix, ignoring case.
  SendMessageA(DriveCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

// The drive's directory as a full, existing path ("" when the drive is not there or the
// directory has gone), found without entering it.
std::string EnterableDirectory(char letter) {
  std::string dir = ExistingDirectory(TargetDirectory(letter));
  // The result is copied into a kPathField buffer, so a path without room for its terminator is
  // refused here instead of being cut short later.
  return dir.size() < static_cast<size_t>(kPathField) ? dir : std::string();
}

// Carries out a drive command: the id becomes a letter, the letter a button, and the button's
// drive a directory. The window's slot, its remembered drive directory and FollowDirectory then
// receive that same path, so they agree on where the window is.
void ChangeDrive(HWND bar, int id, LPARAM sender) {
  int index = IndexOfLetter(static_cast<char>('A' + (id - CMD_DRIVE_A)));
  if (index < 0) return;
  HWND button = DriveButtons[index];
  char letter = LetterOf(button);
  // Checked before anything changes: a drive that cannot be entered leaves the bar, the
  // window and the process where they were. A directory of any length a path may have is
  // taken whole.
  std::string now = EnterableDirectory(letter);
  if (now.empty()) return;
  Select(bar, button);
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  // Without an active archive window the bar's mark still moves, but there is no directory to
  // change.
  if (!slot) return;
  lstrcpynA(slot->CurrentDirectory, now.c_str(), kPathField);
  SetDriveDir(ActiveArchiveWindow, now.c_str());
  FollowDirectory(now.c_str());
  // The buttons pass their own handle as sender; a command that arrives without one leaves the
  // list as it is.
  if (sender) RefreshDirList(slot);
  InvalidateRect(ActiveArchiveWindow, nullptr, TRUE);
  UpdateWindow(ActiveArchiveWindow);
  SelectComboDrive(letter);
}

void MoveFocus(int vkey, char letter) {
  int index = IndexOfLetter(letter);
  if (index < 0) return;
  // A key other than VK_RIGHT counts as Left.
  int to = mgr::NextDriveFocus(index, DriveButtonCount, vkey == VK_RIGHT);
  if (to != index && DriveButtons[to]) SetFocus(DriveButtons[to]);
}

// Builds the bar's buttons from a temporary list box that Windows fills with the drives. It resets
// the button array without destroying windows, so it suits a new bar, as in WM_CREATE.
void ScanDrives(HWND bar) {
  DriveButtonCount = 0;
  std::memset(DriveButtons, 0, sizeof DriveButtons);
  // The list box is a hidden child; LBS_SORT puts the drives, and with them the buttons, in letter
  // order.
  HWND list = CreateWindowExA(0, "listbox", "", WS_CHILD | LBS_SORT, 0, 0, 10, 10, bar,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1)), AppInstance, nullptr);
  if (!list) return;
  UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // DDL_EXCLUSIVE leaves ordinary files out, so the entries are drives in the form "[-c-]", with
  // the letter at index 2.
  SendMessageA(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  SetErrorMode(mode);
  int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && DriveButtonCount < 26; ++i) {
    char entry[32] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof entry)) continue;
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry));
    if (std::strlen(entry) < 3) continue;
    char letter = Upper(entry[2]);
    char text[2] = {letter, 0};
    // The position is used for the id and the x offset, and the count grows only after the window
    // exists. A failed creation therefore leaves no gap: the third button created sits at x = 90,
    // 40 wide with 5 pixels to the next.
    int at = DriveButtonCount;
    HWND button = CreateWindowExA(0, "tkbutton", text, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 45 * at, 2, 40, 42, bar,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DRIVE_BUTTON_FIRST + at)), AppInstance,
                                  nullptr);
    if (!button) continue;
    // The button's data are LONGs at offsets 0, 4, 8 and 12, so its window class must reserve at
    // least 16 extra bytes.
    SetWindowLongA(button, kButtonLetter, letter);
    SetWindowLongA(button, kButtonKind, DriveKindOf(letter));
    DriveButtons[DriveButtonCount++] = button;
  }
  DestroyWindow(list);
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  // A current directory on a network share starts with a backslash, matches no button and leaves
  // the bar without a selection.
  int at = IndexOfLetter(cwd[0]);
  if (at >= 0) Select(bar, DriveButtons[at]);
}

void DrawOutline(HWND button, HDC dc, bool selected) {
  RECT r;
  GetClientRect(button, &r);
  // An unselected button is outlined in the face colour, which paints over an earlier highlight.
  // The hollow brush leaves the picture inside untouched.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Inset by one pixel so that it does not overlap the focus rectangle on the client edge, which
  // is drawn by inversion.
  Rectangle(dc, 1, 1, r.right - 1, r.bottom - 1);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  // The pen has to be out of the device context before it can be deleted.
  DeleteObject(pen);
}

void PaintButton(HWND button) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(button, &ps);
  int kind = static_cast<int>(GetWindowLongA(button, kButtonKind));
  HBITMAP bitmap = kind >= 0 && kind < 6 ? DriveBitmaps[kind] : nullptr;
  if (!bitmap) bitmap = DriveBitmaps[mgr::kDriveHard];
  // Selected before the text is measured, since both the picture's space and the letter's place
  // depend on this font.
  HGDIOBJ old_font = DriveButtonFont ? SelectObject(dc, DriveButtonFont) : nullptr;
  RECT client;
  GetClientRect(button, &client);
  if (GetFocus() == button) DrawFocusRect(dc, &client);
  SIZE w = {};
  GetTextExtentPoint32A(dc, "w", 1, &w);
  RECT picture = client;
  // The width of "w" stands for whichever letter is shown, so the pictures line up from button to
  // button. With a 40-pixel button and a "w" of 8, the picture area ends at 26 and the letter
  // starts at 30.
  picture.right -= w.cx + 6;
  BITMAP bm = {};
  if (bitmap && GetObjectA(bitmap, sizeof bm, &bm))
    DrawBitmap(dc, bitmap, (picture.right - bm.bmWidth) / 2 + 3, (client.bottom - bm.bmHeight) / 2);
  char letter[2] = {LetterOf(button), 0};
  SIZE size = {};
  GetTextExtentPoint32A(dc, letter, 1, &size);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  TextOutA(dc, picture.right + 4, (client.bottom - size.cy) / 2, letter, 1);
  if (ActiveArchiveWindow) DrawOutline(button, dc, GetWindowLongA(button, kButtonSelected) != 0);
  if (old_font) SelectObject(dc, old_font);
  EndPaint(button, &ps);
}

// Opens a new archive window that is to start on this drive, then sends the same command as a
// click. The start directory must be set before the window is opened, and the command comes last
// because ChangeDrive works on whichever window is active by then.
void EnterDrive(HWND button) {
  char letter = LetterOf(button);
  StartNextWindowIn(EnterableDirectory(letter));
  char empty[1] = "";
  OpenArchiveWindow(empty, kListZip, "*.*", "*.*");
  SendMessageA(GetParent(button), WM_COMMAND, mgr::DriveCommandId(letter), reinterpret_cast<LPARAM>(button));
}

}  // namespace

UINT GetDriveTypeByIndex(int index) {
  if (index < 0 || index > 25) return 65535;
  if (DriveTypeProbe) return DriveTypeProbe(index);
  char root[4] = {static_cast<char>('A' + index), ':', '\\', 0};
  // With these modes set, an empty drive makes the call fail quietly instead of showing a system
  // message box; the caller's mode is restored afterwards.
  UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  UINT type = GetDriveTypeA(root);
  SetErrorMode(mode);
  return type;
}

void SetDriveTypeProbeForTests(UINT (*probe)(int)) { DriveTypeProbe = probe; }

// Window procedure of the bar. The buttons report here through WM_COMMAND, with clicks as drive
// ids and arrow keys as CMD_DRIVE_KEY, and the bar decides what changes. kSelectDriveMessage
// carries a drive letter when sent to the bar, but 0 or 1 when the bar sends it to a button.
LRESULT CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      ScanDrives(bar);
      return 0;
    case WM_MOVE:
      InvalidateRect(bar, nullptr, FALSE);
      UpdateWindow(bar);
      return 0;
    case WM_SIZE:
      for (int i = 0; i < DriveButtonCount; ++i) {
        if (!DriveButtons[i]) continue;
        RECT r;
        GetWindowRect(DriveButtons[i], &r);
        // Window rectangles are in screen coordinates, while MoveWindow places a child relative to
        // its parent. Only the height changes; x and width are kept.
        MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&r), 2);
        MoveWindow(DriveButtons[i], r.left, 2, r.right - r.left, HIWORD(lparam) - 6, TRUE);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The bar draws nothing itself, but the pair is needed to validate its area, or WM_PAINT
      // would keep coming. The buttons are then repainted at once.
      BeginPaint(bar, &ps);
      EndPaint(bar, &ps);
      for (int i = 0; i < DriveButtonCount; ++i) {
        if (!DriveButtons[i]) continue;
        InvalidateRect(DriveButtons[i], nullptr, FALSE);
        UpdateWindow(DriveButtons[i]);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      ShowReadyHelp();
      return 0;
    case kSelectDriveMessage: {
      // Marks the button without running ChangeDrive, so the combo box can update the bar without
      // starting a second drive change.
      int at = IndexOfLetter(static_cast<char>(wparam));
      if (at >= 0) Select(bar, DriveButtons[at]);
      return 0;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (id >= CMD_DRIVE_A && id <= CMD_DRIVE_LAST) {
        ChangeDrive(bar, id, lparam);
      } else if (id == CMD_FOCUS_LISTS) {
        ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
        if (slot) {
          // Focus goes to the drive of the active window's directory; with no window it goes to
          // the first button.
          int at = IndexOfLetter(slot->CurrentDirectory[0]);
          if (at >= 0) SetFocus(DriveButtons[at]);
        } else if (DriveButtonCount > 0 && DriveButtons[0]) {
          SetFocus(DriveButtons[0]);
        }
      } else if (id == CMD_DRIVE_KEY && lparam) {
        // The high word holds the virtual key and lparam the letter of the button that had the
        // focus.
        MoveFocus(HIWORD(wparam), static_cast<char>(lparam));
      }
      return 0;
    }
  }
  return DefWindowProcA(bar, message, wparam, lparam);
}

LRESULT CALLBACK DriveButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      PaintButton(button);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      HDC dc = GetDC(button);
      RECT r;
      GetClientRect(button, &r);
      // DrawFocusRect inverts pixels, so the same call shows the rectangle on gaining focus and
      // removes it on losing it.
      DrawFocusRect(dc, &r);
      ReleaseDC(button, dc);
      break;
    }
    case WM_LBUTTONDOWN:
      // Capture makes the release arrive here even when the mouse has left the button.
      SetCapture(button);
      SetWindowLongA(button, kButtonPressed, 1);
      return 0;
    case WM_MOUSEMOVE:
      if (GetWindowLongA(button, kButtonPressed)) {
        RECT r;
        GetClientRect(button, &r);
        // The casts to short keep the sign: under capture the coordinates go negative left of or
        // above the button.
        POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        // Leaving the button cancels the click for good, as moving back does not set the flag
        // again.
        if (!PtInRect(&r, p)) SetWindowLongA(button, kButtonPressed, 0);
        ShowReadyHelp();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // The capture test covers a cancelled press, whose flag is already 0 but whose capture must
      // still be released.
      if (GetWindowLongA(button, kButtonPressed) || GetCapture() == button) {
        POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        bool was_pressed = GetWindowLongA(button, kButtonPressed) != 0;
        SetWindowLongA(button, kButtonPressed, 0);
        ReleaseCapture();
        RECT r;
        GetClientRect(button, &r);
        if (was_pressed && PtInRect(&r, p))
          SendMessageA(GetParent(button), WM_COMMAND, mgr::DriveCommandId(LetterOf(button)), reinterpret_cast<LPARAM>(button));
        return 0;
      }
      break;
    case WM_KEYUP:
      switch (wparam) {
        case VK_TAB:
          // Shift+Tab goes back to the toolbar when it is visible; otherwise Tab, shifted or not,
          // goes on to the active archive window, if there is one.
          if ((GetKeyState(VK_SHIFT) & 0x8000) && ToolbarWindow && IsWindowVisible(ToolbarWindow))
            PostMessageA(ToolbarWindow, WM_COMMAND, CMD_FOCUS_LISTS, 0);
          else if (ActiveArchiveWindow)
            PostMessageA(ActiveArchiveWindow, WM_COMMAND, CMD_FOCUS_LISTS, 0);
          break;
        case VK_RETURN:
          EnterDrive(button);
          break;
        case VK_SPACE:
          SendMessageA(GetParent(button), WM_COMMAND, mgr::DriveCommandId(LetterOf(button)), reinterpret_cast<LPARAM>(button));
          break;
        case VK_LEFT:
        case VK_RIGHT:
          PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(CMD_DRIVE_KEY, wparam), LetterOf(button));
          break;
      }
      break;
    case kSelectDriveMessage: {
      // Only 0 and 1 are states. The flag is stored for later repaints, and the outline is drawn
      // at once without waiting for WM_PAINT.
      if (wparam > 1) break;
      SetWindowLongA(button, kButtonSelected, wparam != 0);
      HDC dc = GetDC(button);
      DrawOutline(button, dc, wparam != 0);
      ReleaseDC(button, dc);
      break;
    }
  }
  return DefWindowProcA(button, message, wparam, lparam);
}

void LoadDriveBitmaps(HINSTANCE instance) {
  // The index is the DriveKind value, so the array size, both loop limits and the enum must change
  // together.
  for (int kind = 0; kind < 6; ++kind) DriveBitmaps[kind] = LoadBitmapA(instance, mgr::DriveBitmapName(kind));
}

void FreeDriveBitmaps() {
  for (HBITMAP& b : DriveBitmaps) {
    if (b) DeleteObject(b);
    // Cleared so that a second call deletes nothing twice and painting finds null instead of a
    // dead handle.
    b = nullptr;
  }
}

namespace drive_bar {

// Does for the combo box what ChangeDrive does for a button, opening an archive window first if
// none is active. It then totals the refreshed list for the status pane and gives the list the
// focus.
int ChangeDriveFromCombo(const char* item_text) {
  if (!ActiveArchiveWindow) {
    PendingArchivePath[0] = 0;
    char empty[1] = "";
    HWND w = OpenArchiveWindow(empty, kListArj, "*.*", "*.*");
    if (!w || w == reinterpret_cast<HWND>(-1)) return -1;
    ActiveArchiveWindow = w;
  }
  std::string text = item_text ? item_text : "";
  // Text not in the "[-c-]" form changes nothing and still reports 1, so the caller cannot take 1
  // as proof of a drive change.
  if (text.size() < 3 || text.compare(0, 2, "[-") != 0) return 1;
  char letter = Upper(text[2]);
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  std::string now = EnterableDirectory(letter);
  // Checked before the bar is told, so a drive that cannot be entered leaves the old button
  // marked.
  if (now.empty()) return 0;
  if (DriveBarWindow) SendMessageA(DriveBarWindow, kSelectDriveMessage, static_cast<WPARAM>(letter), 0);
  if (!slot) return 1;
  lstrcpynA(slot->CurrentDirectory, now.c_str(), kPathField);
  SetDriveDir(ActiveArchiveWindow, now.c_str());
  FollowDirectory(now.c_str());
  RefreshDirList(slot);
  InvalidateRect(ActiveArchiveWindow, nullptr, TRUE);
  UpdateWindow(ActiveArchiveWindow);

  long bytes = 0;
  int lines = 0;
  if (slot->DirectoryList) {
    lines = static_cast<int>(SendMessageA(slot->DirectoryList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < lines; ++i) {
      LRESULT n = SendMessageA(slot->DirectoryList, LB_GETTEXTLEN, i, 0);
      // The length excludes the terminator, so a line as long as the buffer would overrun it and
      // is skipped.
      if (n <= 0 || n >= static_cast<LRESULT>(sizeof TextBuf)) continue;
      SendMessageA(slot->DirectoryList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(TextBuf));
      // Bracketed lines, the form list boxes use for directories and drives, add no bytes but are
      // still part of the line count.
      if (TextBuf[0] == '[') continue;
      bytes += mgr::GetLineLength(TextBuf);
    }
  }
  if (StatusDirPane) {
    std::string format = LoadStringText(IDS_DIR_TOTALS);
    char status[128];
    std::snprintf(status, sizeof status, format.c_str(), bytes, lines);
    SetWindowTextA(StatusDirPane, status);
  }
  if (slot->DirectoryList) SetFocus(slot->DirectoryList);
  return 1;
}

}  // namespace drive_bar
