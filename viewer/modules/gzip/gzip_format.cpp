// gzip_format.cpp -- gzip member headers, the listing and the suffix rules, and the member's expansion over the shared inflate.
#include "viewer/modules/gzip/gzip_format.h"

#include <cctype>

#include "engines/common/core/crc32.h"
#include "shared/codec/inflate.h"
#include "viewer/modules/common/module_paths.h"
#include "viewer/modules/gzip/gzip_constants.h"

namespace tk::viewer::gzip {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Sequential reading through GzipInput, for the header.
class HeaderReader {
 public:
  HeaderReader(GzipInput& in, uint64_t start) : in_(in), pos_(start) {}
  bool Byte(uint8_t* b) {
    if (in_.ReadAt(pos_, b, 1) != 1) return false;
    ++pos_;
    return true;
  }
  // Reads the bytes instead of just adding n to pos_, so an extra field that runs past the file's
  // end fails here.
  bool Skip(uint64_t n) {
    uint8_t buf[512];
    while (n) {
      size_t want = n < sizeof buf ? size_t(n) : sizeof buf;
      size_t got = in_.ReadAt(pos_, buf, want);
      pos_ += got;
      n -= got;
      if (got != want) return false;
    }
    return true;
  }
  uint64_t pos() const { return pos_; }

 private:
  GzipInput& in_;
  uint64_t pos_;
};

// The member's data from a given offset, as the inflate core's source.
class BodySource : public codec::ByteSource {
 public:
  BodySource(GzipInput& in, uint64_t start) : in_(in), pos_(start) {}
  size_t Read(uint8_t* dst, size_t max) override {
    size_t got = in_.ReadAt(pos_, dst, max);
    pos_ += got;
    return got;
  }
  // The gzip header gives no compressed length, so this is the largest value; InflateGzipBody
  // learns where the data ends from consumed.
  uint32_t CompressedSize() const override { return 0xFFFFFFFFu; }

 private:
  GzipInput& in_;
  uint64_t pos_;
};

// Passes the output on, with the running CRC-32 and count.
class CheckedSink : public codec::OutputSink {
 public:
  explicit CheckedSink(codec::OutputSink& out) : out_(out) {}
  bool Write(const uint8_t* data, size_t len) override {
    crc_ = Crc32(crc_, data, len);
    // Kept in 64 bits, since a member may expand past 4 GB; only the trailer check cuts it to 32.
    count_ += len;
    return out_.Write(data, len);
  }
  uint32_t crc() const { return crc_; }
  uint64_t count() const { return count_; }

 private:
  codec::OutputSink& out_;
  uint32_t crc_ = 0;
  uint64_t count_ = 0;
};

// Counts the output, for the listing.
class CountingSink : public codec::OutputSink {
 public:
  // Accepts and drops the bytes; the count itself is kept by the CheckedSink that InflateGzipBody
  // puts in front.
  bool Write(const uint8_t*, size_t) override { return true; }
};

// Whether only zeros follow offset: the padding some writers leave after the last member.
bool OnlyZerosFrom(GzipInput& in, uint64_t at) {
  uint8_t buf[512];
  for (size_t got; (got = in.ReadAt(at, buf, sizeof buf)) > 0; at += got)
    for (size_t i = 0; i < got; ++i)
      if (buf[i]) return false;
  // Also reached when the first read gives 0 bytes, as for a file that ends right after its
  // trailer.
  return true;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a signed char above 0x7F would
  // become without the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string SafeStoredName(const std::string& stored) {
  size_t cut = stored.find_last_of("/\\:");
  std::string last = cut == std::string::npos ? stored : stored.substr(cut + 1);
  if (!IsPlainName(last)) return std::string();
  return last;
}

GzipListing ListGzip(GzipInput& in, uint64_t file_size, const std::string& archive_path, codec::Allocator* alloc) {
  GzipListing l;
  uint8_t head[kFixedHeaderSize] = {};
  size_t got = in.ReadAt(0, head, sizeof head);
  if (file_size >= 4) {
    uint8_t tail[4];
    if (in.ReadAt(file_size - 4, tail, 4) == 4) l.size = Le32(tail);
  }
  GzipHeader h;
  const int header = ReadGzipHeader(in, &h);
  if (alloc && header == 0) {
    CountingSink counter;
    // Listing with alloc costs a full decode. A file without the gzip magic gets here too, as its
    // header result is also 0; it comes back at once with 520 and the size read above stays.
    GzipBodyResult whole = InflateGzipBody(in, h, counter, *alloc);
    if (whole.message == 0) l.size = whole.written > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(whole.written);
  }
  if (l.size) {
    // A 300-byte file that expands to 1000 bytes gives 30. The product is taken in 64 bits, and
    // the quotient is capped because a tiny size under a large file can exceed the 32-bit field.
    uint64_t ratio = file_size * 100 / l.size;
    l.ratio = ratio > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(ratio);
  }
  if (got >= 8) l.date = Le32(head + 4);
  // The name listed is the name the expansion writes: the stored one, whatever other fields the
  // header carries before or after it, when the decoder would take it.
  if (header == 0 && h.recognised && (h.flags & kFlagName) && !h.name_too_long)
    l.name = SafeStoredName(h.stored_name);
  if (l.name.empty()) {
    // The cut at the last "." comes first, so a dotted folder can lend its name.
    std::string p = archive_path;
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) p.resize(dot);
    // "C:\in\data.tar.gz" gives "data.tar", while "C:\my.dir\data" was cut to "C:\my" and gives
    // "my".
    size_t sep = p.rfind('\\');
    l.name = sep == std::string::npos ? p : p.substr(sep + 1);
  }
  return l;
}

bool HasKnownSuffix(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  // The ten characters include the dot, so a longer suffix is judged by its tenth: ".backupxyz1"
  // is cut to ".backupxyz" and passes below.
  std::string part = Lower(name.substr(dot, 10));
  if (part == ".z" || part == ".zip" || part == ".tgz" || part == ".taz") return true;
  return part.size() > 1 && part.back() == 'z';
}

// "data" gives "data.z", "data.Z" and "dataz"; "a.tar" gives "a.tarz", "a.tarZ" and "a.taz". Even
// an empty name yields ".z", so the index size() - 2 below stays in range.
std::vector<std::string> SuffixCandidates(const std::string& name) {
  std::string first = name + (name.find('.') != std::string::npos ? "z" : ".z");
  std::string second = first;
  second.back() = 'Z';
  std::string third = second;
  third[third.size() - 2] = 'z';
  third.pop_back();
  return {first, second, third};
}

int ReadGzipHeader(GzipInput& in, GzipHeader* h, uint64_t start) {
  *h = GzipHeader();
  HeaderReader r(in, start);
  uint8_t m0, m1, b;
  if (!r.Byte(&m0) || !r.Byte(&m1)) return kMsgReadError;
  h->recognised = m0 == kMagic0 && (m1 == kMagic1 || m1 == kMagic1Old);
  // The other fields keep their defaults here, so a caller must test recognised before it relies
  // on flags or data_offset.
  if (!h->recognised) return 0;
  if (!r.Byte(&b)) return kMsgReadError;
  h->method = b;
  // Stored before the refusals below, because the caller formats message 519 with this byte.
  if (!r.Byte(&h->flags)) return kMsgReadError;
  // The first matching test decides when several refused bits are set: flags of A2 give 517, not
  // 518 or 519.
  if (h->flags & kFlagEncrypted) return kMsgEncrypted;
  if (h->flags & kFlagHeaderCrc) return kMsgMultiPart;
  if (h->flags & kFlagReserved) return kMsgFlags;
  uint8_t t[4];
  for (uint8_t& x : t)
    if (!r.Byte(&x)) return kMsgReadError;
  h->mtime = Le32(t);
  if (!r.Skip(2)) return kMsgReadError;  // XFL, OS
  if (h->flags & kFlagExtra) {
    uint8_t lo, hi;
    if (!r.Byte(&lo) || !r.Byte(&hi)) return kMsgReadError;
    // The length is stored low byte first: 04 01 skips 260 bytes.
    if (!r.Skip(unsigned(lo) | unsigned(hi) << 8)) return kMsgReadError;
  }
  if (h->flags & kFlagName) {
    // Reads on to the NUL even after the name is full, since the comment and the data offset are
    // found only from there.
    for (;;) {
      if (!r.Byte(&b)) return kMsgReadError;
      if (b == 0) break;
      if (h->stored_name.size() < kMaxStoredName)
        h->stored_name += char(b);
      else
        h->name_too_long = true;
    }
  }
  if (h->flags & kFlagComment) {
    do {
      if (!r.Byte(&b)) return kMsgReadError;
    } while (b != 0);
  }
  // Right only because the optional fields were consumed in their stored order: extra, name,
  // comment. A header CRC would come next, but its flag was refused above.
  h->data_offset = r.pos();
  return 0;
}

// Bytes reach out before their CRC and length are checked, so the caller must not keep them until
// message is 0; Expand writes to a temporary file for this reason.
GzipBodyResult InflateGzipBody(GzipInput& in, const GzipHeader& first, codec::OutputSink& out,
                               codec::Allocator& alloc) {
  GzipBodyResult res;
  // A copy, since ReadGzipHeader overwrites it for each later member.
  GzipHeader h = first;
  for (;;) {
    if (!h.recognised || h.method != kMethodDeflate) {
      res.message = kMsgBadMethod;
      return res;
    }
    BodySource src(in, h.data_offset);
    // New for each member, because a trailer's CRC and length cover that member alone; res.written
    // carries the total.
    CheckedSink sink(out);
    uint64_t consumed = 0;
    int r = codec::Inflate(src, sink, alloc, &consumed);
    res.written += sink.count();
    switch (r) {
      case codec::kInflateOk:
        break;
      case codec::kInflateIncompleteLiteralTree:
        res.tree_message = kMsgIncompleteLiteral;
        res.message = kMsgFormatViolated;
        return res;
      case codec::kInflateIncompleteDistanceTree:
        res.tree_message = kMsgIncompleteDistance;
        res.message = kMsgFormatViolated;
        return res;
      case codec::kInflateNoMemory:
        res.message = kMsgNoMemory;
        return res;
      case codec::kDecodeWriteFailed:
        res.message = kMsgWriteError;
        return res;
      default:
        // Data that ran to the file's end was cut short; anything else is damaged.
        res.message = h.data_offset + consumed >= in.Size() ? kMsgReadError : kMsgFormatViolated;
        return res;
    }
    // The trailer is located by consumed rather than by how far src was read, as a decoder that
    // reads in blocks may have taken bytes beyond the deflate data.
    const uint64_t trailer_at = h.data_offset + consumed;
    uint8_t trailer[kTrailerSize];
    if (in.ReadAt(trailer_at, trailer, sizeof trailer) != sizeof trailer) {
      res.message = kMsgReadError;
      return res;
    }
    if (Le32(trailer) != sink.crc()) {
      res.message = kMsgCrcError;
      return res;
    }
    // ISIZE is the length modulo 2^32: a member of 4294967301 bytes carries 5.
    if (Le32(trailer + 4) != uint32_t(sink.count())) {
      res.message = kMsgLengthError;
      return res;
    }
    const uint64_t next = trailer_at + kTrailerSize;
    if (OnlyZerosFrom(in, next)) return res;
    uint8_t magic[2] = {};
    in.ReadAt(next, magic, 2);
    // Tested here because ReadGzipHeader returns 0 for a foreign magic, and the next round would
    // then report 520 instead of 528. If only one byte is left, magic[1] is still 0 and the answer
    // is 528 too.
    if (magic[0] != kMagic0 || (magic[1] != kMagic1 && magic[1] != kMagic1Old)) {
      res.message = kMsgFormatViolated;
      return res;
    }
    if (int msg = ReadGzipHeader(in, &h, next)) {
      res.message = msg;
      res.flags = h.flags;
      return res;
    }
  }
}

}  // namespace tk::viewer::gzip
