// test_member_output.cpp -- the member output buffer: CRC over what the member produced,
// CR LF conversion across flushes, the Ctrl-Z at the end, the status line and a full disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/extract/member_output.h"
#include "shared/codec/inflate.h"

namespace {

class Target : public tk::OutputTarget {
 public:
  std::string written, status, shown;  // shown: every status line, each followed by |
  size_t fail_after = SIZE_MAX;
  int failures = 0;
  bool WriteFile(const uint8_t* d, size_t n) override {
    if (written.size() + n > fail_after) return false;
    written.append(reinterpret_cast<const char*>(d), n);
    return true;
  }
  void ShowStatusLine(const std::string& t) override {
    status = t;
    shown += t + "|";
  }
  void ReportWriteFailure() override { ++failures; }
};

// Feeds the pieces, flushing after each, as a decoder's window flush would.
std::string Feed(const std::vector<std::string>& pieces, tk::OutputOptions o, uint32_t* crc = nullptr) {
  Target t;
  tk::MemberOutput out(o, &t);
  out.Reset();
  for (const std::string& p : pieces) {
    EXPECT_EQ(0, out.Put(reinterpret_cast<const uint8_t*>(p.data()), p.size()));
    EXPECT_EQ(0, out.Flush());
  }
  if (crc) *crc = out.Crc();
  return t.written;
}

TEST(MemberOutput, TextConversionTable) {
  tk::OutputOptions text;
  text.text_convert = 1;
  struct Case {
    std::vector<std::string> pieces;
    std::string written;
  } cases[] = {
      {{"A\r", "\nB"}, "A\nB"},
      {{"A\r", "X"}, "A\rX"},
      {{"A\r\nB\r\n"}, "A\nB\n"},
      {{"END\x1a"}, "END"},            // a Ctrl-Z that ends the data is not written
      {{"A\x1a", "B"}, "A\x1a" "B"},   // one inside the text stays
      {{"A\r"}, "A"},                  // a CR that ends the data is dropped
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].written, Feed(cases[i].pieces, text)) << "case " << i;
}

// The CRC is over the member's own bytes, however the conversion split them; a Ctrl-Z
// held at a piece's border must be counted once.
TEST(MemberOutput, CrcCountsHeldCtrlZOnce) {
  tk::OutputOptions text;
  text.text_convert = 1;
  Target t;
  tk::MemberOutput out(text, &t);
  out.Reset();
  const size_t piece = out.piece_size();
  std::string data(piece - 1, 'x');
  data += '\x1a';  // the last byte of the first piece
  data += "tail\r\n";
  uint32_t expected = tk::Crc32(0, data.data(), data.size());

  for (char c : data) ASSERT_EQ(0, out.PutByte(uint8_t(c)));
  ASSERT_EQ(0, out.Flush());
  EXPECT_EQ(expected, out.Crc());
  EXPECT_EQ(std::string(piece - 1, 'x') + "\x1a" "tail\n", t.written);

  uint32_t plain_crc = 0;
  EXPECT_EQ(data, Feed({data}, tk::OutputOptions{}, &plain_crc));
  EXPECT_EQ(expected, plain_crc);
}

TEST(MemberOutput, TestingWritesNothingAndStatusLineShowsTheText) {
  tk::OutputOptions test;
  test.test = 1;
  uint32_t crc = 0;
  EXPECT_EQ("", Feed({"abc"}, test, &crc));
  EXPECT_EQ(tk::Crc32(0, "abc", 3), crc);

  tk::OutputOptions status;
  status.to_status_line = 1;
  status.text_convert = 1;
  Target t;
  tk::MemberOutput out(status, &t);
  out.Reset();
  out.Put(reinterpret_cast<const uint8_t*>("one\r\ntwo"), 8);
  out.Flush();
  EXPECT_EQ("one\ntwo", t.status);
  EXPECT_EQ("", t.written);
  // The line shows the output 2 KB at a time.
  std::string long_text(3000, 'a');
  out.Put(reinterpret_cast<const uint8_t*>(long_text.data()), long_text.size());
  EXPECT_EQ(std::string(2048, 'a'), t.status);
  out.Flush();
  EXPECT_EQ(std::string(952, 'a'), t.status);
}

TEST(MemberOutput, FailedWriteFailsEveryLaterFlush) {
  Target t;
  t.fail_after = 3000;
  tk::MemberOutput out(tk::OutputOptions{}, &t);
  out.Reset();
  std::string big(out.piece_size() + 3000, 'z');
  EXPECT_EQ(50, out.Put(reinterpret_cast<const uint8_t*>(big.data()), big.size()));
  EXPECT_EQ(1, t.failures);
  EXPECT_EQ(50, out.Flush());
  EXPECT_EQ(50, out.PutByte('a'));
  EXPECT_EQ(1, t.failures);
  out.Reset();
  EXPECT_FALSE(out.failed());
}

// Inflate decoding into the output's piece, as the engine lets it: the file, the status lines and
// the CRC are those of the same member taken through Put, in every mode, for members that fit the
// piece, fill it, and pass it; and a write that fails at the piece's flush fails the decoding.
class PieceSink : public tk::codec::OutputSink {
 public:
  PieceSink(tk::MemberOutput& out, bool lend) : out_(out), lend_(lend) {}
  bool Write(const uint8_t* data, size_t len) override { return out_.Put(data, len) == 0; }
  uint8_t* Lend(size_t* room) override { return lend_ ? out_.Lend(room) : nullptr; }
  bool Filled(size_t len) override { return out_.Filled(len) == 0; }

 private:
  tk::MemberOutput& out_;
  bool lend_;
};

struct Outcome {
  int result;
  std::string written, shown;
  uint32_t crc;
  int failures;
};

Outcome InflateInto(const std::vector<uint8_t>& stream, tk::OutputOptions o, bool lend, size_t fail_after = SIZE_MAX) {
  Target t;
  t.fail_after = fail_after;
  tk::MemberOutput out(o, &t);
  out.Reset();
  PieceSink sink(out, lend);
  tk::unzip::MemorySource in(stream.data(), stream.size());
  tk::unzip::HeapAllocator alloc;
  Outcome r;
  r.result = tk::codec::Inflate(in, sink, alloc);
  if (out.Flush() && r.result == 0) r.result = 50;
  EXPECT_EQ(alloc.live, 0);
  r.written = t.written;
  r.shown = t.shown;
  r.crc = out.Crc();
  r.failures = t.failures;
  return r;
}

// A stored deflate stream of data (blocks of up to 65,535 bytes).
std::vector<uint8_t> Stored(const std::string& data) {
  std::vector<uint8_t> z;
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, data.size() - at);
    z.push_back(at + n == data.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), data.begin() + at, data.begin() + at + n);
    at += n;
  } while (at < data.size());
  return z;
}

TEST(MemberOutput, InflateDecodesIntoThePiece) {
  tk::OutputOptions plain, text, test, status;
  text.text_convert = 1;
  test.test = 1;
  status.to_status_line = 1;
  const size_t large = tk::kLargeOutputBufferSize;
  for (size_t size : {size_t(100), size_t(2047), size_t(2048), large - 1, large, large + 1, size_t(300000)}) {
    std::string data;
    for (size_t i = 0; data.size() < size; ++i) data += (i % 7 == 6) ? "\r\n" : "ab\x1a" + std::to_string(i);
    data.resize(size);
    const std::vector<uint8_t> z = Stored(data);
    for (tk::OutputOptions o : {plain, text, test, status}) {
      const Outcome put = InflateInto(z, o, false), lent = InflateInto(z, o, true);
      EXPECT_EQ(lent.result, 0) << size;
      EXPECT_EQ(lent.written, put.written) << size;
      EXPECT_EQ(lent.shown, put.shown) << size;
      EXPECT_EQ(lent.crc, put.crc) << size;
      EXPECT_EQ(lent.crc, tk::Crc32(0, data.data(), data.size())) << size;
    }
  }
  const std::string big(large + 5000, 'q');
  const Outcome full = InflateInto(Stored(big), plain, true, 1000);
  EXPECT_EQ(full.result, tk::codec::kDecodeWriteFailed);
  EXPECT_EQ(full.failures, 1);
  EXPECT_EQ(full.written, "");
}

}  // namespace
