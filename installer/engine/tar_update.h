// tar_update.h -- updating an archive: the old archive's members gathered in a catalogue, the
// files found on disk added to it (or their members taken out), and the catalogue written as a
// new archive beside the old one, which replaces it once it is complete and reads back whole.
#pragma once

#include <cstdint>

#include "installer/engine/tarfile.h"

class TREE_DIR_OBJ;

// What the update does with the files the arguments name.
enum : uint32_t {
  kUpdateAdd = 9,         // added, a member of the same name replaced
  kUpdateAddAlso = 10,    // the same
  kUpdateRemove = 11,     // the members of those names taken out
};

// The update of mode class 0x100000: the archive (a missing one is made) with the files the
// arguments name (@@ENV and @list arguments expanded; with mode bit 0x2000 names are stored
// below each argument's folder part), option one of the above (0 counts as 9). The context's
// error code tells the outcome; the old archive is untouched unless the whole update succeeded.
void tar_update_archive(const char* archive, char** arguments, uint32_t mode, uint32_t option);

// Writes the members of a catalogue subtree into the current archive, in the order they were
// catalogued: a member of source (or with no source archive) from its disk file, one of
// another archive copied out of that archive as it is stored. 1, or 0 at the first failure.
int tar_update(TARFILE* source, uint32_t ignored, TREE_DIR_OBJ* node);

// Puts the finished new archive from over the archive named to: it is first read back whole
// (every member tested), then moved over the old one; a failure leaves the old archive as it
// was and removes from. 0 done, else the error code (5 when it could not be put in place).
int copytar2tar(const char* from, const char* to);
