// not_built_more.cpp -- archive operations this build does not carry yet. Each does nothing and reports that
// nothing was done (0), so no caller goes on as if it had worked.
#include "manager/operations/operations.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
TK_NOT_BUILT(CommentArchive)
TK_NOT_BUILT(CommentSelectedFiles)
TK_NOT_BUILT(JoinArjFiles)
TK_NOT_BUILT(RenameFilesInArj)
TK_NOT_BUILT(RepairArjArchive)
TK_NOT_BUILT(RepairZipArchive)
TK_NOT_BUILT(MakeArjSelfExtractor)
TK_NOT_BUILT(MakeZipSelfExtractor)
#undef TK_NOT_BUILT
