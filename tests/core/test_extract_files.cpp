// test_extract_files.cpp -- the member walk over small built archives: which members are
// taken or skipped and why, the overwrite dialog's failure, how each output ends, and long
// directories.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "engines/common/zipformat/zip_records.h"
#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/extract/extract_files.h"

namespace {

namespace zf = tk::zipformat;

struct Member {
  std::string name;
  std::string data;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t version_needed = 10;
  uint16_t made_by = 20;
  uint32_t attributes = 0x20;
  bool bad_crc = false;  // the headers give another CRC than the data's
  std::string plain = "";        // data deflated: what it decodes to, which the CRC is over
  uint32_t stated = UINT32_MAX;  // the size the headers give, where not the data's or plain's
};

// A deflate stream of stored blocks (up to 65,535 bytes each) holding data.
std::string StoredDeflate(const std::string& data) {
  std::string z;
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, data.size() - at);
    z += char(at + n == data.size() ? 1 : 0);
    z += char(n & 0xFF);
    z += char(n >> 8);
    z += char(~n & 0xFF);
    z += char((~n >> 8) & 0xFF);
    z.append(data, at, n);
    at += n;
  } while (at < data.size());
  return z;
}

Member Deflated(const std::string& name, const std::string& plain, uint32_t stated = UINT32_MAX) {
  Member m;
  m.name = name;
  m.data = StoredDeflate(plain);
  m.method = 8;
  m.version_needed = 20;
  m.plain = plain;
  m.stated = stated;
  return m;
}

// A stored archive of the members, with whatever method, flags and version each claims.
std::vector<uint8_t> BuildZip(const std::vector<Member>& members) {
  std::vector<uint8_t> out, central;
  uint8_t rec[64];
  for (const Member& m : members) {
    zf::LocalFileHeader l;
    l.version_needed = m.version_needed;
    l.flags = m.flags;
    l.method = m.method;
    l.date = (24 << 9) | (5 << 5) | 6;
    const std::string& decoded = m.method == 8 ? m.plain : m.data;
    l.crc32 = tk::Crc32(0, decoded.data(), decoded.size()) ^ (m.bad_crc ? 1u : 0u);
    l.compressed_size = uint32_t(m.data.size());
    l.uncompressed_size = m.stated != UINT32_MAX ? m.stated : uint32_t(decoded.size());
    l.name_length = uint16_t(m.name.size());
    zf::CentralFileHeader c;
    c.version_made_by = m.made_by;
    c.version_needed = l.version_needed;
    c.flags = l.flags;
    c.method = l.method;
    c.date = l.date;
    c.crc32 = l.crc32;
    c.compressed_size = l.compressed_size;
    c.uncompressed_size = l.uncompressed_size;
    c.name_length = l.name_length;
    c.external_attributes = m.attributes;
    c.local_header_offset = uint32_t(out.size());
    out.insert(out.end(), rec, rec + zf::SerializeLocalFileHeader(l, rec));
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
    central.insert(central.end(), rec, rec + zf::SerializeCentralFileHeader(c, rec));
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  zf::EndOfCentralDir e;
  e.entries_this_disk = e.entries_total = uint16_t(members.size());
  e.central_dir_size = uint32_t(central.size());
  e.central_dir_offset = uint32_t(out.size());
  out.insert(out.end(), central.begin(), central.end());
  out.insert(out.end(), rec, rec + zf::SerializeEndOfCentralDir(e, rec));
  return out;
}

class FakeHost : public tk::ExtractHost, public tk::MapFileSystem, public tk::OutputTarget {
 public:
  std::vector<std::string> log;
  std::map<std::string, std::string> files;  // written
  std::map<std::string, int64_t> existing;   // name -> time
  int replace_answer = -1;
  int asked = 0;
  std::string current;

  void Log(const std::string& t) override { log.push_back(t); }
  void Box(const std::string& t) override { log.push_back("box: " + t); }
  void StatusLine(const std::string&) override {}
  bool AskExtractVms(const std::string&) override { return false; }
  int AskReplace(const std::string&) override {
    ++asked;
    return replace_answer;
  }
  bool AskRename(std::string*) override { return false; }
  int queried = 0;
  int ExistingFileTime(const std::string& n, int64_t* s) override {
    ++queried;
    auto it = existing.find(n);
    if (it == existing.end()) return -1;
    *s = it->second;
    return 0;
  }
  tk::MapFileSystem& FileSystem() override { return *this; }
  int Probe(const std::string&) override { return 1; }
  bool MakeDirectory(const std::string&) override { return true; }
  int created = 0;
  bool CreateOutput(const std::string& n) override {
    ++created;
    current = n;
    files[n];
    return true;
  }
  std::map<std::string, tk::OutputEnd> ends;  // how each output ended
  bool CloseOutput(uint16_t, uint16_t, uint16_t, tk::OutputEnd end) override {
    ends[current] = end;
    return close_ok || end != tk::OutputEnd::kWhole;
  }
  tk::OutputTarget& Target() override { return *this; }
  int writes = 0;
  int fail_write = 0;    // this write (from 1) and every later one fail; 0 none
  bool close_ok = true;  // whether a whole output can take its place
  bool WriteFile(const uint8_t* d, size_t n) override {
    if (fail_write && ++writes >= fail_write) return false;
    files[current].append(reinterpret_cast<const char*>(d), n);
    return true;
  }
  void ShowStatusLine(const std::string&) override {}
  void ReportWriteFailure() override {}
  tk::unzip::Allocator& DecoderAllocator() override { return alloc; }
  tk::unzip::MessageSink& DecoderMessages() override { return messages; }
  tk::unzip::HeapAllocator alloc;
  tk::unzip::MessageList messages;
};

class Sink : public tk::unzip::DirectorySink {
 public:
  std::vector<std::string> lines;
  void Report(const tk::unzip::DirMessage& m) override { lines.push_back(m.text); }
  void ShowComment(const std::string&) override {}
};

int RunWalk(const std::vector<uint8_t>& zip, const std::string& command, FakeHost* host) {
  tk::UnzipCommand cmd;
  EXPECT_EQ(int(tk::UnzipParseResult::kOk), int(tk::ParseUnzipCommand(command, nullptr, &cmd)));
  tk::unzip::MemoryArchiveFile file(zip.data(), zip.size());
  Sink sink;
  tk::unzip::ZipDirOptions o;
  o.quiet = cmd.options.quiet;
  return tk::unzip::ProcessZipFileCore(&file, "A.ZIP", o, sink, [&](tk::unzip::ZipReader& r) {
    return tk::ExtractOrTestFiles(r, cmd, *host);
  });
}

bool Logged(const FakeHost& h, const std::string& text) {
  for (const std::string& l : h.log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(ExtractFiles, MembersThatCannotBeHandledAreSkipped) {
  std::vector<Member> members = {
      {"GOOD.TXT", "good"},
      {"LOCKED.TXT", "x", 0, 1},     // encrypted
      {"TOKEN.TXT", "x", 7},         // method 7
      {"NEWER.TXT", "x", 0, 0, 21},  // needs version 2.1
  };
  FakeHost host;
  EXPECT_EQ(1, RunWalk(BuildZip(members), "A.ZIP|-q", &host));
  EXPECT_EQ("good", host.files["GOOD.TXT"]);
  EXPECT_EQ(1u, host.files.size());
  EXPECT_TRUE(Logged(host, "skipping: LOCKED.TXT              encrypted (not supported)."));
  EXPECT_TRUE(Logged(host, " skipping: TOKEN.TXT               compression method 7"));
  EXPECT_TRUE(Logged(host, " skipping: NEWER.TXT               need PK compat. v2.1 (can do v2.0)"));
}

// A folder stored without its "/" but with the folder attribute (DOS) or mode (Unix) makes no
// file, and the member inside it lands in it; names keep their brackets unless made on VMS.
TEST(ExtractFiles, FoldersByAttributeAndBracketsByHost) {
  std::vector<Member> members = {
      {"OLDDIR", "", 0, 0, 10, 0x0014, 0x10},  // MS-DOS, directory attribute
      {"OLDDIR/IN.TXT", "in"},
      {"UXDIR", "", 0, 0, 10, 0x0314, 0040755u << 16},
      {"UXDIR/U.TXT", "u"},
      {"[Content_Types].xml", "types"},
      {"[DIR]VMS.TXT", "vms", 0, 0, 10, 0x0214},
  };
  struct Fs : FakeHost {
    std::map<std::string, int> made;
    int Probe(const std::string& p) override { return made.count(p) ? 1 : -1; }
    bool MakeDirectory(const std::string& p) override {
      made[p] = 1;
      return true;
    }
  } host;
  EXPECT_EQ(0, RunWalk(BuildZip(members), "A.ZIP|-q|-d", &host));
  EXPECT_EQ(1u, host.made.count("OLDDIR"));
  EXPECT_EQ(1u, host.made.count("UXDIR"));
  EXPECT_EQ(0u, host.files.count("OLDDIR"));
  EXPECT_EQ(0u, host.files.count("UXDIR"));
  EXPECT_EQ("in", host.files["OLDDIR/IN.TXT"]);
  EXPECT_EQ("u", host.files["UXDIR/U.TXT"]);
  EXPECT_EQ("types", host.files["[Content_Types].xml"]);
  EXPECT_EQ("vms", host.files["VMS.TXT"]);
  EXPECT_EQ(4u, host.files.size());
}

// What today's writers use that the engine does not decode is skipped with the reason, and no
// file is made for it: the methods by the version they need and by number, ZIP64 by its version.
TEST(ExtractFiles, MethodsAndFormsNotDecodedAreRefusedAndWriteNothing) {
  struct Case {
    Member member;
    const char* logged;
  } cases[] = {
      {{"BZIP2.TXT", "x", 12, 0, 46}, "need PK compat. v4.6 (can do v2.0)"},
      {{"LZMA.TXT", "x", 14, 0, 63}, "need PK compat. v6.3 (can do v2.0)"},
      {{"PPMD.TXT", "x", 98, 0, 63}, "need PK compat. v6.3 (can do v2.0)"},
      {{"XZ.TXT", "x", 95, 0, 20}, "compression method 95"},
      {{"ZSTD.TXT", "x", 93, 0, 20}, "compression method 93"},
      {{"AES.TXT", "x", 99, 1, 51}, "need PK compat. v5.1 (can do v2.0)"},
      {{"AES20.TXT", "x", 99, 0, 20}, "compression method 99"},
      {{"ZIP64.TXT", "x", 8, 0, 45}, "need PK compat. v4.5 (can do v2.0)"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    EXPECT_EQ(1, RunWalk(BuildZip({c.member}), "A.ZIP|-q|-o", &host)) << c.member.name;
    EXPECT_TRUE(Logged(host, "skipping: " + c.member.name)) << c.member.name;
    EXPECT_TRUE(Logged(host, c.logged)) << c.member.name;
    EXPECT_EQ(0, host.created) << c.member.name;
  }
}

TEST(ExtractFiles, SpecsTakeAMemberOnceAndPassOverTheRest) {
  FakeHost host;
  std::vector<Member> members = {{"README.TXT", "r"}, {"README", "no ext"}, {"DIR/NOTE.DOC", "d"}};
  EXPECT_EQ(0, RunWalk(BuildZip(members), "A.ZIP|*.TXT|*.DOC|README.T*|-q", &host));
  EXPECT_EQ(2, host.created);
  EXPECT_EQ(2u, host.files.size());
  EXPECT_EQ("r", host.files["README.TXT"]);
  EXPECT_EQ("d", host.files["NOTE.DOC"]);
}

TEST(ExtractFiles, ExactNamesTakeOnlyThatStoredMember) {
  // A root name must not take the same name in a folder; commas, wildcards and a leading
  // "-" are parts of the name.
  std::vector<Member> members = {{"X.TXT", "root"},   {"SUB/X.TXT", "sub"}, {"a,b.txt", "comma"},
                                 {"a", "a"},          {"b.txt", "b"},       {"-o", "dash"},
                                 {"Q?.TXT", "mark"},  {"QA.TXT", "qa"}};
  struct Case {
    const char* command;
    std::vector<std::string> taken;  // junked paths: the output names
  } cases[] = {
      {"A.ZIP|-q|\"X.TXT\"", {"X.TXT"}},
      {"A.ZIP|-q|\"SUB\\X.TXT\"", {"X.TXT"}},
      {"A.ZIP|-q|\"a,b.txt\"", {"a,b.txt"}},
      {"A.ZIP|-q|\"-o\"", {"-o"}},
      {"A.ZIP|-q|\"Q?.TXT\"", {"Q?.TXT"}},
      {"A.ZIP|-q|\"x.txt\"", {}},  // the stored name, case and all
  };
  for (const Case& c : cases) {
    FakeHost host;
    RunWalk(BuildZip(members), c.command, &host);
    std::vector<std::string> got;
    for (const auto& f : host.files) got.push_back(f.first);
    EXPECT_EQ(c.taken, got) << c.command;
    if (std::string(c.command).find("SUB") != std::string::npos) EXPECT_EQ("sub", host.files["X.TXT"]);
    else if (!c.taken.empty() && c.taken[0] == "X.TXT") EXPECT_EQ("root", host.files["X.TXT"]);
  }
}

// When the overwrite dialog cannot be shown the existing file is kept.
TEST(ExtractFiles, FailedOverwriteDialogKeepsTheFile) {
  FakeHost host;
  host.existing["A.TXT"] = 0;  // older than the member
  host.replace_answer = -1;
  EXPECT_EQ(0, RunWalk(BuildZip({{"A.TXT", "new"}}), "A.ZIP|-q", &host));
  EXPECT_EQ(1, host.asked);
  EXPECT_TRUE(host.files.empty());
}

// The existing file is looked up only where its presence or age can change the outcome.
TEST(ExtractFiles, ExistingFileIsQueriedOnlyWhenItMatters) {
  struct Case {
    const char* command;
    int queried;
    int asked;
    bool written;
  } cases[] = {
      {"A.ZIP|-q|-o", 0, 0, true},  // replaced whatever is there
      {"A.ZIP|-q", 1, 1, true},     // asked, and the answer replaces it
      {"A.ZIP|-q|-n", 1, 0, true},  // older: replaced without asking
      {"A.ZIP|-q|-u", 1, 1, true},  // older: asked
      {"A.ZIP|-q|-f", 1, 1, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.existing["A.TXT"] = 0;  // older than the member
    host.replace_answer = 152;   // overwrite this one
    EXPECT_EQ(0, RunWalk(BuildZip({{"A.TXT", "new"}}), c.command, &host)) << c.command;
    EXPECT_EQ(c.queried, host.queried) << c.command;
    EXPECT_EQ(c.asked, host.asked) << c.command;
    EXPECT_EQ(c.written, host.files.count("A.TXT") == 1) << c.command;
  }
  // -f with no file there skips the member: found out by the query.
  FakeHost host;
  EXPECT_EQ(0, RunWalk(BuildZip({{"A.TXT", "new"}}), "A.ZIP|-q|-f", &host));
  EXPECT_EQ(1, host.queried);
  EXPECT_TRUE(host.files.empty());
}

// Whole, with a wrong CRC, or cut by a failed write: the host is told which before it closes
// the file, so that only a whole one may replace a file. A cut ends the walk; a whole file that
// cannot take its place fails its member only.
TEST(ExtractFiles, EachOutputEndsWholeDamagedOrCut) {
  const std::vector<Member> members = {{"GOOD.TXT", "good"},
                                       {"BAD.TXT", "bad", 0, 0, 10, 20, 0x20, true},
                                       {"BIG.TXT", std::string(2 * tk::kLargeOutputBufferSize + 900, 'b')},  // three pieces
                                       {"AFTER.TXT", "after"}};
  FakeHost cut;
  cut.fail_write = 4;  // the second piece of BIG.TXT
  EXPECT_EQ(50, RunWalk(BuildZip(members), "A.ZIP|-q", &cut));
  EXPECT_EQ(tk::OutputEnd::kWhole, cut.ends["GOOD.TXT"]);
  EXPECT_EQ(tk::OutputEnd::kDamaged, cut.ends["BAD.TXT"]);
  EXPECT_EQ(tk::OutputEnd::kCut, cut.ends["BIG.TXT"]);
  EXPECT_EQ(0u, cut.ends.count("AFTER.TXT"));
  EXPECT_TRUE(Logged(cut, "Bad CRC "));

  FakeHost refused;
  refused.close_ok = false;
  EXPECT_EQ(50, RunWalk(BuildZip({{"GOOD.TXT", "good"}, {"AFTER.TXT", "after"}}), "A.ZIP|-q", &refused));
  EXPECT_EQ(tk::OutputEnd::kWhole, refused.ends["AFTER.TXT"]);
}

// Deflated members that fit the output piece are decoded into it, and those that do not through
// the decoder's window; a member stated to fit that does not goes on in the window. Each file
// holds its member, and a write that fails at the piece's flush cuts the member.
TEST(ExtractFiles, DeflatedMembersInAndPastTheOutputPiece) {
  const size_t piece = tk::kLargeOutputBufferSize;
  std::string text;
  for (int i = 0; text.size() < 3 * piece; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::vector<Member> members = {Deflated("SMALL.TXT", text.substr(0, 1000)),
                                       Deflated("FULL.TXT", text.substr(0, piece)),
                                       Deflated("LARGE.TXT", text),
                                       Deflated("LIAR.TXT", text, 100)};
  FakeHost host;
  EXPECT_EQ(0, RunWalk(BuildZip(members), "A.ZIP|-q", &host));
  for (const Member& m : members) {
    EXPECT_EQ(m.plain, host.files[m.name]) << m.name;
    EXPECT_EQ(tk::OutputEnd::kWhole, host.ends[m.name]) << m.name;
  }
  EXPECT_EQ(0, host.alloc.live);

  FakeHost cut;
  cut.fail_write = 1;
  EXPECT_EQ(50, RunWalk(BuildZip({members[1]}), "A.ZIP|-q", &cut));
  EXPECT_EQ(tk::OutputEnd::kCut, cut.ends["FULL.TXT"]);
  EXPECT_EQ(0, cut.alloc.live);
}

// A local header whose method the central one does not give, and no decoder has: the member
// gives 1 and leaves no empty file in its place; the walk goes on.
TEST(ExtractFiles, UnknownLocalMethodLeavesNoFile) {
  std::vector<uint8_t> zip = BuildZip({{"ODD.TXT", "odd"}, {"AFTER.TXT", "after"}});
  zip[8] = 7;  // the first local header's method
  FakeHost host;
  EXPECT_EQ(1, RunWalk(zip, "A.ZIP|-q", &host));
  EXPECT_TRUE(Logged(host, "ODD.TXT: unknown compression method"));
  EXPECT_EQ(tk::OutputEnd::kCut, host.ends["ODD.TXT"]);
  EXPECT_EQ(tk::OutputEnd::kWhole, host.ends["AFTER.TXT"]);
}

TEST(ExtractFiles, DirectoriesLongerThanOneBlock) {
  std::vector<Member> members;
  for (int i = 0; i < 65; ++i) members.push_back({"F" + std::to_string(i) + ".TXT", std::to_string(i)});
  FakeHost host;
  EXPECT_EQ(0, RunWalk(BuildZip(members), "A.ZIP|-q", &host));
  EXPECT_EQ(65u, host.files.size());
  EXPECT_EQ("64", host.files["F64.TXT"]);
}

}  // namespace
