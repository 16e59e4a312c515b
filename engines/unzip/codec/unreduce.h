// unreduce.h -- the decoder of ZIP methods 2 to 5 (reduce with compression factors 1 to 4).
#pragma once

#include <cstdint>

#include "engines/unzip/codec/decoder_io.h"

namespace tk::unzip {

enum UnreduceResult : int {
  kUnreduceOk = 0,
  kUnreduceBadData = 1,  // the data ended early, a follower index past its set, or a method not 2 to 5
  kUnreduceNoMemory = 3,
  // kDecodeWriteFailed (50): the sink refused data
};

// Decodes a reduced member of the given method (2 to 5) into exactly uncompressed_size bytes (the
// size from the local header; a run reaching past it is cut there). A run reaching back before the
// member's start gives zero bytes. Bytes decoded before a failure have been written to io.out.
// Returns an UnreduceResult or kDecodeWriteFailed.
int UnreduceMember(const DecoderIo& io, int method, uint32_t uncompressed_size);

}  // namespace tk::unzip
