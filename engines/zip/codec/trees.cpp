// trees.cpp -- Huffman trees and blocks: symbol tallies, tree building, the stored/fixed/dynamic choice.
#include <cstring>

#include "engines/zip/codec/deflate_state.h"
#include "engines/zip/codec/deflate_tables.h"

namespace tk::zip::detail {
namespace {

constexpr unsigned kRep3To6 = 16;     // repeat the previous length 3-6 times, 2 extra bits
constexpr unsigned kRepZ3To10 = 17;   // 3-10 zeros, 3 extra bits
constexpr unsigned kRepZ11To138 = 18; // 11-138 zeros, 7 extra bits

const TreeDesc kLDesc = {kCodes.static_llen, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits};
const TreeDesc kDDesc = {kCodes.static_dlen, kExtraDBits, 0, kDCodes, kMaxBits};
const TreeDesc kBLDesc = {nullptr, kExtraBLBits, 0, kBLCodes, kMaxBLBits};

}  // namespace

void DeflateState::ct_init() {
  file_type = 0xFFFF;
  InitBlock();
}

void DeflateState::InitBlock() {
  std::memset(ltree.freq, 0, sizeof(ltree.freq));
  std::memset(dtree.freq, 0, sizeof(dtree.freq));
  std::memset(bltree.freq, 0, sizeof(bltree.freq));
  ltree.freq[kEndBlock] = 1;
  opt_len = static_len = 0;
  last_lit = last_dist = 0;
}

// Levels above 2 end a block early when matches are rare and the block would already code to
// less than half its size, so that a new tree can follow the data.
bool DeflateState::TruncateBlock(unsigned pos) {
  uint64_t out_length = uint64_t(last_lit) * 8;
  for (unsigned d = 0; d < kDCodes; ++d) out_length += uint64_t(dtree.freq[d]) * (5 + kExtraDBits[d]);
  out_length >>= 3;
  long in_length = long(pos) - block_start;
  return last_dist < last_lit / 2 && long(out_length) < in_length / 2;
}

void DeflateState::GuessFileType() {
  unsigned long binary = 0, text = 0;
  for (unsigned n = 0; n < 7; ++n) binary += ltree.freq[n];
  for (unsigned n = 7; n < 128; ++n) text += ltree.freq[n];
  for (unsigned n = 128; n < kLiterals; ++n) binary += ltree.freq[n];
  file_type = (text >> 2) < binary ? 0 : 1;
}

// Heap of tree nodes, least frequent on top; equal frequencies put the shallower subtree first.
static inline bool Smaller(const Tree& t, const uint8_t* depth, int n, int m) {
  return t.freq[n] < t.freq[m] || (t.freq[n] == t.freq[m] && depth[n] <= depth[m]);
}

void DeflateState::SiftHeapDown(Tree& t, int k) {
  int v = heap[k];
  int j = k << 1;
  while (j <= heap_len) {
    if (j < heap_len && Smaller(t, depth, heap[j + 1], heap[j])) ++j;
    if (Smaller(t, depth, v, heap[j])) break;
    heap[k] = heap[j];
    k = j;
    j <<= 1;
  }
  heap[k] = v;
}

// Gives every leaf its depth, at most desc.max_length bits. When the tree is too deep, the
// overflowing leaves are moved up and the counts repaired, then the lengths are handed out
// again from the longest down in frequency order; opt_len and static_len get the block's bits.
void DeflateState::GenerateBitLengths(Tree& t, const TreeDesc& desc) {
  const int max_code = t.max_code;
  const unsigned max_length = desc.max_length;
  std::memset(bl_count, 0, sizeof(bl_count));

  t.len[heap[heap_max]] = 0;  // the root
  int overflow = 0;
  int h;
  for (h = heap_max + 1; h < int(kHeapSize); ++h) {
    int n = heap[h];
    unsigned bits = t.len[t.dad[n]] + 1;
    if (bits > max_length) {
      bits = max_length;
      ++overflow;
    }
    t.len[n] = uint16_t(bits);
    if (n > max_code) continue;  // an inner node
    ++bl_count[bits];
    unsigned xbits = unsigned(n) >= desc.extra_base ? desc.extra_bits[n - desc.extra_base] : 0;
    uint64_t f = t.freq[n];
    opt_len += f * (bits + xbits);
    if (desc.static_len) static_len += f * (desc.static_len[n] + xbits);
  }
  if (overflow == 0) return;

  do {
    unsigned bits = max_length - 1;
    while (bl_count[bits] == 0) --bits;
    --bl_count[bits];        // a leaf moves down from this level,
    bl_count[bits + 1] += 2; // joined by an overflowing leaf as its sibling,
    --bl_count[max_length];  // and the overflowing leaf's old place is gone
    overflow -= 2;
  } while (overflow > 0);

  // heap[] from heap_max on holds the nodes by frequency; the rarest get the longest codes.
  h = kHeapSize;
  for (unsigned bits = max_length; bits != 0; --bits) {
    unsigned n = bl_count[bits];
    while (n != 0) {
      int m = heap[--h];
      if (m > max_code) continue;
      if (t.len[m] != bits) {
        opt_len += (uint64_t(bits) - t.len[m]) * t.freq[m];
        t.len[m] = uint16_t(bits);
      }
      --n;
    }
  }
}

void DeflateState::GenerateCodes(Tree& t, int max_code) {
  uint16_t next_code[kMaxBits + 1];
  unsigned code = 0;
  for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + bl_count[bits - 1]) << 1;
    next_code[bits] = uint16_t(code);
  }
  for (int n = 0; n <= max_code; ++n) {
    unsigned len = t.len[n];
    if (len == 0) continue;
    t.code[n] = uint16_t(ReverseBits(next_code[len]++, len));
  }
}

void DeflateState::BuildTree(Tree& t, const TreeDesc& desc) {
  const int elems = int(desc.elems);
  int max_code = -1;
  heap_len = 0;
  heap_max = kHeapSize;
  for (int n = 0; n < elems; ++n) {
    if (t.freq[n] != 0) {
      heap[++heap_len] = max_code = n;
      depth[n] = 0;
    } else {
      t.len[n] = 0;
    }
  }
  // RFC 1951 needs two codes at least; the made-up ones do not count in the block's size.
  while (heap_len < 2) {
    int node = heap[++heap_len] = (max_code < 2 ? ++max_code : 0);
    t.freq[node] = 1;
    depth[node] = 0;
    --opt_len;
    if (desc.static_len) static_len -= desc.static_len[node];
  }
  t.max_code = max_code;

  for (int n = heap_len / 2; n >= 1; --n) SiftHeapDown(t, n);

  int node = elems;
  do {
    int n = heap[1];
    heap[1] = heap[heap_len--];
    SiftHeapDown(t, 1);
    int m = heap[1];
    heap[--heap_max] = n;
    heap[--heap_max] = m;
    t.freq[node] = uint16_t(t.freq[n] + t.freq[m]);
    depth[node] = uint8_t((depth[n] >= depth[m] ? depth[n] : depth[m]) + 1);
    t.dad[n] = t.dad[m] = uint16_t(node);
    heap[1] = node++;
    SiftHeapDown(t, 1);
  } while (heap_len >= 2);
  heap[--heap_max] = heap[1];

  GenerateBitLengths(t, desc);
  GenerateCodes(t, max_code);
}

// Counts, in the code-length tree's frequencies, what SendTree will send for t.
void DeflateState::ScanTree(const Tree& t, int max_code) {
  int prevlen = -1;
  int nextlen = t.len[0];
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  for (int n = 0; n <= max_code; ++n) {
    int curlen = nextlen;
    nextlen = n < max_code ? t.len[n + 1] : -1;
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      bltree.freq[curlen] = uint16_t(bltree.freq[curlen] + count);
    } else if (curlen != 0) {
      if (curlen != prevlen) ++bltree.freq[curlen];
      ++bltree.freq[kRep3To6];
    } else if (count <= 10) {
      ++bltree.freq[kRepZ3To10];
    } else {
      ++bltree.freq[kRepZ11To138];
    }
    count = 0;
    prevlen = curlen;
    if (nextlen == 0) {
      max_count = 138, min_count = 3;
    } else if (curlen == nextlen) {
      max_count = 6, min_count = 3;
    } else {
      max_count = 7, min_count = 4;
    }
  }
}

void DeflateState::SendTree(const Tree& t, int max_code) {
  int prevlen = -1;
  int nextlen = t.len[0];
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  auto send_code = [this](unsigned c) { out.SendBits(bltree.code[c], bltree.len[c]); };
  for (int n = 0; n <= max_code; ++n) {
    int curlen = nextlen;
    nextlen = n < max_code ? t.len[n + 1] : -1;
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      do send_code(curlen);
      while (--count != 0);
    } else if (curlen != 0) {
      if (curlen != prevlen) {
        send_code(curlen);
        --count;
      }
      send_code(kRep3To6);
      out.SendBits(count - 3, 2);
    } else if (count <= 10) {
      send_code(kRepZ3To10);
      out.SendBits(count - 3, 3);
    } else {
      send_code(kRepZ11To138);
      out.SendBits(count - 11, 7);
    }
    count = 0;
    prevlen = curlen;
    if (nextlen == 0) {
      max_count = 138, min_count = 3;
    } else if (curlen == nextlen) {
      max_count = 6, min_count = 3;
    } else {
      max_count = 7, min_count = 4;
    }
  }
}

// Builds the code-length tree; returns the index, in the sending order, of the last
// code-length code to send (at least 3, so that 4 or more are sent).
int DeflateState::BuildBitLengthTree() {
  ScanTree(ltree, ltree.max_code);
  ScanTree(dtree, dtree.max_code);
  BuildTree(bltree, kBLDesc);
  int max_blindex;
  for (max_blindex = kBLCodes - 1; max_blindex >= 3; --max_blindex)
    if (bltree.len[kBLOrder[max_blindex]] != 0) break;
  opt_len += 3 * (uint64_t(max_blindex) + 1) + 5 + 5 + 4;
  return max_blindex;
}

void DeflateState::SendAllTrees(int lcodes, int dcodes, int blcodes) {
  out.SendBits(lcodes - 257, 5);
  out.SendBits(dcodes - 1, 5);
  out.SendBits(blcodes - 4, 4);
  for (int rank = 0; rank < blcodes; ++rank) out.SendBits(bltree.len[kBLOrder[rank]], 3);
  SendTree(ltree, lcodes - 1);
  SendTree(dtree, dcodes - 1);
}

void DeflateState::CompressBlock(const uint16_t* lcode, const uint16_t* llen, const uint16_t* dcode,
                                 const uint16_t* dlen) {
  BitOutput::Run run(out);
  const unsigned n = last_lit;
  for (unsigned i = 0; i < n; ++i) {
    unsigned lc = lbuf[i];
    unsigned dist = dbuf[i];
    if (dist == 0) {
      run.Send(lcode[lc], llen[lc]);
      continue;
    }
    unsigned code = kCodes.length_code[lc];
    unsigned sym = code + kLiterals + 1;
    unsigned extra = kExtraLBits[code];
    // The length code and its extra bits together are at most 20 bits.
    run.Send(lcode[sym] | ((lc - kCodes.base_length[code]) << llen[sym]), llen[sym] + extra);
    --dist;
    code = DistCode(dist);
    extra = kExtraDBits[code];
    run.Send(dcode[code] | ((dist - kCodes.base_dist[code]) << dlen[code]), dlen[code] + extra);
  }
  run.Send(lcode[kEndBlock], llen[kEndBlock]);
  run.Finish();
}

void DeflateState::FlushBlock(const uint8_t* buf, uint32_t stored_len, bool last) {
  if (file_type == 0xFFFF) GuessFileType();

  BuildTree(ltree, kLDesc);
  BuildTree(dtree, kDDesc);
  int max_blindex = BuildBitLengthTree();

  uint64_t opt_lenb = (opt_len + 3 + 7) >> 3;
  uint64_t static_lenb = (static_len + 3 + 7) >> 3;
  if (static_lenb <= opt_lenb) opt_lenb = static_lenb;

  if (buf != nullptr && uint64_t(stored_len) + 4 <= opt_lenb) {
    // LEN is 16 bits: a longer stretch goes out as several stored blocks.
    do {
      uint32_t piece = stored_len > 0xFFFF ? 0xFFFF : stored_len;
      stored_len -= piece;
      out.SendBits((last && stored_len == 0) ? 1 : 0, 3);
      out.CopyStoredBlock(buf, piece, true);
      buf += piece;
    } while (stored_len != 0);
  } else if (static_lenb == opt_lenb) {
    out.SendBits(2 + (last ? 1 : 0), 3);
    CompressBlock(kCodes.static_lcode, kCodes.static_llen, kCodes.static_dcode, kCodes.static_dlen);
  } else {
    out.SendBits(4 + (last ? 1 : 0), 3);
    SendAllTrees(ltree.max_code + 1, dtree.max_code + 1, max_blindex + 1);
    CompressBlock(ltree.code, ltree.len, dtree.code, dtree.len);
  }
  InitBlock();
  if (last) out.AlignBitOutput();
}

}  // namespace tk::zip::detail
