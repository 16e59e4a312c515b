// vtsetup.cpp -- VTSETUP: start-up, the backdrop window, the welcome, log and finish dialogs,
// and the install sequence (extraction, shortcut, registration, restart).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/engine/base/console.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/front/console.h"
#include "installer/front/front_res.h"
#include "installer/front/setup_shell.h"
#include "installer/front/setup_tarui.h"

namespace {

// Runs the setup from start to exit. WinMain registers the class, shows the maximised backdrop and
// calls tar_tls_init; RunInstall then asks for the folder, extracts into it through the engine,
// and goes on to the shortcut and registration only when extraction returned 0. The whole
// installation runs before the message loop, which afterwards picks up the posted quit message.
// hLogEdit has to be set before ExtractPayload makes a writer from it. The folder text passes from
// the welcome dialog to RunInstall, which frees it.
HINSTANCE g_instance;
HWND g_main_window;
HWND hLogEdit;

const char kClassName[] = "VantorInstall";
const char kFailureCaption[] = "Pelta Vantor for Windows 95 Setup";

// The band fill of the backdrop: from one colour to the other in bands that each cover the
// rectangle from their origin on and are then clipped away, so earlier bands stay visible.
void PaintBackground(HDC dc, RECT r, int bands, UINT flags, COLORREF from, COLORREF to) {
  if (bands <= 0) bands = 64;
  int width = r.right - r.left, height = r.bottom - r.top;
  RECT clip;
  GetClipBox(dc, &clip);
  // Dividing by one less than the band count lets the last band reach the end colour exactly: with
  // 80 bands, band 79 gets 79/79 of the difference. A single band uses 1 to avoid dividing by
  // zero.
  int steps = bands > 1 ? bands - 1 : 1;
  int comp_from[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
  int comp_to[3] = {GetRValue(to), GetGValue(to), GetBValue(to)};
  for (int i = 0; i < bands; ++i) {
    int c[3];
    for (int k = 0; k < 3; ++k) c[k] = comp_from[k] + (comp_to[k] - comp_from[k]) * i / steps;
    int dx = 0, dy = 0;
    if (flags & 0x200) dx = width * i / bands;
    if (flags & 0x100) dx = -width * i / bands;
    if (flags & 0x800) dy = height * i / bands;
    if (flags & 0x400) dy = -height * i / bands;
    RECT band = {r.left + dx, r.top + dy, r.left + dx + width, r.top + dy + height};
    HBRUSH brush = CreateSolidBrush(RGB(c[0], c[1], c[2]));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
    ExcludeClipRect(dc, band.left, band.top, band.right, band.bottom);
    if ((flags & 0x400) && band.top > clip.bottom) break;
    if ((flags & 0x800) && band.bottom < clip.top) break;
  }
}

void PaintTitle(HDC dc, const char* text, const char* face, int height) {
  NONCLIENTMETRICSA m{};
  m.cbSize = sizeof m;
  LOGFONTA lf{};
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) lf = m.lfCaptionFont;
  lstrcpynA(lf.lfFaceName, face ? face : "Arial", 32);
  lf.lfHeight = height ? height : 100;
  lf.lfWeight = 700;
  lf.lfItalic = TRUE;
  lf.lfPitchAndFamily = FF_SWISS;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  RECT shadow = {3, 3, 1003, 1003}, title = {0, 0, 1000, 1000};
  // The shadow is drawn first in the DC's current text colour, three pixels right and down, so the
  // white text lands on top of it.
  DrawTextA(dc, text, -1, &shadow, DT_NOCLIP | DT_NOPREFIX);
  COLORREF was = SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, text, -1, &title, DT_NOCLIP | DT_NOPREFIX);
  SetTextColor(dc, was);
  // A font still selected into a DC cannot be deleted properly, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(font);
}

LRESULT CALLBACK InstallWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_COMMAND:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT r;
      GetClientRect(w, &r);
      r.bottom += 50;
      PaintBackground(dc, r, 80, 0x400, RGB(0, 128, 128), RGB(0, 128, 128));
      // The bands were cut out of the clip region as they were painted; without this reset the
      // title would be clipped away too.
      SelectClipRgn(dc, nullptr);
      char title[128] = "";
      LoadStringA(g_instance, IDS_PAINTED_TITLE, title, sizeof title);
      PaintTitle(dc, title, nullptr, GetSystemMetrics(SM_CYCAPTION) * 5 / 2);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(w);
      // WM_DESTROY posts nothing, so closing the window has to post the quit message itself for
      // the loop in WinMain to end.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

INT_PTR CALLBACK WelcomeDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char folder[TAR_PATH];
      GetDefaultInstallDir(folder);
      strcat_slash(folder, "Pelta Systems\\Vantor", sizeof folder);
      // Member names are joined behind the folder within the engine's 256-byte paths.
      SendDlgItemMessageA(d, IDC_PATH, EM_LIMITTEXT, VTSETUP_FOLDER_MAX, 0);
      SetDlgItemTextA(d, IDC_PATH, folder);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_CONTINUE) {
        char typed[VTSETUP_FOLDER_MAX + 1] = "";
        GetDlgItemTextA(d, IDC_PATH, typed, sizeof typed);
        if (!typed[0]) return TRUE;
        // Ownership of this buffer passes through the dialog result to RunInstall. Cancel and
        // close return 0 instead.
        char* folder = static_cast<char*>(calloc(260, 1));
        DWORD n = folder ? GetFullPathNameA(typed, 260, folder, nullptr) : 0;
        // GetFullPathName returns 0 on failure and the size it needs when 260 bytes are too few,
        // so one test covers both. A short relative name can also grow past 160 here; the dialog
        // then stays open.
        if (n == 0 || n > VTSETUP_FOLDER_MAX) {
          free(folder);
          MessageBeep(MB_ICONEXCLAMATION);
          return TRUE;
        }
        EndDialog(d, reinterpret_cast<INT_PTR>(folder));
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK LogDlgProc(HWND, UINT msg, WPARAM, LPARAM) {
  return (msg == WM_INITDIALOG || msg == WM_CLOSE) ? TRUE : FALSE;  // the user cannot close the log
}

INT_PTR CALLBACK FinishDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      char text[512] = "";
      LoadStringA(g_instance, IDS_FINISH_TEXT, text, sizeof text);
      SetDlgItemTextA(d, IDC_FINISH_TEXT, text);
      // The start parameter is kept with the dialog because WM_COMMAND does not receive it. A set
      // bit of value 2 asks for a restart on OK; Cancel and close do not restart.
      SetWindowLongPtrA(d, DWLP_USER, lp);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        if (GetWindowLongPtrA(d, DWLP_USER) & 2) RebootWindows();
        EndDialog(d, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, IDCANCEL);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      EndDialog(d, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

void PrintMessage(UINT id, const char* a1 = "", const char* a2 = "") {
  char* text = LoadMessageString(id, a1, a2);
  if (text) {
    // The text is passed as an argument, so a percent sign in a path is not read as a format.
    PrintLogText("%s", text);
    LocalFree(text);
  }
}

// The archive to install from: the program's own payload always wins; an archive "vantor.zip"
// beside a program without one is used only when the user says so. False when there is none.
bool ChooseArchive(HWND log, const char* program, char* archive) {
  char beside[MAX_PATH];
  lstrcpynA(beside, program, sizeof beside);
  char* slash = strrchr(beside, '\\');
  // Cutting behind the last backslash keeps the folder: "D:\setup.exe" leads to "D:\vantor.zip".
  // Without a backslash the name is looked up in the current directory.
  if (slash) slash[1] = '\0'; else beside[0] = '\0';
  lstrcatA(beside, "vantor.zip");
  bool have_beside = GetFileAttributesA(beside) != INVALID_FILE_ATTRIBUTES;
  if (ProgramHasPayload(program)) {
    if (have_beside) PrintMessage(IDS_BESIDE_IGNORED);
    lstrcpynA(archive, program, MAX_PATH);
    return true;
  }
  if (!have_beside) {
    lstrcpynA(archive, program, MAX_PATH);  // the engine reports what it finds there
    return true;
  }
  char* question = LoadMessageString(IDS_USE_BESIDE, beside);
  int answer = SetupMessageBox(log, question ? question : "", kFailureCaption, MB_YESNO | MB_ICONQUESTION);
  if (question) LocalFree(question);
  // A box that could not be shown returns 0, which counts as a refusal like No.
  if (answer != IDYES) return false;
  lstrcpynA(archive, beside, MAX_PATH);
  return true;
}

// Runs the engine over the payload into folder. 0 when every file was extracted and checked;
// *verified_dll tells whether folder's vantor.dll is the payload's, byte for byte.
int ExtractPayload(HWND log, const char* program, const char* folder, bool* verified_dll) {
  *verified_dll = false;
  CreateConsoleWriter(hLogEdit);
  InstallEngineConsole();
  char archive[MAX_PATH];
  int result;
  if (!ChooseArchive(log, program, archive)) {
    // A refusal gives the same result as an archive that cannot be opened, so RunInstall reports a
    // failure.
    result = kTarOpenFailed;
  } else {
    TAR_CONTEXT* c = tarObject();
    SETUP_TARUI* host = new SETUP_TARUI(log);
    tar_RegisterTARUI(host);
    c->flags |= kCtxHostQuery;
    PrintMessage(IDS_EXTRACTING, archive, folder);
    result = tar_extract_all(archive, folder);
    char ini[MAX_PATH];
    lstrcpynA(ini, folder, sizeof ini);
    strcat_slash(ini, "tveng.ini", sizeof ini);
    // DeleteFile refuses a read-only file, so the attributes are cleared first; a missing file
    // fails that call and skips the deletion. This runs after a failed extraction too.
    if (SetFileAttributesA(ini, FILE_ATTRIBUTE_NORMAL)) DeleteFileA(ini);
    if (result == 0) {
      TARFILEINFO member;
      tar_init_fileinfo(&member);
      char dll[MAX_PATH];
      lstrcpynA(dll, folder, sizeof dll);
      strcat_slash(dll, "vantor.dll", sizeof dll);
      uint32_t crc = 0;
      // The CRC of the file on disk is compared with the one recorded for the member. A payload
      // without vantor.dll leaves the flag false and prints nothing.
      bool in_payload = tar_find_member(archive, "vantor.dll", &member) != 0;
      *verified_dll = in_payload && tar_file_crc(dll, &crc) && crc == member.crc32;
      if (in_payload && !*verified_dll) PrintMessage(IDS_NOT_REGISTERED, dll);
    }
  }
  // These two calls undo the set-up above on both paths, a refused archive included, so the engine
  // keeps no callbacks into a writer that is gone.
  DestroyConsoleWriter();
  tar_set_console(TarConsole{nullptr, nullptr});
  return result;
}

// The shortcut and the shell library's registration. Each failure goes to the log; when either
// failed, the box says so and the installation is not called complete. True when both went well.
bool FinishingStepsDone(HWND log, const char* folder, bool verified_dll) {
  std::string failures;
  auto note = [&](UINT id, const char* what, HRESULT hr) {
    char code[16];
    snprintf(code, sizeof code, "0x%08lX", (unsigned long)hr);
    char* text = LoadMessageString(id, what, code);
    if (!text) return;
    PrintLogText("%s", text);
    failures += text;
    LocalFree(text);
  };
  char link[MAX_PATH] = "";
  HRESULT hr = CreateProgramShortcut(log, nullptr, "Vantor.lnk", folder, "vtdriv.exe", "VANTOR", link);
  // link is filled once the full path is built; a failure before that leaves it empty, and the
  // bare name is reported.
  if (FAILED(hr)) note(IDS_SHORTCUT_FAILED, link[0] ? link : "Vantor.lnk", hr);
  // Registration runs code from the library, so it is done only for a copy whose CRC matched.
  // Skipping it is not counted as a failure here.
  if (verified_dll) {
    hr = RegisterShellDll(folder, "vantor.dll");
    if (FAILED(hr)) note(IDS_REGISTER_FAILED, "vantor.dll", hr);
  }
  if (failures.empty()) return true;
  char* text = LoadMessageString(IDS_STEPS_FAILED, failures.c_str());
  SetupMessageBox(log, text ? text : failures.c_str(), kFailureCaption, MB_OK | MB_ICONHAND);
  if (text) LocalFree(text);
  return false;
}

void RunInstall(HINSTANCE instance) {
  INT_PTR chosen = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_WELCOME), g_main_window, WelcomeDlgProc, 0);
  // 0 means cancelled and -1 that the dialog could not be created; other values are the folder's
  // address.
  if (chosen == 0 || chosen == -1) {
    PostQuitMessage(0);
    return;
  }
  char* folder = reinterpret_cast<char*>(chosen);
  HWND log = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_LOG), g_main_window, LogDlgProc, 0);
  SetClassLongPtrA(log, GCLP_HICON, LONG_PTR(LoadIconA(instance, MAKEINTRESOURCEA(IDI_VANTOR))));
  hLogEdit = GetDlgItem(log, IDC_LOG_EDIT);
  // A limit of 0 raises the edit control to its maximum, as its default limit could cut a long
  // log.
  SendMessageA(hLogEdit, EM_LIMITTEXT, 0, 0);
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  bool verified_dll = false;
  int result = ExtractPayload(log, program, folder, &verified_dll);
  if (result != 0) {
    // Nothing of an incomplete product is announced: no shortcut, no registration.
    const char* reason = result == kTarMembersFailed || result <= 13 ? tar_error_table[result] : "";
    // The table is indexed only for codes up to 13 and for kTarMembersFailed; others give an empty
    // reason.
    char* text = LoadMessageString(IDS_FAILED, reason);
    SetupMessageBox(log, text ? text : "", kFailureCaption, MB_OK | MB_ICONHAND);
    if (text) LocalFree(text);
    DestroyWindow(log);
  } else if (!FinishingStepsDone(log, folder, verified_dll)) {
    DestroyWindow(log);
  } else {
    DestroyWindow(log);
    bool restart = (tar_pEto()->flags & kCtxRestartPending) != 0;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(restart ? IDD_FINISH_RESTART : IDD_FINISH), g_main_window,
                    FinishDlgProc, restart ? 2 : 0);
  }
  free(folder);
  PostQuitMessage(0);
}

ATOM RegisterInstallClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = InstallWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VANTOR));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszMenuName = kClassName;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CoInitialize(nullptr);
  g_instance = instance;
  if (!RegisterInstallClass(instance)) {
    MessageBoxA(nullptr, "Unable to register class", nullptr, MB_ICONEXCLAMATION);
    CoUninitialize();
    return 0;
  }
  char title[128] = "";
  LoadStringA(instance, IDS_TITLE, title, sizeof title);
  g_main_window = CreateWindowA(kClassName, title, 0x02CF0000, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!g_main_window) {
    MessageBoxA(nullptr, "Unable to create window", nullptr, MB_ICONEXCLAMATION);
    CoUninitialize();
    return 0;
  }
  ShowWindow(g_main_window, SW_SHOWMAXIMIZED);
  // Paints the backdrop now, before the modal welcome dialog takes over the thread.
  UpdateWindow(g_main_window);
  tar_tls_init();
  RunInstall(instance);
  MSG m;
  // GetMessage returns 0 for the quit message and -1 for an error; comparing with zero ends the
  // loop on both.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  tar_tls_free();
  UnregisterClassA(kClassName, instance);
  CoUninitialize();
  // The value comes from PostQuitMessage, which gets 0 on each path, so the exit code does not
  // tell a failed or cancelled installation from a finished one.
  return int(m.wParam);
}
