// dialogs.h -- the dialogs and settings the rest of the manager calls: launchers with the
// arguments of a window procedure, the list font and the association table.
#pragma once

#include <windows.h>

#define TK_LAUNCHER(name) LRESULT name(HWND owner, UINT message, WPARAM wparam, LPARAM lparam)
TK_LAUNCHER(AssociateSelectedFile);
TK_LAUNCHER(ShowFilePropsDialog);
TK_LAUNCHER(ShowAddItemDialog);
TK_LAUNCHER(ShowCreateGroupDialog);
TK_LAUNCHER(ShowSelByTypeDialog);
TK_LAUNCHER(ShowZipSwitchesDialog);
TK_LAUNCHER(ShowArjSwitchesDialog);
TK_LAUNCHER(ShowZipOptionsDialog);
TK_LAUNCHER(ShowDirMaskDialog);
TK_LAUNCHER(ShowConfirmationsDialog);
TK_LAUNCHER(ShowDefaultsDialog);
TK_LAUNCHER(ShowApplicationsDialog);
TK_LAUNCHER(ShowMacrosDialog);
TK_LAUNCHER(ShowDefaultZipDialog);
TK_LAUNCHER(ExpressNewArchive);
TK_LAUNCHER(ShowExtractOptionsDialog);
TK_LAUNCHER(ShowDeleteFilesDialog);
#undef TK_LAUNCHER

int ChooseListFont();
int InstallFileManagerExtension();
int RemoveFileManagerExtension();

// Gives ListFont to the lists, headers and status panes that exist, and sets the lists' line
// heights from the font and the bitmap "file".
int ApplyListFont();
// The table of file associations (extension, type, open command), built anew.
int LoadAssociations();
void FreeAssociations();
