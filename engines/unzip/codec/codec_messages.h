// codec_messages.h -- the decoders' message ids and texts, and what each decoder result means for the member.
#pragma once

namespace tk::unzip {

// String-table ids of the messages the decoders and their callers use.
enum CodecMessageId : int {
  kMsgIncompleteDistanceTree = 1003,  // shown by inflate, in a box
  kMsgIncompleteLiteralTree = 1004,   // shown by inflate, in a box
  kMsgNotEnoughMemory = 1008,         // logged by the engine: format with the decoder name and member name
  kMsgInvalidCompressedData = 1010,   // logged by the engine: format with the decoder name and member name
};

inline constexpr char kTextIncompleteDistanceTree[] = "DIVUROD Error: Incomplete distance tree.";
inline constexpr char kTextIncompleteLiteralTree[] = "DIVUROD Error: Incomplete literal tree.";
inline constexpr char kTextNotEnoughMemory[] = " DIVUROD Error: Not enough memory to %s %s.";
inline constexpr char kTextInvalidCompressedData[] = " DIVUROD Error: Invalid compressed (%s) data for %s.";

// The text of one of the ids above, or null for any other id.
const char* CodecMessageText(int id);

enum class DecoderKind { kUnshrink, kUnreduce, kExplode, kInflate };

// The decoder's name as the messages 1008 and 1010 show it ("inflate", "explode"; "unshrink" and
// "unreduce" for their out-of-memory message, which only this port can give).
const char* DecoderName(DecoderKind kind);

// What the engine does with a decoder's result: the message to log (0 for none) and the member's
// result (0 when the CRC check decides). Inflate and explode: out of memory is 1008 and 5, bad data
// 1010 and 2, explode's bytes left over nothing. Unshrink and unreduce report damaged data only by
// stopping early, which the CRC check then shows, as their callers have always relied on.
// kDecodeWriteFailed gives no message (the sink reported it) and 50.
struct DecoderOutcome {
  int message_id;
  int member_result;
};
DecoderOutcome DescribeDecoderResult(DecoderKind kind, int result);

}  // namespace tk::unzip
