// not_built.cpp -- the frame's commands this build does not carry yet: printer set-up, the
// About and support boxes, mail, and the user's Applications and Macros. Each does nothing.
#include "manager/frame/commands.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

LRESULT PrinterSetupCommand(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT AboutBoxDialog(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT TechSupportDialog(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT MailCommand(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT RunApplicationItem(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT RunMacroItem(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Mail is not bound in this build: its items stay grey, as when Simple MAPI is missing.
int BindMail(HWND) {
  if (!ManagerMenu) return 0;
  for (UINT id : {CMD_MAIL_LOG_ON, CMD_MAIL_LOG_OFF, CMD_MAIL_SEND, CMD_MAIL_FIND_FIRST, CMD_MAIL_FIND_NEXT, CMD_MAIL_READ,
                  CMD_MAIL_DELETE})
    EnableMenuItem(ManagerMenu, id, MF_BYCOMMAND | MF_GRAYED);
  return 0;
}
void UnbindMail() {}
