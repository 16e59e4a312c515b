// inflate.cpp -- the engine's method 8: the shared inflate core, its incomplete trees told in the engine's words.
#include "engines/unzip/codec/inflate.h"

#include "engines/unzip/codec/codec_messages.h"

namespace tk::unzip {

int Inflate(const DecoderIo& io) {
  int r = codec::Inflate(io.in, io.out, io.alloc);
  switch (r) {
    case codec::kInflateIncompleteLiteralTree:
      io.messages.Show(kMsgIncompleteLiteralTree, kTextIncompleteLiteralTree);
      return kInflateBadData;
    case codec::kInflateIncompleteDistanceTree:
      io.messages.Show(kMsgIncompleteDistanceTree, kTextIncompleteDistanceTree);
      return kInflateBadData;
    default:
      return r;
  }
}

}  // namespace tk::unzip
