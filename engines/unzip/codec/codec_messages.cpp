// codec_messages.cpp -- message texts by id, and what the engine makes of each decoder result.
#include "engines/unzip/codec/codec_messages.h"

#include "engines/unzip/codec/decoder_io.h"
#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/unreduce.h"
#include "engines/unzip/codec/unshrink.h"

namespace tk::unzip {

// Maps decoder message ids, decoder kinds and decoder results to what the engine logs and records
// for a member. The outcome's message id selects a format text, whose first %s takes the decoder's
// name. The functions are plain switches and share no state.
const char* CodecMessageText(int id) {
  switch (id) {
    case kMsgIncompleteDistanceTree:
      return kTextIncompleteDistanceTree;
    case kMsgIncompleteLiteralTree:
      return kTextIncompleteLiteralTree;
    case kMsgNotEnoughMemory:
      return kTextNotEnoughMemory;
    case kMsgInvalidCompressedData:
      return kTextInvalidCompressedData;
    default:
      return nullptr;
  }
}

const char* DecoderName(DecoderKind kind) {
  switch (kind) {
    case DecoderKind::kUnshrink:
      return "unshrink";
    case DecoderKind::kUnreduce:
      return "unreduce";
    case DecoderKind::kExplode:
      return "explode";
    case DecoderKind::kInflate:
      return "inflate";
  }
  // Reached only with a value that is none of the enumerators.
  return "";
}

DecoderOutcome DescribeDecoderResult(DecoderKind kind, int result) {
  // Tested before the switch because the decoders share this code. Further down, explode and
  // inflate would turn it into bad data with result 2.
  if (result == kDecodeWriteFailed) return {0, 50};
  switch (kind) {
    case DecoderKind::kUnshrink:
    case DecoderKind::kUnreduce:
      // Bad data is left to the CRC check.
      if (result == kUnshrinkNoMemory || result == kUnreduceNoMemory) return {kMsgNotEnoughMemory, 5};
      return {0, 0};
    case DecoderKind::kExplode:
      if (result == kExplodeOk || result == kExplodeLeftOver) return {0, 0};
      if (result == kExplodeNoMemory) return {kMsgNotEnoughMemory, 5};
      // Over-subscribed trees and bad bit-length tables end here too, with the same message as
      // plain bad data.
      return {kMsgInvalidCompressedData, 2};
    case DecoderKind::kInflate:
      if (result == kInflateOk) return {0, 0};
      if (result == kInflateNoMemory) return {kMsgNotEnoughMemory, 5};
      return {kMsgInvalidCompressedData, 2};
  }
  return {0, 0};
}

}  // namespace tk::unzip
