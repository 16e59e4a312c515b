// unshrink.h -- the decoder of ZIP method 1 (shrink: LZW with 9- to 13-bit codes and partial clearing).
#pragma once

#include "engines/unzip/codec/decoder_io.h"

namespace tk::unzip {

enum UnshrinkResult : int {
  kUnshrinkOk = 0,       // the input ended at a code boundary (any bits after the last code are padding)
  kUnshrinkBadData = 1,  // a first code above 255, a code size above 13, or a string longer than the stack
  kUnshrinkNoMemory = 3,
  // kDecodeWriteFailed (50): the sink refused data
};

// Decodes the member's codes until its compressed bytes are used up. Bytes decoded before a
// failure have been written to io.out. Returns an UnshrinkResult or kDecodeWriteFailed.
int UnshrinkMember(const DecoderIo& io);

}  // namespace tk::unzip
