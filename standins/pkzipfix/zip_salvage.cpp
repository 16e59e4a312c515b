// zip_salvage.cpp -- the local headers walked, each member's data checked, the directory rebuilt.
#include "standins/pkzipfix/zip_salvage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engines/common/core/crc32.h"
#include "engines/common/zipformat/zip_records.h"
#include "shared/codec/inflate.h"

namespace pkzipfix {
namespace {

namespace zf = tk::zipformat;

// Rebuilds a ZIP archive from the members of a damaged one that still prove whole. SalvageZip
// searches for local header signatures, settles where each member's data ends and has DataHolds
// test it, with Source, CrcSink and Heap as the inflater's input, output and memory. Members that
// pass are copied to out while their directory entries gather in central, and the two are joined
// at the end. The input's own central directory is not consulted.
class Source : public tk::codec::ByteSource {
 public:
  Source(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t Read(uint8_t* dst, size_t max) override {
    size_t k = std::min(max, n_ - at_);
    std::memcpy(dst, p_ + at_, k);
    at_ += k;
    return k;
  }
  uint32_t CompressedSize() const override { return static_cast<uint32_t>(n_); }

 private:
  const uint8_t* p_;
  size_t n_, at_ = 0;
};
// Sums and counts the bytes and then drops them, so testing a member needs no room for its
// expanded data.
class CrcSink : public tk::codec::OutputSink {
 public:
  bool Write(const uint8_t* data, size_t len) override {
    crc = tk::Crc32(crc, data, len);
    size += len;
    return true;
  }
  uint32_t crc = 0;
  uint64_t size = 0;
};
class Heap : public tk::codec::Allocator {
 public:
  void* Allocate(size_t size) override { return std::malloc(size); }
  void Free(void* block) override { std::free(block); }
};

// Only what can be proved is kept: stored and deflated data with its CRC.
bool DataHolds(const uint8_t* p, size_t n, const zf::LocalFileHeader& h) {
  CrcSink sink;
  if (h.method == zf::kMethodStored) {
    sink.Write(p, n);
  } else if (h.method == zf::kMethodDeflated) {
    Source in(p, n);
    Heap heap;
    if (tk::codec::Inflate(in, sink, heap) != tk::codec::kInflateOk) return false;
  } else {
    return false;
  }
  return sink.crc == h.crc32 && sink.size == h.uncompressed_size;
}

// Returns d.size() when there is none, which ends the callers' loops; from may lie at or past the
// end.
size_t FindSignature(const std::vector<uint8_t>& d, size_t from, uint32_t signature) {
  for (size_t i = from; i + 4 <= d.size(); ++i)
    if (zf::ReadLeUInt32(&d[i]) == signature) return i;
  return d.size();
}

void Append(std::vector<uint8_t>* out, const uint8_t* p, size_t n) { out->insert(out->end(), p, p + n); }

}  // namespace

// Adds to the report's lists without clearing them, and returns an empty vector when no member
// holds.
std::vector<uint8_t> SalvageZip(const std::vector<uint8_t>& data, SalvageReport* report) {
  std::vector<uint8_t> out, central;
  uint16_t count = 0;
  size_t at = FindSignature(data, 0, zf::kLocalHeaderSignature);
  // count has 16 bits and would wrap to 0 past 0xFFFF.
  while (at < data.size() && count < 0xFFFF) {
    zf::LocalFileHeader h;
    if (!zf::ParseLocalFileHeader(&data[at], data.size() - at, &h) ||
        at + zf::LocalRecordLength(h) > data.size()) {
      // Moves on by one byte only, as the signature may have stood there by chance.
      at = FindSignature(data, at + 1, zf::kLocalHeaderSignature);
      continue;
    }
    const size_t start = at + zf::LocalRecordLength(h);
    std::string name(reinterpret_cast<const char*>(&data[at + zf::kLocalHeaderSize]), h.name_length);
    size_t length = h.compressed_size, end = start + length;
    bool descriptor = (h.flags & zf::kFlagDataDescriptor) != 0;
    if (descriptor) {
      // The sizes stand behind the data: the first descriptor that agrees with its distance.
      end = data.size();
      for (size_t d = FindSignature(data, start, zf::kDataDescriptorSignature); d < data.size();
           d = FindSignature(data, d + 1, zf::kDataDescriptorSignature)) {
        zf::DataDescriptor dd;
        // With data from 100, a signature at 350 counts only if its compressed size says 250; one
        // that merely occurs inside the data fails this.
        if (zf::ParseDataDescriptor(&data[d], data.size() - d, &dd) && dd.compressed_size == d - start) {
          h.crc32 = dd.crc32;
          h.compressed_size = dd.compressed_size;
          h.uncompressed_size = dd.uncompressed_size;
          length = dd.compressed_size;
          // The descriptor is copied along with the data, since the flags kept in the entry
          // announce it.
          end = d + zf::kDataDescriptorSize;
          break;
        }
      }
    }
    // The bounds come first because DataHolds reads the bytes. start lies within data, so the
    // subtraction cannot wrap, while start + length can where size_t has 32 bits.
    if (end > data.size() || length > data.size() - start || !DataHolds(&data[start], length, h)) {
      report->dropped.push_back(name);
      // Resumes just behind this signature and not behind the claimed data, as a wrong size would
      // skip good members.
      at = FindSignature(data, at + 1, zf::kLocalHeaderSignature);
      continue;
    }
    zf::CentralFileHeader c;
    c.version_made_by = zf::kVersionMadeBy;
    c.version_needed = h.version_needed;
    c.flags = h.flags;
    c.method = h.method;
    c.time = h.time;
    c.date = h.date;
    c.crc32 = h.crc32;
    c.compressed_size = h.compressed_size;
    c.uncompressed_size = h.uncompressed_size;
    c.name_length = h.name_length;
    c.external_attributes = zf::kDosArchive;
    // Taken before the member is appended: the first gets 0 and, if that one fills 120 bytes, the
    // second gets 120.
    c.local_header_offset = static_cast<uint32_t>(out.size());
    uint8_t rec[zf::kCentralHeaderSize];
    zf::SerializeCentralFileHeader(c, rec);
    Append(&central, rec, sizeof rec);
    Append(&central, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    Append(&out, &data[at], end - at);
    report->kept.push_back(name);
    ++count;
    // Starting at end keeps headers inside a kept member, such as a stored ZIP, from being taken
    // for members.
    at = FindSignature(data, end, zf::kLocalHeaderSignature);
  }
  if (count == 0) return {};
  zf::EndOfCentralDir e;
  e.entries_this_disk = e.entries_total = count;
  e.central_dir_size = static_cast<uint32_t>(central.size());
  // Must be read before central is appended, while out still ends where the directory will begin.
  e.central_dir_offset = static_cast<uint32_t>(out.size());
  Append(&out, central.data(), central.size());
  uint8_t rec[zf::kEndRecordSize];
  zf::SerializeEndOfCentralDir(e, rec);
  Append(&out, rec, sizeof rec);
  return out;
}

}  // namespace pkzipfix
