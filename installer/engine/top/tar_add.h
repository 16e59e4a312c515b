// tar_add.h -- adding disk files to an archive as members, a file cut into parts across
// volumes when it does not fit, and the free-space measurement behind that.
#pragma once

#include <cstdint>
#include <cstdio>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/streams/tar_new_archive.h"

class TAR_FILE_STREAM;
struct TarOperationRecord;
struct FindRecord;

// Adds the files that arguments name (folders walked; a null entry ends the list) to a new ZIP
// archive. 0 when every file went in; otherwise the error code that stopped it (14 for a cancel),
// and no archive is left.
int tar_add_files(const char* archive, char** arguments);

// The pass of mode class 0x10000: adds the files that the arguments name (@@ENV and @list
// arguments expanded) to the archive; with open mode bit 0x2000 the names are stored below each
// argument's folder part. Returns 1; a file that could not be added leaves the error code set.
int tar_add_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op);

// The walk's callback for one found entry: folders and second visits are passed over (1); 0
// when there is no open archive; else the result of tar_write_file.
int tar_add_found(void* operation, const char* path, FindRecord* found);

// The stream through which a disk file is added: the plain stream for the context's
// added_stream_kind 0, else the archive's stream of that kind. Null, error code 8 set, when the
// archive gives none or one that copies members out of an archive.
TAR_FILE_STREAM* tar_new_added_stream(TARFILE* archive);

// Writes one file (the stream's record names it) into archive, in parts across volumes while
// the context's volume_mode is set. 1 on success or a file passed over (one that cannot be
// opened, with context flag 1), 0 on failure: a stream that found the file but could make no
// member of it (no encoder) always fails, with its error code and before any byte is written.
int tar_write_file(TAR_FILE_STREAM* stream, const char* volume_template, uint32_t mode, TARFILE* archive);

// One part of rest bytes from the record's part offset; 1 written, 0 with the error code set.
int tar_write_part(TARFILE* archive, TAR_FILE_STREAM* record, uint32_t part);
// How much of rest fits on the current volume with its header and tail; -1 when not even 9
// bytes do. Splitting the first part marks the member continued (type 7).
int64_t tar_fit_part(TARFILE* archive, TARFILEINFO* record, uint32_t rest);
// n bytes with their header and tail.
int64_t tar_part_size(TARFILE* archive, TARFILEINFO* record, uint32_t n);
// Whether n more bytes fit: a measuring archive compares, any other probes its file.
bool tar_fits(TARFILE* archive, int64_t n);
// The room left on the current volume, in 64 bits.
int64_t tar_volume_space(TARFILE* archive);
// Free bytes of the drive that holds name; cluster gets its cluster size. -1 unknown.
int64_t tar_disk_free(const char* name, uint32_t* cluster);

// What the writer asks of the drive under a volume: its free room, and whether one byte can be
// written at an offset of the open volume file. The system's drive answers unless a test
// stands a small removable disk in its place.
struct TarDrive {
  // Free bytes and cluster size of the drive that holds path; false when the system does not say.
  bool (*free_space)(const char* path, uint64_t* free_bytes, uint32_t* cluster);
  // Whether a byte written at offset of file is stored (the file's position is restored after).
  bool (*probe)(FILE* file, long offset);
};
// Null puts the system's drive back.
void tar_set_drive(const TarDrive* drive);
