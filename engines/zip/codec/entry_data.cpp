// entry_data.cpp -- deflate or store one entry's data, with its CRC, sizes, flags and attributes.
#include "engines/zip/codec/entry_data.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engines/common/core/crc32.h"
#include "shared/wildcard.h"

namespace tk::zip {
namespace {

constexpr uint32_t kStorePiece = 8192;

// The deflater's view of the entry's file: every byte read goes into the CRC and the count,
// and a read error is remembered, as the deflater itself takes it for the end of the input.
class CountingInput : public InputSource {
 public:
  explicit CountingInput(EntryInput& in) : in_(in) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    int32_t n = in_.Read(buf, size);
    if (n < 0) {
      read_error = true;
    } else if (n > 0) {
      crc = Crc32(crc, buf, uint32_t(n));
      count += uint32_t(n);
    }
    return n;
  }
  uint32_t crc = 0;
  uint64_t count = 0;
  bool read_error = false;

 private:
  EntryInput& in_;
};

}  // namespace

int CompressEntryData(Deflater& deflater, EntryInput& in, EntryOutput& out, const EntryRequest& request,
                      EntryData* data, EntryReport* report) {
  *data = EntryData();
  *report = EntryReport();
  int method = request.method;
  if (method == kMethodAuto) method = request.size == 0 ? kMethodStore : kMethodDeflate;
  if (method != kMethodStore && method != kMethodDeflate) {
    report->error_detail = "bad compression method";
    return zipformat::kZipErrInternal;
  }
  uint16_t flags = request.flags;
  uint16_t file_type = 0;
  uint32_t crc = 0;
  uint64_t isize = 0;
  uint64_t csize = 0;

  if (method == kMethodDeflate) {
    CountingInput counted(in);
    DeflateResult r = deflater.Compress(counted, out, request.level);
    flags = uint16_t(flags | r.flag);
    if (r.code != kDeflateOk) {
      report->error_detail = r.detail;
      return r.code;
    }
    // The deflater stops at a read error as at the end; the entry must not pass for whole.
    if (counted.read_error) return zipformat::kZipErrSeek;
    file_type = r.file_type == 0xFFFF ? 0 : r.file_type;
    crc = counted.crc;
    isize = counted.count;
    csize = r.compressed_size;
    if (csize >= isize) {
      method = kMethodStore;
      if (!out.RestartData() || !in.Rewind()) return zipformat::kZipErrSeek;
    }
  }

  if (method == kMethodStore) {
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[kStorePiece + 2]);
    if (!buf) return zipformat::kZipErrNoMemory;
    crc = 0;
    isize = 0;
    for (;;) {
      int32_t n = in.Read(buf.get(), kStorePiece);
      if (n < 0) return zipformat::kZipErrSeek;
      if (n == 0) break;
      crc = Crc32(crc, buf.get(), uint32_t(n));
      isize += uint32_t(n);
      if (!out.Write(buf.get(), uint32_t(n))) return zipformat::kZipErrTempFile;
    }
    csize = isize;
  }

  // A file that changed while it was read (or one too large for the headers) fails.
  if ((request.size >= 0 && isize != uint64_t(request.size)) || isize > 0xFFFFFFFFu) {
    char line[96];
    std::snprintf(line, sizeof line, "Incorrect Input Size (isize=%lld, q=%lld) ", (long long)isize,
                  (long long)request.size);
    report->log_line = line;
    return zipformat::kZipErrInternal;
  }

  data->method = uint16_t(method);
  if (!(flags & 0x0001)) flags = uint16_t(flags & ~0x0008);
  data->flags = uint16_t(flags & ~0x0002);
  data->internal_attributes = file_type;
  data->crc = crc;
  data->compressed_size = uint32_t(csize);
  data->uncompressed_size = uint32_t(isize);
  return zipformat::kZipOk;
}

int32_t ComputeSavingPercent(uint32_t in, uint32_t out) {
  if (in > 0xFFFFFFu) {
    in = uint32_t((uint64_t(in) + 128) / 256);
    out = uint32_t((uint64_t(out) + 128) / 256);
  }
  if (in == 0) return 0;
  // The product needs more than 32 bits for large inputs.
  int64_t saved = (int64_t(in) - int64_t(out)) * 200 / int64_t(in);
  return int32_t((saved + 1) / 2);
}

int IsNoCompressSuffix(const std::string& disk_name, const std::string& suffix_list) {
  size_t start = 0;
  while (start <= suffix_list.size()) {
    size_t end = suffix_list.find_first_of(":;", start);
    if (end == std::string::npos) end = suffix_list.size();
    if (end > start) {
      std::string mask = "*" + suffix_list.substr(start, end - start);
      if (MatchWildcard(disk_name.c_str(), mask.c_str())) return 1;
    }
    start = end + 1;
  }
  return 0;
}

}  // namespace tk::zip
