// tar_passes.h -- the operation layer's walks over disk files: argument expansion (@@ENV and
// @list arguments), member records from found files, the command pass, the copy-or-move pass
// with its rename pass, and the small file calls and error recovery beside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/operations/tar_pass.h"

// Expands one argument and walks each path it names with callback (see osdep.h). "@@NAME"
// walks each ";"-separated element of the environment variable NAME (upper-cased), with a
// prefix length of the element's length plus one; "@FILE" walks each non-empty line of FILE
// (of the standard input when no name follows), prefix 0; any other argument is walked as it
// is, with the length of its folder part (the whole argument when it names a folder). prefix
// (may be null) receives the prefix length before each walk. flags: none are used yet. 0 when
// a walk was refused (a list file that cannot be read, a name too long: error code 10 or 5 set
// and reported), else 1.
int atPathTraverse(const char* path, uint32_t flags, size_t* prefix, walk_callback callback, void* data);

// One walk of the directory walker with the context's recursion limit (one less for "."); a
// walk that finds nothing reports error 13 with the path and clears it again. 0 only when a
// name was too long for the engine (error 10 kept).
int tar_walk_path(const char* path, walk_callback callback, void* data);

// Fills record from a found file: folder joined with its name, sizes, DOS date and time, the
// attributes and the time record; encoding 0. False, record untouched, when the joined name
// does not fit.
bool tar_info_from_find(TARFILEINFO* record, const char* folder, const FindRecord* found);

// The pass of mode class 0x40000: for each argument, each found file's command (extra, a
// template with the $ codes of tar_expand_command, or the command followed by the quoted name
// when it has none) is run. Returns 1.
int tar_exec_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);

// The pass of mode class 0x20000: the files the arguments name are copied (extra's first word
// 6) or moved into the folder the archive object names, keeping their paths below each
// argument's folder part. Returns 1; a failure leaves the error code set.
int tar_move_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);
// The move pass's walk callback: 1 go on, 0 stop, 2 do not enter this folder.
int tar_pass_func(void* parameters, const char* folder, FindRecord* found);
// Moves one file (the record names it, relative to the walked folder) to the destination,
// arguments[0]. 1 when the error code is set, else 0.
int tar_rename_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, char** arguments);

// " m %s -> %s" when verbose; 0 on success. An existing target is never replaced: -1.
int tar_rename(const char* from, const char* to);

// A file of 4 GB or more, whose size no member records: refused with a message and error code
// 10 (true); false for any other file.
bool tar_refuse_large(const char* path, const FindRecord* found);

// Removes a folder when the record says folder, else a file; 0 on success.
int tar_remove(const char* path, const TARFILEINFO* record);
