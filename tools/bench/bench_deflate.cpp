// bench_deflate.cpp -- deflate size and speed against zlib over the corpus, at levels 1 to 9.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/bench/bench.h"

#ifdef HAVE_TK_ZIP_CODEC
#include "engines/zip/codec/deflate.h"
#endif

namespace bench {
namespace {

// Times two runs in turn, pass after pass, until both have had enough passes, and keeps the
// fastest pass of each: the machine's speed drifts, and turns share the drift.
template <typename A, typename B>
void BestSeconds(A&& a, B&& b, double* ta, double* tb) {
  *ta = *tb = 1e30;
  // Time of both runs together, which sets the number of passes: at least 5, then more until 2
  // seconds are used or 50 passes are done. A pair that takes 0.3 s stops after 7 passes, at 2.1
  // s.
  double total = 0;
  for (int passes = 0; passes < 5 || (total < 2.0 && passes < 50); ++passes) {
    double t0 = NowSeconds();
    a();
    double t1 = NowSeconds();
    b();
    double t2 = NowSeconds();
    *ta = std::min(*ta, t1 - t0);
    *tb = std::min(*tb, t2 - t1);
    total += t2 - t0;
  }
}

// Compresses the whole input in one call and returns the stream's length, or 0 on failure. The
// vector stays at its bound size and is not trimmed, so the return value alone tells how much of
// it is the stream.
size_t ZlibDeflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int level) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits ask zlib for raw deflate with a 32 KB window and no zlib header or
  // checksum, so no wrapper bytes count in the size.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  // The bound is large enough for one Z_FINISH call to end the stream; with less room deflate
  // would stop early and the result would be 0.
  out.resize(deflateBound(&zs, uLong(in.size())));
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = deflate(&zs, Z_FINISH);
  size_t n = rc == Z_STREAM_END ? zs.total_out : 0;
  deflateEnd(&zs);
  return n;
}

#ifdef HAVE_TK_ZIP_CODEC
// Feeds a vector to the compressor and returns 0 once it is used up. It keeps only a reference, so
// the vector must outlive it, and a new pass needs a new object to start at the first byte.
class MemoryInput : public tk::zip::InputSource {
 public:
  explicit MemoryInput(const std::vector<uint8_t>& d) : d_(d) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    size_t n = std::min<size_t>(size, d_.size() - pos_);
    std::memcpy(buf, d_.data() + pos_, n);
    pos_ += n;
    return int32_t(n);
  }

 private:
  const std::vector<uint8_t>& d_;
  size_t pos_ = 0;
};

class MemoryOutput : public tk::zip::OutputSink {
 public:
  // Clearing drops the last pass's bytes but keeps the capacity, so later passes reuse the memory.
  explicit MemoryOutput(std::vector<uint8_t>& d) : d_(d) { d_.clear(); }
  bool Write(const uint8_t* data, size_t size) override {
    d_.insert(d_.end(), data, data + size);
    return true;
  }

 private:
  std::vector<uint8_t>& d_;
};
#endif

}  // namespace

void RunDeflate(const std::vector<uint8_t>& corpus) {
  const double mb = double(corpus.size()) / 1e6;
  std::vector<uint8_t> zout, oout;
  // Room for the input plus an eighth, so that growing the vector does not weigh on the timed
  // runs: 8,000,000 bytes reserve 9,000,064.
  oout.reserve(corpus.size() + corpus.size() / 8 + 64);
#ifdef HAVE_TK_ZIP_CODEC
  // Built once, outside the timed runs, and used for all levels; ZlibDeflate sets up its state
  // inside each run.
  tk::zip::Deflater deflater;
#endif
  for (int level = 1; level <= 9; ++level) {
    size_t zbytes = 0, obytes = 0;
    double zt = 0, ot = 0;
    auto run_zlib = [&] { zbytes = ZlibDeflate(corpus, zout, level); };
#ifdef HAVE_TK_ZIP_CODEC
    auto run_ours = [&] {
      MemoryInput in(corpus);
      MemoryOutput out(oout);
      tk::zip::DeflateResult r = deflater.Compress(in, out, level);
      obytes = r.code == 0 ? size_t(r.compressed_size) : 0;
    };
#else
    auto run_ours = [] {};
#endif
    BestSeconds(run_zlib, run_ours, &zt, &ot);
#ifndef HAVE_TK_ZIP_CODEC
    // The empty run still gets a tiny time; zero makes the speed print as 0 instead of a huge
    // number.
    ot = 0;
#endif
    // MB are millions of bytes of input: 12,000,000 bytes in 0.5 s give 24 MB/s. In the line
    // below, a size_ratio under 1 means smaller output than zlib's, a speed_ratio over 1 a faster
    // run.
    double zmbps = mb / zt, ombps = ot > 0 ? mb / ot : 0;
    std::printf("deflate level=%d ours_bytes=%zu zlib_bytes=%zu ours_MBps=%.1f zlib_MBps=%.1f size_ratio=%.4f speed_ratio=%.3f\n",
                level, obytes, zbytes, ombps, zmbps, zbytes ? double(obytes) / double(zbytes) : 0.0,
                zmbps > 0 ? ombps / zmbps : 0.0);
    std::fflush(stdout);
  }
}

}  // namespace bench
