// test_zip_reader.cpp -- the reader's own edges: the end-record search by file length and block
// border, leading bytes, long names, comments in pieces, extra-field blocks, data descriptors,
// the member's byte range, and the run's results around the hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_test_util.h"

namespace zf = tk::zipformat;
namespace uz = tk::unzip;

namespace {

// Builds only the 22 fixed bytes. comment_length merely goes into its field, so a caller that
// passes a non-zero value has to append that many bytes itself for the record to agree with its
// file.
std::vector<uint8_t> EndRecord(uint16_t comment_length = 0) {
  zf::EndOfCentralDir e;
  e.comment_length = comment_length;
  std::vector<uint8_t> b(zf::kEndRecordSize);
  zf::SerializeEndOfCentralDir(e, b.data());
  return b;
}

// Where the search stops: the offset of the end record it chose, or -1.
int64_t FoundAt(const std::vector<uint8_t>& bytes, zt::CaptureSink* sink) {
  uz::MemoryArchiveFile file(bytes.data(), bytes.size());
  uz::ZipReader reader(file, "T.ZIP", {}, *sink);
  if (reader.FindEndOfCentralDir() != 0) return -1;
  // The offset has to be taken between the two calls: the search leaves the reader on the record's
  // signature, and reading the record starts from that position.
  int64_t at = reader.Tell();
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns int64_t.
  EXPECT_EQ(reader.ReadEndOfCentralDir(), 0);
  return at;
}

// The filler bytes 0x11 and 0x22 occur nowhere in the signature PK\5\6, so the padding can neither
// form a match nor complete one across a border. The record therefore starts exactly at offset
// `before`.
std::vector<uint8_t> Padded(size_t before, const std::vector<uint8_t>& record, size_t after = 0) {
  std::vector<uint8_t> b(before, 0x11);
  b.insert(b.end(), record.begin(), record.end());
  b.insert(b.end(), after, 0x22);
  return b;
}

}  // namespace

// Drives the search alone, without the run around it. Each row gives a file image and the offset
// where the search must stop; -1 stands for no record, which must also raise exactly one message,
// while a hit must raise none.
TEST(EndRecordSearch, ByLengthAndBlockBorder) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t at;
  };
  std::vector<uint8_t> two = EndRecord(22);  // a record whose comment is a second record
  std::vector<uint8_t> inner = EndRecord();
  two.insert(two.end(), inner.begin(), inner.end());
  // The 9 comment bytes are a signature and five zeros. That inner signature starts 9 bytes before
  // the end of the file, where a 22-byte record cannot fit, so the search must go on to the real
  // record at 3000.
  std::vector<uint8_t> close = EndRecord(9);
  const uint8_t sig_tail[] = {'P', 'K', 5, 6, 0, 0, 0, 0, 0};
  close.insert(close.end(), sig_tail, sig_tail + sizeof sig_tail);
  // A record with its longest comment takes 22 + 65535 = 65557 bytes, so the search must reach
  // back that far. With 65536 bytes behind it, the record at 5000 starts 65558 bytes from the end
  // and is missed. The signatures at 2045, 4095 and 4093 each straddle a multiple of 2048 (2045 to
  // 2048, 4095 to 4098, 4093 to 4096), so a search by blocks must carry bytes over from the
  // neighbouring block to see them.
  const Case cases[] = {
      {"21 bytes", std::vector<uint8_t>(21, 'P'), -1},
      {"a bare end record", EndRecord(), 0},
      {"2,048 bytes, read whole", Padded(2026, EndRecord()), 2026},
      {"2,049 bytes, tail of 1 not read", Padded(2027, EndRecord()), 2027},
      {"record behind a tail of 19", Padded(2048 + 19 - 22, EndRecord()), 2045},
      {"signature begins on a block's last byte", Padded(4095, EndRecord()), 4095},
      {"signature ends on a block's first byte", Padded(4093, EndRecord(), 2), 4093},
      {"record with the longest comment", Padded(5000, EndRecord(65535), 65535), 5000},
      {"one byte more than the search covers", Padded(5000, EndRecord(65535), 65536), -1},
      {"the last signature wins", Padded(300, two), 322},
      {"a signature too near the end is passed over", Padded(3000, close), 3000},
      {"record cut short", [] {
         std::vector<uint8_t> b = Padded(3000, EndRecord());
         b.resize(b.size() - 5);
         return b;
       }(), -1},
  };
  for (const Case& c : cases) {
    // A new sink for each case, so that a message from one row cannot satisfy or spoil the check
    // of the next.
    zt::CaptureSink sink;
    EXPECT_EQ(FoundAt(c.bytes, &sink), c.at) << c.what;
    if (c.at < 0) {
      // ASSERT guards the next line, which indexes messages[0] and would read past an empty list
      // if no message had come.
      ASSERT_EQ(sink.Ids(), std::vector<int>{uz::kMsgEndSigNotFound}) << c.what;
      EXPECT_EQ(sink.messages[0].channels, unsigned(uz::kToBox | uz::kBeepFirst));
    } else {
      EXPECT_TRUE(sink.messages.empty()) << c.what;
    }
  }
}

// Two ways to fail before any directory is read: a null file gives the cannot-open result, and a
// file without an end record gives the general error. The exact texts are compared because the
// path is formatted into both.
TEST(ProcessZipFile, NoFileAndNoEndRecord) {
  zt::CaptureSink sink;
  EXPECT_EQ(uz::ProcessZipFileCore(nullptr, "C:\\ARC\\A.ZIP", {}, sink), uz::kRunCannotOpen);
  ASSERT_EQ(sink.Ids(), std::vector<int>{uz::kMsgCantOpenFile});
  EXPECT_EQ(sink.messages[0].text, "DIVUROD Error: Can't Open File:\n[C:\\ARC\\A.ZIP]");
  EXPECT_EQ(sink.messages[0].channels, unsigned(uz::kToLog));

  // 5000 bytes of 'P' match the first signature byte everywhere and the second nowhere, so the
  // search starts a match at each position and must reject every one.
  std::vector<uint8_t> junk(5000, 'P');
  zt::Listing l = zt::ListArchive(junk, {}, "C:\\JUNK.ZIP");
  EXPECT_EQ(l.result, uz::kRunError);
  ASSERT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgEndSigNotFound});
  EXPECT_EQ(l.sink.messages[0].text,
            "File:  C:\\JUNK.ZIP\n\nEnd-of-central-directory signature not found.  Either this file is not\n"
            "a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
            "latter case the central directory and zipfile comment will be found on\n"
            "the last disk(s) of this archive.");
}

// A lone 22-byte record is a well-formed archive with zero entries, so the run warns instead of
// failing. The result and the single message must be the same at both listing levels.
TEST(ProcessZipFile, OnlyAnEndRecordIsEmpty) {
  for (int list : {0, 2}) {
    uz::ZipDirOptions o;
    o.list_level = list;
    zt::Listing l = zt::ListArchive(EndRecord(), o);
    EXPECT_EQ(l.result, uz::kRunWarning) << "-v too: the run stops before the listing";
    ASSERT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgZipfileEmpty});
    EXPECT_EQ(l.sink.messages[0].text, "Warning: zipfile is empty!");
    EXPECT_EQ(l.sink.messages[0].channels, unsigned(uz::kToBox));
  }
}

// Runs the same file object three times, each with its own sink. The last run must find the
// directory again although earlier runs have read through the file, so a run may not depend on
// where the previous one stopped.
TEST(ProcessZipFile, HandOverResults) {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("A.TXT", "aaa"));
  a.members.push_back(zt::Stored("B.TXT", "bbbb"));
  std::vector<uint8_t> bytes = zt::BuildArchive(a);
  uz::MemoryArchiveFile file(bytes.data(), bytes.size());

  // Without a hand-over of its own the engine gets no success for members it did not extract.
  zt::CaptureSink plain;
  EXPECT_EQ(uz::ProcessZipFileCore(&file, "A.ZIP", {}, plain), uz::kRunError);
  ASSERT_EQ(plain.Ids(), std::vector<int>{uz::kMsgNoExtraction});
  EXPECT_GT(plain.pumps, 0) << "reads keep the windows alive";

  // -v stops with 11 and never hands over.
  uz::ZipDirOptions v;
  v.list_level = 2;
  zt::CaptureSink vs;
  bool called = false;
  // The callback records its call in a flag and would return 0. Getting 11 back thus shows that
  // the result comes from the listing stop and not from the callback.
  EXPECT_EQ(uz::ProcessZipFileCore(&file, "A.ZIP", v, vs, [&](uz::ZipReader&) { called = true; return 0; }), 11);
  EXPECT_FALSE(called);
  EXPECT_TRUE(vs.messages.empty());

  // The hand-over starts on the first central header, and its result is the members' result.
  zt::CaptureSink hs;
  int r = uz::ProcessZipFileCore(&file, "A.ZIP", {}, hs, [&](uz::ZipReader& rd) {
    uint8_t sig[4];
    // Reads from wherever the reader stands, without any seek. Getting the central signature here
    // proves the position that WalkCentralDirectory depends on when it is called from a hand-over.
    EXPECT_EQ(rd.ReadArchiveBytes(sig, 4), 4u);
    EXPECT_EQ(zf::ReadLeUInt32(sig), zf::kCentralHeaderSignature);
    return 5;
  });
  EXPECT_EQ(r, 5);
}

// The archive is built as if the first member began at offset 0 and then sits behind 100 bytes, so
// each stored offset is 100 too small. The reader must work out that difference from the end
// record, report it once, and add it to the directory's offset and to the members' local offsets.
TEST(ProcessZipFile, LeadingBytesMoveEveryOffset) {
  zt::TestArchive a;
  a.preamble = std::string(100, 'M');
  a.offsets_count_preamble = false;
  a.members.push_back(zt::Stored("FIRST.TXT", "first member"));
  // These 16 bytes stand between the first central record and the second. Skipping too few or too
  // many would put the next read off its signature.
  a.members.back().comment = "a member comment";
  a.members.push_back(zt::Stored("SECOND.TXT", "second member"));
  zt::Listing l = zt::ListArchive(zt::BuildArchive(a));
  EXPECT_EQ(l.result, uz::kRunWarning);
  ASSERT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgExtraBytes});
  EXPECT_EQ(l.sink.messages[0].text,
            " DIVUROD Warning:  extra 100 bytes at the beginning of or inside this zipfile\n"
            "(attempting to process anyway).");
  EXPECT_EQ(l.sink.messages[0].channels, unsigned(uz::kToLog));
  EXPECT_EQ(l.extra_bytes, 100);
  ASSERT_EQ(l.members.size(), 2u);
  EXPECT_EQ(l.members[0].comment, "a member comment");
  EXPECT_EQ(l.members[1].central.name, "SECOND.TXT") << "the comment before it was skipped exactly";
  EXPECT_EQ(l.members[1].local.name, "SECOND.TXT");
  // Preamble, then the first member's header, name and data, then the second member's header and
  // name: 100 + 30 + 9 + 12 + 30 + 10 = 191.
  EXPECT_EQ(l.members[1].local.data_offset, 100 + 30 + 9 + 12 + 30 + 10);
}

// The directory really starts at 64 + 30 + 7 + 3 = 104, but the end record is changed to say 0.
// The run must report an error and still walk the directory, so the result stays kRunError even
// though the member itself opens with 0.
TEST(ProcessZipFile, NullCentralOffsetBehindLeadingBytes) {
  zt::TestArchive a;
  a.preamble = std::string(64, 'M');
  a.members.push_back(zt::Stored("ONE.TXT", "one"));
  zt::Layout lay;
  std::vector<uint8_t> bytes = zt::BuildArchive(a, &lay);
  // Offset 16 of the end record holds central_dir_offset. Everything else in the archive stays as
  // built.
  zt::Put32(&bytes, lay.end_record + 16, 0);
  zt::Listing l = zt::ListArchive(bytes);
  EXPECT_EQ(l.result, uz::kRunError);
  EXPECT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgNullCentralOffset});
  ASSERT_EQ(l.members.size(), 1u);
  EXPECT_EQ(l.members[0].local_result, 0) << "its members are still found";
  EXPECT_EQ(l.members[0].local.data_offset, 64 + 30 + 7);
}

// A name of 300 bytes keeps its first 259, and the other 41 must still be consumed in both
// headers. If they were not, the data would be placed at 289 instead of 330, and the next central
// record would be read from the middle of the name.
TEST(HeaderFields, NameLongerThan259IsCut) {
  zt::TestArchive a;
  const std::string longname(300, 'n');
  a.members.push_back(zt::Stored(longname, "data"));
  a.members.push_back(zt::Stored("NEXT.TXT", "next"));
  // quiet removes the messages only. The warning result and the cut names must be the same in both
  // passes.
  for (int quiet : {0, 1}) {
    uz::ZipDirOptions o;
    o.quiet = quiet;
    zt::Listing l = zt::ListArchive(zt::BuildArchive(a), o);
    EXPECT_EQ(l.result, uz::kRunWarning);
    ASSERT_EQ(l.members.size(), 2u);
    EXPECT_EQ(l.members[0].central.name, longname.substr(0, 259));
    EXPECT_EQ(l.members[0].local.name, longname.substr(0, 259));
    // The visitor in ListArchive returns this warning to the walk, and the second member is still
    // listed. A warning is thus carried into the final result without ending the walk.
    EXPECT_EQ(l.members[0].local_result, uz::kRunWarning);
    EXPECT_EQ(l.members[0].local.data_offset, 30 + 300) << "the rest of the name is skipped";
    EXPECT_EQ(l.members[1].central.name, "NEXT.TXT");
    if (quiet) {
      EXPECT_TRUE(l.sink.messages.empty());
    } else {
      // The same long name is read twice, once from the central record and once from the local
      // header, and each read reports the cut.
      ASSERT_EQ(l.sink.Ids(), std::vector<int>({uz::kMsgNameTooLong, uz::kMsgNameTooLong}));
      EXPECT_EQ(l.sink.messages[0].text, "Warning:  Filename is too long. truncating...");
      EXPECT_EQ(l.sink.messages[0].channels, unsigned(uz::kToStatusLine));
    }
  }
}

TEST(HeaderFields, NameEndsAtANulByte) {
  zt::TestArchive a;
  // The explicit count of 24 keeps the bytes behind the first NUL: 23 characters and the literal's
  // own closing NUL. Without a count the string would end at SAFE.TXT and the test would prove
  // nothing. The header's name length stays 24, so the data starts at 54 although the visible name
  // has 8 characters.
  a.members.push_back(zt::Stored(std::string("SAFE.TXT\0..\\..\\EVIL.EXE", 24), "x"));
  zt::Listing l = zt::ListArchive(zt::BuildArchive(a));
  ASSERT_EQ(l.members.size(), 1u);
  EXPECT_EQ(l.members[0].central.name, "SAFE.TXT");
  EXPECT_EQ(l.members[0].local.name, "SAFE.TXT");
  EXPECT_EQ(l.members[0].local.data_offset, 30 + 24);
}

TEST(HeaderFields, ArchiveCommentInPiecesWithoutCarriageReturns) {
  std::string comment;
  // Each line has 34 characters plus the digits of its number, which makes 200 * 34 + 490 = 7290
  // bytes. That is well within the 16-bit length field and long enough to need several reads.
  for (int i = 0; i < 200; ++i) comment += "Line " + std::to_string(i) + " of a long archive comment.\r\n";
  ASSERT_GT(comment.size(), 4096u);
  zt::TestArchive a;
  a.members.push_back(zt::Stored("A", "a"));
  a.comment = comment;
  std::vector<uint8_t> bytes = zt::BuildArchive(a);
  std::string plain;
  for (char c : comment)
    if (c != '\r') plain += c;

  uz::ZipDirOptions z;
  z.comment_only = 1;
  zt::Listing l = zt::ListArchive(bytes, z);
  EXPECT_EQ(l.result, 0);
  EXPECT_TRUE(l.members.empty()) << "-z touches no member";
  EXPECT_TRUE(l.sink.messages.empty());
  // The number of pieces follows from the raw length, carriage returns included: (7290 + 2047) /
  // 2048 = 4. Each read gives one piece, and the carriage returns are dropped inside the pieces,
  // so these come out shorter than what was read.
  ASSERT_EQ(l.sink.comment_pieces.size(), (comment.size() + 2047) / 2048);
  EXPECT_EQ(l.sink.Comment(), plain);

  // z still asks for the comment only; quiet takes precedence and nothing reaches the sink.
  z.quiet = 1;
  EXPECT_TRUE(zt::ListArchive(bytes, z).sink.comment_pieces.empty());
  EXPECT_TRUE(zt::ListArchive(bytes).sink.comment_pieces.empty()) << "only -z shows the comment";
}

namespace {

// Hands out blocks from operator new, or refuses every request, and counts both directions so that
// a test can compare allocations with frees.
class CountingAllocator : public uz::FieldAllocator {
 public:
  explicit CountingAllocator(bool fail) : fail_(fail) {}
  void* Allocate(size_t size) override {
    // Counted before the refusal, so allocs and largest describe what was asked for, not what was
    // granted.
    ++allocs;
    largest = std::max(largest, size);
    if (fail_) return nullptr;
    return ::operator new(size);
  }
  void Free(void* p) override {
    // Freeing null is allowed and not counted. In a run where every allocation is refused, frees
    // must therefore stay 0 whatever the reader passes here.
    if (p) ++frees;
    ::operator delete(p);
  }
  int allocs = 0, frees = 0;
  size_t largest = 0;

 private:
  bool fail_;
};

}  // namespace

// Two members have four extra fields between them, and only the first member's two are non-empty.
// The visitor notes the reader's field before and after opening the local header, which gives the
// order central X, local X, central Y, local Y.
TEST(HeaderFields, ExtraFieldBlocks) {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("X.BIN", "x"));
  // Two bytes of id, two of length and five of data make 9; the central field below has one data
  // byte and makes 5. The counts are needed because the length's high byte is 0 and would end the
  // string early.
  a.members.back().local_extra = std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9);
  a.members.back().central_extra = std::string("\x55\x54\x01\x00\x09", 5);
  a.members.push_back(zt::Stored("Y.BIN", "y"));
  std::vector<uint8_t> bytes = zt::BuildArchive(a);

  for (bool fail : {false, true}) {
    CountingAllocator alloc(fail);
    zt::CaptureSink sink;
    uz::MemoryArchiveFile file(bytes.data(), bytes.size());
    std::vector<std::string> seen;
    int r = uz::ProcessZipFileCore(&file, "X.ZIP", {}, sink, [&](uz::ZipReader& reader) {
      return uz::WalkCentralDirectory(reader, [&](uz::ZipReader& rd, const uz::CentralEntry& e, unsigned n) {
        // Copied at once, because the reader holds one extra field at a time: after OpenLocalEntry
        // the same accessors give the local header's field.
        seen.push_back(std::string(reinterpret_cast<const char*>(rd.extra_field()), rd.extra_field_length()));
        uz::LocalEntry le;
        int lr = rd.OpenLocalEntry(e.header, n, &le);
        seen.push_back(std::string(reinterpret_cast<const char*>(rd.extra_field()), rd.extra_field_length()));
        return lr;
      });
    }, alloc);
    // Zero even when both allocations are refused: a dropped extra field costs a message but
    // neither changes the result nor upsets the position of the headers that follow.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(alloc.allocs, 2) << "one block per non-empty field";
    EXPECT_EQ(alloc.largest, 9u);
    EXPECT_EQ(alloc.frees, fail ? 0 : 2) << "every block is freed";
    if (fail) {
      EXPECT_EQ(seen, std::vector<std::string>({"", "", "", ""}));
      ASSERT_EQ(sink.Ids(), std::vector<int>({uz::kMsgExtraTooLong, uz::kMsgExtraTooLong}));
      EXPECT_EQ(sink.messages[0].text, "Warning: Extra field too long (5). Ignoring...");
      EXPECT_EQ(sink.messages[1].text, "Warning: Extra field too long (9). Ignoring...");
    } else {
      EXPECT_EQ(seen, std::vector<std::string>({a.members[0].central_extra, a.members[0].local_extra, "", ""}));
      EXPECT_TRUE(sink.messages.empty());
    }
  }
}

TEST(HeaderFields, AnExtraFieldLongerThanTheFileIsNeverAllocated) {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("X.BIN", "x"));
  zt::Layout lay;
  std::vector<uint8_t> bytes = zt::BuildArchive(a, &lay);
  // Offset 30 of the central record is its extra_length. The claimed 60000 bytes go far past the
  // end of this small archive, so the length has to be checked against the file before memory is
  // requested.
  zt::Put16(&bytes, lay.central[0] + 30, 60000);
  CountingAllocator alloc(false);
  zt::CaptureSink sink;
  uz::MemoryArchiveFile file(bytes.data(), bytes.size());
  int r = uz::ProcessZipFileCore(&file, "X.ZIP", {}, sink, [](uz::ZipReader& rd) {
    // Walks without a visitor, so the error can only come from reading the central record.
    return uz::WalkCentralDirectory(rd, nullptr);
  }, alloc);
  EXPECT_EQ(r, uz::kRunUnexpectedEnd);
  EXPECT_EQ(alloc.allocs, 0);
  EXPECT_EQ(sink.Ids(), std::vector<int>{uz::kMsgBadExtraLength});
}

// BuildArchive leaves CRC and sizes out of the first local header and puts them in a descriptor
// behind the data. The reader must fill the local header it returns from the central record, and
// leave the second member's header, which has its own values, alone.
TEST(LocalHeaders, DataDescriptorSizesComeFromTheCentralHeader) {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("DESC.TXT", "data behind a zeroed local header"));
  a.members.back().descriptor = true;
  a.members.push_back(zt::Stored("PLAIN.TXT", "plain"));
  zt::Listing l = zt::ListArchive(zt::BuildArchive(a));
  EXPECT_EQ(l.result, 0);
  ASSERT_EQ(l.members.size(), 2u);
  const zt::ListedMember& m = l.members[0];
  EXPECT_TRUE(m.local.sizes_from_central);
  EXPECT_EQ(m.local.header.compressed_size, 33u);
  EXPECT_EQ(m.local.header.uncompressed_size, 33u) << "else size-driven decoders give an empty member";
  EXPECT_EQ(m.local.header.crc32, m.central.header.crc32);
  EXPECT_NE(m.local.header.crc32, 0u);
  EXPECT_EQ(m.local.compressed_size, 33u);
  EXPECT_FALSE(l.members[1].local.sizes_from_central);
  // The first member takes 30 + 8 + 33 bytes and a 16-byte descriptor, so the second header starts
  // at 87 and its data at 87 + 30 + 9 = 126.
  EXPECT_EQ(l.members[1].local.data_offset, 30 + 8 + 33 + 16 + 30 + 9);
}

TEST(LocalHeaders, MemberBytesStopAtTheBudgetAndTheFile) {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("M.TXT", "0123456789"));
  zt::Layout lay;
  std::vector<uint8_t> bytes = zt::BuildArchive(a, &lay);
  // The order of the passes matters: the second one patches bytes in place, so the unpatched pass
  // has to come first.
  for (bool huge : {false, true}) {
    if (huge) {
      // The compressed size sits at offset 20 in the central record and at 18 in the local header.
      // Both are raised so that the two headers still agree.
      zt::Put32(&bytes, lay.central[0] + 20, 0xFFFFFFFF);
      zt::Put32(&bytes, lay.local[0] + 18, 0xFFFFFFFF);
    }
    zt::CaptureSink sink;
    uz::MemoryArchiveFile file(bytes.data(), bytes.size());
    std::string got;
    uint32_t left = 0;
    uz::LocalEntry le;
    uz::ProcessZipFileCore(&file, "M.ZIP", {}, sink, [&](uz::ZipReader& reader) {
      uz::CentralEntry ce;
      EXPECT_EQ(reader.ReadNextCentralEntry(&ce), 0);
      EXPECT_EQ(reader.OpenLocalEntry(ce.header, 0, &le), 0);
      left = le.compressed_size;
      uint8_t buf[3];
      // The buffer of 3 is smaller than the data and does not divide it: 10 bytes arrive as 3, 3,
      // 3 and 1 while left goes 10, 7, 4, 1, 0, and the next call returns 0 and ends the loop.
      for (size_t n; (n = reader.ReadMemberBytes(buf, sizeof buf, &left)) != 0;) got.append(reinterpret_cast<char*>(buf), n);
      return 0;
    });
    EXPECT_EQ(le.data_offset, 35);
    if (!huge) {
      EXPECT_EQ(got, "0123456789");
      EXPECT_EQ(le.available, 10u);
      EXPECT_EQ(left, 0u);
    } else {
      // A 4 GB size reads to the end of the file and no further.
      EXPECT_EQ(le.compressed_size, 0xFFFFFFFFu);
      EXPECT_EQ(le.available, bytes.size() - 35);
      EXPECT_EQ(got.size(), bytes.size() - 35);
      // Only bytes really read are taken off the budget, so a non-zero rest tells the caller that
      // the file ended before the member did.
      EXPECT_EQ(left, 0xFFFFFFFFu - (bytes.size() - 35));
    }
  }
}

TEST(Walk, MembersAreNumberedFromZero) {
  zt::TestArchive a;
  // F0 is empty and each later member is one byte longer than the one before, so the local headers
  // do not lie at even distances.
  for (int i = 0; i < 65; ++i) a.members.push_back(zt::Stored("F" + std::to_string(i), std::string(size_t(i), 'd')));
  zt::Layout lay;
  std::vector<uint8_t> bytes = zt::BuildArchive(a, &lay);
  // Offset 42 is local_header_offset, here set far beyond the end of the file for the last member
  // only. Being the 65th, it must be reported as #64.
  zt::Put32(&bytes, lay.central[64] + 42, 0x7FFFFFFF);
  zt::Listing l = zt::ListArchive(bytes);
  EXPECT_EQ(l.result, uz::kRunBadArchive);
  // The failing member is in the list too, because ListArchive stores a member before it returns
  // the error to the walk.
  ASSERT_EQ(l.members.size(), 65u);
  ASSERT_EQ(l.sink.Ids(), std::vector<int>{uz::kMsgBadZipfileOffset});
  EXPECT_EQ(l.sink.messages[0].text, "File #64:  bad zipfile offset (lseek)");
  EXPECT_EQ(l.members[63].local.name, "F63");
}

TEST(Messages, FormatText) {
  EXPECT_EQ(uz::FormatText("[%-6s][%6s][%s]", {"ab", "cd", std::string("ef")}), "[ab    ][    cd][ef]");
  // 4294967296 is 2 to the 32nd, so %ld has to print all 64 bits; cut to 32 it would print 0.
  EXPECT_EQ(uz::FormatText("%08lx %X %d %ld %u%%", {0x1234ABCDu, 255, -7, int64_t(4294967296), 3u}),
            "1234abcd FF -7 4294967296 3%");
  // Zero padding goes between the sign and the digits, and the sign counts towards the width: -42
  // in width 5 is -0042.
  EXPECT_EQ(uz::FormatText("%05d|%-4d|%c", {-42, 9, 'Z'}), "-0042|9   |Z");
  EXPECT_EQ(uz::FormatText("%d and %s", {}), " and ") << "a missing argument prints nothing";
  // An unknown conversion and a lone percent sign at the end are copied as they stand.
  EXPECT_EQ(uz::FormatText("%q %", {1}), "%q %");
  // Ids without a text return null and are passed over, so gaps in the range are allowed, but a
  // text that exists must be longer than 5 characters.
  for (int id = 1000; id < 1200; ++id) {
    const char* t = uz::DirMessageText(id);
    if (t) {
      EXPECT_GT(std::string(t).size(), 5u) << id;
    }
  }
  EXPECT_EQ(uz::DirMessageText(1999), nullptr);
}
