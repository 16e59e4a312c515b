// not_built_convert.cpp -- archive operations this build does not carry yet. Each does nothing and reports that
// nothing was done (0), so no caller goes on as if it had worked.
#include "manager/operations/operations.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
TK_NOT_BUILT(ConvertArchive)
TK_NOT_BUILT(ConvertZipToNewFormat)
TK_NOT_BUILT(ScanArchiveForVirus)
TK_NOT_BUILT(ScanDirectoryForVirus)
TK_NOT_BUILT(ShowScanDrvDialog)
#undef TK_NOT_BUILT
