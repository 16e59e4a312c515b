// defaults.cpp -- the Options menu's WARNING ("Confirmations") and SETUPTK4 ("Tamrik
// Defaults"): the confirmation word, the default directories, the outside utilities and
// whether open windows are saved at shutdown.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Runs two settings dialogs, one for the confirmation flags and one for default directories and
// utility programs. Each procedure fills its controls on WM_INITDIALOG from the values in memory,
// with a few read from the settings file, and on OK updates memory and file together. ConfirmFlags
// is shared by both: the first dialog replaces it with the result of ConfirmDialogOk, while the
// second changes just the kSaveArchiveNames bit. SaveDefaults stores field by field, so the fields
// before an empty one are kept even though the dialog stays open.
INT_PTR CALLBACK ConfirmationsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7009)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      ApplyControls(dialog, mgr::ConfirmControls(ConfirmFlags));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          // The rule reads the boxes only through the callback and returns the new flags together
          // with the keys to write, so memory and file come from one result.
          mgr::ConfirmWrite w =
              mgr::ConfirmDialogOk([dialog](int id) { return IsItemChecked(dialog, id); }, ConfirmFlags);
          ConfirmFlags = w.flags;
          for (const mgr::KeyValue& kv : w.keys) WriteSetting(kv);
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

// The member pointer picks one kPathField-sized array, so a single helper serves each text field
// of Settings. lstrcpynA cuts longer text to kPathField - 1 characters and terminates it. Nothing
// is copied when the lock yields no settings.
void SetField(char (Settings::*field)[kPathField], const std::string& value) {
  SettingsLock s;
  if (s) lstrcpynA(((*s.operator->()).*field), value.c_str(), kPathField);
}

INT_PTR CALLBACK DefaultsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, 7011)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      for (int id : {IDC_DEF_TARGET, IDC_DEF_SOURCE, IDC_DEF_WORKING})
        SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 256, 0);
      for (int id : {IDC_DEF_ARC, IDC_DEF_LZH, IDC_DEF_VIRUS}) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 260, 0);
      ProfileIni ini(IniFilePath());
      {
        SettingsLock s;
        if (s) {
          SetDlgItemTextA(dialog, IDC_DEF_TARGET, s->Target);
          SetDlgItemTextA(dialog, IDC_DEF_SOURCE, s->Source);
          SetDlgItemTextA(dialog, IDC_DEF_ARC, s->ArcProgram);
          SetDlgItemTextA(dialog, IDC_DEF_LZH, s->LzhProgram);
          SetDlgItemTextA(dialog, IDC_DEF_VIRUS, s->VirusDetector);
          std::string working = ini.Get("Defaults", "Working Directory", "", 259);
          // The file's value wins; the one in memory is the fallback for a missing or empty key.
          SetDlgItemTextA(dialog, IDC_DEF_WORKING, working.empty() ? s->WorkingDirectory : working.c_str());
        }
      }
      // A missing key reads as False and selects the DOS button. Case is ignored, so the "True"
      // that SaveDefaults writes matches.
      bool windows = mgr::EqualNoCase(ini.Get("Utilities", "WinEnv", "False", 5), "TRUE");
      CheckRadioButton(dialog, IDC_DEF_VIRUS_DOS, IDC_DEF_VIRUS_WINDOWS, windows ? IDC_DEF_VIRUS_WINDOWS : IDC_DEF_VIRUS_DOS);
      CheckDlgButton(dialog, IDC_DEF_SAVE_WINDOWS, (ConfirmFlags & mgr::kSaveArchiveNames) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // After a refused field the dialog stays open, and OK can be pressed again once it is
          // filled.
          if (SaveDefaults(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// One field of SaveDefaults: false (with its message) when it is empty.
bool TakeField(HWND dialog, int id, int max_chars, bool directory, UINT empty_message, std::string* out) {
  std::string v = DialogItemText(dialog, id, max_chars);
  // On refusal *out keeps its earlier value and the caller must stop.
  if (v.empty()) {
    MsgBoxIdText(MessageOwner(), empty_message, nullptr, MB_ICONEXCLAMATION);
    return false;
  }
  *out = directory ? mgr::DefaultDirValue(v) : v;
  return true;
}

}  // namespace

int SaveDefaults(HWND dialog) {
  BeginBusy();
  auto write = [](const char* section, const char* key, const std::string& value) {
    WriteSetting({section, key, value});
  };
  std::string v;
  int ok = 0;
  // The loop runs once; it exists so that each break still reaches EndBusy. With an empty source
  // directory, for example, the target is already stored and ok is still 0.
  do {
    if (!TakeField(dialog, IDC_DEF_TARGET, 255, true, IDS_NEED_TARGET_DIR, &v)) break;
    SetField(&Settings::Target, v);
    write("Defaults", "Target", v);
    if (!TakeField(dialog, IDC_DEF_SOURCE, 255, true, IDS_NEED_ARCHIVE_DIR, &v)) break;
    SetField(&Settings::Source, v);
    write("Defaults", "Source", v);
    if (!TakeField(dialog, IDC_DEF_WORKING, 255, true, IDS_NEED_WORK_DIR, &v)) break;
    SetField(&Settings::WorkingDirectory, v);
    write("Defaults", "Working Directory", v);
    // WorkDirCopy repeats the setting and has to change with it.
    lstrcpynA(WorkDirCopy, v.c_str(), sizeof WorkDirCopy);
    SetCurrentDir(v.c_str());
    if (!TakeField(dialog, IDC_DEF_VIRUS, 259, false, IDS_NEED_VIRUS_PROGRAM, &v)) break;
    SetField(&Settings::VirusDetector, v);
    write("Utilities", "Virus Detector", v);
    write("Utilities", "WinEnv", IsItemChecked(dialog, IDC_DEF_VIRUS_WINDOWS) ? "True" : "False");
    if (!TakeField(dialog, IDC_DEF_ARC, 259, false, IDS_NEED_ARC_LZH_TEXT, &v)) break;
    SetField(&Settings::ArcProgram, v);
    write("Utilities", "ARC", v);
    if (!TakeField(dialog, IDC_DEF_LZH, 259, false, IDS_NEED_ARC_LZH_TEXT, &v)) break;
    SetField(&Settings::LzhProgram, v);
    write("Utilities", "LZH", v);
    bool save = IsItemChecked(dialog, IDC_DEF_SAVE_WINDOWS);
    // Other confirmation bits survive. The cast is needed because the bit operations widen the
    // 16-bit flags to int.
    ConfirmFlags = static_cast<uint16_t>(save ? (ConfirmFlags | mgr::kSaveArchiveNames) : (ConfirmFlags & ~mgr::kSaveArchiveNames));
    write("switches", "SaveArchiveNames", save ? "On" : "Off");
    ok = 1;
  } while (false);
  EndBusy();
  return ok;
}

LRESULT ShowConfirmationsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "WARNING", ConfirmationsDlgProc, 0);
}
LRESULT ShowDefaultsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  return RunManagerDialog(owner, "SETUPTK4", DefaultsDlgProc, 0);
}
