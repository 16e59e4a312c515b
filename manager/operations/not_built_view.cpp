// not_built_view.cpp -- archive operations this build does not carry yet. Each does nothing and reports that
// nothing was done (0), so no caller goes on as if it had worked.
#include "manager/operations/operations.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
TK_NOT_BUILT(FreshenArchive)
TK_NOT_BUILT(UpdateArchive)
TK_NOT_BUILT(RunArchiveMember)
TK_NOT_BUILT(ViewArchiveMember)
#undef TK_NOT_BUILT
