// free_space.h -- the room left on a drive, and the check every archive operation and drop
// makes before it writes.
#pragma once

#include <windows.h>

#include <cstdint>

// The bytes free to the caller on the drive of root ("C:\\"); 0 when it cannot be read.
// GetDiskFreeSpaceEx is looked up, not imported: the first Windows 95 lacks it.
uint64_t DriveFreeBytes(const char* root);

// Room on the work directory's drive and the archive's (64-bit counts); false after 3005.
bool CheckFreeSpace(HWND owner, uint64_t needed, const char* archive, bool spare_floppies);

// Test seam: the free bytes of a drive in place of the system (null: the system again).
void SetOperationFreeBytesForTests(uint64_t (*probe)(char letter));
