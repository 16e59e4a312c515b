// fuzz_tveng_zip.cpp -- any file handed to the TV engine's ZIP class opens or is refused, and
// its member headers read, without a crash; its members' names make a catalogue that draws; its
// members are tested and extracted into a scratch folder, and the archive is updated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/console.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/top/tar_tree.h"
#include "installer/engine/top/tar_update.h"
#include "test_paths.h"

namespace {

void Drop(const char*) {}
void Cancel(char* buffer, size_t size, bool) { snprintf(buffer, size, "."); }  // every disk question

}  // namespace

// The engine's temporary files go to TEMP, or to the root without it: a folder of the build's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const std::string temp = std::string(TK_SCRATCH_DIR) + "/fuzz_tveng_temp";
  std::error_code ignored;
  std::filesystem::create_directories(temp, ignored);
  setenv("TEMP", temp.c_str(), 1);
  setenv("TMP", temp.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = std::string(TK_SCRATCH_DIR) + "/fuzz_tveng_zip.bin";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  TAR_CONTEXT* c = tarObject();
  tar_set_console(TarConsole{Drop, Cancel});
  for (uint32_t mode : {kAccessRead, kAccessRead | kModeCentral}) {
    TAR_FILELIST* list = new TAR_FILELIST;
    if (TARFILE* a = taropen(path.c_str(), 0, mode, list, 1)) {
      TARFILEINFO r;
      tar_init_fileinfo(&r);
      for (int i = 0; i < 1000 && tar_getfileinfo(a, &r); ++i) tar_skipfile(a, &r);
      tar_close(a);
    }
    list->Release();
  }
  if (ROOT_TREE_DIR_OBJ* root = tar_read_catalogue(path.c_str(), 1)) {
    root->refresh_current();
    root->Release();
  }
  // Expansion, writing members out and the update's copy and read-back.
  static const std::string out = std::string(TK_SCRATCH_DIR) + "/fuzz_tveng_out";
  static const std::string copy = std::string(TK_SCRATCH_DIR) + "/fuzz_tveng_update.zip";
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);
  std::filesystem::create_directories(out, ignored);
  tar_test_all(path.c_str());
  tar_extract_all(path.c_str(), out.c_str());
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ignored);
  char* none[1] = {nullptr};
  c->error_code = 0;
  tar_update_archive(copy.c_str(), none, kOpQuiet, kUpdateAdd);
  tarFini(c);
  return 0;
}
