// fuzz_zipdir.cpp -- the unzip engine's directory reader over any bytes: no fault, no read or
// allocation beyond what the file holds, no endless walk, and a result from the engine's set.
#include <cstddef>
#include <cstdint>
#include <new>

#include "engines/unzip/zipdir/zip_reader.h"

namespace uz = tk::unzip;

namespace {

class NullSink : public uz::DirectorySink {
 public:
  void Report(const uz::DirMessage& m) override {
    if (m.channels == 0 || !uz::DirMessageText(m.id)) __builtin_trap();
    ++messages;
  }
  void ShowComment(const std::string& piece) override {
    if (piece.size() > uz::kInputBlockSize) __builtin_trap();
  }
  size_t messages = 0;
};

// Every block must be one the file could fill.
class BoundedAllocator : public uz::FieldAllocator {
 public:
  explicit BoundedAllocator(size_t file_size) : file_size_(file_size) {}
  void* Allocate(size_t size) override {
    if (size == 0 || size > 65535 || size > file_size_) __builtin_trap();
    ++live_;
    return ::operator new(size);
  }
  void Free(void* p) override {
    if (p) --live_;
    ::operator delete(p);
  }
  int live() const { return live_; }

 private:
  size_t file_size_;
  int live_ = 0;
};

bool KnownResult(int r) {
  switch (r) {
    case 0: case 1: case 2: case 3: case 9: case 11: case 51: return true;
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int mode = 0; mode < 4; ++mode) {
    uz::ZipDirOptions o;
    o.list_level = mode == 1 ? 2 : 0;
    o.comment_only = mode == 2;
    o.quiet = mode == 3;
    uz::MemoryArchiveFile file(data, size);
    NullSink sink;
    BoundedAllocator alloc(size);
    int r;
    if (mode == 0) {
      r = uz::ProcessZipFileCore(&file, "FUZZ.ZIP", o, sink, {}, alloc);
    } else {
      r = uz::ProcessZipFileCore(&file, "FUZZ.ZIP", o, sink, [&](uz::ZipReader& reader) {
        return uz::WalkCentralDirectory(reader, [&](uz::ZipReader& rd, const uz::CentralEntry& e, unsigned n) {
          uz::LocalEntry le;
          int lr = rd.OpenLocalEntry(e.header, n, &le);
          if (lr > 1) return lr;
          if (le.available > le.compressed_size || le.data_offset + int64_t(le.available) > int64_t(size))
            __builtin_trap();
          uint8_t buf[512];
          uint32_t left = le.compressed_size;
          uint64_t got = 0;
          for (size_t k; (k = rd.ReadMemberBytes(buf, sizeof buf, &left)) != 0;) got += k;
          if (got > le.available) __builtin_trap();
          return lr;
        });
      }, alloc);
    }
    if (!KnownResult(r)) __builtin_trap();
    if (mode == 0 && r == 0) __builtin_trap();  // nothing was extracted
    if (alloc.live() != 0) __builtin_trap();
    // Each member costs at most a few blocks and the walk visits at most 65,535 of them.
    if (file.bytes_read() > 70000 + uint64_t(size) * 8 + 65536ull * 4 * uz::kInputBlockSize) __builtin_trap();
  }
  return 0;
}
