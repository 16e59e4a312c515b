// tar_operation.h -- the engine's operation layer: a mode word picks the pass function, the
// archive is opened volume by volume, its members are walked and handed to the pass, and the
// run ends with its error report. The installer's road is tar_extract_all.
#pragma once

#include <cstdint>

#include "installer/engine/tarfile.h"

class TAR_FILE_STREAM;

// Operation modes.
constexpr uint32_t kOpSelect = 0x01;        // low byte 1: members pass selected_file first
constexpr uint32_t kOpKeepOpen = 0x200;
constexpr uint32_t kOpQuiet = 0x400;
constexpr uint32_t kOpExtract = 0x80000;
constexpr uint32_t kOpTest = 0x280000;
constexpr uint32_t kOpClassMask = 0x00FF0000;

// The operation record that pass functions receive.
struct TarOperationRecord {
  char** arguments;
  uint32_t mode;
  const char* archive_name;
};

// A pass function: 0 go on, non-zero stop.
typedef int (*tar_pass_function)(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);

// Extracts every member of archive into folder. 0 when every member was written and checked;
// otherwise the error code that stopped the run (2 to 13), or kTarMembersFailed when the run
// went through but members failed (a wrong password, damaged data, a refused name, a target
// that could not be replaced); the failures are reported and counted in member_failures.
int tar_extract_all(const char* archive, const char* folder);

// The same walk that expands every member without writing a file.
int tar_test_all(const char* archive);

// Dispatches by mode class (extract and test are built; other classes report error 8).
void tar_operation(const char* archive, char** arguments, uint32_t mode, void* extra);
void tar_run_operation(const char* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra);
// Walks the members of the open archive; result receives the archive's volume state (2 last).
void tar_traverse(TARFILE* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra,
                  int* result, TarOperationRecord* op);
void tar_end_operation(uint32_t mode);

// The next volume's name (Part of a set): the base name unless the list numbers its volumes.
// 1 when the user cancelled, else 0.
int tar_next_volume_name(TAR_FILELIST* list, char* name, const char* base, int direction);

// " m %s -> %s" when verbose; 0 on success.
int tar_rename(const char* from, const char* to);
// Removes a file; when it is read-only, asks first and clears its attributes. 0 on success.
int tar_remove_readonly(const char* path);

// Looks a member up by name (letter case ignored) in archive: 1 with record filled, else 0.
int tar_find_member(const char* archive, const char* name, TARFILEINFO* record);
// The CRC-32 of a whole file, or false when it cannot be read.
bool tar_file_crc(const char* path, uint32_t* crc);
