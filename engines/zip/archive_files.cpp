// archive_files.cpp -- the zip engine's Win32 archive files (see archive_files.h).
#include "engines/zip/archive_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engines/common/support.h"
#include "engines/common/zipformat/zip_errors.h"
#include "shared/win32/file_calls.h"

namespace tk::zip {

// Carries bytes between Win32 handles and the zip code, buffering both ways. FileSource keeps a
// position of its own and reads the file only when that position falls outside its buffer.
// FileOutput gathers writes in memory, so a header still held can be written again there; its
// calls share one error that stops them all once set. CopyFrom empties that buffer before it hands
// the handle to CopyFileBytes. The functions at the end make temporary files, work on paths and
// tell files apart.
FileSource::FileSource(HANDLE file) : file_(file) {
  uint64_t size = 0;
  if (tk::win32::FileSize(file_, &size)) size_ = size;
}

int32_t FileSource::Read(uint8_t* buf, uint32_t size) {
  uint32_t done = 0;
  while (done < size && pos_ < size_) {
    if (pos_ < buf_start_ || pos_ >= buf_start_ + buf_len_) {
      DWORD got = 0;
      if (!tk::win32::SeekFile(file_, pos_) || !ReadFile(file_, buf_, sizeof buf_, &got, nullptr))
        return -1;
      buf_start_ = pos_;
      buf_len_ = got;
      // The file ended before size_; the caller gets the count read so far.
      if (got == 0) break;
    }
    uint32_t avail = uint32_t(buf_start_ + buf_len_ - pos_);
    uint32_t n = size - done < avail ? size - done : avail;
    std::memcpy(buf + done, buf_ + (pos_ - buf_start_), n);
    done += n;
    pos_ += n;
  }
  return int32_t(done);
}

bool FileSource::Seek(uint64_t position) {
  if (position > size_) return false;
  pos_ = position;
  return true;
}

bool FileOutput::WriteThrough(const uint8_t* data, size_t size) {
  if (error_) return false;
  while (size) {
    DWORD piece = size > 0x100000 ? 0x100000 : DWORD(size);
    DWORD put = 0;
    if (!WriteFile(file_, data, piece, &put, nullptr) || put != piece) return Fail(zipformat::kZipErrWrite);
    data += put;
    size -= put;
  }
  return true;
}

bool FileOutput::Flush() {
  if (error_) return false;
  if (!held_.empty()) {
    if (!WriteThrough(held_.data(), held_.size())) return false;
    held_at_ += uint32_t(held_.size());
    held_.clear();
  }
  // Say 100 bytes from 0 were held and the write position was 30: the file now stands at 100 and
  // must go back to 30.
  if (offset_ == held_at_) return true;
  // The write position was back inside what was held.
  if (!tk::win32::SeekFile(file_, offset_)) return Fail(zipformat::kZipErrSeek);
  held_at_ = offset_;
  return true;
}

bool FileOutput::Write(const uint8_t* data, size_t size) {
  if (error_) return false;
  // Over bytes held (a header written again), then behind them.
  size_t at = offset_ - held_at_;
  // With held_at_ 1000, 50 bytes held and offset_ 1040, a write of 30 puts 10 over held bytes and
  // leaves 20 to go behind them.
  size_t over = std::min(size, held_.size() - at);
  if (over) std::memcpy(held_.data() + at, data, over);
  data += over;
  size -= over;
  offset_ += uint32_t(over);
  if (!size) return true;
  if (held_.size() + size > kHeldMax && !Flush()) return false;
  // held_ is empty here: either the flush above emptied it, or size is exactly kHeldMax and
  // nothing was held.
  if (size >= kHeldMax) {
    if (!WriteThrough(data, size)) return false;
    offset_ += uint32_t(size);
    held_at_ = offset_;
    return true;
  }
  if (held_.capacity() < kHeldMax) held_.reserve(kHeldMax);
  held_.insert(held_.end(), data, data + size);
  offset_ += uint32_t(size);
  return true;
}

bool FileOutput::Seek(uint32_t offset) {
  if (error_) return false;
  if (offset >= held_at_ && offset - held_at_ <= held_.size()) {
    offset_ = offset;
    return true;
  }
  if (!Flush()) return false;
  if (!tk::win32::SeekFile(file_, offset)) return Fail(zipformat::kZipErrSeek);
  offset_ = held_at_ = offset;
  return true;
}

bool FileOutput::Truncate() {
  if (error_) return false;
  // Held bytes behind the write position are dropped, so Flush writes none of them and leaves the
  // file standing at offset_, where SetEndOfFile cuts.
  held_.resize(offset_ - held_at_);
  if (!Flush()) return false;
  return SetEndOfFile(file_) != 0 || Fail(zipformat::kZipErrWrite);
}

int FileOutput::CopyFrom(HANDLE from, uint32_t count) {
  if (!Flush()) return error_;
  int code = CopyFileBytes(from, file_, count);
  uint64_t now = 0;
  if (!tk::win32::FilePosition(file_, &now)) Fail(zipformat::kZipErrSeek);
  // After a failed copy the file's position says nothing of what was written.
  if (code) Fail(code);
  if (error_) return error_;
  // The position is taken from the file, not worked out from count, as the copy may stop early at
  // the end of the input.
  offset_ = held_at_ = uint32_t(now);
  return 0;
}

int32_t FileInput::Read(uint8_t* buf, uint32_t size) {
  DWORD got = 0;
  if (!ReadFile(file_, buf, size, &got, nullptr)) return -1;
  PumpMessages();
  return int32_t(got);
}

int CopyFileBytes(HANDLE from, HANDLE to, uint32_t count) {
  std::vector<uint8_t> buf(8192);
  const bool to_end = count == 0xFFFFFFFFu;
  while (to_end || count) {
    DWORD want = (!to_end && count < buf.size()) ? count : DWORD(buf.size());
    DWORD got = 0;
    if (!ReadFile(from, buf.data(), want, &got, nullptr)) return zipformat::kZipErrSeek;
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(to, buf.data(), got, &put, nullptr) || put != got) return zipformat::kZipErrWrite;
    if (!to_end) count -= got;
    PumpMessages();
  }
  return zipformat::kZipOk;
}

std::string MakeTempFileIn(const std::string& folder) {
  char name[MAX_PATH + 1] = {0};
  // The 0 makes the system choose a number that gives an unused name and create the file, so the
  // name is taken at once.
  if (!GetTempFileNameA(folder.c_str(), "tk5", 0, name)) return "";
  return name;
}

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return ".\\";
  std::string folder = path.substr(0, cut + 1);
  // "C:a.zip" gives "C:.\", the current folder on that drive, where "C:\" would be its root.
  if (folder.back() == ':') folder += ".\\";
  return folder;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 2] = {0};
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // When the buffer is too small the call gives the size it needs, so n >= sizeof full means full
  // holds no path.
  if (n == 0 || n >= sizeof full) return path;
  return full;
}

bool IdentityOf(const std::string& path, FileIdentity* id) {
  // No access asked: only the file's information is read, and others may have it open.
  HANDLE f = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(f, &info) != 0;
  CloseHandle(f);
  if (!ok) return false;
  id->volume = info.dwVolumeSerialNumber;
  id->index_high = info.nFileIndexHigh;
  id->index_low = info.nFileIndexLow;
  return true;
}

}  // namespace tk::zip
