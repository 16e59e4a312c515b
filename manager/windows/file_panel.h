// file_panel.h -- the commands of the archive windows' lists and files: new archives, opening
// and running, copying, moving, deleting, renaming, directories, selection, printing and
// statistics.
#pragma once

#include <windows.h>

#include <string>

struct ArchiveWindowSlot;

#define TK_COMMAND(name) LRESULT name(HWND owner, UINT message, WPARAM wparam, LPARAM lparam)
TK_COMMAND(NewArchiveDialog);
TK_COMMAND(RunOrOpenFile);
TK_COMMAND(MoveFilesDialog);
TK_COMMAND(CopyFilesDialog);
TK_COMMAND(DeleteFilesCommand);
TK_COMMAND(RenameDialog);
TK_COMMAND(RunDialog);
TK_COMMAND(CreateDirDialog);
TK_COMMAND(ChangeDirDialog);
TK_COMMAND(SelectAllCommand);
TK_COMMAND(AddFilesCommand);
TK_COMMAND(MoveFilesCommand);
TK_COMMAND(ToggleSelectAll);
TK_COMMAND(FileStatsDialog);
// The dialogs on the active window's lists: a file's attributes, selection by type, the mask.
TK_COMMAND(ShowFilePropsDialog);
TK_COMMAND(ShowSelByTypeDialog);
TK_COMMAND(ShowDirMaskDialog);
#undef TK_COMMAND

int PrintArchiveListing(HWND frame, WPARAM wparam);
// The listing of that command written into the work file "tk5files"; 1 when written.
int WriteArchiveListing(HWND frame, WPARAM wparam, std::string* archive, bool* zip);
// Opens a file with the program associated with it; show is the show state.
LRESULT OpenWithAssociation(HWND owner, UINT message, WPARAM show, LPARAM path);
// Refills the slot's directory list from its current directory and mask.
int RefreshDirList(ArchiveWindowSlot* slot);
// Removes a folder with everything in it, by full paths; the current directory moves (to the
// folder's parent) only when it lay inside. 1 when it was removed.
int DeleteTree(const char* folder);

// ---- NEW_ARCHIVE in Manager mode: the launcher (NewArchiveDialog) runs this procedure with
// the target list (the archive list of an empty archive window, or 0) as its parameter.
// On OK NewWindowKind holds the kind and NewArchiveWindow the window opened or bound.
INT_PTR CALLBACK NewArchiveDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
extern HWND NewArchiveWindow;
// The name and folder of the dialog as an archive path: asks to create a missing folder and
// whether to open an existing file; then opens a window for it, or binds the target list's
// window to it. 1 when a window was opened or bound; 0 when the user declined, the path was
// unusable or too long (with a message), or no window could be opened.
int CreateNewArchive(HWND dialog, HWND target_list);

// ---- DIR_MASK: the first 63 characters of the new mask into the last focused list's mask,
// and that list refreshed.
int ApplyListMask(HWND dialog);
