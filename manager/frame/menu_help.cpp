// menu_help.cpp -- menu help on the status bar.
#include "manager/frame/menu_help.h"

#include "manager/frame/core/frame_rules.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Shows the description found for the selected command identifier on the status bar; an identifier
// without an entry shows the ready text and leaves MenuHelpContext as it was.
LRESULT ShowMenuHelp(HWND, UINT, WPARAM wparam, LPARAM) {
  UINT string_id = IDS_READY;
  if (std::optional<mgr::MenuHelp> h = mgr::FindMenuHelp(LOWORD(wparam))) {
    string_id = h->string_id;
    MenuHelpContext = h->context;
  }
  LoadStringA(AppInstance, string_id, StatusHelpText, sizeof StatusHelpText);
  if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
  return 1;
}
