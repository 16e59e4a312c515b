// bit_output.cpp -- alignment, stored blocks and the hand-over of output bytes to the sink.
#include "engines/zip/codec/bit_output.h"

namespace tk::zip::detail {

// Gathers output bytes in buf_ and counts them in total_ as they leave for the sink. A stored
// block first brings the held bits out to a byte boundary, since its lengths and data are whole
// bytes. After a failed write the sink gets nothing more, though total_ goes on counting.
// ReverseBits turns 110 of length 3 into 011.
uint32_t ReverseBits(uint32_t code, unsigned length) {
  uint32_t r = 0;
  while (length--) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

void BitOutput::InitBitOutput(OutputSink* sink) {
  sink_ = sink;
  bit_buf_ = 0;
  bit_count_ = 0;
  fill_ = 0;
  total_ = 0;
  failed_ = false;
}

void BitOutput::WriteToSink(const uint8_t* data, size_t size) {
  if (size == 0) return;
  total_ += size;
  if (!failed_ && !sink_->Write(data, size)) failed_ = true;
}

void BitOutput::FlushBitOutput() {
  WriteToSink(buf_, fill_);
  fill_ = 0;
}

void BitOutput::AlignBitOutput() {
  while (bit_count_ > 0) {
    if (fill_ == kBufferSize) FlushBitOutput();
    buf_[fill_++] = uint8_t(bit_buf_);
    bit_buf_ >>= 8;
    // With 11 bits held the count goes 11, 3, 0: two bytes, the second with five zero bits on top.
    bit_count_ = bit_count_ > 8 ? bit_count_ - 8 : 0;
  }
  bit_buf_ = 0;
}

void BitOutput::CopyStoredBlock(const uint8_t* data, uint32_t length, bool header) {
  AlignBitOutput();
  if (header) {
    if (fill_ + 4 > kBufferSize) FlushBitOutput();
    uint16_t len = uint16_t(length), nlen = uint16_t(~length);
    buf_[fill_++] = uint8_t(len);
    buf_[fill_++] = uint8_t(len >> 8);
    buf_[fill_++] = uint8_t(nlen);
    buf_[fill_++] = uint8_t(nlen >> 8);
  }
  // Small blocks go through the buffer; large ones straight to the sink.
  if (fill_ + length <= kBufferSize) {
    std::memcpy(buf_ + fill_, data, length);
    fill_ += length;
  } else {
    // The gathered bytes go first, so the sink gets everything in stream order.
    FlushBitOutput();
    WriteToSink(data, length);
  }
}

}  // namespace tk::zip::detail
