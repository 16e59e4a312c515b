// masks.cpp -- the dialogs that act on the lists of the active archive window: DIR_MASK (the
// list's mask), SelByType (selecting lines by patterns) and FileProps (a file's attributes).
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "shared/wildcard.h"
#include "shared/win32/file_calls.h"

namespace {

// Lets the user change how the active archive window's lists are filtered, which lines are
// selected, and a file's attributes. Each Show function runs a dialog template with its own
// procedure, and the procedures find their target through ActiveSlot and the list that last had
// the focus. The mask dialog stores its text in the slot and reloads that list, while the
// selection dialog works on the list lines directly. The properties dialog keeps a path in a
// window property from its setup until it is destroyed.
constexpr int kMaskChars = 63;

// Callers test the result for null before they use it.
ArchiveWindowSlot* ActiveSlot() { return SlotOf(ActiveArchiveWindow); }

// The middle test matters when both handles are null: without it they would compare equal, and a
// missing archive list would count as focused.
bool ArchiveListFocused(const ArchiveWindowSlot* slot) {
  return slot && slot->LastFocusedList && slot->LastFocusedList == slot->ArchiveList;
}

// A bad index makes the length -1 and gives an empty string. A length of 0 goes on with a one-byte
// buffer and also ends up empty.
std::string LineAt(HWND list, int index) {
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (n < 0) return std::string();
  std::vector<char> line(static_cast<size_t>(n) + 1, 0);
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
  return line.data();
}

INT_PTR CALLBACK DirMaskDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7063)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_MASK_NEW, EM_LIMITTEXT, 260, 0);
      ArchiveWindowSlot* slot = ActiveSlot();
      // ApplyListMask uses the same focus test, so the mask shown here belongs to the list that OK
      // will change.
      const char* mask = !slot ? "" : ArchiveListFocused(slot) ? slot->ArchiveMask : slot->DirMask;
      SetDlgItemTextA(dialog, IDC_MASK_CURRENT, mask);
      SetDlgItemTextA(dialog, IDC_MASK_NEW, mask);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_MASK_ALL:
        case IDC_MASK_PROGRAMS:
        case IDC_MASK_ARJ:
        case IDC_MASK_ZIP:
        case IDC_MASK_ARCHIVES: {
          mgr::MaskBoxes b;
          b.all = IsItemChecked(dialog, IDC_MASK_ALL);
          b.programs = IsItemChecked(dialog, IDC_MASK_PROGRAMS);
          b.arj = IsItemChecked(dialog, IDC_MASK_ARJ);
          b.zip = IsItemChecked(dialog, IDC_MASK_ZIP);
          b.archives = IsItemChecked(dialog, IDC_MASK_ARCHIVES);
          int id = LOWORD(wparam);
          // MaskClick receives the boxes by pointer and may change them, so all five are written
          // back after a single click. When it returns no text, the mask in the edit field stays
          // as it was.
          std::optional<std::string> text = mgr::MaskClick(id, IsItemChecked(dialog, id), &b);
          ApplyControls(dialog, {{IDC_MASK_ALL, b.all, true},
                                 {IDC_MASK_PROGRAMS, b.programs, true},
                                 {IDC_MASK_ARJ, b.arj, true},
                                 {IDC_MASK_ZIP, b.zip, true},
                                 {IDC_MASK_ARCHIVES, b.archives, true}});
          if (text) SetDlgItemTextA(dialog, IDC_MASK_NEW, text->c_str());
          return TRUE;
        }
        case IDOK:
          // Comes before EndDialog because ApplyListMask reads the new mask from this dialog's
          // edit field.
          ApplyListMask(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Selects (or deselects) the lines of the last focused list whose names match a pattern.
void SelectByPatterns(HWND dialog, bool select) {
  ArchiveWindowSlot* slot = ActiveSlot();
  HWND list = slot ? slot->LastFocusedList : nullptr;
  if (!list) return;
  std::vector<std::string> patterns = mgr::SplitMask(DialogItemText(dialog, IDC_SELTYPE_TEXT, kMaskChars));
  // Holds back painting so that the list isn't redrawn for each line whose selection changes.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // Patterns are compared with the name derived the same way as for painting, so the short names
    // setting affects what matches.
    std::string name = mgr::LineDisplayName(LineAt(list, i), ShortNamesView != 0);
    for (const std::string& p : patterns) {
      if (!MatchWildcard(name.c_str(), p.c_str())) continue;
      // The first matching pattern settles a line, and lines that match none keep their state.
      // Selecting *.zip therefore adds to an existing selection instead of replacing it.
      SendMessageA(list, LB_SETSEL, select, i);
      break;
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on doesn't repaint by itself, so the whole list is invalidated.
  InvalidateRect(list, nullptr, TRUE);
}

INT_PTR CALLBACK SelByTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7066)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, false);
      SendDlgItemMessageA(dialog, IDC_SELTYPE_TEXT, EM_LIMITTEXT, kMaskChars, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_SELTYPE_SELECT:
        case IDC_SELTYPE_DESELECT:
          SelectByPatterns(dialog, LOWORD(wparam) == IDC_SELTYPE_SELECT);
          EndDialog(dialog, LOWORD(wparam));
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// FileProps: the path of the file or directory shown.
std::string PropsPath(HWND dialog) { return static_cast<const char*>(GetPropA(dialog, "TkPropsPath")); }

INT_PTR CALLBACK FilePropsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7070)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, false);
      ArchiveWindowSlot* slot = ActiveSlot();
      int index = -1;
      // The buffer has room for one index, and the message returns how many it copied. With three
      // lines selected it returns 1 and the first of them is used.
      if (!slot || SendMessageA(slot->DirectoryList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index)) != 1) {
        CancelDialog(dialog);
        return TRUE;
      }
      std::string line = LineAt(slot->DirectoryList, index);
      std::string name;
      bool directory = false;
      // Drive lines such as [-c-] must be caught before the directory test below, which would take
      // -c- for a directory name.
      if (line.size() > 1 && line[0] == '[' && line[1] == '-') {
        MsgBoxId(dialog, IDS_NO_DRIVE_LETTERS);
        CancelDialog(dialog);
        return TRUE;
      }
      if (!line.empty() && line[0] == '[') {
        size_t close = line.find(']');
        // For [docs] the closing bracket is at index 5, so four characters from index 1 give docs.
        // Without a closing bracket the rest of the line is taken.
        name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        directory = true;
      } else {
        name = mgr::LineDisplayName(line, ShortNamesView != 0);
      }
      std::string folder = slot->CurrentDirectory;
      std::string path = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + name;
      // The path is needed again when OK arrives in a later message, so it lives on the heap. The
      // dialog owns it and frees it in WM_DESTROY.
      SetPropA(dialog, "TkPropsPath", new char[path.size() + 1]);
      lstrcpyA(static_cast<char*>(GetPropA(dialog, "TkPropsPath")), path.c_str());
      SetWindowTextA(dialog, ("Properties For - " + name).c_str());
      SetDlgItemTextA(dialog, IDC_PROPS_NAME, name.c_str());
      SetDlgItemTextA(dialog, IDC_PROPS_PATH, folder.c_str());
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (tk::win32::FileAttributeData(path.c_str(), &data)) {
        FILETIME local;
        SYSTEMTIME st;
        // File times are kept in UTC and must be converted to local time before being split into
        // fields. If either conversion fails, the date isn't set.
        if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st))
          SetDlgItemTextA(dialog, IDC_PROPS_DATE,
                          mgr::PropertiesDateText({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}).c_str());
        bool is_dir = directory || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        // Joins the two 32-bit halves so that files of 4 GB and more show their full size: a high
        // part of 1 and a low part of 0 give 4294967296.
        SetDlgItemTextA(dialog, IDC_PROPS_SIZE, is_dir ? "N/A" : std::to_string((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow).c_str());
        DWORD a = data.dwFileAttributes;
        CheckDlgButton(dialog, IDC_PROPS_READ_ONLY, (a & FILE_ATTRIBUTE_READONLY) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PROPS_HIDDEN, (a & FILE_ATTRIBUTE_HIDDEN) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PROPS_ARCHIVE, (a & FILE_ATTRIBUTE_ARCHIVE) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PROPS_SYSTEM, (a & FILE_ATTRIBUTE_SYSTEM) ? BST_CHECKED : BST_UNCHECKED);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          DWORD a = 0;
          if (IsItemChecked(dialog, IDC_PROPS_READ_ONLY)) a |= FILE_ATTRIBUTE_READONLY;
          if (IsItemChecked(dialog, IDC_PROPS_HIDDEN)) a |= FILE_ATTRIBUTE_HIDDEN;
          if (IsItemChecked(dialog, IDC_PROPS_ARCHIVE)) a |= FILE_ATTRIBUTE_ARCHIVE;
          if (IsItemChecked(dialog, IDC_PROPS_SYSTEM)) a |= FILE_ATTRIBUTE_SYSTEM;
          // The property is missing if setup was cancelled before storing it, and building a
          // string from a null pointer is undefined. FILE_ATTRIBUTE_NORMAL stands for no
          // attributes and is valid only by itself, so it is used when no box is checked.
          if (GetPropA(dialog, "TkPropsPath")) SetFileAttributesA(PropsPath(dialog).c_str(), a ? a : FILE_ATTRIBUTE_NORMAL);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // RemovePropA detaches the pointer and returns it. After a cancelled setup it returns null,
      // which delete[] accepts.
      delete[] static_cast<char*>(RemovePropA(dialog, "TkPropsPath"));
      break;
  }
  return FALSE;
}

}  // namespace

// Returns 0 when there is no active slot, otherwise 1 after storing the mask and refreshing the
// list.
int ApplyListMask(HWND dialog) {
  ArchiveWindowSlot* slot = ActiveSlot();
  if (!slot) return 0;
  std::string mask = DialogItemText(dialog, IDC_MASK_NEW, kMaskChars);
  if (ArchiveListFocused(slot)) {
    lstrcpynA(slot->ArchiveMask, mask.c_str(), kPathField);
    // Subtracting the start of the array turns the slot pointer into its index. The reload
    // receives nothing but that index, so the mask has to be in the slot already.
    ReloadArchiveList(static_cast<int>(slot - WindowSlots));
  } else {
    lstrcpynA(slot->DirMask, mask.c_str(), kPathField);
    RefreshDirList(slot);
  }
  return 1;
}

LRESULT ShowDirMaskDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "DIR_MASK", DirMaskDlgProc, 0);
}

LRESULT ShowSelByTypeDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "SelByType", SelByTypeDlgProc, 0);
}

LRESULT ShowFilePropsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ActiveSlot();
  if (!slot) {
    // No dialog runs on this path, so the cancelled state is set by hand to match the returned
    // IDCANCEL.
    DialogCancelled = 1;
    return IDCANCEL;
  }
  int index = -1;
  // Checked before the dialog opens, so an empty selection brings up a message instead. The null
  // test also covers FilePropsDlgProc, which uses the list handle without testing it.
  if (!slot->DirectoryList ||
      SendMessageA(slot->DirectoryList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index)) != 1) {
    MsgBoxId(nullptr, IDS_NO_SELECTION);
    return IDOK;
  }
  return RunManagerDialog(owner, "FileProps", FilePropsDlgProc, 0);
}
