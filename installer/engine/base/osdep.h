// osdep.h -- the maker's path, wildcard, directory-walk and command-line routines.
//
// Plain functions over NUL-terminated ANSI text. "/" and "\" are both separators; "\" is the
// one written. Every routine that writes into a caller's buffer takes its size; the path
// routines refuse a name that does not fit rather than cut it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "installer/engine/base/tv_platform.h"

constexpr size_t TAR_PATH = 256;  // the engine's path buffers

bool is_path_separator(int c);
bool has_wildcards(const char* text);

// Appends part to path with one separator between them (rules in osdep.cpp). path holds size
// bytes; a null part leaves it unchanged. Returns path, or null with path unchanged when the
// joined name would not fit.
char* strcat_slash(char* path, const char* part, size_t size);

// Splits path at its last separator into folder and name; either out may be null. An empty
// path writes nothing. False, with nothing written, when a part would not fit its buffer.
bool dirsplit(const char* path, char* folder, size_t folder_size, char* name, size_t name_size);

// Removes every "." element with the separator after it, in place; ".." stays.
void drop_dot_elements(char* path);

bool is_directory(const char* path);
// is_directory, or the path ends in a separator.
bool names_folder(const char* path);

// DOS wildcard match, ignoring letter case: "?" one character, "*" any run. 1 or 0.
int wild_match(const char* pattern, const char* text);

// Splits line in place into arguments; argv gets at most max_args of them and a null entry
// after the last, so it holds max_args + 1 pointers. Returns the number of arguments.
int set_up_args(char** argv, int max_args, char* line);

// Attributes pass straight to the platform: -1 when they cannot be read.
long get_file_attributes(const char* path);
int set_file_attributes(const char* path, uint32_t attributes);

// A file time (100 ns units since 1601, UTC) as a local C time value.
time_t filetime_to_time(uint64_t filetime);
// A C time value as a DOS date-time word (time low, date high); 0 when it cannot be converted.
uint32_t time_to_dos(time_t t);

// The walker's record of one found file.
struct Walker;
struct FindRecord {
  uint32_t attributes;
  uint32_t dos_time;  // time low 16 bits, date high 16 bits
  uint32_t size;
  char name[260];
  tvplat::FindData found;  // as the platform's search returned it
  void* search;
  Walker* walker;
  int phase;  // for a folder: 0 before its contents are walked, 1 after
};
struct Walker {
  FindRecord current;
};

// The callback answers 0 stop, 1 go on, 2 (a folder before its contents) do not enter.
typedef int (*walk_callback)(void* user, const char* path, FindRecord* record);

// Walks path (a folder, or a pattern in a folder) down depth levels (-1 no limit). 1 when
// something was counted, else 0 with errno set to 2.
int walk_files(Walker* walker, const char* path, int depth, walk_callback callback, void* user);
