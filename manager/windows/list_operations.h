// list_operations.h -- the archive operations a list starts: a drop onto an archive window, a
// double click on a member, a drag out of an archive list. The operations stand above the
// windows, so the frame hands them in before the window classes are registered.
#pragma once

#include <windows.h>

using ListOperation = LRESULT (*)(HWND owner, UINT message, WPARAM wparam, LPARAM lparam);

struct ListOperations {
  ListOperation AddFilesToZip, AddFilesToArj;
  ListOperation ExtractFromZip, ExtractFromArj;
  ListOperation TransferZipToZip, TransferZipToArj, TransferArjToZip, TransferArjToArj;
  ListOperation DeleteFromZip, DeleteFromArj;
  ListOperation ViewArchiveMember, RunArchiveMember, ExtractSelectedFiles;
};

void SetListOperations(const ListOperations& operations);
// Runs one of them with the window procedure's arguments; 0 while none was handed in.
LRESULT RunListOperation(ListOperation ListOperations::*which, HWND owner, UINT message, WPARAM wparam, LPARAM lparam);
