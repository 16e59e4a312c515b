// memory_io.cpp -- the in-memory decoder connections.
#include "engines/unzip/codec/memory_io.h"

#include <cstdlib>
#include <cstring>

namespace tk::unzip {

// Connects the decoders to plain memory: a source that hands out a byte range in pieces, two
// sinks, a counting allocator and a message recorder. A piece of 0 is raised to 1, so that Read
// returns 0 for a nonzero request only at the end of the data.
MemorySource::MemorySource(const uint8_t* data, size_t size, size_t piece)
    : data_(data), size_(size), compressed_size_(uint32_t(size)), piece_(piece ? piece : 1) {}

MemorySource::MemorySource(const uint8_t* data, size_t size, uint32_t compressed_size, size_t piece)
    : data_(data), size_(size), compressed_size_(compressed_size), piece_(piece ? piece : 1) {}

size_t MemorySource::Read(uint8_t* dst, size_t max) {
  size_t n = size_ - pos_;
  if (n > max) n = max;
  if (n > piece_) n = piece_;
  if (n) std::memcpy(dst, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool VectorSink::Write(const uint8_t* p, size_t len) {
  // Compares with the room left rather than adding, so a huge len cannot wrap past the limit.
  if (len > limit_ - data.size()) return false;
  data.insert(data.end(), p, p + len);
  ++writes;
  return true;
}

VectorSink::VectorSink(size_t limit, size_t lend) : limit_(limit), lend_(lend) {}

uint8_t* VectorSink::Lend(size_t* room) {
  if (!lend_) return nullptr;
  // Each call replaces the block, so a pointer from an earlier Lend is no longer valid.
  lent_.reset(new uint8_t[lend_]);
  *room = lend_;
  return lent_.get();
}

bool VectorSink::Filled(size_t len) { return lent_ && len <= lend_ && Write(lent_.get(), len); }

bool BufferSink::Write(const uint8_t* p, size_t len) {
  if (len > cap_ - size_) return false;
  std::memcpy(buf_ + size_, p, len);
  size_ += len;
  return true;
}

uint8_t* BufferSink::Lend(size_t* room) {
  if (!lend_ || size_ == cap_) return nullptr;
  *room = cap_ - size_;
  // size_ moves only in Filled, so lending again without it returns the same place.
  return buf_ + size_;
}

void* HeapAllocator::Allocate(size_t size) {
  // Refused calls are counted too, so only one call fails; the default of -1 matches none.
  if (calls++ == fail_at_) return nullptr;
  void* p = std::malloc(size);
  if (p) ++live;
  return p;
}

void HeapAllocator::Free(void* block) {
  if (!block) return;
  --live;
  std::free(block);
}

void MessageList::Show(int id, const char*) { ids.push_back(id); }

}  // namespace tk::unzip
