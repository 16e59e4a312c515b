// bench_inflate.cpp -- inflate speed against zlib over the corpus.
//
// The corpus is deflated once as one run (zlib level 6, raw), then decoded by both, alternating,
// for several rounds; each side's best round counts. MB/s are of uncompressed bytes.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "tools/bench/bench.h"

#ifdef HAVE_TK_UNZIP_CODEC
#include "engines/unzip/codec/memory_io.h"
#include "shared/codec/inflate.h"
#endif

namespace bench {
namespace {

std::vector<uint8_t> DeflateRaw(const std::vector<uint8_t>& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool ZlibInflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = uInt(z.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  int r = inflate(&s, Z_FINISH);
  inflateEnd(&s);
  return r == Z_STREAM_END && s.total_out == out.size();
}

#ifdef HAVE_TK_UNZIP_CODEC
// The suite's one inflate core, as the unzip engine, the gzip module and the installer call it.
bool OurInflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
  tk::unzip::MemorySource in(z.data(), z.size());
  tk::unzip::BufferSink sink(out.data(), out.size());
  tk::unzip::HeapAllocator alloc;
  return tk::codec::Inflate(in, sink, alloc) == tk::codec::kInflateOk && sink.size() == out.size();
}
#endif

}  // namespace

void RunInflate(const std::vector<uint8_t>& corpus) {
#ifdef HAVE_TK_UNZIP_CODEC
  const std::vector<uint8_t> z = DeflateRaw(corpus);
  std::vector<uint8_t> out_ours(corpus.size()), out_zlib(corpus.size());
  if (!OurInflate(z, out_ours) || out_ours != corpus || !ZlibInflate(z, out_zlib) || out_zlib != corpus) {
    std::fprintf(stderr, "inflate: decoded data differs from the corpus\n");
    return;
  }
  const double mb = double(corpus.size()) / 1e6;
  double best_ours = 1e30, best_zlib = 1e30;
  for (int round = 0; round < 15; ++round) {
    double t0 = NowSeconds();
    OurInflate(z, out_ours);
    double t1 = NowSeconds();
    ZlibInflate(z, out_zlib);
    double t2 = NowSeconds();
    if (t1 - t0 < best_ours) best_ours = t1 - t0;
    if (t2 - t1 < best_zlib) best_zlib = t2 - t1;
  }
  const double ours = mb / best_ours, zlib = mb / best_zlib;
  std::printf("inflate ours_MBps=%.1f zlib_MBps=%.1f ratio=%.2f\n", ours, zlib, ours / zlib);
#else
  (void)corpus;
  std::fprintf(stderr, "inflate: tk_unzip_codec is not part of this build\n");
#endif
}

}  // namespace bench
