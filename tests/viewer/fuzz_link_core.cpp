// fuzz_link_core.cpp -- the link library's readers of outside bytes: type detection over a file's
// head, the scan report rewrite, and DynaZip file lists and status texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/link/link_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::viewer::link::DetectArchiveType("X.GZ", data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string out;
  tk::viewer::link::ReformatScanReport(text, &out);
  tk::dynazip::ParseFileList(text);
  tk::dynazip::MajorStatusTotal(text);
  return 0;
}
