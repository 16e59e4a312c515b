// fuzz_explode.cpp -- libFuzzer target for explode: any input ends with a result and at most the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/memory_io.h"

using namespace tk::unzip;

// Byte 0: flag bits 1 and 2 choose the variant, bit 0 claims a compressed size above 200,000
// (the wider distance lookup); bytes 1 and 2 the uncompressed size; the rest is the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint16_t flags = data[0] & 6;
  const uint32_t claimed = (data[0] & 1) ? 300000 : uint32_t(size - 3);
  const uint32_t usize = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  MemorySource in(data + 3, size - 3, claimed, SIZE_MAX);
  VectorSink out;
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  int r = Explode(io, flags, usize);
  if (alloc.live != 0) std::abort();
  if (r < kExplodeOk || r > kExplodeLeftOver) std::abort();
  if (out.data.size() > usize) std::abort();
  if ((r == kExplodeOk || r == kExplodeLeftOver) && out.data.size() != usize) std::abort();
  return 0;
}
