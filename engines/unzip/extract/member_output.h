// member_output.h -- where decoded member data goes: the 2 KB output buffer, its CRC-32,
// text conversion, and the file or the status line behind it.
#pragma once

#include <cstddef>
#include <cstdint>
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

constexpr size_t kOutputBufferSize = 2048;
constexpr int kOutputWriteFailed = 50;

class MemberOutput {
 public:
  MemberOutput(const OutputOptions& options, OutputTarget* target);

  // Starts a member: empty buffer, CRC register all ones, no pending CR, disk state 0.
  void Reset();
  // Takes decoded bytes, flushing every full 2 KB; 0 or 50 once a write has failed.
  int Put(const uint8_t* data, size_t size);
  int PutByte(uint8_t b);
  // Writes what is held; 0, or 50 after a failed write.
  int Flush();
  // The finished CRC-32 of every byte the member produced.
  uint32_t Crc() const { return ~crc_; }
  bool failed() const { return disk_state_ != 0; }

  // Converts CR LF pairs to LF, across piece borders; returns the bytes to write.
  size_t ConvertTextLineEnds(const uint8_t* piece, size_t size, uint8_t* out);

 private:
  OutputOptions options_;
  OutputTarget* target_;
  uint8_t buffer_[kOutputBufferSize];
  uint8_t converted_[kOutputBufferSize + 4];
  size_t count_ = 0;
  // A Ctrl-Z carried into the buffer from the previous flush; its CRC is already counted.
  bool carried_ctrl_z_ = false;
  bool pending_cr_ = false;
  uint32_t crc_ = 0xFFFFFFFFu;
  int disk_state_ = 0;
};

}  // namespace tk
