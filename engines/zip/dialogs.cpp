// dialogs.cpp -- the comment dialog and the help and license dialogs.
#include <windows.h>

#include <string>

#include "engines/common/support.h"
#include "engines/zip/zip_dialogs.h"
#include "engines/zip/zip_engine.h"
#include "engines/zip/zip_res.h"

namespace {

// The dialog class's own cursor, kept from WM_INITDIALOG to WM_DESTROY. There is one slot, so it
// serves one comment dialog at a time.
HCURSOR g_comment_class_cursor = nullptr;

// Shared by the help and license dialogs, which need no start data; hence no lparam here.
INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        // Esc and the close box arrive as IDCANCEL too, so this one test covers each way out.
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

extern "C" INT_PTR CALLBACK GetCommentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* param = reinterpret_cast<CommentDialogParam*>(lparam);
      // Later messages do not carry the pointer, so it is kept in the dialog's own slot for
      // WM_COMMAND.
      SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(param));
      // This changes the window class, not just this window, so other dialogs of the class in the
      // process would keep the wait cursor unless WM_DESTROY put the old one back.
      g_comment_class_cursor = HCURSOR(SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(WaitCursor())));
      SendDlgItemMessageA(dialog, IDC_COMMENT_TEXT, EM_LIMITTEXT, kCommentMaxChars, 0);
      if (param->text[0]) {
        // Stored comments are OEM text; the edit shows ANSI. The buffer itself stays as it
        // is, so Cancel keeps it and OK converts the typed text only once.
        std::string shown(param->text);
        // Converting in place works because the ANSI form maps byte for byte and the length stays
        // the same.
        OemToCharBuffA(shown.c_str(), &shown[0], DWORD(shown.size()));
        SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, shown.c_str());
      }
      SetDlgItemTextA(dialog, IDC_COMMENT_NAME, param->name ? param->name : "");
      return TRUE;
    }
    case WM_COMMAND: {
      auto* param = reinterpret_cast<CommentDialogParam*>(GetWindowLongPtrA(dialog, DWLP_USER));
      // Controls can send WM_COMMAND before WM_INITDIALOG has stored the pointer; the slot is
      // still zero then.
      if (!param) break;
      switch (LOWORD(wparam)) {
        case IDOK: {
          std::string typed(kCommentMaxChars + 1, '\0');
          // The count includes the closing NUL, so up to kCommentMaxChars characters arrive,
          // matching the edit's limit.
          GetDlgItemTextA(dialog, IDC_COMMENT_TEXT, &typed[0], kCommentMaxChars + 1);
          typed.resize(lstrlenA(typed.c_str()));
          // Converts exactly the given count and adds no NUL, so the next line closes the text.
          // param->text must hold kCommentMaxChars + 1 bytes.
          CharToOemBuffA(typed.c_str(), param->text, DWORD(typed.size()));
          param->text[typed.size()] = 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      SetClassLongPtrA(dialog, GCLP_HCURSOR, LONG_PTR(g_comment_class_cursor));
      break;
  }
  return FALSE;
}

INT_PTR ShowCommentDialog(HWND owner, CommentDialogParam* param) {
  FlushStatusText();
  // The dialog is modal, so param need only live until this call returns. The result is IDOK with
  // param->text rewritten, or IDCANCEL with it unchanged.
  return DialogBoxParamA(g_engine.instance, "COMMENTS", owner, GetCommentDlgProc, LPARAM(param));
}

extern "C" INT_PTR CALLBACK LicenseDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return TextDialogProc(dialog, message, wparam);
}

extern "C" INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return TextDialogProc(dialog, message, wparam);
}

// Returns once the user closes the dialog; which button was used makes no difference.
void ShowTextDialog(tk::zip::ZipTextDialog which) {
  if (which == tk::zip::ZipTextDialog::kHelp)
    DialogBoxParamA(g_engine.instance, "HelpScreen", DialogOwner(), HelpDlgProc, 0);
  else
    DialogBoxParamA(g_engine.instance, "License", DialogOwner(), LicenseDlgProc, 0);
}
