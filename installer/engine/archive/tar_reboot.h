// tar_reboot.h -- the writing side's file-system services: replacing a file in use at the next
// restart, removing a read-only file, the Windows version, making the folders of a target,
// copying in large batches and writing with retry questions.
#pragma once

#include <cstdint>
#include <cstdio>

// Schedules the replacement of target by new_file at the next restart and sets context flag
// 16. 0 when scheduled; -1 when it could not be (the message is printed, error code 11, and
// the flag stays as it was).
int tar_replace_at_reboot(const char* new_file, const char* target);

// Removes a file; when it is read-only, asks first and clears its attributes. 0 on success.
int tar_remove_readonly(const char* path);

int get_windows_version();  // 1 on Windows NT, else 0; worked out once
// The length of a UNC path's "\\server\share" root (0 for any other path): the folders of a
// path are made only after it.
size_t tar_folder_root_length(const char* path);
int tar_make_folders(const char* path);  // 0 when every folder exists or was made, 1 after a failure
int pathnameisdir(const char* path);     // 1 when the name part is empty

// The reader of tar_copy_data: the buffered archive reader or a plain file reader. Returns
// the bytes delivered.
typedef uint32_t (*tar_reader)(void* buffer, uint32_t size, uint32_t count, void* source, const char* label);
uint32_t tar_file_reader(void* buffer, uint32_t size, uint32_t count, void* source, const char* label);
uint32_t tar_archive_reader(void* buffer, uint32_t size, uint32_t count, void* source, const char* label);

// Copies count bytes in batches of up to 32 buffers. 0 when all were copied; -1 when the
// source ended early (error code 4) or a write was given up (error code 6).
int tar_copy_data(void* source, FILE* destination, uint32_t count, const char* label, tar_reader reader);

// The file that counts and does not write.
#define TAR_COUNTING_FILE (reinterpret_cast<FILE*>(uintptr_t(0xFEEFEEE)))
constexpr uint32_t kWriteProgress = 1;
constexpr uint32_t kWriteRetry = 2;
// Items written, or -1; status bit 0 is set when the user declined to retry.
int32_t tar_zfwrite(const void* buffer, uint32_t size, uint32_t count, FILE* file, const char* label, uint32_t flags,
                    uint32_t* status);
