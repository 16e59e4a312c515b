// entry_data.h -- one ZIP entry's data: deflated, or stored when deflating does not pay; CRC and sizes.
#pragma once

#include <cstdint>
#include <string>

#include "engines/common/zipformat/zip_errors.h"
#include "engines/zip/codec/deflate.h"

namespace tk::zip {

// The entry's file. Rewind is needed when a deflated entry turns out not to shrink.
class EntryInput : public InputSource {
 public:
  // Back to the first byte; false when the file cannot be repositioned.
  virtual bool Rewind() = 0;
};

// The archive being written, positioned at the start of the entry's data.
class EntryOutput : public OutputSink {
 public:
  // Drops every byte written since the entry's data began, so that stored data can take
  // their place. The archive must end there afterwards (set its end of file), or a last
  // entry could leave deflated bytes behind the archive's end record. false on failure.
  virtual bool RestartData() = 0;
};

constexpr int kMethodAuto = -1;
constexpr int kMethodStore = 0;
constexpr int kMethodDeflate = 8;

struct EntryRequest {
  int method = kMethodAuto;   // automatic, or kMethodStore (option "e0", a no-compress suffix)
  int level = 5;              // 1..9, used when deflating
  int64_t size = -2;          // the file's size as found before reading; negative: unknown
  uint16_t flags = 0x0008;    // the general-purpose flags the entry starts with
};

struct EntryData {
  uint16_t method = kMethodStore;
  // The flags for the final headers: the request's, the level's row flag when deflate was
  // tried (bit 2 at level 1, kept when the entry is then stored), bit 1 cleared, and bit 3
  // cleared unless bit 0 is set. For a descriptor-style entry (when the caller cannot
  // rewrite the local header) use the request's flags instead.
  uint16_t flags = 0;
  uint16_t internal_attributes = 0;  // 1 text, 0 binary; 0 when never deflated
  uint32_t crc = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
};

// What a failed entry leaves for the error log besides its code.
struct EntryReport {
  // When not empty: report the code with this detail at once (the deflater's "window
  // allocation", "bad pack level", "write error on zip file").
  std::string error_detail;
  // When not empty: a line to log (the size check's "Incorrect Input Size (isize=%ld, q=%ld) ").
  std::string log_line;
};

// Writes the data of one entry into out: deflated (method automatic, file not empty) when
// that makes it smaller than the file, else stored. in is read to its end; its bytes must
// number request.size when that is known. Returns a ZipErrorCode: 0; 4 no memory; 5 bad level,
// a write error while deflating or a size that changed; 10 stored data written short; 11 a
// read error, or the file or archive could not be repositioned. On 0 *data holds the method,
// flags, attributes, CRC and sizes; on failure *report may say more. deflater keeps its tables
// for the next entry.
int CompressEntryData(Deflater& deflater, EntryInput& in, EntryOutput& out, const EntryRequest& request,
                      EntryData* data, EntryReport* report);

// The saving of the log line "   (deflated %d%%)": (in - out) * 100 / in, rounded half up;
// sizes above 16,777,215 are scaled down by 256 first; 0 for an empty input.
int32_t ComputeSavingPercent(uint32_t in, uint32_t out);

// Nonzero when the disk name ends with one of the suffixes of the ":" or ";" separated list
// (such as ".z:.zip:.zoo:.arc:.lzh:.arj"), compared as "*suffix" with MatchWildcard: name and
// extension apart, case ignored.
int IsNoCompressSuffix(const std::string& disk_name, const std::string& suffix_list);

}  // namespace tk::zip
