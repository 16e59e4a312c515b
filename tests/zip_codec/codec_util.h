// codec_util.h -- helpers of the compressor tests: memory sources and sinks, zlib's inflate as
// the control, the corpus and fixture files, and generated inputs.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engines/zip/codec/deflate.h"
#include "engines/zip/codec/entry_data.h"
#ifdef HAVE_TK_UNZIP_CODEC
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"
#endif

namespace codec_test {

using Bytes = std::vector<uint8_t>;

// Gives the data in pieces of at most `piece` bytes (short reads, as a pipe or a slow file
// gives them), then 0; with fail_after set, -1 once that many bytes have been read.
class MemoryInput : public tk::zip::EntryInput {
 public:
  explicit MemoryInput(const Bytes& d, uint32_t piece = 0xFFFFFFFFu) : d_(d), piece_(piece) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    ++reads;
    if (pos_ >= fail_after) return -1;
    size_t n = std::min<size_t>({size, piece_, d_.size() - pos_, fail_after - pos_});
    if (n) std::memcpy(buf, d_.data() + pos_, n);
    pos_ += n;
    return int32_t(n);
  }
  bool Rewind() override {
    ++rewinds;
    pos_ = 0;
    return rewind_ok;
  }
  size_t pos() const { return pos_; }
  size_t fail_after = SIZE_MAX;
  bool rewind_ok = true;
  int reads = 0;
  int rewinds = 0;

 private:
  const Bytes& d_;
  uint32_t piece_;
  size_t pos_ = 0;
};

// Collects what is written; with fail_at set, refuses the write that would pass that many bytes.
class MemoryOutput : public tk::zip::EntryOutput {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    EXPECT_GT(size, 0u);
    ++writes;
    if (data_.size() + size > fail_at) return false;
    data_.insert(data_.end(), data, data + size);
    return true;
  }
  bool RestartData() override {
    ++restarts;
    data_.clear();
    return restart_ok;
  }
  const Bytes& data() const { return data_; }
  size_t fail_at = SIZE_MAX;
  bool restart_ok = true;
  int writes = 0;
  int restarts = 0;

 private:
  Bytes data_;
};

// Inflates a raw deflate stream with zlib; false when zlib refuses it or it does not end
// exactly at the end of the data.
inline bool ZlibInflate(const Bytes& in, Bytes* out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, -15) != Z_OK) return false;
  out->clear();
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  uint8_t buf[65536];
  int rc;
  do {
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out->insert(out->end(), buf, buf + (sizeof buf - zs.avail_out));
  } while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0));
  bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return ok;
}

// Inflates with the unzip engine's own decoder; false when it refuses the stream or no decoder
// is built.
inline bool OwnInflate(const Bytes& in, Bytes* out) {
#ifdef HAVE_TK_UNZIP_CODEC
  tk::unzip::MemorySource src(in.data(), in.size());
  tk::unzip::VectorSink sink;
  tk::unzip::HeapAllocator alloc;
  tk::unzip::MessageList messages;
  int rc = tk::unzip::Inflate(tk::unzip::DecoderIo{src, sink, alloc, messages});
  *out = std::move(sink.data);
  return rc == tk::unzip::kInflateOk && src.Remaining() == 0;
#else
  (void)in;
  (void)out;
  return false;
#endif
}

inline uint32_t ZlibCrc(const Bytes& d) { return uint32_t(crc32(0, d.data(), uInt(d.size()))); }

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline Bytes Random(size_t n, uint32_t seed) {
  Bytes d(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : d) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = uint8_t(x >> 24);
  }
  return d;
}

// Words from a small vocabulary: text that deflate shrinks, with matches at all distances.
inline Bytes Words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ", "archive ", "window ", "of ", "deflate ", "and ",
                                       "block ", "tree ", "match ", "length\r\n", "a ", "code ",
                                       "distance ", "literal ", "huffman ", "stored "};
  Bytes d;
  Bytes r = Random(n, seed);
  for (size_t i = 0; d.size() < n; ++i) {
    const char* w = kWords[r[i % n] & 15];
    d.insert(d.end(), w, w + std::strlen(w));
  }
  d.resize(n);
  return d;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes d;
  for (const auto& p : parts) d.insert(d.end(), p.begin(), p.end());
  return d;
}

// Compresses data at level; the stream, or an empty one with *result's code set.
inline Bytes Deflate(tk::zip::Deflater& deflater, const Bytes& data, int level, uint32_t piece = 0xFFFFFFFFu,
                     tk::zip::DeflateResult* result = nullptr) {
  MemoryInput in(data, piece);
  MemoryOutput out;
  tk::zip::DeflateResult r = deflater.Compress(in, out, level);
  if (result) *result = r;
  EXPECT_EQ(0, r.code) << r.detail;
  EXPECT_EQ(out.data().size(), r.compressed_size);
  EXPECT_EQ(data.size(), r.input_size);
  return out.data();
}

}  // namespace codec_test
