// tar_reboot.cpp -- replacement at restart, folders of a path, batch copies and retried writes.
#include "installer/engine/archive/tar_reboot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"

// Does the file-system work around extraction's writes. A block goes from a reader through
// tar_copy_data's buffers to tar_zfwrite, which writes it or asks whether to retry; a file in use
// is scheduled for replacement at restart, and a read-only one is removed after a question.
// Copying, giving up a write and scheduling also report failure through error_code in the shared
// context. The answer about read-only files is kept in process-wide state, so one reply can settle
// later files.
int tar_replace_at_reboot(const char* new_file, const char* target) {
  finfo_t n(new_file, 0);
  finfo_t t(target, 0);
  // The rename runs after a restart, when this process's current folder no longer counts, so the
  // full path is preferred; the name as given serves when fullspec is empty.
  const char* new_full = n.fullspec[0] ? n.fullspec : new_file;
  const char* target_full = t.fullspec[0] ? t.fullspec : target;
  uint32_t failure = get_windows_version() ? tvplat::ScheduleRenameNt(new_full, target_full)
                                           : tvplat::ScheduleRenameWininit(new_full, target_full);
  TAR_CONTEXT* c = tar_pEto();
  if (failure) {
    tar_printf("Unable to schedule %s to replace %s at restart (error %lu).\n", new_full, target_full,
               (unsigned long)failure);
    c->error_code = kTarSystemError;
    return -1;
  }
  c->flags |= kCtxRestartPending;
  return 0;
}

int tar_remove_readonly(const char* path) {
  if (tvplat::RemoveFile(path) == 0) return 0;
  long attributes = tvplat::GetAttributes(path);
  // Attribute 0x10 marks a folder and 0x01 read-only: a removal that failed for another reason
  // gets no question.
  if (attributes < 0 || (attributes & 0x10) || !(attributes & 0x01)) return -1;
  uint32_t* answer = &tar_process_words.read_only_answer;
  // Bit 1 makes the answer stand for later files and bit 0 means yes: 3 removes without asking, 2
  // refuses, 0 and 1 ask.
  if (!(*answer & 2)) {
    char q[TAR_PATH + 64];
    tar_format(q, sizeof q, "%s readonly attribute set, delete ? [(y)/n/Y/N]", path);
    if (!tar_ask(q, answer, 1)) return -1;
  } else if (!(*answer & 1)) {
    return -1;
  }
  if (tvplat::SetAttributes(path, 0) != 0) tar_printf("Unable to set attributes on %s.\n", path);
  return tvplat::RemoveFile(path);
}

int get_windows_version() {
  static int done = 0;
  static int is_nt = 0;
  if (!done) {
    is_nt = tvplat::IsWindowsNt();
    done = 1;
  }
  return is_nt;
}

int pathnameisdir(const char* path) {
  char name[TAR_PATH] = "x";
  dirsplit(path, nullptr, 0, name, sizeof name);
  return name[0] == '\0';
}

size_t tar_folder_root_length(const char* path) {
  if (!is_path_separator(path[0]) || !is_path_separator(path[1])) return 0;
  size_t i = 2;
  // \\srv\shr\dir stops at the separator at index 9, so the root is \\srv\shr.
  for (int seps = 0; path[i]; ++i)
    if (is_path_separator(path[i]) && ++seps == 2) break;
  return i;
}

int tar_make_folders(const char* path) {
  char copy[TAR_PATH];
  tar_format(copy, sizeof copy, "%s", path);
  tar_parent_folder(copy);
  size_t n = strlen(copy);
  // Nothing at or above a UNC share's root can be made.
  size_t first = tar_folder_root_length(copy);
  // Works from the top down by cutting the copy at successive separators: C:\a\b\f.txt loses
  // f.txt, then C:\a and C:\a\b are tried. The separator after a colon is skipped, as a drive
  // cannot be made.
  for (size_t i = first ? first + 1 : 0; i <= n; ++i) {
    bool end = i == n;
    if (!end && !(is_path_separator(copy[i]) && !(i > 0 && copy[i - 1] == ':'))) continue;
    char saved = copy[i];
    copy[i] = '\0';
    if (copy[0] && !is_directory(copy) && tar_make_folder(copy) != 0) {
      tar_printf("Error constructing ==> %s\n", copy);
      return 1;
    }
    copy[i] = saved;
  }
  return 0;
}

uint32_t tar_file_reader(void* buffer, uint32_t size, uint32_t count, void* source, const char*) {
  // Item size 1 makes fread return bytes, so a partial last item is counted too.
  return uint32_t(fread(buffer, 1, size_t(size) * count, static_cast<FILE*>(source)));
}

uint32_t tar_archive_reader(void* buffer, uint32_t size, uint32_t count, void* source, const char* label) {
  return tar_fread(buffer, size, count, static_cast<TARFILE*>(source), label);
}

int tar_copy_data(void* source, FILE* destination, uint32_t count, const char* label, tar_reader reader) {
  TAR_CONTEXT* c = tar_pEto();
  c->error_code = 0;
  constexpr int kBuffers = 32;
  // Freed on every way out, the engine's abort from a cancelled progress step too.
  struct Buffers {
    unsigned char* b[kBuffers] = {};
    ~Buffers() {
      for (unsigned char* p : b) free(p);
    }
  } held;
  unsigned char** buffers = held.b;
  uint32_t filled[kBuffers] = {};
  uint32_t left = count;
  bool failed = false;
  while (left > 0 && !failed) {
    int used = 0;
    for (; used < kBuffers && left > 0; ++used) {
      // A failed allocation after the first buffer just makes the batch smaller; buffers are kept
      // for the next batch.
      if (!buffers[used] && !(buffers[used] = static_cast<unsigned char*>(malloc(kReadBufferSize)))) break;
      uint32_t ask = left < kReadBufferSize ? left : kReadBufferSize;
      filled[used] = reader(buffers[used], 1, ask, source, label);
      left -= filled[used];
      if (filled[used] == 0) {
        // The source ended before the count: never wait for bytes that cannot come.
        c->error_code = kTarUnexpectedEnd;
        failed = true;
        // used is not raised here, so the buffers filled before the end are still written before
        // -1 is returned.
        break;
      }
    }
    if (used == 0 && !failed) {  // not even one buffer
      c->error_code = kTarSystemError;
      failed = true;
    }
    for (int i = 0; i < used; ++i) {
      if (!filled[i]) continue;
      uint32_t status = 0;
      int32_t wrote = tar_zfwrite(buffers[i], 1, filled[i], destination, label, kWriteProgress | kWriteRetry, &status);
      if (wrote != int32_t(filled[i])) {
        failed = true;
        break;
      }
    }
  }
  return failed ? -1 : 0;
}

int32_t tar_zfwrite(const void* buffer, uint32_t size, uint32_t count, FILE* file, const char* label, uint32_t flags,
                    uint32_t* status) {
  if (status) *status = 0;
  // Compared by address before any stream call, because this marker is not a real FILE.
  if (file == TAR_COUNTING_FILE) {
    if (flags & kWriteProgress) tar_progress_advance(int32_t(count));
    return int32_t(count);
  }
  uint32_t bytes = size * count;
  for (;;) {
    long at = ftell(file);
    // Cleared so that a failure without a system error reads as a full disk, not as some older
    // error.
    errno = 0;
    uint32_t wrote = zfwrite(buffer, 1, bytes, file, label);
    if (wrote == bytes && fflush(file) != 0) wrote = 0;  // a full disk may show only now
    if (wrote == bytes) {
      if (flags & kWriteProgress) tar_progress_advance(int32_t(count));
      return int32_t(count);
    }
    // Without kWriteRetry the caller gets the short count at once, with no question and error_code
    // unchanged.
    if (!(flags & kWriteRetry)) return int32_t(wrote);
    char question[256];
    if (wrote == 0) {
      tar_format(question, sizeof question, tar_message("Unable to write %u bytes. %s, retry ? [y/N]", 3), unsigned(bytes),
                 strerror(errno ? errno : ENOSPC));
    } else {
      tar_format(question, sizeof question, tar_message("Unable to write %u bytes, written %u bytes, retry ? [y/N]", 4),
                 unsigned(bytes), unsigned(wrote));
    }
    if (!tar_ask_yn(question, nullptr)) {
      tar_pEto()->error_code = kTarWriteFailed;
      if (status) *status |= 1;
      return wrote ? int32_t(wrote) : -1;
    }
    clearerr(file);
    // The whole block is written again from its start: at 1000 with 200 of 512 bytes written, the
    // retry goes back to 1000 and writes all 512.
    fseek(file, at, SEEK_SET);
  }
}
