// archive_io.cpp -- the existing archive's reader with its checks and warnings, and the
// central directory writers.
#include "engines/zip/archive/archive_io.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engines/common/zipformat/zip_errors.h"
#include "engines/common/zipformat/zip_records.h"
#include "shared/wildcard.h"

namespace tk::zip {

using namespace zipformat;

// Returns fewer bytes than asked near the end and 0 at the end, which the archive reader relies on
// to tell a short file from a full read. The subtraction needs pos_ never to exceed the data size;
// Seek and the clamp on n keep it so.
int32_t MemorySource::Read(uint8_t* buf, uint32_t size) {
  uint64_t left = bytes_.size() - pos_;
  uint32_t n = left < size ? uint32_t(left) : size;
  // An empty vector may have a null data(), so memcpy is not called for zero bytes.
  if (n) std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  return int32_t(n);
}

// The position just behind the last byte is accepted, and the next Read there gives 0. A refused
// position leaves the old one in place.
bool MemorySource::Seek(uint64_t position) {
  if (position > bytes_.size()) return false;
  pos_ = position;
  return true;
}

namespace {

// Reads an archive front to back in one pass: leading bytes, local headers with their data
// skipped, central headers, end record. Each signature is read before the record it belongs to, so
// its value picks the next step and the record's own read starts 4 bytes in. The central headers
// are checked against the entries built from the local ones, and the caller's list is filled only
// when everything has passed. The source, list, info and warning log are borrowed and must outlive
// the object.
class Reader {
 public:
  Reader(ArchiveSource& src, ZipEntryList* list, ZipArchiveInfo* info, const WarningLog& warn)
      : src_(src), list_(list), info_(info), warn_(warn) {}

  int Run(const std::string& stored_name) {
    uint32_t sig = 0;
    int code = FindFirstSignature(&sig);
    if (code) return code;
    // The search stops 4 bytes past the start of a signature it found, so a first header at offset
    // 100 gives Tell() 104 and a length of 100. With no signature, the whole length read counts as
    // preamble, and the run later fails at the end signature check.
    info_->preamble_length = uint32_t(src_.Tell() >= 4 && IsStartSignature(sig) ? src_.Tell() - 4 : src_.Tell());
    // The leading bytes are kept only under a name that matches; otherwise just their length is
    // recorded. The position must return to right behind the signature, because the header loop
    // reads on from there.
    if (MatchWildcard(stored_name.c_str(), "*.EXE") && info_->preamble_length) {
      uint64_t back = src_.Tell();
      info_->preamble.resize(info_->preamble_length);
      if (!src_.Seek(0) || !ReadAll(info_->preamble.data(), info_->preamble_length) || !src_.Seek(back))
        return kZipErrSeek;
    }
    // Counts from the start of the file, preamble included, and is what the recorded local header
    // offsets and directory start are checked against.
    uint64_t offset = info_->preamble_length;
    std::vector<ZipEntry> entries;

    // Local headers.
    while (sig == kLocalHeaderSignature) {
      uint8_t h[kLocalHeaderSize];
      // The signature is already consumed, so it is put back in front of the 26 bytes still to be
      // read and the parser sees a whole header.
      StoreLeUInt32(h, sig);
      if (!ReadAll(h + 4, kLocalHeaderSize - 4)) return kZipErrEndOfFile;
      LocalFileHeader lh;
      ParseLocalFileHeader(h, sizeof h, &lh);
      ZipEntry e;
      // The local header has no "made by" field; this value stands in until the central header
      // supplies the real one.
      e.version_needed = e.version_made_by = lh.version_needed;
      e.flags = e.local_flags = lh.flags;
      e.method = lh.method;
      e.time = PackDosDateTime(lh.date, lh.time);
      e.crc = lh.crc32;
      e.compressed_size = lh.compressed_size;
      e.uncompressed_size = lh.uncompressed_size;
      if (lh.name_length == 0) {
        warn_("zero-length name for entry #", std::to_string(entries.size() + 1));
        return kZipErrBadHeader;
      }
      e.entry_name.resize(lh.name_length);
      e.local_extra.resize(lh.extra_length);
      if (!ReadAll(reinterpret_cast<uint8_t*>(&e.entry_name[0]), lh.name_length) ||
          (lh.extra_length && !ReadAll(e.local_extra.data(), lh.extra_length)))
        return kZipErrSeek;
      const uint64_t data_start = src_.Tell();
      // A skip past the end would leave a truncated member for the copy to find.
      if (data_start + lh.compressed_size > src_.Size() || !src_.Seek(data_start + lh.compressed_size))
        return kZipErrSeek;
      // The stored name keeps its forward slashes for comparison with the central header; only
      // this copy gets backslashes.
      e.disk_name = e.entry_name;
      for (char& c : e.disk_name)
        if (c == '/') c = '\\';
      e.local_header_offset = uint32_t(offset);
      offset += LocalRecordLength(lh) + uint64_t(lh.compressed_size);

      // ReadDescriptor replaces the entry's CRC and sizes, so the offset is rebuilt from e and not
      // from lh. With data at 50 and 100 compressed bytes, the next header is expected at 50 + 100
      // + 16 = 166.
      if (lh.flags & kFlagDataDescriptor) {
        if (int c = ReadDescriptor(&e, lh, data_start)) return c;
        // The descriptor's size counts too when the header had none: the next entry's offset
        // lies behind the data the search found.
        offset = data_start + e.compressed_size + kDataDescriptorSize;
      }
      entries.push_back(std::move(e));
      if (!ReadSignature(&sig)) return kZipErrEndOfFile;
    }

    // Central headers.
    const uint64_t central_start = offset;
    // Sums the lengths of the central records as read, for the check against the size in the end
    // record.
    uint64_t central_bytes = 0;
    size_t next = 0;
    while (sig == kCentralHeaderSignature) {
      // Central headers are paired with local ones by position, so a directory in another order
      // than the members is refused by the checks below.
      if (next >= entries.size()) {
        warn_("extraneous central header signature", "");
        return kZipErrBadHeader;
      }
      ZipEntry& e = entries[next++];
      uint8_t h[kCentralHeaderSize];
      StoreLeUInt32(h, sig);
      if (!ReadAll(h + 4, kCentralHeaderSize - 4)) return kZipErrEndOfFile;
      CentralFileHeader ch;
      ParseCentralFileHeader(h, sizeof h, &ch);
      // Must come before the assignments below: e still holds the local header's values here, and
      // afterwards the comparison would be pointless.
      if (int c = CompareWithLocal(e, h)) return c;
      e.version_made_by = ch.version_made_by;
      e.version_needed = ch.version_needed;
      // Only the masked flag bits were compared, so this can differ from local_flags, which keeps
      // the local header's value.
      e.flags = ch.flags;
      e.method = ch.method;
      e.time = PackDosDateTime(ch.date, ch.time);
      e.crc = ch.crc32;
      e.compressed_size = ch.compressed_size;
      e.uncompressed_size = ch.uncompressed_size;
      e.disk_number = ch.disk_number_start;
      e.internal_attributes = ch.internal_attributes;
      e.external_attributes = ch.external_attributes;
      // Offsets must count from the start of the file. Behind a 1,000-byte preamble the first
      // member has to record 1000; an archive that records 0 there is refused.
      if (ch.local_header_offset != e.local_header_offset) {
        warn_("local offset in central header incorrect for ", e.entry_name);
        return kZipErrBadHeader;
      }
      std::string name(ch.name_length, '\0');
      if (ch.name_length && !ReadAll(reinterpret_cast<uint8_t*>(&name[0]), ch.name_length)) return kZipErrEndOfFile;
      if (name != e.entry_name) {
        warn_("names in local and central differ for ", e.entry_name);
        return kZipErrBadHeader;
      }
      e.central_extra.resize(ch.extra_length);
      if (ch.extra_length && !ReadAll(e.central_extra.data(), ch.extra_length)) return kZipErrEndOfFile;
      e.comment.resize(ch.comment_length);
      if (ch.comment_length && !ReadAll(reinterpret_cast<uint8_t*>(&e.comment[0]), ch.comment_length))
        return kZipErrEndOfFile;
      central_bytes += CentralRecordLength(ch);
      if (!ReadSignature(&sig)) return kZipErrEndOfFile;
    }
    // ZIP64's end record: the classic one behind it need not hold this directory's count,
    // size or offset, and a rewrite could not keep both.
    if (next == entries.size() && sig == kZip64EndRecordSignature) {
      warn_("ZIP64 archive not supported (its directory is in ZIP64 records): ", stored_name);
      return kZipErrBadHeader;
    }
    // Also reached when no signature was found at all (sig is 0) or when the directory has fewer
    // headers than there are members. An empty archive, which starts with its end record, passes
    // with zero entries.
    if (next != entries.size() || sig != kEndRecordSignature) {
      warn_("missing end signature--probably not a zip file", "");
      return kZipErrBadHeader;
    }

    // End record.
    uint8_t h[kEndRecordSize];
    StoreLeUInt32(h, sig);
    if (!ReadAll(h + 4, kEndRecordSize - 4)) return kZipErrEndOfFile;
    EndOfCentralDir end;
    ParseEndOfCentralDir(h, sizeof h, &end);
    if (end.this_disk || end.central_dir_disk || end.entries_this_disk != end.entries_total)
      warn_("multiple disk information ignored", "");
    // The recorded count has 16 bits while entries.size() does not wrap, so an archive with more
    // than 65,535 members fails here.
    if (end.entries_this_disk != entries.size()) {
      warn_("count in end of central directory incorrect", "");
      return kZipErrBadHeader;
    }
    // A wrong size is only a warning, unlike a wrong count or start, which end the read.
    if (end.central_dir_size != central_bytes) warn_("central directory size is incorrect", "");
    if (end.central_dir_offset != central_start) {
      warn_("central directory start is incorrect", "");
      return kZipErrBadHeader;
    }
    info_->central_dir_start = end.central_dir_offset;
    info_->has_central_dir = true;
    info_->comment.resize(end.comment_length);
    if (end.comment_length && !ReadAll(reinterpret_cast<uint8_t*>(&info_->comment[0]), end.comment_length))
      return kZipErrEndOfFile;
    // One byte is enough to learn whether anything follows the comment; what follows is not read.
    uint8_t extra;
    if (src_.Read(&extra, 1) == 1) warn_("garbage at end of zip file ignored", "");
    // The only place the caller's list is filled, so each earlier return leaves it empty. The info
    // fields may already be partly set by then.
    list_->Replace(std::move(entries));
    return kZipOk;
  }

 private:
  // An end record counts as a start because an archive without members has no local header.
  static bool IsStartSignature(uint32_t sig) { return sig == kLocalHeaderSignature || sig == kEndRecordSignature; }

  // A short read and a read error both give false; callers choose the error code.
  bool ReadAll(uint8_t* buf, uint32_t size) { return src_.Read(buf, size) == int32_t(size); }

  bool ReadSignature(uint32_t* sig) {
    uint8_t b[4];
    if (!ReadAll(b, 4)) return false;
    *sig = ReadLeUInt32(b);
    return true;
  }

  // A "P" followed by a local header or end record signature; the position ends behind it.
  // At the end of the file the search ends with no signature.
  int FindFirstSignature(uint32_t* sig) {
    *sig = 0;
    uint8_t b[4];
    for (;;) {
      int32_t n = src_.Read(b, 1);
      if (n < 0) return kZipErrSeek;
      if (n == 0) return kZipOk;
      if (b[0] != 0x50) continue;
      n = src_.Read(b + 1, 3);
      if (n < 0) return kZipErrSeek;
      if (n < 3) return kZipOk;
      uint32_t s = ReadLeUInt32(b);
      if (IsStartSignature(s)) {
        *sig = s;
        return kZipOk;
      }
      // Goes back to the byte after the "P", since a signature may begin within the three bytes
      // just read. For "PPK" followed by 3 and 4, the first "P" fails and the second one matches.
      if (!src_.Seek(src_.Tell() - 3)) return kZipErrSeek;
    }
  }

  // Expects the position where Run left it, behind the compressed size the local header gave. A
  // non-zero size puts the descriptor right there; a zero size leaves the position at the start of
  // the data, and the descriptor is searched for byte by byte.
  int ReadDescriptor(ZipEntry* e, const LocalFileHeader& lh, uint64_t data_start) {
    uint8_t d[kDataDescriptorSize];
    DataDescriptor desc;
    if (lh.compressed_size != 0) {
      if (!ReadAll(d, sizeof d) || !ParseDataDescriptor(d, sizeof d, &desc)) {
        warn_("extended local header not found for ", e->entry_name);
        return kZipErrBadHeader;
      }
    } else {
      bool found = false;
      for (;;) {
        int32_t n = src_.Read(d, 1);
        if (n < 0) return kZipErrSeek;
        if (n == 0) break;
        if (d[0] != 0x50) continue;
        n = src_.Read(d + 1, 15);
        if (n < 0) return kZipErrSeek;
        if (n == 15 && ParseDataDescriptor(d, sizeof d, &desc)) {
          // A descriptor is only the one whose size leads to where it stands; a stored
          // member may hold the signature's bytes itself.
          if (data_start + desc.compressed_size + kDataDescriptorSize == src_.Tell()) {
            found = true;
            break;
          }
        }
        // Steps back to the byte after the "P", also after a short read near the end. There the
        // search goes on until a one-byte read gives 0.
        if (!src_.Seek(src_.Tell() - uint64_t(n))) return kZipErrSeek;
      }
      if (!found) {
        warn_("bad extended local header for ", e->entry_name);
        return kZipErrBadHeader;
      }
    }
    // For a size known from the header, this holds only if the descriptor repeats that size. A
    // searched descriptor has already passed the same test.
    if (src_.Tell() != data_start + desc.compressed_size + kDataDescriptorSize) {
      warn_("bad extended local header for ", e->entry_name);
      return kZipErrBadHeader;
    }
    e->crc = desc.crc32;
    e->compressed_size = desc.compressed_size;
    e->uncompressed_size = desc.uncompressed_size;
    return kZipOk;
  }

  // The 24 bytes from version needed through name length, as the local header (with the
  // descriptor's values) gave them, against the central header's; flag bits 13-15 aside.
  int CompareWithLocal(const ZipEntry& e, const uint8_t* central) {
    uint8_t local[24];
    StoreLeUInt16(local + 0, e.version_needed);
    StoreLeUInt16(local + 2, uint16_t(e.local_flags & kFlagsComparedMask));
    StoreLeUInt16(local + 4, e.method);
    // The low half of the packed value is the time and the high half the date, in the order the
    // header stores them.
    StoreLeUInt16(local + 6, uint16_t(e.time));
    StoreLeUInt16(local + 8, uint16_t(e.time >> 16));
    StoreLeUInt32(local + 10, e.crc);
    StoreLeUInt32(local + 14, e.compressed_size);
    StoreLeUInt32(local + 18, e.uncompressed_size);
    StoreLeUInt16(local + 22, uint16_t(e.entry_name.size()));
    uint8_t other[24];
    // Version needed starts at byte 6 of a central header, and from there both header kinds have
    // the same layout through the name length. Extra field lengths lie outside the 24 bytes and
    // may differ.
    std::memcpy(other, central + 6, sizeof other);
    StoreLeUInt16(other + 2, uint16_t(ReadLeUInt16(other + 2) & kFlagsComparedMask));
    bool differ = false;
    for (int i = 0; i < 24; ++i) {
      if (local[i] == other[i]) continue;
      if (!differ) warn_("local and central headers differ for ", e.entry_name);
      differ = true;
      char line[64];
      // The logged offset counts within the compared bytes: offset 10 is the first CRC byte, at
      // byte 16 of the central header. Each differing byte gets its own line, after a single
      // heading with the name.
      std::snprintf(line, sizeof line, " offset %d--local = %02x, central = %02x", i, local[i], other[i]);
      warn_(line, "");
    }
    return differ ? kZipErrBadHeader : kZipOk;
  }

  ArchiveSource& src_;
  ZipEntryList* list_;
  ZipArchiveInfo* info_;
  const WarningLog& warn_;
};

// An empty piece succeeds without a call to the sink, so absent extra fields and comments cause no
// write.
bool WriteBytes(OutputSink& out, const void* data, size_t size) {
  return size == 0 || out.Write(static_cast<const uint8_t*>(data), size);
}

}  // namespace

int ReadExistingArchive(ArchiveSource& src, const std::string& stored_name, ZipEntryList* list,
                        ZipArchiveInfo* info, const WarningLog& warn) {
  // Old contents go first, so a failed read never leaves a previous archive's entries behind.
  list->Clear();
  *info = ZipArchiveInfo();
  try {
    if (!src.Seek(0)) return kZipErrSeek;
    return Reader(src, list, info, warn).Run(stored_name);
  } catch (const std::bad_alloc&) {
    list->Clear();
    return kZipErrNoMemory;
  }
}

namespace {

// disk_name is left out because the reader derives it from entry_name.
bool SameRecord(const ZipEntry& a, const ZipEntry& b) {
  return a.version_made_by == b.version_made_by && a.version_needed == b.version_needed && a.flags == b.flags &&
         a.method == b.method && a.time == b.time && a.crc == b.crc && a.compressed_size == b.compressed_size &&
         a.uncompressed_size == b.uncompressed_size && a.disk_number == b.disk_number &&
         a.internal_attributes == b.internal_attributes && a.local_flags == b.local_flags &&
         a.external_attributes == b.external_attributes && a.local_header_offset == b.local_header_offset &&
         a.local_extra == b.local_extra && a.central_extra == b.central_extra && a.comment == b.comment &&
         a.entry_name == b.entry_name;
}

}  // namespace

// Reads the written archive back through ReadExistingArchive and compares it with what was meant
// to be written. A warning that an ordinary read tolerates, such as trailing bytes or a wrong
// directory size, makes this check fail.
int CheckWrittenArchive(ArchiveSource& src, const std::string& stored_name, const std::vector<ZipEntry>& written,
                        const ZipArchiveInfo& expected) {
  try {
    ZipEntryList list;
    ZipArchiveInfo info;
    bool warned = false;
    int code = ReadExistingArchive(src, stored_name, &list, &info,
                                   [&warned](const std::string&, const std::string&) { warned = true; });
    if (code) return code;
    const std::vector<ZipEntry>& read = list.entries();
    // The preamble's length is compared as well as its bytes, because under a name other than
    // *.EXE the reader leaves the bytes empty and only the length shows that something precedes
    // the first header.
    bool same = !warned && info.has_central_dir && read.size() == written.size() && info.comment == expected.comment &&
                info.preamble == expected.preamble && info.preamble_length == expected.preamble.size() &&
                info.central_dir_start == expected.central_dir_start;
    for (size_t i = 0; same && i < read.size(); ++i) same = SameRecord(read[i], written[i]);
    return same ? kZipOk : kZipErrBadHeader;
  } catch (const std::bad_alloc&) {
    return kZipErrNoMemory;
  }
}

// Must give exactly the number of bytes WriteCentralHeader puts out for the same entry.
uint32_t CentralHeaderLength(const ZipEntry& e) {
  return uint32_t(kCentralHeaderSize + e.entry_name.size() + e.central_extra.size() + e.comment.size());
}

// Header, name, extra field, data and descriptor together. The local flags decide on the
// descriptor, since they describe what stands in front of the data. A 5-byte name, no extra field,
// 100 data bytes and a descriptor give 30 + 5 + 100 + 16 = 151. The sum is 32-bit.
uint32_t LocalEntryLength(const ZipEntry& e) {
  return uint32_t(kLocalHeaderSize + e.entry_name.size() + e.local_extra.size()) + e.compressed_size +
         ((e.local_flags & kFlagDataDescriptor) ? uint32_t(kDataDescriptorSize) : 0);
}

// Writes the fixed part, then name, extra field and comment, the order in which Reader takes them
// back. The first failed write stops the rest and gives kZipErrTempFile.
int WriteCentralHeader(const ZipEntry& e, OutputSink& out) {
  CentralFileHeader h;
  h.version_made_by = e.version_made_by;
  h.version_needed = e.version_needed;
  h.flags = e.flags;
  h.method = e.method;
  h.time = uint16_t(e.time);
  h.date = uint16_t(e.time >> 16);
  h.crc32 = e.crc;
  h.compressed_size = e.compressed_size;
  h.uncompressed_size = e.uncompressed_size;
  // The three lengths are 16-bit fields, so name, extra field and comment must each stay within
  // 65,535 bytes for the record to match what follows it.
  h.name_length = uint16_t(e.entry_name.size());
  h.extra_length = uint16_t(e.central_extra.size());
  h.comment_length = uint16_t(e.comment.size());
  h.disk_number_start = e.disk_number;
  h.internal_attributes = e.internal_attributes;
  h.external_attributes = e.external_attributes;
  h.local_header_offset = e.local_header_offset;
  uint8_t fixed[kCentralHeaderSize];
  SerializeCentralFileHeader(h, fixed);
  bool ok = WriteBytes(out, fixed, sizeof fixed) && WriteBytes(out, e.entry_name.data(), e.entry_name.size()) &&
            WriteBytes(out, e.central_extra.data(), e.central_extra.size()) &&
            WriteBytes(out, e.comment.data(), e.comment.size());
  return ok ? kZipOk : kZipErrTempFile;
}

// entry_count and the comment's length go into 16-bit fields, so the caller must keep both at
// 65,535 or below. dir_offset counts from the start of the file, preamble included, or Reader will
// refuse the result.
int WriteEndOfCentralDir(uint32_t entry_count, uint32_t dir_size, uint32_t dir_offset, const std::string& comment,
                         OutputSink& out) {
  EndOfCentralDir end;
  // Both counts are set alike, as for an archive on one disk; Reader warns when they differ.
  end.entries_this_disk = end.entries_total = uint16_t(entry_count);
  end.central_dir_size = dir_size;
  end.central_dir_offset = dir_offset;
  end.comment_length = uint16_t(comment.size());
  uint8_t fixed[kEndRecordSize];
  SerializeEndOfCentralDir(end, fixed);
  return WriteBytes(out, fixed, sizeof fixed) && WriteBytes(out, comment.data(), comment.size()) ? kZipOk
                                                                                               : kZipErrTempFile;
}

}  // namespace tk::zip
