// switches.cpp -- the dialogs of the switch word: ZipSwitches, ArjSwitches, ZipOptions and
// DefaultZIP. Each writes its [switches] keys the moment OK is pressed; Cancel writes nothing.
#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Runs four dialogs that edit the shared SwitchFlags word. Each procedure sets its controls on
// WM_INITDIALOG, from SwitchFlags or, for ZipOptions, from the ini file. On OK it passes the
// controls and the old flags to a rule function in mgr, which returns the new flags and the keys
// to store; WriteSwitches puts the flags in place and then writes the keys. The ZIP and ARJ switch
// dialogs share SwitchesDlgProc and differ there only in the kind they pass.
void WriteSwitches(const mgr::SwitchWrite& w) {
  SwitchFlags = w.flags;
  for (const mgr::KeyValue& kv : w.keys) WriteSetting(kv);
}

// Lets the rule functions ask for a check box by control id without handling a window. The lambda
// keeps a copy of the handle but reads the control when it is called, so it must be used while the
// dialog exists.
mgr::IsChecked CheckedIn(HWND dialog) {
  return [dialog](int id) { return IsItemChecked(dialog, id); };
}

// Sets the controls of ZipSwitches (kind 2) or ArjSwitches (kind 3) from SwitchFlags.
void InitSwitchesDialog(HWND dialog, int kind) { ApplyControls(dialog, mgr::SwitchControls(kind, SwitchFlags)); }

INT_PTR SwitchesDlgProc(HWND dialog, UINT message, WPARAM wparam, int kind) {
  if (DialogHelp(dialog, message, wparam, 7012)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // Only a PathStorageChoice of 0 is derived from the flags. A nonzero one from earlier is
      // kept and goes into the result on OK.
      if (PathStorageChoice == 0) PathStorageChoice = mgr::PathChoiceFromFlags(SwitchFlags);
      BeginDialog(dialog, true);
      InitSwitchesDialog(dialog, kind);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_SWITCH_PATHS:
          ShowPathStorageDialog(dialog);
          // This dialog is still open after the nested path dialog returns, so nothing left in the
          // shared DialogCancelled may count as a cancel here.
          DialogCancelled = 0;
          return TRUE;
        case IDOK:
          // SwitchFlags is read as an argument here before WriteSwitches replaces it.
          WriteSwitches(mgr::SwitchDialogOk(kind, CheckedIn(dialog), PathStorageChoice, SwitchFlags));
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

// A dialog procedure has no parameter for the kind, so each template gets a thin procedure that
// supplies it.
INT_PTR CALLBACK ZipSwitchesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return SwitchesDlgProc(dialog, message, wparam, mgr::kSwitchesZip);
}
INT_PTR CALLBACK ArjSwitchesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return SwitchesDlgProc(dialog, message, wparam, mgr::kSwitchesArj);
}

INT_PTR CALLBACK ZipOptionsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7092)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, false);
      // These controls come from the stored keys, though OK below updates both SwitchFlags and the
      // keys.
      ApplyControls(dialog, mgr::ZipOptionsControls(ProfileIni(IniFilePath())));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          WriteSwitches(mgr::ZipOptionsOk(CheckedIn(dialog), SwitchFlags));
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

INT_PTR CALLBACK DefaultZipDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wparam) == IDC_DIALOG_HELP) return TRUE;  // no help of its own
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      // CheckRadioButton clears every id from the first to the last before checking one, so these
      // two constants must bound the radio group.
      CheckRadioButton(dialog, IDC_DEFZIP_ENGINES, IDC_DEFZIP_PKZIP,
                       (SwitchFlags & mgr::kSwUsePkzip) ? IDC_DEFZIP_PKZIP : IDC_DEFZIP_ENGINES);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          // This must come before the menu state is worked out, because the next line reads the
          // new SwitchFlags: with kSwUsePkzip set the ZIP options command is enabled, without it
          // grayed.
          WriteSwitches(mgr::DefaultZipOk(IsItemChecked(dialog, IDC_DEFZIP_PKZIP), SwitchFlags));
          UINT state = MF_BYCOMMAND | ((SwitchFlags & mgr::kSwUsePkzip) ? MF_ENABLED : MF_GRAYED);
          // The two menus carry the command under different ids, and either menu may be null.
          if (ManagerMenu) EnableMenuItem(ManagerMenu, CMD_ZIP_OPTIONS, state);
          if (ExpressMenu) EnableMenuItem(ExpressMenu, CMD_EXPRESS_ZIP_OPTIONS, state);
          if (FrameWindow) DrawMenuBar(FrameWindow);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT ShowZipSwitchesDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "ZipSwitches", ZipSwitchesDlgProc, 0);
}
LRESULT ShowArjSwitchesDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "ArjSwitches", ArjSwitchesDlgProc, 0);
}
LRESULT ShowZipOptionsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "ZipOptions", ZipOptionsDlgProc, 0);
}
LRESULT ShowDefaultZipDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "DefaultZIP", DefaultZipDlgProc, 0);
}
