// deflate.h -- the zip engine's deflate compressor: one raw RFC 1951 stream per call, levels 1 to 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tk::zip {

// Where the compressor reads an entry's bytes. The engine reads the file here and pumps its
// messages, so a long compression keeps the progress window alive.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads up to size bytes (size >= 1) into buf. Returns the count read (1..size), 0 at the
  // end of the input, -1 on a read error. The compressor takes 0 and -1 alike as the end.
  virtual int32_t Read(uint8_t* buf, uint32_t size) = 0;
};

// Where the compressed bytes go, in order. The engine writes them into the archive.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes all size bytes (size >= 1). Returns false when they could not be written; the
  // compressor then stops at the next block end and reports the write error.
  virtual bool Write(const uint8_t* data, size_t size) = 0;
};

// One row of the level table. The flag goes into the entry's general-purpose flags.
struct LevelRow {
  uint16_t good_length;   // a previous match this long quarters the chain budget
  uint16_t lazy_limit;    // no search while the previous match is at least this long
  uint16_t chain_length;  // candidates looked at per search
  uint16_t flag;          // general-purpose bits: 4 (bit 2) at level 1, 2 (bit 1) at level 9
};

// Rows 0 to 9; row 0 is never used for deflating (level 0 stores).
extern const LevelRow kLevelTable[10];

// Result codes, the engine's ZipErrorCode values.
enum DeflateCode : int {
  kDeflateOk = 0,
  kDeflateNoMemory = 4,  // "window allocation", "ct_init: out of memory"
  kDeflateInternal = 5,  // "bad pack level", "write error on zip file"
};

struct DeflateResult {
  int code = kDeflateOk;
  const char* detail = "";       // the detail text for the error log; "" on success
  uint64_t compressed_size = 0;  // bytes given to the sink (the whole stream on success)
  uint64_t input_size = 0;       // bytes taken from the source
  uint16_t file_type = 0xFFFF;   // from the first block: 1 text, 0 binary; 0xFFFF when none ended
  uint16_t flag = 0;             // the level's row flag, to be or-ed into the entry's flags
};

class Deflater;
namespace detail {
struct DeflateState;
// For tests: makes the match finder walk the three-byte hash chain itself instead of the
// four-byte chains that give the same matches faster.
void UsePlainChainSearch(Deflater& deflater, bool plain);
}  // namespace detail

// Holds the window, hash chains and symbol buffers (about 530 KB in one block), allocated on
// first use and kept for every later entry, as the engine compresses many entries in one run.
// An entry's stream depends on its bytes and level alone, not on the entries before it.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses everything in gives, up to its end, into out as one raw deflate stream whose
  // last block is marked final. level must be 1 to 9. The source is read in pieces of up to
  // 64 KB; the sink gets pieces of up to 16 KB and the stored blocks' bytes.
  DeflateResult Compress(InputSource& in, OutputSink& out, int level);

 private:
  friend void detail::UsePlainChainSearch(Deflater&, bool);
  bool Allocate();
  std::unique_ptr<detail::DeflateState> state_;
  bool plain_search_ = false;
};

}  // namespace tk::zip
