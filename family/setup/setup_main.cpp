// setup_main.cpp -- KVGSETUP: the backdrop "Korvel Installation", the install dialogs, its own
// message box and framed controls, and unpacking "DUVUDI.BIN" through dunzip.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "family/core/family_rules.h"
#include "family/setup/setup_res.h"
#include "family/setup/setup_state.h"
#include "viewer/link/dynazip_calls.h"
#include "viewer/modules/common/module_paths.h"

using namespace tk::dynazip;
using namespace tk::family;

// Runs the installer as one maximised backdrop with modal dialogs on top. WinMain derives
// SourceDir from the program's own path and creates the backdrop, whose first paint posts
// StartSetupMessage; RunSetup then goes through Welcome, WhereTo, Copying and Completed. WhereTo
// has to come before the rest because it fixes InstallDir, which the unpacking and the writing
// steps read. The unpacking runs inside the Copying dialog's own procedure: dunzip's callbacks
// send progress to that dialog, which pumps messages so that Cancel still works. The globals below
// carry state between window procedures, callbacks and RunSetup.
extern "C" int WINAPI dunzip(DunzipCommand* command);

namespace kvsetup {

HINSTANCE AppInstanceSetup = nullptr;
char SourceDir[MAX_PATH] = "";
char InstallDir[MAX_PATH] = "";
HWND BackdropWindow = nullptr;

namespace {

// Private messages above WM_USER (1024). The backdrop handles the first, the Copying dialog the
// other two. The start messages are posted; CopyProgressMessage is sent, so its string pointer
// stays valid while it is handled.
constexpr UINT StartSetupMessage = 1224;
constexpr UINT StartCopyingMessage = 1225;
constexpr UINT CopyProgressMessage = 1226;

bool BackdropFirstPaint = false;
// Guards the post of StartCopyingMessage from WM_PAINT. It is not reset, so a second Copying
// dialog in the same run would not start unpacking.
bool CopyingStarted = false;
// Becomes 1 when the stop query is answered with OK. CopyAbortCallback hands it to dunzip, and
// CopyingDlgProc turns it into the dialog's result.
volatile LONG StopRequested = 0;
int CopiedCount = 0;
int TotalCount = 0;
// The last name reported, kept so that repeated reports for one file count once.
char LastCopiedName[MAX_PATH] = "";
HFONT WelcomeFont = nullptr;
HWND CopyingDialog = nullptr;
int UnpackResult = 0;    // dunzip's result of the unpack call
bool UnpackFailed = false;
std::string UnpackReason;  // why the unpack failed, for the message
bool StopQueryOpen = false;  // the stop query is up: the unpack must not start inside its loop
bool StartPending = false;

// ---- small routines ----

void CenterDialog(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 3;
  SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

HBRUSH HandleCtlColor(HDC dc) {
  SetBkColor(dc, RGB(192, 192, 192));
  return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

// Empties the queue without waiting. The Copying dialog needs it because the unpack keeps its
// procedure from returning, so the dialog's own loop cannot deliver a Cancel click meanwhile.
void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

bool IsColorMessage(UINT msg) {
  return msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC;
}

void DrawSunkenFrame(HDC dc, const RECT& r) {
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(65, 65, 65));
  HGDIOBJ old = SelectObject(dc, dark);
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.right, r.top);
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.left, r.bottom);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
  SetMapMode(dc, MM_TEXT);
  BITMAP bm;
  GetObjectA(bitmap, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Draws the same text twice at the same place, clipped first to the filled part and then to the
// rest, with other colours. A digit that straddles the split is white on the blue side and blue on
// the white side. ETO_OPAQUE fills each part, so no separate erase is needed.
void PaintPercentBar(HWND control, int percent) {
  HDC dc = GetDC(control);
  RECT r;
  GetClientRect(control, &r);
  int split = tk::viewer::PercentBarSplit(r.right, percent);
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  SIZE ext;
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &ext);
  int x = r.right / 2 - ext.cx / 2;
  RECT done = {0, 0, split, r.bottom}, rest = {split, 0, r.right, r.bottom};
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 255));
  ExtTextOutA(dc, x, 5, ETO_OPAQUE | ETO_CLIPPED, &done, text, UINT(std::strlen(text)), nullptr);
  SetTextColor(dc, RGB(0, 0, 225));
  SetBkColor(dc, RGB(255, 255, 255));
  ExtTextOutA(dc, x, 5, ETO_OPAQUE | ETO_CLIPPED, &rest, text, UINT(std::strlen(text)), nullptr);
  ReleaseDC(control, dc);
}

// Transparent drawing in two steps. SRCPAINT ORs the mask in: its white pixels turn the backdrop
// white, its black ones leave it alone. SRCAND then puts the logo's pixels on that white. Outside
// the shape the logo has to be white, or it would darken the backdrop.
void DrawLogo(HDC dc) {
  HBITMAP logo = LoadBitmapA(AppInstanceSetup, "logo"), mask = LoadBitmapA(AppInstanceSetup, "mask");
  if (logo && mask) {
    BITMAP bm;
    GetObjectA(logo, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, mask);
    BitBlt(dc, 35, 25, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCPAINT);
    SelectObject(mem, logo);
    BitBlt(dc, 35, 25, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (logo) DeleteObject(logo);
  if (mask) DeleteObject(mask);
}

// room counts the terminating zero and is capped at the size of buf, so a room of 20 returns at
// most 19 characters. A missing string gives an empty one.
std::string LoadText(UINT id, int room) {
  char buf[512] = "";
  LoadStringA(AppInstanceSetup, id, buf, room < int(sizeof buf) ? room : int(sizeof buf));
  return buf;
}

// ---- the framed controls ----

LRESULT CALLBACK BlackRectWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT && msg != WM_NCPAINT) return DefWindowProcA(w, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = msg == WM_PAINT ? BeginPaint(w, &ps) : GetDC(w);
  RECT r;
  GetClientRect(w, &r);
  char text[61] = "";
  GetWindowTextA(w, text, sizeof text);
  RECT frame = r;
  // Lowers the top line by 6 pixels so that it runs behind the caption, which is drawn from r.top.
  if (text[0]) frame.top += 6;
  DrawSunkenFrame(dc, frame);
  if (text[0]) {
    std::string padded = std::string(" ") + text + " ";
    SetBkColor(dc, RGB(200, 200, 200));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(GetParent(w), WM_GETFONT, 0, 0)));
    TextOutA(dc, r.left + 3, r.top, padded.c_str(), int(padded.size()));
    SelectObject(dc, old);
  }
  if (msg == WM_PAINT) EndPaint(w, &ps); else ReleaseDC(w, dc);
  return 0;
}

// The window text names the bitmap resource to show and is read again at each paint. With no such
// bitmap nothing is drawn, but EndPaint still runs.
LRESULT CALLBACK BitmapRectWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(w, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  char name[61] = "";
  GetWindowTextA(w, name, sizeof name);
  HBITMAP b = LoadBitmapA(AppInstanceSetup, name);
  if (!b) b = LoadBitmapA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)), name);
  if (b) {
    RECT r;
    GetClientRect(w, &r);
    BITMAP bm;
    GetObjectA(b, sizeof bm, &bm);
    int x = r.left + (r.right - r.left - bm.bmWidth) / 2, y = r.top + 4;
    DrawBitmapAt(dc, b, x, y);
    DeleteObject(b);
    // The frame stays 4 pixels clear of the bitmap: a 32 by 32 bitmap in a control 40 wide gets x
    // = 4, and the frame runs from 0 to 40 both ways.
    RECT frame = {x - 4, r.top, x + bm.bmWidth + 4, r.top + bm.bmHeight + 8};
    DrawSunkenFrame(dc, frame);
  }
  EndPaint(w, &ps);
  return 0;
}

// Has to run before a dialog whose template uses these classes, since a dialog with an
// unregistered control class is normally not created. WinMain therefore calls it first.
void RegisterFrameClasses() {
  WNDCLASSA wc = {};
  wc.style = CS_GLOBALCLASS;
  wc.hInstance = AppInstanceSetup;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpfnWndProc = BlackRectWndProc;
  wc.lpszClassName = "KVSETBLACKRECT";
  RegisterClassA(&wc);
  wc.lpfnWndProc = BitmapRectWndProc;
  wc.lpszClassName = "KVSETBITMAPRECT";
  RegisterClassA(&wc);
}

// ---- the message box ----

struct MsgBoxRecord {
  HWND owner;
  char text[256];
  char caption[256];
  UINT flags;
};

INT_PTR CALLBACK MsgBoxDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      const MsgBoxRecord* r = reinterpret_cast<const MsgBoxRecord*>(lp);
      SetDlgItemTextA(d, IDC_MSG_TEXT, r->text);
      SetWindowTextA(d, r->caption);
      // Flag 1 asks for OK and Cancel, flag 4 for Yes and No. With neither, Cancel is hidden and
      // OK stays alone.
      if (!(r->flags & 1) && !(r->flags & 4)) ShowWindow(GetDlgItem(d, IDCANCEL), SW_HIDE);
      if (r->flags & 4) {
        SetDlgItemTextA(d, IDOK, LoadText(IDS_YES, 20).c_str());
        SetDlgItemTextA(d, IDCANCEL, LoadText(IDS_NO, 20).c_str());
      }
      const char* icon = nullptr;
      // The order of the tests matters: 0x30 contains both 0x20 and 0x10, so it is compared as a
      // whole and before the single bits. Otherwise 0x30 would give the question icon.
      if (r->flags & 0x40) icon = "info";
      else if ((r->flags & 0x30) == 0x30) icon = "exclamation";
      else if (r->flags & 0x20) icon = "question";
      else if (r->flags & 0x10) icon = "stopbmp";
      if (icon) SetDlgItemTextA(d, IDC_MSG_ICON, icon);
      CenterDialog(d);
      SetFocus(GetDlgItem(d, IDOK));
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) EndDialog(d, 1);
      else if (LOWORD(wp) == IDCANCEL) EndDialog(d, 0);
      return TRUE;
    default:
      if (msg == WM_CTLCOLORSTATIC) {
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(200, 200, 200));
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
      }
      if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
      return FALSE;
  }
}

}  // namespace

// Returns 1 for OK or Yes and 2 for everything else, including a dialog that could not open. Yes
// is therefore 1 here, not IDYES. The record can live on the stack because DialogBoxParam returns
// only after the dialog has closed.
int SetupMsgBox(HWND owner, const char* text, const char* caption, UINT flags) {
  MsgBoxRecord r = {};
  r.owner = owner;
  lstrcpynA(r.text, text, sizeof r.text);
  lstrcpynA(r.caption, caption, sizeof r.caption);
  r.flags = flags;
  INT_PTR got = DialogBoxParamA(AppInstanceSetup, "MsgBox", owner, MsgBoxDlgProc, reinterpret_cast<LPARAM>(&r));
  return got == 1 ? 1 : 2;
}

void ShowSetupError(HWND owner, const char* text) {
  SetupMsgBox(owner, text, LoadText(IDS_ERROR, 30).c_str(), 16);
}

namespace {

// ---- the dialogs ----

INT_PTR CALLBACK WelcomeDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      HFONT font = reinterpret_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0));
      LOGFONTA lf;
      if (font && GetObjectA(font, sizeof lf, &lf)) {
        lf.lfQuality = PROOF_QUALITY;
        lf.lfItalic = TRUE;
        // Enlarges the dialog font 2.25 times in integers: a height of -11 becomes -99 / 4 = -24.
        // The sign is kept, because a negative height means character height, not cell height.
        lf.lfHeight = lf.lfHeight * 9 / 4;
        WelcomeFont = CreateFontIndirectA(&lf);
        if (WelcomeFont) {
          SendDlgItemMessageA(d, IDC_WELCOME_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(WelcomeFont), TRUE);
          SetDlgItemTextA(d, IDC_WELCOME_TEXT, "Welcome to the Korvel Gold Installation.");
        }
      }
      SetFocus(GetDlgItem(d, IDOK));
      CenterDialog(d);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        if (WelcomeFont) DeleteObject(WelcomeFont);
        WelcomeFont = nullptr;
        EndDialog(d, LOWORD(wp) == IDOK ? 1 : 0);
      }
      return TRUE;
    default:
      // WM_INITDIALOG and WM_COMMAND are handled above, so only the grey colours of MsgBoxDlgProc
      // are used here, and lp is not read as a MsgBoxRecord.
      return MsgBoxDlgProc(d, msg == WM_INITDIALOG ? 0 : msg, wp, lp);
  }
}

// Without OFN_EXPLORER the hook gets the messages of the chooser itself, so d is the window to
// centre.
UINT_PTR CALLBACK CenterBrowseHookProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CenterDialog(d);
    return TRUE;
  }
  if (IsColorMessage(msg)) return reinterpret_cast<UINT_PTR>(HandleCtlColor(reinterpret_cast<HDC>(wp)));
  return 0;
}

// Uses the Save As dialog as a folder chooser. The preset file name lets the user press OK without
// typing one, and the chosen path goes through CutBrowseResult into InstallDir. On Cancel or
// failure it returns 0 and leaves InstallDir alone.
int BrowseForFolder(HWND owner) {
  char file[MAX_PATH] = "KV32.EXE", title[13] = "KV32.EXE";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstanceSetup;
  ofn.lpstrFilter = "*.*\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = InstallDir;
  ofn.lpstrTitle = "Korvel Install";
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = CenterBrowseHookProc;
  ofn.lpTemplateName = "DirSelect";
  if (!GetSaveFileNameA(&ofn)) return 0;
  lstrcpynA(InstallDir, tk::viewer::CutBrowseResult(file).c_str(), sizeof InstallDir);
  // The chooser keeps a root's "\" but nothing else ends in one.
  size_t n = std::strlen(InstallDir);
  // "C:\" has length 3 and stays as it is; "C:\KVG95\" has length 9 and loses its last character.
  if (n > 3 && InstallDir[n - 1] == '\\') InstallDir[n - 1] = 0;
  return 1;
}

INT_PTR CALLBACK WhereToDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(d);
      // 260 characters and the terminating zero just fill typed in the IDOK case.
      SendDlgItemMessageA(d, IDC_INSTALL_DIR, EM_LIMITTEXT, 260, 0);
      SetDlgItemTextA(d, IDC_INSTALL_DIR, "C:\\KVG95");
      SendDlgItemMessageA(d, IDC_INSTALL_DIR, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(d, IDC_INSTALL_DIR));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          char typed[261] = "";
          GetDlgItemTextA(d, IDC_INSTALL_DIR, typed, sizeof typed);
          InstallPath p = BuildInstallDir(typed);
          // CreateDirectory makes one level per call and also fails for a level that already
          // exists. The test that counts is SetCurrentDirectory below.
          for (const std::string& level : p.create) CreateDirectoryA(level.c_str(), nullptr);  // failures ignored
          char full[MAX_PATH] = "";
          // The folder that was made current is the one named in every registration: full, so
          // that a relative text does not depend on where setup was started.
          if (p.ok && SetCurrentDirectoryA(p.dir.c_str()) && GetCurrentDirectoryA(sizeof full, full) &&
              std::strlen(full) < sizeof InstallDir) {
            size_t n = std::strlen(full);
            if (n > 3 && full[n - 1] == '\\') full[n - 1] = 0;
            lstrcpyA(InstallDir, full);
            EndDialog(d, 1);
          } else {
            // The dialog stays open after the error, so that another folder can be typed.
            ShowSetupError(d, LoadText(IDS_CANNOT_CREATE_DIR, 100).c_str());
          }
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
        case IDC_BROWSE:
          if (BrowseForFolder(d) == 1) SetDlgItemTextA(d, IDC_INSTALL_DIR, InstallDir);
          return TRUE;
      }
      return FALSE;
    default:
      if (IsColorMessage(msg)) return reinterpret_cast<INT_PTR>(HandleCtlColor(reinterpret_cast<HDC>(wp)));
      return FALSE;
  }
}

INT_PTR CALLBACK QueryStopDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // The focus starts on Cancel, so a stray Enter lets the installation go on.
      SetFocus(GetDlgItem(d, IDCANCEL));
      CenterDialog(d);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) EndDialog(d, 1);
      else if (LOWORD(wp) == IDCANCEL) EndDialog(d, 0);
      return TRUE;
    default:
      if (IsColorMessage(msg)) return reinterpret_cast<INT_PTR>(HandleCtlColor(reinterpret_cast<HDC>(wp)));
      return FALSE;
  }
}

// The query is owned by the backdrop, so the Copying dialog stays enabled while it is up and can
// still send commands. StopQueryOpen keeps those from opening a second query.
INT_PTR AskStopInstall() { return DialogBoxA(AppInstanceSetup, "QueryStop", BackdropWindow, QueryStopDlgProc); }

// Forwards dunzip's progress to the Copying dialog. SendMessage returns only when the dialog has
// handled it, so the unpack waits meanwhile. A name equal to the last one is dropped with 0; a
// null name is sent on as an empty text.
int WINAPI CopyProgressCallback(const char* name, int, void* data) {
  HWND dialog = *static_cast<HWND*>(data);
  if (!name) return int(SendMessageA(dialog, CopyProgressMessage, 0, reinterpret_cast<LPARAM>("")));
  if (std::strcmp(name, LastCopiedName) == 0) return 0;
  lstrcpynA(LastCopiedName, name, sizeof LastCopiedName);
  return int(SendMessageA(dialog, CopyProgressMessage, 1, reinterpret_cast<LPARAM>(LastCopiedName)));
}

int WINAPI CopyAbortCallback(const char*, int, int) { return int(StopRequested); }

// Counts and unpacks the packed archive; false, with the reason kept, unless every member was
// unpacked whole: DynaZip's 1 also means a damaged member or one it skipped.
bool UnpackArchive() {
  std::string archive = tk::viewer::AppendBackslash(SourceDir) + "DUVUDI.BIN";
  DunzipCommand c;
  InitDunzipCommand(&c);
  c.function = kDunzipCount;
  c.archive = PtrOf(archive.c_str());
  int counted = dunzip(&c);
  if (counted == 0 || counted == 1) TotalCount = int(c.count);
  // The count call may return 1 and still be used if it found members; the extract call below
  // accepts 0 alone.
  if ((counted != 0 && counted != 1) || c.count == 0) {
    UnpackReason = c.count == 0 && (counted == 0 || counted == 1) ? std::string("it holds no files")
                                                                   : UnpackFailureReason(counted);
    return false;
  }

  const char list[] = "*.*";
  InitDunzipCommand(&c);
  c.function = kDunzipExtract;
  c.archive = PtrOf(archive.c_str());
  c.file_list = PtrOf(list);
  c.destination = PtrOf(InstallDir);
  c.no_overwrite = 1;
  c.minor_callback = PtrOfProc(&CopyProgressCallback);
  c.minor_data = PtrOf(&CopyingDialog);
  c.major_callback = PtrOfProc(&CopyAbortCallback);
  c.major_data = PtrOf(&CopyingDialog);
  UnpackResult = dunzip(&c);
  if (UnpackResult != 0) UnpackReason = UnpackFailureReason(UnpackResult);
  return UnpackResult == 0;
}

// The unpack runs inside StartCopyingMessage, and its progress messages re-enter this procedure.
// The dialog ends with 0 after a confirmed stop and with 1 otherwise, even if the unpack failed:
// that is told by UnpackFailed.
INT_PTR CALLBACK CopyingDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      StopRequested = 0;
      CopiedCount = 0;
      CopyingDialog = d;
      CenterDialog(d);
      SetFocus(GetDlgItem(d, IDCANCEL));
      return FALSE;
    case WM_PAINT:
      if (!CopyingStarted) {
        CopyingStarted = true;
        // Posted, not called, so that this paint can finish before the unpack takes over.
        PostMessageA(d, StartCopyingMessage, 0, 0);
      }
      return FALSE;
    case StartCopyingMessage:
      // A Cancel pressed before the first paint runs the stop query, whose loop would dispatch
      // this message and unpack everything before the answer counts: start once it is answered.
      if (StopQueryOpen) {
        StartPending = true;
        return TRUE;
      }
      if (StopRequested != 1) UnpackFailed = !UnpackArchive();
      EndDialog(d, StopRequested == 1 ? 0 : 1);
      return TRUE;
    case CopyProgressMessage: {
      // Delivers a waiting Cancel first. Its stop query then runs here, inside dunzip's callback,
      // so the unpack stands still until the question is answered.
      PumpMessages();
      // The bar shows the reports before this one: the 4th of 10 passes 3 and 10 to CopyPercent.
      int before = CopiedCount++;
      if (TotalCount > 0) PaintPercentBar(GetDlgItem(d, IDC_COPY_BAR), CopyPercent(before, TotalCount));
      SetDlgItemTextA(d, IDC_COPY_NAME, ShownName(reinterpret_cast<const char*>(lp)).c_str());
      // A dialog procedure hands its answer to SendMessage through DWLP_MSGRESULT; this 0 becomes
      // the callback's return value to dunzip.
      SetWindowLongPtrA(d, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (StopQueryOpen) return TRUE;
      StopQueryOpen = true;
      if (AskStopInstall() == 1) StopRequested = 1;
      StopQueryOpen = false;
      // Posted after either answer: if it was a stop, the handler skips the unpack and ends the
      // dialog with 0.
      if (StartPending) {
        StartPending = false;
        PostMessageA(d, StartCopyingMessage, 0, 0);
      }
      return TRUE;
    default:
      if (IsColorMessage(msg)) return reinterpret_cast<INT_PTR>(HandleCtlColor(reinterpret_cast<HDC>(wp)));
      return FALSE;
  }
}

INT_PTR CALLBACK CompletedDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetFocus(GetDlgItem(d, IDOK));
      CenterDialog(d);
      return FALSE;
    case WM_COMMAND:
      EndDialog(d, 1);
      return TRUE;
    default:
      if (IsColorMessage(msg)) return reinterpret_cast<INT_PTR>(HandleCtlColor(reinterpret_cast<HDC>(wp)));
      return FALSE;
  }
}

INT_PTR AskInstallDir() { return DialogBoxA(AppInstanceSetup, "WhereTo", BackdropWindow, WhereToDlgProc); }
INT_PTR RunCopyingDialog() { return DialogBoxA(AppInstanceSetup, "Copying", BackdropWindow, CopyingDlgProc); }
INT_PTR ShowCompletedDialog() { return DialogBoxA(AppInstanceSetup, "Completed", BackdropWindow, CompletedDlgProc); }

// Both folders as full paths, so that "c:\kvg95" and "C:\KVG95\" name the same folder.
bool InstallIsSourceFolder() {
  char a[MAX_PATH] = "", b[MAX_PATH] = "";
  DWORD na = GetFullPathNameA(InstallDir, sizeof a, a, nullptr);
  DWORD nb = GetFullPathNameA(SourceDir, sizeof b, b, nullptr);
  // GetFullPathName returns 0 on failure and the needed size when the buffer is too small. Either
  // way the folders count as different, and RunSetup goes on to unpack.
  if (!na || na >= sizeof a || !nb || nb >= sizeof b) return false;
  return SameFolder(a, b);
}

// A cancel in Welcome or WhereTo, a confirmed stop or a failed unpack skips all the writing steps.
// If the install folder is the source folder, the unpack is skipped but the steps still run.
void RunSetup() {
  if (DialogBoxA(AppInstanceSetup, "Welcome", BackdropWindow, WelcomeDlgProc) == 1 && AskInstallDir() == 1) {
    // For a program in a root folder WinMain leaves "C:". Without the "\" that would mean the
    // drive's current folder, which WhereTo may just have changed.
    if (std::strlen(SourceDir) < 3) lstrcatA(SourceDir, "\\");
    CharUpperA(SourceDir);
    bool go = true;
    if (!InstallIsSourceFolder()) {
      go = RunCopyingDialog() != 0;
      if (go && UnpackFailed) {
        // Nothing is registered for files that are not there.
        std::string archive = tk::viewer::AppendBackslash(SourceDir) + "DUVUDI.BIN";
        char text[700];
        // The loaded string is the format: it has to take two strings, the archive's path and then
        // the reason.
        std::snprintf(text, sizeof text, LoadText(IDS_UNPACK_FAILED, 200).c_str(), archive.c_str(),
                      UnpackReason.c_str());
        ShowSetupError(BackdropWindow, text);
        go = false;
      }
    }
    if (go) {
      WriteShellDefaults();
      RegisterAssociations();
      FindToolPaths();
      WriteInstalledAppKey();
      CreateProgramItems();
      WriteUninstallEntry();
      ShowCompletedDialog();
    }
  }
  // Reached on every path. DefWindowProc answers WM_CLOSE by destroying the window, and WM_DESTROY
  // then ends WinMain's loop.
  PostMessageA(BackdropWindow, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK BackdropWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // WinMain does not keep CreateWindow's result; it tests this variable instead.
      BackdropWindow = w;
      BackdropFirstPaint = true;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT r;
      GetClientRect(w, &r);
      r.right += 1;
      r.bottom += 1;
      int band = BandHeight(r.bottom);
      for (int i = 0; i < 165; ++i) {
        // FillRect leaves out the bottom edge, so the bands meet without overlap: with a band of 7
        // the first covers rows 0 to 6, the second 7 to 13.
        RECT b = {r.left, i * band, r.right, (i + 1) * band};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, BandBlue(i)));
        FillRect(dc, &b, brush);
        DeleteObject(brush);
      }
      DrawLogo(dc);
      EndPaint(w, &ps);
      if (BackdropFirstPaint) {
        // Posted after EndPaint, so that the backdrop is drawn before Welcome opens and RunSetup's
        // dialogs do not run inside a paint.
        PostMessageA(w, StartSetupMessage, 0, 0);
        BackdropFirstPaint = false;
      }
      return 0;
    }
    case StartSetupMessage:
      RunSetup();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace
}  // namespace kvsetup

using namespace kvsetup;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AppInstanceSetup = instance;
  RegisterFrameClasses();
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = BackdropWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "KVSETUP");
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "KVSETUP";
  if (!RegisterClassA(&wc)) return 0;

  // The whole module path: a setup started from a deep folder still finds its archive.
  DWORD n = GetModuleFileNameA(nullptr, SourceDir, sizeof SourceDir);
  // When the path does not fit, GetModuleFileName returns the buffer size, so a cut path ends
  // setup here.
  if (n == 0 || n >= sizeof SourceDir) return 0;
  char* slash = std::strrchr(SourceDir, '\\');
  if (slash) *slash = 0;

  // The small size does not matter, because SW_SHOWMAXIMIZED below spreads the popup over the
  // screen.
  CreateWindowA("KVSETUP", "Korvel Installation", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXFRAME),
                GetSystemMetrics(SM_CYFRAME), nullptr, nullptr, instance, nullptr);
  if (!BackdropWindow) return 0;
  ShowWindow(BackdropWindow, SW_SHOWMAXIMIZED);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return int(m.wParam);
}
