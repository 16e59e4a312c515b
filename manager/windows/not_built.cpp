// not_built.cpp -- the list and file commands this build does not carry yet. Each does nothing
// and reports that nothing was done; a dialog among them counts as cancelled.
#include "manager/manager_state.h"
#include "manager/windows/file_panel.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
#define TK_NOT_BUILT_DIALOG(name)            \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { \
    DialogCancelled = 1;                     \
    return 2;                                \
  }
TK_NOT_BUILT_DIALOG(NewArchiveDialog)
TK_NOT_BUILT(RunOrOpenFile)
TK_NOT_BUILT_DIALOG(MoveFilesDialog)
TK_NOT_BUILT_DIALOG(CopyFilesDialog)
TK_NOT_BUILT(DeleteFilesCommand)
TK_NOT_BUILT_DIALOG(RenameDialog)
TK_NOT_BUILT_DIALOG(RunDialog)
TK_NOT_BUILT_DIALOG(CreateDirDialog)
TK_NOT_BUILT_DIALOG(ChangeDirDialog)
TK_NOT_BUILT(SelectAllCommand)
TK_NOT_BUILT(AddFilesCommand)
TK_NOT_BUILT(MoveFilesCommand)
TK_NOT_BUILT(ToggleSelectAll)
TK_NOT_BUILT_DIALOG(FileStatsDialog)
#undef TK_NOT_BUILT
#undef TK_NOT_BUILT_DIALOG

int SelectArchiveFile(HWND) {
  DialogCancelled = 1;
  return 0;
}
int PrintArchiveListing(HWND, WPARAM) { return 0; }
int ChangeDriveFromCombo(const char*) { return 0; }
