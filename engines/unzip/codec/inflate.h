// inflate.h -- the decoder of ZIP method 8 (deflate, raw, without zlib or gzip wrapper).
#pragma once

#include "engines/unzip/codec/decoder_io.h"

namespace tk::unzip {

enum InflateResult : int {
  kInflateOk = 0,
  kInflateBadData = 1,     // damaged or truncated data, incomplete trees, distance before the start
  kInflateBadCode = 2,     // block type 3, over-subscribed code
  kInflateNoMemory = 3,
  // kDecodeWriteFailed (50): the sink refused data
};

// Decodes one member's deflate stream from io.in to io.out, up to the end of its last block; any
// bytes after that are ignored. The output is bounded by the input (deflate expands at most about
// 1,032 to 1), not by the header's size. Every byte decoded before a failure has been written to
// io.out. An incomplete literal/length or distance tree of a dynamic block also shows message 1004
// or 1003 through io.messages. Returns an InflateResult or kDecodeWriteFailed.
int Inflate(const DecoderIo& io);

}  // namespace tk::unzip
