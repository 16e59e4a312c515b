// inflate.h -- the suite's one deflate decoder (RFC 1951, raw, without zlib or gzip wrapper).
//
// The unzip engine, the gzip module and the installer's engine each wrap it with their own
// messages and result codes; this core only decodes.
#pragma once

#include <cstdint>

#include "shared/codec/decoder_io.h"

namespace tk::codec {

enum InflateResult : int {
  kInflateOk = 0,
  kInflateBadData = 1,     // damaged or truncated data, bad lengths, distance before the start
  kInflateBadCode = 2,     // block type 3, over-subscribed code
  kInflateNoMemory = 3,
  kInflateIncompleteLiteralTree = 4,   // a dynamic block's literal/length code leaves codes unused
  kInflateIncompleteDistanceTree = 5,  // the same for its distance code
  // kDecodeWriteFailed (50): the sink refused data
};

// Decodes one deflate stream from in to out, up to the end of its last block; bytes after that
// are not decoded (though the input may have been read ahead). The output is bounded by the input
// (deflate expands at most about 1,032 to 1). Every byte decoded before a failure has been written
// to out (or filled into the buffer it lent; see OutputSink::Lend). consumed, when not null,
// receives the compressed bytes the stream took (a partly used last byte counts), so that a
// wrapper can find what follows the stream (the gzip trailer).
// Returns an InflateResult or kDecodeWriteFailed.
int Inflate(ByteSource& in, OutputSink& out, Allocator& alloc, uint64_t* consumed = nullptr);

// On x86 the inner loop has a second build for processors with the BMI2 shifts, taken where the
// processor has them. Tests and fuzzers pass false to run the loop older processors run; the
// output is the same either way.
void SetInflateFastShifts(bool allowed);

}  // namespace tk::codec
