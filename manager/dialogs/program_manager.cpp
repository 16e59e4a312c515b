// program_manager.cpp -- "New Item..." and "New Group..." put a program item or a group into the
// Program Manager through TK5DINTL, bound by ordinal.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Collects text from two small dialogs and passes it to the imported ProgmanAddItem and
// ProgmanCreateGroup when OK is pressed. The Show functions at the end run each dialog through
// RunManagerDialog with its own procedure, which reads the edit fields through ItemText, makes the
// call and ends the dialog with 1, or with 2 on Cancel. The item dialog also starts with a path
// built from the selection in the active archive window's directory list.
extern "C" int WINAPI ProgmanCreateGroup(const char* caption, const char* group_file);
extern "C" int WINAPI ProgmanAddItem(const char* command_line, const char* description, const char* icon_file,
                                     short icon_index);

namespace {

// max_chars leaves out the terminator, which GetDlgItemTextA counts in its limit, so 259 asks for
// a buffer of 260. Longer text is cut, and the resize drops the unused tail.
std::string ItemText(HWND dialog, int id, int max_chars) {
  std::string s(max_chars + 1, '\0');
  GetDlgItemTextA(dialog, id, &s[0], max_chars + 1);
  s.resize(lstrlenA(s.c_str()));
  return s;
}

INT_PTR CALLBACK AddItemDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterOnScreen(dialog);
      ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
      if (slot && slot->DirectoryList) {
        int sel = -1;
        // With room for one index, a multiple selection yields just its first line. LB_GETTEXTLEN
        // leaves out the null, so the length must stay below the size of TextBuf.
        if (SendMessageA(slot->DirectoryList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&sel)) == 1 && sel >= 0 &&
            SendMessageA(slot->DirectoryList, LB_GETTEXTLEN, sel, 0) < static_cast<LRESULT>(sizeof TextBuf)) {
          SendMessageA(slot->DirectoryList, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(TextBuf));
          std::string dir = slot->CurrentDirectory;
          if (!dir.empty() && dir.back() == '\\') dir.pop_back();
          std::string path = dir + "\\" + mgr::LineDisplayName(TextBuf, ShortNamesView != 0);
          SetDlgItemTextA(dialog, IDC_ADDITEM_PROGRAM, path.c_str());
        }
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          std::string program = ItemText(dialog, IDC_ADDITEM_PROGRAM, 259);
          std::string description = ItemText(dialog, IDC_ADDITEM_DESCRIPTION, 259);
          // The program file doubles as the icon file, with icon index 0.
          ProgmanAddItem(program.c_str(), description.c_str(), program.c_str(), 0);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_DIALOG_HELP:
          WinHelpA(dialog, HelpFilePath, HELP_CONTEXT, 7058);
          return TRUE;
      }
      break;
  }
  // Messages and command ids not handled above go to the dialog manager's default processing.
  return FALSE;
}

INT_PTR CALLBACK CreateGroupDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          std::string caption = ItemText(dialog, IDC_GROUP_CAPTION, 275);
          std::string file = ItemText(dialog, IDC_GROUP_FILE, 275);
          ProgmanCreateGroup(caption.c_str(), file.c_str());
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_DIALOG_HELP:
          WinHelpA(dialog, HelpFilePath, HELP_CONTEXT, 7057);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT ShowAddItemDialog(HWND owner, UINT, WPARAM, LPARAM) { return RunManagerDialog(owner, "AddItem", AddItemDlgProc, 0); }
LRESULT ShowCreateGroupDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "CreateGroup", CreateGroupDlgProc, 0);
}
