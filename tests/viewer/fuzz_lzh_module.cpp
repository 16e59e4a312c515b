// fuzz_lzh_module.cpp -- PMLZH32's header walk over any bytes, as an archive and as a self-extractor.
#include <vector>

#include "viewer/modules/lzh/lzh_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tk::viewer;
  MemoryFile f(data, size);
  for (bool exe : {false, true}) {
    uint64_t start = exe ? lzh::FindLzhStart(f) : 0;
    uint32_t count = lzh::CountLzhMembers(f, start);
    std::vector<lzh::LzhMember> members;
    lzh::ListLzhMembers(f, start, count, exe, &members);
    for (const lzh::LzhMember& m : members) lzh::ExtractCommand("", "C:\\A.LZH", "", lzh::MemberArg(m.folder, m.name));
  }
  return 0;
}
