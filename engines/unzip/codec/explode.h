// explode.h -- the decoder of ZIP method 6 (implode: Shannon-Fano trees over a 4 KB or 8 KB dictionary).
#pragma once

#include <cstdint>

#include "engines/unzip/codec/decoder_io.h"

namespace tk::unzip {

enum ExplodeResult : int {
  kExplodeOk = 0,
  kExplodeBadData = 1,         // a code that does not exist, an incomplete tree, data ended early
  kExplodeOverSubscribed = 2,  // a tree with more codes than code space
  kExplodeNoMemory = 3,
  kExplodeBadBitLengths = 4,   // a bit-length table that does not give every code a length
  kExplodeLeftOver = 5,        // done, but compressed bytes were left over: not an error
  // kDecodeWriteFailed (50): the sink refused data
};

// General-purpose flag bits that choose the variant.
constexpr uint16_t kExplode8KDictionary = 0x02;
constexpr uint16_t kExplodeLiteralTree = 0x04;

// Decodes an imploded member into exactly uncompressed_size bytes (from the local header; a copy
// reaching past it is cut there). flags: the local header's general-purpose flags. Copies reaching
// back before the member's start give zero bytes. Bytes decoded before a failure have been written
// to io.out. Returns an ExplodeResult or kDecodeWriteFailed.
int Explode(const DecoderIo& io, uint16_t flags, uint32_t uncompressed_size);

// The distance tree's lookup width for a member of this compressed size: 7, or 8 above 200,000 bytes.
unsigned ExplodeDistanceWidth(uint32_t compressed_size);

}  // namespace tk::unzip
