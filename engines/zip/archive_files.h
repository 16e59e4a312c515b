// archive_files.h -- the zip engine's Win32 archive files: reading the existing archive, the
// temporary archive as the entry writer's output, entry input files, byte copies and the safe
// replacement of the archive.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engines/zip/archive/archive_io.h"
#include "engines/zip/codec/entry_writer.h"

namespace tk::zip {

// The existing archive read through a buffer, as the reader takes it byte by byte.
class FileSource : public ArchiveSource {
 public:
  explicit FileSource(HANDLE file);
  int32_t Read(uint8_t* buf, uint32_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return pos_; }
  uint64_t Size() const override { return size_; }

 private:
  HANDLE file_;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  uint64_t buf_start_ = 0;  // file position of buf_[0]
  uint32_t buf_len_ = 0;
  uint8_t buf_[65536];
};

// The temporary archive: counts the output offset, goes back to rewrite local headers. What
// it is given is held back up to 64 KB, so that a member of that size costs one write however
// many pieces its header and data come in, and going back to its header costs no seek. The
// bytes held must be put into the file (Flush) before the file is flushed or closed.
//
// The first write, seek or truncation that fails ends the file's use: a short write has moved
// the file's position by an unknown part of the bytes, so nothing written after it would land
// where it is counted. Every later call fails too, and error() says what failed first.
class FileOutput : public ArchiveOutput {
 public:
  explicit FileOutput(HANDLE file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override;
  bool Seek(uint32_t offset) override;
  bool Truncate() override;
  // A file on disk can always go back: a seek that fails is an error.
  bool CanGoBack() const override { return true; }
  // Writes what is held; false on a write error or a failed seek.
  bool Flush();
  // CopyFileBytes from another file's position to the write position; its code, or 11 when
  // the position afterwards cannot be read.
  int CopyFrom(HANDLE from, uint32_t count);
  uint32_t offset() const { return offset_; }
  bool failed() const { return error_ != 0; }
  // 14 a write failed, 11 a seek or read; 0 while all has worked.
  int error() const { return error_; }

 private:
  static constexpr size_t kHeldMax = 65536;
  bool WriteThrough(const uint8_t* data, size_t size);
  bool Fail(int error) {
    if (!error_) error_ = error;
    return false;
  }

  HANDLE file_;
  uint32_t offset_ = 0;   // the write position
  // The bytes not yet written begin at held_at_, which is where the file's own position
  // stays; the write position is always within them or just behind them.
  uint32_t held_at_ = 0;
  std::vector<uint8_t> held_;
  int error_ = 0;
};

// An entry's file; its reads keep the progress window painted.
class FileInput : public EntryInput {
 public:
  explicit FileInput(HANDLE file) : file_(file) {}
  int32_t Read(uint8_t* buf, uint32_t size) override;
  bool Rewind() override { return SetFilePointer(file_, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; }

 private:
  HANDLE file_;
};

// Copies count bytes (all ones: up to the end) from the position of from to that of to, in
// pieces of 8,192 bytes; stops early at the end of the input. 0, 11 a read error, 14 a write
// error.
int CopyFileBytes(HANDLE from, HANDLE to, uint32_t count);

// A name of the system's making for a new, empty file with the prefix "tk5" in the folder;
// empty when the system cannot make one.
std::string MakeTempFileIn(const std::string& folder);
// The folder part of a path, with its closing "\"; ".\" when it has none.
std::string FolderOf(const std::string& path);
// Full, normalised form of a path (GetFullPathName); the path itself when that fails.
std::string FullPath(const std::string& path);

// What an existing file is, whatever name it is reached by (long or 8.3, any case, relative).
struct FileIdentity {
  DWORD volume = 0, index_high = 0, index_low = 0;
  bool operator==(const FileIdentity& o) const {
    return volume == o.volume && index_high == o.index_high && index_low == o.index_low;
  }
};
// Fills *id for an existing file; false when it cannot be opened or queried.
bool IdentityOf(const std::string& path, FileIdentity* id);

}  // namespace tk::zip
