// fuzz_unreduce.cpp -- libFuzzer target for unreduce: any input ends with a result and at most the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/codec/unreduce.h"

using namespace tk::unzip;

// Byte 0 picks the method (2 to 5), bytes 1 and 2 the uncompressed size; the rest is the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int method = 2 + (data[0] & 3);
  const uint32_t usize = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  MemorySource in(data + 3, size - 3);
  VectorSink out;
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  int r = UnreduceMember(io, method, usize);
  if (alloc.live != 0) std::abort();
  if (r != kUnreduceOk && r != kUnreduceBadData) std::abort();
  if (out.data.size() > usize || (r == kUnreduceOk && out.data.size() != usize)) std::abort();
  return 0;
}
