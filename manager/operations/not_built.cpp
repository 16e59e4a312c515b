// not_built.cpp -- the archive operations that this build does not carry yet. Each does
// nothing and reports that nothing was done (0), so no caller goes on as if it had worked.
#include "manager/operations/operations.h"

#define TK_NOT_BUILT(name) \
  LRESULT name(HWND, UINT, WPARAM, LPARAM) { return 0; }
TK_NOT_BUILT(AddFilesToZip)
TK_NOT_BUILT(AddFilesToArj)
TK_NOT_BUILT(CommentArchive)
TK_NOT_BUILT(CommentSelectedFiles)
TK_NOT_BUILT(ConvertArchive)
TK_NOT_BUILT(ConvertZipToNewFormat)
TK_NOT_BUILT(ExtractFromZip)
TK_NOT_BUILT(ExtractFromArj)
TK_NOT_BUILT(FreshenArchive)
TK_NOT_BUILT(UpdateArchive)
TK_NOT_BUILT(JoinArjFiles)
TK_NOT_BUILT(RenameFilesInArj)
TK_NOT_BUILT(RepairArjArchive)
TK_NOT_BUILT(RepairZipArchive)
TK_NOT_BUILT(MakeArjSelfExtractor)
TK_NOT_BUILT(MakeZipSelfExtractor)
TK_NOT_BUILT(RunArchiveMember)
TK_NOT_BUILT(ScanArchiveForVirus)
TK_NOT_BUILT(ScanDirectoryForVirus)
TK_NOT_BUILT(ShowScanDrvDialog)
TK_NOT_BUILT(TransferZipToZip)
TK_NOT_BUILT(TransferZipToArj)
TK_NOT_BUILT(TransferArjToZip)
TK_NOT_BUILT(TransferArjToArj)
TK_NOT_BUILT(ViewArchiveMember)
#undef TK_NOT_BUILT
