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
#undef TK_COMMAND

// The open dialog for archives; the chosen path in FileNameBuf. Nonzero on OK.
int SelectArchiveFile(HWND owner);
int PrintArchiveListing(HWND frame, WPARAM wparam);
// The listing of that command written into the work file "tk5files"; 1 when written.
int WriteArchiveListing(HWND frame, WPARAM wparam, std::string* archive, bool* zip);
// The program dialog "Browse"; the path in FileNameBuf. Nonzero on OK.
int BrowseProgramFile(HWND owner);
// Opens a file with the program associated with it; show is the show state.
LRESULT OpenWithAssociation(HWND owner, UINT message, WPARAM show, LPARAM path);
// Refills the slot's directory list from its current directory and mask.
int RefreshDirList(ArchiveWindowSlot* slot);
// Removes a folder with everything in it; leaves its parent current. 1 when it was removed.
int DeleteTree(const char* folder);
