// tar_new_archive.cpp -- a new archive being written: its volumes beside their names, put in
// place once the archive is complete, or discarded with nothing else touched.
#include "installer/engine/streams/tar_new_archive.h"

#include <string>
#include <utility>
#include <vector>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tobject.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/zip/ziptarfile.h"

namespace {

bool Measuring(const TARFILE* a) { return (a->mode & 0xFF) == kAccessMeasure; }

// The written volumes of a (each as its file name, then the name it takes), first to last.
std::vector<std::pair<std::string, std::string>> WrittenVolumes(const TARFILE* a) {
  std::vector<std::pair<std::string, std::string>> v;
  if (a->finished_volumes)
    for (TPtrList::Node* n = a->finished_volumes->Head(); n && n->next; n = n->next->next)
      v.emplace_back(static_cast<const char*>(n->data), static_cast<const char*>(n->next->data));
  if (a->final_name[0]) v.emplace_back(a->file_name, a->final_name);
  return v;
}

void ForgetWrittenVolumes(TARFILE* a) {
  if (a->finished_volumes) tar_free_strlist(a->finished_volumes);
  a->final_name[0] = '\0';
}

// A volume is written beside the name it will have, and takes that name only once it is
// complete: a write that fails or is cancelled never stands under it, and a file of that name
// stays as it was until then.
bool OpenBeside(TARFILE* a, const char* name) {
  char side[TAR_PATH];
  if (!tar_side_name(name, side)) return false;
  a->file = tvplat::OpenFile(side, "wb+");
  if (!a->file) return false;
  tar_format(a->file_name, sizeof a->file_name, "%s", side);
  tar_format(a->final_name, sizeof a->final_name, "%s", name);
  return true;
}

bool CloseVolumeFile(TARFILE* a) {
  if (!a->file) return true;
  bool ok = fflush(a->file) == 0 && !ferror(a->file);
  ok = fclose(a->file) == 0 && ok;
  a->file = nullptr;
  return ok;
}

}  // namespace

bool tar_open_next_volume(TARFILE* a) {
  if (Measuring(a)) {
    tar_next_floppy(a);
    a->volume_state = 0;
    return true;
  }
  char name[TAR_PATH];
  TAR_FILELIST* list = a->member_list;
  bool one_name = list && !(list->naming_flags & 1);
  if (!CloseVolumeFile(a)) return false;
  if (a->final_name[0]) {
    if (one_name) {
      // One name on every disk: the full disk leaves the drive holding its volume under the
      // set's name, so it takes that name before it is changed.
      if (tvplat::MoveOver(a->file_name, a->final_name) != 0) return false;
    } else {
      if (!a->finished_volumes) a->finished_volumes = new TStrList(16);
      a->finished_volumes->AddCopy(a->file_name);
      a->finished_volumes->AddCopy(a->final_name);
    }
    a->final_name[0] = '\0';
  }
  // Every next disk of a set of one name is asked for.
  if (one_name) list->disk_state = 0;
  // Named from the set's first volume.
  if (tar_next_volume_name(list, name, tar_pEto()->archive_name, 2)) return false;
  if (!OpenBeside(a, name)) return false;
  a->volume_state = 0;
  a->volume_number++;
  return true;
}

TARFILE* tar_create_zip(const char* name) {
  TAR_CONTEXT* c = tar_pEto();
  ZIPTARFILE* a = new ZIPTARFILE();
  a->mode = kAccessWrite;
  if (!OpenBeside(a, name)) {
    delete a;
    c->error_code = kTarOpenFailed;
    return nullptr;
  }
  a->member_list = new TAR_FILELIST();
  // The counter names the next volume: this one is the set's first.
  a->member_list->volume_number = c->first_volume + 1;
  a->volume_number = 1;
  tar_format(c->archive_name, sizeof c->archive_name, "%s", name);
  c->cur_archive = a;
  return a;
}

int tar_complete_archive(TARFILE* a) {
  bool ok = CloseVolumeFile(a);
  std::vector<std::pair<std::string, std::string>> volumes = WrittenVolumes(a);
  // The first volume, the one most likely to stand for an older archive, takes its name last.
  size_t placed = volumes.size();
  while (ok && placed > 0) {
    const auto& v = volumes[placed - 1];
    if (tvplat::MoveOver(v.first.c_str(), v.second.c_str()) != 0) {
      tar_printf("Unable to put %s in place of %s.\n", v.first.c_str(), v.second.c_str());
      ok = false;
      break;
    }
    --placed;
  }
  for (size_t i = 0; i < placed; ++i) tvplat::RemoveFile(volumes[i].first.c_str());
  ForgetWrittenVolumes(a);
  return ok ? 0 : int(kTarWriteFailed);
}

int tar_finish_archive(TARFILE* a) {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* was = c->cur_archive;
  c->cur_archive = a;
  a->write_last_block();
  int failed = tar_complete_archive(a);
  c->cur_archive = was == a ? nullptr : was;
  if (a->member_list) a->member_list->Release();
  a->member_list = nullptr;
  delete a;
  return failed;
}

bool tar_is_own_file(const char* path) {
  TARFILE* a = tar_pEto()->cur_archive;
  if (!a || (a->mode & 0xFF) != kAccessWrite) return false;
  for (const auto& v : WrittenVolumes(a))
    if (tar_same_file(path, v.first.c_str()) || tar_same_file(path, v.second.c_str())) return true;
  return false;
}

void tar_discard_archive(TARFILE* a) {
  TAR_CONTEXT* c = tar_pEto();
  if (c->cur_archive == a) c->cur_archive = nullptr;
  if (a->file) fclose(a->file);
  a->file = nullptr;
  // Only what this write made: a file that stands under a volume's name is not its own.
  for (const auto& v : WrittenVolumes(a)) tvplat::RemoveFile(v.first.c_str());
  ForgetWrittenVolumes(a);
  if (a->member_list) a->member_list->Release();
  a->member_list = nullptr;
  delete a;
}
