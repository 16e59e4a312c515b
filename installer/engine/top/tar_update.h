// tar_update.h -- updating an archive: the old archive's members gathered in a catalogue, the
// files found on disk added to it (or their members taken out), and the catalogue written as a
// new archive beside the old one, which replaces it once it is complete and reads back whole.
#pragma once

#include <cstdint>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/operations/tar_pass.h"

class TREE_DIR_OBJ;
class ROOT_TREE_DIR_OBJ;
class TAR_FILE_STREAM;
struct FindRecord;
struct tar_update_passes;

// What the update does with the files the arguments name.
enum : uint32_t {
  kUpdateAdd = 9,         // added, a member of the same name replaced
  kUpdateAddAlso = 10,    // the same
  kUpdateRemove = 11,     // the members of those names taken out
};

// The modes of the pipeline's two passes: the old archive read (keep open, quiet, unbuffered;
// every member, unselected ones too, or they would be missing from the new archive), and the
// new one written (unbuffered).
constexpr uint32_t kModeRewrite = 0xE01;
constexpr uint32_t kModeCopy = 0x802;

// A pass of the update pipeline, which owns it.
class TAR_PIPELINE_PASS : public TARSUGARCOM {
 public:
  tar_update_passes* pipeline = nullptr;
};

// Reads the old archive's members into the catalogue, each kept with its source archive.
class TAR_REWRITE_PASS : public TAR_PIPELINE_PASS {
 public:
  int begin() override;
  int on_name(TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op) override;
  // Opens the old archive to be read from its directory, and keeps it as the source.
  TARFILE* tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t context_value) override;
};

// Adds the files found to the catalogue (or takes their members out) and writes the catalogue
// into the new archive; its end puts the new archive in place (copytar2tar).
class TAR_COPY_PASS : public TAR_PIPELINE_PASS {
 public:
  int begin() override;
  void end() override;
  int on_name(TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op) override;
  int on_file(const char* path, FindRecord* found) override;
  TARFILE* tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t context_value) override;

  size_t prefix = 0;      // the folder part of the argument being walked
  bool relative = false;  // names stored below each argument's folder part
};

// The update pipeline: one program-wide object.
struct tar_update_passes {
  TAR_REWRITE_PASS* rewrite;
  TAR_COPY_PASS* copy;
  uint32_t last_error;
  ROOT_TREE_DIR_OBJ* catalogue;
  char archive_name[256];
  TARFILE* source;          // the old archive, open while the pipeline runs
  char temp_name[256];      // the new archive, "trqXXXXX" beside the old one
  uint32_t option;
  uint32_t members_read;    // members the rewrite pass catalogued
};
tar_update_passes* tar_get_update_passes();

// The update of mode class 0x100000: the archive (none: the context's archive_name; a missing
// one is made) with the files the arguments name (@@ENV and @list arguments expanded; with mode
// bit 0x2000 names are stored below each argument's folder part), option one of the above (0
// counts as 9). The old archive's members are read whole (an archive of which a member cannot
// be read is not updated) and each keeps its name, letter case and form (plain or encrypted);
// a program the archive follows stays in front of it. The context's error code tells the
// outcome; the old archive is untouched unless the whole update succeeded. The context's
// password flag and password are the caller's again afterwards.
void tar_update_archive(const char* archive, char** arguments, uint32_t mode, uint32_t option);

// Writes the members of a catalogue subtree into the current archive, in the order they were
// catalogued (a folder's own entry before its contents): a member with no source archive from
// its disk file, one of an archive copied out of that archive as it is stored. 1, or 0 at the
// first failure.
int tar_update(TARFILE* source, uint32_t ignored, TREE_DIR_OBJ* node);

// Puts the finished new archive from over the archive named to: it is first read back whole
// (every member tested), then moved over the old one; a failure leaves the old archive as it
// was and removes from. 0 done, else the error code (5 when it could not be put in place).
int copytar2tar(const char* from, const char* to);
