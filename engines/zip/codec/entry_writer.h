// entry_writer.h -- one new entry of the temporary archive: local header, data, then the header again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/common/zipformat/zip_records.h"
#include "engines/zip/codec/entry_data.h"

namespace tk::zip {

// The temporary archive as the entry writer needs it: written in order, with steps back to an
// entry's data and to its local header.
class ArchiveOutput : public OutputSink {
 public:
  // Puts the write position offset bytes from the archive's first byte; false on failure (the
  // position must then be where it was).
  virtual bool Seek(uint32_t offset) = 0;
  // Makes the archive end at the write position; false on failure.
  virtual bool Truncate() = 0;
  // True when the output can always go back (a file on disk): a failed seek is then an error.
  // Otherwise a failed seek means there is no way back, and the entry ends with a descriptor.
  virtual bool CanGoBack() const { return false; }
};

// What the engine knows of a new entry before its data is written.
struct NewEntry {
  std::string name;                  // the entry name, "/" as separator
  std::vector<uint8_t> local_extra;  // none for a new entry; an updated one keeps its own
  uint32_t dos_time = 0;             // DOS date in the high half, time in the low half
  uint32_t offset = 0;               // where its local header goes: the archive's write position
};

struct WrittenEntry {
  zipformat::LocalFileHeader local;  // the local header as it stands in the archive at the end
  uint16_t central_flags = 0;        // the flags for the central header
  uint16_t internal_attributes = 0;  // 1 text, 0 binary; 0 when never deflated
  bool data_descriptor = false;      // CRC and sizes follow the data: the header stayed as first written
  uint32_t length = 0;               // bytes the entry takes: header, name, extra, data, descriptor
};

// Writes the entry at entry.offset (the archive's write position): a first local header (flags
// request.flags, CRC 0, the sizes as far as known), the data (CompressEntryData), then, going
// back, the local header with the final method, flags, CRC and sizes; the write position ends
// behind the data. When the archive has no way back (a seek fails and out.CanGoBack() is
// false), a data descriptor follows the data instead and both headers keep request.flags
// (bit 3). Returns a ZipErrorCode: 0; 10 a header or stored data written short; 11 a read error
// or a failed seek; 5 with report->log_line
// "Incorrect Compressed Size (s=%ld, actual=%ld) " or "Incorrect Input Size (isize=%ld, q=%ld) ",
// or with report->error_detail ("write error on zip file", "can't rewrite method", ...); 4.
// On 0 *written describes the entry for its central header and the output offset.
int WriteEntry(Deflater& deflater, EntryInput& in, ArchiveOutput& out, const NewEntry& entry,
               const EntryRequest& request, WrittenEntry* written, EntryReport* report);

}  // namespace tk::zip
