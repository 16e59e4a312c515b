// fuzz_gzip_module.cpp -- PMGZ32's listing and decoder over any bytes: no crash, no read outside the input.
#include <cstdlib>

#include "viewer/modules/gzip/gzip_format.h"

namespace {
class NullSink : public tk::codec::OutputSink {
 public:
  bool Write(const uint8_t*, size_t) override { return true; }
};
class Heap : public tk::codec::Allocator {
 public:
  void* Allocate(size_t n) override { return std::malloc(n); }
  void Free(void* p) override { std::free(p); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tk::viewer;
  MemoryFile f(data, size);
  gzip::ListGzip(f, size, "C:\\ARC\\FUZZ.TXT.GZ");
  gzip::GzipHeader h;
  if (gzip::ReadGzipHeader(f, &h) == 0) {
    NullSink sink;
    Heap heap;
    gzip::InflateGzipBody(f, h, sink, heap);
  }
  return 0;
}
