// startup.cpp -- single instance, the splash, the global blocks, the window classes, the frame,
// the message loop and shutting down.
#include "manager/frame/startup.h"

#include <commctrl.h>

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/core/start_rules.h"
#include "manager/frame/commands.h"
#include "manager/frame/drive_bar.h"
#include "manager/frame/frame.h"
#include "manager/frame/status_bar.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/controls.h"
#include "manager/windows/list_operations.h"

// Runs the program from its first check for a running instance to the end of the message loop.
// RunManager hands the command line over if a frame already exists; otherwise it shows the banner,
// allocates the global blocks, loads resources, registers the window classes and only then creates
// the frame. The banner is modeless and shares its state with the loop: BannerDlgProc marks it
// finished, and DispatchLoopMessage destroys it. Buffers and the mail library are released after
// the loop ends.
HWND BannerDialog = nullptr;
// Holds the whole name when it is longer than kArchiveArgumentMax; ArchiveArgument is then left
// empty.
std::string RefusedArgument;
// BannerFinished tells the message loop that the banner may be destroyed; BannerShown lets
// WM_PAINT draw the picture.
int BannerFinished = 0, BannerShown = 0;

namespace {

HBITMAP BannerBitmap = nullptr;
HGLOBAL WorkBlocks[10] = {};

// Skips null entries, so it also clears up after InitInstance has allocated only some of the
// blocks.
void SetBlocks(bool free_them) {
  for (HGLOBAL& h : WorkBlocks) {
    if (h && free_them) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
    if (free_them) h = nullptr;
  }
}

}  // namespace

// True means this process has to end, either because the text was handed over or because the
// failure was reported. False means no frame was found and start-up goes on.
bool HandOverToRunningInstance(const char* tail) {
  HWND running = FindWindowA("Tamrik5", nullptr);
  if (!running) return false;
  std::string text = tail ? tail : "";
  // Absolute here: the running instance reads a relative name against its own directory.
  const std::string name = mgr::ArchiveNameFromTail(text);
  if (!name.empty()) text = "\"" + AbsolutePath(name) + "\"";
  if (text.size() > mgr::kHandOverTextMax) text.resize(mgr::kHandOverTextMax);

  auto failed = [] {
    MessageBoxA(nullptr, LoadStringText(IDS_HANDOVER_FAILED).c_str(), ProgramCaption, MB_ICONEXCLAMATION | MB_TASKMODAL);
    return true;
  };
  // Second starts at once share the one view: each waits for the one before it to be done
  // (a send gives up after a minute, so two minutes is more than any turn takes).
  HANDLE lock = CreateMutexA(nullptr, FALSE, mgr::kHandOverLockName);
  if (!lock) return failed();
  const DWORD waited = WaitForSingleObject(lock, 120000);
  // WAIT_ABANDONED also gives ownership: the earlier holder ended without releasing the mutex.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(lock);
    return failed();
  }
  // Once the mutex is held, every way out goes through here, so the next waiting start gets its
  // turn.
  auto done = [&](bool ok) {
    ReleaseMutex(lock);
    CloseHandle(lock);
    return ok ? true : failed();
  };
  // A mapping backed by the page file: nothing is written into the user's folder, and the
  // hand-over works from a read-only one.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(mgr::kHandOverView), "TAMRIK");
  char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  if (!view) {
    if (mapping) CloseHandle(mapping);
    return done(false);
  }
  // Also clears the taken byte, which is read after the send.
  ZeroMemory(view, mgr::kHandOverView);
  CopyMemory(view, text.c_str(), text.size() + 1);
  // This hand-over's own mark (never 0): a send that times out stays queued over there, and
  // must not open what the next sender writes into a new view.
  DWORD mark = (GetCurrentProcessId() << 12) ^ GetTickCount();
  if (mark == 0) mark = 1;
  // The same mark travels in the message's wparam, so the receiver can compare it with the one in
  // the view.
  CopyMemory(view + mgr::kHandOverMarkAt, &mark, sizeof mark);
  FlushViewOfFile(view, mgr::kHandOverView);
  DWORD_PTR result = 0;
  // A send that gives up while the running instance shows a box may still have delivered.
  const bool sent = SendMessageTimeoutA(running, kHandOverMessage, mark, 0, SMTO_NORMAL, 60000, &result) != 0;
  // Has to be read before the view is unmapped.
  const bool taken = view[mgr::kHandOverTakenByte] != 0;
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  // Either sign is enough: a send that timed out still counts as delivered when the taken byte is
  // set.
  return done(sent || taken);
}

// Returns null if the dialog cannot be made; RunManager does not test this, so start-up goes on
// without a banner.
HWND CreateBanner() {
  BannerDialog = CreateDialogA(AppInstance, "banner", nullptr, BannerDlgProc);
  if (BannerDialog) {
    ShowWindow(BannerDialog, SW_SHOWNORMAL);
    UpdateWindow(BannerDialog);
    BannerFinished = 0;
  }
  return BannerDialog;
}

BOOL InitInstance(HINSTANCE instance, int*, const char* tail) {
  AppInstance = instance;
  // Made absolute now, against the directory the program was started in: start-up changes it.
  std::string name = AbsolutePath(mgr::ArchiveNameFromTail(tail ? tail : ""));
  if (name.size() > mgr::kArchiveArgumentMax) {
    // A cut name would open another file: the frame refuses it whole once it is up.
    RefusedArgument = name;
    name.clear();
  }
  lstrcpynA(ArchiveArgument, name.c_str(), sizeof ArchiveArgument);
  const SIZE_T sizes[10] = {19, 19, 272, 272, 272, 272, 272, 272, 324, 324};
  for (int i = 0; i < 10; ++i) {
    WorkBlocks[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
    // The blocks stay locked until SetBlocks unlocks and frees them.
    if (!WorkBlocks[i] || !GlobalLock(WorkBlocks[i])) {
      SetBlocks(true);
      MsgBoxId(GetActiveWindow(), IDS_NO_MEMORY);
      return FALSE;
    }
  }
  return LoadResources(instance);
}

// Only the registration of the archive window class decides the result; a menu, icon or cursor
// that fails to load is not reported here.
BOOL LoadResources(HINSTANCE instance) {
  AppInstance = instance;
  ManagerAccelerators = LoadAcceleratorsA(instance, "Manager");
  ExpressAccelerators = LoadAcceleratorsA(instance, "Express");
  CurrentAccelerators = ManagerAccelerators;
  ExpressMenu = LoadMenuA(instance, "Express");
  ZipIcon = LoadIconA(instance, "ZIP");
  ArjIcon = LoadIconA(instance, "ARJ");
  NoArchiveIcon = LoadIconA(instance, "NOARCHIVE");
  LoadDriveBitmaps(instance);
  ArrowCursor = LoadCursor(nullptr, IDC_ARROW);
  LoadDragCursors(instance);
  WaitCursor = LoadCursor(nullptr, IDC_WAIT);

  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ArchiveWndProc;
  wc.cbWndExtra = kArchiveWindowExtra;
  wc.hInstance = instance;
  wc.hCursor = ArrowCursor;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "MDICHILD";
  // A class that already exists counts as registered. GetLastError is asked only after
  // RegisterClassA has failed.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

BOOL Own(HINSTANCE instance, const char* name, WNDPROC proc, UINT style, int class_extra, int window_extra,
         HCURSOR cursor, HBRUSH background, HICON icon = nullptr, const char* menu = nullptr) {
  WNDCLASSA wc = {};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbClsExtra = class_extra;
  wc.cbWndExtra = window_extra;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Returns 1 whatever the single registrations give, so a control class that fails does not stop
// the start.
int RegisterControlClasses(HINSTANCE instance) {
  // A class background may be a system colour number plus one in place of a real brush.
  HBRUSH face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Own(instance, "TKToolbar", ToolbarProc, 0, 0, 32, ArrowCursor, face);
  Own(instance, "TKButtonbar", ButtonBarProc, 0, 0, 32, ArrowCursor, face);
  HCURSOR resize = LoadCursorA(instance, "resize");
  Own(instance, "TKResizebox", ResizeBoxProc, 0, 0, 32, resize ? resize : ArrowCursor, face);
  Own(instance, "tkbutton", DriveButtonProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 8, 32, ArrowCursor, face);
  Own(instance, "statusbar3D", StatusBarProc, 0, 0, 16, ArrowCursor, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  Own(instance, "gasguage3D", GaugeProc, 0, 0, 16, ArrowCursor, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  return 1;
}

}  // namespace

BOOL RegisterClasses(HINSTANCE instance) {
  // The lists start the operations, which stand above them.
  SetListOperations({AddFilesToZip, AddFilesToArj, ExtractFromZip, ExtractFromArj, TransferZipToZip, TransferZipToArj,
                     TransferArjToZip, TransferArjToArj, DeleteFromZip, DeleteFromArj, ViewArchiveMember,
                     RunArchiveMember, ExtractSelectedFiles});
  RegisterSuperclasses(instance);
  RegisterControlClasses(instance);
  // The result is that of the frame class alone. Its class menu gives a new frame the Manager
  // menu, which LoadWordsAndMenus later reads back from the frame.
  return Own(instance, "Tamrik5", FrameWndProc, 0, 0, 0, ArrowCursor, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
             LoadIconA(instance, "TK4"), "Manager");
}

HWND CreateFrameWindow(HINSTANCE instance) {
  char ini[260];
  MakeProgramPath(ini, "tk53intl.ini");
  ProfileIni profile(ini);
  int v[4];
  const char* keys[4] = {"x", "y", "w", "h"};
  // A coordinate that CoordinateValue does not accept becomes CW_USEDEFAULT, which leaves the
  // choice to Windows.
  for (int i = 0; i < 4; ++i) v[i] = mgr::CoordinateValue(profile.Get("Coordinates", keys[i], "-900", 19)).value_or(CW_USEDEFAULT);
  // The style lacks WS_VISIBLE, so the frame starts hidden until ShowFrame is called.
  return CreateWindowExA(0, "Tamrik5", "Tamrik 5.3 For Windows 95/NT 3.51", 0x020F0010, v[0], v[1], v[2], v[3], nullptr,
                         nullptr, instance, nullptr);
}

// A saved minimized or maximized state wins over the show value the program was started with; that
// value is used only for the normal state.
void ShowFrame(HWND frame, int show) {
  char ini[260];
  MakeProgramPath(ini, "tk53intl.ini");
  mgr::WinStatus status = mgr::ParseWinStatus(ProfileIni(ini).Get("Coordinates", "WinStatus", "Normal", 9));
  if (status == mgr::WinStatus::kMinimized) {
    ShowWindow(frame, SW_SHOWMINIMIZED);
  } else if (status == mgr::WinStatus::kMaximized) {
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    UpdateWindow(frame);
    RECT r;
    GetClientRect(frame, &r);
    SendMessageA(frame, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(r.right, r.bottom));
  } else {
    ShowWindow(frame, show);
  }
  UpdateWindow(frame);
}

// The order decides who gets a message: the banner's dialog handling, then the MDI system keys,
// then the current accelerator table, and last the normal dispatch. A message taken by one step
// does not reach the next.
void DispatchLoopMessage(MSG* msg) {
  if (BannerDialog && IsDialogMessageA(BannerDialog, msg)) return;
  // The banner is destroyed here and not in its own procedure, on the first message after it
  // finished that was not the banner's own.
  if (BannerFinished && BannerDialog) {
    DestroyWindow(BannerDialog);
    BannerDialog = nullptr;
  }
  if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, msg)) return;
  if (FrameWindow && CurrentAccelerators && TranslateAcceleratorA(FrameWindow, CurrentAccelerators, msg)) return;
  TranslateMessage(msg);
  DispatchMessageA(msg);
}

int FreeGlobalBuffers() {
  if (WindowSlotsMem) {
    GlobalUnlock(WindowSlotsMem);
    GlobalFree(WindowSlotsMem);
  }
  WindowSlotsMem = nullptr;
  WindowSlots = nullptr;
  SetBlocks(true);
  return 1;
}

INT_PTR CALLBACK BannerDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      BannerBitmap = LoadBitmapA(AppInstance, MAKEINTRESOURCEA(IDB_BANNER));
      CenterOnScreen(dialog);
      BannerShown = 1;
      // The banner stays for three seconds. Without a timer the same message is posted at once, so
      // the banner still closes.
      if (!SetTimer(dialog, 100, 3000, nullptr)) PostMessageA(dialog, WM_TIMER, 100, 0);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // This pair only validates the dialog's own area; the bitmap is drawn straight into the
      // picture control below.
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      HWND picture = GetDlgItem(dialog, IDC_BANNER_PICTURE);
      if (BannerShown && BannerBitmap && picture) {
        HDC dc = GetDC(picture);
        DrawBitmap(dc, BannerBitmap, 0, 0);
        ReleaseDC(picture, dc);
        // Keeps the control from painting itself over the bitmap afterwards.
        ValidateRect(picture, nullptr);
      }
      return TRUE;
    }
    case WM_TIMER:
      // The timer would otherwise fire again every three seconds.
      KillTimer(dialog, 100);
      PostMessageA(dialog, WM_CLOSE, 0, 0);
      if (FrameWindow) {
        // These land in the queue behind the WM_CLOSE above. The close sets BannerFinished, and
        // the button message that follows belongs to the frame, so the loop gets to destroy the
        // banner even when the user does nothing.
        PostMessageA(FrameWindow, WM_LBUTTONDOWN, 0, 0);
        PostMessageA(FrameWindow, WM_LBUTTONUP, 0, 0);
      }
      return TRUE;
    case WM_CLOSE:
      if (!BannerFinished) {
        // Cleared along with the bitmap, so that a later WM_PAINT does not draw a deleted one.
        BannerShown = 0;
        if (BannerBitmap) DeleteObject(BannerBitmap);
        BannerBitmap = nullptr;
        BannerFinished = 1;
        if (!ManagerMode && FrameWindow) PostMessageA(FrameWindow, WM_SETFOCUS, reinterpret_cast<WPARAM>(GetFocus()), 0);
      }
      return TRUE;
  }
  return FALSE;
}

int RunManager(HINSTANCE instance, const char* tail, int show) {
  if (HandOverToRunningInstance(tail)) return 0;
  AppInstance = instance;
  // AppInstance must be set by now, because the banner's template and bitmap are loaded from it.
  CreateBanner();
  if (!InitInstance(instance, &show, tail)) return 0;
  if (!RegisterClasses(instance)) return 0;
  InitCommonControls();
  HWND frame = CreateFrameWindow(instance);
  if (!frame || !IsWindow(frame)) return 0;
  // After a failed start the frame stays hidden, but the loop below still runs, so a WM_CLOSE
  // posted by LoadStartSettings gets handled.
  if (!FrameStartFailed) {
    ShowFrame(frame, show);
    BindMail(frame);
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchLoopMessage(&msg);
  // Runs after the loop has ended, when no more messages are dispatched that could use the window
  // slots.
  FreeGlobalBuffers();
  UnbindMail();
  return static_cast<int>(msg.wParam);
}
