// tar_operation.h -- the engine's operation layer: the archive is opened volume by volume, its
// members are walked and handed to a pass, and the run ends with its error report. The
// installer's road is tar_extract_all.
#pragma once

#include <cstdint>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/operations/tar_pass.h"

class TAR_FILE_STREAM;

// Extracts every member of archive into folder. 0 when every member was written and checked;
// otherwise the error code that stopped the run (2 to 13), or kTarMembersFailed when the run
// went through but members failed (a wrong password, damaged data, a refused name, a target
// that could not be replaced); the failures are reported and counted in member_failures.
int tar_extract_all(const char* archive, const char* folder);

// The same walk that expands every member without writing a file.
int tar_test_all(const char* archive);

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
// Repositions the archive's file at its logical position and lets the class find the next
// member (resync): non-zero on success.
int tar_recover(TARFILE* archive);

// Every operation runs between these two. tar_operation_begin forgets the last one's abort;
// the engine's abort (a cancel) that ends one is caught by whatever runs it, which calls
// tar_operation_aborted: what the operation left open is ended (a write discarded), and
// tar_operation_cancelled tells of it.
void tar_operation_begin();
void tar_operation_aborted(uint32_t mode);
// Runs a pass over the archive's volumes as one operation, the context's mode bit 0x2000 added:
// extraction, testing and the update pipeline's passes run so (tar_operation, top/tar_engine.h,
// picks the pass by mode class and runs it the same way).
void tar_run_pass(const char* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra);
// The pass of extraction and testing: each member written by tar_write_member under the
// operation's first argument; extra, when given, is the pass argument (streams/tar_write.h).
int tar_extract_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);

// Looks a member up by name (letter case ignored) in archive: 1 with record filled, else 0.
int tar_find_member(const char* archive, const char* name, TARFILEINFO* record);
// The CRC-32 of a whole file, or false when it cannot be read.
bool tar_file_crc(const char* path, uint32_t* crc);
