// status_window.cpp -- the modal progress window that runs the work from a one-shot timer.
#include <windows.h>

#include <string>
#include <vector>

#include "engines/common/support.h"
#include "engines/zip/zip_engine.h"
#include "engines/zip/zip_res.h"

namespace {

// Identifies the one-shot timer that starts the run, so WM_INITDIALOG can return before the work
// begins.
constexpr UINT_PTR kStartTimer = 1;
// The cursor belongs to the window class, not to one dialog, so the old one is kept here until
// closing puts it back.
HCURSOR g_saved_class_cursor = nullptr;

bool HasStatusWindow() { return g_status_window && g_zip.run.options.status_window; }

}  // namespace

int AskViewErrors(HWND owner) {
  FlushStatusText();
  char text[256];
  LoadEngineString(IDS_VIEW_ERRORS, text, sizeof text);
  return MessageBoxA(owner, text, g_engine.caption, MB_ICONWARNING | MB_YESNO);
}

void SetStatusLine(const char* text) {
  if (HasStatusWindow()) ShowStatusText(g_status_window, IDC_STATUS_LINE, text);
}

void SetStatusArchive(const std::string& stored_name) {
  if (!HasStatusWindow()) return;
  std::string shown = stored_name;
  for (char& c : shown)
    if (c == '/') c = '\\';
  char format[64];
  LoadEngineString(IDS_ZIPPING_FILE, format, sizeof format);
  // Name length plus the whole format leaves room for the name in place of %s and the closing NUL.
  std::vector<char> caption(shown.size() + sizeof format + 1);
  wsprintfA(caption.data(), format, shown.c_str());
  ShowStatusText(g_status_window, 0, caption.data());
}

HWND DialogOwner() {
  FlushStatusText();
  // Without a usable progress window, dialogs fall back to the caller's window.
  return HasStatusWindow() ? g_status_window : g_engine.owner;
}

extern "C" INT_PTR CALLBACK StatusBarDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      g_status_window = dialog;
      g_saved_class_cursor = HCURSOR(SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(WaitCursor())));
      char text[256];
      LoadEngineString(IDS_BUILDING_LIST, text, sizeof text);
      SetDlgItemTextA(dialog, IDC_STATUS_LINE, text);
      UpdateWindow(GetDlgItem(dialog, IDC_STATUS_LINE));
      LoadEngineString(IDS_ZIPPING_FILE, text, sizeof text);
      char caption[300];
      wsprintfA(caption, text, "");
      SetWindowTextA(dialog, caption);
      CenterDialogOnScreen(dialog);
      SetTimer(dialog, kStartTimer, 500, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (wparam != kStartTimer) break;
      // A Windows timer repeats until killed. It must go before the run, because a message box or
      // dialog opened meanwhile dispatches messages, and another tick would start a second run.
      KillTimer(dialog, kStartTimer);
      g_zip.run_code = RunZipCommand(g_zip.command.c_str());
      FlushStatusText();
      g_zip.run_ended = true;
      if (g_zip.run_code == 0) {
        g_zip.view_errors = IDNO;
      } else {
        SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
        g_zip.view_errors = AskViewErrors(dialog);
      }
      // Closing goes through the WM_COMMAND branch, which restores the class cursor before ending
      // the dialog.
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        // An OK or Cancel while the run is busy ends the dialog once the run returns.
        SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(g_saved_class_cursor));
        // A finished run returns its own code, such as 0 for success; before that the result is
        // IDCANCEL, 2.
        EndDialog(dialog, g_zip.run_ended ? g_zip.run_code : IDCANCEL);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      // From here status updates do nothing and DialogOwner no longer returns a destroyed window.
      g_status_window = nullptr;
      break;
  }
  return FALSE;
}

// Blocks until EndDialog supplies the result.
INT_PTR ShowProgressWindow() {
  return DialogBoxParamA(g_engine.instance, "StatusWin", g_engine.owner, StatusBarDlgProc,
                         LPARAM(g_zip.command.c_str()));
}
