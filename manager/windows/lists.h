// lists.h -- the archive windows' lists, their headers and splitter, the column positions, the
// owner-drawn items, the directory list and the two archive readers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct ArchiveWindowSlot;

// Words of a tklistbox behind the system list box's own.
int ListKindOf(HWND list);               // 1, 2 or 3; 0 for no tklistbox
void SetListKind(HWND list, int kind);
// The list's horizontal extent as the columns last set it (16 bits); 0 after emptying.
int ListExtentOf(HWND list);
void SetListExtent(HWND list, int extent);
// The header (tkstatic) kind word, and the scroll position and extent it last heard of.
void SetHeaderKind(HWND header, int kind);

// Ends a drag of any list without a drop (the program lost the user to another one).
void CancelListDrag();

// Recomputes the list's column positions from one line, widening them only.
void SetListColumns(HWND list, HDC dc, const char* line);

// Turns the names a directory list was filled with (the files and folders of dir) into its
// lines: drives, then folders, then files, each group sorted. 1 when it ran.
int FillDirListDetails(HWND list, const std::string& dir);
int AddMatchingFiles(HWND list, const char* pattern, int with_directories);

// Reads a ZIP archive's directory into a list (mode 2), or, with no list, into an open file.
// 1 at the end record, -1 after a message, 0 when there was nothing to read.
int ReadZipDirectory(const char* path, int mode, HWND list, const char* mask, HANDLE file);
int ListZipArchive(int mode, const char* path, HWND list, const char* mask, HANDLE file);
// True when a ZIP archive begins in the open file (left positioned at its first local header).
int FindZipStart(HANDLE file);
// The same for ARJ archives: the member count, -1 after a message, 0 with nothing to read.
int ReadArjDirectory(HWND owner, const char* path, HWND list, int detailed, const char* mask, HANDLE file);
// What the last read of either reader counted (zero after a failed one): the totals of a
// listing file, which has no window to hold them.
struct ReaderTotals {
  int32_t members;
  uint32_t compressed, uncompressed;
};
ReaderTotals LastReaderTotals();
// Whether a line the last reading wrote into its file did not go whole (a full disk).
bool LastReaderWriteFailed();
