// fuzz_deflate.cpp -- round trip of the compressor: the input picks a level, a read size and how
// far to stretch itself (so that the window slides); the stream must inflate to the same bytes
// (with the unzip engine's inflate where it is built, zlib's being the control) and equal the
// stream of the plain three-byte chain walk.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engines/zip/codec/deflate.h"
#ifdef HAVE_TK_UNZIP_CODEC
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"
#endif

namespace {

class Input : public tk::zip::InputSource {
 public:
  Input(const std::vector<uint8_t>& d, uint32_t piece) : d_(d), piece_(piece) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    size_t n = std::min<size_t>({size, piece_, d_.size() - pos_});
    if (n) std::memcpy(buf, d_.data() + pos_, n);
    pos_ += n;
    return int32_t(n);
  }

 private:
  const std::vector<uint8_t>& d_;
  uint32_t piece_;
  size_t pos_ = 0;
};

class Output : public tk::zip::OutputSink {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Compress(tk::zip::Deflater& d, const std::vector<uint8_t>& in, int level, uint32_t piece) {
  Input src(in, piece);
  Output out;
  tk::zip::DeflateResult r = d.Compress(src, out, level);
  if (r.code != 0 || r.compressed_size != out.bytes.size() || r.input_size != in.size()) std::abort();
  return out.bytes;
}

bool ZlibInflate(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, -15) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  uint8_t buf[32768];
  int rc;
  do {
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out->insert(out->end(), buf, buf + (sizeof buf - zs.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&zs);
  return rc == Z_STREAM_END && zs.avail_in == 0;
}

bool Inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
#ifdef HAVE_TK_UNZIP_CODEC
  tk::unzip::MemorySource src(in.data(), in.size());
  tk::unzip::VectorSink sink;
  tk::unzip::HeapAllocator alloc;
  tk::unzip::MessageList messages;
  int rc = tk::unzip::Inflate(tk::unzip::DecoderIo{src, sink, alloc, messages});
  *out = std::move(sink.data);
  if (rc == tk::unzip::kInflateOk && src.Remaining() == 0) return true;
  // Tell a fault of the decoder from one of the stream.
  std::vector<uint8_t> control;
  std::fprintf(stderr, "own inflate refused the stream (%d); zlib %s it\n", rc,
               ZlibInflate(in, &control) ? "reads" : "refuses");
  return false;
#else
  return ZlibInflate(in, out);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int level = data[0] % 9 + 1;
  const uint32_t piece = data[1] < 128 ? 0xFFFFFFFFu : uint32_t(data[1] - 127) * 37;
  // Copies of the body, each changed a little, up to about 300 KB.
  const size_t copies = size_t(data[2] % 16) * (size > 1000 ? 8 : 64) + 1;
  std::vector<uint8_t> in;
  for (size_t c = 0; c < copies && in.size() < 300000; ++c)
    for (size_t i = 3; i < size; ++i) in.push_back(uint8_t(data[i] + (c % 5 == 4 ? c : 0)));

  static tk::zip::Deflater fast, plain;
  static bool init = (tk::zip::detail::UsePlainChainSearch(plain, true), true);
  (void)init;
  std::vector<uint8_t> stream = Compress(fast, in, level, piece);
  std::vector<uint8_t> back;
  if (!Inflate(stream, &back) || back != in) std::abort();
  if (Compress(plain, in, level, 0xFFFFFFFFu) != Compress(fast, in, level, 0xFFFFFFFFu)) std::abort();
  return 0;
}
