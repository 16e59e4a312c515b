// codec_test_util.cpp -- the decoder tests' helpers.
#include "codec_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <zlib.h>

#include "engines/common/core/crc32.h"
#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/codec/unreduce.h"
#include "engines/unzip/codec/unshrink.h"

namespace codec_test {

using namespace tk::unzip;

// Feeds ZIP member data held in memory to the decoders and gathers result, output, messages and
// unfreed blocks into a Decoded for the tests to judge. The streams come from archives through
// ReadFile and WalkLocalHeaders, from zlib, or bit by bit from BitWriter with CanonicalCodes.
// Decoder runs build their own source, sink, allocator and message list; the inner-loop switch
// that RunInflate sets outlives them. ReadFile reports no error: a file that cannot be opened
// reads as empty.
Bytes ReadFile(const std::string& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  return b;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinPath(const std::string& dir, const std::string& name) { return dir + "/" + name; }

static uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Low half first: the bytes 50 4B 03 04 give 0x4b50 | 0x0403 << 16 = 0x04034b50.
static uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

std::vector<LocalMember> WalkLocalHeaders(const Bytes& zip) {
  std::vector<LocalMember> members;
  size_t off = 0;
  // The fixed part of a local header is 30 bytes. The size test must come first, as it keeps the
  // signature and field reads inside the archive.
  while (off + 30 <= zip.size() && Le32(&zip[off]) == 0x04034b50) {
    const uint8_t* h = &zip[off];
    LocalMember m;
    m.flags = uint16_t(Le16(h + 6));
    m.method = uint16_t(Le16(h + 8));
    m.crc = Le32(h + 14);
    m.csize = Le32(h + 18);
    m.usize = Le32(h + 22);
    size_t name_len = Le16(h + 26), extra_len = Le16(h + 28);
    // Name and extra field lie between the fixed part and the data: a header at 0 with an 8-byte
    // name, no extra field and csize 100 has its data at 38 and the next header at 138.
    size_t data = off + 30 + name_len + extra_len;
    if (data + m.csize > zip.size()) break;
    m.name.assign(reinterpret_cast<const char*>(h + 30), name_len);
    m.data = &zip[data];
    members.push_back(m);
    off = data + m.csize;
  }
  return members;
}

Decoded DecodeMethod(int method, uint16_t flags, const uint8_t* data, size_t size, uint32_t usize, size_t piece,
                     uint32_t csize) {
  Decoded d;
  // UINT32_MAX, the default, means no claim was given and the real size is used; another value
  // lets the claimed size differ from the bytes present.
  MemorySource in(data, size, csize == UINT32_MAX ? uint32_t(size) : csize, piece);
  VectorSink out;
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  switch (method) {
    case 1:
      d.result = UnshrinkMember(io);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      d.result = UnreduceMember(io, method, usize);
      break;
    case 6:
      d.result = Explode(io, flags, usize);
      break;
    case 8:
      d.result = Inflate(io);
      break;
    default:
      d.result = -1;
  }
  d.out = std::move(out.data);
  d.messages = messages.ids;
  d.live_blocks = alloc.live;
  return d;
}

// Inflate into a BufferSink of exactly capacity bytes, a block of their own so that ASan sees a
// write past them; lent to the decoder or written through Write.
static Decoded InflateIntoBuffer(const Bytes& stream, size_t piece, size_t capacity, bool lend) {
  Decoded d;
  // The capacity is 0 when a stream decodes to nothing; new[] still returns a non-null pointer
  // then, which must not be dereferenced.
  std::unique_ptr<uint8_t[]> buf(new uint8_t[capacity]);
  MemorySource in(stream.data(), stream.size(), piece);
  BufferSink out(buf.get(), capacity, lend);
  HeapAllocator alloc;
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  d.result = Inflate(io);
  d.out.assign(buf.get(), buf.get() + out.size());
  d.messages = messages.ids;
  d.live_blocks = alloc.live;
  return d;
}

Decoded RunInflate(const Bytes& stream, size_t piece) {
  // Both builds of the inner loop where there are two (see SetInflateFastShifts): they must agree.
  tk::codec::SetInflateFastShifts(false);
  Decoded plain = DecodeMethod(8, 0, stream.data(), stream.size(), 0, piece);
  // The switch stays on after this call, so the lent-buffer runs below use this build too.
  tk::codec::SetInflateFastShifts(true);
  Decoded d = DecodeMethod(8, 0, stream.data(), stream.size(), 0, piece);
  if (plain.result != d.result || plain.out != d.out || plain.messages != d.messages)
    ADD_FAILURE() << "the inner loops disagree: results " << plain.result << " and " << d.result << ", "
                  << plain.out.size() << " and " << d.out.size() << " bytes";
  // Decoded in place into a lent buffer of the output's size, the same. One byte short, the output
  // is refused, lent or not, and the lent buffer holds the output's start.
  Decoded lent = InflateIntoBuffer(stream, piece, d.out.size(), true);
  if (lent.result != d.result || lent.out != d.out || lent.messages != d.messages || lent.live_blocks != 0)
    ADD_FAILURE() << "decoding into a lent buffer differs: result " << lent.result << ", " << lent.out.size()
                  << " bytes";
  // Begun in a lent buffer too small for it (one byte; a few; less than the history; more), the
  // decoding goes on in a window of its own with that buffer's end as history: the same.
  for (size_t lend : {size_t(1), size_t(331), size_t(20000), size_t(40000)}) {
    MemorySource in(stream.data(), stream.size(), piece);
    VectorSink out(SIZE_MAX, lend);
    HeapAllocator alloc;
    MessageList messages;
    DecoderIo io{in, out, alloc, messages};
    const int r = Inflate(io);
    if (r != d.result || out.data != d.out || messages.ids != d.messages || alloc.live != 0)
      ADD_FAILURE() << "decoding begun in a lent buffer of " << lend << " bytes differs: result " << r << ", "
                    << out.data.size() << " bytes";
  }
  // An empty output cannot be one byte short: 0 - 1 would wrap to SIZE_MAX as the capacity.
  if (!d.out.empty()) {
    Decoded lent_short = InflateIntoBuffer(stream, piece, d.out.size() - 1, true);
    Decoded written_short = InflateIntoBuffer(stream, piece, d.out.size() - 1, false);
    // std::equal reads as many bytes of d.out as lent_short.out holds, and that buffer is one byte
    // smaller, so the comparison stays in range.
    if (lent_short.result != kDecodeWriteFailed || written_short.result != kDecodeWriteFailed ||
        lent_short.live_blocks != 0 || !std::equal(lent_short.out.begin(), lent_short.out.end(), d.out.begin()))
      ADD_FAILURE() << "a buffer one byte short: results " << lent_short.result << " (lent) and "
                    << written_short.result << ", " << lent_short.out.size() << " bytes lent";
  }
  return d;
}

Bytes ZlibDeflate(const Bytes& data, int level, int strategy, int mem_level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, mem_level, strategy);
  // The bound depends on the settings, so it is asked for after deflateInit2. With that much room
  // a single Z_FINISH call completes the stream.
  Bytes out(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool ZlibInflate(const Bytes& stream, Bytes* out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  out->clear();
  uint8_t buf[65536];
  int r;
  // A full buffer may mean more output is waiting even with the input used up: exactly 65536 bytes
  // leave avail_out at 0 and need another pass. A truncated stream leaves the loop without
  // Z_STREAM_END, hence false.
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out->insert(out->end(), buf, buf + (sizeof buf - z.avail_out));
  } while (r == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

uint32_t Crc(const Bytes& b) { return tk::Crc32(0, b.data(), b.size()); }

// Fills acc_ from bit 0 upward and carries a partial byte over to the next call: Put(1, 1) then
// Put(2, 2) leaves acc_ = 5 (binary 101) and n_ = 3.
void BitWriter::Put(uint32_t value, unsigned bits) {
  for (unsigned i = 0; i < bits; ++i) {
    acc_ |= ((value >> i) & 1u) << n_;
    if (++n_ == 8) {
      bytes_.push_back(uint8_t(acc_));
      acc_ = 0;
      n_ = 0;
    }
  }
}

// Sends the code's top bit first, one Put per bit: code 6 (110) of length 3 lands in the byte as
// 011, that is 3.
void BitWriter::PutCode(uint32_t code, unsigned len) {
  for (unsigned i = len; i-- > 0;) Put((code >> i) & 1u, 1);
}

void BitWriter::AlignToByte() {
  if (n_) Put(0, 8 - n_);
}

// Returns a copy and keeps the bytes, so a second call gives the same stream; anything put
// afterwards starts on a byte boundary.
Bytes BitWriter::Finish() {
  AlignToByte();
  return bytes_;
}

// Each length's first code is the previous length's first code plus its count, doubled. Lengths
// {2, 1, 3, 3} give first codes 0, 2 and 6, hence codes 2, 0, 6, 7. Lengths above 16 would index
// past count.
std::vector<uint32_t> CanonicalCodes(const std::vector<unsigned>& lengths) {
  unsigned count[17] = {};
  for (unsigned l : lengths) ++count[l];
  // Length 0 marks an unused symbol; counted, it would push the first code of length 1 above 0.
  count[0] = 0;
  uint32_t next[18] = {};
  uint32_t code = 0;
  for (unsigned l = 1; l <= 16; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// A zero state would stay zero through the shifts and xors, so callers start from seed | 1; seeds
// 2 and 3 therefore give the same data.
static uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

Bytes SampleText(size_t size, uint32_t seed) {
  static const char* words[] = {"the ",   "archive ", "member ", "window ", "of ",     "and ",  "data ",
                                "flush ", "code ",    "tree ",   "\r\n",     "length ", "zip ",  "A ",
                                "block ", "1990 ",    "table ",  "bits ",    "run ",    "literal "};
  Bytes b;
  uint32_t s = seed | 1;
  while (b.size() < size) {
    const char* w = words[Next(s) % 20];
    while (*w && b.size() < size) b.push_back(uint8_t(*w++));
  }
  return b;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  Bytes b(size);
  uint32_t s = seed | 1;
  for (auto& c : b) c = uint8_t(Next(s) >> 7);
  return b;
}

}  // namespace codec_test
