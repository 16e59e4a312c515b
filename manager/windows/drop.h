// drop.h -- what a drag carries and the dispatcher that turns it into a copy, move, add,
// extract, transfer or delete; the copier under the file commands; the lists' small helpers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveWindowSlot;

// Made zero-filled on the sender's stack; valid only while the dispatcher runs.
struct DropRecord {
  HWND SourceList;
  HWND TargetWindow;  // 0: delete
};
constexpr UINT kListDropMessage = WM_USER + 50;  // DropMessage, lParam the record

extern int MenuDragMode;  // 0x15c while a Move from the menu is pending, else 0x15b

LRESULT DispatchDrop(HWND owner, UINT message, WPARAM wparam, DropRecord* record);
LRESULT CopyDroppedFiles(HWND owner, UINT message, WPARAM wparam, DropRecord* record);
LRESULT DeleteDroppedFiles(HWND owner, UINT message, WPARAM wparam, DropRecord* record);

// The copier. Parameter of StartCopyFiles: a DropRecord (a drop) or the target directory text.
LRESULT StartCopyFiles(HWND owner, UINT message, WPARAM wparam, LPARAM parameter);
// The Copy command's loop inside the Copying dialog: 1 when run or refused for space.
LRESULT CopyMoveFiles(HWND dialog, UINT message, WPARAM wparam, LPARAM target_text);
// 1 copied (or skipped by the user's No), 0 not copied: the caller stops.
int CopyOneFile(HWND owner, const char* source, const char* destination);
// The copy of the last CopyOneFile that returned 1 was made (not skipped).
extern int LastCopyMade;
uint64_t GetDriveFreeBytes(char letter);
// The free bytes of the drive or share that holds a path, relative or full (0 when unknown).
uint64_t PathFreeBytes(const std::string& path);
// Test seam: answers GetDriveFreeBytes in place of the system (null: the system again).
void SetFreeBytesProbeForTests(uint32_t (*probe)(char letter));
// Test seam: the copier's reads (null: ReadFile again).
void SetCopyReadForTests(BOOL (*read)(HANDLE file, void* buffer, DWORD size, DWORD* got));
// 0 when created, 1 when not.
int MakeDirectory(const char* path);

// The archive window's list notifications (control id 1000 + slot or 1032 + slot).
LRESULT ListNotification(HWND window, WPARAM wparam, LPARAM lparam);
// Opens the help file at a context on the frame.
void ListHelp(DWORD context);

// ---- Small list helpers.
// The owner of the lists' message boxes: the active archive window, else the frame.
HWND MessageOwnerWindow();
std::string ListLine(HWND list, int index);
// The selected lines of a list, all of them (most >= 0: no more than that many).
std::vector<int> SelectedIndexes(HWND list, int most = -1);
std::vector<std::string> SelectedLines(HWND list, int most = -1);
int SlotIndexOfList(HWND list);
// The name of a line the commands use (short or long field by ShortNamesView; the whole line).
std::string LineName(const std::string& line);
// Rereads the slot's archive list from its path with its mask (redraw off, emptied, read,
// redraw on, repainted).
void RereadArchiveList(ArchiveWindowSlot* slot);
// Rereads the archive list of a slot from its archive file; a window whose archive is gone or
// empty is cleared by the frame. Returns 1.
int ReloadArchiveList(int slot);
// The directory totals of a list into StatusDirPane: bytes of its file lines and a count.
void ShowListTotals(HWND list, bool selected_only);
// The directory of a drive: the window's remembered one, then "=%c:", then the root.
std::string DriveDirectory(HWND window, char letter);
// What the user typed, made a full path against a window's folder (and its folders on other
// drives), never the process's current directory; empty when it cannot be placed or is too
// long for a path.
std::string FullPathIn(HWND window, const std::string& folder, const std::string& typed);
