// tar_write.h -- writing members to disk: the target path under the destination folder, the
// folders on the way, the questions about an existing target, the member's stream and time;
// the selection filter; the skip question; the size line of a member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/engine/archive/tarfile.h"

class TAR_FILE_STREAM;

// Writes one member (its record and stream) under arguments[0] ("." when there is none).
// pass_argument: its first word is the path join's skip (0 on the extraction road); may be
// null. 0 to go on, 1 to stop the traversal (an error code is set, or the host said stop).
int tar_write_member(const uint32_t* pass_argument, TARFILE* archive, TAR_FILE_STREAM* member, char** arguments);

// 1 when a member (or a disk file, by its find data) is selected by the context's patterns,
// archive bit and date; else 0.
int selected_file(const char* folder, const void* find_data, const TARFILEINFO* member);

// After a file failed to open: "Unable to open: %s" and "Skip file with errors?". 1 skip.
int tar_skip_errors(const char* path);

// Prints the member's size or byte range line.
void tar_print_ranges(const TARFILEINFO* member);

// True when a member's name would leave the folder it is written into: after a drive and a
// root are dropped from its front, an element ".." remains, or an element names a drive.
bool tar_name_climbs(const char* name);
// True when an element of a member's name, after a drive and a root, names a device (CON, NUL,
// COM1 and the like, with or without an extension), which Windows opens in any folder.
bool tar_name_names_device(const char* name);

// Joins folder and a member's name into out (256 bytes), dropping a leading drive and root and
// every "." element. False, with nothing joined, when the result would not fit.
bool tar_join_target(const char* folder, const char* name, int skip, char* out);
