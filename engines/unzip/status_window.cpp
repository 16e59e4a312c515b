// status_window.cpp -- the modal status window that runs the work from a one-shot timer.
#include <windows.h>

#include "engines/common/support.h"
#include "engines/unzip/unzip_engine.h"
#include "engines/unzip/unzip_res.h"

namespace {

// Runs the archive work from inside a modal dialog. Opening the dialog sets a timer, whose message
// calls ProcessZipFile, and a posted IDOK then closes the window. The outcome travels in
// g_unzip.run_result, which becomes the dialog's result. SetStatusLine shows text only while
// g_status_window is set, from WM_INITDIALOG to WM_DESTROY.
constexpr UINT_PTR kStartTimer = 1;
HCURSOR g_saved_class_cursor = nullptr;

}  // namespace

int AskViewErrors(HWND owner) {
  FlushStatusText();
  char text[256];
  LoadEngineString(IDS_VIEW_ERRORS, text, sizeof text);
  return MessageBoxA(owner, text, g_engine.caption, MB_ICONWARNING | MB_YESNO);
}

void SetStatusLine(const char* text) {
  if (g_status_window) ShowStatusText(g_status_window, IDC_STATUS_LINE, text);
}

extern "C" INT_PTR CALLBACK StatusWinProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      g_status_window = dialog;
      // The cursor belongs to the window class, not to this one window, so the old one is kept and
      // put back in WM_DESTROY.
      g_saved_class_cursor =
          HCURSOR(SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(WaitCursor())));
      CenterDialogOnScreen(dialog);
      char format[64], caption[400];
      LoadEngineString(IDS_STATUS_CAPTION, format, sizeof format);
      wsprintfA(caption, format, g_unzip.buf.archive_path);
      SetWindowTextA(dialog, caption);
      SetTimer(dialog, kStartTimer, 500, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (wparam != kStartTimer) break;
      // A Win32 timer repeats until killed, and the run pumps messages, so a later tick could
      // otherwise start a second run inside the first.
      KillTimer(dialog, kStartTimer);
      g_unzip.run_result = ProcessZipFile();
      FlushStatusText();
      if (g_unzip.run_result != kUnzipOk) {
        SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
        g_unzip.view_errors = AskViewErrors(dialog);
      } else {
        g_unzip.view_errors = 0;
      }
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, g_unzip.run_result);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(g_saved_class_cursor));
      g_status_window = nullptr;
      break;
  }
  return FALSE;
}

LONG ShowStatusWindow() {
  INT_PTR r = DialogBoxParamA(g_engine.instance, "STATUSWIN", g_engine.owner, StatusWinProc, 0);
  return r == -1 ? -1 : LONG(r);
}
