// huffman_table.cpp -- BuildHuffmanTable: canonical codes to two-level lookup tables.
#include "shared/codec/huffman_table.h"

namespace tk::codec {
namespace {

// Turns a list of code lengths into a lookup table in two passes over the same routine. Build
// first runs without a destination to count the entries, then again to write them; both passes
// start from the width the caller asked for, so they lay the table out alike. BuildHuffmanTable
// allocates the counted size, while BuildHuffmanTableInto compares it with the caller's capacity
// before anything is written. Within Build, SubTableBits sizes each second-level table as the
// first code with a new prefix turns up.
constexpr unsigned kMaxLength = 16;
constexpr unsigned kMaxSymbols = 320;
constexpr uint32_t kInvalidEntry = uint32_t(kOpInvalid) << 8;

// Canonical codes count up with their first bit highest, but lookups index with the first bit
// lowest. Code 110 of length 3 therefore becomes index 011.
uint32_t Reverse(uint32_t code, unsigned len) {
  uint32_t r = 0;
  for (unsigned i = 0; i < len; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

uint32_t SymbolEntry(unsigned s, unsigned plain, const uint16_t* bases, const uint8_t* extra) {
  if (s < plain) {
    if (s < 256) return kLiteralFlag | uint32_t(s) << 16 | uint32_t(kOpLiteral) << 8;
    return uint32_t(kOpEndOfBlock) << 8;
  }
  unsigned op = extra[s - plain];
  // Larger values would collide with the end-of-block, literal or sub-table operations.
  if (op > kOpExtraMax) return kInvalidEntry;
  return uint32_t(bases[s - plain] & 0x7FFF) << 16 | uint32_t(op) << 8;
}

// With dst null only counts the entries needed. Sub-tables get the smallest width that holds all
// codes sharing their first-level prefix, so there are never more than two levels.
int Build(const uint16_t* lengths, unsigned count, unsigned plain, const uint16_t* bases, const uint8_t* extra,
          unsigned* width, uint32_t* dst, size_t capacity, size_t* used) {
  if (count > kMaxSymbols) return kHuffmanOverSubscribed;
  unsigned cnt[kMaxLength + 1] = {};
  for (unsigned i = 0; i < count; ++i) {
    if (lengths[i] > kMaxLength) return kHuffmanOverSubscribed;
    ++cnt[lengths[i]];
  }
  if (cnt[0] == count) {
    *width = 0;
    *used = 1;
    if (dst) {
      if (capacity < 1) return kHuffmanNoMemory;
      dst[0] = kInvalidEntry;
    }
    return kHuffmanComplete;
  }
  // Both searches end because the all-zero case has already returned.
  unsigned minl = 1, maxl = kMaxLength;
  while (cnt[minl] == 0) ++minl;
  while (cnt[maxl] == 0) --maxl;
  unsigned w = *width;
  if (w < minl) w = minl;
  if (w > maxl) w = maxl;

  // left is the number of codes still free at each length. Lengths 1, 2, 2 give 1, then 0; lengths
  // 1, 1, 1 give 2 - 3 = -1, one code too many.
  int left = 1;
  for (unsigned l = 1; l <= kMaxLength; ++l) {
    left = (left << 1) - int(cnt[l]);
    if (left < 0) return kHuffmanOverSubscribed;
  }

  // A counting sort: symbols end up ordered by length, then by number, which is the order
  // canonical codes are handed out.
  uint16_t offs[kMaxLength + 2];
  offs[1] = 0;
  for (unsigned l = 1; l <= kMaxLength; ++l) offs[l + 1] = uint16_t(offs[l] + cnt[l]);
  uint16_t sorted[kMaxSymbols];
  for (unsigned s = 0; s < count; ++s)
    if (lengths[s]) sorted[offs[lengths[s]]++] = uint16_t(s);

  const size_t root = size_t(1) << w;
  size_t next = root;
  if (dst) {
    if (capacity < root) return kHuffmanNoMemory;
    for (size_t i = 0; i < root; ++i) dst[i] = kInvalidEntry | w;
  }
  unsigned remaining[kMaxLength + 1];
  for (unsigned l = 0; l <= kMaxLength; ++l) remaining[l] = cnt[l];
  uint32_t code = 0;
  unsigned k = 0;
  uint32_t sub_prefix = ~0u;
  size_t sub_start = 0;
  unsigned sub_bits = 0;
  for (unsigned l = minl; l <= maxl; ++l, code <<= 1) {
    for (unsigned i = 0; i < cnt[l]; ++i, ++code, --remaining[l]) {
      unsigned s = sorted[k++];
      uint32_t rev = Reverse(code, l);
      if (l <= w) {
        if (!dst) continue;
        uint32_t e = SymbolEntry(s, plain, bases, extra) | l;
        // The bits above a short code may be anything, so its entry repeats. With w = 3, a 2-bit
        // code at index 1 fills slots 1 and 5.
        for (size_t j = rev; j < root; j += size_t(1) << l) dst[j] = e;
        continue;
      }
      // Codes sharing their first w bits are consecutive in canonical order, so comparing with the
      // last prefix is enough to detect a new sub-table.
      uint32_t prefix = rev & uint32_t(root - 1);
      if (prefix != sub_prefix) {
        const unsigned sb = SubTableBits(remaining, l, w, maxl);
        sub_prefix = prefix;
        sub_start = next;
        sub_bits = sb;
        next += size_t(1) << sb;
        if (dst) {
          // A link stores its start in the 15-bit value field, so a later start cannot be
          // expressed.
          if (next > capacity || sub_start > 0x7FFF) return kHuffmanNoMemory;
          for (size_t j = sub_start; j < next; ++j) dst[j] = kInvalidEntry | (l - w);
          dst[prefix] = uint32_t(sub_start) << 16 | uint32_t(kOpLiteral + sb) << 8 | w;
        }
      }
      if (!dst) continue;
      uint32_t e = SymbolEntry(s, plain, bases, extra) | (l - w);
      for (size_t j = rev >> w; j < (size_t(1) << sub_bits); j += size_t(1) << (l - w)) dst[sub_start + j] = e;
    }
  }
  *width = w;
  *used = next;
  return (left > 0 && maxl != 1) ? kHuffmanIncomplete : kHuffmanComplete;
}

}  // namespace

// With root 9, len 11, maxlen 12 and 3 and 2 codes left of lengths 11 and 12, 2 bits leave one
// slot free, so the result widens to 3.
unsigned SubTableBits(const unsigned* remaining, unsigned len, unsigned root, unsigned maxlen) {
  unsigned sb = len - root;
  int room = 1 << sb;
  while (sb + root < maxlen) {
    room -= int(remaining[sb + root]);
    if (room <= 0) break;
    ++sb;
    room <<= 1;
  }
  return sb;
}

int BuildHuffmanTableInto(const uint16_t* lengths, unsigned count, unsigned plain, const uint16_t* bases,
                          const uint8_t* extra_bits, uint32_t* storage, size_t capacity, size_t* used,
                          unsigned* width) {
  // Size it first: an incomplete code may ask for a first level as wide as its shortest code.
  unsigned w = *width;
  size_t need = 0;
  int r = Build(lengths, count, plain, bases, extra_bits, &w, nullptr, 0, &need);
  if (r == kHuffmanOverSubscribed) return r;
  if (need > capacity) return r == kHuffmanIncomplete ? kHuffmanIncomplete : kHuffmanNoMemory;
  return Build(lengths, count, plain, bases, extra_bits, width, storage, capacity, used);
}

int BuildHuffmanTable(const uint16_t* lengths, unsigned count, unsigned plain, const uint16_t* bases,
                      const uint8_t* extra_bits, Allocator& alloc, HuffmanTable* table, unsigned* width) {
  table->entries = nullptr;
  table->size = 0;
  unsigned w = *width;
  size_t need = 0;
  int r = Build(lengths, count, plain, bases, extra_bits, &w, nullptr, 0, &need);
  if (r == kHuffmanOverSubscribed) return r;
  auto* block = static_cast<uint32_t*>(alloc.Allocate(need * sizeof(uint32_t)));
  if (!block) return kHuffmanNoMemory;
  w = *width;
  size_t used = 0;
  r = Build(lengths, count, plain, bases, extra_bits, &w, block, need, &used);
  // The counting pass does not test the sub-table start limit, so the second pass can still fail;
  // the block is then freed and the table stays empty.
  if (r != kHuffmanComplete && r != kHuffmanIncomplete) {
    alloc.Free(block);
    return r;
  }
  table->entries = block;
  table->size = used;
  *width = w;
  return r;
}

void FreeHuffmanTable(Allocator& alloc, HuffmanTable* table) {
  if (table->entries) alloc.Free(table->entries);
  table->entries = nullptr;
  table->size = 0;
}

}  // namespace tk::codec
