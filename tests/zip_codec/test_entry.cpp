// test_entry.cpp -- one entry's data and headers: deflated or stored, its CRC, sizes, flags and
// attributes, the level table's flags, the failures (size changed, read, write and seek
// errors), the saving percentage of the log line and the no-compress suffixes.
#include <gtest/gtest.h>

#include "codec_util.h"
#include "engines/common/zipformat/zip_records.h"
#include "engines/zip/codec/entry_writer.h"

namespace {

using namespace codec_test;
using namespace tk::zip;

// The temporary archive in memory, with a write position and failures to order.
class MemoryArchive : public ArchiveOutput {
 public:
  // Overwrites at the write position and grows the archive only when the data passes its end, so a
  // header rewritten in place leaves the data behind it intact. writes_left counts calls, not
  // bytes.
  bool Write(const uint8_t* data, size_t size) override {
    if (writes_left == 0) return false;
    --writes_left;
    if (bytes.size() < pos_ + size) bytes.resize(pos_ + size);
    std::memcpy(bytes.data() + pos_, data, size);
    pos_ += size;
    return true;
  }
  // The end itself is a valid target, but a position past it is refused, so no gap can arise.
  bool Seek(uint32_t offset) override {
    if (!seek_ok || offset > bytes.size()) return false;
    pos_ = offset;
    return true;
  }
  // Cuts at the write position, which drops the tail of a longer deflated attempt once shorter
  // stored data has replaced it.
  bool Truncate() override {
    bytes.resize(pos_);
    return true;
  }
  bool CanGoBack() const override { return go_back; }
  size_t pos() const { return pos_; }
  Bytes bytes;
  bool seek_ok = true;
  bool go_back = false;  // a failed seek is then the output failing
  size_t writes_left = SIZE_MAX;

 private:
  size_t pos_ = 0;
};

// The entry's data as the archive holds it, decoded by its method.
Bytes DecodeData(const Bytes& stored, uint16_t method) {
  // Method 0 is the data itself; any other method is taken as raw deflate.
  if (method == 0) return stored;
  Bytes back;
  EXPECT_TRUE(ZlibInflate(stored, &back));
  return back;
}

// The want_ fields are compared with the EntryData that CompressEntryData fills in; method and
// level go into the request.
struct EntryCase {
  const char* what;
  Bytes data;
  int method;  // requested
  int level;
  uint16_t want_method;
  uint16_t want_flags;
  uint16_t want_attributes;
};

TEST(Entry, MethodFlagsAndAttributes) {
  const Bytes text = Words(50000, 1), noise = Random(50000, 2);
  // Noise and tiny text end as method 0 after a deflate attempt, and keep what that attempt found:
  // bit 2 from level 1, or attribute 1 for text. When storing is asked for, no attempt is made, so
  // the same text at level 1 gets neither.
  const EntryCase cases[] = {
      {"text, level 5", text, kMethodAuto, 5, 8, 0, 1},
      {"text, level 1 keeps bit 2", text, kMethodAuto, 1, 8, 0x0004, 1},
      {"text, level 9 clears bit 1", text, kMethodAuto, 9, 8, 0, 1},
      {"text, levels 2-8 set nothing", text, kMethodAuto, 3, 8, 0, 1},
      {"noise is stored after trying", noise, kMethodAuto, 5, 0, 0, 0},
      {"noise at level 1 keeps bit 2", noise, kMethodAuto, 1, 0, 0x0004, 0},
      {"tiny text is stored, still found text", Bytes{'a', 'b', 'c'}, kMethodAuto, 5, 0, 0, 1},
      {"one byte", Bytes{0x00}, kMethodAuto, 6, 0, 0, 0},
      {"empty: stored, never deflated", Bytes{}, kMethodAuto, 1, 0, 0, 0},
      {"store asked for (e0, suffix)", text, kMethodStore, 1, 0, 0, 0},
  };
  // Shared by all the cases, so each also runs on a deflater that earlier entries have used.
  Deflater deflater;
  for (const auto& c : cases) {
    MemoryInput in(c.data);
    MemoryOutput out;
    EntryRequest req;
    req.method = c.method;
    req.level = c.level;
    // Must equal the number of bytes the input really gives; the Failures test shows that a
    // difference of one is an error.
    req.size = int64_t(c.data.size());
    EntryData d;
    EntryReport rep;
    ASSERT_EQ(0, CompressEntryData(deflater, in, out, req, &d, &rep)) << c.what << " " << rep.error_detail;
    EXPECT_EQ(c.want_method, d.method) << c.what;
    EXPECT_EQ(c.want_flags, d.flags) << c.what;
    EXPECT_EQ(c.want_attributes, d.internal_attributes) << c.what;
    EXPECT_EQ(ZlibCrc(c.data), d.crc) << c.what;
    EXPECT_EQ(c.data.size(), d.uncompressed_size) << c.what;
    // MemoryOutput drops its bytes on RestartData, so for noise this counts the stored data alone,
    // without the abandoned deflated bytes.
    EXPECT_EQ(out.data().size(), d.compressed_size) << c.what;
    // Deflated data is kept only when it is smaller than the input.
    if (d.method == 8) {
      EXPECT_LT(d.compressed_size, d.uncompressed_size) << c.what;
    }
    EXPECT_TRUE(DecodeData(out.data(), d.method) == c.data) << c.what;
  }
}

TEST(Entry, DescriptorFlagStaysOnlyWithEncryption) {
  // Bit 3 goes when the header is rewritten, unless bit 0 is set; bit 1 always goes.
  const Bytes text = Words(10000, 3);
  // 0x0009 has bits 3 and 0, so bit 3 stays. 0x000A has bits 3 and 1, and both go, leaving 0.
  const struct {
    uint16_t in, out;
  } cases[] = {{0x0008, 0x0000}, {0x0009, 0x0009}, {0x000A, 0x0000}, {0x0000, 0x0000}};
  Deflater deflater;
  for (const auto& c : cases) {
    MemoryInput in(text);
    MemoryOutput out;
    EntryRequest req;
    req.size = int64_t(text.size());
    req.flags = c.in;
    EntryData d;
    EntryReport rep;
    ASSERT_EQ(0, CompressEntryData(deflater, in, out, req, &d, &rep));
    EXPECT_EQ(c.out, d.flags) << std::hex << c.in;
  }
}

TEST(Entry, Failures) {
  // Text shrinks and stays deflated. Noise does not, so it must be stored in a second pass, and
  // only that pass needs the input rewound and the output restarted; the two "back" cases
  // therefore use noise.
  const Bytes text = Words(300000, 4), noise = Random(40000, 5);
  struct Case {
    const char* what;
    const Bytes* data;
    int64_t size;  // as found before reading
    int method;
    // The input returns -1 after this many bytes. The deflater takes that as the end of the data,
    // yet the entry must fail with 11 and not with the size error 5, though only 100,000 of
    // 300,000 bytes came.
    size_t read_fail_after;
    bool rewind_ok, restart_ok;
    // The sink refuses the write that would pass this many bytes. The same failure gives 5 with a
    // text while deflating, but 10 without one while storing.
    size_t write_fail_at;
    int code;
    const char* detail;
    const char* log_line;
  } cases[] = {
      {"file grew", &text, 299999, kMethodAuto, SIZE_MAX, true, true, SIZE_MAX, 5, "",
       "Incorrect Input Size (isize=300000, q=299999) "},
      {"file shrank, stored", &text, 300001, kMethodStore, SIZE_MAX, true, true, SIZE_MAX, 5, "",
       "Incorrect Input Size (isize=300000, q=300001) "},
      {"read error while deflating", &text, 300000, kMethodAuto, 100000, true, true, SIZE_MAX, 11, "", ""},
      {"read error while storing", &text, 300000, kMethodStore, 100000, true, true, SIZE_MAX, 11, "", ""},
      {"file cannot be rewound", &noise, 40000, kMethodAuto, SIZE_MAX, false, true, SIZE_MAX, 11, "", ""},
      {"archive cannot go back", &noise, 40000, kMethodAuto, SIZE_MAX, true, false, SIZE_MAX, 11, "", ""},
      {"deflated data written short", &text, 300000, kMethodAuto, SIZE_MAX, true, true, 1000, 5,
       "write error on zip file", ""},
      {"stored data written short", &text, 300000, kMethodStore, SIZE_MAX, true, true, 1000, 10, "", ""},
      {"a method this engine does not write", &text, 300000, 6, SIZE_MAX, true, true, SIZE_MAX, 5,
       "bad compression method", ""},
  };
  Deflater deflater;
  for (const auto& c : cases) {
    MemoryInput in(*c.data);
    in.fail_after = c.read_fail_after;
    in.rewind_ok = c.rewind_ok;
    MemoryOutput out;
    out.restart_ok = c.restart_ok;
    out.fail_at = c.write_fail_at;
    EntryRequest req;
    req.method = c.method;
    req.size = c.size;
    EntryData d;
    EntryReport rep;
    EXPECT_EQ(c.code, CompressEntryData(deflater, in, out, req, &d, &rep)) << c.what;
    EXPECT_EQ(c.detail, rep.error_detail) << c.what;
    EXPECT_EQ(c.log_line, rep.log_line) << c.what;
  }
}

TEST(Entry, WriterRewritesTheLocalHeader) {
  const Bytes text = Words(70000, 6), noise = Random(70000, 7);
  Deflater deflater;
  // Text takes the plain path of deflating and rewriting the header; noise also goes back to
  // replace its deflated data with stored data.
  for (const Bytes* data : {&text, &noise}) {
    MemoryArchive arc;
    // Starting at 123 instead of 0 shows that the writer goes back to the entry's own offset and
    // not to the start of the archive.
    arc.bytes.assign(123, 0xEE);  // an earlier entry
    ASSERT_TRUE(arc.Seek(123));
    NewEntry e;
    e.name = "DIR/FILE.TXT";
    e.local_extra = {1, 2, 3, 4};
    // The high half is the date, 0x2B3C, and the low half the time, 0x4D5E; the header is checked
    // for each below.
    e.dos_time = 0x2B3C4D5Eu;
    e.offset = 123;
    MemoryInput in(*data);
    EntryRequest req;
    req.level = 1;
    req.size = int64_t(data->size());
    WrittenEntry w;
    EntryReport rep;
    ASSERT_EQ(0, WriteEntry(deflater, in, arc, e, req, &w, &rep)) << rep.error_detail << rep.log_line;

    // The archive ends with the entry (stored data replaced the longer deflated data), and the
    // write position is behind it.
    ASSERT_EQ(123 + w.length, arc.bytes.size());
    EXPECT_EQ(arc.bytes.size(), arc.pos());
    tk::zipformat::LocalFileHeader h;
    ASSERT_TRUE(tk::zipformat::ParseLocalFileHeader(arc.bytes.data() + 123, arc.bytes.size() - 123, &h));
    EXPECT_EQ(20, h.version_needed);
    EXPECT_EQ(0x0004, h.flags);  // level 1
    EXPECT_EQ(data == &text ? 8 : 0, h.method);
    EXPECT_EQ(0x4D5E, h.time);
    EXPECT_EQ(0x2B3C, h.date);
    EXPECT_EQ(ZlibCrc(*data), h.crc32);
    EXPECT_EQ(data->size(), h.uncompressed_size);
    // length covers the whole entry, so the data is what remains after the 30 fixed header bytes,
    // the 12 of the name and the 4 of the extra field.
    EXPECT_EQ(w.length - 30 - 12 - 4, h.compressed_size);
    EXPECT_EQ(12, h.name_length);
    EXPECT_EQ(4, h.extra_length);
    // The name starts at 123 + 30 = 153 and ends at 165; with 4 extra bytes after it the data
    // begins at 169.
    EXPECT_EQ("DIR/FILE.TXT", std::string(arc.bytes.begin() + 153, arc.bytes.begin() + 165));
    EXPECT_FALSE(w.data_descriptor);
    // The central directory's flags must agree with those in the rewritten local header.
    EXPECT_EQ(h.flags, w.central_flags);
    EXPECT_EQ(h.flags, w.local.flags);
    EXPECT_EQ(data == &text ? 1 : 0, w.internal_attributes);
    Bytes body(arc.bytes.begin() + 169, arc.bytes.end());
    EXPECT_TRUE(DecodeData(body, h.method) == *data);
  }
}

TEST(Entry, WriterFallsBackToADataDescriptor) {
  // An archive that cannot go back keeps the first header (bit 3, CRC 0) and gets the
  // values behind the data.
  const Bytes text = Words(70000, 8);
  MemoryArchive arc;
  // go_back stays false, so the refused seek means an output that can't be repositioned, like a
  // pipe, and not a broken one.
  arc.seek_ok = false;
  NewEntry e;
  e.name = "A.TXT";
  MemoryInput in(text);
  EntryRequest req;
  req.size = int64_t(text.size());
  Deflater deflater;
  WrittenEntry w;
  EntryReport rep;
  ASSERT_EQ(0, WriteEntry(deflater, in, arc, e, req, &w, &rep));
  ASSERT_EQ(w.length, arc.bytes.size());
  EXPECT_TRUE(w.data_descriptor);
  EXPECT_EQ(0x0008, w.central_flags);
  tk::zipformat::LocalFileHeader h;
  ASSERT_TRUE(tk::zipformat::ParseLocalFileHeader(arc.bytes.data(), arc.bytes.size(), &h));
  EXPECT_EQ(0x0008, h.flags);
  EXPECT_EQ(8, h.method);
  // The header went out before any data was read, when the CRC was not yet known, and could not be
  // rewritten.
  EXPECT_EQ(0u, h.crc32);
  tk::zipformat::DataDescriptor dd;
  // The descriptor is the last 16 bytes: signature, CRC, compressed size and uncompressed size,
  // four bytes each.
  ASSERT_TRUE(tk::zipformat::ParseDataDescriptor(arc.bytes.data() + arc.bytes.size() - 16, 16, &dd));
  EXPECT_EQ(ZlibCrc(text), dd.crc32);
  EXPECT_EQ(text.size(), dd.uncompressed_size);
  // Takes off the 30 fixed header bytes, the 5 of "A.TXT" and the 16 of the descriptor; the data
  // itself starts at 35.
  EXPECT_EQ(arc.bytes.size() - 30 - 5 - 16, dd.compressed_size);
  Bytes body(arc.bytes.begin() + 35, arc.bytes.end() - 16);
  EXPECT_TRUE(DecodeData(body, 8) == text);

  // Noise would have to be stored, which needs the way back.
  const Bytes noise = Random(20000, 9);
  MemoryArchive arc2;
  arc2.seek_ok = false;
  MemoryInput in2(noise);
  req.size = int64_t(noise.size());
  // A descriptor can supply late values but can't replace deflated data already written, so the
  // entry fails with 11.
  EXPECT_EQ(11, WriteEntry(deflater, in2, arc2, e, req, &w, &rep));

  // An output that always has the way back (a file on disk) whose seek fails has failed: the
  // entry is an error, never one with a descriptor.
  MemoryArchive file;
  file.seek_ok = false;
  file.go_back = true;
  MemoryInput in3(text);
  req.size = int64_t(text.size());
  EXPECT_EQ(11, WriteEntry(deflater, in3, file, e, req, &w, &rep));
  // w is reused and held true after the first archive, so a failing WriteEntry must have reset it.
  EXPECT_FALSE(w.data_descriptor);
}

TEST(Entry, WriterHeaderWriteFailure) {
  const Bytes text = Words(1000, 10);
  for (size_t ok_writes : {size_t(0), size_t(1)}) {  // the fixed part, then the name
    MemoryArchive arc;
    // With 0 the fixed part of the header is refused; with 1 it goes out and the name is refused.
    arc.writes_left = ok_writes;
    NewEntry e;
    e.name = "A.TXT";
    MemoryInput in(text);
    EntryRequest req;
    req.size = int64_t(text.size());
    Deflater deflater;
    WrittenEntry w;
    EntryReport rep;
    EXPECT_EQ(10, WriteEntry(deflater, in, arc, e, req, &w, &rep)) << ok_writes;
    // The header is written before the input is touched, so a failure there must leave the file
    // unread.
    EXPECT_EQ(0, in.reads) << ok_writes;
  }
}

TEST(Entry, SavingPercent) {
  // The percentage is rounded to the nearest whole number: 3 bytes down to 1 saves 66.67, given as
  // 67, and 16,000,000 down to 1,000,000 saves 93.75, given as 94. An empty entry gives 0 instead
  // of dividing by zero.
  const struct {
    uint32_t in, out;
    int32_t percent;
  } cases[] = {
      {100, 40, 60},
      {200, 197, 2},  // 1.5 rounds up
      {0, 0, 0},
      {100, 100, 0},
      {3, 1, 67},
      {16777215, 0, 100},
      // Scaled by 256 first: (16,777,216 + 128) / 256 = 65,536, (8,388,607 + 128) / 256 = 32,768.
      {16777216, 8388607, 50},
      // The product (in - out) * 200 needs more than 32 bits here.
      {16000000, 1000000, 94},
      {4000000000u, 1000000000u, 75},
  };
  for (const auto& c : cases) EXPECT_EQ(c.percent, ComputeSavingPercent(c.in, c.out)) << c.in << " " << c.out;
}

TEST(Entry, NoCompressSuffixes) {
  const std::string list = ".z:.zip:.zoo:.arc:.lzh:.arj";
  // Items are separated by colons or semicolons and compared without regard to case. The whole
  // suffix must match, so .ZIPX is not taken for .zip. Empty items, as in "::;" or after a
  // trailing colon, match nothing.
  const struct {
    const char* name;
    const char* list;
    int stored;
  } cases[] = {
      {"\\DATA\\A.ZIP", list.c_str(), 1}, {"B.arj", list.c_str(), 1},
      {"C.Z", list.c_str(), 1},           {"D.ZIPX", list.c_str(), 0},
      {"E.TXT", list.c_str(), 0},         {"F.GZ", ".z:.zip;.gz", 1},
      {"G.TXT", "", 0},                   {"H.TXT", "::;", 0},
      {"I.ARC", ".zip:.arc:", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stored, IsNoCompressSuffix(c.name, c.list)) << c.name << " in " << c.list;
}

}  // namespace
