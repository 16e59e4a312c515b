// tar_new_archive.h -- a new archive being written: its volumes written beside the names they
// take once the archive is complete, so that a file of such a name stays as it was until then,
// and a write that does not finish leaves nothing of itself behind.
#pragma once

class TARFILE;

// A new ZIP archive for writing, empty, made the context's current archive. Its volumes are
// written beside their names (file_name) and take them once the archive is complete
// (final_name), so that a file of that name stays as it was until then. Null with error code 5
// when the file cannot be made.
TARFILE* tar_create_zip(const char* name);
// Writes the member directory and the end record (also for an archive with no members), closes
// the archive and puts its volumes in place. 0, or error code 6 when the writing failed.
int tar_finish_archive(TARFILE* archive);
// Closes the written archive's file and puts each volume under its name (the first last). 0, or
// error code 6 when a write or a rename failed: the volumes not yet in place are removed.
int tar_complete_archive(TARFILE* archive);

// A write that did not finish: the archive is closed and deleted, and the volume files it made
// beside their names are removed; no file that stands under a volume's name is touched.
void tar_discard_archive(TARFILE* archive);

// Whether path names a file of the archive being written (the context's current archive): one
// of its volumes, by the name it is written under or the one it will take.
bool tar_is_own_file(const char* path);

// The next volume of a set that is being written: the current one closed (and, when every disk
// bears one name, put under it before the disk is changed), the next named by
// tar_next_volume_name and made beside its name. False when no name comes or it cannot be made.
bool tar_open_next_volume(TARFILE* archive);
