// express_dialogs.h -- the Express dialogs the Express launchers open one from another.
#pragma once

#include <windows.h>

// The Express launchers, with the arguments of a window procedure.
LRESULT ExpressNewArchive(HWND owner, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ShowExtractOptionsDialog(HWND owner, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ShowDeleteFilesDialog(HWND owner, UINT message, WPARAM wparam, LPARAM lparam);

// The archive Express New, Add or Move chose (at most 259 characters).
extern char ExpressArchivePath[264];

// SelFilesForArc with the command (4000, 4005, 4006) that its OK hands to the Express add.
INT_PTR ShowSelFilesForArcDialog(HWND owner, int command);
// ExtractPart; with selected_only 0 no dialog opens and the whole archive is extracted.
INT_PTR ShowExtractPartDialog(HWND owner, int selected_only);

// The two-list picker's buttons and double clicks; true when the command was one of them.
// add_all_duplicates: Select All adds every entry, even one the chosen list holds already.
bool PickerCommand(HWND dialog, WPARAM wparam, bool add_all_duplicates);
// The first entry of the available list made the current one.
void PickerStart(HWND dialog);
