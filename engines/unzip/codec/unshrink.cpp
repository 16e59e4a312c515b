// unshrink.cpp -- LZW decoding of shrunk members, with code size increases and partial clearing.
#include "engines/unzip/codec/unshrink.h"

#include <cstring>
#include <new>

#include "shared/codec/bit_input.h"

namespace tk::unzip {
using namespace codec;  // the shared bit input and Huffman tables
namespace {

constexpr unsigned kCodes = 8192;
constexpr unsigned kFirstFree = 257;
constexpr unsigned kControl = 256;
constexpr unsigned kMaxCodeSize = 13;
constexpr int16_t kFree = -1;
constexpr size_t kInBufSize = 4096;
constexpr size_t kOutBufSize = 8192;

struct State {
  BitInput in;
  int16_t prefix[kCodes];
  uint8_t suffix[kCodes];
  uint8_t stack[kCodes];  // filled from its end
  bool marked[kCodes];
  uint8_t out[kOutBufSize];
  size_t out_count;
  uint8_t inbuf[kInBufSize];
};

enum CodeRead { kGot, kEnded };

class Unshrinker {
 public:
  Unshrinker(const DecoderIo& io, State& s) : io_(io), s_(s) {}

  int Run() {
    s_.in.Init(&io_.in, s_.inbuf, kInBufSize);
    s_.out_count = 0;
    for (unsigned c = 0; c < 256; ++c) {
      s_.prefix[c] = 0;
      s_.suffix[c] = uint8_t(c);
    }
    for (unsigned c = 256; c < kCodes; ++c) {
      s_.prefix[c] = kFree;
      s_.suffix[c] = 0;
    }
    int r = Decode();
    if (r == kDecodeWriteFailed) return r;
    if (!Flush()) return kDecodeWriteFailed;
    return r;
  }

 private:
  // A code of code_size_ bits. The input has ended when bits were needed and no byte came; a
  // code cut short by the end is taken with zero bits in place of the missing ones.
  CodeRead ReadCode(unsigned* code) {
    BitInput& in = s_.in;
    if (in.bc < code_size_ && !in.FillReal(25)) return kEnded;
    *code = unsigned(in.bb & LowBits(code_size_));
    if (in.bc >= code_size_) {
      in.Drop(code_size_);
    } else {
      in.bb = 0;
      in.bc = 0;
    }
    return kGot;
  }

  bool Flush() {
    if (s_.out_count && !io_.out.Write(s_.out, s_.out_count)) return false;
    s_.out_count = 0;
    return true;
  }

  bool Put(const uint8_t* p, size_t n) {
    while (n) {
      size_t room = kOutBufSize - s_.out_count;
      size_t k = n < room ? n : room;
      std::memcpy(s_.out + s_.out_count, p, k);
      s_.out_count += k;
      p += k;
      n -= k;
      if (s_.out_count == kOutBufSize && !Flush()) return false;
    }
    return true;
  }

  // Frees every code from 257 below the free code that no other such code uses as its prefix.
  void PartialClearCodes() {
    for (unsigned c = kFirstFree; c < free_code_; ++c) s_.marked[c] = true;
    for (unsigned c = kFirstFree; c < free_code_; ++c) {
      int p = s_.prefix[c];
      if (p > int(kControl) && unsigned(p) < free_code_) s_.marked[p] = false;
    }
    for (unsigned c = kFirstFree; c < free_code_; ++c)
      if (s_.marked[c]) s_.prefix[c] = kFree;
    free_code_ = kFirstFree;
    while (free_code_ < kCodes && s_.prefix[free_code_] != kFree) ++free_code_;
  }

  int Decode() {
    code_size_ = 9;
    free_code_ = kFirstFree;
    unsigned code;
    if (ReadCode(&code) == kEnded) return kUnshrinkOk;
    if (code > 255) return kUnshrinkBadData;
    uint8_t first = uint8_t(code);
    if (!Put(&first, 1)) return kDecodeWriteFailed;
    for (;;) {
      unsigned prev = code;
      if (ReadCode(&code) == kEnded) return kUnshrinkOk;
      while (code == kControl) {
        unsigned sub;
        if (ReadCode(&sub) == kEnded) return kUnshrinkOk;
        if (sub == 1) {
          if (++code_size_ > kMaxCodeSize) return kUnshrinkBadData;
        } else if (sub == 2) {
          PartialClearCodes();
        }
        if (ReadCode(&code) == kEnded) return kUnshrinkOk;
      }

      // Walk the string from its last byte back; a code not yet defined stands for the previous
      // string followed by its own first byte. The stack bounds the walk, so a damaged table that
      // loops ends as bad data.
      uint8_t* const stack_end = s_.stack + kCodes;
      uint8_t* sp = stack_end;
      unsigned c = code;
      if (s_.prefix[c] == kFree) {
        *--sp = first;
        c = prev;
      }
      while (c > kControl) {
        if (sp == s_.stack) return kUnshrinkBadData;
        if (s_.prefix[c] == kFree) {
          *--sp = first;
          c = prev;
        } else {
          *--sp = s_.suffix[c];
          c = unsigned(s_.prefix[c]);
        }
      }
      if (sp == s_.stack) return kUnshrinkBadData;
      first = s_.suffix[c];
      *--sp = first;
      if (!Put(sp, size_t(stack_end - sp))) return kDecodeWriteFailed;

      if (free_code_ < kCodes) {
        s_.prefix[free_code_] = int16_t(prev);
        s_.suffix[free_code_] = first;
        do ++free_code_;
        while (free_code_ < kCodes && s_.prefix[free_code_] != kFree);
      }
    }
  }

  const DecoderIo& io_;
  State& s_;
  unsigned code_size_ = 9;
  unsigned free_code_ = kFirstFree;
};

}  // namespace

int UnshrinkMember(const DecoderIo& io) {
  void* block = io.alloc.Allocate(sizeof(State));
  if (!block) return kUnshrinkNoMemory;
  State* s = new (block) State;
  int r = Unshrinker(io, *s).Run();
  s->~State();
  io.alloc.Free(block);
  return r;
}

}  // namespace tk::unzip
