// inflate.h -- the decoder of ZIP method 8: the suite's inflate core with the engine's messages.
#pragma once

#include "engines/unzip/codec/decoder_io.h"
#include "shared/codec/inflate.h"

namespace tk::unzip {

// The results the engine knows; an incomplete tree comes back as kInflateBadData after its box.
using codec::InflateResult;
using codec::kInflateBadCode;
using codec::kInflateBadData;
using codec::kInflateNoMemory;
using codec::kInflateOk;

// Decodes one member's deflate stream from io.in to io.out, up to the end of its last block; any
// bytes after that are ignored. The output is bounded by the input (deflate expands at most about
// 1,032 to 1), not by the header's size. Every byte decoded before a failure has been written to
// io.out. An incomplete literal/length or distance tree of a dynamic block also shows message 1004
// or 1003 through io.messages. Returns kInflateOk, kInflateBadData, kInflateBadCode,
// kInflateNoMemory or kDecodeWriteFailed.
int Inflate(const DecoderIo& io);

}  // namespace tk::unzip
