// not_built.cpp -- the dialogs this build does not carry yet. Each opens nothing and reports
// that it was cancelled, so no caller goes on as if something had been chosen.
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) {  \
    DialogCancelled = 1;                      \
    return 2;                                 \
  }
TK_NOT_BUILT(ExpressNewArchive)
TK_NOT_BUILT(ShowExtractOptionsDialog)
TK_NOT_BUILT(ShowDeleteFilesDialog)
#undef TK_NOT_BUILT
