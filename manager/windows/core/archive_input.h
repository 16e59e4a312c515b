// archive_input.h -- a seekable archive file as the list readers see it, and one over memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mgr {

class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  virtual uint64_t Size() = 0;
  virtual uint64_t Tell() = 0;
  virtual bool Seek(uint64_t pos) = 0;  // false past the end or on a failing device
  virtual size_t Read(uint8_t* out, size_t n) = 0;
};

class MemoryInput : public ArchiveInput {
 public:
  explicit MemoryInput(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryInput(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  uint64_t Size() override { return bytes_.size(); }
  uint64_t Tell() override { return pos_; }
  bool Seek(uint64_t pos) override {
    if (pos > bytes_.size()) return false;
    pos_ = pos;
    return true;
  }
  size_t Read(uint8_t* out, size_t n) override {
    size_t left = bytes_.size() - size_t(pos_);
    size_t k = n < left ? n : left;
    // One copy, not a byte loop: gcc at -O3 unrolls the loop past a small caller's buffer and
    // warns that it overflows.
    if (k) std::memcpy(out, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// Where a reader's lines go: an archive window's list (full lines, ">" lines with offsets), a
// plain list box of a dialog (names alone), or a listing file (full lines, ">" lines with text).
enum class ListTarget { kArchiveList, kPlainList, kListingFile };

}  // namespace mgr
