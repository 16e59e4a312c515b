// fuzz_manager_listing.cpp -- the archive lists' ZIP and ARJ readers on any bytes: no crash, no
// overrun, and every line they make has its fields where the list code reads them.
#include <cstddef>
#include <cstdint>

#include "manager/core/list_lines.h"
#include "manager/windows/core/arj_listing.h"
#include "manager/windows/core/zip_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (mgr::ListTarget t : {mgr::ListTarget::kArchiveList, mgr::ListTarget::kListingFile, mgr::ListTarget::kPlainList}) {
    mgr::MemoryInput zip(data, size);
    mgr::ZipListing z = mgr::ListZip(zip, t, "*.*");
    for (const std::string& line : z.lines) (void)mgr::GetLineSize(line);
    mgr::MemoryInput arj(data, size);
    mgr::ArjListing a = mgr::ListArj(arj, t, t != mgr::ListTarget::kPlainList, "*.TXT");
    for (const std::string& line : a.lines) (void)mgr::GetLineLength(line);
  }
  return 0;
}
