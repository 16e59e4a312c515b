// drivebar.cpp -- KVBB32, the family's drive bar: a tool window of owner-drawn drive buttons
// that starts the file manager KV32.EXE on the chosen drive.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "family/core/family_rules.h"
#include "family/drivebar/drivebar_res.h"
#include "viewer/modules/common/module_paths.h"

using namespace tk::family;

namespace {

// WinMain looks for a running bar by this class name and the title below, so both must stay the
// same as those the window is created with.
const char kClassName[] = "KVBB";
const char kTitle[] = "KV DriveBar";

// The entry's place in g_bar.drives is also its button's control id; painting and clicks find the
// drive through it.
struct DriveEntry {
  int drive_type = 0;
  int letter_index = 0;
  HWND button = nullptr;
};

// The order of the faces follows FaceBitmap: floppy, hard, net, cd, ram, each up then down.
const char* const kFaceNames[10] = {"floppyup", "floppydn", "hardup", "harddn", "netup",
                                    "netdn",    "cdup",     "cddn",   "ramup",  "ramdn"};

// The one state shared by the window procedure and its helpers. Only the first count entries of
// drives are valid, and faces and alpha are null until LoadBitmaps fills them.
struct BarState {
  HINSTANCE instance = nullptr;
  HWND bar = nullptr;
  DriveEntry drives[kMaxDrives];
  int count = 0;
  char folder[MAX_PATH] = "";    // the bar's program folder with its final "\"
  char settings[MAX_PATH] = "";  // KORVEL.INI in the Windows folder
  int horz = 1;
  int visible = 1;
  bool closing = false;
  HMENU menu = nullptr;
  HMENU popup = nullptr;
  HBITMAP faces[10] = {};
  HBITMAP alpha = nullptr;
} g_bar;

// Half the caption height is both the height of the strip and the side of the menu box at its left
// end: a caption of 23 gives 11.
int HalfCaption() { return GetSystemMetrics(SM_CYCAPTION) / 2; }

// An index outside A to Z gives 0, a type for which FaceBitmap returns -1, so such a button stays
// undrawn.
int GetDriveTypeByIndex(int index) {
  if (index < 0 || index > 25) return 0;
  char root[4] = "C:\\";
  root[0] = char('A' + index);
  return int(GetDriveTypeA(root));
}

// Lets a list box that is never shown collect the drives: LB_DIR fills it with entries such as
// "[-c-]", which ChosenDrives then filters by the "drives" setting. If the list box cannot be
// made, the earlier entries and count stay as they were. Needs g_bar.bar and g_bar.settings to be
// set.
void ReadDriveList() {
  HWND list = CreateWindowA("listbox", "", WS_CHILD, 0, 0, 10, 10, g_bar.bar,
                            reinterpret_cast<HMENU>(IDC_DRIVE_LIST), g_bar.instance, nullptr);
  if (!list) return;
  // Room for the 26 letters and the final zero.
  char drives[27] = "";
  GetPrivateProfileStringA("Korvel", "drives", "abcdefghijklmnopqrstuvwxyz", drives, sizeof drives,
                           g_bar.settings);
  // ChosenDrives lower-cases the letters of the list only, so the setting has to be lower-cased
  // here.
  CharLowerA(drives);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  std::vector<std::string> entries;
  int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    // The length leaves out the final zero, so 63 characters are the longest text that fits.
    if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof text)) continue;
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  std::vector<int> chosen = ChosenDrives(entries, drives);
  g_bar.count = 0;
  for (int index : chosen) {
    DriveEntry& d = g_bar.drives[g_bar.count++];
    d.letter_index = index;
    d.drive_type = GetDriveTypeByIndex(index);
    d.button = nullptr;
  }
  DestroyWindow(list);
}

// Loads only what is still null, so rebuilding the buttons after a drive change reuses the bitmaps
// instead of leaking them.
void LoadBitmaps() {
  for (int i = 0; i < 10; ++i)
    if (!g_bar.faces[i]) g_bar.faces[i] = LoadBitmapA(g_bar.instance, kFaceNames[i]);
  if (!g_bar.alpha) g_bar.alpha = LoadBitmapA(g_bar.instance, "alpha");
}

void CreateDriveButtons() {
  LoadBitmaps();
  int c = HalfCaption();
  for (int i = 0; i < g_bar.count; ++i) {
    Point p = ButtonPlace(i, g_bar.horz != 0, c);
    // For a child window the menu argument is the control id. The index i goes there and comes
    // back as CtlID in DrawDriveButton and as wp in WM_COMMAND.
    g_bar.drives[i].button =
        CreateWindowA("button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, p.x, p.y, kButtonSide, kButtonSide,
                      g_bar.bar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i)), g_bar.instance, nullptr);
  }
}

// The first call takes the place from the settings, later ones keep the window's present corner
// and change only its size. The window is created hidden with no size, so this call is also what
// makes it appear.
void SizeDriveBar(bool first) {
  int c = HalfCaption();
  int left, top;
  if (first) {
    int l = int(GetPrivateProfileIntA("launch", "left", 0, g_bar.settings));
    // Key names in a profile file are compared without regard to case, so this reads the "top"
    // that SaveBarSettings writes.
    int t = int(GetPrivateProfileIntA("launch", "Top", 10, g_bar.settings));
    Point p = FirstBarPlace(l, t, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    left = p.x;
    top = p.y;
  } else {
    RECT r;
    GetWindowRect(g_bar.bar, &r);
    left = r.left;
    top = r.top;
  }
  Size s = BarSize(g_bar.count, g_bar.horz != 0, c);
  MoveWindow(g_bar.bar, left, top, s.width, s.height, TRUE);
  ShowWindow(g_bar.bar, SW_SHOWNORMAL);
}

// Copies at the original scale, starting at source_x, and no more rows than the bitmap has. A null
// bitmap draws nothing.
void BlitBitmapPart(HDC dc, HBITMAP bitmap, const RECT& r, int source_x) {
  if (!bitmap) return;
  SetMapMode(dc, MM_TEXT);
  BITMAP bm;
  GetObjectA(bitmap, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  int height = r.bottom - r.top < bm.bmHeight ? r.bottom - r.top : bm.bmHeight;
  BitBlt(dc, r.left, r.top, r.right - r.left, height, mem, source_x, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before the DC goes, as it can be selected into only one
  // DC at a time and is used again for the next button.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void DrawDriveButton(const DRAWITEMSTRUCT* di) {
  // A change of the focus alone does not alter the picture, so it is not drawn.
  if (!(di->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  int i = int(di->CtlID);
  if (i < 0 || i >= g_bar.count) return;
  const DriveEntry& d = g_bar.drives[i];
  int face = FaceBitmap(d.drive_type, (di->itemState & ODS_SELECTED) != 0);
  if (face < 0) return;
  RECT r = di->rcItem;
  BlitBitmapPart(di->hDC, g_bar.faces[face], r, 0);
  RECT letter = di->rcItem;
  // The letter goes into the bottom ten rows. A button 26 wide less 3 on each side leaves 20, the
  // step between letters in the alpha bitmap: drive C, index 2, starts at 40.
  letter.left += 3;
  letter.right -= 3;
  letter.top = letter.bottom - 10;
  BlitBitmapPart(di->hDC, g_bar.alpha, letter, 20 * d.letter_index);
}

void PaintCaptionStrip(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  int c = HalfCaption();
  RECT client;
  GetClientRect(w, &client);
  COLORREF colour = GetSysColor(GetActiveWindow() == w ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HBRUSH strip = CreateSolidBrush(colour);
  HGDIOBJ old_brush = SelectObject(dc, strip);
  Rectangle(dc, c, 0, client.right, c);
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  SelectObject(dc, grey);
  Rectangle(dc, 0, 0, c, c);
  // A short dash marks the menu box. With c = 11 it runs from x 2 up to, but not including, x 8 at
  // height 4.
  MoveToEx(dc, (c + 2) / 4 - 1, c / 2 - 1, nullptr);
  LineTo(dc, 3 * (c + 2) / 4 - 1, c / 2 - 1);
  // The old brush goes back first because a brush still selected into a DC must not be deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(strip);
  DeleteObject(grey);
  EndPaint(w, &ps);
}

BOOL CALLBACK CloseKorvelWindowProc(HWND w, LPARAM) {
  char cls[16] = "";
  // The message is posted, not sent, so a window that is slow to close does not hold up the bar.
  // Returning TRUE afterwards keeps the enumeration going through all top-level windows.
  if (GetClassNameA(w, cls, sizeof cls) && std::strcmp(cls, "KORVEL") == 0) PostMessageA(w, WM_CLOSE, 0, 0);
  return TRUE;
}

void CloseKorvelWindows() { EnumWindows(CloseKorvelWindowProc, 0); }

// Writes the value as five digits through the private-profile call.
void WriteProfileNumber(const char* section, const char* key, long long value, const char* file) {
  WritePrivateProfileStringA(section, key, ProfileNumber(value).c_str(), file);
}

// Needs the window to exist still, since the place is read from it; if that fails, the stored
// place is left alone and only the two flags are written.
void SaveBarSettings() {
  RECT r;
  if (GetWindowRect(g_bar.bar, &r)) {
    WriteProfileNumber("launch", "left", r.left, g_bar.settings);
    WriteProfileNumber("launch", "top", r.top, g_bar.settings);
  }
  WriteProfileNumber("launch", "horz", g_bar.horz, g_bar.settings);
  WriteProfileNumber("launch", "visible", g_bar.visible, g_bar.settings);
}

void FreeBarResources() {
  if (g_bar.menu) DestroyMenu(g_bar.menu);
  // DestroyMenu frees the submenu along with its menu, so popup is only cleared.
  g_bar.menu = g_bar.popup = nullptr;
  for (HBITMAP& b : g_bar.faces) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  if (g_bar.alpha) DeleteObject(g_bar.alpha);
  g_bar.alpha = nullptr;
}

void SetTopmost(bool on) {
  SetWindowPos(g_bar.bar, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The row is a place in the bar, not a drive: if the second button is drive D, row 1 passes letter
// index 3.
void StartFileManager(int row) {
  std::string command = FileManagerCommand(g_bar.folder, g_bar.drives[row].letter_index);
  WinExec(command.c_str(), SW_SHOWNORMAL);  // a file manager that cannot start is not reported
}

void HandleBarCommand(int id) {
  switch (id) {
    case IDM_ORIENTATION: {
      g_bar.horz = g_bar.horz ? 0 : 1;
      // The menu text names the layout that the next choice would switch to, not the present one.
      ModifyMenuA(g_bar.popup, IDM_ORIENTATION, MF_BYCOMMAND | MF_STRING, IDM_ORIENTATION,
                  g_bar.horz ? "Display &Vertically" : "Display &Horizontally");
      SizeDriveBar(false);
      int c = HalfCaption();
      for (int i = 0; i < g_bar.count; ++i) {
        Point p = ButtonPlace(i, g_bar.horz != 0, c);
        MoveWindow(g_bar.drives[i].button, p.x, p.y, kButtonSide, kButtonSide, TRUE);
      }
      break;
    }
    case IDM_ALWAYS_VISIBLE:
      g_bar.visible = g_bar.visible ? 0 : 1;
      CheckMenuItem(g_bar.popup, IDM_ALWAYS_VISIBLE, MF_BYCOMMAND | (g_bar.visible ? MF_CHECKED : MF_UNCHECKED));
      SetTopmost(g_bar.visible != 0);
      break;
    case IDM_CLOSE_ALL_KV:
      CloseKorvelWindows();
      break;
    case IDM_HELP:
      WinHelpA(g_bar.bar, (std::string(g_bar.folder) + "KV32.HLP").c_str(), HELP_CONTEXT, 15);
      break;
    case IDM_MOVE:
    case IDM_CLOSE:
      // The menu id is passed on unchanged as the system command, so both ids must have the values
      // that Windows knows for moving and closing.
      SendMessageA(g_bar.bar, WM_SYSCOMMAND, id, 0);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK DriveBarWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  int c = HalfCaption();
  switch (msg) {
    case WM_CREATE: {
      // WM_CREATE arrives before CreateWindowExA returns, so the handle is in place when WinMain
      // goes on to ReadDriveList and CreateDriveButtons.
      g_bar.bar = w;
      g_bar.closing = false;
      char path[MAX_PATH] = "";
      DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
      // A result that fills the buffer means a cut-off path, which is dropped rather than used.
      if (n == 0 || n >= sizeof path) path[0] = 0;
      char* slash = std::strrchr(path, '\\');
      if (slash) slash[1] = 0;
      std::string folder = tk::viewer::AppendBackslash(path);
      lstrcpynA(g_bar.folder, folder.c_str(), sizeof g_bar.folder);
      return 0;
    }
    case WM_DESTROY:
      CloseKorvelWindows();
      FreeBarResources();
      // The window still exists while WM_DESTROY is handled, so its place can be read here.
      SaveBarSettings();
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE: {
      RECT band;
      GetClientRect(w, &band);
      // The strip's colour depends on whether the bar is active, so the top is repainted at each
      // change.
      band.bottom = GetSystemMetrics(SM_CYCAPTION);
      InvalidateRect(w, &band, FALSE);
      return DefWindowProcA(w, msg, wp, lp);
    }
    case WM_PAINT:
      PaintCaptionStrip(w);
      return 0;
    case WM_ENDSESSION:
      // A nonzero wp means the session is really ending; the process may then be stopped without a
      // WM_DESTROY, so the settings are written now.
      if (wp) SaveBarSettings();
      return 0;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize.x = kButtonSide;
      return 0;
    case WM_DRAWITEM:
      DrawDriveButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_NCHITTEST: {
      // The casts keep the sign, as screen coordinates are negative on a monitor to the left of or
      // above the main one.
      POINT p = {short(LOWORD(lp)), short(HIWORD(lp))};
      ScreenToClient(w, &p);
      // Reporting the strip as a caption lets Windows drag the bar by it. The menu box, x below c,
      // is left out so that its clicks arrive as button messages.
      if (p.x >= c && p.y >= 0 && p.y < c) return HTCAPTION;
      return DefWindowProcA(w, msg, wp, lp);
    }
    case WM_COMMAND:
      // A click has a zero high word, so wp is the button's index itself. Menu commands look the
      // same, so a menu id below count would be taken for a drive.
      if (!g_bar.closing && wp < WPARAM(g_bar.count) && wp < 26) {
        StartFileManager(int(wp));
        return 0;
      }
      HandleBarCommand(LOWORD(wp));
      return 0;
    case WM_LBUTTONDOWN: {
      int x = short(LOWORD(lp)), y = short(HIWORD(lp));
      if (x < c && y < c && g_bar.popup) {
        POINT p = {-1, c - 1};
        // The menu is right-aligned to a point just left of the bar. The box is turned into screen
        // coordinates as the area the menu must not cover.
        ClientToScreen(w, &p);
        RECT box = {0, 0, c, c};
        MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&box), 2);
        TPMPARAMS tpm = {sizeof tpm, box};
        TrackPopupMenuEx(g_bar.popup, TPM_RIGHTALIGN | TPM_LEFTBUTTON, p.x, p.y, w, &tpm);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int x = short(LOWORD(lp)), y = short(HIWORD(lp));
      if (x < c && y < c) {
        // Set before the close is sent, so that a command arriving meanwhile no longer starts the
        // file manager.
        g_bar.closing = true;
        SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    }
    case WM_DRIVES_CHANGED:
      // The old buttons must go first, since ReadDriveList overwrites both the count and the
      // handles needed to destroy them.
      for (int i = 0; i < g_bar.count; ++i)
        if (g_bar.drives[i].button) DestroyWindow(g_bar.drives[i].button);
      ReadDriveList();
      CreateDriveButtons();
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HWND running = FindWindowA(kClassName, kTitle);
  if (running) {
    SetForegroundWindow(running);
    return 0;
  }
  g_bar.instance = instance;
  WNDCLASSA wc = {};
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and the double click on the menu
  // box would not close the bar.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = DriveBarWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "kvbb");
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) return 0;

  HWND bar = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, kTitle, WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr,
                             nullptr, instance, nullptr);
  if (!bar) return 0;  // no window: no loop to run

  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, 150);
  // The settings path has to be complete before the calls below: the layout flags, the drive list
  // and the first place of the bar are all read through it.
  std::string settings = tk::viewer::AppendBackslash(windows) + "KORVEL.INI";
  lstrcpynA(g_bar.settings, settings.c_str(), sizeof g_bar.settings);
  g_bar.horz = int(GetPrivateProfileIntA("launch", "horz", 1, g_bar.settings));
  g_bar.visible = int(GetPrivateProfileIntA("launch", "visible", 1, g_bar.settings));

  ReadDriveList();
  CreateDriveButtons();

  g_bar.menu = LoadMenuA(instance, IDM_KVL_MENU_NAME);
  g_bar.popup = g_bar.menu ? GetSubMenu(g_bar.menu, 0) : nullptr;
  if (g_bar.horz == 0 && g_bar.popup)
    ModifyMenuA(g_bar.popup, IDM_ORIENTATION, MF_BYCOMMAND | MF_STRING, IDM_ORIENTATION, "Display &Horizontally");
  if (g_bar.visible == 1) {
    if (g_bar.popup) CheckMenuItem(g_bar.popup, IDM_ALWAYS_VISIBLE, MF_BYCOMMAND | MF_CHECKED);
    SetTopmost(true);
  }
  SizeDriveBar(true);

  MSG m;
  // GetMessageA returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
