// member_output.h -- where decoded member data goes: the output buffer, its CRC-32, text
// conversion, and the file or the status line behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tk {

// The engine's side of the output: the open file and the status line.
class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  // Writes all bytes to the output file; false on a short write.
  virtual bool WriteFile(const uint8_t* data, size_t size) = 0;
  virtual void ShowStatusLine(const std::string& text) = 0;
  // Called once when a write fails, before the member ends with 50.
  virtual void ReportWriteFailure() = 0;
  virtual void Pump() {}
};

struct OutputOptions {
  int test = 0;
  int text_convert = 0;
  int to_status_line = 0;
  int quiet = 0;
};

// The status line shows the output 2 KB at a time, one piece after another. A file or a test
// takes pieces of 64 KB when that memory can be had: every piece written is a system call.
constexpr size_t kOutputBufferSize = 2048;
constexpr size_t kLargeOutputBufferSize = 65536;
constexpr int kOutputWriteFailed = 50;

class MemberOutput {
 public:
  MemberOutput(const OutputOptions& options, OutputTarget* target);
  MemberOutput(const MemberOutput&) = delete;
  MemberOutput& operator=(const MemberOutput&) = delete;

  // Starts a member: empty buffer, CRC register all ones, no pending CR, disk state 0.
  void Reset();
  // Takes decoded bytes, flushing every full piece; 0 or 50 once a write has failed.
  int Put(const uint8_t* data, size_t size);
  int PutByte(uint8_t b);
  // Lends the piece to a decoder that decodes in place (see OutputSink::Lend): at a member's start,
  // while it is empty. Filled takes the size bytes put there as Put would; no Put comes between.
  uint8_t* Lend(size_t* room);
  int Filled(size_t size);
  // Writes what is held; 0, or 50 after a failed write.
  int Flush();
  // The finished CRC-32 of every byte the member produced.
  uint32_t Crc() const { return ~crc_; }
  bool failed() const { return disk_state_ != 0; }
  // The bytes of a full piece.
  size_t piece_size() const { return capacity_; }

  // Converts CR LF pairs to LF, across piece borders; returns the bytes to write.
  size_t ConvertTextLineEnds(const uint8_t* piece, size_t size, uint8_t* out);

 private:
  OutputOptions options_;
  OutputTarget* target_;
  // The piece and its converted form: in large_ when it could be had, else in the small arrays.
  std::unique_ptr<uint8_t[]> large_;
  uint8_t small_buffer_[kOutputBufferSize];
  uint8_t small_converted_[kOutputBufferSize + 4];
  uint8_t* buffer_ = small_buffer_;
  uint8_t* converted_ = small_converted_;
  size_t capacity_ = kOutputBufferSize;
  size_t count_ = 0;
  size_t unpumped_ = 0;  // bytes a test has taken since the last pump
  // A Ctrl-Z carried into the buffer from the previous flush; its CRC is already counted.
  bool carried_ctrl_z_ = false;
  bool pending_cr_ = false;
  uint32_t crc_ = 0xFFFFFFFFu;
  int disk_state_ = 0;
};

}  // namespace tk
