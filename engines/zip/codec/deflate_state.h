// deflate_state.h -- the compressor's working state: window, hash chains, symbols, trees, bit output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engines/zip/codec/bit_output.h"
#include "engines/zip/codec/deflate.h"

namespace tk::zip::detail {

constexpr unsigned kWindowSize = 65536;  // two halves; matches reach back at most kMaxDist
constexpr unsigned kHalfWindow = 32768;
constexpr unsigned kWindowMask = kHalfWindow - 1;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kMaxDist = kHalfWindow - kMinLookahead;  // 32,506
constexpr unsigned kHashBits = 14;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kHashMask = kHashSize - 1;
constexpr unsigned kHashShift = 5;
constexpr unsigned kTooFar = 4096;
constexpr unsigned kInsertAhead = 128;  // below kMinLookahead (see DeflateStream)
static_assert(kInsertAhead <= kHalfWindow - kMaxDist, "a slot a search reads would be taken again");
// The second chains link the positions whose first four bytes hash alike (see FindLongestMatch).
// 16 bits: fewer collisions to step over pay for the larger table.
constexpr unsigned kHash4Bits = 16;
constexpr unsigned kHash4Size = 1u << kHash4Bits;
// The match comparison reads whole words and may run past the data by up to a match and a word.
constexpr unsigned kWindowPad = kMaxMatch + 16;

constexpr unsigned kLitBufSize = 16384;  // symbols per block at most
constexpr unsigned kLengthCodes = 29;
constexpr unsigned kLiterals = 256;
constexpr unsigned kLCodes = kLiterals + 1 + kLengthCodes;  // 286
constexpr unsigned kDCodes = 30;
constexpr unsigned kBLCodes = 19;
constexpr unsigned kHeapSize = 2 * kLCodes + 1;
constexpr unsigned kMaxBits = 15;
constexpr unsigned kMaxBLBits = 7;
constexpr unsigned kEndBlock = 256;

// One Huffman tree: the frequencies going in, the lengths and reversed codes coming out.
// Inner nodes (for the build) follow the leaves.
struct Tree {
  uint16_t freq[kHeapSize];
  uint16_t len[kHeapSize];
  uint16_t code[kHeapSize];
  uint16_t dad[kHeapSize];
  int max_code = 0;  // the largest code with a nonzero frequency
};

// What a tree is built from: the fixed lengths (for the fixed-code estimate), the extra bits
// of each code, the number of leaves and the longest code allowed.
struct TreeDesc {
  const uint16_t* static_len;
  const uint8_t* extra_bits;
  unsigned extra_base;
  unsigned elems;
  unsigned max_length;
};

struct DeflateState {
  // Match finder.
  uint8_t window[kWindowSize + kWindowPad];
  // The hash chains: a head per hash (0 is no entry) with a count of the strings put into that
  // chain, and per position (modulo 32 KB) the link to the next older one.
  struct ChainHead {
    uint16_t pos;
    uint16_t count;
  };
  ChainHead head[kHashSize];
  uint16_t prev[kHalfWindow];
  // Chains of four-byte strings: the link to the next older position with the same four-byte
  // hash, and apart from it (a walk reads the links, and a rank only for a candidate) the
  // position's rank in its three-byte chain (that chain's count when inserted).
  uint16_t link4[kHalfWindow];
  uint16_t rank4[kHalfWindow];
  uint16_t head4[kHash4Size];
  bool plain_search = false;  // tests: always walk the three-byte chain itself
  unsigned ins_h = 0;
  unsigned strstart = 0;
  unsigned lookahead = 0;
  unsigned match_start = 0;
  long block_start = 0;  // negative once the window has slid past it
  bool eof = false;
  unsigned good_length = 0;
  unsigned lazy_limit = 0;
  unsigned chain_length = 0;
  int level = 0;
  InputSource* in = nullptr;
  uint64_t input_size = 0;

  // Symbols of the current block: a literal, or a match's length - 3 with its distance
  // (dist 0 marks a literal).
  uint8_t lbuf[kLitBufSize];
  uint16_t dbuf[kLitBufSize];
  unsigned last_lit = 0;
  unsigned last_dist = 0;

  Tree ltree;
  Tree dtree;
  Tree bltree;
  uint8_t depth[kHeapSize];
  int heap[kHeapSize];
  int heap_len = 0;
  int heap_max = 0;
  uint16_t bl_count[kMaxBits + 1];
  uint64_t opt_len = 0;     // bits of the block with the dynamic trees, trees included
  uint64_t static_len = 0;  // bits of the block with the fixed codes
  uint16_t file_type = 0xFFFF;

  BitOutput out;

  // Match finder (deflate.cpp).
  void InitMatchState();
  void FillWindow();
  void InsertString(unsigned& h, unsigned pos);
  unsigned FindLongestMatch(unsigned cur_match, unsigned prev_length, unsigned pos, unsigned* start);
  unsigned SearchChain(unsigned cur_match, unsigned prev_length, unsigned chain, unsigned pos, unsigned* start);
  void DeflateStream();
  int32_t ReadInput(uint8_t* buf, uint32_t size);

  // Trees and blocks (trees.cpp).
  void ct_init();
  void InitBlock();
  // pos: the current position, for the estimate of TruncateBlock.
  bool TallyLiteral(unsigned c, unsigned pos);
  bool TallyMatch(unsigned dist, unsigned lc, unsigned pos);
  bool TruncateBlock(unsigned pos);
  void FlushBlock(const uint8_t* buf, uint32_t stored_len, bool last);
  void SiftHeapDown(Tree& t, int k);
  void BuildTree(Tree& t, const TreeDesc& desc);
  void GenerateBitLengths(Tree& t, const TreeDesc& desc);
  void GenerateCodes(Tree& t, int max_code);
  void ScanTree(const Tree& t, int max_code);
  void SendTree(const Tree& t, int max_code);
  int BuildBitLengthTree();
  void SendAllTrees(int lcodes, int dcodes, int blcodes);
  void CompressBlock(const uint16_t* lcode, const uint16_t* llen, const uint16_t* dcode,
                     const uint16_t* dlen);
  void GuessFileType();
};

}  // namespace tk::zip::detail
