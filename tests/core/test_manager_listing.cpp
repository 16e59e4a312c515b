// test_manager_listing.cpp -- the archive lists' readers: ZIP member and comment lines from
// hand-built archives, the start search, damaged archives, ARJ lines, every ZIP and ARJ fixture
// against an independent reader, and the directory list's lines, masks and columns.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "manager/core/list_lines.h"
#include "manager/windows/core/arj_listing.h"
#include "manager/windows/core/list_lines_format.h"
#include "manager/windows/core/zip_listing.h"
#include "test_paths.h"
#include "zip64_end.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds ZIP and ARJ archives byte by byte in memory, runs the archive readers over them and
// compares the resulting lines, totals and message codes. Put16, Put32 and PutText append to a
// byte vector; MakeZip and ArjHeader use them to lay out whole records, and a reader gets the
// bytes through a MemoryInput. Single bytes are then changed or cut off to imitate damage. One
// test leaves the built archives and checks fixture files against a table of expected members, and
// the last one checks the directory list's formatting helpers, which need no archive.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
// The low half goes first, so 0x04034B50 lands in the file as 50 4B 03 04, the "PK" signature of a
// local header.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// The year counts from 1980 above four bits of month and five of day: 1996-07-15 is 16 << 9 | 7 <<
// 5 | 15 = 8431. Years before 1980 do not fit.
uint16_t DosDate(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
// The low five bits, which hold the seconds in steps of two, stay 0.
uint16_t DosTime(int h, int m) { return static_cast<uint16_t>((h << 11) | (m << 5)); }

// The constructor takes what the tables vary and defaults the stamp; comment and flags are set
// afterwards by the tests that need them. The packed size is also the number of data bytes MakeZip
// writes, so large values make large archives.
struct Member {
  Member(std::string n, uint32_t s, uint32_t p, uint16_t d = DosDate(1996, 7, 15), uint16_t t = DosTime(10, 30))
      : name(std::move(n)), size(s), packed(p), date(d), time(t) {}
  std::string name;
  uint32_t size, packed;
  uint16_t date, time;
  std::string comment;
  // Bit 0 marks an encrypted member and bit 3 (value 8) one whose sizes follow its data.
  uint16_t flags = 0;
};

// A ZIP archive with stored-looking data of each member's packed size; a member with flag 8
// gets zero sizes in its local header and a descriptor behind its data.
Bytes MakeZip(const std::vector<Member>& members, const std::string& archive_comment = "", const Bytes& prefix = {}) {
  Bytes b = prefix;
  std::vector<uint32_t> offsets;
  for (const Member& m : members) {
    // Taken from the buffer's full length, so a prefix is counted and the directory's offsets stay
    // true to the file.
    offsets.push_back(static_cast<uint32_t>(b.size()));
    bool streamed = m.flags & 8;
    Put32(b, 0x04034B50);
    Put16(b, 20);
    Put16(b, m.flags);
    Put16(b, 0);
    Put16(b, m.time);
    Put16(b, m.date);
    // The CRC stays 0 here and in the directory. The tests still expect success, so listing must
    // not check member data.
    Put32(b, 0);
    Put32(b, streamed ? 0 : m.packed);
    Put32(b, streamed ? 0 : m.size);
    Put16(b, static_cast<uint16_t>(m.name.size()));
    Put16(b, 0);
    PutText(b, m.name);
    b.insert(b.end(), m.packed, 'd');
    if (streamed) {
      // The descriptor repeats CRC, packed size and size, in that order, for a reader that found
      // zeros in the local header.
      Put32(b, 0x08074B50);
      Put32(b, 0);
      Put32(b, m.packed);
      Put32(b, m.size);
    }
  }
  uint32_t cd = static_cast<uint32_t>(b.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    Put32(b, 0x02014B50);
    Put16(b, 20);
    Put16(b, 20);
    Put16(b, m.flags);
    Put16(b, 0);
    Put16(b, m.time);
    Put16(b, m.date);
    Put32(b, 0);
    // The directory carries the real sizes even for a streamed member, which is where a reader can
    // learn them before reaching the data.
    Put32(b, m.packed);
    Put32(b, m.size);
    Put16(b, static_cast<uint16_t>(m.name.size()));
    Put16(b, 0);
    Put16(b, static_cast<uint16_t>(m.comment.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Put32(b, offsets[i]);
    PutText(b, m.name);
    PutText(b, m.comment);
  }
  // Must be worked out before the end record is appended, or that record's bytes would count as
  // part of the directory.
  uint32_t cd_size = static_cast<uint32_t>(b.size()) - cd;
  Put32(b, 0x06054B50);
  Put16(b, 0);
  Put16(b, 0);
  // The count goes in twice: entries on this disk and entries in all, the same for an archive on
  // one disk.
  Put16(b, static_cast<uint16_t>(members.size()));
  Put16(b, static_cast<uint16_t>(members.size()));
  Put32(b, cd_size);
  Put32(b, cd);
  Put16(b, static_cast<uint16_t>(archive_comment.size()));
  PutText(b, archive_comment);
  return b;
}

mgr::ZipListing List(const Bytes& b, const std::string& mask = "*.*", mgr::ListTarget t = mgr::ListTarget::kArchiveList) {
  mgr::MemoryInput in(b);
  return mgr::ListZip(in, t, mask);
}

TEST(ZipListing, MemberLinesTable) {
  struct Case {
    Member m;
    const char* line;
  } cases[] = {
      {{"DOCS/README.TXT", 1000, 400, DosDate(1996, 7, 15), DosTime(10, 30)}, "DOCS\\README.TXT\tDOCS\\README.TXT\t1000\t400\t60%\t07-15-96\t10:30a"},
      {{"MIDNIGHT", 10, 10, DosDate(2000, 1, 1), DosTime(0, 5)}, "MIDNIGHT\tMIDNIGHT\t10\t10\t00%\t01-01-00\t12:05a"},
      {{"NOON", 0, 0, DosDate(2003, 12, 31), DosTime(12, 30)}, "NOON\tNOON\t0\t0\t00%\t12-31-03\t12:30p"},
      {{"EVENING", 100, 110, DosDate(1999, 2, 3), DosTime(18, 7)}, "EVENING\tEVENING\t100\t110\t-10%\t02-03-99\t 6:07p"},
      // 64-bit ratio: 100 * 50,000,000 overflows 32 bits.
      {{"BIG.BIN", 100000000, 50000000}, "BIG.BIN\tBIG.BIN\t100000000\t50000000\t50%\t07-15-96\t10:30a"},
      // A tab in a stored name would move the length into the name's place.
      {{"A\tB.TXT", 3, 3}, "A?B.TXT\tA?B.TXT\t3\t3\t00%\t07-15-96\t10:30a"},
      // A line break in one would cut the line before its fields.
      {{"C\rD\nE.TXT", 4, 4}, "C?D?E.TXT\tC?D?E.TXT\t4\t4\t00%\t07-15-96\t10:30a"},
  };
  // All rows go into one archive, so the totals below are sums over the table. The percentage is
  // the saving: 400 of 1000 gives 60%, 110 of 100 gives -10%, and an empty member gives 00%
  // without dividing by zero. Hours run from 12 to 11 with a or p, and a single digit is padded
  // with a blank.
  std::vector<Member> all;
  for (const Case& c : cases) all.push_back(c.m);
  mgr::ZipListing l = List(MakeZip(all));
  ASSERT_EQ(1, l.result) << l.message;
  // Fatal on purpose: the loop below indexes the lines by the table's size.
  ASSERT_EQ(all.size(), l.lines.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(cases[i].line, l.lines[i]) << i;
  EXPECT_EQ(7u, l.member_count);
  EXPECT_EQ(1000u + 10 + 0 + 100 + 100000000 + 3 + 4, l.total_uncompressed);
  EXPECT_EQ(400u + 10 + 0 + 110 + 50000000 + 3 + 4, l.total_compressed);
  EXPECT_TRUE(l.saw_central);
  EXPECT_FALSE(l.has_encrypted);
}

TEST(ZipListing, MasksCommentsAndOffsets) {
  std::vector<Member> m = {{"A.TXT", 5, 5}, {"B.DOC", 6, 6}, {"C.TXT", 7, 7}};
  m[0].comment = "first";
  m[1].comment = std::string(5000, 'x').substr(0, 300);
  Bytes b = MakeZip(m, "the title");
  mgr::ZipListing l = List(b, "*.TXT");
  ASSERT_EQ(1, l.result);
  ASSERT_EQ(3u, l.lines.size()) << "A, its comment, C: B and its comment are masked out";
  EXPECT_EQ(0u, l.lines[0].find("A.TXT\t"));
  // The comment's offset points at its text in the file.
  long at = 0;
  int len = 0;
  // In an archive list a comment line holds only the offset and length of the text. Reading the
  // bytes back at that place proves the offset counts from the start of the file.
  ASSERT_EQ(2, std::sscanf(l.lines[1].c_str(), "> File Comment: %ld %d", &at, &len)) << l.lines[1];
  EXPECT_EQ("first", std::string(b.begin() + at, b.begin() + at + len));
  ASSERT_EQ(2, std::sscanf(l.top_line.c_str(), "> Title Comment: %ld %d", &at, &len)) << l.top_line;
  EXPECT_EQ("the title", std::string(b.begin() + at, b.begin() + at + len));
  EXPECT_EQ(3u, l.member_count) << "the count and totals cover every member";
  EXPECT_EQ(18u, l.total_uncompressed);

  // The listing file carries the comments as text, and the title moves from top_line to the end:
  // three members, two comments and the title make 6.
  mgr::ZipListing f = List(b, "*.*", mgr::ListTarget::kListingFile);
  ASSERT_EQ(6u, f.lines.size());
  EXPECT_EQ("> File Comment: first", f.lines[1]);
  EXPECT_EQ("> Title Comment: the title", f.lines.back());

  // The plain list has bare names, with no fields, comments or title.
  mgr::ZipListing p = List(b, "*.*", mgr::ListTarget::kPlainList);
  EXPECT_EQ(std::vector<std::string>({"A.TXT", "B.DOC", "C.TXT"}), p.lines);
  EXPECT_TRUE(p.top_line.empty());
}

TEST(ZipListing, LongNamesLongCommentsEncryptedAndStreamedMembers) {
  // The first name is 304 characters long, past the 259 that a line keeps.
  std::vector<Member> m = {{std::string(300, 'N') + ".TXT", 1, 1}, {"SECRET.TXT", 2, 2}, {"STREAMED.TXT", 30, 20}, {"LAST.TXT", 4, 4}};
  m[1].flags = 1;
  m[2].flags = 8;
  m[3].comment = std::string(4500, 'c');
  Bytes b = MakeZip(m);
  mgr::ZipListing l = List(b);
  ASSERT_EQ(1, l.result) << "a streamed member is no damage";
  // Four members plus the comment of the last one; here the long comment costs one short line,
  // since only its place and length are listed.
  ASSERT_EQ(5u, l.lines.size());
  // 259 for the name, one tab and 259 for its repeat make 519.
  EXPECT_EQ(std::string(259, 'N') + "\t" + std::string(259, 'N'), l.lines[0].substr(0, 519)) << "a long name is cut, the walk goes on";
  EXPECT_EQ(0u, l.lines[2].find("STREAMED.TXT\tSTREAMED.TXT\t30\t20\t"));
  EXPECT_EQ(0u, l.lines[3].find("LAST.TXT\t"));
  EXPECT_EQ(4u, l.member_count);
  EXPECT_TRUE(l.has_encrypted);

  mgr::ZipListing f = List(b, "*.*", mgr::ListTarget::kListingFile);
  ASSERT_EQ(5u, f.lines.size());
  EXPECT_EQ(2047u, f.lines[4].size()) << "a long comment is cut to the listing line";
}

TEST(ZipListing, StartSearchAndDamage) {
  Bytes one = MakeZip({{"X.TXT", 3, 3}});
  struct Case {
    const char* label;
    Bytes archive;
    int result;
    int message;
  } cases[] = {
      {"a program in front, header within the search", MakeZip({{"X.TXT", 3, 3}}, "", Bytes(32760, 'p')), 1, 0},
      {"a program in front, header too far", MakeZip({{"X.TXT", 3, 3}}, "", Bytes(40000, 'p')), -1, mgr::kMsgZipDamaged},
      {"spanning marker", [&] {
         Bytes s;
         // The marker sits in front of an otherwise whole archive, so the reader must report a
         // spanned set and not skip ahead to the good header behind it.
         Put32(s, 0x08074B50);
         for (uint8_t c : one) s.push_back(c);
         return s;
       }(), -1, mgr::kMsgZipSpanned},
      {"only an end record", MakeZip({}), -1, mgr::kMsgZipDamaged},
      {"central directory cut short", Bytes(one.begin(), one.begin() + 30 + 5 + 3 + 20), -1, mgr::kMsgZipDamaged},
      {"member larger than the file", [&] {
         Bytes s = one;
         // Bytes 18 and 19 are the low half of the packed size, which turns 3 into 65535, far
         // beyond the end of the file.
         s[18] = 0xFF;  // compressed size of the local header
         s[19] = 0xFF;
         return s;
       }(), -1, mgr::kMsgZipDamaged},
      {"wrong end signature", [&] {
         Bytes s = one;
         // Without an archive comment the end record is exactly 22 bytes, so this hits the first
         // byte of its signature.
         s[s.size() - 22] = 'Q';
         return s;
       }(), -1, mgr::kMsgZipDamaged},
      {"empty file", Bytes(), -1, mgr::kMsgZipDamaged},
      // Not damaged, but beyond this reader: ZIP64's end record follows the directory.
      {"ZIP64 end records", testzip::Zip64Closed(MakeZip({{"X.TXT", 3, 3}, {"Y.TXT", 4, 4}}, "note")), -1,
       mgr::kMsgZip64},
      {"ZIP64 end records, the end record's fields as they were",
       testzip::Zip64Closed(MakeZip({{"X.TXT", 3, 3}}), false), -1, mgr::kMsgZip64},
      {"ZIP64 end records, members read through the directory", [] {
         Member streamed("S.TXT", 3, 3);
         // With zero sizes in the local header the reader has to go through the directory, and it
         // must still notice the ZIP64 end on that way.
         streamed.flags = 8;
         return testzip::Zip64Closed(MakeZip({streamed}));
       }(), -1, mgr::kMsgZip64},
  };
  for (const Case& c : cases) {
    // Both kinds of output must agree on the outcome, since the two write different lines for the
    // same walk.
    for (mgr::ListTarget target : {mgr::ListTarget::kArchiveList, mgr::ListTarget::kListingFile}) {
      mgr::ZipListing l = List(c.archive, "*.*", target);
      EXPECT_EQ(c.result, l.result) << c.label;
      EXPECT_EQ(c.message, l.message) << c.label;
      // A refused ZIP64 archive must not leave a partial list behind, although its members could
      // be read before the end records were met.
      if (c.message == mgr::kMsgZip64) EXPECT_TRUE(l.lines.empty() && l.top_line.empty()) << c.label;
    }
  }
  char t[] = "  two  ";
  EXPECT_STREQ("  two", mgr::TrimTrailingBlanks(t));
  char u[] = "  two\t ";
  EXPECT_STREQ("two\t ", mgr::TrimLeadingBlanks(u));
  char v[] = "   ";
  // Text made only of blanks must stop at its start and come back empty.
  EXPECT_STREQ("", mgr::TrimTrailingBlanks(v));
}

// An ARJ archive: main header, then members; each header with its CRC and no extended headers.
Bytes ArjHeader(uint8_t type, const std::string& name, const std::string& comment, uint32_t stamp, uint32_t packed,
                uint32_t original) {
  Bytes h;
  Put16(h, 0xEA60);
  // The size of the basic header is known only after name and comment are written, so its place is
  // kept and filled in later.
  size_t basic_at = h.size();
  Put16(h, 0);
  // Counts this byte and the fixed fields up to the name: 8 single bytes, four 32-bit values and
  // three 16-bit ones, 8 + 16 + 6 = 30.
  h.push_back(30);  // first header size
  h.push_back(11);
  h.push_back(1);
  h.push_back(0);
  h.push_back(0);  // flags
  h.push_back(1);  // method
  h.push_back(type);
  h.push_back(0);
  Put32(h, stamp);
  Put32(h, packed);
  Put32(h, original);
  Put32(h, 0);
  Put16(h, 0);
  Put16(h, 0);
  Put16(h, 0);
  PutText(h, name);
  h.push_back(0);
  PutText(h, comment);
  h.push_back(0);
  // The 4 bytes left out are the header id and this size field. For docs/A.TXT with "a note" it is
  // 30 + 11 + 7 = 48, counting both closing zeros.
  uint16_t basic = static_cast<uint16_t>(h.size() - 4);
  h[basic_at] = basic & 0xFF;
  h[basic_at + 1] = basic >> 8;
  Put32(h, 0);  // header CRC
  Put16(h, 0);  // no extended header
  h.insert(h.end(), packed, 'z');
  return h;
}

// The date fills the high half. The cast comes before the shift because a 16-bit value would be
// promoted to int, and years from 2044 on would shift into its sign bit.
uint32_t Stamp(int y, int mo, int d, int h, int mi) { return (uint32_t(DosDate(y, mo, d)) << 16) | DosTime(h, mi); }

TEST(ArjListing, LinesTitlesDirectoriesAndMasks) {
  Bytes a = ArjHeader(2, "BACKUP.ARJ", "my title", Stamp(1996, 3, 15, 14, 5), 0, 0);
  for (const Bytes& h : {ArjHeader(0, "docs/A.TXT", "a note", Stamp(1996, 3, 15, 14, 5), 10, 20),
                         ArjHeader(3, "docs", "", Stamp(1996, 3, 15, 0, 15), 0, 0),
                         ArjHeader(1, "B.DOC", "", Stamp(1996, 3, 15, 0, 15), 5, 5),
                         ArjHeader(4, "VOLUME", "", Stamp(1996, 3, 15, 12, 0), 0, 0),
                         ArjHeader(0, "C.TXT", "", Stamp(2001, 12, 1, 12, 0), 7, 0)})
    a.insert(a.end(), h.begin(), h.end());
  Put16(a, 0xEA60);
  // A header size of 0 is how an ARJ archive says that no more headers follow.
  Put16(a, 0);  // end of archive
  mgr::MemoryInput in(a);
  mgr::ArjListing l = mgr::ListArj(in, mgr::ListTarget::kArchiveList, true, "*.*");
  // The result counts the files A, B and C only. The directory and the volume label add lines but
  // no members, so with the title and one comment there are 7 lines.
  ASSERT_EQ(3, l.result);
  ASSERT_EQ(7u, l.lines.size());
  EXPECT_EQ(0u, l.lines[0].find("> Title: ")) << l.lines[0];
  EXPECT_EQ("docs\\A.TXT\tdocs\\A.TXT\t20\t10\t03/15/1996\t02:05p", l.lines[1]);
  long at = 0, len = 0;
  ASSERT_EQ(2, std::sscanf(l.lines[2].c_str(), "> File Comment: %ld %ld", &at, &len));
  // Here the stored place covers the name as well: 10 characters, a zero byte and 6 of comment
  // make 17. The length is passed explicitly because the literal would otherwise end at that zero.
  EXPECT_EQ(std::string("docs/A.TXT\0a note", 17), std::string(a.begin() + at, a.begin() + at + len));
  EXPECT_EQ("> Directory: docs", l.lines[3]);
  // Unlike the ZIP lines, ARJ lines show the first hour as 00 and write the year in full.
  EXPECT_EQ("B.DOC\tB.DOC\t5\t5\t03/15/1996\t00:15a", l.lines[4]);
  EXPECT_EQ("> Volume Label: VOLUME", l.lines[5]);
  EXPECT_EQ("C.TXT\tC.TXT\t0\t7\t12/01/2001\t12:00p", l.lines[6]) << "an empty member passes without skipping data";
  EXPECT_EQ("A?B\tA?B\t1\t2\t03/15/1996\t02:05p", mgr::ArjMemberLine("A\tB", 1, 2, {1996, 3, 15, 14, 5}))
      << "a tab in a name stays out of the fields";
  EXPECT_EQ(25u, l.total_uncompressed);
  // Only 10 + 5: the 7 packed bytes of C.TXT are left out because its original size is 0.
  EXPECT_EQ(15u, l.total_compressed);

  mgr::MemoryInput in2(a);
  mgr::ArjListing t = mgr::ListArj(in2, mgr::ListTarget::kArchiveList, true, "*.TXT");
  EXPECT_EQ(2, t.result) << "only the matching members count";
  // The mask narrows the lines and the result but not the totals, which still include the 5 bytes
  // of B.DOC.
  EXPECT_EQ(25u, t.total_uncompressed);

  mgr::MemoryInput in3(a);
  mgr::ArjListing p = mgr::ListArj(in3, mgr::ListTarget::kPlainList, false, "*.*");
  EXPECT_EQ(std::vector<std::string>({"docs\\A.TXT", "B.DOC", "C.TXT"}), p.lines);

  mgr::MemoryInput in4(a);
  mgr::ArjListing f = mgr::ListArj(in4, mgr::ListTarget::kListingFile, true, "*.*");
  EXPECT_EQ("> Title: my title", f.lines[0]);
  EXPECT_EQ("> File Comment: a note", f.lines[2]);

  // An empty file, one that starts with other bytes, and the good archive without its first byte,
  // which destroys the header id.
  for (const Bytes& bad : {Bytes(), Bytes({'M', 'Z', 0, 0}), Bytes(a.begin() + 1, a.end())}) {
    mgr::MemoryInput in5(bad);
    EXPECT_EQ(-1, mgr::ListArj(in5, mgr::ListTarget::kArchiveList, true, "*.*").result);
  }
  // A file cut in the middle ends the walk with the members read so far.
  Bytes cut(a.begin(), a.end() - 30);
  // The last member and the end mark take 58 bytes, so cutting 30 breaks off inside the header of
  // C.TXT and leaves A and B.
  mgr::MemoryInput in6(cut);
  EXPECT_EQ(2, mgr::ListArj(in6, mgr::ListTarget::kArchiveList, true, "*.*").result);
}

Bytes ReadAll(const std::string& path) {
  // Binary mode keeps Windows from changing line ends or stopping at a 0x1A byte inside an
  // archive. A file that can't be opened gives no bytes, and the check on it then fails.
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(Listing, EveryFixtureAgreesWithAnIndependentReader) {
  std::ifstream exp(TK_LISTING_EXPECTATIONS);
  ASSERT_TRUE(exp) << TK_LISTING_EXPECTATIONS;
  std::string row, path;
  std::vector<std::vector<std::string>> members;
  int archives = 0;
  // Compares the archive named by path with the member rows gathered since its own row. It works
  // on the enclosing variables by reference, and does nothing before the first archive row, while
  // path is still empty.
  auto check = [&] {
    if (path.empty()) return;
    ++archives;
    Bytes bytes = ReadAll(path);
    mgr::MemoryInput in(bytes);
    bool arj = path.size() > 4 && (path.substr(path.size() - 4) == ".ARJ" || path.substr(path.size() - 4) == ".arj");
    std::vector<std::string> lines;
    if (arj) {
      mgr::ArjListing l = mgr::ListArj(in, mgr::ListTarget::kArchiveList, true, "*.*");
      // The two readers report differently: ListArj returns the number of members, while ListZip
      // returns 1 for success and counts them apart.
      EXPECT_EQ(static_cast<int>(members.size()), l.result) << path;
      lines = l.lines;
    } else {
      mgr::ZipListing l = mgr::ListZip(in, mgr::ListTarget::kArchiveList, "*.*");
      EXPECT_EQ(1, l.result) << path << " message " << l.message;
      EXPECT_EQ(members.size(), l.member_count) << path;
      lines = l.lines;
    }
    // Comment, title and directory lines start with '>' and have no row in the table, so they are
    // dropped before the lists are matched by position.
    std::vector<std::string> member_lines;
    for (const std::string& s : lines)
      if (s.empty() || s[0] != '>') member_lines.push_back(s);
    ASSERT_EQ(members.size(), member_lines.size()) << path;
    for (size_t i = 0; i < members.size(); ++i) {
      const std::vector<std::string>& m = members[i];
      const std::string& line = member_lines[i];
      // A line without a name becomes "-", so it fails as a mismatch instead of reading an empty
      // optional.
      EXPECT_EQ(m[0], mgr::GetLineName(line).value_or("-")) << path;
      EXPECT_EQ(std::stol(m[1]), mgr::GetLineLength(line)) << path << " " << m[0];
      EXPECT_EQ(std::stol(m[2]), mgr::GetLineSize(line)) << path << " " << m[0];
      // The table writes dates as yyyy-mm-dd, so the parts start at 0, 5 and 8. They are put back
      // together in the order and with the separators of each list.
      int y = std::stoi(m[3].substr(0, 4)), mo = std::stoi(m[3].substr(5, 2)), d = std::stoi(m[3].substr(8, 2));
      char date[32];
      if (arj) std::snprintf(date, sizeof date, "\t%02d/%02d/%04d\t", mo, d, y);
      else std::snprintf(date, sizeof date, "\t%02d-%02d-%02d\t", mo, d, y % 100);
      // The tabs around the date make sure that it fills a whole field and is not found inside a
      // name.
      EXPECT_NE(std::string::npos, line.find(date)) << path << " " << line << " wants " << date;
    }
    // Empties the rows so that the next archive collects its own.
    members.clear();
  };
  while (std::getline(exp, row)) {
    std::stringstream ss(row);
    std::vector<std::string> f;
    std::string x;
    while (std::getline(ss, x, '\t')) f.push_back(x);
    if (f.size() >= 2 && f[0] == "archive") {
      // A new archive row closes the previous one, so that one is checked before path is replaced.
      check();
      path = std::string(TK_FIXTURES_DIR) + (std::string(TK_FIXTURES_DIR).find('\\') != std::string::npos ? "\\" : "/") + f[1];
      // The table stores paths with backslashes; they are turned round when the fixture folder
      // uses slashes.
      if (std::string(TK_FIXTURES_DIR).find('\\') == std::string::npos)
        for (char& c : path)
          if (c == '\\') c = '/';
    } else if (f.size() >= 5 && f[0] == "member") {
      members.push_back({f[1], f[2], f[3], f[4]});
    }
  }
  // The last archive has no row after it to set off its check.
  check();
  // Keeps the test from passing on a table that is empty or whose rows are no longer recognised.
  EXPECT_GE(archives, 20);
}

TEST(DirectoryLines, FormatsSortingMasksAndColumns) {
  EXPECT_EQ("notes.text\tNOTES~1.TEX\t1234\t07/15/1996\t00:05a", mgr::DirFileLine("notes.text", "NOTES~1.TEX", 1234, 1996, 7, 15, 0, 5));
  // An empty short name is filled with the long one, so the second field is there for the readers
  // that rely on it.
  EXPECT_EQ("A\tA\t1\t01/02/2003\t12:30p", mgr::DirFileLine("A", "", 1, 2003, 1, 2, 12, 30));
  EXPECT_EQ("A\tA\t1\t01/02/2003\t11:59p", mgr::DirFileLine("A", "", 1, 2003, 1, 2, 23, 59));
  EXPECT_EQ("[Program Files]\t[PROGRA~1]\t", mgr::DirFolderLine("Program Files", "PROGRA~1"));
  EXPECT_EQ("[..]\t[..]\t", mgr::DirFolderLine("..", ""));
  EXPECT_EQ("[-c-]\t[-c-]\t", mgr::DirDriveLine("[-c-]"));

  std::vector<std::string> v = {"b.txt", "B.TXT", "a.txt", "C.txt", "b.TXT"};
  // Case is ignored in the order, but the sort has to be stable: b.txt, B.TXT and b.TXT come out
  // as they went in.
  mgr::SortLinesNoCase(&v);
  EXPECT_EQ(std::vector<std::string>({"a.txt", "b.txt", "B.TXT", "b.TXT", "C.txt"}), v) << "equal names keep their order";

  using V = std::vector<std::string>;
  EXPECT_EQ(V({"*.zip", "*.arj"}), mgr::SplitMasks("*.zip; *.arj"));
  // Blanks around a mask are trimmed, and the empty piece after the last semicolon is no mask.
  EXPECT_EQ(V({"*.*"}), mgr::SplitMasks(" *.* ;"));
  EXPECT_EQ(V(), mgr::SplitMasks(""));
  EXPECT_EQ("C:\\*.*", mgr::JoinPattern("C:\\", "*.*"));
  EXPECT_EQ("C:\\DATA\\*.zip", mgr::JoinPattern("C:\\DATA", "*.zip"));

  mgr::TextWidths w{24, 60, 48, 48, 18, 12, 6};
  mgr::Columns zip = mgr::ColumnsFor(2, w);
  EXPECT_EQ(5, zip.count);
  // The first stop lies after the left 24, one gap of 12 and the 60 of the widest name, 96 in all.
  // The total of 360 adds the remaining fields, four more gaps and 6 at the end.
  EXPECT_EQ(24 + 12 + 60, zip.pos[0]);
  EXPECT_EQ(zip.pos[2] + 18 + 12, zip.pos[3]);
  EXPECT_EQ(24 + 5 * 12 + 60 + 2 * 48 + 18 + 2 * 48 + 6, zip.total);
  EXPECT_EQ(4, mgr::ColumnsFor(3, w).count);
  EXPECT_EQ(3, mgr::ColumnsFor(1, w).count);
  EXPECT_EQ(0, mgr::ColumnsFor(4, w).count);
  EXPECT_EQ("wwwwwwww.www", mgr::MeasuredName("AB\tAB\t1\t1", false));
  EXPECT_EQ("LONG~1.TXT", mgr::MeasuredName("long name.txt\tLONG~1.TXT\t1", true));

  using B = mgr::ItemBitmap;
  struct {
    const char* name;
    bool associated;
    B want;
  } bitmaps[] = {{"README", true, B::kAssociated}, {"README", false, B::kFile}, {"SETUP.EXE", false, B::kExe},
                 {"song.WAV", false, B::kWave},     {"a.zip", false, B::kZip},    {"[-c-]", false, B::kDrive},
                 {"[..]", false, B::kParent},       {"[DOCS]", false, B::kDir},   {"> File Comment: 1 2", false, B::kComment}};
  // The association decides only where the name itself says nothing: README changes with it, while
  // the known extensions, brackets and '>' need none.
  for (const auto& b : bitmaps) EXPECT_EQ(b.want, mgr::ItemBitmapFor(b.name, b.associated)) << b.name;
  EXPECT_EQ("..", mgr::ItemDisplayText("[..]\t[..]\t", "[..]"));
  // The first field is dropped and the text starts at the second, so a name isn't shown twice.
  EXPECT_EQ("A.TXT\t10\t5\t50%", mgr::ItemDisplayText("A.TXT\tA.TXT\t10\t5\t50%", "A.TXT"));
  // The offset and length behind the colon are for finding the text and are not shown.
  EXPECT_EQ("> File Comment:", mgr::CommentLabel("> File Comment: 100 5"));
}

}  // namespace
