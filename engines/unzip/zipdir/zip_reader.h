// zip_reader.h -- the unzip engine's reading of a ZIP archive: buffered input, end record, headers and fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engines/common/zipformat/zip_records.h"
#include "engines/unzip/zipdir/archive_file.h"
#include "engines/unzip/zipdir/dir_messages.h"

namespace tk::unzip {

// Results of a run over an archive; several problems give the largest.
enum RunResult : int {
  kRunOk = 0,
  kRunWarning = 1,
  kRunError = 2,
  kRunBadArchive = 3,
  kRunNoMemory = 5,          // a decoder ran out of memory
  kRunCannotOpen = 9,
  kRunMultiDisk = 11,        // also the result of a listing run (-v)
  kRunDiskFull = 50,
  kRunUnexpectedEnd = 51,    // the archive ended inside a record or field
};

// The options of the run that directory reading looks at.
struct ZipDirOptions {
  int list_level = 0;    // -v: stop after the directory checks with kRunMultiDisk
  int comment_only = 0;  // -z: show the archive comment and stop
  int quiet = 0;         // non-zero: nothing goes to the status line
};

// Everything the reader says, in the order it says it.
class DirectorySink {
 public:
  virtual ~DirectorySink() = default;
  virtual void Report(const DirMessage& message) = 0;
  // One piece (at most 2,048 bytes, carriage returns removed) of the archive comment, for the
  // status line; each piece replaces the one before. A NUL byte ends what a text control shows.
  virtual void ShowComment(const std::string& piece) = 0;
  // Called after each complete buffered read, so the engine's windows stay painted.
  virtual void Pump() {}
};

constexpr size_t kInputBlockSize = 2048;
constexpr size_t kMaxNameLength = 259;  // longer names are cut, with a warning

enum class FieldKind { kSkip = 0, kArchiveComment = 1, kName = 2, kExtraField = 3 };

// One central header as the directory walk reads it.
struct CentralEntry {
  zipformat::CentralFileHeader header;
  std::string name;            // at most kMaxNameLength bytes, cut at a NUL byte
  uint8_t host = 0;            // host byte of "version made by", at most zipformat::kHostLimit
  int64_t header_offset = 0;   // file offset of its signature
  int64_t comment_offset = 0;  // file offset of its comment (header.comment_length bytes)
};

// One local header, ready for the member's data.
struct LocalEntry {
  // With flag bit 3 (data descriptor) the CRC-32 and both sizes are the central header's.
  zipformat::LocalFileHeader header;
  bool sizes_from_central = false;
  std::string name;            // as CentralEntry::name
  int64_t data_offset = 0;     // file offset of the first compressed byte
  uint32_t compressed_size = 0;
  uint32_t available = 0;      // how many of those bytes the file holds (fewer when it is cut short)
};

// The reading state of one archive. File offsets are 64-bit and never wrap; archive offsets
// are the 32-bit values recorded in the archive, which extra_bytes() moves to file offsets.
// Every read is bounded by the file's length, and the only allocation is the extra-field
// block, at most 65,535 bytes and never more than the file still holds.
class ZipReader {
 public:
  ZipReader(ArchiveFile& file, const std::string& archive_path, const ZipDirOptions& options,
            DirectorySink& sink, FieldAllocator& allocator = DefaultFieldAllocator());
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Searches the last 65,557 bytes backward for the last end signature whose 22-byte record
  // fits in the file. 0: the input is on the signature. 1: not found, after the beeping box
  // kMsgEndSigNotFound.
  int FindEndOfCentralDir();
  // Reads the 22-byte end record at the input. With comment_only and a comment, the comment
  // goes to ShowComment (unless quiet). 0; 1 when the comment runs past the end of the file
  // (after logging kMsgCommentTruncated); 51 when the record is cut short.
  int ReadEndOfCentralDir();
  // After ReadEndOfCentralDir: true when a ZIP64 locator stands right before the end record.
  // Moves the input.
  bool EndRecordIsZip64();

  // The 42 bytes after a central header's signature; 0, or 51 when cut short.
  int ReadCentralFileHeader(zipformat::CentralFileHeader* out);
  // The 26 bytes after a local header's signature, completed from the member's central header
  // when flag bit 3 defers the CRC and sizes; 0, or 51 when cut short.
  int ReadLocalFileHeader(const zipformat::CentralFileHeader& central, LocalEntry* out);
  // Reads or skips one variable field at the input:
  //   kSkip: 0, or 51 when the field runs past the end of the file;
  //   kArchiveComment: to ShowComment in pieces; 0, or 51 when the file ends first;
  //   kName: into name(); 0, 1 when longer than 259 bytes (cut, warning in the status line),
  //          51 when it runs past the end;
  //   kExtraField: replaces extra_field(); 0 (also when no block could be had: the status
  //          line warns and the field is skipped), or 51 when it runs past the end.
  // A length of 0 gives 0 (and an empty name or extra field).
  int ReadHeaderField(uint32_t length, FieldKind kind);

  // ExtractOrTestFiles' reading of one central header with its fields, at the input.
  // 0 or 1 (a cut name): read. 3 (kMsgCentralNotFound logged), 51, or a field's result
  // above 1 (kMsgBadFilenameLength, kMsgBadExtraLength or kMsgBadCommentLength in a box):
  // the directory walk must stop.
  int ReadNextCentralEntry(CentralEntry* out);
  // Positions the input on a member's local header and reads it with its name and extra
  // field; filnum numbers the member in messages. 0 or 1: the input is on the member's data.
  // 3 or 51: the member cannot be processed (kMsgSeekFailed, kMsgBadZipfileOffset,
  // kMsgBadLocalHeader, kMsgBadFilenameLength or kMsgBadExtraLength logged).
  int OpenLocalEntry(const zipformat::CentralFileHeader& central, unsigned filnum, LocalEntry* out);
  // After the last central header: 0 when the end signature follows, else 1 with
  // kMsgCentralSigNotFound logged.
  int CheckDirectoryEnd();

  // Up to max of the member's compressed bytes from the input; *budget counts what the member
  // still has and goes down by what is returned. 0 at the end of the budget or the file.
  size_t ReadMemberBytes(uint8_t* dst, size_t max, uint32_t* budget);

  // Buffered reading. ReadArchiveBytes returns how many bytes came (fewer only at the end).
  size_t ReadArchiveBytes(uint8_t* dst, size_t count);
  // Positions the input at an archive offset plus extra_bytes(). 0; 3 when that is negative
  // (kMsgSeekFailed logged and boxed; reads give nothing until the next seek); 51 when the
  // offset is at or past the end of the file.
  int SeekZipFile(int64_t archive_offset);
  // Positions the input at a file offset; 0, or 51 at or past the end (or below 0).
  int SeekFile(int64_t file_offset);
  int64_t Tell() const { return block_start_ + int64_t(pos_); }

  const zipformat::EndOfCentralDir& end_record() const { return end_; }
  int64_t end_record_offset() const { return end_offset_; }
  int64_t extra_bytes() const { return extra_bytes_; }
  void set_extra_bytes(int64_t v) { extra_bytes_ = v; }
  // The central directory's archive offset: the end record's, or as the run corrected it.
  int64_t central_dir_offset() const { return central_dir_offset_; }
  void set_central_dir_offset(int64_t v) { central_dir_offset_ = v; }

  const std::string& name() const { return name_; }
  const uint8_t* extra_field() const { return extra_; }
  size_t extra_field_length() const { return extra_length_; }
  int64_t length() const { return length_; }
  const std::string& archive_path() const { return path_; }
  const ZipDirOptions& options() const { return options_; }

  // Formats a message of the table and hands it to the sink; status-line messages are
  // dropped while quiet is set.
  void Say(int id, unsigned channels, std::initializer_list<FormatArg> args = {});

 private:
  size_t Refill();
  size_t ReadRaw(uint8_t* dst, size_t count);
  int SkipBytes(uint32_t count);
  void FreeExtra();
  int64_t Remaining() const;

  ArchiveFile& file_;
  std::string path_;
  ZipDirOptions options_;
  DirectorySink& sink_;
  FieldAllocator& allocator_;
  int64_t length_;

  // inbuf: one block of archive data and spare bytes for the end-record search.
  uint8_t buf_[kInputBlockSize + 8];
  int64_t block_start_ = 0;  // file offset of buf_[0]
  size_t block_len_ = 0;     // valid bytes in buf_
  size_t pos_ = 0;           // next byte; incnt is block_len_ - pos_
  bool broken_ = false;      // after a failed seek, until the next one

  zipformat::EndOfCentralDir end_;
  int64_t end_offset_ = 0;
  int64_t extra_bytes_ = 0;
  int64_t central_dir_offset_ = 0;

  std::string name_;
  uint8_t* extra_ = nullptr;
  size_t extra_length_ = 0;
};

// The walk over the central directory from the input on: end_record().entries_total central
// headers, each read with ReadNextCentralEntry and handed to visit (when given) with its number
// from 0; after each visit the input returns to the next central header. A read that must stop
// ends the walk; so does a visit result of kRunDiskFull. After the whole directory,
// CheckDirectoryEnd. Returns the worst result of the reads, the visits and the end check.
using CentralVisitor = std::function<int(ZipReader& reader, const CentralEntry& entry, unsigned filnum)>;
int WalkCentralDirectory(ZipReader& reader, const CentralVisitor& visit);

// The hand-over to member extraction (ExtractOrTestFiles): called with the input on the
// central directory; returns the members' worst result.
using MemberHandOver = std::function<int(ZipReader& reader)>;

// The hand-over used when the engine passes none: it walks the directory, opens every local
// header (so a damaged directory gives its messages), logs kMsgNoExtraction, and returns at
// least kRunError: a run that extracted nothing never reports success.
int DefaultMemberHandOver(ZipReader& reader);

// What the Win32 engine's ProcessZipFile gives this core:
//   - ArchiveFile over the handle it opened (deny-none) after changing to the extraction
//     directory, Length() the archive length of the call; null when the open failed;
//   - DirectorySink: kToLog to the error log, kToBox to a box (owner window, "DIVUROD",
//     warning icon; MessageBeep first with kBeepFirst), kToStatusLine and ShowComment to the
//     status line, Pump to the message pump; the ids are its string-table ids;
//   - FieldAllocator over its tracked global blocks;
//   - the hand-over, ExtractOrTestFiles, which reads on with this reader.
// It closes the archive when this returns.
//
// ProcessZipFile from the opened archive on: finds and reads the end record, refuses a ZIP64
// archive (kMsgZip64Archive logged and boxed, kRunBadArchive), checks disks, leading bytes and
// the central directory's place, and hands the members over (or, with list_level, stops with
// kRunMultiDisk). file is null when the archive could not be opened:
// then kMsgCantOpenFile is logged and the result is kRunCannotOpen. The engine changes to the
// extraction directory and opens the archive before, and closes it after; messages go to sink
// as they come. Returns the run's result (RunResult values).
int ProcessZipFileCore(ArchiveFile* file, const std::string& archive_path, const ZipDirOptions& options,
                       DirectorySink& sink, const MemberHandOver& hand_over = {},
                       FieldAllocator& allocator = DefaultFieldAllocator());

}  // namespace tk::unzip
