// fuzz_unshrink.cpp -- libFuzzer target for unshrink: any input ends with a result, bounded output, nothing leaked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/codec/unshrink.h"

using namespace tk::unzip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource in(data, size);
  VectorSink out;
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  int r = UnshrinkMember(io);
  if (alloc.live != 0) std::abort();
  if (r != kUnshrinkOk && r != kUnshrinkBadData) std::abort();
  // At most one string of the stack's size per 9-bit code.
  if (out.data.size() > (size * 8 / 9 + 1) * 8192) std::abort();
  return 0;
}
