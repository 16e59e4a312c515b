// test_link_core.cpp -- the link library's portable rules: the DynaZip records byte for byte, type
// detection over every fixture kind, the selection's file list, the PIF fields, Program Manager
// commands, Send To parameters and the rewritten scan report.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"
#include "viewer/link/link_core.h"
#include "zip64_end.h"

using namespace tk::dynazip;
using namespace tk::viewer;
using namespace tk::viewer::link;

namespace {

std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A record image from (offset, 32-bit value) pairs over zeros.
std::vector<uint8_t> Image(size_t size, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
  std::vector<uint8_t> b(size, 0);
  for (auto& f : fields) {
    auto v = Le32(f.second);
    std::copy(v.begin(), v.end(), b.begin() + long(f.first));
  }
  return b;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

uint32_t TypeOf(const std::string& name, const std::string& bytes) {
  return DetectArchiveType(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(DynazipRecords, FreshRecordsHoldOnlyTheirDefaults) {
  DunzipCommand u;
  InitDunzipCommand(&u);
  EXPECT_EQ(RecordBytes(u), Image(142, {{0, 142}, {4, 9}, {20, 0xFFFFFFFFu}, {48, 1}, {52, 1}, {56, 1}}));
  DzipCommand z;
  InitDzipCommand(&z);
  EXPECT_EQ(RecordBytes(z), Image(188, {{0, 188}, {4, 6}, {40, 5}, {44, 1}}));
}

TEST(DynazipRecords, EveryFieldTheCallersSetLandsAtItsOffset) {
  DunzipCommand u;
  InitDunzipCommand(&u);
  u.function = kDunzipExtract;
  u.archive = 0x11111108;
  u.file_list = 0x11111116;
  u.destination = 0x11111124;
  u.host_value = 0x33333332;
  u.no_overwrite = 1;
  u.no_folders = 0;
  u.minor_callback = 0x60606060;
  u.minor_data = 0x64646464;
  u.major_callback = 0x68686868;
  u.major_data = 0x72727272;
  u.count = 0x76767676;
  u.has_password = 1;
  u.password = 0x96969696;
  u.message_callback = 0x10010010;
  u.message_data = 0x10410410;
  std::vector<uint8_t> want =
      Image(142, {{0, 142}, {4, 8}, {8, 0x11111108}, {16, 0x11111116}, {20, 0xFFFFFFFFu}, {24, 0x11111124},
                  {32, 0x33333332}, {36, 1}, {48, 0}, {52, 1}, {56, 1}, {60, 0x60606060}, {64, 0x64646464},
                  {68, 0x68686868}, {72, 0x72727272}, {76, 0x76767676}, {92, 1}, {96, 0x96969696},
                  {100, 0x10010010}, {104, 0x10410410}});
  EXPECT_EQ(HexBytes(RecordBytes(u)), HexBytes(want));

  DzipCommand z;
  InitDzipCommand(&z);
  z.function = kDzipDelete;
  z.archive = 0x08080808;
  z.file_list = 0x12121212;
  z.message_callback = 0x14814814;
  z.message_data = 0x15215215;
  EXPECT_EQ(HexBytes(RecordBytes(z)),
            HexBytes(Image(188, {{0, 188}, {4, 2}, {8, 0x08080808}, {12, 0x12121212}, {40, 5}, {44, 1},
                                 {148, 0x14814814}, {152, 0x15215215}})));
}

TEST(DynazipRecords, StatusTextsAndOverallBar) {
  EXPECT_EQ(MajorStatusTotal("Files to unzip: 15"), 15);
  EXPECT_EQ(MajorStatusTotal("NoBlankAtAll"), 0);  // the bar stays unpainted
  EXPECT_EQ(MajorStatusTotal("n 00000000000015"), 0);  // only 11 characters are read
  EXPECT_EQ(MajorStatusTotal("n 99999999999"), 2147483647);
  EXPECT_EQ(OverallPercent(1, 0, 4), 0);
  EXPECT_EQ(OverallPercent(3, 50, 4), 62);
  EXPECT_EQ(OverallPercent(2, 10, 0), -1);
}

TEST(DynazipRecords, FileListsQuoteNamesAndParseBack) {
  std::vector<std::string> got = ParseFileList("\"docs/READ ME.TXT\" \"A.EXE\" *.*");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "docs/READ ME.TXT");
  EXPECT_EQ(got[1], "A.EXE");
  EXPECT_EQ(got[2], "*.*");
  // Only the bare word may be a pattern: a quoted "a*" names that member.
  std::vector<ListName> names = ParseListNames("\"a*\" *.*");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].quoted);
  EXPECT_EQ(names[0].text, "a*");
  EXPECT_FALSE(names[1].quoted);
}

// What a listed name takes, as both DynaZip libraries read it: quoted, the one member of that name
// (without regard to case, "/" and "\\" alike); bare with "*" or "?", a pattern.
TEST(DynazipRecords, QuotedNamesTakeOneMemberLiterally) {
  struct Case {
    ListName listed;
    const char* stored;
    bool takes;
  } cases[] = {
      {{"a?", true}, "a?", true},          {{"a?", true}, "ab", false},       {{"a*", true}, "ac", false},
      {{"DOCS/x.txt", true}, "docs\\X.TXT", true}, {{"x.txt", true}, "docs/x.txt", false},
      {{"a?", false}, "ab", true},         {{"*.TXT", false}, "NOTES.TXT", true}, {{"ab", false}, "AB", true},
      {{"ab", false}, "sub/ab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListNameTakes(c.listed, c.stored), c.takes) << c.listed.text << (c.listed.quoted ? " quoted " : " ") << c.stored;
}

TEST(LinkCore, DetectsEveryFixtureKindAndRefusesTheRest) {
  struct Case {
    const char* path;
    uint32_t type;
  } cases[] = {
      {"zip/pkzip/PKZ204E0.ZIP", kTypeZip}, {"zip/pkzip/PKZ110.ZIP", kTypeZip}, {"zip/other/HWSHRINK.ZIP", kTypeZip},
      {"zip/other/EMPTY.ZIP", kTypeZip},     {"gzip/GZIP113.GZ", kTypeGzip},     {"gzip/BSDTAR37.TAR.gz", kTypeGzip},
      {"tar/TAR135.TAR", kTypeTar},          {"tar/bsd_pax.tar", kTypeTar},      {"lzh/LH5.LZH", kTypeLzh},
      {"lzh/LHA114.LZH", kTypeLzh},          {"arj/ARJ310.ARJ", kTypeUnknown},   {"text/TESTDAT1.TXT", kTypeUnknown},
  };
  for (const Case& c : cases) {
    std::string path = std::string(TK_FIXTURES_DIR) + "/" + c.path;
    std::string bytes = Slurp(path);
    EXPECT_EQ(TypeOf(path, bytes), c.type) << c.path;
  }
  // The same ZIP bytes under another name are still found by their signature.
  EXPECT_EQ(TypeOf("COPY.BIN", Slurp(std::string(TK_FIXTURES_DIR) + "/zip/pkzip/PKZ204E0.ZIP")), kTypeZip);
}

TEST(LinkCore, DetectsSelfExtractorsAndGzipByTheirBytes) {
  std::string gz = "\x1f\x8b\x08\x08rest";
  std::string gz_noname = "\x1f\x8b\x08\x00rest";
  std::string pkware(416, '\0'), dynazip(416, '\0'), lha(416, '\0');
  pkware.replace(30, 12, "(c) PKWARE x");
  dynazip.replace(405, 7, "DYNAZIP");
  lha.replace(36, 9, "LHa's SFX");
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t type;
  } cases[] = {
      {"A.GZ", gz_noname, kTypeGzip},       // by its extension and magic
      {"A.DAT", gz, kTypeGzip},             // fourth byte 8: a stored name
      {"A.DAT", gz_noname, kTypeUnknown},   // another extension needs the flags byte 8
      {"A.GZ", "PK\x03\x04", kTypeZip},     // ZIP bytes win over a gzip name without gzip bytes
      {"SFX.EXE", "PK\x03\x04rest", kTypeZip},
      {"SFX.EXE", pkware, kTypeZip},
      {"SFX.EXE", dynazip, kTypeZip},
      {"LZHSFX.EXE", lha, kTypeLzh},
      {"NOEXT", "plain", kTypeUnknown},
      {"short.zip", "", kTypeZip},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.name, c.bytes), c.type) << c.name;
}

TEST(LinkCore, ModuleTextsAndCapacity) {
  EXPECT_STREQ(ModuleErrorText(1), "Unable to read Zip file.  ");
  EXPECT_STREQ(ModuleErrorText(16), "Unable to execute scanning program.");
  EXPECT_STREQ(ModuleErrorText(19), "");
  EXPECT_STREQ(ModuleFileFor(kTypeZip), "PMZIP32.DLL");
  EXPECT_STREQ(ModuleFileFor(kTypeTar), "PMTAR32.DLL");
  EXPECT_EQ(GrownCapacity(1000, 995), 2000u);
  EXPECT_EQ(GrownCapacity(1000, 994), 1000u);
  EXPECT_GE(GrownCapacity(1000, 4500), 4506u);  // every entry ReadDirectory writes fits
  EXPECT_EQ(GrownCapacity(65000, 65000), 0u);  // beyond the 16-bit capacity: refused
}

TEST(LinkCore, SelectionsAndTheirFileLists) {
  std::vector<HostEntry> e = {
      {"A.TXT", "", kHostMarkTagged, 0}, {"B.EXE", "bin", 0, 1}, {"C.DOC", "docs/sub", kHostMarkTagged, 0},
      {"D.TXT", " ", 0, 0},              {"E\"X.TXT", "", kHostMarkTagged, 0},
  };
  FileList tagged = BuildFileList(e, kHostTagged, 1);
  EXPECT_EQ(tagged.text, "\"A.TXT\" \"docs/sub/C.DOC\"");
  EXPECT_EQ(tagged.listed, (std::vector<size_t>{0, 2}));
  EXPECT_EQ(tagged.refused, 1u);  // a quote in the name would end it early
  EXPECT_EQ(BuildFileList(e, kHostHighlighted, 1).text, "\"bin/B.EXE\"");
  EXPECT_EQ(BuildFileList(e, kHostHighlighted, 3).text, "\"D.TXT\"");  // a blank folder is none
  EXPECT_EQ(BuildFileList(e, kHostAll, 0).text, "*.*");
  // Tagged with nothing marked 200: the highlighted entry.
  std::vector<HostEntry> none = {{"A", "", 0, 0}, {"B", "", 0, 0}};
  EXPECT_EQ(BuildFileList(none, kHostTagged, 1).text, "\"B\"");
  // A list whose only name is refused is empty, never the whole archive.
  std::vector<HostEntry> bad = {{"Q\"", "", 0, 0}};
  EXPECT_EQ(BuildFileList(bad, kHostHighlighted, 0).text, "");
  // What an extraction writes stays inside the folder and is no device: refused otherwise, and the
  // whole archive then goes by the names of the others.
  std::vector<HostEntry> devices = {{"NUL", "", 0, 0}, {"CON.TXT", "sub", 0, 0}, {"X.TXT", "NUL", 0, 0},
                                    {"A.TXT", "..", 0, 0}, {"PLAIN.TXT", "", 0, 0}};
  EXPECT_EQ(BuildFileList(devices, kHostAll, 0).text, "*.*");  // a deletion writes nothing
  FileList names = BuildFileList(devices, kHostAll, 0, Written::kNames);
  EXPECT_EQ(names.text, "\"NUL/X.TXT\" \"../A.TXT\" \"PLAIN.TXT\"");
  EXPECT_EQ(names.refused, 2u);
  FileList paths = BuildFileList(devices, kHostAll, 0, Written::kPaths);
  EXPECT_EQ(paths.text, "\"PLAIN.TXT\"");
  EXPECT_EQ(paths.listed, std::vector<size_t>{4});
  EXPECT_EQ(paths.refused, 4u);
  EXPECT_EQ(BuildFileList(devices, kHostHighlighted, 0, Written::kNames).text, "");
  EXPECT_EQ(BuildFileList(e, kHostAll, 0, Written::kPaths).text, "*.*");

  EXPECT_FALSE(IsPasswordNeeded(e, kHostTagged, 1));
  EXPECT_TRUE(IsPasswordNeeded(e, kHostHighlighted, 1));
  EXPECT_TRUE(IsPasswordNeeded(e, kHostAll, 0));
  EXPECT_TRUE(IsPasswordNeeded({{"A", "", 0, 0}, {"B", "", 0, 1}}, kHostTagged, 1));
}

TEST(LinkCore, ExtractFolders) {
  EXPECT_EQ(ExtractFolder("C:\\TMP", kExtractWork), "C:\\TMP\\$LB$");
  EXPECT_EQ(ExtractFolder("C:\\TMP\\", kExtractScan), "C:\\TMP\\$SCAN$");
  EXPECT_EQ(ExtractFolder("C:\\TMP", kExtractCheckOut), "C:\\TMP\\$CHECK$");
}

TEST(LinkCore, PifFieldsAreWrittenInPlaceAndLongPathsRefused) {
  std::vector<uint8_t> pif(545, 0xAA);
  ASSERT_TRUE(PatchPif(&pif, "Lumbra for Win32", "C:\\LUMBRA\\IMS.EXE", 16));
  EXPECT_EQ(pif.size(), 545u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&pif[2])), "Lumbra for Win32");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&pif[36])), "C:\\LUMBRA\\IMS.EXE");
  EXPECT_EQ(pif[99], 16);
  EXPECT_EQ(pif[0], 0xAA);
  EXPECT_EQ(pif[100], 0xAA);
  std::vector<uint8_t> before = pif;
  EXPECT_FALSE(PatchPif(&pif, "t", std::string(63, 'x'), 0));  // a cut path would run another program
  EXPECT_EQ(pif, before);
  std::vector<uint8_t> small(10, 0);
  ASSERT_TRUE(PatchPif(&small, "T", "P", 1));
  EXPECT_EQ(small.size(), 100u);
}

TEST(LinkCore, ProgramManagerCommands) {
  std::string c;
  ASSERT_TRUE(CreateGroupCommand("LB CheckOut", 0, &c));
  EXPECT_EQ(c, "[creategroup( LB CheckOut,0 )]");
  ASSERT_TRUE(AddItemCommand("C:\\TMP\\$CHECK$\\A.EXE", "A.EXE", &c));
  EXPECT_EQ(c, "[AddItem(\"C:\\TMP\\$CHECK$\\A.EXE\", \"A.EXE\" )]");
  for (const char* group : {"a)]", "x,1", "[deletegroup(Main)]", "q\"", ""}) EXPECT_FALSE(CreateGroupCommand(group, 0, &c)) << group;
  EXPECT_FALSE(AddItemCommand("C:\\A\")][deletegroup(Main)][(\"", "x", &c));
  EXPECT_FALSE(AddItemCommand("C:\\A", "a\r\nb", &c));
  EXPECT_TRUE(NamesCheckOutGroup("\"LB CheckOut\",C:\\X,3"));
  EXPECT_FALSE(NamesCheckOutGroup("\"LB Check\""));
  EXPECT_FALSE(NamesCheckOutGroup("\"Main\",x,y,z,w"));
  for (const char* yes : {"A.EXE", "README", "x.dll.txt"}) EXPECT_TRUE(GetsCheckOutItem(yes)) << yes;
  // Nor a name that is no file of the folder.
  for (const char* no : {"A.DLL", "b.bin", "c.Dll", "..\\..\\x.exe", "NUL", "sub/x.txt", ""})
    EXPECT_FALSE(GetsCheckOutItem(no)) << no;
  // What LHA may be told to take whole: every member a plain path inside the folder.
  EXPECT_TRUE(AllPlainMembers({{"A.TXT", "", 0, 0}, {"B.TXT", "ONE\\TWO", 0, 0}, {"C.TXT", " ", 0, 0}}));
  for (const HostEntry& bad : std::vector<HostEntry>{{"x", "..", 0, 0}, {"NUL", "", 0, 0}, {"C:x", "", 0, 0}})
    EXPECT_FALSE(AllPlainMembers({{"A.TXT", "", 0, 0}, bad})) << bad.folder << "|" << bad.name;
}

TEST(LinkCore, SendToParametersAreQuotedOrRefused) {
  std::string p;
  ASSERT_TRUE(SendToParameters("C:\\LUMBRA\\$LB$", "A.TXT", &p));
  EXPECT_EQ(p, "C:\\LUMBRA\\$LB$\\A.TXT");
  ASSERT_TRUE(SendToParameters("C:\\LUMBRA\\$LB$", "READ ME.TXT", &p));
  EXPECT_EQ(p, "\"C:\\LUMBRA\\$LB$\\READ ME.TXT\"");
  EXPECT_FALSE(SendToParameters("C:\\X", "a\" & del *.*", &p));
  for (const char* outside : {"..\\..\\x.exe", "sub\\a.txt", "NUL", "C:x"})
    EXPECT_FALSE(SendToParameters("C:\\X", outside, &p)) << outside;
}

TEST(LinkCore, ScanReportInColumns) {
  std::string report =
      "junk\r\nIntegrity Master\r\n(c) Mirrane Software\r\nmore\r\n----------\r\nheader\r\n"
      "Clean      OK                PROGRAM  EXE        123  01-02-1996  12:00\r\n"
      "Processing completed successfully on disk C: (2 directories checked)\r\n-   Boot:      NA\r\n"
      "5 files were read and checked\r\ntrailer";
  std::string out;
  ASSERT_TRUE(ReformatScanReport(report, &out));
  EXPECT_EQ(out.find("junk"), std::string::npos);
  EXPECT_EQ(out.rfind("Integrity Master\r\n(c) Mirrane Software", 0), 0u);
  EXPECT_NE(out.find(std::string(86, ' ') + "File      Update     Update\r\n"), std::string::npos);
  size_t row = out.find("PROGRAM.EXE");
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(out.compare(row - 22, 20, report.substr(report.find(" EXE ") - 30, 20)), 0);
  EXPECT_EQ(out.find(" on disk"), std::string::npos);
  EXPECT_EQ(out.find("Boot:"), std::string::npos);
  EXPECT_NE(out.find("read and checked"), std::string::npos);
  EXPECT_EQ(out.find("trailer"), std::string::npos);

  // Without dashes: head and summary only; without "read and checked": to the end.
  ASSERT_TRUE(ReformatScanReport("Integrity (c) Mirrane Software\r\nProcessing completed successfully\r\nend", &out));
  EXPECT_EQ(out, "Integrity (c) Mirrane SoftwareProcessing completed successfully\r\nend");
  EXPECT_FALSE(ReformatScanReport("no report here", &out));
  // Type words packed tighter than their rows: the output grows, it never overruns.
  std::string dense = "Integrity Mirrane Software\r\n----------\r\n" + std::string(4000, ' ');
  for (size_t i = 40; i + 5 < dense.size(); i += 47) dense.replace(i, 5, " EXE ");
  ASSERT_TRUE(ReformatScanReport(dense, &out));
  EXPECT_GT(out.size(), 0u);
}

TEST(LinkCore, LhaCheckOutCommandRefusesWhatWouldSplitItsArguments) {
  std::string c;
  ASSERT_TRUE(LhaCheckOutCommand("C:\\WINDOWS", "C:\\ARC\\TOOLS.LZH", "C:\\TMP\\$CHECK$", &c));
  EXPECT_EQ(c, "C:\\WINDOWS\\LBRUN32.PIF  e C:\\ARC\\TOOLS.LZH C:\\TMP\\$CHECK$\\ *.*");
  for (const char* archive : {"C:\\MY FILES\\A.LZH", "C:\\A.LZH C:\\WINDOWS\\", "C:\\A\".LZH", "C:\\A\r.LZH", ""})
    EXPECT_FALSE(LhaCheckOutCommand("C:\\WINDOWS", archive, "C:\\TMP\\$CHECK$", &c)) << archive;
  EXPECT_FALSE(LhaCheckOutCommand("C:\\WINDOWS", "C:\\A.LZH", "C:\\LONG NAME\\$CHECK$", &c));
}

// A move may delete only the members whose files this extraction wrote with their length and
// CRC: the central directory gives them; a kept older file, the first of two members on one file
// and a name stored twice keep their members.
TEST(LinkCore, MovesDeleteOnlyMembersWrittenWhole) {
  std::string zip = Slurp(std::string(TK_FIXTURES_DIR) + "/zip/pkzip/PKZ204E0.ZIP");
  std::vector<uint8_t> bytes(zip.begin(), zip.end());
  std::vector<ZipMemberSum> sums;
  ASSERT_TRUE(ZipCentralSums(bytes, &sums));
  ASSERT_EQ(sums.size(), 15u);
  // ZIP64's records: the end record need not describe the directory, so no member is taken.
  EXPECT_FALSE(ZipCentralSums(testzip::Zip64Closed(bytes, false), &sums));
  bytes.resize(bytes.size() - 30);
  EXPECT_FALSE(ZipCentralSums(bytes, &sums));

  sums = {{"README", 1, 10}, {"NOTES.TXT", 2, 20}, {"a/READ", 3, 30},
          {"b/READ", 4, 40}, {"TWICE", 5, 5},     {"TWICE", 5, 5}};
  std::vector<HostEntry> entries = {{"README", "", 200, 0}, {"NOTES.TXT", "", 200, 0}, {"READ", "a", 200, 0},
                                    {"READ", "b", 200, 0}, {"TWICE", "", 200, 0}};
  // On disk: README is an older file of another length, READ holds b's data.
  auto sum = [](const std::string& path, uint32_t* size, uint32_t* crc) {
    if (path == "C:\\OUT\\README") *size = 9, *crc = 7;
    else if (path == "C:\\OUT\\NOTES.TXT") *size = 20, *crc = 2;
    else if (path == "C:\\OUT\\READ") *size = 40, *crc = 4;
    else if (path == "C:\\OUT\\TWICE") *size = 5, *crc = 5;
    else return false;
    return true;
  };
  const std::vector<size_t> all = {0, 1, 2, 3, 4};
  // README was never begun (kept); the rest were.
  std::vector<std::string> begun = {"c:\\out\\notes.txt", "C:\\OUT\\READ", "C:\\OUT\\TWICE"};
  EXPECT_EQ(MovableEntries(entries, all, sums, "C:\\OUT", false, begun, sum), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(QuotedList(entries, {1, 3}), "\"NOTES.TXT\" \"b/READ\"");
  // With stored folders, the files are elsewhere: nothing was written there.
  EXPECT_EQ(MovableEntries(entries, all, sums, "C:\\OUT\\", true, begun, sum), (std::vector<size_t>{1}));
  EXPECT_EQ(ExtractedPath("C:\\OUT\\", entries[2], true), "C:\\OUT\\a\\READ");
}
