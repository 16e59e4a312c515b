// modes.cpp -- switching between Express and Manager mode: menus, accelerators, the workspace's
// windows, the status panes and the title.
#include <cstdio>

#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/frame/frame.h"
#include "manager/frame/settings.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {
void ShowBars(int how) {
  if (ShowToolbar && ToolbarWindow) {
    ShowWindow(ToolbarWindow, how);
    UpdateWindow(ToolbarWindow);
  }
  if (ShowDriveBar && DriveBarWindow) {
    ShowWindow(DriveBarWindow, how);
    UpdateWindow(DriveBarWindow);
  }
  if (MdiClientWindow) {
    ShowWindow(MdiClientWindow, how);
    UpdateWindow(MdiClientWindow);
  }
}
// Its own style, not IsWindowVisible: while the frame is made (hidden) no child counts as visible.
bool ShownStyle(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }
}  // namespace

int SetProgramMode(HWND window, const char* mode_name) {
  HWND frame = window;
  if (GetWindowLongA(frame, GWL_STYLE) & WS_CHILD) frame = GetParent(frame);
  if (!frame || (GetWindowLongA(frame, GWL_STYLE) & WS_CHILD)) return 0;
  if (!(GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION)) return 0;

  const bool express = mgr::EqualNoCase(mode_name ? mode_name : "", "Express");
  int offset = 0;
  if (!express && ActiveArchiveWindow && IsWindow(ActiveArchiveWindow) && IsZoomed(ActiveArchiveWindow)) offset = 1;
  HMENU menu = express ? ExpressMenu : ManagerMenu;
  if (!menu || !SetMenu(frame, menu)) return 0;
  ManagerMode = express ? 0 : 1;

  // The window menu goes with the Manager menu only. Some systems answer 0 even when the
  // menu was attached, so success is what the frame's menu now is.
  HMENU window_menu = express ? GetSubMenu(ExpressMenu, 10) : GetSubMenu(ManagerMenu, 8 + offset);
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(window_menu));
  if (GetMenu(frame) != menu) return 0;

  if (!express) {
    CurrentAccelerators = ManagerAccelerators;
    CheckMenuItem(ManagerMenu, CMD_ARCHIVE_PROGRESS, MF_BYCOMMAND | (ViewArchiveProgress ? MF_CHECKED : MF_UNCHECKED));
    if (MdiClientWindow && !ShownStyle(MdiClientWindow)) ShowBars(SW_SHOW);
  } else {
    CurrentAccelerators = ExpressAccelerators;
    CheckMenuItem(ExpressMenu, CMD_EXPRESS_ARCHIVE_PROGRESS, MF_BYCOMMAND | (ViewArchiveProgress ? MF_CHECKED : MF_UNCHECKED));
    if (MdiClientWindow && ShownStyle(MdiClientWindow)) ShowBars(SW_HIDE);
  }

  std::string ini = IniFilePath();
  if (!express) {
    BuildApplicationsMenu(GetSubMenu(ManagerMenu, 7 + offset));
    BuildMacrosMenu(GetSubMenu(ManagerMenu, 4 + offset));
    if (StatusModePane) SetWindowTextA(StatusModePane, "Manager Mode");
    WritePrivateProfileStringA("switches", "Mode", "Manager", ini.c_str());
  } else {
    if (StatusModePane) SetWindowTextA(StatusModePane, "Express Mode");
    StatusHelpText[0] = 0;  // the layout below shows it again
    for (HWND pane : {StatusHelpPane, StatusDirPane, StatusArchivePane})
      if (pane) SetWindowTextA(pane, "");
    WritePrivateProfileStringA("switches", "Mode", "Express", ini.c_str());
  }

  char title[64];
  std::snprintf(title, sizeof title, express ? "%s - Express Mode" : "%s - Manager Mode", ProgramCaption);
  SetWindowTextA(frame, title);
  DrawMenuBar(frame);

  RECT r;
  GetClientRect(frame, &r);
  WPARAM how = IsZoomed(frame) ? SIZE_MAXIMIZED : IsIconic(frame) ? SIZE_MINIMIZED : SIZE_RESTORED;
  SendMessageA(frame, WM_SIZE, how, MAKELPARAM(r.right, r.bottom));
  return 1;
}
