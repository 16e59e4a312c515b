// test_arj_standin.cpp -- the ARJ stand-in's core: archives it writes list in the manager's ARJ
// reader and in 7-Zip with the right names, sizes and CRCs; the real archiver's fixtures read
// (stored members byte-exact, compressed ones refused); damaged archives fail cleanly and are
// salvaged; the manager's command lines parse; names that climb out are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engines/common/core/crc32.h"
#include "manager/windows/core/arj_listing.h"
#include "standins/arj/core/arj_command.h"
#include "standins/arj/core/arj_edit.h"
#include "standins/arj/core/arj_format.h"
#include "test_paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters without a terminating zero, so Text("hello, ARJ\r\n") is 12 bytes, the
// length the listing test expects.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A file that can't be opened gives an empty vector and no error of its own, so each test that
// uses a fixture must assert on what it read. Binary mode keeps CR LF pairs and 0x1A bytes as they
// are on Windows.
Bytes Fixture(const std::string& name) {
  std::ifstream f(std::string(TK_FIXTURES_DIR) + "/arj/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// One fixed time for all sample members, so the listings can be compared as whole strings:
// 14:30:00 on 15 July 1996 comes back as "07/15/1996" and "02:30p".
const uint32_t kStamp = arj::DosStamp(1996, 7, 15, 14, 30, 0);

// Three members: one in a folder, one empty, one with a comment; and an archive comment.
Bytes SampleArchive() {
  // The order matters: the tests reach members by index, 0 for README.TXT, 1 for SUB\DATA.BIN and
  // 2 for EMPTY.DAT, and add up their sizes as 12 + 6 + 0.
  std::vector<arj::OutMember> m;
  m.push_back(arj::StoredMember("README.TXT", kStamp, arj::kAttrArchive, Text("hello, ARJ\r\n")));
  // The last two bytes, 0x60 0xEA, are the pair an ARJ header opens with. Code that looks for
  // headers by that mark alone would take this data for one.
  m.push_back(arj::StoredMember("SUB\\DATA.BIN", kStamp, 0, Bytes{0, 1, 2, 0xFF, 0x60, 0xEA}));
  m.push_back(arj::StoredMember("EMPTY.DAT", kStamp, 0, Bytes()));
  m[0].header.comment = "first member";
  arj::Header main = arj::NewMainHeader("SAMPLE.ARJ", kStamp);
  main.comment = "the title";
  Bytes out;
  // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and so can't stand
  // in a function that returns Bytes. If the write fails, the caller goes on with whatever is in
  // out.
  EXPECT_TRUE(arj::WriteArchive(main, m, &out));
  return out;
}

TEST(ArjStandinWriter, ManagerReaderListsNamesSizesAndComments) {
  mgr::MemoryInput in(SampleArchive());
  mgr::ArjListing l = mgr::ListArj(in, mgr::ListTarget::kListingFile, true, "*.*");
  // The result counts members only. The title and the file comment take lines of their own, so the
  // same listing has 1 + 3 + 1 = 5 lines.
  EXPECT_EQ(l.result, 3);
  EXPECT_EQ(l.member_count, 3u);
  EXPECT_EQ(l.total_uncompressed, 12u + 6u);
  ASSERT_EQ(l.lines.size(), 5u);
  EXPECT_EQ(l.lines[0], "> Title: the title");
  EXPECT_EQ(l.lines[1], "README.TXT\tREADME.TXT\t12\t12\t07/15/1996\t02:30p");
  // A comment line comes right after the member it belongs to, so anything that walks the lines
  // has to tell the two sorts apart by the leading "> ".
  EXPECT_EQ(l.lines[2], "> File Comment: first member");
  // The list shows the folder with a backslash, while the archive reader gives the same member as
  // SUB/DATA.BIN. Length and size are equal because the member is stored.
  EXPECT_EQ(l.lines[3], "SUB\\DATA.BIN\tSUB\\DATA.BIN\t6\t6\t07/15/1996\t02:30p");
  EXPECT_EQ(l.lines[4], "EMPTY.DAT\tEMPTY.DAT\t0\t0\t07/15/1996\t02:30p");
}

// A self-extractor: the stand-in's reader finds the archive behind the program; the manager's
// reads ARJ headers from the first byte only, so to it the program is no ARJ archive (3029).
TEST(ArjStandinWriter, SelfExtractorReadsBehindItsProgram) {
  const Bytes bare = SampleArchive();
  Bytes exe;
  std::string error;
  ASSERT_TRUE(arj::MakeSelfExtractor(bare, &exe, &error)) << error;
  ASSERT_GT(exe.size(), bare.size());
  EXPECT_EQ(exe[0], 'M');
  EXPECT_EQ(exe[1], 'Z');
  arj::Archive a;
  ASSERT_EQ(arj::ReadArchive(exe, &a, &error), arj::ReadStatus::kOk) << error;
  // The archive is appended unchanged behind the program, so its start is the length of the
  // program alone, the whole file less the bare archive.
  EXPECT_EQ(a.start, exe.size() - bare.size());
  EXPECT_EQ(a.members.size(), 3u);
  mgr::MemoryInput bare_in(bare), exe_in(exe);
  EXPECT_EQ(mgr::ListArj(bare_in, mgr::ListTarget::kListingFile, true, "*.*").message, 0);
  EXPECT_EQ(mgr::ListArj(exe_in, mgr::ListTarget::kListingFile, true, "*.*").message, mgr::kMsgArjInvalid);
  // Made again from the program, the program is not doubled.
  Bytes again;
  // The input may be a bare archive or a finished self-extractor. In the second case only the part
  // from the archive's start may be used, or the result would grow by one program each time.
  ASSERT_TRUE(arj::MakeSelfExtractor(exe, &again, &error)) << error;
  EXPECT_EQ(again, exe);
  EXPECT_FALSE(arj::MakeSelfExtractor(Text("plain text, no archive"), &again, &error));

  // The program without its archive must not read as one: a chance header mark inside the
  // program's own bytes would otherwise be taken for the start.
  Bytes stub_only(exe.begin(), exe.begin() + static_cast<long>(a.start));
  arj::Archive none;
  EXPECT_NE(arj::ReadArchive(stub_only, &none, &error), arj::ReadStatus::kOk);
}

TEST(ArjStandinWriter, OwnReaderGivesBackTheBytesAndCrcs) {
  Bytes bytes = SampleArchive();
  arj::Archive a;
  std::string error;
  ASSERT_EQ(arj::ReadArchive(bytes, &a, &error), arj::ReadStatus::kOk) << error;
  EXPECT_EQ(a.main.comment, "the title");
  ASSERT_EQ(a.members.size(), 3u);
  Bytes data;
  // A member holds offsets into the archive and not its data, so MemberData must be given the same
  // bytes that ReadArchive read.
  ASSERT_EQ(arj::MemberData(bytes, a.members[1], &data), arj::DataStatus::kOk);
  EXPECT_EQ(data, (Bytes{0, 1, 2, 0xFF, 0x60, 0xEA}));
  EXPECT_EQ(a.members[1].header.name, "SUB/DATA.BIN");
  // The CRC is worked out afresh from the extracted bytes, starting from 0, and compared with the
  // one in the header. This ties the writer's CRC to tk::Crc32; the 7-Zip test below checks it
  // against fixed numbers.
  EXPECT_EQ(a.members[1].header.crc, tk::Crc32(0, data.data(), data.size()));
  // name_pos is the index at which the bare file name starts: "SUB/" takes positions 0 to 3, so
  // DATA.BIN starts at 4.
  EXPECT_EQ(a.members[1].header.name_pos, 4u);
}

#ifndef _WIN32
// 7-Zip as the independent reader: it tests the archive and lists every member's CRC.
TEST(ArjStandinWriter, SevenZipTestsAndListsIt) {
  const std::string path = std::string(TK_SCRATCH_DIR) + "/arj_standin_7z.arj";
  Bytes bytes = SampleArchive();
  // The stream is a temporary that closes at the end of this statement. A named stream still open
  // here could leave bytes in its buffer when 7-Zip opens the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The -slt listing prints one property per line, which the loop below relies on. Error output is
  // merged in so that a failed expectation shows it; if 7z can't be run, the shell's message ends
  // up in out and the CRC checks fail.
  FILE* p = popen(("7z l -slt '" + path + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  std::map<std::string, std::string> crc_of;
  std::istringstream lines(out);
  std::string line, name;
  // A Path line sets the current name and a later CRC line is filed under it. A member that was
  // not listed gives an empty string from the map below, so it fails the comparison instead of
  // stopping the test.
  while (std::getline(lines, line)) {
    if (line.rfind("Path = ", 0) == 0) name = line.substr(7);
    if (line.rfind("CRC = ", 0) == 0) crc_of[name] = line.substr(6);
  }
  // The expected CRCs are written out and not computed with tk::Crc32, so a mistake shared by the
  // writer and that function would still show.
  EXPECT_EQ(crc_of["README.TXT"], "2F1FBDF1") << out;
  EXPECT_EQ(crc_of["SUB/DATA.BIN"], "BD1114B4") << out;
  // Listing only repeats what the headers say; the t command decodes each member and compares its
  // CRC, and exits with 0 when all of them match.
  EXPECT_EQ(std::system(("7z t '" + path + "' >/dev/null 2>&1").c_str()), 0);
}
#endif

TEST(ArjStandinReader, Arj310FixtureStoredMembersExactCompressedRefused) {
  Bytes bytes = Fixture("ARJ310.ARJ");
  arj::Archive a;
  std::string error;
  ASSERT_EQ(arj::ReadArchive(bytes, &a, &error), arj::ReadStatus::kOk) << error;
  ASSERT_EQ(a.members.size(), 15u);
  EXPECT_EQ(a.members[0].header.name, "TEST.ANS");
  EXPECT_EQ(a.members[14].header.name, "TEST.TXT");
  mgr::MemoryInput in(bytes);
  // The manager's reader must count the same 15 members as the archive reader, compressed ones
  // included, since listing needs only the headers.
  EXPECT_EQ(mgr::ListArj(in, mgr::ListTarget::kPlainList, false, "*.*").result, 15);
  int stored = 0;
  for (const arj::Member& m : a.members) {
    // A fresh vector for each member, so that the empty check in the refusal branch can't be upset
    // by bytes left from the member before.
    Bytes data;
    arj::DataStatus s = arj::MemberData(bytes, m, &data);
    if (m.header.method == arj::kMethodStored) {
      ++stored;
      ASSERT_EQ(s, arj::DataStatus::kOk) << m.header.name;
      // The real archiver's own CRC and size: the bytes are the ones it stored.
      EXPECT_EQ(data.size(), m.header.original);
      EXPECT_EQ(tk::Crc32(0, data.data(), data.size()), m.header.crc) << m.header.name;
    } else {
      EXPECT_EQ(s, arj::DataStatus::kUnsupportedMethod) << m.header.name;
      EXPECT_TRUE(data.empty());
    }
  }
  // The count proves that both branches ran: 8 members were stored and the other 7 were refused.
  // Without it, a reader that reported a wrong method for each member could pass.
  EXPECT_EQ(stored, 8);
  Bytes ans;
  ASSERT_EQ(arj::MemberData(bytes, a.members[0], &ans), arj::DataStatus::kOk);
  EXPECT_EQ(ans.size(), 68u);
}

TEST(ArjStandinReader, EarlyFixtureListsAndRefusesItsMethodOneMembers) {
  Bytes bytes = Fixture("ARJ020B.ARJ");
  arj::Archive a;
  std::string error;
  ASSERT_EQ(arj::ReadArchive(bytes, &a, &error), arj::ReadStatus::kOk) << error;
  ASSERT_EQ(a.members.size(), 3u);
  Bytes data;
  for (const arj::Member& m : a.members) EXPECT_EQ(arj::MemberData(bytes, m, &data), arj::DataStatus::kUnsupportedMethod);
}

TEST(ArjStandinReader, DamageFailsCleanly) {
  const Bytes good = SampleArchive();
  arj::Archive a;
  std::string error;
  ASSERT_EQ(arj::ReadArchive(good, &a, &error), arj::ReadStatus::kOk);
  const size_t second_data = a.members[1].data_offset;
  // Steps back from the data to a byte before the end of the header. The name SUB/DATA.BIN has 12
  // characters, so this is 4 + 12 = 16 bytes ahead of the data. It follows the name's length, so a
  // renamed sample member still works.
  const size_t second = second_data - 4 - a.members[1].header.name.size();  // inside its header

  // The two results differ by where the damage lies: a bad main header means the file is not taken
  // for an ARJ at all, a bad member header means a known archive that is damaged.
  struct Case {
    const char* what;
    size_t at;
    arj::ReadStatus want;
  } cases[] = {
      {"main header byte", 10, arj::ReadStatus::kNotArj},
      {"member header byte", second, arj::ReadStatus::kDamaged},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    // Exclusive-or with a value other than zero changes the byte whatever it held, and b is a new
    // copy each time, so each case has exactly one fault.
    b[c.at] ^= 0x41;
    EXPECT_EQ(arj::ReadArchive(b, &a, &error), c.want) << c.what;
  }
  // The cut falls two bytes into the second member's six bytes of data. Its header is whole, but a
  // member without all its data is not kept, which leaves only README.TXT. The archive object is
  // reused, so the count of 1 also shows that a read starts its list anew.
  Bytes cut(good.begin(), good.begin() + static_cast<long>(second_data + 2));
  EXPECT_EQ(arj::ReadArchive(cut, &a, &error), arj::ReadStatus::kDamaged);
  EXPECT_EQ(a.members.size(), 1u);  // what came before the fault is kept

  // A data byte changed: the header still reads, the member fails its CRC and yields nothing.
  Bytes b = good;
  // The read before this left only one member in the list. Reading the whole archive again
  // restores it, and it must happen before the byte is changed so that the offset is known.
  ASSERT_EQ(arj::ReadArchive(b, &a, &error), arj::ReadStatus::kOk);
  b[a.members[0].data_offset] ^= 1;
  Bytes data;
  EXPECT_EQ(arj::MemberData(b, a.members[0], &data), arj::DataStatus::kCrcMismatch);
  EXPECT_TRUE(data.empty());

  // Only the flag in this copy of the header is changed, and the data comes from the undamaged
  // archive. The refusal therefore comes from the flag and not from a failed CRC.
  arj::Member garbled = a.members[0];
  garbled.header.flags |= arj::kFlagGarbled;
  EXPECT_EQ(arj::MemberData(good, garbled, &data), arj::DataStatus::kGarbled);
}

TEST(ArjStandinReader, SalvageSkipsABrokenHeader) {
  Bytes b = SampleArchive();
  arj::Archive a;
  std::string error;
  ASSERT_EQ(arj::ReadArchive(b, &a, &error), arj::ReadStatus::kOk);
  // The first read was needed only to find this place, 10 bytes ahead of the second member's data
  // and so still within its header.
  b[a.members[1].data_offset - 10] ^= 0x55;  // second member's header no longer checks
  ASSERT_EQ(arj::ReadArchive(b, &a, &error), arj::ReadStatus::kDamaged);
  // ReadArchive stops at the broken header, but the salvage has to go on behind it: the second
  // member is lost although its data is intact, and the third, which follows it, is found.
  std::vector<arj::Member> found = arj::SalvageMembers(b);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].header.name, "README.TXT");
  EXPECT_EQ(found[1].header.name, "EMPTY.DAT");
}

TEST(ArjStandinReader, DamagedFixtureSamplesNeverCrash) {
  const Bytes good = Fixture("ARJ310.ARJ");
  ASSERT_FALSE(good.empty());
  arj::Archive a;
  std::string error;
  Bytes data;
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    // Takes a leading part of 0 to 3999 bytes, spread by the multiplier: round 0 gives 0, round 1
    // gives 3919, round 2 gives 3838. The fixture must hold at least that many bytes, or the end
    // iterator would lie past its end.
    Bytes b(good.begin(), good.begin() + static_cast<long>((i * 7919u) % 4000u));
    for (int k = 0; k < 4 && !b.empty(); ++k) {
      // A fixed seed and 32-bit arithmetic that wraps make the same damage in each run, so a crash
      // can be repeated. The position comes from the whole value and the change from its upper
      // half.
      seed = seed * 1103515245u + 12345u;
      b[seed % b.size()] ^= static_cast<uint8_t>(seed >> 16);
    }
    // The result is ignored on purpose, since a damaged archive may still leave members in the
    // list. Those are then decoded against the same damaged bytes; the test passes if all of this
    // ends without a crash.
    arj::ReadArchive(b, &a, &error);
    for (const arj::Member& m : a.members) arj::MemberData(b, m, &data);
    arj::SalvageMembers(b);
  }
}

TEST(ArjStandinCommand, ManagerLinesParse) {
  // Each case gives the parts a line must break into. A word with a leading ! is a list file, a
  // word that ends in a backslash is the target folder, and other words after the archive are
  // names. Switches may stand before the archive, as in "M -e", and an archive without an
  // extension gets .ARJ.
  struct Case {
    const char* line;
    char command;
    const char* archive;
    const char* target;
    size_t lists, names;
  } cases[] = {
      {"X C:\\DATA\\B.ARJ -jyo  !C:\\TOOLS\\TK5TEMP\\tk5files", 'X', "C:\\DATA\\B.ARJ", "", 1, 0},
      {"E C:\\A\\B.ARJ MEMBER.TXT C:\\T\\TK5TEMP\\", 'E', "C:\\A\\B.ARJ", "C:\\T\\TK5TEMP\\", 0, 1},
      {"E C:\\A\\B.ARJ  SETUP.EXE *.DLL *.OVL -gpw -jyo", 'E', "C:\\A\\B.ARJ", "", 0, 3},
      {"e C:\\A\\B.ARJ -jr -s1 -va -wC:\\T\\W\\", 'E', "C:\\A\\B.ARJ", "", 0, 0},
      {"J ALL.ARJ -va !C:\\T\\W\\tk5files", 'J', "ALL.ARJ", "", 1, 0},
      {"M -e C:\\X\\A.ARJ -m1 -jm -a -$ -s1 -wC:\\T\\W\\", 'M', "C:\\X\\A.ARJ", "", 0, 0},
      {"F C:\\A\\B.ARJ ... -r -je -wC:\\W\\", 'F', "C:\\A\\B.ARJ", "", 0, 1},
      {"C -jz C:\\A\\B.ARJ -k -wC:\\W\\ !C:\\W\\tk5files", 'C', "C:\\A\\B.ARJ", "", 1, 0},
      {"A C:\\A\\NEW -wC:\\W\\ !C:\\W\\tk5files", 'A', "C:\\A\\NEW.ARJ", "", 1, 0},
  };
  for (const Case& c : cases) {
    arj::Command cmd;
    std::string error;
    ASSERT_TRUE(arj::ParseCommand(arj::SplitLine(c.line), &cmd, &error)) << c.line << ": " << error;
    EXPECT_EQ(cmd.command, c.command) << c.line;
    EXPECT_EQ(cmd.archive, c.archive) << c.line;
    EXPECT_EQ(cmd.target_dir, c.target) << c.line;
    EXPECT_EQ(cmd.list_files.size(), c.lists) << c.line;
    EXPECT_EQ(cmd.names.size(), c.names) << c.line;
    // Each switch in these lines must be known to the parser, even those whose effect is not
    // checked here.
    EXPECT_TRUE(cmd.unknown.empty()) << c.line;
  }

  arj::Command a;
  std::string error;
  ASSERT_TRUE(arj::ParseCommand(
      arj::SplitLine("A C:\\A\\N.ARJ -a -r -e1 -s -m2 -k -va -wC:\\W\\ -gse-cret !C:\\W\\tk5files"), &a, &error));
  EXPECT_TRUE(a.any_attributes && a.recurse && a.keep_backup && a.multi_volume);
  EXPECT_EQ(a.paths, arj::StorePaths::kRelative);
  EXPECT_EQ(a.archive_date, arj::Command::ArchiveDate::kNewestMember);
  EXPECT_TRUE(a.has_password);
  // All that follows -g belongs to the password, the second dash included; cutting the word at
  // dashes would give "se".
  EXPECT_EQ(a.password, "se-cret");
  EXPECT_EQ(a.work_dir, "C:\\W\\");
  EXPECT_EQ(a.list_files[0], "C:\\W\\tk5files");

  arj::Command e;
  ASSERT_TRUE(arj::ParseCommand(arj::SplitLine("e B.ARJ -jr -q -jyc"), &e, &error));
  EXPECT_TRUE(e.repair);
  // -jyc is accepted as a known switch, since only -q is reported below, yet it must not turn
  // overwriting on.
  EXPECT_FALSE(e.overwrite);
  EXPECT_EQ(e.unknown, std::vector<std::string>{"-q"});  // taken leniently, reported

  // Unlike an unknown switch, an unknown command letter is an error, and so is a line that names
  // no archive.
  EXPECT_FALSE(arj::ParseCommand(arj::SplitLine("Q B.ARJ"), &e, &error));
  EXPECT_FALSE(arj::ParseCommand(arj::SplitLine("A -y"), &e, &error));
}

TEST(ArjStandinCommand, ListFilesTakeBothLineEnds) {
  EXPECT_EQ(arj::ListFileNames("A.ARJ\nB.ARJ\n"), (std::vector<std::string>{"A.ARJ", "B.ARJ"}));
  // Spaces around a name are trimmed and the blank line gives no entry, so an empty name can't
  // reach the code that uses the list.
  EXPECT_EQ(arj::ListFileNames("ONE.TXT\r\n  SUB\\TWO.TXT \r\n\r\n"), (std::vector<std::string>{"ONE.TXT", "SUB\\TWO.TXT"}));
  EXPECT_TRUE(arj::ListFileNames("").empty());
}

TEST(ArjStandinNames, ExtractRefusesNamesThatClimbOut) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"README.TXT", true},   {"SUB\\DEEP\\A.TXT", true}, {"..\\EVIL.BAT", false}, {"SUB\\..\\..\\X", false},
      {"\\AUTOEXEC.BAT", false}, {"C:\\WIN\\X.DLL", false}, {"C:X.DLL", false},     {"A\\\\B", false},
      {"", false},            {".\\A", false},            {"A.TXT:STREAM", false},
  };
  // What is refused: a ".." part anywhere, a leading backslash, a drive letter with or without a
  // backslash after it, an empty or "." part, an empty name, and a colon further on, which on NTFS
  // would name a stream.
  for (const Case& c : cases) EXPECT_EQ(arj::SafeMemberPath(arj::DosName(c.name)), c.safe) << c.name;
  EXPECT_FALSE(arj::SafeMemberPath(arj::DosName("../x/../../y")));
}

TEST(ArjStandinNames, StoredNamesFollowThePathRule) {
  struct Case {
    const char* path;
    const char* spec_dir;
    arj::StorePaths rule;
    const char* stored;
  } cases[] = {
      {"C:\\DATA\\SUB\\A.TXT", "C:\\DATA\\", arj::StorePaths::kFull, "DATA\\SUB\\A.TXT"},
      {"C:\\DATA\\SUB\\A.TXT", "C:\\DATA\\", arj::StorePaths::kRelative, "SUB\\A.TXT"},
      {"C:\\DATA\\SUB\\A.TXT", "C:\\DATA\\", arj::StorePaths::kNone, "A.TXT"},
      {"..\\UP\\B.TXT", "..\\UP\\", arj::StorePaths::kFull, "UP\\B.TXT"},
      {"\\\\SERVER\\SHARE\\C.TXT", "", arj::StorePaths::kFull, "SERVER\\SHARE\\C.TXT"},
      {"D.TXT", "", arj::StorePaths::kRelative, "D.TXT"},
  };
  // For C:\DATA\SUB\A.TXT the full rule drops only the drive and root, the relative rule also cuts
  // the spec's folder and leaves SUB\A.TXT, and the last keeps the bare name. A leading ".." or
  // the two backslashes of a share are dropped, as extraction would refuse such a name.
  for (const Case& c : cases) EXPECT_EQ(arj::StoredName(c.path, c.spec_dir, c.rule), c.stored) << c.path;
}

TEST(ArjStandinNames, FullPathsNameOneMemberMasksChooseLikeDos) {
  struct Case {
    const char* member;
    const char* spec;
    bool full_paths, chosen;
  } cases[] = {
      {"SUB\\README", "*.*", false, true},
      {"readme.txt", "README.TXT", false, true},
      {"SUB\\README.TXT", "README.TXT", false, true},  // without -p a name takes its namesakes in folders
      {"SUB\\README.TXT", "README.TXT", true, false},  // with it, the root member only
      {"readme.txt", "README.TXT", true, true},
      {"SUB\\README.TXT", "sub\\readme.txt", false, true},
      {"SUB\\README.TXT", "READ*.TXT", false, true},
      {"SUB\\README.TXT", "READ*.TXT", true, false},
      {"SUB\\README.TXT", "SUB\\*.TXT", true, true},
      {"SUB\\README.TXT", "OTHER\\*.TXT", false, false},
      {"MY FILE.TXT", "MY?FILE.TXT", true, true},
      {"README.TXT", "*.DLL", false, false},
  };
  // Case is ignored throughout. A folder in the spec has to match in both modes, and "*.*" also
  // takes a name without a dot, as DOS does.
  for (const Case& c : cases)
    EXPECT_EQ(arj::MemberMatches(c.member, c.spec, c.full_paths), c.chosen) << c.member << " / " << c.spec;
}

TEST(ArjStandinEdit, AddUpdateFreshenDeleteRenameJoin) {
  auto member = [](const char* name, uint32_t stamp) { return arj::StoredMember(name, stamp, 0, Text(name)); };
  const uint32_t old_stamp = arj::DosStamp(1995, 1, 1, 0, 0, 0), new_stamp = arj::DosStamp(1996, 1, 1, 0, 0, 0);
  std::vector<arj::OutMember> m;
  // Freshen only replaces, so with an empty list there is nothing for it to do.
  EXPECT_EQ(arj::MergeMember(&m, member("A.TXT", old_stamp), arj::AddMode::kFreshen), arj::AddResult::kSkipped);
  EXPECT_EQ(arj::MergeMember(&m, member("A.TXT", old_stamp), arj::AddMode::kAdd), arj::AddResult::kAdded);
  // The name matches despite its case, and the stamp is equal. Update takes a member only when it
  // is newer, so this one is skipped.
  EXPECT_EQ(arj::MergeMember(&m, member("a.txt", old_stamp), arj::AddMode::kUpdate), arj::AddResult::kSkipped);
  EXPECT_EQ(arj::MergeMember(&m, member("A.TXT", new_stamp), arj::AddMode::kFreshen), arj::AddResult::kReplaced);
  EXPECT_EQ(arj::MergeMember(&m, member("SUB\\B.TXT", old_stamp), arj::AddMode::kUpdate), arj::AddResult::kAdded);
  // A plain add replaces without looking at the stamps: the 1995 member takes the place of the
  // 1996 one.
  EXPECT_EQ(arj::MergeMember(&m, member("A.TXT", old_stamp), arj::AddMode::kAdd), arj::AddResult::kReplaced);
  ASSERT_EQ(m.size(), 2u);

  EXPECT_EQ(arj::RenameMember(&m, 0, "..\\A.TXT"), arj::RenameResult::kUnsafe);
  // SUB\B.TXT is already in the list in another case. Two such members would be extracted to one
  // file on Windows, so the rename is refused.
  EXPECT_EQ(arj::RenameMember(&m, 0, "sub\\b.txt"), arj::RenameResult::kTaken);
  EXPECT_EQ(arj::RenameMember(&m, 0, ""), arj::RenameResult::kUnchanged);
  EXPECT_EQ(arj::RenameMember(&m, 0, "NEW\\C.TXT"), arj::RenameResult::kRenamed);
  EXPECT_EQ(m[0].header.name, "NEW/C.TXT");
  // A rename has to set the name's position again as well: A.TXT began at 0, C.TXT now begins
  // behind "NEW/".
  EXPECT_EQ(m[0].header.name_pos, 4u);

  std::vector<arj::OutMember> other{member("C.TXT", old_stamp), member("NEW\\C.TXT", old_stamp)};
  std::vector<std::string> skipped;
  // Names are compared with their folders, so C.TXT is new beside NEW\C.TXT and joins. The second
  // NEW\C.TXT is skipped and reported, and the member already there stays: 2 + 1 = 3.
  arj::JoinMembers(&m, other, &skipped);
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(skipped, std::vector<std::string>{"NEW\\C.TXT"});

  EXPECT_EQ(arj::DeleteChosen(&m, {"B.TXT"}, {}, true), 0u);  // with -p a bare name is the root member, not SUB\B.TXT
  // The third argument spares names from the masks. *.TXT matches all three members, NEW\C.TXT and
  // C.TXT are spared, and only SUB\B.TXT goes.
  EXPECT_EQ(arj::DeleteChosen(&m, {"*.TXT"}, {"NEW\\C.TXT", "C.TXT"}), 1u);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(arj::DeleteChosen(&m, {"NOTHERE.*"}, {}), 0u);

  // The changed list writes an archive that the manager's reader takes.
  arj::Editable e{arj::NewMainHeader("E.ARJ", new_stamp), m};
  Bytes out;
  ASSERT_TRUE(arj::WriteEditable(e, &out));
  arj::Editable back;
  std::string error;
  ASSERT_TRUE(arj::LoadEditable(out, &back, &error)) << error;
  EXPECT_EQ(back.members.size(), 2u);
  mgr::MemoryInput in(out);
  EXPECT_EQ(mgr::ListArj(in, mgr::ListTarget::kPlainList, false, "*.*").lines,
            (std::vector<std::string>{"NEW\\C.TXT", "C.TXT"}));
}

TEST(ArjStandinEdit, OversizedCommentIsRefusedNotCut) {
  arj::Header main = arj::NewMainHeader("BIG.ARJ", kStamp);
  // The basic header of an ARJ archive can't exceed 2600 bytes, and 3000 characters of comment
  // don't fit. The write must fail as a whole, since a shortened comment would be lost text that
  // nobody is told of.
  main.comment.assign(3000, 'x');
  Bytes out;
  EXPECT_FALSE(arj::WriteArchive(main, {}, &out));
}

}  // namespace
