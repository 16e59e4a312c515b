// fuzz_inflate.cpp -- libFuzzer target for inflate, with zlib as the control: what zlib decodes we decode the same.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"

using namespace tk::unzip;

static bool ZlibRaw(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  uint8_t buf[16384];
  int r;
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out->insert(out->end(), buf, buf + (sizeof buf - z.avail_out));
  } while (r == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

// The first byte picks how many bytes a read gives (to reach every refill path); the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = data[0] < 128 ? SIZE_MAX : size_t(data[0] - 127);
  // The size's parity picks the build of the inner loop (where there are two).
  tk::codec::SetInflateFastShifts(size & 1);
  ++data;
  --size;
  MemorySource in(data, size, piece);
  VectorSink out;
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  int r = Inflate(io);
  if (alloc.live != 0) std::abort();
  if (r != kInflateOk && r != kInflateBadData && r != kInflateBadCode) std::abort();
  // Deflate cannot expand more than 1032 to 1, plus a stored block's worth.
  if (out.data.size() > 1032 * size + 65536) std::abort();
  std::vector<uint8_t> control;
  if (ZlibRaw(data, size, &control) && (r != kInflateOk || out.data != control)) std::abort();
  // In place, into a lent buffer of the output's size: the same. Into one that is short (by an
  // amount the input picks): the output is refused, and the buffer holds its start.
  const size_t full = out.data.size();
  const size_t caps[2] = {full, full ? size_t(uint32_t(size * 2654435761u)) % full : 0};
  for (int k = 0; k < (full ? 2 : 1); ++k) {
    const size_t cap = caps[k];
    std::unique_ptr<uint8_t[]> buf(new uint8_t[cap]);  // its own block: ASan sees a write past it
    MemorySource again(data, size, piece);
    BufferSink lent(buf.get(), cap);
    DecoderIo lent_io{again, lent, alloc, messages};
    const int lr = Inflate(lent_io);
    if (alloc.live != 0 || lent.size() > cap) std::abort();
    if (cap == full ? lr != r : lr != kDecodeWriteFailed) std::abort();
    if (!std::equal(buf.get(), buf.get() + lent.size(), out.data.begin())) std::abort();
    if (cap == full && lent.size() != full) std::abort();
  }
  // Begun in a lent buffer of a size the input picks, and gone on with in a window of its own
  // once that is full: the same.
  MemorySource third(data, size, piece);
  VectorSink spill(SIZE_MAX, 1 + size_t(uint32_t(size * 40503u)) % (full + 1));
  DecoderIo spill_io{third, spill, alloc, messages};
  if (Inflate(spill_io) != r || spill.data != out.data || alloc.live != 0) std::abort();
  return 0;
}
