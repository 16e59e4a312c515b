// dialog_run.h -- the one way the manager's dialogs run: the launcher, the start of every
// dialog procedure, help, and small control helpers the dialogs of this folder share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "manager/dialogs/core/dialog_rules.h"

// Creates the dialog modally from its template with AppInstance. A template that cannot be
// created shows string 101 with the template name and counts as Cancel: DialogCancelled 1,
// ConfirmAnswer 0, result 2 (a delete or an overwrite must never run unconfirmed). Otherwise
// DialogCancelled is 1 after Cancel (2) and 0 after anything else, and the result is returned.
INT_PTR RunManagerDialog(HWND owner, const char* name, DLGPROC proc, LPARAM param);

// The start of every dialog's WM_INITDIALOG: centred unless the template places it, and
// DialogCancelled cleared.
void BeginDialog(HWND dialog, bool centre);
// The Help button (374), F1 and WM_HELP open the dialog's help context; true when handled.
bool DialogHelp(HWND dialog, UINT message, WPARAM wparam, DWORD context);
// Cancel by the convention: DialogCancelled 1, the dialog ends with 2.
void CancelDialog(HWND dialog);

// A control's text, at most max_chars characters.
std::string DialogItemText(HWND dialog, int id, int max_chars);
bool IsItemChecked(HWND dialog, int id);
void ApplyControls(HWND dialog, const std::vector<mgr::ControlState>& controls);
// The owner of the dialogs' message boxes: the active archive window, else the frame.
HWND MessageOwner();
// A profile write to "tk53intl.ini".
void WriteSetting(const mgr::KeyValue& kv);
// The platform's full path of a text, relative to the current directory; empty when the
// call fails or the result would not fit in 259 characters.
std::string FullPathOf(const std::string& path);
// Refuses a path too long to keep, with a message naming it.
void RefusePathTooLong(HWND owner, const std::string& path);
