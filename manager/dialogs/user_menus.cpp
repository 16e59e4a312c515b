// user_menus.cpp -- APPLICATIONS and MACROS: the entries of the Applications and Macros menus,
// kept in "tk53intl.ini" as they are edited; Done rebuilds the menu.
#include <cstdio>
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/core/user_settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// One set of functions edits two lists of user menu entries, with a UserDialog record holding what
// differs between the Applications and Macros dialogs. The settings are the working store: Items
// reloads the slots for each operation and WriteItem puts one slot back at once. The list box
// holds only captions, so an entry is found by the caption of the selected line. Closing the
// dialog, by its done button or by Cancel, makes RebuildMenu refill the popup from the stored
// slots in list order, so Cancel undoes no edit.
struct UserDialog {
  // Held by reference, so the record it names must outlive this one.
  const mgr::UserItemKind& kind;
  int list, caption, program, parameters, minimised;  // minimised 0: no box
  int add, remove, update, done;
  DWORD help;
  bool centre;
  UINT full_message;
  // Zero-based, and counted without the extra entry that RebuildMenu allows for.
  int menu_position;  // among the frame's top-level menus
  INT_PTR done_result;
};
// In this dialog IDOK adds an entry and leaves the dialog open, while IDCANCEL is the done button.
const UserDialog kApps = {mgr::kApplicationItems, IDC_APP_LIST, IDC_APP_CAPTION, IDC_APP_PROGRAM,
                          IDC_APP_PARAMETERS, IDC_APP_MINIMIZED, IDOK, IDC_APP_DELETE, IDC_APP_UPDATE,
                          IDCANCEL, 7013, false, IDS_APPLICATIONS_FULL, 7, 1};
// The 0 stands in the minimised place, so ShowItem sets no box and Edited reports the item as not
// minimised.
const UserDialog kMacros = {mgr::kMacroItems, IDC_MACRO_LIST, IDC_MACRO_CAPTION, IDC_MACRO_PROGRAM,
                            IDC_MACRO_COMMAND, 0, IDC_MACRO_ADD, IDC_MACRO_DELETE, IDC_MACRO_UPDATE,
                            IDC_MACRO_DONE, 7014, true, IDS_MACROS_FULL, 4, 2};

// An index in the result is the slot number WriteItem takes. A slot with an empty caption is free.
std::vector<mgr::UserItem> Items(const UserDialog& d) { return mgr::LoadUserItems(d.kind, ProfileIni(IniFilePath())); }

// Storing a default UserItem is how RemoveItem frees a slot.
void WriteItem(const UserDialog& d, int index, const mgr::UserItem& item) {
  for (const mgr::KeyValue& kv : mgr::UserItemKeys(d.kind, index, item)) WriteSetting(kv);
}

// LB_GETTEXTLEN leaves out the null that LB_GETTEXT writes, so a caption of 5 characters needs 6
// bytes before the string is cut back to 5. An invalid index gives LB_ERR, which is negative, and
// so an empty string.
std::string ListText(HWND dialog, const UserDialog& d, int index) {
  HWND list = GetDlgItem(dialog, d.list);
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(static_cast<size_t>(n));
  return s;
}

// Callers also pass a default UserItem to clear the fields after an edit.
void ShowItem(HWND dialog, const UserDialog& d, const mgr::UserItem& item) {
  SetDlgItemTextA(dialog, d.caption, item.caption.c_str());
  SetDlgItemTextA(dialog, d.program, item.program.c_str());
  SetDlgItemTextA(dialog, d.parameters, item.parameters.c_str());
  if (d.minimised) CheckDlgButton(dialog, d.minimised, item.minimised ? BST_CHECKED : BST_UNCHECKED);
}

// If no slot has the caption, the fields keep what they show.
void ShowSlotOf(HWND dialog, const UserDialog& d, const std::string& caption, bool ignore_case) {
  std::vector<mgr::UserItem> items = Items(d);
  int i = mgr::FindUserItem(items, caption, ignore_case);
  if (i >= 0) ShowItem(dialog, d, items[static_cast<size_t>(i)]);
}

mgr::UserItem Edited(HWND dialog, const UserDialog& d) {
  mgr::UserItem item;
  item.caption = DialogItemText(dialog, d.caption, 64);
  item.program = DialogItemText(dialog, d.program, 259);
  item.parameters = DialogItemText(dialog, d.parameters, 259);
  // The id is tested first because 0 means there is no box to ask.
  item.minimised = d.minimised && IsItemChecked(dialog, d.minimised);
  return item;
}

// 3016 or 3017 for an item that cannot be kept; true when it can.
bool Acceptable(HWND dialog, const mgr::UserItem& item) {
  switch (mgr::CheckUserItem(item)) {
    case mgr::UserItemCheck::kNoCaption: MsgBoxId(dialog, IDS_NEED_MENU_DESCRIPTION); return false;
    case mgr::UserItemCheck::kNoProgram: MsgBoxId(dialog, IDS_NEED_PROGRAM_NAME); return false;
    default: return true;
  }
}

// The free slot is looked for before the item is checked, so a full list is reported even for an
// incomplete item, and the fields are cleared. An item that fails the check stays in the fields
// for correction. The result is 1 on every path, which tells the dialog manager that the message
// was handled.
int AddItem(HWND dialog, const UserDialog& d) {
  mgr::UserItem item = Edited(dialog, d);
  std::vector<mgr::UserItem> items = Items(d);
  int free_slot = -1;
  // Stops at the first empty caption: with slots 0 and 1 in use and 2 free, free_slot becomes 2.
  for (size_t i = 0; i < items.size() && free_slot < 0; ++i)
    if (items[i].caption.empty()) free_slot = static_cast<int>(i);
  if (free_slot < 0) {
    // The loaded text is a format string that receives the number of slots.
    std::string format = LoadStringText(d.full_message);
    char text[160];
    std::snprintf(text, sizeof text, format.c_str(), d.kind.slots);
    ShowMessageBox(dialog, text, ProgramCaption, MB_ICONEXCLAMATION);
    ShowItem(dialog, d, mgr::UserItem{});
    return 1;
  }
  if (!Acceptable(dialog, item)) return 1;
  WriteItem(d, free_slot, item);
  SendDlgItemMessageA(dialog, d.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.caption.c_str()));
  ShowItem(dialog, d, mgr::UserItem{});
  return 1;
}

int RemoveItem(HWND dialog, const UserDialog& d) {
  HWND list = GetDlgItem(dialog, d.list);
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0) {
    MsgBoxId(dialog, IDS_NO_ITEMS_TO_DELETE);
    return 1;
  }
  LRESULT current = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (current == LB_ERR) {
    // Only a dialog with a minimised box reports a missing selection; the Macros dialog returns
    // silently.
    if (d.minimised) MsgBoxId(dialog, IDS_SELECT_AN_ITEM);
    return 1;
  }
  std::string caption = ListText(dialog, d, static_cast<int>(current));
  std::vector<mgr::UserItem> items = Items(d);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].caption == caption) WriteItem(d, static_cast<int>(i), mgr::UserItem{});
  SendMessageA(list, LB_DELETESTRING, current, 0);
  return 1;
}

int ModifyItem(HWND dialog, const UserDialog& d) {
  HWND list = GetDlgItem(dialog, d.list);
  LRESULT current = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (current == LB_ERR) {
    MsgBoxId(dialog, IDS_SELECT_AN_ITEM);
    return 1;
  }
  // The old caption, still in the list, finds the slot; the edited fields may already hold a new
  // one.
  std::string caption = ListText(dialog, d, static_cast<int>(current));
  mgr::UserItem item = Edited(dialog, d);
  std::vector<mgr::UserItem> items = Items(d);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].caption != caption) continue;
    // Leaving here keeps the stored slot, the list line and the typed text as they were.
    if (!Acceptable(dialog, item)) return 1;
    WriteItem(d, static_cast<int>(i), item);
  }
  // A list box has no message for changing a line's text, so the line is deleted and added again.
  // It may land in another place, and the menu follows that order.
  SendMessageA(list, LB_DELETESTRING, current, 0);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.caption.c_str()));
  ShowItem(dialog, d, mgr::UserItem{});
  return 1;
}

// The menu in list order; a maximised archive window puts its system menu first in the bar.
void RebuildMenu(HWND dialog, const UserDialog& d) {
  // The frame's current menu is used only when ManagerMenu is null.
  HMENU bar = ManagerMenu ? ManagerMenu : (FrameWindow ? GetMenu(FrameWindow) : nullptr);
  if (!bar) return;
  BOOL maximised = FALSE;
  // WM_MDIGETACTIVE reports through its lparam whether the active child is maximised. The shift
  // applies only when bar is the menu the frame shows, since that is where the extra entry sits:
  // Applications then moves from 7 to 8 and Macros from 4 to 5.
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
  int position = d.menu_position + (maximised && GetMenu(FrameWindow) == bar ? 1 : 0);
  HMENU popup = GetSubMenu(bar, position);
  if (!popup) return;
  std::vector<std::string> order;
  LRESULT n = SendDlgItemMessageA(dialog, d.list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) order.push_back(ListText(dialog, d, i));
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  // Items reads the settings again, so the menu shows the edits already written, while order
  // carries the sequence of the list box.
  for (const mgr::MenuItemText& item : mgr::UserMenu(d.kind, Items(d), order))
    AppendMenuA(popup, MF_STRING, item.id, item.text.c_str());
  if (FrameWindow) DrawMenuBar(FrameWindow);
}

INT_PTR UserDlgProc(const UserDialog& d, HWND dialog, UINT message, WPARAM wparam) {
  if (DialogHelp(dialog, message, wparam, d.help)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, d.centre);
      SendDlgItemMessageA(dialog, d.caption, EM_LIMITTEXT, 64, 0);
      SendDlgItemMessageA(dialog, d.program, EM_LIMITTEXT, 260, 0);
      SendDlgItemMessageA(dialog, d.parameters, EM_LIMITTEXT, 260, 0);
      for (const mgr::UserItem& item : Items(d))
        if (!item.caption.empty())
          SendDlgItemMessageA(dialog, d.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.caption.c_str()));
      // Selecting the first line and showing its slot makes the fields agree with the list from
      // the start.
      if (SendDlgItemMessageA(dialog, d.list, LB_GETCOUNT, 0, 0) > 0) {
        SendDlgItemMessageA(dialog, d.list, LB_SETCURSEL, 0, 0);
        ShowSlotOf(dialog, d, ListText(dialog, d, 0), true);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      // Other notifications from the list carry the same id, so the notification code must be
      // tested too.
      if (id == d.list && HIWORD(wparam) == LBN_SELCHANGE) {
        LRESULT current = SendDlgItemMessageA(dialog, d.list, LB_GETCURSEL, 0, 0);
        if (current != LB_ERR) ShowSlotOf(dialog, d, ListText(dialog, d, static_cast<int>(current)), false);
        return TRUE;
      }
      if (id == d.add) return AddItem(dialog, d);
      if (id == d.remove) return RemoveItem(dialog, d);
      if (id == d.update) return ModifyItem(dialog, d);
      // Escape and the close box arrive as IDCANCEL. They rebuild the menu as the done button
      // does, because the edits are already stored.
      if (id == d.done || id == IDCANCEL) {
        // RebuildMenu reads the order from the list box, so it runs before the dialog is ended.
        RebuildMenu(dialog, d);
        EndDialog(dialog, d.done_result);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK ApplicationsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return UserDlgProc(kApps, dialog, message, wparam);
}
INT_PTR CALLBACK MacrosDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return UserDlgProc(kMacros, dialog, message, wparam);
}

}  // namespace

// These six bind the shared functions to one record for callers elsewhere. The dialog passed must
// be the matching one, since the control ids come from that record.
int AddApplication(HWND dialog) { return AddItem(dialog, kApps); }
int RemoveApplication(HWND dialog) { return RemoveItem(dialog, kApps); }
int ModifyApplication(HWND dialog) { return ModifyItem(dialog, kApps); }
int AddMacro(HWND dialog) { return AddItem(dialog, kMacros); }
int RemoveMacro(HWND dialog) { return RemoveItem(dialog, kMacros); }
int ModifyMacro(HWND dialog) { return ModifyItem(dialog, kMacros); }

LRESULT ShowApplicationsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "APPLICATIONS", ApplicationsDlgProc, 0);
}
LRESULT ShowMacrosDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "MACROS", MacrosDlgProc, 0);
}
