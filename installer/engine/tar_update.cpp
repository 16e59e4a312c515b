// tar_update.cpp -- the update pipeline: the rewrite pass gathers the old archive's members in a
// catalogue, the copy pass adds the files found on disk to it (or takes their members out) and
// writes it as a new archive, and copytar2tar puts that over the old one once it reads back.
#include "installer/engine/tar_update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/engine/osdep.h"
#include "installer/engine/tar_add.h"
#include "installer/engine/tar_context.h"
#include "installer/engine/tar_io.h"
#include "installer/engine/tar_msg.h"
#include "installer/engine/tar_operation.h"
#include "installer/engine/tar_passes.h"
#include "installer/engine/tar_stream.h"
#include "installer/engine/tar_tree.h"
#include "installer/engine/tar_write.h"
#include "installer/engine/tv_platform.h"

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

}  // namespace

void TARSUGARCOM::set_result(uint32_t value, uint32_t) {
  result_set = true;
  if (keeps_results) result = value;
}

int TARSUGARCOM::on_file(const char*, FindRecord*) { return 1; }

TARFILE* TARSUGARCOM::tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t context_value) {
  return taropen(name, value, mode, list, context_value);
}

int TAR_REWRITE_PASS::begin() {
  TAR_CONTEXT* c = tar_pEto();
  tar_update_passes* p = pipeline;
  c->volume_mode = 0;  // an update is written to one file
  p->source = nullptr;
  tar_format(p->archive_name, sizeof p->archive_name, "%s", c->archive_name);
  if (!NewArchiveName(p->archive_name, p->temp_name)) {
    c->error_code = kTarOverflow;
    return 1;
  }
  return 0;
}

// A member into the catalogue, kept with the position of its data and the archive as its
// source. Directory records reach the member's bytes through its local header; the
// directory's values stay the member's (a local header may leave them to a descriptor).
int TAR_REWRITE_PASS::on_name(TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord*) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILEINFO r = *record;
  if (r.encoding & kEncodingReread) {
    long resume = tar_ftell(archive);
    TARFILEINFO local = r;
    local.comment = nullptr;
    if (!tar_jive(archive, &local, 2)) {
      free(local.comment);
      if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadSignature;
      return 1;
    }
    free(local.comment);
    r.data_position = local.data_position;
    tar_fseek(archive, resume, 0);
  } else {
    tar_skipfile(archive, record);
  }
  r.source_archive = archive;
  r.stored_name[0] = '\0';
  r.comment = nullptr;
  pipeline->catalogue->insert(&r, 3);
  pipeline->source = archive;
  return 0;
}

int TAR_COPY_PASS::begin() {
  TAR_CONTEXT* c = tar_pEto();
  uint32_t e = pipeline->last_error;
  if (e != kTarNoError && e != kTarEndOfFile && e != kTarOpenFailed) return 1;
  c->recursion_limit = -1;
  return 0;
}

TARFILE* TAR_COPY_PASS::tar_open(const char* name, int, uint32_t, TAR_FILELIST*, int32_t) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* from = pipeline->source;
  if (from && (from->mode & kModePasswordKnown)) {
    // The new archive is read back, and copies encrypted, with the old one's password.
    c->flags |= kCtxPassword;
    tar_format(c->password, sizeof c->password, "%s", from->password);
  }
  return tar_create_zip(name);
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

// A selected regular file becomes a record that is catalogued (replacing a member of that
// name), or with the remove option takes that member out.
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
  if (pipeline->option == kUpdateRemove) {
    TREE_DIR_OBJ* node = tree->find_path(r.stored_name, false);
    if (node && node != tree && !node->is_folder() && node->parent) node->parent->unlink(node, false);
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

int tar_update_member_callback(void* extra, TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op) {
  return static_cast<TARSUGARCOM*>(extra)->on_name(archive, record, op);
}

int tar_update_file_callback(void* extra, const char* path, FindRecord* found) {
  return static_cast<TARSUGARCOM*>(extra)->on_file(path, found);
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
    if (n->is_folder()) {
      if (!tar_update(source, ignored, n)) return 0;
      continue;
    }
    if (!n->member) continue;
    TARFILE* from = static_cast<TARFILE*>(n->member->source_archive);
    TAR_FILE_STREAM* s;
    if (!from) {
      s = tar_new_added_stream(target);
    } else {
      s = tar_new_stream(from, 2);  // the archive's own copy stream where it must decrypt or encrypt
    }
    if (!s) return 0;
    s->take(*n->member);
    s->comment = nullptr;
    int ok = 0;
    try {
      ok = tar_write_file(s, nullptr, 0, target);
    } catch (...) {
      delete s;
      throw;
    }
    delete s;
    if (!ok) {
      if (c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
      return 0;
    }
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
  tar_format(c->archive_name, sizeof c->archive_name, "%s", archive);
  c->error_code = 0;
  c->member_failures = 0;
  p->last_error = 0;
  p->source = nullptr;
  p->catalogue = new ROOT_TREE_DIR_OBJ(0);
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* made = nullptr;
  auto finish = [&]() {
    if (made) tar_discard_archive(made, p->temp_name);
    made = nullptr;
    if (p->source) {
      if (c->cur_archive == p->source) c->cur_archive = nullptr;
      tar_close(p->source);
      p->source = nullptr;
    }
    p->catalogue->Release();
    p->catalogue = nullptr;
    list->Release();
    tar_format(c->archive_name, sizeof c->archive_name, "%s", p->archive_name);
  };
  auto fail = [&](const char* name) {
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
    if (!quiet) tar_error(name);
    finish();
  };
  try {
    // The rewrite pass; no old archive is an empty one (error 5).
    if (p->rewrite->begin() != 0) return fail(archive);
    TarOperationRecord op{arguments, mode, p->archive_name};
    if (tar_fileexist(p->archive_name)) {
      // The directory names every member with its true sizes.
      TARFILE* old = p->rewrite->tar_open(p->archive_name, 0, kAccessRead | kModeCentral, list, c->open_param);
      if (!old) {
        if (c->error_code <= kTarOpenFailed) c->error_code = kTarBadSignature;  // there, but no archive
        return fail(p->archive_name);
      }
      p->source = old;
      TAR_FILE_STREAM record(old);
      TARFILEINFO r;
      tar_init_fileinfo(&r);
      c->error_code = 0;
      while (tar_getfileinfo(old, &r)) {
        record.take(r);
        if (tar_update_member_callback(p->rewrite, old, &record, &op)) break;
      }
      record.comment = nullptr;
      free(r.comment);
      p->last_error = c->error_code;
    } else {
      p->last_error = kTarOpenFailed;
    }

    // The copy pass.
    if (p->copy->begin() != 0) return fail(p->archive_name);
    c->error_code = 0;
    p->copy->relative = (mode & 0x2000) != 0;
    made = p->copy->tar_open(p->temp_name, 0, kAccessWrite, nullptr, 0);
    if (!made) return fail(p->temp_name);
    tar_update_member_callback(p->copy, made, nullptr, &op);
    if (c->error_code > kTarEndOfFile) return fail(p->archive_name);
    TARFILE* done = made;
    made = nullptr;
    if (tar_finish_archive(done) != 0) {
      tvplat::RemoveFile(p->temp_name);
      c->error_code = kTarWriteFailed;
      return fail(p->archive_name);
    }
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
