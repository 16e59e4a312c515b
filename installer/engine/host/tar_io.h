// tar_io.h -- the engine's buffered archive reader, its writes, and the path routines that turn
// member names into targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "installer/engine/base/tobject.h"

// An archive as the buffered reader sees it: its file and its open mode word. The archive
// objects derive from it (archive/tarfile.h); the reader knows nothing more of them.
class TarInput : public TObject {
 public:
  uint32_t mode = 0;
  FILE* file = nullptr;
};
// The open mode's bit that reads straight from the file, past the buffer.
constexpr uint32_t kModeUnbuffered = 0x800;

// Reads size * count bytes of the archive through the thread's read buffer; returns the bytes
// delivered (fewer at the end of the file). A request of exactly one buffer (65,488 bytes)
// goes straight to the file when the buffer is empty.
uint32_t tar_fread(void* buffer, uint32_t size, uint32_t count, TarInput* archive, const char* label);
int tar_fgetc(TarInput* archive);  // 0-255, or -1 at the end
long tar_ftell(TarInput* archive);
// origin 0 start, 1 current, 2 end: 0 when the target lies in the buffer, else the file seek's result.
int tar_fseek(TarInput* archive, long offset, int origin);
// Forgets the buffer's contents, leaving its owner's file at the reader's logical position.
void tar_reset_read_buffer();

// Writes count bytes (size is not used); returns the bytes written.
uint32_t zfwrite(const void* buffer, uint32_t size, uint32_t count, FILE* stream, const char* label);
int tar_fileexist(const char* path);
// Whether two names name one file: made whole against the current folder, with "." and ".."
// elements resolved, they compare equal, letter case and the kind of separator ignored.
bool tar_same_file(const char* a, const char* b);

// A path's information, qualified against the current folder.
class finfo_t {
 public:
  finfo_t(const char* path, uint32_t flags);
  // Qualifies path into out (256 bytes). The current folder is the same afterwards.
  char* get_qualify(char* out, const char* path);

  uint32_t error = 0;  // 0 when the path exists, else errno of the failed status query
  uint32_t flags = 0;  // bit 1: keep a drive letter
  struct stat status {};
  uint32_t drive = 0;  // 1 = A
  char fullspec[256] = "";
  char location[256] = "";
};

// Joins a member's path onto the base folder (base holds size bytes). skip 0, the extraction
// road: a drive, a root and every "." and ".." element are dropped from path, so that the
// result stays inside base. skip > 0: the folder part from position skip on is made relative
// to base when both name the same place.
char* magic_strcat_slash(char* base, size_t size, const char* path, int skip);
