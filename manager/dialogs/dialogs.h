// dialogs.h -- the dialogs and settings the rest of the manager calls: launchers with the
// arguments of a window procedure, the list font and the association table.
#pragma once

#include <windows.h>

#define TK_LAUNCHER(name) LRESULT name(HWND owner, UINT message, WPARAM wparam, LPARAM lparam)
TK_LAUNCHER(AssociateSelectedFile);
TK_LAUNCHER(ShowAddItemDialog);
TK_LAUNCHER(ShowCreateGroupDialog);
TK_LAUNCHER(ShowZipSwitchesDialog);
TK_LAUNCHER(ShowArjSwitchesDialog);
TK_LAUNCHER(ShowZipOptionsDialog);
TK_LAUNCHER(ShowConfirmationsDialog);
TK_LAUNCHER(ShowDefaultsDialog);
TK_LAUNCHER(ShowApplicationsDialog);
TK_LAUNCHER(ShowMacrosDialog);
TK_LAUNCHER(ShowDefaultZipDialog);
#undef TK_LAUNCHER

int ChooseListFont();
int InstallFileManagerExtension();
int RemoveFileManagerExtension();

// Gives ListFont to the lists, headers and status panes that exist, and sets the lists' line
// heights from the font and the bitmap "file".
int ApplyListFont();
// The table of file associations (extension, type, open command), built anew from the
// registry's class root and WIN.INI [Extensions].
int LoadAssociations();
void FreeAssociations();
// 0 when the name has no '.' or its extension is not in the table, 1 a WIN.INI entry, 2 a
// registry entry.
int FindAssociation(const char* name);
// The Applications and Macros dialogs' buttons, on the dialog; each returns 1.
int AddApplication(HWND dialog);
int RemoveApplication(HWND dialog);
int ModifyApplication(HWND dialog);
int AddMacro(HWND dialog);
int RemoveMacro(HWND dialog);
int ModifyMacro(HWND dialog);

// ---- The confirmation dialogs. Each launcher returns the control that ended the dialog:
// 380 Yes, 381 Yes to All, 382 No, 2 Cancel (and 1 OK from ConfirmTarget); the answer stays in
// ConfirmAnswer (380, 381, 382; 0 Cancel; ConfirmDrag's No gives 0 too). A template that cannot
// be created counts as Cancel: result 2, ConfirmAnswer 0, DialogCancelled 1.
// texts: a ConfirmTexts block (NewConfirmTexts), the first text at byte 0, the second at 2,080.
constexpr int kConfirmTextsSize = 4160;
constexpr int kConfirmSecondText = 2080;
// A movable, zero-filled ConfirmTexts block holding the two texts (each cut to 2,079
// characters); the caller frees it with GlobalFree. 0 when memory is short.
HGLOBAL NewConfirmTexts(const char* first, const char* second);
LRESULT AskConfirmOverwrite(HWND owner, HGLOBAL texts);  // source path; target path
LRESULT AskConfirmDelete(HWND owner, HGLOBAL texts);     // the question; the names
LRESULT AskDeleteDir(HWND owner, HGLOBAL texts);         // the question; the directory
LRESULT AskConfirmDrag(HWND owner, HGLOBAL texts);       // the dragged names; the target
// target: the caller's buffer of at least 260 bytes; it receives the chosen directory on 1
// and is left as it was on Cancel.
LRESULT AskConfirmTarget(HWND owner, char* target);

// ---- PASSWORD. After 1 the password is in PasswordText (at most 39 characters); after 2
// DialogCancelled is 1 and PasswordText is unchanged. The operation that asked must call
// ClearPasswordText as soon as its command is built, and never log or write it.
extern char PasswordText[40];
LRESULT AskPassword(HWND owner);
void ClearPasswordText();
// ---- GET_TARGET: buffer (at least 260 bytes) receives a full directory path on 1 and is
// emptied on 2.
LRESULT ShowGetTargetDialog(HWND owner, char* buffer);
// ---- PathStorage: the choice is left in PathStorageChoice (409, 410, 411).
LRESULT ShowPathStorageDialog(HWND owner);
// ---- ArchiveComment: the comment the selected comment line of the active window's archive
// list points to; 2 without a dialog when the line holds no ':'.
LRESULT ShowArchiveComment(HWND owner);

// ---- SETUPTK4: saves each field in turn; 0 (with its message) at the first empty one.
int SaveDefaults(HWND dialog);
