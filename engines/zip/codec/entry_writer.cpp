// entry_writer.cpp -- writes a new entry's local header, its data and the header's final values.
#include "engines/zip/codec/entry_writer.h"

#include <cstdio>

namespace tk::zip {
namespace {

using namespace zipformat;

// The entry's data as CompressEntryData writes it: counted, and restarted by going back to the
// data's start and ending the archive there (else a last entry's deflated bytes could outlast
// the stored ones behind the archive's end record).
class DataOutput : public EntryOutput {
 public:
  DataOutput(ArchiveOutput& out, uint32_t start) : out_(out), start_(start) {}
  bool Write(const uint8_t* data, size_t size) override {
    written += size;
    return out_.Write(data, size);
  }
  bool RestartData() override {
    written = 0;
    return out_.Seek(start_) && out_.Truncate();
  }
  uint64_t written = 0;

 private:
  ArchiveOutput& out_;
  uint32_t start_;
};

bool WriteHeader(ArchiveOutput& out, const LocalFileHeader& h, const NewEntry& entry) {
  uint8_t fixed[kLocalHeaderSize];
  SerializeLocalFileHeader(h, fixed);
  return out.Write(fixed, sizeof fixed) &&
         (entry.name.empty() || out.Write(reinterpret_cast<const uint8_t*>(entry.name.data()), entry.name.size())) &&
         (entry.local_extra.empty() || out.Write(entry.local_extra.data(), entry.local_extra.size()));
}

}  // namespace

int WriteEntry(Deflater& deflater, EntryInput& in, ArchiveOutput& out, const NewEntry& entry,
               const EntryRequest& request, WrittenEntry* written, EntryReport* report) {
  *written = WrittenEntry();
  *report = EntryReport();
  if (entry.name.size() > kMaxFieldLength || entry.local_extra.size() > kMaxFieldLength) {
    report->error_detail = "name or extra field too long";
    return kZipErrInternal;
  }
  int method = request.method;
  if (method == kMethodAuto) method = request.size == 0 ? kMethodStore : kMethodDeflate;
  const uint32_t known_size = request.size > 0 && request.size <= 0xFFFFFFFF ? uint32_t(request.size) : 0;

  LocalFileHeader h;
  h.version_needed = kVersionNeeded;
  h.flags = request.flags;
  h.method = uint16_t(method);
  h.time = uint16_t(entry.dos_time);
  h.date = uint16_t(entry.dos_time >> 16);
  h.crc32 = 0;
  h.compressed_size = method == kMethodStore ? known_size : 0;
  h.uncompressed_size = known_size;
  h.name_length = uint16_t(entry.name.size());
  h.extra_length = uint16_t(entry.local_extra.size());
  if (!WriteHeader(out, h, entry)) return kZipErrTempFile;
  const uint32_t data_start = entry.offset + LocalRecordLength(h);

  DataOutput data_out(out, data_start);
  EntryData data;
  int rc = CompressEntryData(deflater, in, data_out, request, &data, report);
  if (rc != kZipOk) return rc;
  if (data_out.written != data.compressed_size) {
    char line[96];
    std::snprintf(line, sizeof line, "Incorrect Compressed Size (s=%lu, actual=%llu) ",
                  (unsigned long)data.compressed_size, (unsigned long long)data_out.written);
    report->log_line = line;
    return kZipErrInternal;
  }
  written->internal_attributes = data.internal_attributes;
  written->length = LocalRecordLength(h) + data.compressed_size;

  if (out.Seek(entry.offset)) {
    h.flags = data.flags;
    h.method = data.method;
    h.crc32 = data.crc;
    h.compressed_size = data.compressed_size;
    h.uncompressed_size = data.uncompressed_size;
    if (!WriteHeader(out, h, entry)) return kZipErrTempFile;
    if (!out.Seek(data_start + data.compressed_size)) return kZipErrSeek;
    written->local = h;
    written->central_flags = h.flags;
    return kZipOk;
  }

  // A seek that fails where the way back always exists is the output failing: the entry must
  // not end as though it had no way back.
  if (out.CanGoBack()) return kZipErrSeek;
  // No way back: the sizes go into a data descriptor and the headers keep bit 3.
  if (data.method != h.method) {
    report->error_detail = "can't rewrite method";
    return kZipErrInternal;
  }
  uint8_t desc[kDataDescriptorSize];
  SerializeDataDescriptor(DataDescriptor{data.crc, data.compressed_size, data.uncompressed_size}, desc);
  if (!out.Write(desc, sizeof desc)) return kZipErrTempFile;
  written->local = h;
  written->central_flags = request.flags;
  written->data_descriptor = true;
  written->length += kDataDescriptorSize;
  return kZipOk;
}

}  // namespace tk::zip
