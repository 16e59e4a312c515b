// operations.h -- the archive operations the frame starts and hands to the archive windows'
// lists (list_operations.h). Each takes the arguments of the window procedure that received
// the command, makes its own checks and shows its own messages.
#pragma once

#include <windows.h>

#define TK_OPERATION(name) LRESULT name(HWND owner, UINT message, WPARAM wparam, LPARAM lparam)
TK_OPERATION(AddDroppedFilesToArchive);
TK_OPERATION(AddFilesToZip);
TK_OPERATION(AddFilesToArj);
TK_OPERATION(CommentArchive);
TK_OPERATION(CommentSelectedFiles);
TK_OPERATION(ConvertArchive);
TK_OPERATION(ConvertZipToNewFormat);
TK_OPERATION(DeleteFromZip);
TK_OPERATION(DeleteFromArj);
TK_OPERATION(ExtractFromZip);
TK_OPERATION(ExtractFromArj);
TK_OPERATION(ExtractSelectedFiles);
TK_OPERATION(ExtractSelectedArchives);
TK_OPERATION(FreshenArchive);
TK_OPERATION(UpdateArchive);
TK_OPERATION(TestArchive);
TK_OPERATION(JoinArjFiles);
TK_OPERATION(RenameFilesInArj);
TK_OPERATION(RepairArjArchive);
TK_OPERATION(RepairZipArchive);
TK_OPERATION(MakeArjSelfExtractor);
TK_OPERATION(MakeZipSelfExtractor);
TK_OPERATION(RunArchiveMember);
TK_OPERATION(ScanArchiveForVirus);
TK_OPERATION(ScanDirectoryForVirus);
TK_OPERATION(ShowScanDrvDialog);
TK_OPERATION(TransferZipToZip);
TK_OPERATION(TransferZipToArj);
TK_OPERATION(TransferArjToZip);
TK_OPERATION(TransferArjToArj);
TK_OPERATION(ViewArchiveMember);
#undef TK_OPERATION
