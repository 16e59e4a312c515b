// test_decoder_failures.cpp -- out of memory and a failing sink: each decoder's result, nothing left allocated, no further writes.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "engines/unzip/codec/codec_messages.h"
#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/inflate.h"
#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/codec/unreduce.h"
#include "engines/unzip/codec/unshrink.h"
#include "test_paths.h"

namespace {

using namespace codec_test;
using namespace tk::unzip;

// Decodes members of real archives while the allocator or the sink is made to fail, and checks the
// result code, the blocks left allocated and the writes that still arrive. Samples collects the
// members, Decode picks the decoder by method, and each test passes in its own allocator and sink
// so it can inspect them after the decoder returns. The samples point into the archive bytes held
// by the caller's zips, which must outlive them. The last test decodes nothing and checks how
// results map to messages and member results.
struct Sample {
  int method;
  LocalMember member;
};

// One member of each method from the real archives (their bytes stay alive in `zips`).
std::vector<Sample> Samples(std::vector<Bytes>& zips) {
  std::vector<Sample> s;
  const char* files[] = {"pkzip/PKZ110ES.ZIP", "pkzip/PKZ80B1.ZIP", "pkzip/PKZ80B4.ZIP", "pkzip/PKZ110.ZIP",
                         "other/HWIMPODE.ZIP", "pkzip/PKZ204EN.ZIP"};
  // Room for all the archives up front, so that push_back does not relocate the vectors whose
  // bytes earlier samples point into.
  zips.reserve(std::size(files));
  for (const char* f : files) {
    zips.push_back(ReadFile(JoinPath(JoinPath(TK_FIXTURES_DIR, "zip"), f)));
    for (const auto& m : WalkLocalHeaders(zips.back()))
      if (m.method != 0 && (m.name == "TESTDAT3.TXT" || m.name == "TEST.PCX")) s.push_back({m.method, m});
  }
  return s;
}

// Whatever is not 1, 6 or 8 counts as reduced, which fits methods 2 to 5; Samples has already left
// out stored members (method 0).
DecoderKind KindOf(int method) {
  return method == 1 ? DecoderKind::kUnshrink
         : method == 6 ? DecoderKind::kExplode
         : method == 8 ? DecoderKind::kInflate
                       : DecoderKind::kUnreduce;
}

// Returns only the result code; the messages are collected because DecoderIo needs a list, then
// dropped.
int Decode(const Sample& s, OutputSink& out, Allocator& alloc) {
  MemorySource in(s.member.data, s.member.csize);
  MessageList messages;
  DecoderIo io{in, out, alloc, messages};
  switch (s.method) {
    case 1:
      return UnshrinkMember(io);
    case 6:
      return Explode(io, s.member.flags, s.member.usize);
    case 8:
      return Inflate(io);
    default:
      return UnreduceMember(io, s.method, s.member.usize);
  }
}

TEST(DecoderFailures, OutOfMemoryGivesResultThreeAndFreesEverything) {
  std::vector<Bytes> zips;
  auto samples = Samples(zips);
  ASSERT_GE(samples.size(), 6u);
  for (const auto& s : samples) {
    // Fail each allocation in turn until the decoder needs no more.
    for (long k = 0;; ++k) {
      HeapAllocator alloc(k);
      VectorSink out;
      int r = Decode(s, out, alloc);
      EXPECT_EQ(alloc.live, 0) << s.member.name << " method " << s.method;
      // No more than k calls means the failing one was never reached, so this run had all its
      // memory and must succeed. A decoder that allocates three times fails for k = 0, 1 and 2 and
      // ends the loop at k = 3.
      if (alloc.calls <= k) {
        EXPECT_TRUE(r == 0 || r == kExplodeLeftOver);
        break;
      }
      EXPECT_EQ(r, 3) << s.member.name << " method " << s.method << " allocation " << k;
      EXPECT_EQ(DescribeDecoderResult(KindOf(s.method), r).member_result, 5);
    }
  }
}

TEST(DecoderFailures, FailingSinkStopsTheDecoderAtOnce) {
  std::vector<Bytes> zips;
  auto samples = Samples(zips);
  for (const auto& s : samples) {
    // Refusal at the first byte, midway, and with room for all but the last byte. The middle case
    // needs members longer than 1000 bytes, since a shorter one would fit and succeed.
    for (size_t limit : {size_t(0), size_t(1000), size_t(s.member.usize) - 1}) {
      HeapAllocator alloc;
      VectorSink out(limit);
      int r = Decode(s, out, alloc);
      EXPECT_EQ(r, kDecodeWriteFailed) << s.member.name << " method " << s.method << " limit " << limit;
      EXPECT_LE(out.data.size(), limit);
      EXPECT_EQ(alloc.live, 0);
    }
  }
}

// Counting sink: after the refused write, nothing more arrives.
class RefusingSink : public OutputSink {
 public:
  bool Write(const uint8_t*, size_t) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

TEST(DecoderFailures, NoWriteAfterARefusedOne) {
  std::vector<Bytes> zips;
  for (const auto& s : Samples(zips)) {
    HeapAllocator alloc;
    RefusingSink out;
    EXPECT_EQ(Decode(s, out, alloc), kDecodeWriteFailed);
    // Exactly one: 0 would mean no output was offered through Write, 2 that the decoder went on
    // after the refusal.
    EXPECT_EQ(out.calls, 1) << s.member.name;
  }
}

TEST(DecoderFailures, ResultsMapToTheMemberResults) {
  struct Case {
    DecoderKind kind;
    int result, message, member;
  };
  // A message of 0 means none. Left-over exploded bytes and bad shrunk data both leave the member
  // at result 0, while a refused write gives 50 without a message.
  const Case cases[] = {
      {DecoderKind::kInflate, kInflateOk, 0, 0},
      {DecoderKind::kInflate, kInflateBadData, kMsgInvalidCompressedData, 2},
      {DecoderKind::kInflate, kInflateBadCode, kMsgInvalidCompressedData, 2},
      {DecoderKind::kInflate, kInflateNoMemory, kMsgNotEnoughMemory, 5},
      {DecoderKind::kExplode, kExplodeBadBitLengths, kMsgInvalidCompressedData, 2},
      {DecoderKind::kExplode, kExplodeOverSubscribed, kMsgInvalidCompressedData, 2},
      {DecoderKind::kExplode, kExplodeLeftOver, 0, 0},
      {DecoderKind::kUnshrink, kUnshrinkBadData, 0, 0},
      {DecoderKind::kUnreduce, kUnreduceNoMemory, kMsgNotEnoughMemory, 5},
      {DecoderKind::kUnreduce, kDecodeWriteFailed, 0, 50},
  };
  for (const auto& c : cases) {
    DecoderOutcome o = DescribeDecoderResult(c.kind, c.result);
    EXPECT_EQ(o.message_id, c.message) << DecoderName(c.kind) << " " << c.result;
    EXPECT_EQ(o.member_result, c.member) << DecoderName(c.kind) << " " << c.result;
  }
  EXPECT_STREQ(CodecMessageText(kMsgIncompleteLiteralTree), "DIVUROD Error: Incomplete literal tree.");
  EXPECT_STREQ(CodecMessageText(kMsgIncompleteDistanceTree), "DIVUROD Error: Incomplete distance tree.");
}

}  // namespace
