// memory_io.h -- in-memory ByteSource, OutputSink, Allocator and MessageSink for tests, fuzzers and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engines/unzip/codec/decoder_io.h"

namespace tk::unzip {

// Serves a byte range, at most piece bytes a Read (to exercise the decoders' refills).
class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size, size_t piece = SIZE_MAX);
  // compressed_size: what the header claims, which may differ from the bytes there are.
  MemorySource(const uint8_t* data, size_t size, uint32_t compressed_size, size_t piece);
  size_t Read(uint8_t* dst, size_t max) override;
  uint32_t CompressedSize() const override { return compressed_size_; }
  size_t Remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t compressed_size_;
  size_t piece_;
};

// Appends to a vector; refuses the write that would take it past limit bytes. Given lend, it
// lends a buffer of that many bytes (a block of its own, so that ASan sees a write past it) and
// appends what is filled there as a write.
class VectorSink : public OutputSink {
 public:
  explicit VectorSink(size_t limit = SIZE_MAX, size_t lend = 0);
  bool Write(const uint8_t* data, size_t len) override;
  uint8_t* Lend(size_t* room) override;
  bool Filled(size_t len) override;
  std::vector<uint8_t> data;
  size_t writes = 0;

 private:
  size_t limit_;
  size_t lend_;
  std::unique_ptr<uint8_t[]> lent_;
};

// Writes into a caller's buffer of fixed capacity (no growth), refusing what would not fit. It
// lends its free part to decoders that can decode in place (which may write over all of it, past
// what they fill), unless lend is false.
class BufferSink : public OutputSink {
 public:
  BufferSink(uint8_t* buffer, size_t capacity, bool lend = true) : buf_(buffer), cap_(capacity), lend_(lend) {}
  bool Write(const uint8_t* data, size_t len) override;
  uint8_t* Lend(size_t* room) override;
  bool Filled(size_t len) override {
    size_ += len;
    return true;
  }
  size_t size() const { return size_; }
  void Reset() { size_ = 0; }

 private:
  uint8_t* buf_;
  size_t cap_;
  size_t size_ = 0;
  bool lend_;
};

// malloc and free, counting the blocks held; the allocation numbered fail_at (from 0) fails.
class HeapAllocator : public Allocator {
 public:
  explicit HeapAllocator(long fail_at = -1) : fail_at_(fail_at) {}
  void* Allocate(size_t size) override;
  void Free(void* block) override;
  long live = 0;
  long calls = 0;

 private:
  long fail_at_;
};

// Keeps the ids of the messages shown.
class MessageList : public MessageSink {
 public:
  void Show(int id, const char* text) override;
  std::vector<int> ids;
};

}  // namespace tk::unzip
