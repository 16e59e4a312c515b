// fuzz_arj_reader.cpp -- the ARJ stand-in's reader, salvage scan and rewrite over any bytes: no crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standins/arj/core/arj_edit.h"
#include "standins/arj/core/arj_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  arj::Archive a;
  std::string error;
  arj::ReadArchive(bytes, &a, &error);
  std::vector<uint8_t> out;
  for (const arj::Member& m : a.members) arj::MemberData(bytes, m, &out);
  for (const arj::Member& m : arj::SalvageMembers(bytes)) arj::MemberData(bytes, m, &out);
  arj::Editable e;
  if (arj::LoadEditable(bytes, &e, &error)) arj::WriteEditable(e, &out);
  return 0;
}
