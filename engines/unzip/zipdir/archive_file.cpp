// archive_file.cpp -- the in-memory archive file and the default field allocator.
#include "engines/unzip/zipdir/archive_file.h"

#include <cstring>
#include <new>

namespace tk::unzip {

size_t MemoryArchiveFile::ReadAt(uint64_t offset, uint8_t* dst, size_t size) {
  if (offset >= size_) return 0;
  // The offset is below size_ here, so the subtraction cannot wrap. Asking for 10 bytes at offset
  // 95 of 100 copies 5.
  size_t n = size_ - size_t(offset);
  if (n > size) n = size;
  std::memcpy(dst, data_ + offset, n);
  bytes_read_ += n;
  return n;
}

namespace {

class NewAllocator final : public FieldAllocator {
 public:
  // The nothrow form gives null when memory runs out, which ReadHeaderField answers by skipping
  // the field.
  void* Allocate(size_t size) override { return ::operator new(size, std::nothrow); }
  void Free(void* block) override { ::operator delete(block); }
};

}  // namespace

FieldAllocator& DefaultFieldAllocator() {
  static NewAllocator allocator;
  return allocator;
}

}  // namespace tk::unzip
