// test_convert_rules.cpp -- conversions and virus scans: the plan of each Convert command, the
// kind checks, both phases' command lines, the proof a replacing conversion needs before its
// source may go, and the scanner's command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/common/zipformat/zip_records.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/convert_rules.h"
#include "rules_context.h"

namespace {

using namespace mgr;

CommandContext Ctx(uint32_t flags, bool view = false, bool old = false) {
  return rules_test::Context("C:\\TOOLS", flags, view, old);
}
// DPMI and 32-bit instructions allowed: the 2.x group is " -+ --" alone.
constexpr uint32_t kQuietGroup = kSwZipDpmi | kSwUse32BitIns;

TEST(ConvertRules, PlansOfTheCommands) {
  struct Case {
    int command;
    ArchiveKind source, target;
    bool replaces;
    const char* ext;
  } cases[] = {
      {983, ArchiveKind::kZip, ArchiveKind::kArj, false, "ARJ"}, {984, ArchiveKind::kArj, ArchiveKind::kZip, false, "ZIP"},
      {985, ArchiveKind::kArc, ArchiveKind::kArj, false, "ARJ"}, {986, ArchiveKind::kArc, ArchiveKind::kZip, false, "ZIP"},
      {987, ArchiveKind::kLzh, ArchiveKind::kArj, false, "ARJ"}, {988, ArchiveKind::kLzh, ArchiveKind::kZip, false, "ZIP"},
      {1016, ArchiveKind::kZip, ArchiveKind::kZip, true, "ZIP"},
  };
  // Only 1016 converts a ZIP into a ZIP and puts the result in its source's place, so it is the
  // one command here whose source depends on the proof tested further down.
  for (const Case& k : cases) {
    ConvertPlan p;
    ASSERT_TRUE(ConvertPlanFor(k.command, &p)) << k.command;
    EXPECT_EQ(p.source, k.source) << k.command;
    EXPECT_EQ(p.target, k.target) << k.command;
    EXPECT_EQ(p.replaces_source, k.replaces) << k.command;
    EXPECT_STREQ(p.extension, k.ext) << k.command;
  }
  ConvertPlan p;
  // 989 follows directly on the last of the six plain conversions. A false return means there is
  // no plan, so callers must test it before they use p.
  EXPECT_FALSE(ConvertPlanFor(989, &p));
}

TEST(ConvertRules, KindsAndNewNames) {
  EXPECT_EQ(KindByName("A.ZIP"), ArchiveKind::kZip);
  // A program counts as a ZIP by its name alone, whatever self-extractor it may be; the signature
  // check below is what can tell an ARJ or LZH apart.
  EXPECT_EQ(KindByName("d.exe"), ArchiveKind::kZip);
  EXPECT_EQ(KindByName("B.ARJ"), ArchiveKind::kArj);
  EXPECT_EQ(KindByName("old.arc"), ArchiveKind::kArc);
  EXPECT_EQ(KindByName("X.LZH"), ArchiveKind::kLzh);
  // A folder entry, a text file: not a conversion's source.
  EXPECT_EQ(KindByName("[SUB]"), ArchiveKind::kUnknown);
  EXPECT_EQ(KindByName("README.TXT"), ArchiveKind::kUnknown);

  const uint8_t arj[] = {0x60, 0xEA, 0x20, 0x00};
  // An LZH has no mark at its first byte: the method text "-lh0-" starts at offset 2, behind the
  // header's size and checksum.
  const uint8_t lzh[] = {0x22, 0x5C, '-', 'l', 'h', '0', '-', 0};
  const uint8_t arc[] = {0x1A, 0x02, 'A', '.', 'T', 'X', 'T', 0};
  const uint8_t zip[] = {'P', 'K', 3, 4};
  const uint8_t text[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o'};
  EXPECT_EQ(KindBySignature(arj, sizeof arj), ArchiveKind::kArj);
  EXPECT_EQ(KindBySignature(lzh, sizeof lzh), ArchiveKind::kLzh);
  EXPECT_EQ(KindBySignature(arc, sizeof arc), ArchiveKind::kArc);
  // ZIP data gives unknown here, so a caller must read this result as "none of ARJ, LZH or ARC"
  // and not as "no archive".
  EXPECT_EQ(KindBySignature(zip, sizeof zip), ArchiveKind::kUnknown);
  EXPECT_EQ(KindBySignature(text, sizeof text), ArchiveKind::kUnknown);
  // One byte is too few for the two-byte ARJ mark. The length has to be checked before the second
  // byte is read.
  EXPECT_EQ(KindBySignature(arj, 1), ArchiveKind::kUnknown);

  EXPECT_EQ(ConvertedArchivePath("C:\\X\\A.ZIP", "ARJ"), "C:\\X\\A.ARJ");
  EXPECT_EQ(ConvertedArchivePath("C:\\X\\D.EXE", "ZIP"), "C:\\X\\D.ZIP");
  // Only what follows the last dot is replaced, so my.old.lzh keeps its "my.old". In the next case
  // the only dot belongs to the folder X.D, and the extension is added to the name instead.
  EXPECT_EQ(ConvertedArchivePath("C:\\X\\my.old.lzh", "ZIP"), "C:\\X\\my.old.ZIP");
  EXPECT_EQ(ConvertedArchivePath("C:\\X.D\\NODOT", "ZIP"), "C:\\X.D\\NODOT.ZIP");
}

TEST(ConvertRules, PhaseOneCommands) {
  const std::string pw = "sesame";
  // Engine lines separate their parts with "|", runner lines with spaces. A runner command goes to
  // the background unless progress is to be shown; an engine command does not, and gets "|-q" when
  // progress is hidden. The -o is there without kSwOverwriteExisting too, but is left out when a
  // password is given.
  struct Case {
    const char* what;
    BuiltCommand got;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      {"zip by the engine, quiet", ConvertExtractZip(Ctx(kSwOverwriteExisting), "C:\\X", "A.ZIP", "C:\\T\\tmp41720", true, nullptr),
       Backend::kUnzipEngine, "C:\\X\\A.ZIP| C:\\T\\tmp41720\\| -o| -)| -3| -+| --|-q", false},
      {"zip by the engine, progress shown",
       ConvertExtractZip(Ctx(kQuietGroup, true, true), "C:\\X", "A.ZIP", "C:\\T\\tmp41720", true, nullptr),
       Backend::kUnzipEngine, "C:\\X\\A.ZIP| C:\\T\\tmp41720\\| -o| -+| --", false},
      {"pkunzip", ConvertExtractZip(Ctx(kSwUsePkzip | kQuietGroup), "C:\\X", "A.ZIP", "C:\\T", false, nullptr),
       Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP C:\\T\\ -o -+ --", true},
      {"old pkunzip: no 2.x group", ConvertExtractZip(Ctx(kSwUsePkzip, true, true), "C:\\X", "A.ZIP", "C:\\T", false, nullptr),
       Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP C:\\T\\ -o", false},
      {"pkunzip with the password, even where the engine would do",
       ConvertExtractZip(Ctx(kQuietGroup), "C:\\X", "A.ZIP", "C:\\T", true, &pw), Backend::kRunner,
       "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP -ssesame C:\\T\\ -+ --", true},
      // A ZIP that replaces its source keeps every member's folder.
      {"zip by the engine, folders kept",
       ConvertExtractZip(Ctx(kSwOverwriteExisting), "C:\\X", "A.ZIP", "C:\\T\\tmp41720", true, nullptr, true),
       Backend::kUnzipEngine, "C:\\X\\A.ZIP| C:\\T\\tmp41720\\| -o| -d| -)| -3| -+| --|-q", false},
      {"pkunzip, folders kept", ConvertExtractZip(Ctx(kSwUsePkzip | kQuietGroup), "C:\\X", "A.ZIP", "C:\\T", false, nullptr, true),
       Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP C:\\T\\ -o -d -+ --", true},
      {"pkunzip with the password, folders kept",
       ConvertExtractZip(Ctx(kQuietGroup), "C:\\X", "A.ZIP", "C:\\T", true, &pw, true), Backend::kRunner,
       "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP -ssesame C:\\T\\ -d -+ --", true},
      {"arj", ConvertExtractArj(Ctx(0), "C:\\X", "B.ARJ", "C:\\T", nullptr), Backend::kRunner,
       "C:\\TOOLS\\ARJ E C:\\X\\B.ARJ C:\\T\\ -jyo", true},
      {"arj with the password", ConvertExtractArj(Ctx(0, true), "C:\\X", "B.ARJ", "C:\\T", &pw), Backend::kRunner,
       "C:\\TOOLS\\ARJ E C:\\X\\B.ARJ -gsesame C:\\T\\ -jyo", false},
      {"arc", ConvertExtractArc(Ctx(0), "C:\\UTIL\\ARC.EXE", "C:\\X", "O.ARC", "C:\\T"), Backend::kRunner,
       "C:\\UTIL\\ARC.EXE C:\\X\\O.ARC C:\\T\\", true},
      {"lzh", ConvertExtractLzh(Ctx(0, true), "C:\\UTIL\\LHA.EXE", "C:\\X", "L.LZH", "C:\\T"), Backend::kRunner,
       "C:\\UTIL\\LHA.EXE e C:\\X\\L.LZH C:\\T\\", false},
  };
  for (const Case& k : cases) {
    // A password forces the runner even where the engine was allowed, so the backend is checked as
    // well as the text: sending a line to the wrong one would misread its separators.
    EXPECT_EQ(k.got.backend, k.backend) << k.what;
    EXPECT_EQ(k.got.text, k.text) << k.what;
    EXPECT_EQ(k.got.background, k.background) << k.what;
    EXPECT_EQ(k.got.runner_switch, "") << k.what;
  }
}

TEST(ConvertRules, PhaseTwoCommands) {
  const std::string pw = "sesame";
  // Tokens come out in a fixed order that the whole-string comparison pins down. Settings that
  // contradict each other are not resolved: maximum with no compression gives both -m1 -jm and -m4
  // for ARJ, and faster with none gives both -en and -e0 for ZIP.
  struct Case {
    const char* what;
    BuiltCommand got;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      {"arj, plain", ConvertMoveToArj(Ctx(0), "C:\\X\\A.ARJ", nullptr), Backend::kRunner,
       "C:\\TOOLS\\ARJ M -e C:\\X\\A.ARJ -wC:\\TOOLS\\TK5TEMP\\", true},
      {"arj, every token in order",
       ConvertMoveToArj(Ctx(kSwMaximumCompression | kSwNoCompression | kSwIncAnyFileAttrib | kSwMultiVolume |
                                kSwStoreVolumeLabel | kSwKeepOrigArcDate,
                            true),
                        "C:\\X\\A.ARJ", &pw),
       Backend::kRunner, "C:\\TOOLS\\ARJ M -e C:\\X\\A.ARJ -gsesame -m1 -jm -m4 -a -va -$ -s1 -wC:\\TOOLS\\TK5TEMP\\",
       false},
      {"arj, newest date and fastest", ConvertMoveToArj(Ctx(kSwFastestCompression | kSwSetToNewestDate), "A.ARJ", nullptr),
       Backend::kRunner, "C:\\TOOLS\\ARJ M -e A.ARJ -m3 -s -wC:\\TOOLS\\TK5TEMP\\", true},
      {"zip engine, quiet", ConvertMoveToZip(Ctx(kSwOverwriteExisting | kQuietGroup | kSwZipCompatibility | kSwNetDetect),
                                             "C:\\X\\B.ZIP", true),
       Backend::kZipEngine, " -m |C:\\X\\B.ZIP| *.*| -+| --| -bC:\\TOOLS\\TK5TEMP\\|-q", false},
      {"zip engine, group A and B in full",
       ConvertMoveToZip(Ctx(kSwFasterCompression | kSwNoCompression | kSwSlowMemCopy | kSwIncAnyFileAttrib |
                                kSwRecurseSubdirs | kSwSetToNewestDate | kSwStoreVolumeLabel,
                            true, true),
                        "B.ZIP", true),
       Backend::kZipEngine, " -m |B.ZIP| *.*| -en| -e0| -)| -=| -~| -3| -+| --| -(| -w| -rp| -o| -$| -bC:\\TOOLS\\TK5TEMP\\",
       false},
      {"pkzip, multi volume: -& and no -b",
       ConvertMoveToZip(Ctx(kSwMultiVolume | kQuietGroup | kSwZipCompatibility | kSwNetDetect | kSwKeepOrigArcDate),
                        "A:\\B.ZIP", false),
       Backend::kRunner, "C:\\TOOLS\\pkzip -m A:\\B.ZIP *.* -& -+ -- -k", true},
      {"zip engine, folders taken along without recurse_subdirs",
       ConvertMoveToZip(Ctx(kSwOverwriteExisting | kQuietGroup | kSwZipCompatibility | kSwNetDetect), "C:\\X\\B.ZIP",
                        true, true),
       Backend::kZipEngine, " -r| -p| -m |C:\\X\\B.ZIP| *.*| -+| --| -bC:\\TOOLS\\TK5TEMP\\|-q", false},
      {"pkzip, folders taken along once with recurse_subdirs",
       ConvertMoveToZip(Ctx(kSwUsePkzip | kSwRecurseSubdirs, true, true), "B.ZIP", false, true),
       Backend::kRunner, "C:\\TOOLS\\pkzip -r -p -m B.ZIP *.* -bC:\\TOOLS\\TK5TEMP\\", false},
      {"old pkzip: group B only",
       ConvertMoveToZip(Ctx(kSwUsePkzip | kSwMaximumCompression | kSwRecurseSubdirs, true, true), "B.ZIP", false),
       Backend::kRunner, "C:\\TOOLS\\pkzip -m B.ZIP *.* -rp -bC:\\TOOLS\\TK5TEMP\\", false},
  };
  // Taking folders along puts -r -p ahead of -m. When kSwRecurseSubdirs is set too, the later -rp
  // is dropped so that the switch is given once. A multi-volume ZIP has -& and no -b work
  // directory.
  for (const Case& k : cases) {
    EXPECT_EQ(k.got.backend, k.backend) << k.what;
    EXPECT_EQ(k.got.text, k.text) << k.what;
    EXPECT_EQ(k.got.background, k.background) << k.what;
  }
}

// A ZIP of stored members, made through the one set of record layouts, with bytes in front
// when asked (a self-extractor's stub, whose offsets then count from the ZIP data).
std::vector<uint8_t> MakeZip(const std::vector<ZipMemberSum>& members, size_t stub = 0) {
  using namespace tk::zipformat;
  // The central directory is gathered separately while the members are written, because it has to
  // follow the last member but needs the offset of each.
  std::vector<uint8_t> z(stub, 'M'), central;
  for (const ZipMemberSum& m : members) {
    LocalFileHeader l;
    l.crc32 = m.crc;
    l.name_length = static_cast<uint16_t>(m.name.size());
    // One buffer serves both kinds of header, so it has the size of the central one, 46 bytes
    // against 30 for the local one.
    uint8_t head[kCentralHeaderSize];
    CentralFileHeader c;
    c.crc32 = m.crc;
    c.uncompressed_size = c.compressed_size = m.size;
    c.name_length = l.name_length;
    // Taken before the local header is added, so it points at that header's first byte. The stub
    // is subtracted: with 700 bytes in front, the first member lies at 700 in the file but is
    // recorded as 0.
    c.local_header_offset = static_cast<uint32_t>(z.size() - stub);
    l.uncompressed_size = l.compressed_size = m.size;
    z.insert(z.end(), head, head + SerializeLocalFileHeader(l, head));
    z.insert(z.end(), m.name.begin(), m.name.end());
    // Filler of the right length, not made to match the CRC given for the member. The reader under
    // test takes CRC and size from the directory and does not decode the data.
    z.insert(z.end(), m.size, 'x');
    central.insert(central.end(), head, head + SerializeCentralFileHeader(c, head));
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  EndOfCentralDir e;
  e.entries_this_disk = e.entries_total = static_cast<uint16_t>(members.size());
  e.central_dir_size = static_cast<uint32_t>(central.size());
  // Must be read while z ends at the last member, before the directory is appended. For the three
  // members of the proof test this is 3 * 30 + 18 bytes of names + 305 of data = 413, with or
  // without a stub.
  e.central_dir_offset = static_cast<uint32_t>(z.size() - stub);
  z.insert(z.end(), central.begin(), central.end());
  uint8_t end[kEndRecordSize];
  // The end record comes last and has no comment, so it is exactly the final 22 bytes. The damage
  // test below counts back from the end on that basis.
  z.insert(z.end(), end, end + SerializeEndOfCentralDir(e, end));
  return z;
}

TEST(ConvertRules, TheProofOfAReplacingConversion) {
  const std::vector<ZipMemberSum> source = {
      {"a.txt", 0x11111111, 300, false}, {"sub/", 0, 0, true}, {"sub/c.txt", 0x33333333, 5, false}};
  std::vector<ZipMemberSum> read;
  // With a stub of 700 the directory lies at 1113 while its recorded offset is 413. The reader has
  // to work out the difference itself; trusting the recorded offset would land it in the stub.
  for (size_t stub : {size_t(0), size_t(700)}) {
    std::vector<uint8_t> z = MakeZip(source, stub);
    ASSERT_TRUE(ReadZipMembers(z.data(), z.size(), &read)) << stub;
    // read is reused for both rounds, so a count of 3 in the second round also shows that the
    // reader clears what it was given.
    ASSERT_EQ(read.size(), 3u) << stub;
    EXPECT_EQ(read[2].name, "sub/c.txt");
    EXPECT_EQ(read[2].crc, 0x33333333u);
    EXPECT_EQ(read[2].size, 5u);
    // The folder mark has to survive the reading, because folder entries are left out of the
    // proof: "sub/" is missing from each converted list below and is not reported.
    EXPECT_TRUE(read[1].folder);
  }
  // Damaged: no end record, or a directory that does not add up.
  std::vector<uint8_t> z = MakeZip(source);
  // 40 bytes hold the first local header, its five-character name and five bytes of data. The
  // reader must refuse this and not report an archive of no members, which would prove any
  // conversion complete.
  std::vector<uint8_t> cut(z.begin(), z.begin() + 40);
  EXPECT_FALSE(ReadZipMembers(cut.data(), cut.size(), &read));
  std::vector<uint8_t> short_directory = z;
  // Byte 12 of the 22-byte end record is the low byte of the directory's size. It goes from 3 * 46
  // + 18 = 156 to 166 without a carry, and 413 + 166 runs 10 bytes into the end record.
  short_directory[short_directory.size() - 22 + 12] += 10;  // the directory claims more than there is
  EXPECT_FALSE(ReadZipMembers(short_directory.data(), short_directory.size(), &read));

  struct Case {
    const char* what;
    std::vector<ZipMemberSum> converted;
    std::vector<std::string> missing;
  } cases[] = {
      {"folders kept, other case and separator: all carried",
       {{"A.TXT", 0x11111111, 300, false}, {"SUB\\c.txt", 0x33333333, 5, false}}, {}},
      {"flattened: the member in a folder is not carried",
       {{"a.txt", 0x11111111, 300, false}, {"c.txt", 0x33333333, 5, false}}, {"sub/c.txt"}},
      {"a member whose bytes changed", {{"a.txt", 0x11111112, 300, false}, {"sub/c.txt", 0x33333333, 5, false}}, {"a.txt"}},
      {"a member cut short", {{"a.txt", 0x11111111, 299, false}, {"sub/c.txt", 0x33333333, 5, false}}, {"a.txt"}},
      {"a member missing", {{"sub/c.txt", 0x33333333, 5, false}}, {"a.txt"}},
      {"an archive that held more already", {{"old.txt", 1, 1, false}, {"a.txt", 0x11111111, 300, false},
                                             {"sub/c.txt", 0x33333333, 5, false}}, {}},
      {"nothing", {}, {"a.txt", "sub/c.txt"}},
  };
  // A source member counts as carried only if one converted member agrees in full name, CRC and
  // size; case and separator don't matter. Extra members in the result are no fault. The missing
  // ones are named as the source spells them and in its order.
  for (const Case& k : cases) EXPECT_EQ(MissingAfterConversion(source, k.converted), k.missing) << k.what;
  // Two members of one base name and the same bytes in different folders, or at the root and
  // in a folder: one member at the root carries neither the other nor both.
  const std::vector<ZipMemberSum> twins = {{"x/r.txt", 2, 4, false}, {"y/r.txt", 2, 4, false}};
  // The CRC and size agree with both twins, so a comparison by content or base name would let the
  // source go although a folder's copy was lost. With folders compared, neither is carried.
  EXPECT_EQ(MissingAfterConversion(twins, {{"r.txt", 2, 4, false}}), (std::vector<std::string>{"x/r.txt", "y/r.txt"}));
  EXPECT_EQ(MissingAfterConversion(twins, twins), std::vector<std::string>{});
  const std::vector<ZipMemberSum> root_and_sub = {{"X.TXT", 7, 9, false}, {"SUB/X.TXT", 7, 9, false}};
  // The root member finds its match despite the other case, and that match can't also stand for
  // the one in SUB.
  EXPECT_EQ(MissingAfterConversion(root_and_sub, {{"x.txt", 7, 9, false}}), std::vector<std::string>{"SUB/X.TXT"});
}

TEST(ConvertRules, NamesakesAFlatExtractionWouldLose) {
  // The names are what the archive lists; lost holds each member of a clash, the first included,
  // since a flat extraction leaves one file and can't say which. Names are compared by their part
  // after the last separator of either kind, ignoring case. One that ends in a separator is a
  // folder and takes no part.
  struct Case {
    const char* what;
    std::vector<std::string> names, lost;
  } cases[] = {
      {"no two alike", {"A.TXT", "SUB\\B.TXT", "SUB\\"}, {}},
      {"the root and a folder, in the archive's order", {"SUB\\X.TXT", "A.TXT", "x.txt"}, {"SUB\\X.TXT", "x.txt"}},
      {"two folders, either separator", {"x/r.txt", "y\\R.TXT", "r.doc"}, {"x/r.txt", "y\\R.TXT"}},
      {"one name stored twice", {"a.txt", "a.txt"}, {"a.txt", "a.txt"}},
      {"folder entries of one name are no files", {"A\\SUB\\", "B\\SUB\\", "SUB"}, {}},
      {"nothing", {}, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(NamesakesWithoutFolders(k.names), k.lost) << k.what;
}

// LZH headers of level 0 (the folder within the name) and level 1 (a folder header), stored.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  // Appends the lowest byte first, so Le(0x5CA66000, 4) gives 00 60 A6 5C. Adding single
  // characters keeps the zero bytes, which a C string would end at.
  for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i) & 0xFF);
  return s;
}
std::string Lzh(int level, const std::string& name, const std::string& data, const std::string& folder = "",
                const char* method = "-lh0-") {
  // One extended header of type 2, the folder, followed by two bytes that give the size of the
  // next one; zero ends the chain. "SUB" makes 1 + 3 + 2 = 6 bytes.
  std::string ext = folder.empty() ? "" : "\x02" + folder + Le(0, 2);
  // The first length covers the extended headers as well as the data, which is how a level-1
  // reader finds the next member; the second is the data alone. At level 0 there are no extended
  // headers in these tests and both are equal.
  std::string head = method + Le(uint32_t(ext.size() + data.size()), 4) + Le(uint32_t(data.size()), 4) +
                     Le(0x5CA66000, 4) + "\x20" + char(level) + char(name.size()) + name + Le(0, 2);
  // Level 1 adds the system letter and the size of the first extended header, 6 for "SUB" and 0
  // when no folder was given.
  if (level == 1) head += "M" + Le(uint32_t(ext.size()), 2);
  // The size byte counts what follows the first two bytes: for X.TXT at level 0 it is 22 + 5 = 27,
  // so the member with "one" takes 2 + 27 + 3 = 32 bytes. The checksum is left at zero, so these
  // tests hold only while the reader does not insist on it.
  return char(head.size()) + std::string(1, '\0') + head + ext + data;
}

TEST(ConvertRules, LzhNamesAFlatExtractionWouldLose) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names, lost;
  } cases[] = {
      {"the folder within a level-0 name", Lzh(0, "X.TXT", "one") + Lzh(0, "SUB\\X.TXT", "two") + '\0',
       {"X.TXT", "SUB\\X.TXT"}, {"X.TXT", "SUB\\X.TXT"}},
      {"a folder header, an empty member, a folder entry",
       Lzh(1, "x.txt", "", "SUB") + Lzh(1, "", "", "X.TXT", "-lhd-") + Lzh(0, "X.TXT", "one") + '\0',
       {"SUB\\x.txt", "X.TXT\\", "X.TXT"}, {"SUB\\x.txt", "X.TXT"}},
      {"no two alike, no end mark", Lzh(0, "A.TXT", "a") + Lzh(1, "B.TXT", "b", "A.TXT"), {"A.TXT", "A.TXT\\B.TXT"},
       {}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> names;
    ASSERT_TRUE(ReadLzhNames(reinterpret_cast<const uint8_t*>(k.bytes.data()), k.bytes.size(), &names)) << k.what;
    EXPECT_EQ(names, k.names) << k.what;
    EXPECT_EQ(NamesakesWithoutFolders(names), k.lost) << k.what;
  }
  // A header that runs past the end: nothing can be said of what follows.
  const std::string cut = Lzh(0, "X.TXT", "one") + Lzh(0, "SUB\\X.TXT", "two").substr(0, 20);
  std::vector<std::string> names;
  EXPECT_FALSE(ReadLzhNames(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &names));
}

// Plays the file lookup for ScannerProgram. It accepts one full path with a space in it, so a
// piece cut at the space is reported as not existing.
bool OnlyThisExists(const std::string& p) { return p == "C:\\Program Files\\Scan\\scan.exe"; }

TEST(ConvertRules, ScannerLines) {
  // No scanner is set when the text is empty or says "none", in any case and with spaces around
  // it.
  EXPECT_FALSE(ScannerConfigured(""));
  EXPECT_FALSE(ScannerConfigured("None"));
  EXPECT_FALSE(ScannerConfigured(" none "));
  EXPECT_TRUE(ScannerConfigured("C:\\SCAN\\SCAN.EXE"));
  // Without a lookup an unquoted line is cut at its first space. With one, a path that holds
  // spaces can be recognised because the file exists, and quotes settle the matter without asking.
  EXPECT_EQ(ScannerProgram("C:\\SCAN\\SCAN.EXE /A", nullptr), "C:\\SCAN\\SCAN.EXE");
  EXPECT_EQ(ScannerProgram("C:\\Program Files\\Scan\\scan.exe", OnlyThisExists), "C:\\Program Files\\Scan\\scan.exe");
  EXPECT_EQ(ScannerProgram("\"C:\\Program Files\\x.exe\" /a", nullptr), "C:\\Program Files\\x.exe");
  EXPECT_TRUE(IsWindowsScanner("True"));
  EXPECT_TRUE(IsWindowsScanner("t"));
  EXPECT_FALSE(IsWindowsScanner("False"));
  EXPECT_FALSE(IsWindowsScanner(""));
  EXPECT_EQ(DirectoryScanLine("C:\\SCAN.EXE", "C:\\TOOLS\\TK5TEMP"), "C:\\SCAN.EXE C:\\TOOLS\\TK5TEMP\\*.*");
  // A root directory already ends in a backslash, so none is added; D:\\*.* would be wrong.
  EXPECT_EQ(DirectoryScanLine("C:\\SCAN.EXE", "D:\\"), "C:\\SCAN.EXE D:\\*.*");
  EXPECT_EQ(DriveScanLine("C:\\SCAN.EXE", 'd'), "C:\\SCAN.EXE d:");

  const std::string pw = "sesame";
  // These lines name no target folder, unlike those of the conversion. They carry -d for ZIP and
  // use X, not E, for ARJ, so members keep their folders and namesakes don't overwrite each other
  // before they are scanned.
  struct Case {
    const char* what;
    BuiltCommand got;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      {"zip by the engine", ScanExtractZip(Ctx(kSwOverwriteExisting), "C:\\X\\A.ZIP", true, nullptr),
       Backend::kUnzipEngine, "C:\\X\\A.ZIP| -o| -d| -)| -3| -+| --|-q", false},
      {"zip by pkunzip", ScanExtractZip(Ctx(kQuietGroup, true), "C:\\X\\A.ZIP", false, nullptr), Backend::kRunner,
       "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP -o -d -+ --", false},
      {"zip with the password", ScanExtractZip(Ctx(kQuietGroup, false, true), "C:\\X\\A.ZIP", true, &pw),
       Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\X\\A.ZIP -o -d -ssesame", true},
      {"arj", ScanExtractArj(Ctx(0), "C:\\X\\B.ARJ", nullptr), Backend::kRunner, "C:\\TOOLS\\ARJ X C:\\X\\B.ARJ -jyo", true},
      {"arj with the password", ScanExtractArj(Ctx(0), "C:\\X\\B.EXE", &pw), Backend::kRunner,
       "C:\\TOOLS\\ARJ X C:\\X\\B.EXE -gsesame -jyo", true},
  };
  // The password again forces pkunzip although the engine was allowed, but here it follows -o -d,
  // while the conversion puts it before the target folder and leaves -o out. That case is built
  // for an old pkunzip, hence no -+ -- at its end.
  for (const Case& k : cases) {
    EXPECT_EQ(k.got.backend, k.backend) << k.what;
    EXPECT_EQ(k.got.text, k.text) << k.what;
    EXPECT_EQ(k.got.background, k.background) << k.what;
  }
}

}  // namespace
