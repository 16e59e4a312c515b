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

// The rewrite pass: every member of the old archive into the catalogue, each record kept with
// its data's position and the archive as its source. False when the archive did not read whole.
bool CatalogueMembers(TARFILE* old, ROOT_TREE_DIR_OBJ* tree) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  c->error_code = 0;
  while (tar_getfileinfo(old, &r)) {
    if (r.encoding & kEncodingReread) {
      // A directory record: the member's bytes follow its local header; the directory's values
      // stay the member's (a local header may leave them to a descriptor).
      TARFILEINFO central = r;
      long resume = tar_ftell(old);
      if (!tar_jive(old, &r, 2)) {
        if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadSignature;
        return false;
      }
      uint32_t data = r.data_position;
      r = central;
      r.data_position = data;
      tar_fseek(old, resume, 0);
    } else {
      tar_skipfile(old, &r);
    }
    r.source_archive = old;
    r.stored_name[0] = '\0';
    free(r.comment);
    r.comment = nullptr;
    tree->insert(&r, 3);
  }
  free(r.comment);
  return c->error_code <= kTarEndOfFile;
}

struct CopyWalk {
  ROOT_TREE_DIR_OBJ* tree;
  uint32_t option;
  size_t prefix;
  bool relative;
  bool failed;
};

// The copy pass's file callback: a selected regular file becomes a record that is catalogued
// (replacing a member of that name), or with the remove option takes that member out.
int OnFile(void* u, const char* path, FindRecord* found) {
  CopyWalk* w = static_cast<CopyWalk*>(u);
  if (!found || (found->attributes & 0x10) || found->phase) return 1;
  if (!selected_file(nullptr, &found->found, nullptr)) return 1;
  TAR_CONTEXT* c = tar_pEto();
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  tar_format(r.name, sizeof r.name, "%s", path);
  if (found->name[0] && !strcat_slash(r.name, found->name, sizeof r.name)) {
    c->error_code = kTarOverflow;  // never catalogued under a cut name
    tar_error(path);
    w->failed = true;
    return 0;
  }
  size_t strip = w->relative ? w->prefix : 0;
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
  if (w->option == kUpdateRemove) {
    TREE_DIR_OBJ* node = w->tree->find_path(r.stored_name, false);
    if (node && node != w->tree && !node->is_folder() && node->parent) node->parent->unlink(node, false);
  } else {
    w->tree->insert_path(r.stored_name, &r, 3, nullptr);
  }
  return 1;
}

}  // namespace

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
      s = c->added_stream_kind == 0 ? new TAR_FILE_STREAM(target) : tar_new_stream(target, c->added_stream_kind);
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
  if (option != kUpdateAddAlso && option != kUpdateRemove) option = kUpdateAdd;
  char target[TAR_PATH], side[TAR_PATH];
  tar_format(target, sizeof target, "%s", archive);
  bool quiet = (mode & kOpQuiet) != 0;
  c->volume_mode = 0;  // an update is written to one file
  c->error_code = 0;
  c->member_failures = 0;
  if (!NewArchiveName(target, side)) {
    c->error_code = kTarOverflow;
    if (!quiet) tar_error(target);
    return;
  }

  ROOT_TREE_DIR_OBJ* tree = new ROOT_TREE_DIR_OBJ(0);
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* old = nullptr;
  TARFILE* made = nullptr;
  auto finish = [&]() {
    if (made) tar_discard_archive(made, side);
    made = nullptr;
    if (old && c->cur_archive == old) c->cur_archive = nullptr;
    if (old) tar_close(old);
    old = nullptr;
    tree->Release();
    list->Release();
    tar_format(c->archive_name, sizeof c->archive_name, "%s", target);
  };
  try {
    // The rewrite pass; no old archive is an empty one.
    if (tar_fileexist(target)) {
      // The directory names every member with its true sizes.
      old = taropen(target, 0, kAccessRead | kModeCentral, list, c->open_param);
      if (!old || !CatalogueMembers(old, tree)) {
        if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadSignature;
        if (!quiet) tar_error(target);
        finish();
        return;
      }
      if (old->mode & kModePasswordKnown) {
        // The new archive is read back, and later members encrypted, with the old one's password.
        c->flags |= kCtxPassword;
        tar_format(c->password, sizeof c->password, "%s", old->password);
      }
    }

    // The copy pass.
    c->error_code = 0;
    c->recursion_limit = -1;
    made = tar_create_zip(side);
    if (!made) {
      if (!quiet) tar_error(side);
      finish();
      return;
    }
    CopyWalk w{tree, option, 0, (mode & 0x2000) != 0, false};
    for (char** arg = arguments; arg && *arg && !w.failed; ++arg) {
      if (!atPathTraverse(*arg, 0, &w.prefix, OnFile, &w)) w.failed = true;
    }
    if (!w.failed && c->error_code > kTarEndOfFile) w.failed = true;
    if (w.failed || !tar_update(old, 0, tree)) {
      if (c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
      if (!quiet) tar_error(target);
      finish();
      return;
    }
    TARFILE* done = made;
    made = nullptr;
    if (tar_finish_archive(done) != 0) {
      tvplat::RemoveFile(side);
      c->error_code = kTarWriteFailed;
      if (!quiet) tar_error(target);
      finish();
      return;
    }
    // The old archive is closed before the new one takes its name.
    if (c->cur_archive == old) c->cur_archive = nullptr;
    tar_close(old);
    old = nullptr;
    int code = copytar2tar(side, target);
    if (code && !quiet) tar_error(target);
    finish();
    c->error_code = uint32_t(code);
  } catch (...) {
    finish();
    throw;
  }
}
