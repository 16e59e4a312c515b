// frame_boxes.cpp -- the frame's own boxes: printer set-up, About and technical support.
#include <string>

#include "manager/common/printing.h"
#include "manager/common/shared_routines.h"
#include "manager/frame/commands.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Belongs to the About box while it is up: loaded at WM_INITDIALOG, deleted and reset at
// WM_DESTROY. One variable is enough because the box is modal.
HBITMAP AboutBitmap = nullptr;

INT_PTR CALLBACK AboutBoxDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      AboutBitmap = LoadBitmapA(AppInstance, MAKEINTRESOURCEA(IDB_BANNER));
      CenterOnScreen(dialog);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // This pair only clears the dialog's own paint request; the drawing goes to the picture
      // control.
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      HWND picture = GetDlgItem(dialog, IDC_BANNER_PICTURE);
      if (AboutBitmap && picture) {
        HDC dc = GetDC(picture);
        DrawBitmap(dc, AboutBitmap, 0, 0);
        ReleaseDC(picture, dc);
        // Marks the control as painted, so its own WM_PAINT does not draw over the bitmap.
        ValidateRect(picture, nullptr);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (AboutBitmap) DeleteObject(AboutBitmap);
      AboutBitmap = nullptr;
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK TechSupportDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Returns the button that ended the box, IDOK or IDCANCEL, or -1 when it could not be created,
// which is reported here with the template's name.
INT_PTR RunBox(HWND frame, const char* templ, DLGPROC proc) {
  INT_PTR r = DialogBoxParamA(AppInstance, templ, frame, proc, 0);
  if (r == -1) MsgBoxIdText(frame, IDS_CANNOT_CREATE_DIALOG, templ, MB_ICONEXCLAMATION);
  return r;
}

}  // namespace

LRESULT AboutBoxDialog(HWND frame, UINT, WPARAM, LPARAM) {
  INT_PTR r = RunBox(frame, "ABOUTBOX", AboutBoxDlgProc);
  // IDCANCEL leaves the flag as it was; any other result, -1 included, clears it.
  if (r != IDCANCEL) DialogCancelled = 0;
  return r;
}

LRESULT TechSupportDialog(HWND frame, UINT, WPARAM, LPARAM) { return RunBox(frame, "TechSprt", TechSupportDlgProc); }
