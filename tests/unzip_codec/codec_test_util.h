// codec_test_util.h -- helpers of the decoder tests: files, a local-header walker, a bit writer, zlib as control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path);
// Names of the plain files of a folder, sorted.
std::vector<std::string> ListFiles(const std::string& dir);
std::string JoinPath(const std::string& dir, const std::string& name);

// One member as its local header describes it; data points into the archive bytes.
struct LocalMember {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t csize = 0;
  uint32_t usize = 0;
  const uint8_t* data = nullptr;
};

// Walks the local headers from offset 0 until the first that is not one (the central directory).
// Test-only: no data descriptors, no checks beyond the bounds.
std::vector<LocalMember> WalkLocalHeaders(const Bytes& zip);

struct Decoded {
  int result = -1;
  Bytes out;
  std::vector<int> messages;
  long live_blocks = 0;  // blocks the decoder left allocated (must be 0)
};

// Runs the decoder for a ZIP method (1 to 6, 8) over data, size bytes served piece at a time.
// csize is what the header claims (explode's lookup width and left-over check use it).
Decoded DecodeMethod(int method, uint16_t flags, const uint8_t* data, size_t size, uint32_t usize,
                     size_t piece = SIZE_MAX, uint32_t csize = UINT32_MAX);
// Inflate through both builds of its inner loop, which must agree.
Decoded RunInflate(const Bytes& stream, size_t piece = SIZE_MAX);

// Raw deflate (no wrapper) by zlib.
Bytes ZlibDeflate(const Bytes& data, int level, int strategy = 0, int mem_level = 8);
// zlib's own raw inflate; false when zlib does not reach the stream's end.
bool ZlibInflate(const Bytes& stream, Bytes* out);

uint32_t Crc(const Bytes& b);

// Bits least significant first, as all four formats store them.
class BitWriter {
 public:
  void Put(uint32_t value, unsigned bits);
  // A Huffman code given most significant bit first, as deflate stores codes.
  void PutCode(uint32_t code, unsigned len);
  void AlignToByte();
  void Byte(uint8_t b) { Put(b, 8); }
  Bytes Finish();

 private:
  Bytes bytes_;
  uint32_t acc_ = 0;
  unsigned n_ = 0;
};

// Canonical codes for the given lengths, in the order of RFC 1951 (shorter first, then by symbol).
std::vector<uint32_t> CanonicalCodes(const std::vector<unsigned>& lengths);

// Text-like and mixed sample data, deterministic.
Bytes SampleText(size_t size, uint32_t seed);
Bytes RandomBytes(size_t size, uint32_t seed);

}  // namespace codec_test
