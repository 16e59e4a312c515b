// associations.cpp -- the association table over the registry's class root and WIN.INI
// [Extensions], the lookup the list painter uses, and the Associate dialog.
#include <optional>
#include <string>
#include <vector>

#include "manager/common/file_dialogs.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/core/user_settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Ties file extensions to commands, read from the registry's class root and the [Extensions]
// profile section, and lets the user change one of them. LoadAssociations rebuilds g_table from
// both sources, and FindAssociation and InitAssociate read it, so they find nothing before the
// first load. AssociateSelectedFile checks the selection and hands the file name to
// AssociateDlgProc, which fills the dialog through InitAssociate and stores the choice through
// AssociateOk. AssociateOk writes to the registry and the profile, not to g_table; the table
// follows only when LoadAssociations runs again.
std::vector<mgr::AssociationEntry> g_table;

// A key's default value; nothing when it cannot be opened or read.
bool DefaultValue(HKEY root, const std::string& path, std::string* out) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char buf[1024];
  // One byte is held back for the terminator set below, because registry strings need not be
  // stored with one. A value longer than 1023 bytes makes the query fail, and the function returns
  // false.
  DWORD size = sizeof buf - 1, type = 0;
  LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buf[size < sizeof buf ? size : sizeof buf - 1] = 0;
  *out = buf;
  return true;
}

// Tests only that the key can be opened for reading; it may have no default value.
bool KeyExists(const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// RegCreateKeyA opens an existing key or makes it along with any missing parents, so a path like
// "class\shell\open\command" needs one call. The length passed counts the terminating zero, as
// REG_SZ asks.
bool SetDefault(const std::string& path, const std::string& value) {
  HKEY key;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
  LONG r = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

// The names of the class root's keys, in enumeration order.
std::vector<std::string> ClassRootKeys() {
  std::vector<std::string> names;
  char name[260];
  // Registry key names have at most 255 characters, so the buffer holds any of them. The loop
  // stops at the first result that is not success, normally the end of the list.
  for (DWORD i = 0; RegEnumKeyA(HKEY_CLASSES_ROOT, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

std::vector<mgr::WinIniExtension> WinIniExtensions() {
  std::vector<char> keys(32768, 0);
  // With a null key name the call returns all key names of the section, each ended by a zero, with
  // an empty name after the last.
  GetProfileStringA("Extensions", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()));
  std::vector<mgr::WinIniExtension> out;
  // Steps from name to name by length plus one and stops at the empty name: from "txt" the pointer
  // moves 4 bytes to the next.
  for (const char* k = keys.data(); *k; k += lstrlenA(k) + 1) {
    char value[300] = "";
    GetProfileStringA("Extensions", k, "", value, sizeof value);
    out.push_back({k, value});
  }
  return out;
}

// The extension's own association goes; the key keeps whatever else it holds, and goes only
// when nothing is left in it.
void RemoveExtensionValue(const std::string& extension) {
  std::string path = "." + extension;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    // The empty name stands for the key's default value, which holds the class name.
    RegDeleteValueA(key, "");
    DWORD subkeys = 0, values = 0;
    // The key counts as empty only when the query succeeds and finds neither subkeys nor values; a
    // failed query keeps it.
    bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                  nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                 subkeys == 0 && values == 0;
    RegCloseKey(key);
    if (empty) RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
  }
  // A null value deletes the entry. This runs even when the registry key could not be opened,
  // since the association may exist only in the profile.
  WriteProfileStringA("Extensions", extension.c_str(), nullptr);
}

// Each top-level window in turn, our own frame included, hears that [Extensions] changed; a
// window that does not answer is not waited for long.
BOOL CALLBACK AnnounceExtensions(HWND window, LPARAM) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Extensions"), SMTO_ABORTIFHUNG, 2000,
                      &ignored);
  // TRUE keeps EnumWindows going whether or not this window answered.
  return TRUE;
}

// Goes through the class root once for two purposes: keys starting with "." are searched for the
// file's extension, the others become list lines. A name without an extension gets only "(None)",
// and a program extension closes the dialog before the list is filled.
void InitAssociate(HWND dialog, const std::string& name) {
  HWND list = GetDlgItem(dialog, IDC_ASSOC_LIST);
  SendDlgItemMessageA(dialog, IDC_ASSOC_EXTENSION, EM_LIMITTEXT, mgr::kMaxExtensionChars, 0);
  SendDlgItemMessageA(dialog, IDC_ASSOC_PROGRAM, EM_LIMITTEXT, 259, 0);
  int stops[] = {200};
  SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
  std::optional<std::string> extension = mgr::ExtensionOf(name);
  if (!extension) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("(None)"));
    return;
  }
  SetDlgItemTextA(dialog, IDC_ASSOC_EXTENSION, extension->substr(0, mgr::kMaxExtensionChars).c_str());
  if (mgr::IsProgramExtension(*extension)) {
    MsgBoxId(dialog, IDS_NO_PROGRAM_FILES);
    CancelDialog(dialog);
    return;
  }
  bool associated = false;
  std::string shown;
  for (const std::string& key : ClassRootKeys()) {
    if (key[0] == '.') {
      std::string class_name;
      if (!associated && mgr::EqualNoCase(key.substr(1), extension->c_str()) &&
          DefaultValue(HKEY_CLASSES_ROOT, key, &class_name) && !class_name.empty()) {
        associated = true;
        // What is shown for a registered extension is the class's default value, its description,
        // not its command; the search below looks for this text at the start of a list line.
        DefaultValue(HKEY_CLASSES_ROOT, class_name, &shown);
      }
      continue;
    }
    std::string command;
    // Classes without an open command cannot start a program and are left out of the list.
    if (!DefaultValue(HKEY_CLASSES_ROOT, key + "\\shell\\open\\command", &command)) continue;
    std::string description;
    DefaultValue(HKEY_CLASSES_ROOT, key, &description);
    std::string line = mgr::AssociateListLine(description, command, key);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // The registry goes first; only without a hit there does the loaded table supply the command,
  // and then the selection stays on "(None)".
  if (!associated) {
    for (const mgr::AssociationEntry& e : g_table)
      if (mgr::EqualNoCase(e.extension, extension->c_str())) {
        shown = e.command;
        break;
      }
  }
  SetDlgItemTextA(dialog, IDC_ASSOC_PROGRAM, shown.c_str());
  // Inserted after the other lines and at a fixed place, because LB_INSERTSTRING does not sort.
  // AssociateOk relies on index 0 being this line.
  SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("(None)"));
  LRESULT select = 0;
  if (associated && !shown.empty()) {
    // Compares beginnings without regard to case and starts behind index 0, so "(None)" is tried
    // last.
    LRESULT found = SendMessageA(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    if (found != LB_ERR) select = found;
  }
  SendMessageA(list, LB_SETCURSEL, select, 0);
}

std::string ListLine(HWND list, LRESULT index) {
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (n < 0) return std::string();
  // LB_GETTEXTLEN does not count the terminating zero that LB_GETTEXT writes, hence one extra
  // character, cut off again by resize.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(static_cast<size_t>(n));
  return s;
}

// An empty extension or a program extension cancels without a change. An empty program or "(None)"
// removes the association; any other text links the extension to a class, which is created when it
// does not exist.
void AssociateOk(HWND dialog) {
  std::string extension = mgr::AssociateExtension(DialogItemText(dialog, IDC_ASSOC_EXTENSION, 9));
  std::string program = mgr::AssociateProgramText(DialogItemText(dialog, IDC_ASSOC_PROGRAM, 259));
  if (extension.empty()) {
    CancelDialog(dialog);
    return;
  }
  // A typed extension is refused as the selected file's is: the program classes stay as they are.
  if (mgr::IsProgramExtension(extension)) {
    MsgBoxId(dialog, IDS_NO_PROGRAM_FILES);
    CancelDialog(dialog);
    return;
  }
  if (program.empty() || program == "(None)") {
    RemoveExtensionValue(extension);
  } else {
    HWND list = GetDlgItem(dialog, IDC_ASSOC_LIST);
    std::string class_name;
    LRESULT found = SendMessageA(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(program.c_str()));
    // Index 0 is "(None)" and names no class. Without a usable line the class name is derived from
    // the program text.
    if (found != LB_ERR && found != 0) class_name = mgr::ListLineClass(ListLine(list, found));
    if (class_name.empty()) class_name = mgr::ClassNameFor(program);
    if (class_name.empty()) {
      CancelDialog(dialog);
      return;
    }
    // An existing class is left as it is, with its description and command, since other extensions
    // may use it.
    if (!KeyExists(class_name)) {
      SetDefault(class_name, class_name);
      SetDefault(class_name + "\\shell\\open\\command", mgr::ClassOpenCommand(program));
    }
    // Has to be asked before SetDefault, which creates the key; afterwards the test would find the
    // key just made.
    bool existed = KeyExists("." + extension);
    SetDefault("." + extension, class_name);
    if (existed) WriteProfileStringA("Extensions", extension.c_str(), nullptr);
  }
  EnumWindows(AnnounceExtensions, 0);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK AssociateDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (DialogHelp(dialog, message, wparam, 7007)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      InitAssociate(dialog, *reinterpret_cast<const std::string*>(lparam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_ASSOC_LIST:
          // Windows sends this notice for the user's choice but not for LB_SETCURSEL, so the
          // selection made by InitAssociate does not overwrite the program field.
          if (HIWORD(wparam) == LBN_SELCHANGE) {
            HWND list = GetDlgItem(dialog, IDC_ASSOC_LIST);
            LRESULT current = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (current != LB_ERR)
              SetDlgItemTextA(dialog, IDC_ASSOC_PROGRAM, mgr::ListLineProgram(ListLine(list, current)).c_str());
          }
          return TRUE;
        case IDC_ASSOC_BROWSE:
          if (BrowseProgramFile(dialog))
            SetDlgItemTextA(dialog, IDC_ASSOC_PROGRAM, mgr::BrowsedProgramText(FileNameBuf).c_str());
          return TRUE;
        case IDOK:
          AssociateOk(dialog);
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int LoadAssociations() {
  FreeAssociations();
  std::vector<mgr::RegistryExtension> registry;
  for (const std::string& key : ClassRootKeys()) {
    if (key[0] != '.') continue;
    mgr::RegistryExtension r;
    r.key = key;
    // Extensions without a class name are skipped. A class without an open command still goes into
    // the list, marked by has_open_command.
    if (!DefaultValue(HKEY_CLASSES_ROOT, key, &r.class_name) || r.class_name.empty()) continue;
    std::string command;
    r.has_open_command = DefaultValue(HKEY_CLASSES_ROOT, r.class_name + "\\shell\\open\\command", &command) &&
                         !command.empty();
    DefaultValue(HKEY_CLASSES_ROOT, r.class_name, &r.description);
    registry.push_back(r);
  }
  g_table = mgr::BuildAssociationTable(registry, WinIniExtensions());
  return 1;
}

void FreeAssociations() { g_table.clear(); }

// A null name gives 0 without a look at the table.
int FindAssociation(const char* name) { return name ? mgr::FindAssociation(g_table, name) : 0; }

LRESULT AssociateSelectedFile(HWND, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  HWND list = slot ? slot->DirectoryList : nullptr;
  LRESULT count = list ? SendMessageA(list, LB_GETSELCOUNT, 0, 0) : 0;
  // Also catches a missing window or list, set to 0 above, and LB_ERR, which is negative.
  if (count <= 0) {
    MsgBoxId(nullptr, IDS_NO_SELECTION);
    return 0;
  }
  if (count > 1) {
    MsgBoxId(nullptr, IDS_ONLY_ONE_FILE);
    return 0;
  }
  int sel = -1;
  // The limit of 1 matches the single int behind the pointer.
  SendMessageA(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&sel));
  std::string line = ListLine(list, sel);
  // Lines starting with "[" are drives or directories, which have no association; an empty line
  // means the text could not be read.
  if (line.empty() || line[0] == '[') {
    MsgBoxId(nullptr, IDS_NO_DRIVES_OR_DIRS);
    return 0;
  }
  std::string name = mgr::LineDisplayName(line, ShortNamesView != 0);
  return RunManagerDialog(FrameWindow, "Associate", AssociateDlgProc, reinterpret_cast<LPARAM>(&name));
}
