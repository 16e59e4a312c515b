// tar_add.cpp -- adding files to an archive and spanning volumes.
#include "installer/engine/top/tar_add.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/operations/tar_passes.h"
#include "installer/engine/streams/tar_new_archive.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/zip/zip_expand.h"

namespace {

bool Measuring(const TARFILE* a) { return (a->mode & 0xFF) == kAccessMeasure; }

bool SystemProbe(FILE* f, long offset) {
  // Buffered writes fail only when flushed: the probe byte is flushed before it counts.
  bool ok = fseek(f, offset, SEEK_SET) == 0 && fputc(0xF3, f) != EOF && fflush(f) == 0;
  clearerr(f);
  return ok;
}

const TarDrive kSystemDrive = {tvplat::DiskFree, SystemProbe};
const TarDrive* g_drive = &kSystemDrive;

// The CRC-32 of an open source file's first size bytes; its position is left at 0. A member
// cut across volumes carries it in its first header, which later volumes cannot patch.
bool SourceCrc(FILE* f, uint32_t size, uint32_t* crc) {
  if (fseek(f, 0, SEEK_SET) != 0) return false;
  uint32_t c = 0xFFFFFFFFu;
  unsigned char buffer[16384];
  for (uint32_t left = size; left;) {
    size_t got = fread(buffer, 1, left < sizeof buffer ? left : sizeof buffer, f);
    if (got == 0) return false;
    for (size_t i = 0; i < got; ++i) c = crc32_byte(c, buffer[i]);
    left -= uint32_t(got);
  }
  *crc = ~c;
  return fseek(f, 0, SEEK_SET) == 0;
}

void SetPartType(TARFILEINFO* r, uint32_t type) { r->encoding = (r->encoding & ~0xFFu) | type; }

struct AddWalk {
  TARFILE* archive;
  size_t strip;  // the argument's folder part, cut from stored names
  int failed;
};

}  // namespace

void tar_set_drive(const TarDrive* drive) { g_drive = drive ? drive : &kSystemDrive; }

int64_t tar_disk_free(const char* name, uint32_t* cluster) {
  uint64_t free_bytes = 0;
  *cluster = 0;
  if (!g_drive->free_space(name, &free_bytes, cluster)) return -1;
  return int64_t(free_bytes);
}

int64_t tar_part_size(TARFILE* a, TARFILEINFO* r, uint32_t n) {
  return int64_t(n) + a->construct_header(r, n, nullptr) + a->construct_tail(r, n, nullptr);
}

bool tar_fits(TARFILE* a, int64_t n) {
  if (Measuring(a)) return n <= a->space_left;
  if (n <= 0) return true;
  long at = ftell(a->file);
  bool ok = g_drive->probe(a->file, long(at + n - 1));
  fseek(a->file, at, SEEK_SET);
  return ok;
}

int64_t tar_volume_space(TARFILE* a) {
  if (Measuring(a)) return a->space_left;
  long at = ftell(a->file);
  fseek(a->file, 0, SEEK_END);
  long end = ftell(a->file);
  fclose(a->file);
  uint32_t cluster = 0;
  int64_t room = tar_disk_free(a->file_name, &cluster);
  if (room >= 0 && cluster && end % long(cluster)) room += cluster - end % long(cluster);
  a->file = tvplat::OpenFile(a->file_name, "rb+");
  if (a->file) fseek(a->file, at, SEEK_SET);
  if (room < 0) return -1;
  return room - (int64_t(at) - end);
}

int64_t tar_fit_part(TARFILE* a, TARFILEINFO* r, uint32_t rest) {
  int64_t part;
  if (!tar_fits(a, 9)) {
    part = -1;
  } else if (tar_fits(a, tar_part_size(a, r, rest))) {
    part = rest;
  } else {
    int64_t space = tar_volume_space(a);
    SetPartType(r, kPartContinues);
    int64_t target = space;
    part = space;
    for (int i = 0; i < 16; ++i) {
      if (i == 8 || i == 12) --target;
      int64_t whole = tar_part_size(a, r, uint32_t(part < 0 ? 0 : part));
      if (whole == target) break;
      part += target - whole;
      if (part < 0) break;
    }
    if (part > rest) part = rest;
  }
  if (part < 0) part = -1;
  r->part_size = part < 0 ? 0 : uint32_t(part);
  return part;
}

int tar_write_part(TARFILE* a, TAR_FILE_STREAM* r, uint32_t part) {
  TAR_CONTEXT* c = tar_pEto();
  if (Measuring(a)) {
    int64_t whole = tar_part_size(a, r, part);
    a->space_left -= whole;
    a->header_bytes += int32_t(whole - part);
    a->volume_state = 1;
    return 1;
  }
  if (c->verbose) {
    tar_printf(" a %s ", r->name);
    tar_print_ranges(r);
  }
  c->error_code = 0;
  r->header_position = uint32_t(ftell(a->file));
  unsigned char* block = nullptr;
  int n = a->construct_header(r, part, &block);
  if (n > 0 && zfwrite(block, 1, uint32_t(n), a->file, "header") != uint32_t(n)) c->error_code = kTarWriteFailed;
  free(block);
  if (c->error_code) return 0;
  if (!r->has_file()) {
    c->error_code = kTarOpenFailed;
    return 0;
  }
  tar_progress_status(tar_message("Copying %s ...", 12), r->name);
  if (r->copy(a, part, "member") != 0) {
    if (!c->error_code) c->error_code = kTarWriteFailed;
    return 0;
  }
  r->written += part;  // the tail knows the member is complete
  block = nullptr;
  n = a->construct_tail(r, part, &block);
  if (n > 0 && zfwrite(block, 1, uint32_t(n), a->file, "tail") != uint32_t(n)) c->error_code = kTarWriteFailed;
  free(block);
  r->written -= part;
  if (c->error_code) return 0;
  a->volume_state = 1;
  return 1;
}

int tar_write_file(TAR_FILE_STREAM* s, const char*, uint32_t, TARFILE* a) {
  TAR_CONTEXT* c = tar_pEto();
  a = tar_std_object(a);
  if (!Measuring(a) && !s->open_read()) {
    // A file the stream could make no member of is a failure, never a file passed over.
    if ((c->flags & kCtxWriteNoCompare) && !s->refused) return 1;
    if (!s->refused) c->error_code = kTarOpenFailed;
    else if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadMethod;
    tar_error(s->name);
    return 0;
  }
  if (s->stored_name[0]) tar_format(s->name, sizeof s->name, "%s", s->stored_name);
  s->written = 0;
  // A member copied from another archive stays as it was; an encoded file keeps the sizes,
  // method and CRC-32 its encoder gave it.
  bool keeps = s->keeps_stored_form() || (s->encoding & kEncodingEncoded);
  if (!keeps) {
    s->stored_size = s->file_size;  // stored: this engine does not compress
    s->method = 0;
    s->crc32 = 0;
  }
  tar_progress_begin(int32_t(s->stored_size));
  uint32_t rest = s->stored_size, offset = 0;
  bool first = true;
  do {
    s->part_offset = offset;
    SetPartType(s, first ? kPartWhole : kPartLast);
    int64_t part = rest;
    if (c->volume_mode) {
      // Each try starts from the part's own type: a split that did not fit marked it 7.
      while (SetPartType(s, first ? kPartWhole : kPartLast), (part = tar_fit_part(a, s, rest)) < 0) {
        if (a->volume_state == 0) {
          char question[320];
          tar_format(question, sizeof question, tar_message("Unable to write to %s, retry ? [y/N]", 1),
                     a->final_name[0] ? a->final_name : a->file_name);
          if (!tar_ask_yn(question, nullptr)) {
            c->error_code = kTarWriteFailed;
            tar_error(s->name);
            s->close();
            return 0;
          }
          if (!Measuring(a)) {
            fclose(a->file);
            a->file = tvplat::OpenFile(a->file_name, "wb+");
            if (!a->file) {
              c->error_code = kTarWriteFailed;
              s->close();
              return 0;
            }
          }
        } else if (!tar_open_next_volume(a)) {
          c->error_code = kTarWriteFailed;
          tar_error(s->name);
          s->close();
          return 0;
        }
      }
    }
    if (first && !keeps && (s->encoding & 0xFF) == kPartContinues && !Measuring(a) &&
        !SourceCrc(s->file, s->file_size, &s->crc32)) {
      c->error_code = kTarUnexpectedEnd;
      tar_error(s->name);
      s->close();
      return 0;
    }
    if (!tar_write_part(a, s, uint32_t(part))) {
      tar_error(s->name);
      s->close();
      return 0;
    }
    rest -= uint32_t(part);
    offset += uint32_t(part);
    s->written += uint32_t(part);
    first = false;
  } while (rest > 0);
  if (!Measuring(a)) s->close();
  if (a->member_list) a->member_list->Append(*s);
  return 1;
}

TAR_FILE_STREAM* tar_new_added_stream(TARFILE* archive) {
  TAR_CONTEXT* c = tar_pEto();
  // The ZIP class answers kind 0 with its expanding stream: a plain added file is copied
  // stored by the plain stream.
  if (c->added_stream_kind == 0) return new TAR_FILE_STREAM(archive);
  TAR_FILE_STREAM* s = tar_new_stream(archive, c->added_stream_kind);
  if (s && s->keeps_stored_form()) {
    // A stream that copies a member out of an archive would store the archive's own bytes.
    delete s;
    s = nullptr;
  }
  if (!s && c->error_code <= kTarEndOfFile) c->error_code = kTarInternal;
  return s;
}

int tar_add_found(void* operation, const char* path, FindRecord* found) {
  AddWalk* w = static_cast<AddWalk*>(operation);
  if (!found || (found->attributes & 0x10) || found->phase) return 1;
  if (!selected_file(nullptr, found ? &found->found : nullptr, nullptr)) return 1;
  if (!w->archive) return 0;
  TAR_CONTEXT* c = tar_pEto();
  char whole[TAR_PATH];
  tar_format(whole, sizeof whole, "%s", path);
  if (found->name[0] && strcat_slash(whole, found->name, sizeof whole) && tar_is_own_file(whole))
    return 1;  // the archive being written, found in a folder it is added from
  if (tar_refuse_large(whole, found)) {
    w->failed = 1;
    return 0;
  }
  // Deleted on every way out, a cancel's abort too.
  std::unique_ptr<TAR_FILE_STREAM> owned(tar_new_added_stream(w->archive));
  TAR_FILE_STREAM* s = owned.get();
  if (!s) {
    tar_error(path);
    w->failed = 1;
    return 0;
  }
  s->format_value = uint32_t(c->added_format_value);
  s->name_family = uint32_t(c->name_mode);
  // The walker names a file by its folder and the record's name.
  tar_format(s->name, sizeof s->name, "%s", path);
  if (found->name[0] && !strcat_slash(s->name, found->name, sizeof s->name)) {
    c->error_code = kTarOverflow;  // never added under a cut name
    tar_error(path);
    w->failed = 1;
    return 0;
  }
  const char* stored = s->name + (strlen(s->name) >= w->strip ? w->strip : 0);
  while (is_path_separator(*stored)) ++stored;
  tar_format(s->stored_name, sizeof s->stored_name, "%s", stored);
  {
    s->file_size = found->size;
    s->attributes = found->attributes;
    s->dos_time = found->dos_time & 0xFFFF;
    s->dos_date = found->dos_time >> 16;
  }
  int ok = tar_write_file(s, nullptr, 0, w->archive);
  if (!ok) w->failed = 1;
  return ok;
}

int tar_add_pass(void*, TARFILE* archive, TAR_FILE_STREAM*, TarOperationRecord* op) {
  TAR_CONTEXT* c = tar_pEto();
  struct PassWalk {
    AddWalk walk;
    size_t prefix;
    bool relative;
  } w{{archive, 0, 0}, 0, (archive->mode & 0x2000) != 0};
  for (char** arg = op->arguments; arg && *arg && !w.walk.failed; ++arg) {
    int ok = atPathTraverse(*arg, 0, &w.prefix, [](void* u, const char* p, FindRecord* r) {
      PassWalk* pw = static_cast<PassWalk*>(u);
      pw->walk.strip = pw->relative ? pw->prefix : 0;
      return tar_add_found(&pw->walk, p, r);
    }, &w);
    if (!ok) break;
  }
  // A file that could not be added fails the run, never a quiet gap in the archive.
  if (w.walk.failed && c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
  return 1;
}

int tar_add_files(const char* archive, char** arguments) {
  TAR_CONTEXT* c = tar_pEto();
  c->error_code = 0;
  TARFILE* a = tar_create_zip(archive);
  if (!a) return kTarOpenFailed;
  AddWalk w{a, 0, 0};
  int code = 0;
  try {
    for (char** arg = arguments; arg && *arg; ++arg) {
      if ((*arg)[0] == '@') {
        // @list-file and @@ENV arguments: each name they hold is stored as it is given.
        size_t prefix = 0;
        w.strip = 0;
        if (!atPathTraverse(*arg, 0, &prefix, [](void* u, const char* p, FindRecord* r) {
              return tar_add_found(u, p, r);
            }, &w))
          w.failed = 1;
        if (w.failed) break;
        continue;
      }
      char folder[TAR_PATH] = "";
      if (is_directory(*arg)) tar_format(folder, sizeof folder, "%s", *arg);
      else dirsplit(*arg, folder, sizeof folder, nullptr, 0);
      w.strip = strlen(folder);
      Walker walker{};
      walk_files(&walker, *arg, c->recursion_limit, [](void* u, const char* p, FindRecord* r) {
        return tar_add_found(u, p, r);
      }, &w);
      if (w.failed) break;
    }
  } catch (const TarAbort& abort) {
    // A cancel carries no error of its own, yet the archive lacks the files not yet added.
    code = abort.error_code > kTarEndOfFile ? int(abort.error_code) : int(kTarMembersFailed);
  }
  if (!code && w.failed) code = c->error_code > kTarEndOfFile ? int(c->error_code) : int(kTarWriteFailed);
  if (code) {
    tar_discard_archive(a);
    return code;
  }
  return tar_finish_archive(a);
}
