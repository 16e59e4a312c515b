// bit_output.h -- the compressor's bit output: codes least significant bit first, bytes to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engines/zip/codec/deflate.h"

namespace tk::zip::detail {

// The low length bits of code in reverse order; Huffman codes are kept reversed so that
// they can be sent least significant bit first.
uint32_t ReverseBits(uint32_t code, unsigned length);

class BitOutput {
 public:
  // Bytes are gathered here and handed to the sink when full, when a stored block starts
  // and at the end of the stream.
  static constexpr size_t kBufferSize = 16384;

  void InitBitOutput(OutputSink* sink);

  // Puts out the low length bits of value (length 0-32; value has no higher bits set).
  void SendBits(uint32_t value, unsigned length) {
    bit_buf_ |= uint64_t(value) << bit_count_;
    bit_count_ += length;
    if (bit_count_ >= 32) {
      if (fill_ + 4 > kBufferSize) FlushBitOutput();
      uint32_t w = uint32_t(bit_buf_);
      uint8_t* p = buf_ + fill_;
      p[0] = uint8_t(w);
      p[1] = uint8_t(w >> 8);
      p[2] = uint8_t(w >> 16);
      p[3] = uint8_t(w >> 24);
      fill_ += 4;
      bit_buf_ >>= 32;
      bit_count_ -= 32;
    }
  }

  // SendBits with the bit state in locals, for the many codes of a block: a store into the
  // buffer may alias the state, so SendBits loads and stores it again for every code. Nothing
  // else may use the output until Finish has handed the state back.
  class Run {
   public:
    explicit Run(BitOutput& out) : out_(out), bits_(out.bit_buf_), count_(out.bit_count_), fill_(out.fill_) {}
    void Send(uint32_t value, unsigned length) {
      bits_ |= uint64_t(value) << count_;
      count_ += length;
      if (count_ >= 32) {
        if (fill_ + 4 > kBufferSize) {
          out_.fill_ = fill_;
          out_.FlushBitOutput();
          fill_ = out_.fill_;
        }
        uint32_t w = uint32_t(bits_);
        uint8_t* p = out_.buf_ + fill_;
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
        p[2] = uint8_t(w >> 16);
        p[3] = uint8_t(w >> 24);
        fill_ += 4;
        bits_ >>= 32;
        count_ -= 32;
      }
    }
    void Finish() {
      out_.bit_buf_ = bits_;
      out_.bit_count_ = count_;
      out_.fill_ = fill_;
    }

   private:
    BitOutput& out_;
    uint64_t bits_;
    unsigned count_;
    size_t fill_;
  };

  // Puts out the bits held, padded with zeros to a byte boundary.
  void AlignBitOutput();
  // AlignBitOutput, then (with header) LEN and NLEN, then the bytes themselves.
  void CopyStoredBlock(const uint8_t* data, uint32_t length, bool header);
  // Hands the gathered bytes to the sink; after a failed write all later output is dropped.
  void FlushBitOutput();

  // Bytes put out so far, held bits not counted.
  uint64_t BytesOut() const { return total_ + fill_; }
  unsigned BitsHeld() const { return bit_count_; }
  bool Failed() const { return failed_; }

 private:
  void WriteToSink(const uint8_t* data, size_t size);

  OutputSink* sink_ = nullptr;
  uint64_t bit_buf_ = 0;
  unsigned bit_count_ = 0;
  size_t fill_ = 0;
  uint64_t total_ = 0;
  bool failed_ = false;
  uint8_t buf_[kBufferSize];
};

}  // namespace tk::zip::detail
