// archive_file.h -- the random-access archive file the directory reader reads, and an in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tk::unzip {

// The open archive. The Win32 engine implements it over its file handle (SetFilePointer and
// ReadFile); the reader never writes, and reads only below Length().
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  // The archive's length in bytes, as measured when it was opened.
  virtual uint64_t Length() const = 0;
  // Copies up to size bytes from offset on into dst and returns how many. Fewer than size
  // only at the end of the file or on a read error; 0 for an offset at or past the end.
  virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) = 0;
};

// An archive held in memory (tests, fuzzing).
class MemoryArchiveFile final : public ArchiveFile {
 public:
  // Reads the caller's bytes, which must outlive this object.
  MemoryArchiveFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Keeps its own copy.
  explicit MemoryArchiveFile(std::vector<uint8_t> bytes)
      : own_(std::move(bytes)), data_(own_.data()), size_(own_.size()) {}

  uint64_t Length() const override { return size_; }
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) override;

  // Bytes handed out so far, to show that a damaged archive costs only bounded work.
  uint64_t bytes_read() const { return bytes_read_; }

 private:
  std::vector<uint8_t> own_;
  const uint8_t* data_;
  size_t size_;
  uint64_t bytes_read_ = 0;
};

// Where the reader takes the one block it keeps for a member's extra field (at most 65,535
// bytes). The Win32 engine passes its tracked allocator.
class FieldAllocator {
 public:
  virtual ~FieldAllocator() = default;
  // size (> 0) bytes, or null when out of memory (the allocator reports that itself).
  virtual void* Allocate(size_t size) = 0;
  // Frees a block from Allocate; null is ignored.
  virtual void Free(void* block) = 0;
};

// operator new / delete without exceptions.
FieldAllocator& DefaultFieldAllocator();

}  // namespace tk::unzip
