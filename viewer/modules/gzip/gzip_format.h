// gzip_format.h -- reading a gzip member's header, its listing, the decoder's suffix rules, and expanding the member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/codec/decoder_io.h"
#include "viewer/modules/common/byte_file.h"

namespace tk::viewer::gzip {

// The gzip file, read at any offset.
using GzipInput = ByteFile;

// The one entry PMGZ32 lists for a gzip file.
struct GzipListing {
  std::string name;
  uint32_t date = 0;   // MTIME
  uint32_t size = 0;   // ISIZE, the file's last four bytes
  uint32_t ratio = 0;  // file size x 100 / ISIZE; 0 for an empty member
};

// Lists the file under the name its expansion writes: the stored name when the header holds one
// the decoder takes (an extra field or a comment beside it changes nothing), else the archive
// path cut at its last "." and then after its last "\". Only the last part of a stored name is
// kept (see SafeStoredName). With alloc the file is decoded to learn its whole size, every
// member's output together (the trailer's ISIZE counts its own member only); a file that does not
// decode keeps the last ISIZE, and its extraction reports why.
GzipListing ListGzip(GzipInput& in, uint64_t file_size, const std::string& archive_path,
                     codec::Allocator* alloc = nullptr);

// The name a stored name may give a file: its part after the last "/", "\" or ":". Empty when
// that part is not a plain name (empty, "." or "..", a device such as NUL): the caller's name
// stays.
std::string SafeStoredName(const std::string& stored);

// Whether the name ends in a suffix the decoder knows as compressed (".z", ".zip", ".tgz",
// ".taz", or one ending in "z", such as ".gz" and "-z"), decided on at most ten characters from
// the last ".", without regard to case.
bool HasKnownSuffix(const std::string& name);
// The names tried in turn for a missing input without a known suffix.
std::vector<std::string> SuffixCandidates(const std::string& name);

struct GzipHeader {
  bool recognised = false;  // the magic is 1F 8B or 1F 9E
  int method = 0;
  uint8_t flags = 0;
  uint32_t mtime = 0;
  std::string stored_name;  // when FLG has bit 3, without its NUL
  bool name_too_long = false;  // the stored name ran past kMaxStoredName
  uint64_t data_offset = 0;    // where the deflate data begins
};

// Reads the member header that starts at start. 0 when the expansion may go on (also for a file
// that is not gzip: its 520 comes in the inflate step, after the output is created), or the
// message that ends it: 514 (the file ends within the header), 517, 518, 519.
int ReadGzipHeader(GzipInput& in, GzipHeader* header, uint64_t start = 0);

// The outcome of the inflate step: tree_message 525 or 526 when an incomplete tree was met (shown
// first), then message: 0 success, 514 the data ended early, 520, 521, 522, 527, 528, 530.
struct GzipBodyResult {
  int tree_message = 0;
  int message = 0;
  uint64_t written = 0;
  uint8_t flags = 0;  // a later member's flag byte, for its 519
};

// Inflates the member after the header into out, then checks the trailer's CRC-32 and ISIZE; and
// so every member that follows, each with its own header and trailer, as a file of concatenated
// members is one file of all their output. Zeros after the last member are padding; anything
// else there is a damaged member (528).
GzipBodyResult InflateGzipBody(GzipInput& in, const GzipHeader& header, codec::OutputSink& out,
                               codec::Allocator& alloc);

}  // namespace tk::viewer::gzip
