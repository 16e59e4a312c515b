// tar_operation.cpp -- the volume loop, traversal, recovery, the end of a run and tar_extract_all.
#include "installer/engine/operations/tar_operation.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/streams/tar_new_archive.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/zip/zip_expand.h"

namespace {

// Set when the engine's abort ended the last operation: what was left was not written.
bool g_aborted = false;

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return false;
  return *a == *b;
}

// What a finished run gives its caller.
int RunResult(TAR_CONTEXT* c) {
  if (c->error_code > kTarEndOfFile) return int(c->error_code);
  if (c->member_failures || g_aborted) {
    tar_printf("%u file(s) could not be extracted.\n", unsigned(c->member_failures));
    return kTarMembersFailed;
  }
  return 0;
}

}  // namespace

int tar_extract_all(const char* archive, const char* folder) {
  TAR_CONTEXT* c = tar_pEto();
  c->setup_extract = 1;
  char name[TAR_PATH];  // archive may be the context's own archive_name
  tar_format(name, sizeof name, "%s", archive);
  tar_format(c->archive_name, sizeof c->archive_name, "%s", name);
  char folder_copy[TAR_PATH];
  tar_format(folder_copy, sizeof folder_copy, "%s", folder);
  char* arguments[2] = {folder_copy, nullptr};
  c->volume_mode = 1;
  c->error_code = 0;
  c->member_failures = 0;
  tar_run_pass(c->archive_name, arguments, tar_extract_pass, kOpExtract | kOpSelect, nullptr);
  return RunResult(c);
}

int tar_test_all(const char* archive) {
  TAR_CONTEXT* c = tar_pEto();
  char name[TAR_PATH];
  tar_format(name, sizeof name, "%s", archive);
  char* arguments[1] = {nullptr};
  c->volume_mode = 1;
  c->error_code = 0;
  c->member_failures = 0;
  tar_run_pass(name, arguments, tar_extract_pass, kOpTest | kOpSelect, nullptr);
  return RunResult(c);
}

int tar_operation_result() { return RunResult(tar_pEto()); }

bool tar_operation_cancelled() { return g_aborted; }

void tar_operation_begin() { g_aborted = false; }

void tar_operation_aborted(uint32_t mode) {
  TAR_CONTEXT* c = tar_pEto();
  g_aborted = true;
  if (c->cur_archive && (c->cur_archive->mode & 0xFF) == kAccessWrite && c->cur_archive->final_name[0]) {
    // A cancelled write leaves no archive that lacks the files not yet added.
    tar_discard_archive(c->cur_archive);
    tar_end_operation(mode);
  } else if (c->cur_archive) {
    tar_end_operation(mode);
  }
}

void tar_run_pass(const char* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra) {
  if (tar_pEto()->flags & kCtxMode2000) mode |= 0x2000;
  tar_operation_begin();
  try {
    tar_run_operation(archive, arguments, pass, mode, extra);
  } catch (const TarAbort&) {
    tar_operation_aborted(mode);
  }
}

int tar_extract_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op) {
  return tar_write_member(static_cast<const uint32_t*>(extra), archive, member, op->arguments);
}

namespace {

// The volume an operation works on. Reading opens the archive; creating makes a new ZIP
// archive; copying, moving and running commands read no archive: an object that names the
// destination stands in, and the pass runs once.
TARFILE* OpenVolume(const char* name, uint32_t mode, TAR_FILELIST* list, tar_pass_function pass, void* extra) {
  TAR_CONTEXT* c = tar_pEto();
  // The update pipeline's passes open their volumes themselves.
  if (pass == tar_update_member_callback)
    return static_cast<TARSUGARCOM*>(extra)->tar_open(name, 0, mode, list, c->open_param);
  uint32_t cls = mode & kOpClassMask;
  if (cls == kOpCreate) {
    TARFILE* a = tar_create_zip(name);
    if (a) a->mode = (mode & ~0xFFu) | kAccessWrite;
    return a;
  }
  if (cls == kOpCopyMove || cls == kOpExec) {
    TARFILE* a = new TARFILE;
    a->mode = (mode & ~0xFFu) | kAccessWrite;
    tar_format(a->file_name, sizeof a->file_name, "%s", name);
    a->set_stream(list);
    return a;
  }
  return taropen(name, 0, mode, list, c->open_param);
}

// What tells one volume from the next: its size and the CRC-32 of its first 64 KB.
struct VolumeMark {
  bool known;
  uint32_t size, crc;
};

VolumeMark MarkVolume(const char* name) {
  VolumeMark m{false, 0, 0};
  FILE* f = tvplat::OpenFile(name, "rb");
  if (!f) return m;
  static unsigned char buffer[65536];
  size_t n = fread(buffer, 1, sizeof buffer, f);
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = crc32_byte(c, buffer[i]);
  m.crc = ~c;
  m.known = !ferror(f) && fseek(f, 0, SEEK_END) == 0;
  long size = m.known ? ftell(f) : -1;
  m.known = m.known && size >= 0;
  m.size = uint32_t(size);
  fclose(f);
  return m;
}

// The system's text for what went wrong in a traversal.
const char* ExceptionText(const std::exception& e) {
  const char* what = e.what();
  return what && *what ? what : "Unknown error encountered";
}

}  // namespace

void tar_run_operation(const char* archive, char** arguments, tar_pass_function pass, uint32_t mode, void* extra) {
  TAR_CONTEXT* c = tar_pEto();
  TAR_FILELIST* list = new TAR_FILELIST;
  c->volume_mode |= c->volume_mode_extra;
  uint32_t cls = mode & kOpClassMask;
  bool reading = cls != kOpCreate && cls != kOpCopyMove && cls != kOpExec;
  VolumeMark last{};
  bool opened_one = false;
  try {
    for (;;) {
      char name[TAR_PATH];
      if (c->volume_mode == 0) {
        tar_format(name, sizeof name, "%s", archive);
      } else {
        // A set with one name on every disk: each disk after the first is asked for.
        if (opened_one && !(list->naming_flags & 1)) list->disk_state = 0;
        if (tar_next_volume_name(list, name, archive, 1)) break;
      }
      TARFILE* a = nullptr;
      bool give_up = false;
      while (!(a = OpenVolume(name, mode, list, pass, extra))) {
        if (!(mode & kOpQuiet)) tar_error(name);
        if (c->volume_mode == 0 || tar_ask_cancel("")) {
          give_up = true;
          break;
        }
      }
      if (give_up) break;
      if (reading) {
        VolumeMark mark = MarkVolume(name);
        if (opened_one && mark.known && mark.size == last.size && mark.crc == last.crc) {
          // The volume just read again: a damaged size would go on like this for ever.
          tar_printf("%s does not go on from the volume before it.\n", name);
          tar_close(a);
          c->error_code = kTarUnexpectedEnd;
          if (!(mode & kOpQuiet)) tar_error(name);
          break;
        }
        last = mark;
      }
      opened_one = true;
      c->cur_archive = a;
      int result = 0;
      TarOperationRecord op{arguments, mode, archive};
      bool ended = false;
      while (!ended) {
        try {
          tar_traverse(a, arguments, pass, mode, extra, &result, &op);
          ended = true;
        } catch (const std::exception& e) {
          // Offered recovery: go on from the next member the class can find, or end here.
          TARFILE* open = c->cur_archive;
          // The reader's own position tells the end: the file's end flag is set as soon as the
          // read buffer has taken its last bytes.
          bool at_end = !open || !open->file || (open->file_size > 0 && tar_ftell(open) >= open->file_size);
          bool resume = false;
          if (!at_end) {
            char question[TAR_PATH + 96];
            if (c->error_code == kTarOverflow) {
              tar_format(question, sizeof question, "Error was encountered at file location %ld, try to proceed ? [y/N]",
                         tar_ftell(open));
            } else {
              c->error_code = kTarSystemError;
              tar_format(question, sizeof question, "%s, try to proceed ? [y/N]", ExceptionText(e));
            }
            if (tar_ask_yn(question, nullptr) && tar_recover(open)) {
              tar_printf("Error recovery successful. Continuing from %ld.\n", tar_ftell(open));
              resume = true;
            }
          }
          if (!resume) {
            if (c->error_code <= kTarEndOfFile) c->error_code = kTarSystemError;
            tar_end_operation(mode);
            ended = true;
            result = 2;
          }
        }
      }
      if (c->volume_mode == 0 || result == 2) break;
    }
  } catch (const TarAbort&) {
    tar_drop_continued();
    list->Release();
    throw;
  }
  tar_drop_continued();  // a member whose last part never came
  list->Release();
}

void tar_traverse(TARFILE* a, char** arguments, tar_pass_function pass, uint32_t mode, void* extra, int* result,
                  TarOperationRecord* op) {
  (void)arguments;
  TAR_CONTEXT* c = tar_pEto();
  TAR_FILE_STREAM* expanding = tar_new_stream(a, 1);
  TAR_FILE_STREAM* plain = tar_new_stream(a, 0);
  TARFILEINFO record;
  tar_init_fileinfo(&record);
  // The update pipeline's passes take every member: one the rewrite passed over would be
  // missing from the new archive.
  const bool select = (mode & 0xFF) == kOpSelect && pass != tar_update_member_callback;
  try {
    while (tar_getfileinfo(a, &record)) {
      TAR_FILE_STREAM* s = (record.encoding & ~0xFFu) == 0 ? plain : expanding;
      if (!s) {
        tar_skipfile(a, &record);
        continue;
      }
      s->take(record);
      if (select && !selected_file(nullptr, nullptr, s)) {
        tar_skipfile(a, s);
        continue;
      }
      // A record from the central directory: the member's bytes follow its local header, and
      // the directory's next record follows where this one ended. The directory's values stay
      // the member's (the local header may leave them to a descriptor, and has no attributes).
      long resume = -1;
      if (s->encoding & kEncodingReread) {
        resume = tar_ftell(a);
        TARFILEINFO local = *s;
        local.comment = nullptr;
        int positioned = tar_jive(a, &local, 2);
        free(local.comment);
        if (!positioned) {
          if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadSignature;
          tar_error(s->name);
          c->volume_mode = 0;
          break;
        }
        s->data_position = local.data_position;
        tar_fseek(a, long(s->data_position), 0);
      }
      int stop = pass(extra, a, s, op);
      if (resume >= 0) tar_fseek(a, resume, 0);
      if (stop) {
        c->volume_mode = 0;
        break;
      }
    }
  } catch (...) {
    delete expanding;
    delete plain;
    throw;
  }
  if ((a->mode & 0xFF) == kAccessWrite) {
    // An archive whose directory did not reach the disk is no archive.
    int failed = a->write_last_block() != 0;
    if (a->file) failed |= fflush(a->file) != 0 || ferror(a->file);
    if (failed && c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
  }
  *result = a->volume_state;
  delete expanding;
  delete plain;
  if ((a->mode & 0xFF) == kAccessWrite && a->final_name[0]) {
    if (c->error_code > kTarEndOfFile) {
      tar_discard_archive(a);  // an archive that lacks files is no archive
    } else if (tar_complete_archive(a) != 0) {
      c->error_code = kTarWriteFailed;
    }
  }
  tar_end_operation(mode);
}

void tar_end_operation(uint32_t mode) {
  TAR_CONTEXT* c = tar_pEto();
  if (c->cur_archive && !(mode & kOpKeepOpen)) {
    TARFILE* a = c->cur_archive;
    // A write that never completed (an error the traversal met, a recovery refused) leaves
    // nothing of itself behind.
    if ((a->mode & 0xFF) == kAccessWrite && a->final_name[0]) {
      tar_discard_archive(a);
    } else {
      tar_close(a);
    }
    c->cur_archive = nullptr;
  }
  if (c->error_code != kTarNoError && c->error_code != kTarEndOfFile && !(mode & kOpQuiet)) tar_error(nullptr);
  tar_reset_read_buffer();
  free(c->rd_buf);
  c->rd_buf = nullptr;
}

int tar_recover(TARFILE* a) {
  long position = tar_ftell(a);
  tar_reset_read_buffer();
  if (!a->file || fseek(a->file, position, SEEK_SET) != 0) return 0;
  return a->resync();
}

int tar_find_member(const char* archive, const char* name, TARFILEINFO* record) {
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* a = taropen(archive, 0, kAccessRead, list, 1);
  int found = 0;
  if (a) {
    while (!found && tar_getfileinfo(a, record)) {
      if (SameNameIgnoringCase(record->name, name)) {
        found = 1;
      } else {
        tar_skipfile(a, record);
      }
    }
    tar_close(a);
  }
  list->Release();
  tar_pEto()->error_code = 0;
  return found;
}

bool tar_file_crc(const char* path, uint32_t* crc) {
  FILE* f = tvplat::OpenFile(path, "rb");
  if (!f) return false;
  uint32_t c = 0xFFFFFFFFu;
  unsigned char buffer[16384];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) != 0)
    for (size_t i = 0; i < n; ++i) c = crc32_byte(c, buffer[i]);
  bool ok = !ferror(f);
  fclose(f);
  *crc = ~c;
  return ok;
}
