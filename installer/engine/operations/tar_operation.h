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
constexpr uint32_t kOpAccessWrite = 0x02;   // low byte 2: the archive is written
constexpr uint32_t kOpCreate = 0x10000;     // add the disk files the arguments name
constexpr uint32_t kOpCopyMove = 0x20000;   // copy (extra's first word 6) or move them
constexpr uint32_t kOpExec = 0x40000;       // run extra's command for each of them
constexpr uint32_t kOpExtract = 0x80000;
constexpr uint32_t kOpUpdate = 0x100000;
constexpr uint32_t kOpAdd = 0x110000;       // add, asking first when the archive exists
constexpr uint32_t kOpTest = 0x280000;
constexpr uint32_t kOpTree = 0x2000000;     // with extract: the archive is a catalogue node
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

// Dispatches by mode class. archive: a file name (none: the context's archive_name), or with
// kOpTree the catalogue node (a TREE_DIR_OBJ) whose selected members are extracted. For create,
// copy or move, and exec the archive names what is written: a new ZIP archive, the destination
// folder, nothing. Update: extra is the update option (tar_update.h). Mode class 0 (the update
// pipeline's own passes, 0xE01 and 0x802): extra is the pass object (a TARSUGARCOM), which opens
// each volume (its tar_open) and takes each member (its on_name).
void tar_operation(const char* archive, char** arguments, uint32_t mode, void* extra);
// The outcome of the last operation for its caller: 0, an error code (2 to 13), or
// kTarMembersFailed when members failed or the run was cancelled.
int tar_operation_result();
// Whether the last operation was ended by the engine's abort (a cancel).
bool tar_operation_cancelled();
void tar_run_operation(const char* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra);
// Walks the members of the open archive; result receives the archive's volume state (2 last).
void tar_traverse(TARFILE* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra,
                  int* result, TarOperationRecord* op);
void tar_end_operation(uint32_t mode);

// The next volume's name: the base name unless the list numbers its volumes. When the disk is
// asked for, the progress interface's status line tells which ("Archiving disk #2 ..." for
// direction 2, writing; "Dearchiving ..." reading). 1 when the user cancelled, else 0.
int tar_next_volume_name(TAR_FILELIST* list, char* name, const char* base, int direction);

// " m %s -> %s" when verbose; 0 on success. An existing target is never replaced: -1.
int tar_rename(const char* from, const char* to);
// Removes a file; when it is read-only, asks first and clears its attributes. 0 on success.
int tar_remove_readonly(const char* path);

// Looks a member up by name (letter case ignored) in archive: 1 with record filled, else 0.
int tar_find_member(const char* archive, const char* name, TARFILEINFO* record);
// The CRC-32 of a whole file, or false when it cannot be read.
bool tar_file_crc(const char* path, uint32_t* crc);
