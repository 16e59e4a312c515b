// fuzz_express_proof.cpp -- the readers the Express move's proof stands on (ZIP central directory,
// ARJ headers, members decoded and checked) on any bytes: no crash, no overrun, no endless walk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/operations/core/express_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<mgr::HeldMember> members;
  mgr::MemoryInput zip(data, size);
  mgr::ReadZipMembers(zip, true, &members);
  (void)mgr::MovedFileIsArchived("C:\\SRC\\A.TXT", 0, 0, members, true);
  mgr::MemoryInput arj(data, size);
  mgr::ReadArjMembers(arj, true, &members);
  (void)mgr::MovedFileIsArchived("C:\\SRC\\A.TXT", 0, 0, members, false);
  return 0;
}
