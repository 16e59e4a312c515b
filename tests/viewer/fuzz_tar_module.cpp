// fuzz_tar_module.cpp -- PMTAR32's walk over any bytes: every listed member lies within the input.
#include <cstdlib>

#include "viewer/modules/tar/tar_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tk::viewer;
  MemoryFile f(data, size);
  for (const tar::TarMember& m : tar::WalkTar(f)) {
    if (uint64_t(m.data_offset) + m.size > size) std::abort();
    std::string folder, file;
    tar::TarTargetPath(m, true, &folder, &file);
  }
  return 0;
}
