// fuzz_express_proof.cpp -- the Express move's archive readers (ZIP central directory, ARJ headers,
// members decoded and checked) on any bytes: no crash, no overrun, no endless walk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/operations/core/express_rules.h"

namespace {

class Bytes : public mgr::ArchiveBytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t at, uint8_t* out, size_t n) override {
    if (at > size_ || n > size_ - at) return false;
    std::memcpy(out, data_ + at, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<mgr::ArchivedMember> members;
  Bytes zip(data, size);
  mgr::ReadZipMembersTested(zip, &members);
  (void)mgr::MovedFileIsArchived("C:\\SRC\\A.TXT", 0, 0, members, true);
  Bytes arj(data, size);
  mgr::ReadArjMembersTested(arj, &members);
  (void)mgr::MovedFileIsArchived("C:\\SRC\\A.TXT", 0, 0, members, false);
  return 0;
}
