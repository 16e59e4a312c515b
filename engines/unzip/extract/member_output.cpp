// member_output.cpp -- the output buffer of a member: CRC-32, text conversion and writing.
#include "engines/unzip/extract/member_output.h"

#include <cstring>
#include <new>

#include "engines/common/core/crc32.h"

namespace tk {

// Gathers a member's decoded bytes into pieces, runs the CRC-32 over them and hands them,
// converted if asked, to the file or the status line. Put and Filled call Flush whenever a piece
// is full; a last partial piece goes out, and enters the CRC, only when the caller calls Flush. A
// test skips the buffer, and Put feeds the CRC directly. A failed write sets disk_state_, which
// makes later calls return 50 until Reset.
MemberOutput::MemberOutput(const OutputOptions& options, OutputTarget* target)
    : options_(options), target_(target) {
  if (options_.to_status_line) return;
  large_.reset(new (std::nothrow) uint8_t[2 * kLargeOutputBufferSize + 4]);
  if (!large_) return;
  buffer_ = large_.get();
  converted_ = large_.get() + kLargeOutputBufferSize;
  capacity_ = kLargeOutputBufferSize;
}

void MemberOutput::Reset() {
  count_ = 0;
  unpumped_ = 0;
  carried_ctrl_z_ = false;
  pending_cr_ = false;
  crc_ = 0xFFFFFFFFu;
  disk_state_ = 0;
}

int MemberOutput::Put(const uint8_t* data, size_t size) {
  if (options_.test) {
    // A test keeps nothing but the CRC: the bytes need no copy.
    if (size) crc_ = ~Crc32(~crc_, data, size);
    unpumped_ += size;
    if (unpumped_ >= capacity_) {
      unpumped_ = 0;
      target_->Pump();
    }
    return 0;
  }
  while (size) {
    if (disk_state_) return kOutputWriteFailed;
    // Flush leaves at most one byte behind, so count_ is below capacity_ here and n is never 0,
    // which would loop forever.
    size_t n = capacity_ - count_;
    if (n > size) n = size;
    std::memcpy(buffer_ + count_, data, n);
    count_ += n;
    data += n;
    size -= n;
    if (count_ == capacity_ && Flush()) return kOutputWriteFailed;
  }
  return disk_state_ ? kOutputWriteFailed : 0;
}

int MemberOutput::PutByte(uint8_t b) { return Put(&b, 1); }

uint8_t* MemberOutput::Lend(size_t* room) {
  if (count_ || disk_state_) return nullptr;
  *room = capacity_;
  return buffer_;
}

int MemberOutput::Filled(size_t size) {
  // A test takes the bytes where they are, as Put does.
  if (options_.test) return Put(buffer_, size);
  if (size > capacity_ - count_) return kOutputWriteFailed;
  count_ += size;
  if (count_ == capacity_ && Flush()) return kOutputWriteFailed;
  return disk_state_ ? kOutputWriteFailed : 0;
}

size_t MemberOutput::ConvertTextLineEnds(const uint8_t* piece, size_t size, uint8_t* out) {
  size_t n = 0;
  // For the pieces "a\r" and "\nb", the first call writes "a" and remembers the CR; the second
  // sees the LF and drops it, writing "\nb". Had the second been "b", the CR would go out first,
  // so output can be one byte longer than the piece.
  if (pending_cr_ && (size == 0 || piece[0] != '\n')) out[n++] = '\r';
  pending_cr_ = size > 0 && piece[size - 1] == '\r';
  for (size_t i = 0; i < size; ++i) {
    if (piece[i] == '\r' && i + 1 < size && piece[i + 1] == '\n') continue;
    out[n++] = piece[i];
  }
  if (n && out[n - 1] == '\r') --n;  // held back for the next piece
  return n;
}

int MemberOutput::Flush() {
  if (disk_state_) {
    count_ = 0;
    return kOutputWriteFailed;
  }
  bool hold_ctrl_z = false;
  if (count_) {
    // A Ctrl-Z carried over from the last flush was counted then; count it only once.
    size_t skip = carried_ctrl_z_ ? 1 : 0;
    crc_ = ~Crc32(~crc_, buffer_ + skip, count_ - skip);
    if (!options_.test) {
      const uint8_t* bytes = buffer_;
      size_t size = count_;
      if (options_.text_convert) {
        // A Ctrl-Z is written only if more data follows: one that ends a piece moves to the front
        // of the next, and one that ends the member stays unwritten.
        if (buffer_[count_ - 1] == 26) {
          hold_ctrl_z = true;
          --size;
        }
        size = ConvertTextLineEnds(buffer_, size, converted_);
        bytes = converted_;
      }
      if (options_.to_status_line) {
        if (!options_.quiet) target_->ShowStatusLine(std::string(reinterpret_cast<const char*>(bytes), size));
      } else if (size && !target_->WriteFile(bytes, size)) {
        target_->ReportWriteFailure();
        disk_state_ = 2;
        count_ = 0;
        return kOutputWriteFailed;
      }
    }
  }
  count_ = 0;
  carried_ctrl_z_ = false;
  if (hold_ctrl_z) {
    buffer_[0] = 26;
    count_ = 1;
    carried_ctrl_z_ = true;
  }
  target_->Pump();
  return 0;
}

}  // namespace tk
