// test_damaged_archives.cpp -- a good archive with a few bytes patched: each damage gives the
// messages and the result it must, and nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_paths.h"
#include "zip64_end.h"
#include "zip_test_util.h"

namespace zf = tk::zipformat;
namespace uz = tk::unzip;

namespace {

// Builds three stored members and a 15-byte archive comment, and later cases lean on these
// details. Gamma comes last, so a length that is too large in its central record runs off the end
// of the file. The comment's length fixes where the cut-short local header is planted. Change a
// name, a member or the comment, and the patches and expected texts must be checked again.
zt::TestArchive Base() {
  zt::TestArchive a;
  a.members.push_back(zt::Stored("alpha.txt", "Alpha data\r\nAlpha data\r\nAlpha data\r\n"));
  a.members.push_back(zt::Stored("beta.txt", "Beta data, stored.\r\n"));
  a.members.back().comment = "Beta comment";
  a.members.push_back(zt::Stored("gamma.txt", std::string(200, 'g')));
  a.comment = "Archive comment";
  return a;
}

// Patch offsets inside the records.
constexpr size_t kLocSig = 0, kLocCompressed = 18, kLocNameLen = 26, kLocExtraLen = 28;
// Distances from the first byte of a record's signature, to be added to an offset from the layout.
// The lengths and counts are 16-bit fields, the sizes and offsets 32-bit, and the patch must use
// the matching width.
constexpr size_t kCenSig = 0, kCenNameLen = 28, kCenExtraLen = 30, kCenCommentLen = 32, kCenLocal = 42,
                 kCenCompressed = 20;
// A 32-bit write at kEndEntries would cover bytes 10 to 13 and so spoil the directory size at 12
// as well. That is why the counts are patched with Put16, and the size and offset with Put32.
constexpr size_t kEndThisDisk = 4, kEndCdDisk = 6, kEndEntriesHere = 8, kEndEntries = 10, kEndSize = 12,
                 kEndOffset = 16, kEndCommentLen = 20;

using Patch = std::function<void(std::vector<uint8_t>*, const zt::Layout&)>;

// One damage and what the run must answer. The text in `what` is more than a label: the channel
// test compares it with fixed strings to choose the expected channels, so a case renamed here must
// be renamed there too.
struct DamageCase {
  const char* what;
  // Gets the bytes by pointer because some patches resize the vector or replace it whole. The
  // layout describes the undamaged archive.
  Patch patch;
  int result;
  // The message ids in the order they are reported, repeats included, since the whole list is
  // compared. An empty list means the run must stay silent.
  std::vector<int> messages;
  // Runs the case as -z does. The truncated archive comment is listed twice for this reason: with
  // -z it gives a warning, while a plain listing does not mention it.
  bool comment_only = false;
  const char* first_text = nullptr;  // when given: the first message's text
};

// The true directory length, from its first header up to the end record. The cases set the
// recorded size 10 above or below it.
uint32_t CdSize(const zt::Layout& L) { return uint32_t(L.end_record - L.central_start); }

std::vector<DamageCase> Cases() {
  using B = std::vector<uint8_t>*;
  using L = const zt::Layout&;
  // The size and offset cases upset one sum: directory offset plus directory size should give the
  // position of the end record. Ten bytes too many overshoot it by 10, reported as "missing 10
  // bytes"; ten too few leave a gap, reported as extra bytes. Trailing fields left out of a case
  // take their defaults: a plain listing and no check of the text.
  return {
      {"end record cut short", [](B b, L l) { b->resize(l.end_record + 10); }, uz::kRunError, {uz::kMsgEndSigNotFound}},
      {"archive comment runs past the end (-z)", [](B b, L l) { zt::Put16(b, l.end_record + kEndCommentLen, 100); },
       uz::kRunWarning, {uz::kMsgCommentTruncated}, true, "DIVUROD Warning:  zipfile comment truncated."},
      {"archive comment runs past the end (listing)",
       [](B b, L l) { zt::Put16(b, l.end_record + kEndCommentLen, 100); }, uz::kRunOk, {}},
      {"central directory offset beyond the file", [](B b, L l) { zt::Put32(b, l.end_record + kEndOffset, 0x7FFFFFF0); },
       uz::kRunBadArchive, {uz::kMsgMissingBytes, uz::kMsgSeekFailed, uz::kMsgSeekFailed, uz::kMsgSeekFailed}},
      {"central directory offset of 4 GB", [](B b, L l) { zt::Put32(b, l.end_record + kEndOffset, 0xFFFFFFFF); },
       uz::kRunBadArchive, {uz::kMsgMissingBytes, uz::kMsgSeekFailed, uz::kMsgSeekFailed, uz::kMsgSeekFailed}},
      {"central directory 10 bytes too long", [](B b, L l) { zt::Put32(b, l.end_record + kEndSize, CdSize(l) + 10); },
       uz::kRunError, {uz::kMsgMissingBytes, uz::kMsgCentralTooLong},
       false, "DIVUROD Error:  missing 10 bytes in zipfile (attempting to process anyway)."},
      {"central directory 10 bytes too short", [](B b, L l) { zt::Put32(b, l.end_record + kEndSize, CdSize(l) - 10); },
       uz::kRunError, {uz::kMsgExtraBytes, uz::kMsgCentralTooLong}},
      {"central directory size of 4 GB", [](B b, L l) { zt::Put32(b, l.end_record + kEndSize, 0xFFFFFFFF); },
       uz::kRunError, {uz::kMsgMissingBytes, uz::kMsgSeekFailed, uz::kMsgCentralTooLong}},
      {"central directory offset into itself",
       [](B b, L l) { zt::Put32(b, l.end_record + kEndOffset, uint32_t(l.central[1])); }, uz::kRunBadArchive,
       {uz::kMsgMissingBytes, uz::kMsgSeekFailed, uz::kMsgBadZipfileOffset, uz::kMsgBadZipfileOffset}},
      {"first central signature damaged", [](B b, L l) { (*b)[l.central[0] + kCenSig] = 'X'; }, uz::kRunBadArchive,
       {uz::kMsgCentralNotFound}},
      {"second central signature damaged", [](B b, L l) { (*b)[l.central[1] + kCenSig] = 'X'; }, uz::kRunBadArchive,
       {uz::kMsgCentralNotFound}},
      {"entry count too high", [](B b, L l) { zt::Put16(b, l.end_record + kEndEntries, 4); }, uz::kRunBadArchive,
       {uz::kMsgCentralNotFound}},
      {"entry count too low", [](B b, L l) { zt::Put16(b, l.end_record + kEndEntries, 2); }, uz::kRunWarning,
       {uz::kMsgCentralSigNotFound}},
      {"entry counts of this disk and in total differ",
       [](B b, L l) { zt::Put16(b, l.end_record + kEndEntriesHere, 2); }, uz::kRunOk, {}},
      {"entry count 0 with a directory", [](B b, L l) { zt::Put16(b, l.end_record + kEndEntries, 0); },
       uz::kRunWarning, {uz::kMsgCentralSigNotFound}},
      {"central name length runs past the end", [](B b, L l) { zt::Put16(b, l.central[2] + kCenNameLen, 0xFFFF); },
       uz::kRunUnexpectedEnd, {uz::kMsgNameTooLong, uz::kMsgBadFilenameLength}},
      {"central name length runs past the end, short", [](B b, L l) { zt::Put16(b, l.central[2] + kCenNameLen, 200); },
       uz::kRunUnexpectedEnd, {uz::kMsgBadFilenameLength}},
      {"central extra length runs past the end", [](B b, L l) { zt::Put16(b, l.central[2] + kCenExtraLen, 0xFFFF); },
       uz::kRunUnexpectedEnd, {uz::kMsgBadExtraLength}, false, "gamma.txt:  bad extra field length (central)"},
      {"central comment length runs past the end",
       [](B b, L l) { zt::Put16(b, l.central[2] + kCenCommentLen, 0xFFFF); }, uz::kRunUnexpectedEnd,
       {uz::kMsgBadCommentLength}, false, "gamma.txt:  bad file comment length."},
      {"local name length runs past the end", [](B b, L l) { zt::Put16(b, l.local[0] + kLocNameLen, 0xFFFF); },
       uz::kRunUnexpectedEnd, {uz::kMsgNameTooLong, uz::kMsgBadFilenameLength}},
      {"local extra length runs past the end", [](B b, L l) { zt::Put16(b, l.local[2] + kLocExtraLen, 0xFFFF); },
       uz::kRunUnexpectedEnd, {uz::kMsgBadExtraLength}, false, "gamma.txt:  bad extra field length (local)"},
      {"local header offset beyond the file", [](B b, L l) { zt::Put32(b, l.central[1] + kCenLocal, 0x10000000); },
       uz::kRunBadArchive, {uz::kMsgBadZipfileOffset}, false, "File #1:  bad zipfile offset (lseek)"},
      {"local header offset at the end of the file",
       [](B b, L l) { zt::Put32(b, l.central[1] + kCenLocal, uint32_t(b->size())); }, uz::kRunBadArchive,
       {uz::kMsgBadZipfileOffset}, false, "File #1:  bad zipfile offset (lseek)"},
      {"local header offset into the central directory",
       [](B b, L l) { zt::Put32(b, l.central[0] + kCenLocal, uint32_t(l.central_start)); }, uz::kRunBadArchive,
       {uz::kMsgBadZipfileOffset}, false, "File #0:  bad zipfile offset (can't find local header sig)"},
      {"local signature damaged", [](B b, L l) { (*b)[l.local[2] + kLocSig + 1] = 'Q'; }, uz::kRunBadArchive,
       {uz::kMsgBadZipfileOffset}, false, "File #2:  bad zipfile offset (can't find local header sig)"},
      {"local header cut short by the end of the file",
       [](B b, L l) {
         // The 22-byte end record plus 11 of the 15 comment bytes leave exactly four, just enough
         // for a signature. If the comment in Base() changes length, the 11 must become the new
         // length less 4.
         const size_t sig = l.end_record + zf::kEndRecordSize + 11;  // the comment's last four bytes
         // With a valid signature but no header bytes behind it, the search for the signature
         // succeeds and the read of the rest fails. That gives "bad local header" instead of "bad
         // zipfile offset".
         zt::Put32(b, sig, zf::kLocalHeaderSignature);
         // Sends the third member to the planted signature. The expected text says "File #2"
         // because the messages count members from 0.
         zt::Put32(b, l.central[2] + kCenLocal, uint32_t(sig));
       },
       uz::kRunUnexpectedEnd, {uz::kMsgBadLocalHeader}, false, "File #2:  bad local header."},
      {"compressed size of 4 GB", [](B b, L l) {
         // Both headers get the same size, so they still agree with each other. The run must end
         // without a message although the file holds far less than 4 GB.
         zt::Put32(b, l.central[0] + kCenCompressed, 0xFFFFFFFF);
         zt::Put32(b, l.local[0] + kLocCompressed, 0xFFFFFFFF);
       }, uz::kRunOk, {}},
      {"disk 2 of a multi-volume archive",
       [](B b, L l) {
         // Disk numbers count from 0, so 1 means the second disk. Both fields must say 1 for the
         // mere warning; the next two cases change one field alone, and give the multi-disk result
         // for a later disk and no complaint for the directory's disk.
         zt::Put16(b, l.end_record + kEndThisDisk, 1);
         zt::Put16(b, l.end_record + kEndCdDisk, 1);
       },
       uz::kRunWarning, {uz::kMsgDisk2Warning}},
      {"a later disk", [](B b, L l) { zt::Put16(b, l.end_record + kEndThisDisk, 2); }, uz::kRunMultiDisk,
       {uz::kMsgMultiDisk}},
      {"directory on another disk", [](B b, L l) { zt::Put16(b, l.end_record + kEndCdDisk, 3); }, uz::kRunOk, {}},
      // Not damage, but as far as this reader can go: a ZIP64 archive is refused whole.
      {"ZIP64 end records, the end record's fields all ones",
       [](B b, L) { *b = testzip::Zip64Closed(*b); }, uz::kRunBadArchive, {uz::kMsgZip64Archive}, false,
       "DIVUROD Error: ZIP64 archives are not supported:\n[TEST.ZIP]\n"
       "Its directory is held in ZIP64 records, which this version cannot read."},
      {"ZIP64 end records, the end record's fields as they were",
       [](B b, L) { *b = testzip::Zip64Closed(*b, false); }, uz::kRunBadArchive, {uz::kMsgZip64Archive}},
      {"empty archive that claims members",
       [](B b, L l) {
         // The entry counts stay at 3 while size and offset become 0. Everything in front of the
         // end record then lies outside the directory, hence the extra-bytes message before the
         // one about an empty archive.
         zt::Put32(b, l.end_record + kEndSize, 0);
         zt::Put32(b, l.end_record + kEndOffset, 0);
       },
       uz::kRunWarning, {uz::kMsgExtraBytes, uz::kMsgZipfileEmpty}},
  };
}

}  // namespace

TEST(DamagedArchives, EachDamageGivesItsMessagesAndResult) {
  zt::Layout layout;
  const std::vector<uint8_t> good = zt::BuildArchive(Base(), &layout);
  {
    // The undamaged archive must list without a message first. Otherwise a message in the loop
    // below could not be put down to its patch, so these checks stop the test.
    zt::Listing l = zt::ListArchive(good);
    ASSERT_EQ(l.result, 0);
    ASSERT_TRUE(l.sink.messages.empty());
    ASSERT_EQ(l.members.size(), 3u);
  }
  for (const DamageCase& c : Cases()) {
    // Each case starts from a fresh copy, so damage does not add up, and the one layout fits every
    // patch.
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes, layout);
    uz::ZipDirOptions o;
    o.comment_only = c.comment_only;
    zt::Listing l = zt::ListArchive(bytes, o);
    EXPECT_EQ(l.result, c.result) << c.what;
    // Compares ids, order and number together: a seek failure expected three times must come three
    // times, and one message too many fails as well.
    EXPECT_EQ(l.sink.Ids(), c.messages) << c.what;
    // A run without messages has already failed the comparison above if some were expected. The
    // check for empty only keeps the index below valid.
    if (c.first_text && !l.sink.messages.empty()) {
      EXPECT_EQ(l.sink.messages[0].text, c.first_text) << c.what;
    }
  }
}

// The channels follow the run: boxes for what ends the search or the directory, the log for the rest.
TEST(DamagedArchives, MessagesGoWhereTheEngineShowsThem) {
  zt::Layout layout;
  const std::vector<uint8_t> good = zt::BuildArchive(Base(), &layout);
  // Runs the same cases again for the channels alone. Ids and results are left to the test above.
  for (const DamageCase& c : Cases()) {
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes, layout);
    uz::ZipDirOptions o;
    o.comment_only = c.comment_only;
    zt::Listing l = zt::ListArchive(bytes, o);
    for (const zt::DirMessage& m : l.sink.messages) {
      // The default for every id without a case below: the log and nothing else.
      unsigned want = uz::kToLog;
      switch (m.id) {
        case uz::kMsgEndSigNotFound: want = uz::kToBox | uz::kBeepFirst; break;
        case uz::kMsgZip64Archive: want = uz::kToLog | uz::kToBox; break;
        case uz::kMsgDisk2Warning:
        case uz::kMsgMultiDisk:
        case uz::kMsgZipfileEmpty:
        case uz::kMsgBadCommentLength: want = uz::kToBox; break;
        case uz::kMsgNameTooLong: want = uz::kToStatusLine; break;
        case uz::kMsgCentralNotFound:  // a box where the run looks for the directory, logged in the walk
          // One id, two places. The first signature is checked when the run looks for the
          // directory and gives a box; the second one, or an entry count that is too high, fails
          // during the walk over the members and is only logged.
          want = std::string(c.what) == "first central signature damaged" ? uz::kToBox : uz::kToLog;
          break;
        case uz::kMsgBadFilenameLength:
        case uz::kMsgBadExtraLength:
          // Central and local headers share these ids, and only the text tells them apart, so the
          // test looks for the word in brackets.
          want = m.text.find("(central)") != std::string::npos ? uz::kToBox : uz::kToLog;
          break;
        case uz::kMsgSeekFailed:  // the run's seek shows a box too; a member's offset only logs
          // The bad directory offsets fail in seeks that are only logged. The 4 GB directory size
          // is the one case here whose seek failure must also show a box.
          want = std::string(c.what) == "central directory size of 4 GB" ? (uz::kToLog | uz::kToBox) : uz::kToLog;
          break;
      }
      // The whole set of channel bits must match, so a message that also turns up in an additional
      // place fails too.
      EXPECT_EQ(m.channels, want) << c.what << ": message " << m.id;
    }
  }
}

// However the damage falls, the run ends, reads only what the file holds, and (with the
// engine's own hand-over) never reports success for members it did not extract.
TEST(DamagedArchives, EveryDamageEndsInEveryMode) {
  zt::Layout layout;
  const std::vector<uint8_t> good = zt::BuildArchive(Base(), &layout);
  for (const DamageCase& c : Cases()) {
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes, layout);
    // Mode 0 is a plain run, mode 1 lists at level 2 and mode 2 is quiet. The case's own
    // comment_only is not used here.
    for (int mode = 0; mode < 3; ++mode) {
      uz::ZipDirOptions o;
      o.list_level = mode == 1 ? 2 : 0;
      o.quiet = mode == 2;
      zt::CaptureSink sink;
      // A new file object for each mode, so that bytes_read() counts one run only.
      uz::MemoryArchiveFile file(bytes.data(), bytes.size());
      // Calls the core directly with a bare sink instead of going through ListArchive. Cases that
      // expect kRunOk from ListArchive, such as the directory on another disk, must therefore give
      // a nonzero result here.
      int r = uz::ProcessZipFileCore(&file, "TEST.ZIP", o, sink);
      EXPECT_NE(r, 0) << c.what << " mode " << mode;
      // Guards against a damaged length or count that sends the reader round in loops. For an
      // archive of 600 bytes the limit is 16 * 600 + 70000 = 79600 bytes.
      EXPECT_LT(file.bytes_read(), 16 * bytes.size() + 70000) << c.what;
      // Quiet forbids the status line only; the other channels may still carry messages.
      if (o.quiet)
        for (const zt::DirMessage& m : sink.messages) {
          EXPECT_EQ(m.channels & uz::kToStatusLine, 0u) << c.what;
        }
    }
  }
}

// Every byte of a real archive spoiled in turn: each run ends with a result and bounded reads.
TEST(DamagedArchives, EverySpoiledByteOfARealArchive) {
  std::vector<uint8_t> good = zt::ReadFileBytes(zt::JoinPath(TK_FIXTURES_DIR, "zip/other/example-s.zip"));
  // With no bytes the loop below would not run once and the test would pass without checking
  // anything.
  ASSERT_FALSE(good.empty());
  for (size_t i = 0; i < good.size(); ++i) {
    // Flipping the lowest bit always changes the byte, even one that is 0xFF already and that the
    // first value leaves as it was. For example, 0x50 becomes 0xFF and then 0x51.
    for (uint8_t v : {uint8_t(0xFF), uint8_t(good[i] ^ 0x01)}) {
      std::vector<uint8_t> bytes = good;
      bytes[i] = v;
      for (int list : {0, 2}) {
        uz::ZipDirOptions o;
        o.list_level = list;
        zt::Listing l = zt::ListArchive(bytes, o);
        // No particular result is asked for, as damage to one byte may or may not matter to a
        // listing. Each byte takes four runs: two values at two list levels.
        EXPECT_GE(l.result, 0) << "byte " << i;
      }
    }
  }
}
