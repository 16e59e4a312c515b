// tar_update.cpp -- the update pipeline: the rewrite pass gathers the old archive's members in a
// catalogue, the copy pass adds the files found on disk to it (or takes their members out) and
// writes it as a new archive, and copytar2tar puts that over the old one once it reads back.
#include "installer/engine/top/tar_update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/operations/tar_passes.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/top/tar_add.h"
#include "installer/engine/top/tar_tree.h"

namespace {

// The new archive's name: "trqXXXXX" beside the old one, so that putting it in place is a rename
// on the same drive, and a failure part-way never touches the old archive.
bool NewArchiveName(const char* target, char* out) {
  char folder[TAR_PATH] = "";
  if (!dirsplit(target, folder, sizeof folder, nullptr, 0)) return false;
  for (unsigned k = 0; k < 100000; ++k) {
    int n = folder[0] ? snprintf(out, TAR_PATH, "%s\\trq%05u", folder, k) : snprintf(out, TAR_PATH, "trq%05u", k);
    if (n < 0 || size_t(n) >= TAR_PATH) return false;
    if (!tar_fileexist(out)) return true;
  }
  return false;
}

tar_update_passes g_pipeline{};

// One catalogued member into the new archive: a disk file through the added-file stream, a
// member of an archive copied out of it as it is stored. False at a failure (error code set).
bool WriteMember(const TARFILEINFO* member, TARFILE* target) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* from = static_cast<TARFILE*>(member->source_archive);
  // The archive's own copy stream where it must encrypt.
  TAR_FILE_STREAM* s = from ? tar_new_stream(from, 2) : tar_new_added_stream(target);
  if (!s) return false;
  s->take(*member);
  s->comment = nullptr;
  int ok = 0;
  try {
    ok = tar_write_file(s, nullptr, 0, target);
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
  if (!ok && c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
  return ok != 0;
}

}  // namespace

int TAR_REWRITE_PASS::begin() {
  TAR_CONTEXT* c = tar_pEto();
  tar_update_passes* p = pipeline;
  c->volume_mode = 0;  // an update is written to one file
  p->source = nullptr;
  p->members_read = 0;
  tar_format(p->archive_name, sizeof p->archive_name, "%s", c->archive_name);
  if (!NewArchiveName(p->archive_name, p->temp_name)) {
    c->error_code = kTarOverflow;
    return 1;
  }
  return 0;
}

// The directory names every member with its true sizes; the archive stays the pipeline's
// source, open, until the new archive takes its place.
TARFILE* TAR_REWRITE_PASS::tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list,
                                    int32_t context_value) {
  TARFILE* a = taropen(name, value, mode | kModeCentral, list, context_value);
  if (a) pipeline->source = a;
  return a;
}

// A member into the catalogue, kept with the position of its data and the archive as its
// source; every member its own node, whatever its name (two that differ in letter case alone,
// a folder entry). A record from the directory comes positioned on its data (tar_traverse).
int TAR_REWRITE_PASS::on_name(TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord*) {
  TARFILEINFO r = *record;
  if (!(r.encoding & kEncodingReread)) tar_skipfile(archive, record);
  r.source_archive = archive;
  r.stored_name[0] = '\0';
  r.comment = nullptr;
  pipeline->catalogue->insert(&r, 3 | kInsertApart);
  pipeline->source = archive;
  pipeline->members_read++;
  return 0;
}

int TAR_COPY_PASS::begin() {
  TAR_CONTEXT* c = tar_pEto();
  uint32_t e = pipeline->last_error;
  if (e != kTarNoError && e != kTarEndOfFile && e != kTarOpenFailed) return 1;
  c->recursion_limit = -1;
  return 0;
}

namespace {

// The program an archive follows (a self-installer, a self-extractor): its bytes up to the
// archive's start, copied to the front of the new archive, so that the new one follows it too
// and its offsets count from the file's start.
bool CopyProgram(TARFILE* from, TARFILE* to) {
  if (!from || from->archive_start <= 0) return true;
  FILE* in = tvplat::OpenFile(from->get_name(), "rb");
  if (!in) return false;
  unsigned char buffer[16384];
  bool ok = true;
  for (uint32_t left = uint32_t(from->archive_start); ok && left;) {
    size_t want = left < sizeof buffer ? left : sizeof buffer;
    size_t got = fread(buffer, 1, want, in);
    ok = got == want && zfwrite(buffer, 1, uint32_t(got), to->file, "program") == got;
    left -= uint32_t(got);
  }
  fclose(in);
  return ok;
}

}  // namespace

TARFILE* TAR_COPY_PASS::tar_open(const char* name, int, uint32_t, TAR_FILELIST*, int32_t) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* made = tar_create_zip(name);
  if (!made) return nullptr;
  if (!CopyProgram(pipeline->source, made)) {
    tar_discard_archive(made);
    c->error_code = kTarWriteFailed;
    return nullptr;
  }
  // The old archive's comment goes on behind the new one's directory.
  if (pipeline->source) made->archive_comment = pipeline->source->archive_comment;
  return made;
}

// Called once for the new archive: the arguments walked into the catalogue, then the whole
// catalogue written. 1 stops; a failure leaves the error code set.
int TAR_COPY_PASS::on_name(TARFILE*, TAR_FILE_STREAM*, TarOperationRecord* op) {
  TAR_CONTEXT* c = tar_pEto();
  bool failed = false;
  for (char** arg = op ? op->arguments : nullptr; arg && *arg && !failed; ++arg) {
    if (!atPathTraverse(*arg, 0, &prefix, tar_update_file_callback, this)) failed = true;
  }
  if (!failed && c->error_code > kTarEndOfFile) failed = true;
  if (failed || !tar_update(pipeline->source, 0, pipeline->catalogue)) {
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
  }
  return 1;
}

// A selected regular file becomes a record that is catalogued (replacing the member it stands
// for), or with the remove option takes that member out. The archive itself, the new one and
// the files the new one is written in are passed over, when the walk meets them.
int TAR_COPY_PASS::on_file(const char* path, FindRecord* found) {
  if (!found || (found->attributes & 0x10) || found->phase) return 1;
  if (!selected_file(nullptr, &found->found, nullptr)) return 1;
  TAR_CONTEXT* c = tar_pEto();
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  tar_format(r.name, sizeof r.name, "%s", path);
  if (found->name[0] && !strcat_slash(r.name, found->name, sizeof r.name)) {
    c->error_code = kTarOverflow;  // never catalogued under a cut name
    tar_error(path);
    return 0;
  }
  if (tar_is_own_file(r.name) || tar_same_file(r.name, pipeline->archive_name) ||
      tar_same_file(r.name, pipeline->temp_name))
    return 1;
  if (tar_refuse_large(r.name, found)) return 0;
  size_t strip = relative ? prefix : 0;
  const char* stored = r.name + (strlen(r.name) >= strip ? strip : 0);
  while (is_path_separator(*stored)) ++stored;
  tar_format(r.stored_name, sizeof r.stored_name, "%s", stored);
  r.format_value = uint32_t(c->added_format_value);
  r.name_family = uint32_t(c->name_mode);
  r.file_size = found->size;
  r.stored_size = found->size;
  r.attributes = found->attributes;
  r.dos_time = found->dos_time & 0xFFFF;
  r.dos_date = found->dos_time >> 16;
  r.source_archive = nullptr;  // a disk file
  ROOT_TREE_DIR_OBJ* tree = pipeline->catalogue;
  bool ambiguous = false;
  TREE_DIR_OBJ* node = tree->find_member(r.stored_name, &ambiguous);
  if (ambiguous) {
    // Two members whose names differ in letter case alone, neither named as the file is.
    tar_printf("%s names more than one member of %s (their names differ in letter case alone): the update "
               "cannot tell which one it replaces.\n",
               r.stored_name, pipeline->archive_name);
    c->error_code = kTarWriteFailed;
    return 0;
  }
  if (pipeline->option == kUpdateRemove) {
    if (node && node->parent) node->parent->unlink(node, false);
  } else if (node) {
    node->set_from_record(r.stored_name, &r, 3);
  } else {
    tree->insert_path(r.stored_name, &r, 3, nullptr);
  }
  return 1;
}

// copytar2tar: the new archive put over the old once it reads back.
void TAR_COPY_PASS::end() {
  TAR_CONTEXT* c = tar_pEto();
  uint32_t e = pipeline->last_error;
  if (e != kTarNoError && e != kTarEndOfFile) return;
  TARFILE* from = pipeline->source;
  if (from) {
    if (from->mode & kModePasswordKnown && !(c->flags & kCtxPassword)) {
      // The old archive's members were copied as they were: the new one reads back with its
      // password, asked no second time.
      c->flags |= kCtxPassword;
      tar_format(c->password, sizeof c->password, "%s", from->password);
    }
    if (c->cur_archive == from) c->cur_archive = nullptr;
    tar_close(from);  // closed before the new archive takes its name
    pipeline->source = nullptr;
  }
  pipeline->last_error = uint32_t(copytar2tar(pipeline->temp_name, pipeline->archive_name));
}

tar_update_passes* tar_get_update_passes() {
  tar_update_passes* p = &g_pipeline;
  if (!p->rewrite) {
    p->rewrite = new TAR_REWRITE_PASS;
    p->copy = new TAR_COPY_PASS;
    p->rewrite->pipeline = p;
    p->copy->pipeline = p;
  }
  return p;
}

int tar_update(TARFILE* source, uint32_t ignored, TREE_DIR_OBJ* node) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* target = c->cur_archive;
  if (!node || !target) return 0;
  // Children are kept newest first: written the other way round, the members keep their order.
  std::vector<TREE_DIR_OBJ*> children;
  for (TREE_DIR_OBJ* n = node->first_child; n; n = n->next_sibling) children.push_back(n);
  for (size_t i = children.size(); i-- > 0;) {
    TREE_DIR_OBJ* n = children[i];
    // A folder's own entry, then what lies below it (below a file too, when names made it so).
    if (n->member && !WriteMember(n->member, target)) return 0;
    if (n->first_child && !tar_update(source, ignored, n)) return 0;
  }
  return 1;
}

int copytar2tar(const char* from, const char* to) {
  TAR_CONTEXT* c = tar_pEto();
  char name[TAR_PATH];
  tar_format(name, sizeof name, "%s", c->archive_name);
  // Read back whole before it may stand for the old archive.
  int code = tar_test_all(from);
  tar_format(c->archive_name, sizeof c->archive_name, "%s", name);
  if (code == 0 && tvplat::MoveOver(from, to) != 0) code = kTarOpenFailed;
  if (code) {
    tvplat::RemoveFile(from);
    c->error_code = uint32_t(code);
    return code;
  }
  c->error_code = 0;
  return 0;
}

void tar_update_archive(const char* archive, char** arguments, uint32_t mode, uint32_t option) {
  TAR_CONTEXT* c = tar_pEto();
  tar_update_passes* p = tar_get_update_passes();
  p->option = option == kUpdateAddAlso || option == kUpdateRemove ? option : uint32_t(kUpdateAdd);
  bool quiet = (mode & kOpQuiet) != 0;
  char name[TAR_PATH];  // archive may be the context's own archive_name
  tar_format(name, sizeof name, "%s", archive ? archive : c->archive_name);
  tar_format(c->archive_name, sizeof c->archive_name, "%s", name);
  // A password the caller gave encrypts the copies; the old archive's own, learnt while it is
  // read, only reads the new one back. Either way the caller's state comes back at the end.
  const bool had_password = (c->flags & kCtxPassword) != 0;
  char caller_password[sizeof c->password];
  memcpy(caller_password, c->password, sizeof caller_password);
  c->error_code = 0;
  c->member_failures = 0;
  p->last_error = 0;
  p->source = nullptr;
  p->members_read = 0;
  p->catalogue = new ROOT_TREE_DIR_OBJ(0);
  auto finish = [&]() {
    if (p->source) {
      if (c->cur_archive == p->source) c->cur_archive = nullptr;
      tar_close(p->source);
      p->source = nullptr;
    }
    p->catalogue->Release();
    p->catalogue = nullptr;
    tar_format(c->archive_name, sizeof c->archive_name, "%s", p->archive_name);
    if (!had_password) c->flags &= uint8_t(~kCtxPassword);
    memcpy(c->password, caller_password, sizeof c->password);
    memset(caller_password, 0, sizeof caller_password);
  };
  // reported: the operation that failed has said so already.
  auto fail = [&](const char* what, bool reported) {
    if (!tar_operation_cancelled() && c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
    if (!quiet && !reported && c->error_code) tar_error(what);
    finish();
  };
  try {
    if (p->rewrite->begin() != 0) return fail(name, false);
    bool exists = tar_fileexist(p->archive_name) != 0;
    // The rewrite pass; no old archive is an empty one (error 5).
    c->error_code = 0;
    tar_run_pass(p->archive_name, arguments, tar_update_member_callback, kModeRewrite, p->rewrite);
    if (tar_operation_cancelled()) return fail(p->archive_name, true);
    p->last_error = c->error_code;
    if (!exists) {
      p->last_error = kTarOpenFailed;
    } else if (p->last_error == kTarEndOfFile || p->last_error == kTarNoError) {
      // The walk is whole only when it met its end and every member the directory lists.
      int32_t listed = p->source ? p->source->listed_members : -1;
      bool short_walk = listed >= 0 && (uint32_t(listed) & 0xFFFF) != (p->members_read & 0xFFFF);
      if (p->last_error == kTarNoError || short_walk) {
        if (listed >= 0)
          tar_printf("%s: %u of its %d members could be read; it is left as it was.\n", p->archive_name,
                     unsigned(p->members_read), int(listed));
        else
          tar_printf("%s: not every member could be read; it is left as it was.\n", p->archive_name);
        c->error_code = kTarBadSignature;
        return fail(p->archive_name, false);
      }
    } else {
      c->error_code = p->last_error;  // there, but no archive that reads
      return fail(p->archive_name, false);
    }

    // The copy pass.
    if (p->copy->begin() != 0) return fail(p->archive_name, false);
    c->error_code = 0;
    p->copy->relative = (mode & 0x2000) != 0;
    tar_run_pass(p->temp_name, arguments, tar_update_member_callback, kModeCopy, p->copy);
    if (tar_operation_cancelled() || c->error_code > kTarEndOfFile) return fail(p->archive_name, true);
    p->last_error = 0;
    p->copy->end();
    uint32_t code = p->last_error;
    if (code && !quiet) tar_error(p->archive_name);
    finish();
    c->error_code = code;
  } catch (...) {
    finish();
    throw;
  }
}
