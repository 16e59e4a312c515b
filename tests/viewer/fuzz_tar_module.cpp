// fuzz_tar_module.cpp -- PMTAR32's walk over any bytes: every listed member's stored bytes lie
// within the input, and a sparse member's map lies within its size and its stored bytes, in order.
#include <cstdlib>

#include "viewer/modules/tar/tar_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tk::viewer;
  MemoryFile f(data, size);
  for (const tar::TarMember& m : tar::WalkTar(f)) {
    std::string folder, file;
    tar::TarTargetPath(m, true, &folder, &file);
    if (m.refusal != tar::Refusal::kNone) continue;
    if (uint64_t(m.data_offset) + m.stored > size) std::abort();
    if (!m.sparse) {
      if (m.stored != m.size) std::abort();
      continue;
    }
    uint64_t end = 0, held = 0;
    for (const tar::Segment& s : m.segments) {
      if (s.offset < end || s.offset + s.length > m.size) std::abort();
      end = s.offset + s.length;
      held += s.length;
    }
    if (held > m.stored) std::abort();
  }
  return 0;
}
