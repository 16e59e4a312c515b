// not_built_drag.cpp -- archive operations this build does not carry yet. Each does nothing and reports that
// nothing was done (0), so no caller goes on as if it had worked.
#include "manager/operations/operations.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
TK_NOT_BUILT(AddFilesToZip)
TK_NOT_BUILT(AddFilesToArj)
TK_NOT_BUILT(ExtractFromZip)
TK_NOT_BUILT(ExtractFromArj)
TK_NOT_BUILT(TransferZipToZip)
TK_NOT_BUILT(TransferZipToArj)
TK_NOT_BUILT(TransferArjToZip)
TK_NOT_BUILT(TransferArjToArj)
#undef TK_NOT_BUILT
