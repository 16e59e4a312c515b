// bench_inflate.cpp -- inflate speed against zlib (and libdeflate, where the build has it) over the corpus.
//
// The corpus is deflated once as one run (zlib level 6, raw), then decoded by each, in turn, for
// several rounds; each one's best round counts. Each decoding sets up its decoder afresh, as one
// member's does. MB/s are of uncompressed bytes.
#include <zlib.h>
#ifdef HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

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

#ifdef HAVE_LIBDEFLATE
bool LibdeflateInflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return false;
  size_t got = 0;
  const bool ok = libdeflate_deflate_decompress(d, z.data(), z.size(), out.data(), out.size(), &got) ==
                      LIBDEFLATE_SUCCESS &&
                  got == out.size();
  libdeflate_free_decompressor(d);
  return ok;
}
#endif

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
#ifdef HAVE_LIBDEFLATE
  std::vector<uint8_t> out_libdeflate(corpus.size());
  if (!LibdeflateInflate(z, out_libdeflate) || out_libdeflate != corpus) {
    std::fprintf(stderr, "inflate: libdeflate's output differs from the corpus\n");
    return;
  }
  double best_libdeflate = 1e30;
#endif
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
#ifdef HAVE_LIBDEFLATE
    LibdeflateInflate(z, out_libdeflate);
    double t3 = NowSeconds();
    if (t3 - t2 < best_libdeflate) best_libdeflate = t3 - t2;
#endif
  }
  const double ours = mb / best_ours, zlib = mb / best_zlib;
  std::printf("inflate ours_MBps=%.1f zlib_MBps=%.1f ratio=%.2f", ours, zlib, ours / zlib);
#ifdef HAVE_LIBDEFLATE
  const double libdeflate = mb / best_libdeflate;
  std::printf(" libdeflate_MBps=%.1f ours/libdeflate=%.2f", libdeflate, ours / libdeflate);
#endif
  std::printf("\n");
#else
  (void)corpus;
  std::fprintf(stderr, "inflate: tk_unzip_codec is not part of this build\n");
#endif
}

}  // namespace bench
