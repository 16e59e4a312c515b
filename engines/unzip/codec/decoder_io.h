// decoder_io.h -- the small interfaces through which the unzip decoders read, write, allocate and report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/codec/decoder_io.h"

namespace tk::unzip {

// The stream, output and memory interfaces are the suite's shared ones (shared/codec).
using codec::Allocator;
using codec::ByteSource;
using codec::kDecodeWriteFailed;
using codec::OutputSink;

// Messages a decoder shows the user itself (the engine shows them in a box and may log them).
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // id and text from codec_messages.h.
  virtual void Show(int id, const char* text) = 0;
};

// One decoder call's connections to the engine. All four must stay valid for the call.
struct DecoderIo {
  ByteSource& in;
  OutputSink& out;
  Allocator& alloc;
  MessageSink& messages;
};

}  // namespace tk::unzip
