// test_member_names.cpp -- stored names to output names: junked and kept paths, version
// suffixes, brackets, directory entries, and names that try to leave the extraction directory.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engines/unzip/extract/member_names.h"

namespace {

using tk::MapOptions;
using tk::MapOutcome;

class FakeFs : public tk::MapFileSystem {
 public:
  std::map<std::string, int> entries;  // path -> 0 file, 1 directory
  std::set<std::string> made;
  bool fail_mkdir = false;
  int Probe(const std::string& p) override {
    auto it = entries.find(p);
    return it == entries.end() ? -1 : it->second;
  }
  bool MakeDirectory(const std::string& p) override {
    if (fail_mkdir) return false;
    entries[p] = 1;
    made.insert(p);
    return true;
  }
};

struct Case {
  const char* stored;
  int junk_paths;
  int keep_version;
  int result;
  const char* output;  // for result 0
  int host = 0;        // the maker's host byte
};

TEST(MemberNames, MappingTable) {
  const Case cases[] = {
      {"DOCS/README.TXT", 1, 0, 0, "README.TXT"},
      {"DOCS/README.TXT", 0, 0, 0, "DOCS/README.TXT"},
      {"DOCS\\SUB\\A.TXT", 0, 0, 0, "DOCS/SUB/A.TXT"},
      // Folders in brackets are dropped from names made on VMS (and "<...>" on TOPS-20) only.
      {"[DIR]FILE.TXT;3", 1, 0, 0, "FILE.TXT", 2},
      {"[DIR]FILE.TXT;3", 1, 1, 0, "FILE.TXT;3", 2},
      {"<X>Y.TXT", 1, 0, 0, "Y.TXT", 2},
      {"<X>Y.TXT", 1, 0, 0, "Y.TXT", 10},
      {"[Content_Types].xml", 1, 0, 0, "[Content_Types].xml"},
      {"[Content_Types].xml", 1, 0, 0, "[Content_Types].xml", 3},
      {"[Content_Types].xml", 1, 0, 0, "[Content_Types].xml", 11},
      {"[X]Y.TXT", 1, 0, 0, "[X]Y.TXT", 10},
      {"<X>Y.TXT", 1, 0, 0, "_X_Y.TXT"},  // no Windows name holds "<" or ">"
      {"A\x16[B].TXT", 1, 0, 0, "A[B].TXT", 2},  // Ctrl-V takes the next character as it is
      {"MY FILE.TXT", 1, 0, 0, "MY FILE.TXT"},
      {"AB:C.TXT", 1, 0, 0, "AB_C.TXT"},       // no stream names through a colon
      {"DOCS/", 1, 0, 2, nullptr},
      {"DOCS/", 0, 0, 2, nullptr},
      {";1", 1, 0, 3, nullptr},
      {"", 1, 0, 3, nullptr},
      // No name may reach outside the extraction directory.
      {"C:FILE", 1, 0, 0, "FILE"},
      {"C:\\WINDOWS\\WIN.INI", 0, 0, 0, "WINDOWS/WIN.INI"},
      {"/etc/passwd", 0, 0, 0, "etc/passwd"},
      {"\\\\SERVER\\SHARE\\X.TXT", 0, 0, 0, "SERVER/SHARE/X.TXT"},
      {"A/../B.TXT", 0, 0, 0, "A/B.TXT"},
      {"../EVIL.TXT", 1, 0, 0, "EVIL.TXT"},  // junked paths cannot climb
      {"../EVIL.TXT", 0, 0, 2, nullptr},
      {"A/../../EVIL.TXT", 0, 0, 2, nullptr},
      {"..\\..\\EVIL.TXT", 0, 0, 2, nullptr},
      {"A/..", 0, 0, 3, nullptr},
      {"./X.TXT", 0, 0, 0, "X.TXT"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    FakeFs fs;
    MapOptions o;
    o.junk_paths = c.junk_paths;
    o.keep_version = c.keep_version;
    o.host = c.host;
    MapOutcome m = tk::MapName(c.stored, o, &fs);
    EXPECT_EQ(c.result, m.result) << "case " << i << ": " << c.stored;
    if (c.output) {
      EXPECT_EQ(c.output, m.output_name) << "case " << i;
    }
    for (const std::string& d : fs.made) {
      EXPECT_EQ(std::string::npos, d.find("..")) << "case " << i << " made " << d;
      EXPECT_NE(':', d.size() > 1 ? d[1] : 0) << "case " << i << " made " << d;
    }
  }
}

TEST(MemberNames, ClimbingIsSkippedWithAWarning) {
  FakeFs fs;
  MapOptions o;
  o.junk_paths = 0;
  MapOutcome m = tk::MapName("../../EVIL.TXT", o, &fs);
  EXPECT_EQ(2, m.result);
  EXPECT_TRUE(m.escapes);
  EXPECT_NE(std::string::npos, m.message.find("../../EVIL.TXT"));
  EXPECT_TRUE(fs.made.empty());
}

// A member its attributes call a folder is one, though its name has no trailing "/".
// A part named as a device (NUL, COM1, CON.TXT...) would open the device in any folder: the
// member is skipped with a warning, as a climbing one is, and no folder is made for it.
TEST(MemberNames, DeviceNamesAreSkippedWithAWarning) {
  const struct {
    const char* stored;
    int junk_paths;
  } cases[] = {{"NUL", 1},      {"nul.txt", 1},  {"DOCS/CON.TXT", 1},   {"COM1", 1},  {"lpt9.doc", 1},
               {"AUX .TXT", 1}, {"DOCS/PRN", 0}, {"DOCS/NUL/A.TXT", 0}, {"com3/x", 0}};
  for (const auto& c : cases) {
    FakeFs fs;
    MapOptions o;
    o.junk_paths = c.junk_paths;
    MapOutcome m = tk::MapName(c.stored, o, &fs);
    EXPECT_EQ(2, m.result) << c.stored;
    EXPECT_TRUE(m.escapes) << c.stored;
    EXPECT_NE(std::string::npos, m.message.find("names a device")) << c.stored;
    for (const std::string& d : fs.made) EXPECT_EQ(0u, d.find("DOCS")) << c.stored << " made " << d;
  }
  // Names that only start like a device are files; a junked folder is never made.
  FakeFs fs;
  EXPECT_EQ("NULL.TXT", tk::MapName("NULL.TXT", MapOptions{}, &fs).output_name);
  EXPECT_EQ("COM10", tk::MapName("COM10", MapOptions{}, &fs).output_name);
  EXPECT_EQ("CONFIG.SYS", tk::MapName("NUL/CONFIG.SYS", MapOptions{}, &fs).output_name);
  EXPECT_EQ("NUL_X", tk::MapName("NUL:X", MapOptions{}, &fs).output_name);
}

TEST(MemberNames, FolderByAttribute) {
  MapOptions keep;
  keep.junk_paths = 0;
  keep.directory = true;
  FakeFs fs;
  MapOutcome m = tk::MapName("DOCS", keep, &fs);
  EXPECT_EQ(2, m.result);
  EXPECT_EQ(1u, fs.made.count("DOCS"));
  EXPECT_EQ("   Creating: DOCS/", m.created_line);
  EXPECT_EQ(0, tk::MapName("DOCS/A.TXT", MapOptions{0, 0, true, 0, false}, &fs).result);
  MapOptions junk;
  junk.directory = true;
  FakeFs none;
  EXPECT_EQ(2, tk::MapName("DOCS", junk, &none).result);
  EXPECT_TRUE(none.made.empty());
}

TEST(MemberNames, DirectoriesAreMadeOnlyWhenAllowed) {
  MapOptions keep;
  keep.junk_paths = 0;

  FakeFs fs;
  MapOutcome entry = tk::MapName("DOCS/", keep, &fs);
  EXPECT_EQ(2, entry.result);
  EXPECT_EQ("   Creating: DOCS/", entry.created_line);
  EXPECT_EQ(1u, fs.made.count("DOCS"));
  // A second time the directory exists: nothing made, no line.
  EXPECT_EQ("", tk::MapName("DOCS/", keep, &fs).created_line);

  FakeFs fresh;
  MapOptions no_create = keep;
  no_create.may_create = false;
  EXPECT_EQ(2, tk::MapName("NEW/A.TXT", no_create, &fresh).result);
  EXPECT_TRUE(fresh.made.empty());

  FakeFs file_in_way;
  file_in_way.entries["DOCS"] = 0;
  MapOutcome blocked = tk::MapName("DOCS/A.TXT", keep, &file_in_way);
  EXPECT_EQ(3, blocked.result);
  EXPECT_EQ(" DIVUROD Error: DOCS exists but is not a directory.\nUnable to process [DOCS/A.TXT].",
            blocked.message);

  FakeFs failing;
  failing.fail_mkdir = true;
  MapOutcome failed = tk::MapName("X/A.TXT", keep, &failing);
  EXPECT_EQ(3, failed.result);
  EXPECT_EQ("DIVUROD Error: unable to process [X/A.TXT] in mapname.", failed.message);

  FakeFs none;
  EXPECT_EQ("DIVUROD Error: Conversion of [;1] failed.", tk::MapName(";1", keep, &none).message);
}

}  // namespace
