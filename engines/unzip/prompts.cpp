// prompts.cpp -- the overwrite dialog, the rename dialog, and the unused password dialog.
#include <windows.h>

#include "engines/common/support.h"
#include "engines/unzip/unzip_res.h"

namespace {

HCURSOR g_replace_cursor = nullptr;
HCURSOR g_input_cursor = nullptr;
char* g_input_buffer = nullptr;

constexpr int kRenameLength = 63;

}  // namespace

// The dialog's parameter is the output name; the result is the action chosen (151-154) or 2.
extern "C" INT_PTR CALLBACK ReplaceWithProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialogOnScreen(dialog);
      SetDlgItemTextA(dialog, IDC_REPLACE_NAME, reinterpret_cast<const char*>(lparam));
      CheckRadioButton(dialog, IDC_REPLACE_RENAME, IDC_REPLACE_SKIP, IDC_REPLACE_OVERWRITE);
      g_replace_cursor = HCURSOR(SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(WaitCursor())));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        int chosen = IDC_REPLACE_SKIP;
        for (int id = IDC_REPLACE_RENAME; id < IDC_REPLACE_SKIP; ++id)
          if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) chosen = id;
        EndDialog(dialog, chosen);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(g_replace_cursor));
      break;
  }
  return FALSE;
}

// The dialog's parameter is the name buffer: shown on opening, the new name on OK (at most
// 63 characters), emptied on Cancel.
extern "C" INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      g_input_cursor = HCURSOR(SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(WaitCursor())));
      g_input_buffer = reinterpret_cast<char*>(lparam);
      CenterDialogOnScreen(dialog);
      SetDlgItemTextA(dialog, IDC_INPUT_OLD_NAME, g_input_buffer);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        GetDlgItemTextA(dialog, IDC_INPUT_NEW_NAME, g_input_buffer, kRenameLength + 1);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        g_input_buffer[0] = 0;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(g_input_cursor));
      break;
  }
  return FALSE;
}

// Exported beside the others; no template uses it.
extern "C" INT_PTR CALLBACK GetPasswordProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
