// dialog_run.cpp -- running a dialog by the manager's convention, help, and the helpers the
// dialogs share.
#include "manager/dialogs/dialog_run.h"

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Launches modal dialogs and gives their procedures common steps for start, help, cancel, control
// access and settings writes. DialogCancelled ties them together: BeginDialog clears it,
// CancelDialog sets it, and RunManagerDialog sets it again from the final result, so a caller may
// test the flag or the return value.
INT_PTR RunManagerDialog(HWND owner, const char* name, DLGPROC proc, LPARAM param) {
  INT_PTR r = DialogBoxParamA(AppInstance, name, owner, proc, param);
  if (r == -1) {
    MsgBoxIdText(owner, IDS_CANNOT_CREATE_DIALOG, name, MB_ICONHAND);
    DialogCancelled = 1;
    ConfirmAnswer = 0;
    return IDCANCEL;
  }
  DialogCancelled = r == IDCANCEL ? 1 : 0;
  return r;
}

void BeginDialog(HWND dialog, bool centre) {
  if (centre) CenterOnScreen(dialog);
  DialogCancelled = 0;
}

bool DialogHelp(HWND dialog, UINT message, WPARAM wparam, DWORD context) {
  bool help = (message == WM_COMMAND && LOWORD(wparam) == IDC_DIALOG_HELP) ||
              (message == WM_KEYDOWN && wparam == VK_F1) || message == WM_HELP;
  // A context of 0 still counts as handled but opens no help.
  if (!help) return false;
  if (context) WinHelpA(dialog, HelpFilePath, HELP_CONTEXT, context);
  return true;
}

void CancelDialog(HWND dialog) {
  DialogCancelled = 1;
  EndDialog(dialog, IDCANCEL);
}

std::string DialogItemText(HWND dialog, int id, int max_chars) {
  // One extra byte holds the terminator; the zero fill makes a failed read come back as an empty
  // string.
  std::string s(static_cast<size_t>(max_chars) + 1, '\0');
  GetDlgItemTextA(dialog, id, &s[0], max_chars + 1);
  s.resize(lstrlenA(s.c_str()));
  return s;
}

bool IsItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void ApplyControls(HWND dialog, const std::vector<mgr::ControlState>& controls) {
  for (const mgr::ControlState& c : controls) {
    CheckDlgButton(dialog, c.id, c.checked ? BST_CHECKED : BST_UNCHECKED);
    if (HWND w = GetDlgItem(dialog, c.id)) EnableWindow(w, c.enabled);
  }
}

HWND MessageOwner() { return ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow; }

void WriteSetting(const mgr::KeyValue& kv) {
  std::string ini = IniFilePath();
  if (ini.empty()) return;
  WritePrivateProfileStringA(kv.section.c_str(), kv.key.c_str(), kv.value.c_str(), ini.c_str());
}

std::string FullPathOf(const std::string& path) {
  if (path.empty()) return std::string();
  char full[1024] = "";
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // When the buffer is too small the call returns the size it needs, so n >= sizeof full also
  // means failure. A 300-character result fits the buffer but is still refused by the
  // kMaxPathChars test.
  if (n == 0 || n >= sizeof full || n > mgr::kMaxPathChars) return std::string();
  return full;
}

void RefusePathTooLong(HWND owner, const std::string& path) {
  MsgBoxIdFormat(owner, IDS_PATH_TOO_LONG, path.c_str(), MB_ICONEXCLAMATION);
}
