// lzh_archive.cpp -- LZH headers and the static-Huffman LZ decoders of -lh5- to -lh7-.
#include "standins/lha/lzh_archive.h"

#include <cstring>

namespace standin::lha {
namespace {

// Reads LZH member headers from a memory buffer and expands the members' data. ReadMembers turns
// each header into a Member with the offset and size of its packed bytes; DecodeMember takes those
// bytes with the Member, picks a decoder by the method string and checks the result with Crc16.
// DecodeLz draws bits from BitIn and rebuilds three Huffman codes at the start of each block.
// Header fields are little-endian, while packed bits run from the top of each byte.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

void SplitPath(const std::string& full, Member* m) {
  std::string p = full;
  for (char& c : p)
    if (c == '/' || c == char(0xFF)) c = '\\';
  size_t cut = p.rfind('\\');
  if (cut == std::string::npos) {
    m->name = p;
  } else {
    m->folder = p.substr(0, cut);
    m->name = p.substr(cut + 1);
  }
}

std::string Folder(const uint8_t* p, size_t n) {
  std::string f(reinterpret_cast<const char*>(p), n);
  for (char& c : f)
    if (c == char(0xFF) || c == '/') c = '\\';
  while (!f.empty() && f.back() == '\\') f.pop_back();
  return f;
}

// Extended headers from at, the first of size first_size: type, data, next size. Returns the
// bytes they take, or -1 when one runs past the end.
long ReadExtended(const uint8_t* a, size_t size, size_t at, size_t first_size, Member* m) {
  size_t next = first_size, used = 0;
  while (next) {
    // A size counts the type byte and the two bytes of the next size, so less than 3 is damage; a
    // size of 8 leaves 5 data bytes.
    if (next < 3 || at + used + next > size) return -1;
    const uint8_t* e = a + at + used;
    size_t data = next - 3;
    if (e[0] == 0x01) m->name = std::string(reinterpret_cast<const char*>(e + 1), data);
    if (e[0] == 0x02) m->folder = Folder(e + 1, data);
    used += next;
    next = U16(e + next - 2);
  }
  return long(used);
}

}  // namespace

// A zero byte or fewer than 22 remaining bytes end the walk with true. Members are appended to
// what out already holds.
bool ReadMembers(const uint8_t* a, size_t size, size_t at, std::vector<Member>* out) {
  while (at + 22 <= size && a[at] != 0) {
    const uint8_t* h = a + at;
    Member m;
    m.method = std::string(reinterpret_cast<const char*>(h + 2), 5);
    m.packed = U32(h + 7);
    m.size = U32(h + 11);
    const uint8_t level = h[20];
    if (level == 0 || level == 1) {
      const size_t hsize = size_t(h[0]) + 2, n = h[21];
      if (at + hsize > size || 24 + n > hsize) return false;
      m.dos_time = U16(h + 15);
      m.dos_date = U16(h + 17);
      SplitPath(std::string(reinterpret_cast<const char*>(h + 22), n), &m);
      m.crc = U16(h + 22 + n);
      m.data_offset = at + hsize;
      if (level == 1) {
        if (27 + n > hsize) return false;
        long ext = ReadExtended(a, size, at + hsize, U16(h + 25 + n), &m);
        // At level 1 the packed size also counts the extended headers, so they are taken off it:
        // packed 100 with 30 bytes of them leaves 70.
        if (ext < 0 || uint32_t(ext) > m.packed) return false;
        m.data_offset += size_t(ext);
        m.packed -= uint32_t(ext);
      }
    } else if (level == 2) {
      const size_t hsize = U16(h);
      if (hsize < 26 || at + hsize > size) return false;
      m.crc = U16(h + 21);
      // At level 2 the header size covers the extended headers too, so it serves as their end and
      // packed stays as read.
      if (ReadExtended(a, at + hsize, at + 26, U16(h + 24), &m) < 0) return false;
      m.data_offset = at + hsize;
    } else {
      return false;
    }
    if (m.data_offset + m.packed > size) return false;
    out->push_back(m);
    at = m.data_offset + m.packed;
  }
  return true;
}

size_t FindFirstHeader(const uint8_t* a, size_t size) {
  for (size_t i = 2; i + 3 <= size; ++i)
    if (a[i] == '-' && a[i + 1] == 'l' && a[i + 2] == 'h') return i - 2;
  return 0;
}

uint16_t Crc16(const uint8_t* d, size_t n, uint16_t crc) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

namespace {

class BitIn {
 public:
  BitIn(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Bits past the end read as 0 while pos_ still advances, which is how Overrun comes to notice.
  uint32_t Get(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++pos_) {
      size_t byte = pos_ >> 3;
      v = v << 1 | (byte < n_ ? (p_[byte] >> (7 - (pos_ & 7))) & 1u : 0u);
    }
    return v;
  }
  // Past the end by more than a code's length: the stream is damaged.
  bool Overrun() const { return pos_ > n_ * 8 + 32; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// A canonical Huffman code: shorter codes first, symbols in order within a length.
class Huffman {
 public:
  // Fails when the lengths ask for more codes than exist or no symbol has one. left counts the
  // free codes: lengths 1, 2, 2 give 1, then 0, while 1, 1, 1 give -1. Codes left free at the end
  // are accepted.
  bool Build(const std::vector<uint8_t>& lengths) {
    single_ = -1;
    std::memset(count_, 0, sizeof count_);
    for (uint8_t l : lengths) {
      if (l > 16) return false;
      ++count_[l];
    }
    count_[0] = 0;
    long left = 1;
    for (int l = 1; l <= 16; ++l) {
      left = left * 2 - count_[l];
      if (left < 0) return false;
    }
    symbols_.clear();
    for (int l = 1; l <= 16; ++l)
      for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] == l) symbols_.push_back(uint16_t(s));
    return !symbols_.empty();
  }
  // Makes Decode return symbol without reading a bit, until the next Build.
  void Single(int symbol) {
    single_ = symbol;
    symbols_.clear();
  }
  // first is the lowest code of length l, index its place in symbols_. With lengths 1, 2, 2 the
  // bits 10 miss at l = 1; then first is 2 and index 1, which gives symbol 1. -1 means that no
  // code of up to 16 bits matched.
  int Decode(BitIn* in) const {
    if (single_ >= 0) return single_;
    int code = 0, first = 0, index = 0;
    for (int l = 1; l <= 16; ++l) {
      code |= int(in->Get(1));
      int c = count_[l];
      if (code - first < c) return symbols_[size_t(index + code - first)];
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  int count_[17] = {};
  std::vector<uint16_t> symbols_;
  int single_ = -1;
};

constexpr int kNc = 510, kNt = 19, kTbit = 5, kCbit = 9;

bool ReadPtLen(BitIn* in, int nn, int nbit, int special, Huffman* h) {
  int n = int(in->Get(nbit));
  if (n == 0) {
    int c = int(in->Get(nbit));
    if (c >= nn) return false;
    h->Single(c);
    return true;
  }
  if (n > nn) return false;
  std::vector<uint8_t> len(size_t(nn), 0);
  int i = 0;
  while (i < n) {
    int c = int(in->Get(3));
    // 7 grows by one for each 1 bit up to a closing 0: 111 followed by 110 gives 9.
    if (c == 7)
      while (in->Get(1)) {
        if (++c > 16) return false;
      }
    len[size_t(i++)] = uint8_t(c);
    // Once i reaches special, two bits tell how many further lengths stay 0. i is at least 1 here,
    // so a special of -1 turns this off.
    if (i == special) {
      int zeros = int(in->Get(2));
      while (zeros-- > 0 && i < nn) len[size_t(i++)] = 0;
    }
  }
  return h->Build(len);
}

bool ReadCLen(BitIn* in, const Huffman& pt, Huffman* h) {
  int n = int(in->Get(kCbit));
  if (n == 0) {
    int c = int(in->Get(kCbit));
    if (c >= kNc) return false;
    h->Single(c);
    return true;
  }
  if (n > kNc) return false;
  std::vector<uint8_t> len(kNc, 0);
  int i = 0;
  while (i < n) {
    int c = pt.Decode(in);
    if (c < 0 || in->Overrun()) return false;
    // 0 stands for one unused symbol, 1 for a run of 3 to 18, 2 for a run of 20 or more; higher
    // values are a length plus 2.
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? int(in->Get(4)) + 3 : int(in->Get(kCbit)) + 20;
      while (zeros-- > 0 && i < kNc) len[size_t(i++)] = 0;
    } else {
      len[size_t(i++)] = uint8_t(c - 2);
    }
  }
  return h->Build(len);
}

Decoded DecodeLz(const uint8_t* p, size_t n, int dicbit, uint32_t size, std::vector<uint8_t>* out) {
  // Position codes run from 0 to dicbit, which reaches distance 2^dicbit. For 13 bits np is 14 and
  // fits a 4-bit count; 16 and 17 need 5 bits.
  const int np = dicbit + 1, pbit = dicbit >= 15 ? 5 : 4;
  BitIn in(p, n);
  Huffman pt, c, pos;
  uint32_t block = 0;
  out->clear();
  out->reserve(size);
  while (out->size() < size) {
    if (block == 0) {
      block = in.Get(16);
      if (!ReadPtLen(&in, kNt, kTbit, 3, &pt) || !ReadCLen(&in, pt, &c) || !ReadPtLen(&in, np, pbit, -1, &pos))
        return Decoded::kDamaged;
    }
    --block;
    int sym = c.Decode(&in);
    if (sym < 0 || in.Overrun()) return Decoded::kDamaged;
    if (sym < 256) {
      out->push_back(uint8_t(sym));
      continue;
    }
    size_t length = size_t(sym) - 253;
    int j = pos.Decode(&in);
    if (j < 0) return Decoded::kDamaged;
    // j gives the magnitude and j - 1 further bits the rest: 0 gives distance 1, 1 gives 2, 3
    // gives 5 to 8.
    size_t distance = (j == 0 ? 0 : (size_t(1) << (j - 1)) + in.Get(j - 1)) + 1;
    // Copies byte by byte, since a match may overlap what it writes: distance 1 repeats the last
    // byte. The size test cuts a match off at the member's end.
    for (size_t k = 0; k < length && out->size() < size; ++k) {
      // Before the start the dictionary holds blanks.
      out->push_back(distance > out->size() ? uint8_t(' ') : (*out)[out->size() - distance]);
    }
  }
  return Decoded::kOk;
}

}  // namespace

// An unsupported method leaves out untouched; with kBadCrc the decoded bytes stay in it.
Decoded DecodeMember(const uint8_t* packed, size_t packed_size, const Member& m, std::vector<uint8_t>* out) {
  Decoded r;
  if (m.method == "-lh0-" || m.method == "-lz4-") {
    if (packed_size != m.size) return Decoded::kDamaged;
    out->assign(packed, packed + packed_size);
    r = Decoded::kOk;
  } else if (m.method == "-lh5-") {
    r = DecodeLz(packed, packed_size, 13, m.size, out);
  } else if (m.method == "-lh6-") {
    r = DecodeLz(packed, packed_size, 15, m.size, out);
  } else if (m.method == "-lh7-") {
    r = DecodeLz(packed, packed_size, 16, m.size, out);
  } else {
    return Decoded::kUnsupported;
  }
  if (r != Decoded::kOk) return r;
  return Crc16(out->data(), out->size()) == m.crc ? Decoded::kOk : Decoded::kBadCrc;
}

}  // namespace standin::lha
