// zip_reader.cpp -- buffered archive input, the end-record search, and the header and field reads.
#include "engines/unzip/zipdir/zip_reader.h"

#include <algorithm>
#include <cstring>

namespace tk::unzip {

namespace zf = tk::zipformat;

namespace {

// The block size as a signed value, so that arithmetic with file offsets stays signed.
constexpr int64_t kBlock = int64_t(kInputBlockSize);

// Reads four bytes at p, so the caller must hold them all. In the block search the last of them
// may lie in the spare bytes behind the block.
bool IsEndSignature(const uint8_t* p) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6;
}

// The name as a C string would hold it: cut at a NUL byte.
std::string CText(const uint8_t* p, size_t n) {
  const void* nul = std::memchr(p, 0, n);
  return std::string(reinterpret_cast<const char*>(p), nul ? size_t(static_cast<const uint8_t*>(nul) - p) : n);
}

}  // namespace

// The length is taken once and capped at INT64_MAX, so that each later offset comparison can be
// made in signed arithmetic.
ZipReader::ZipReader(ArchiveFile& file, const std::string& archive_path, const ZipDirOptions& options,
                     DirectorySink& sink, FieldAllocator& allocator)
    : file_(file),
      path_(archive_path),
      options_(options),
      sink_(sink),
      allocator_(allocator),
      length_(int64_t(std::min<uint64_t>(file.Length(), uint64_t(INT64_MAX)))) {
  std::memset(buf_, 0, sizeof buf_);
}

ZipReader::~ZipReader() { FreeExtra(); }

// A quiet run loses the status line channel. If nothing or only the beep is left then, nothing is
// reported. An id without a text is still reported, with an empty one.
void ZipReader::Say(int id, unsigned channels, std::initializer_list<FormatArg> args) {
  if ((channels & kToStatusLine) && options_.quiet != 0) channels &= ~unsigned(kToStatusLine);
  if (channels == 0 || channels == kBeepFirst) return;
  const char* text = DirMessageText(id);
  sink_.Report(DirMessage{id, channels, text ? FormatText(text, args) : std::string()});
}

int64_t ZipReader::Remaining() const {
  if (broken_) return 0;
  int64_t r = length_ - Tell();
  return r > 0 ? r : 0;
}

// The next block of the file behind the one held; 0 at the end of the file.
size_t ZipReader::Refill() {
  if (broken_) return 0;
  // Continues behind the bytes really received, not behind a full block, so a short read leaves no
  // gap.
  int64_t next = block_start_ + int64_t(block_len_);
  if (next >= length_) return 0;
  size_t got = file_.ReadAt(uint64_t(next), buf_, kInputBlockSize);
  if (got == 0) return 0;
  block_start_ = next;
  block_len_ = std::min(got, kInputBlockSize);
  pos_ = 0;
  return block_len_;
}

// Copies across block borders as needed. The count falls short only when the input is broken or
// Refill has nothing more.
size_t ZipReader::ReadRaw(uint8_t* dst, size_t count) {
  if (broken_) return 0;
  size_t done = 0;
  while (done < count) {
    if (pos_ == block_len_ && Refill() == 0) break;
    size_t n = std::min(count - done, block_len_ - pos_);
    std::memcpy(dst + done, buf_ + pos_, n);
    pos_ += n;
    done += n;
  }
  return done;
}

size_t ZipReader::ReadArchiveBytes(uint8_t* dst, size_t count) {
  size_t got = ReadRaw(dst, count);
  if (got == count) sink_.Pump();
  return got;
}

// The budget falls by the bytes actually read, so the caller can loop until it gets 0. With 100
// left and room for 2,048, one call reads at most 100.
size_t ZipReader::ReadMemberBytes(uint8_t* dst, size_t max, uint32_t* budget) {
  size_t n = std::min<size_t>(max, *budget);
  if (n == 0) return 0;
  size_t got = ReadRaw(dst, n);
  *budget -= uint32_t(got);
  return got;
}

int ZipReader::SeekFile(int64_t off) {
  // Each seek starts afresh, so a valid offset makes the input usable again after a failed one.
  broken_ = false;
  if (off < 0) {
    broken_ = true;
    return kRunUnexpectedEnd;
  }
  if (off >= block_start_ && off < block_start_ + int64_t(block_len_)) {
    pos_ = size_t(off - block_start_);
    return kRunOk;
  }
  // Nothing there: the input stays at the offset with an empty block, so reads give nothing.
  block_start_ = off;
  // The held range is emptied before ReadAt writes into buf_, so a failed read cannot leave the
  // old range standing for other bytes.
  block_len_ = 0;
  pos_ = 0;
  if (off >= length_) return kRunUnexpectedEnd;
  // Loads start at a multiple of the block size: with blocks of 2,048, offset 5000 loads from 4096
  // and sets pos_ to 904.
  int64_t start = off - off % kBlock;
  size_t got = file_.ReadAt(uint64_t(start), buf_, kInputBlockSize);
  got = std::min(got, kInputBlockSize);
  if (int64_t(got) <= off - start) return kRunUnexpectedEnd;
  block_start_ = start;
  block_len_ = got;
  pos_ = size_t(off - start);
  return kRunOk;
}

// Turns an offset recorded in the archive into a file offset: 100 behind a 500-byte program
// becomes 600. When bytes are missing, extra_bytes_ is negative and the sum can fall below zero.
int ZipReader::SeekZipFile(int64_t archive_offset) {
  int64_t off = archive_offset + extra_bytes_;
  if (off < 0) {
    Say(kMsgSeekFailed, kToLog | kToBox);
    // Reads give nothing until the next SeekFile, so a caller that ignores the result does not
    // read from the old position.
    broken_ = true;
    return kRunBadArchive;
  }
  return SeekFile(off);
}

int ZipReader::SkipBytes(uint32_t count) {
  if (Remaining() < int64_t(count)) {
    SeekFile(length_);
    return kRunUnexpectedEnd;
  }
  // A skip that ends exactly at the end of the file counts as success, though SeekFile reports the
  // end there; its result is therefore not passed on.
  SeekFile(Tell() + count);
  return kRunOk;
}

// Searches backwards, so the last fitting signature in the file wins. On 0 the input stands at
// that signature, where ReadEndOfCentralDir expects it; 1 means not found and already reported.
int ZipReader::FindEndOfCentralDir() {
  const int64_t len = length_;
  const auto not_found = [this] {
    Say(kMsgEndSigNotFound, kToBox | kBeepFirst, {path_});
    return 1;
  };
  // A candidate counts only when its whole record lies inside the file, and no further back
  // than the longest comment allows (the aligned blocks reach a little further).
  const int64_t earliest = len - std::min<int64_t>(len, zf::kEndRecordSearchSpan);
  const auto fits = [len, earliest](int64_t at) {
    return at >= earliest && at + int64_t(zf::kEndRecordSize) <= len;
  };
  if (len < int64_t(zf::kEndRecordSize)) return not_found();

  if (len <= kBlock) {
    if (file_.ReadAt(0, buf_, size_t(len)) < size_t(len)) return not_found();
    block_start_ = 0;
    block_len_ = size_t(len);
    for (int64_t i = len - int64_t(zf::kEndRecordSize); i >= 0; --i) {
      if (IsEndSignature(buf_ + i)) {
        pos_ = size_t(i);
        return 0;
      }
    }
    return not_found();
  }

  const int64_t tail = len % kBlock;
  int64_t start = len - tail;
  bool spare_valid = false;  // buf_[kBlock..kBlock+2] hold the first bytes of the block behind
  // The end record is 22 bytes. One whose signature starts in the last three bytes of a block
  // needs at least 19 bytes behind the border. A shorter tail can hold neither a whole record nor
  // the rest of such a signature, so it is not read. With 19 to 21 bytes the loop below does not
  // run, but the tail's first bytes are still needed.
  if (tail >= 19) {
    if (file_.ReadAt(uint64_t(start), buf_, size_t(tail)) < size_t(tail)) return not_found();
    block_start_ = start;
    block_len_ = size_t(tail);
    for (int64_t i = tail - int64_t(zf::kEndRecordSize); i >= 0; --i) {
      if (IsEndSignature(buf_ + i)) {
        pos_ = size_t(i);
        return 0;
      }
    }
    // The next read fills buf_ up to kBlock. Saved behind it, these three bytes let a signature
    // that crosses the border be compared whole.
    std::memcpy(buf_ + kBlock, buf_, 3);
    spare_valid = true;
  }
  const int64_t span = std::min<int64_t>(len, zf::kEndRecordSearchSpan);
  // Rounded up to whole blocks. For a file of 5,000 bytes and blocks of 2,048 the tail is 904, and
  // the 4,096 bytes in front of it make 2 blocks. Since the span is at most the file length, start
  // does not go below zero.
  int64_t blocks = (span - tail + kBlock - 1) / kBlock;
  for (; blocks > 0; --blocks) {
    start -= kBlock;
    if (file_.ReadAt(uint64_t(start), buf_, kInputBlockSize) < kInputBlockSize) return not_found();
    block_start_ = start;
    block_len_ = kInputBlockSize;
    for (int64_t i = kBlock - 1; i >= 0; --i) {
      if (!fits(start + i)) continue;
      if (i > kBlock - 4 && !spare_valid) continue;
      if (IsEndSignature(buf_ + i)) {
        // block_len_ leaves out the spare bytes, so reading the record runs on into the following
        // block through Refill.
        pos_ = size_t(i);
        return 0;
      }
    }
    std::memcpy(buf_ + kBlock, buf_, 3);
    spare_valid = true;
  }
  return not_found();
}

// Must come right after a successful FindEndOfCentralDir, because the current position is taken as
// the record's offset and kept for EndRecordIsZip64. The archive comment is read only for a
// comment-only run; if it is cut short, the result is just a warning.
int ZipReader::ReadEndOfCentralDir() {
  end_offset_ = Tell();
  uint8_t rec[zf::kEndRecordSize];
  if (ReadArchiveBytes(rec, sizeof rec) < sizeof rec) return kRunUnexpectedEnd;
  zf::ParseEndOfCentralDir(rec, sizeof rec, &end_);
  central_dir_offset_ = end_.central_dir_offset;
  if (end_.comment_length != 0 && options_.comment_only) {
    if (ReadHeaderField(end_.comment_length, FieldKind::kArchiveComment) != kRunOk) {
      Say(kMsgCommentTruncated, kToLog);
      return kRunWarning;
    }
  }
  return kRunOk;
}

// Looks at the bytes directly in front of the end record, where a ZIP64 locator stands, or at
// fewer when the record lies close to the start. This moves the input, so the caller has to seek
// before it reads the directory.
bool ZipReader::EndRecordIsZip64() {
  const int64_t n = std::min<int64_t>(end_offset_, int64_t(zf::kZip64LocatorSize));
  uint8_t before[zf::kZip64LocatorSize];
  if (n <= 0 || SeekFile(end_offset_ - n) != kRunOk) return false;
  const size_t got = ReadArchiveBytes(before, size_t(n));
  return zf::IsZip64Archive(before, got);
}

int ZipReader::ReadCentralFileHeader(zf::CentralFileHeader* out) {
  uint8_t rec[zf::kCentralHeaderSize];
  // ReadNextCentralEntry has already consumed the signature. It is put back here so that the
  // parser gets a complete header.
  zf::StoreLeUInt32(rec, zf::kCentralHeaderSignature);
  const size_t body = sizeof rec - zf::kSignatureSize;
  if (ReadArchiveBytes(rec + zf::kSignatureSize, body) < body) return kRunUnexpectedEnd;
  zf::ParseCentralFileHeader(rec, sizeof rec, out);
  return kRunOk;
}

int ZipReader::ReadLocalFileHeader(const zf::CentralFileHeader& central, LocalEntry* out) {
  uint8_t rec[zf::kLocalHeaderSize];
  zf::StoreLeUInt32(rec, zf::kLocalHeaderSignature);
  const size_t body = sizeof rec - zf::kSignatureSize;
  if (ReadArchiveBytes(rec + zf::kSignatureSize, body) < body) return kRunUnexpectedEnd;
  zf::ParseLocalFileHeader(rec, sizeof rec, &out->header);
  out->sizes_from_central = (out->header.flags & zf::kFlagDataDescriptor) != 0;
  if (out->sizes_from_central) {
    // The local fields are zero when the writer could not seek back; the descriptor behind the
    // data is never read, the central header has the same values. The uncompressed size is
    // needed too, or the decoders that stop by it would give an empty member.
    out->header.crc32 = central.crc32;
    out->header.compressed_size = central.compressed_size;
    out->header.uncompressed_size = central.uncompressed_size;
  }
  // Set after the replacement above, so it holds the central value whenever the local one was not
  // used.
  out->compressed_size = out->header.compressed_size;
  return kRunOk;
}

// Clears pointer and length together, so a second call does nothing.
void ZipReader::FreeExtra() {
  if (extra_) allocator_.Free(extra_);
  extra_ = nullptr;
  extra_length_ = 0;
}

int ZipReader::ReadHeaderField(uint32_t length, FieldKind kind) {
  // The old value goes before the length is tested, so a member with an empty field does not
  // inherit the name or extra field of the one before.
  if (kind == FieldKind::kName) name_.clear();
  if (kind == FieldKind::kExtraField) FreeExtra();
  if (length == 0) return kRunOk;

  switch (kind) {
    case FieldKind::kSkip:
      return SkipBytes(length);

    case FieldKind::kArchiveComment: {
      uint8_t piece[kInputBlockSize];
      uint32_t left = length;
      while (left > 0) {
        // The comment reaches the sink in pieces of at most one block, without carriage returns. A
        // quiet run still reads it to the end, so a truncated one is noticed.
        size_t want = std::min<size_t>(left, sizeof piece);
        size_t got = ReadArchiveBytes(piece, want);
        if (got == 0) return kRunUnexpectedEnd;
        std::string text;
        text.reserve(got);
        for (size_t i = 0; i < got; ++i)
          if (piece[i] != '\r') text += char(piece[i]);
        if (options_.quiet == 0) sink_.ShowComment(text);
        left -= uint32_t(got);
      }
      return kRunOk;
    }

    case FieldKind::kName: {
      uint8_t nb[kMaxNameLength];
      const bool too_long = length > kMaxNameLength;
      if (too_long) Say(kMsgNameTooLong, kToStatusLine);
      size_t want = too_long ? kMaxNameLength : length;
      size_t got = ReadArchiveBytes(nb, want);
      // Kept even when the read fell short, so that the caller's message can show what there was
      // of the name.
      name_ = CText(nb, got);
      if (got < want) return kRunUnexpectedEnd;
      if (too_long) {
        // The rest of the name must be passed over, or the extra field would be read from inside
        // it.
        if (SkipBytes(length - uint32_t(kMaxNameLength)) != kRunOk) return kRunUnexpectedEnd;
        return kRunWarning;
      }
      return kRunOk;
    }

    case FieldKind::kExtraField: {
      // The block is sized by the field, so it is asked for only when the file can fill it.
      if (Remaining() < int64_t(length)) {
        SkipBytes(length);
        return kRunUnexpectedEnd;
      }
      void* block = allocator_.Allocate(length);
      if (!block) {
        Say(kMsgExtraTooLong, kToStatusLine, {length});
        // Lack of memory costs only the extra field: the input moves past it, extra_ stays null
        // and the run goes on.
        return SkipBytes(length);
      }
      extra_ = static_cast<uint8_t*>(block);
      if (ReadArchiveBytes(extra_, length) < length) {
        FreeExtra();
        return kRunUnexpectedEnd;
      }
      // Set only after a complete read, so a nonzero length means the block is filled.
      extra_length_ = length;
      return kRunOk;
    }
  }
  return kRunOk;
}

// Reads one entry in its stored order: signature, fixed header, name, extra field, comment. On
// success the input stands at the next entry, which WalkCentralDirectory notes before its visitor
// moves away.
int ZipReader::ReadNextCentralEntry(CentralEntry* e) {
  e->header_offset = Tell();
  uint8_t sig[zf::kSignatureSize];
  size_t got = ReadArchiveBytes(sig, sizeof sig);
  if (got < 1) return kRunUnexpectedEnd;
  if (!zf::HasSignature(sig, got, zf::kCentralHeaderSignature)) {
    Say(kMsgCentralNotFound, kToLog);
    return kRunBadArchive;
  }
  int r = ReadCentralFileHeader(&e->header);
  if (r != kRunOk) return r;
  e->host = std::min<uint8_t>(zf::HostOf(e->header.version_made_by), zf::kHostLimit);

  int worst = kRunOk;
  r = ReadHeaderField(e->header.name_length, FieldKind::kName);
  e->name = name_;
  // Only a truncated name can leave a warning here; it is returned at the end while the entry
  // remains usable.
  worst = std::max(worst, r);
  if (r > kRunWarning) {
    Say(kMsgBadFilenameLength, kToBox, {name_, "central"});
    return r;
  }
  r = ReadHeaderField(e->header.extra_length, FieldKind::kExtraField);
  if (r > kRunWarning) {
    Say(kMsgBadExtraLength, kToBox, {name_, "central"});
    return r;
  }
  // The comment is skipped, but its offset is kept so it can be found again later.
  e->comment_offset = Tell();
  r = ReadHeaderField(e->header.comment_length, FieldKind::kSkip);
  if (r > kRunWarning) {
    Say(kMsgBadCommentLength, kToBox, {name_});
    return r;
  }
  return worst;
}

// Goes to the member's local header and reads up to its data. The local name and extra field
// replace those of the central entry in the reader, so whatever is needed from the central ones
// has to be taken before this call.
int ZipReader::OpenLocalEntry(const zf::CentralFileHeader& central, unsigned filnum, LocalEntry* out) {
  const int64_t off = int64_t(central.local_header_offset) + extra_bytes_;
  if (off < 0) {
    Say(kMsgSeekFailed, kToLog);
    return kRunBadArchive;
  }
  if (SeekFile(off) != kRunOk) {
    Say(kMsgBadZipfileOffset, kToLog, {filnum, "lseek"});
    return kRunBadArchive;
  }
  uint8_t sig[zf::kSignatureSize];
  size_t got = ReadArchiveBytes(sig, sizeof sig);
  if (got < 1) {
    Say(kMsgBadZipfileOffset, kToLog, {filnum, "EOF"});
    return kRunBadArchive;
  }
  if (!zf::HasSignature(sig, got, zf::kLocalHeaderSignature)) {
    Say(kMsgBadZipfileOffset, kToLog, {filnum, "can't find local header sig"});
    return kRunBadArchive;
  }
  int r = ReadLocalFileHeader(central, out);
  if (r != kRunOk) {
    Say(kMsgBadLocalHeader, kToLog, {filnum});
    return r;
  }
  int worst = kRunOk;
  r = ReadHeaderField(out->header.name_length, FieldKind::kName);
  out->name = name_;
  worst = std::max(worst, r);
  if (r > kRunWarning) {
    Say(kMsgBadFilenameLength, kToLog, {name_, "local"});
    return r;
  }
  r = ReadHeaderField(out->header.extra_length, FieldKind::kExtraField);
  if (r > kRunWarning) {
    Say(kMsgBadExtraLength, kToLog, {name_, "local"});
    return r;
  }
  out->data_offset = Tell();
  int64_t held = std::max<int64_t>(0, length_ - out->data_offset);
  // What the file can really supply: with a compressed size of 1,000 and 600 bytes left, available
  // is 600.
  out->available = uint32_t(std::min<int64_t>(held, out->compressed_size));
  return worst;
}

// Expects the input right behind the last central entry, where the end record should follow.
// Anything else there is logged and counts only as a warning, since the entries have been read by
// then.
int ZipReader::CheckDirectoryEnd() {
  uint8_t sig[zf::kSignatureSize];
  size_t got = ReadArchiveBytes(sig, sizeof sig);
  if (zf::HasSignature(sig, got, zf::kEndRecordSignature)) return kRunOk;
  Say(kMsgCentralSigNotFound, kToLog);
  return kRunWarning;
}

}  // namespace tk::unzip
