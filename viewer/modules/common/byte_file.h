// byte_file.h -- an archive file as the modules' portable readers see it: bytes at any offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk::viewer {

// What copying a member's bytes came to.
enum class CopyResult { kDone, kReadFailed, kWriteFailed };

class ByteFile {
 public:
  virtual ~ByteFile() = default;
  // Copies up to max bytes from offset to dst; fewer only at the end of the file (or on a read error).
  virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t max) = 0;
  virtual uint64_t Size() = 0;
};

// A byte range in memory (tests, fuzzers).
class MemoryFile : public ByteFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t max) override {
    if (offset >= size_) return 0;
    size_t n = size_ - size_t(offset);
    if (n > max) n = max;
    for (size_t i = 0; i < n; ++i) dst[i] = data_[offset + i];
    return n;
  }
  uint64_t Size() override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace tk::viewer
