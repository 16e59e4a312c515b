// fuzz_convert_members.cpp -- the conversion's reading of a ZIP's central directory and of an
// LZH's headers on any bytes (a source archive is outside input): no crash, no overrun, and
// every ZIP name it keeps lies within the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/convert_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lzh;
  if (mgr::ReadLzhNames(data, size, &lzh)) (void)mgr::NamesakesWithoutFolders(lzh);
  std::vector<mgr::ZipMemberSum> members;
  if (!mgr::ReadZipMembers(data, size, &members)) return 0;
  size_t names = 0;
  for (const mgr::ZipMemberSum& m : members) names += m.name.size();
  if (names > size) __builtin_trap();
  (void)mgr::MissingAfterConversion(members, members);
  return 0;
}
