// decoder_io.h -- the small interfaces through which the suite's decoders read, write and allocate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk::codec {

// The compressed bytes of the stream being decoded.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to max (> 0) of the stream's next compressed bytes to dst and returns how many.
  // 0 only once the data has ended (a ZIP member's compressed size is used up, or the file ended).
  // May return fewer than max at any time; the decoders call again.
  virtual size_t Read(uint8_t* dst, size_t max) = 0;
  // The compressed size as the member's header gives it (explode picks a lookup width by it and
  // reports bytes left over against it); readers without such a header return what they know.
  virtual uint32_t CompressedSize() const = 0;
};

// Where decoded data goes, in order, as the decoder's window is flushed.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes len (> 0) decoded bytes; the sink does not keep the pointer. false means the write failed
  // (disk full): the decoder stops at once with kDecodeWriteFailed and writes nothing more.
  virtual bool Write(const uint8_t* data, size_t len) = 0;
  // A sink that gathers output in a buffer of its own may lend the free part of it, so that a
  // decoder able to (inflate) decodes straight into it in place of a window of its own that it
  // copies out of. Lend returns where the next byte goes and sets *room (> 0) to the bytes free
  // there, or returns null (the default): then data comes only through Write. The decoder hands
  // what it put there back with Filled, once: when it needs more room than there is, or before
  // it returns, whatever the result; false from Filled is a failed write. Output past the room
  // comes through Write. The rest of the room is scratch to the decoder.
  virtual uint8_t* Lend(size_t* room) {
    (void)room;
    return nullptr;
  }
  virtual bool Filled(size_t len) {
    (void)len;
    return true;
  }
};

// Working memory of one decoder call: window, tables, input buffer. Everything is freed before
// the decoder returns, whatever its result.
class Allocator {
 public:
  virtual ~Allocator() = default;
  // A block of size (> 0) bytes, contents undefined, or null when out of memory; the allocator
  // reports that failure itself, the decoder returns its out-of-memory result.
  virtual void* Allocate(size_t size) = 0;
  // Frees a block from Allocate; null is ignored.
  virtual void Free(void* block) = 0;
};

// Every decoder's result when the sink refused data.
constexpr int kDecodeWriteFailed = 50;

}  // namespace tk::codec
