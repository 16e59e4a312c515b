// huffman_table.h -- decoding tables of canonical Huffman codes for explode, and the table results inflate shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/codec/decoder_io.h"

namespace tk::codec {

// A table entry is 32 bits: bits 0-7 the code bits used at this level, bits 8-15 the operation,
// bits 16-30 the value, bit 31 set on literal entries.
// Operations: 16 a literal or plain symbol (the value), 15 end of block, 0 to 13 the count of extra
// bits that follow (the value is the base), 17 and above a sub-table of (operation - 16) index bits
// starting at entry number value, 99 a code that does not exist.
enum : unsigned {
  kOpExtraMax = 13,
  kOpEndOfBlock = 15,
  kOpLiteral = 16,
  kOpInvalid = 99,
};
constexpr uint32_t kLiteralFlag = 0x80000000u;

inline unsigned EntryBits(uint32_t e) { return e & 0xFF; }
inline unsigned EntryOp(uint32_t e) { return (e >> 8) & 0xFF; }
inline unsigned EntryValue(uint32_t e) { return (e >> 16) & 0x7FFF; }

enum HuffmanResult : int {
  kHuffmanComplete = 0,
  kHuffmanIncomplete = 1,      // the table is built; codes that do not exist decode as operation 99
  kHuffmanOverSubscribed = 2,  // nothing is built
  kHuffmanNoMemory = 3,        // nothing is built
};

// The decoding table: a first level of 2^width entries indexed by the next width bits (least
// significant first), followed by its sub-tables, in one block from the allocator.
struct HuffmanTable {
  uint32_t* entries = nullptr;
  size_t size = 0;  // entries in all
};

// Builds the table of the canonical code with the given lengths (0 = symbol unused, at most 16),
// count symbols in all (at most 320). Symbols below plain are plain symbols: those below 256
// literal, the others end of block; symbol s >= plain takes bases[s - plain] as its value and
// extra_bits[s - plain] as its operation (99 marks a code that does not exist).
// width: in, the lookup width wanted; out, the width used: raised to the shortest length and
// lowered to the longest; 0 for an empty code (all lengths 0), whose one entry is operation 99.
// Result: kHuffmanComplete; kHuffmanIncomplete when the code leaves code space unused and its
// longest length is not 1 (a single code of length 1 counts as complete); kHuffmanOverSubscribed;
// kHuffmanNoMemory when the allocator gave nothing. On results 0 and 1 the caller owns *table and
// frees it with FreeHuffmanTable.
int BuildHuffmanTable(const uint16_t* lengths, unsigned count, unsigned plain, const uint16_t* bases,
                      const uint8_t* extra_bits, Allocator& alloc, HuffmanTable* table, unsigned* width);

// The index bits of a sub-table whose first code is len bits long, below a first level of root
// bits: the fewest that hold every code sharing its prefix, given remaining[l], the codes of each
// length l not yet placed (this one included), and maxlen, the longest code.
unsigned SubTableBits(const unsigned* remaining, unsigned len, unsigned root, unsigned maxlen);

// Frees the table's block (nothing when it holds none) and clears it.
void FreeHuffmanTable(Allocator& alloc, HuffmanTable* table);

// The same build into caller storage of capacity entries; *used receives the entries taken. When
// the table would not fit: kHuffmanIncomplete, with nothing built, for an incomplete code (whose
// table the caller then must not use), otherwise kHuffmanNoMemory.
int BuildHuffmanTableInto(const uint16_t* lengths, unsigned count, unsigned plain, const uint16_t* bases,
                          const uint8_t* extra_bits, uint32_t* storage, size_t capacity, size_t* used,
                          unsigned* width);

}  // namespace tk::codec
