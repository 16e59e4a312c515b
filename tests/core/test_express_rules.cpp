// test_express_rules.cpp -- Express mode's rules: archive kinds by name, the new archive's path
// (and the refusal past 259 characters), the list-file names, the add, extract and delete
// commands (a delete carries no switch the zip engine refuses with "-d"), and the move's proof
// that a file is whole in the archive before it is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/common/core/crc32.h"
#include "manager/core/settings_rules.h"
#include "manager/operations/core/express_rules.h"
#include "rules_context.h"

namespace {

using namespace mgr;

CommandContext Ctx(uint32_t flags, bool view = false, bool old = false) {
  return rules_test::Context("C:\\TOOLS", flags, view, old);
}

// The 2.x bits that keep their tokens out, so that a case shows only what it is about.
constexpr uint32_t kQuiet2x = kSwZipDpmi | kSwZipCompatibility | kSwNetDetect | kSwUse32BitIns;

TEST(ExpressRules, KindsByName) {
  struct Case {
    const char* path;
    bool exe_holds_zip;
    ExpressKind kind;
  } cases[] = {
      {"C:\\A\\X.ZIP", false, ExpressKind::kZip},
      {"C:\\A\\x.zip", false, ExpressKind::kZip},
      {"C:\\A\\X.ARJ", false, ExpressKind::kArj},
      {"C:\\A\\SFX.EXE", true, ExpressKind::kZip},  // a self-extractor goes the ZIP way
      {"C:\\A\\PLAIN.EXE", false, ExpressKind::kNone},
      {"C:\\A\\VOL.A01", false, ExpressKind::kNone},  // an ARJ volume: listed, never extracted here
      {"C:\\A\\NOTES.TXT", false, ExpressKind::kNone},
      {"C:\\A.ZIP\\NOTES.TXT", false, ExpressKind::kNone},  // a folder's extension does not count
  };
  for (const Case& k : cases) EXPECT_EQ(ExpressArchiveKind(k.path, k.exe_holds_zip), k.kind) << k.path;
  EXPECT_TRUE(IsArjFamilyName("C:\\A\\VOL.A01"));
  EXPECT_TRUE(IsArjFamilyName("C:\\A\\X.ARJ"));
  EXPECT_FALSE(IsArjFamilyName("C:\\A\\X.ZIP"));
}

TEST(ExpressRules, NewArchivePath) {
  struct Case {
    const char* folder;
    std::string name;
    bool arj;
    ExpressPathResult result;
    const char* path;
  } cases[] = {
      {"C:\\DATA", "BACKUP", true, ExpressPathResult::kOk, "C:\\DATA\\BACKUP.ARJ"},
      {"C:\\DATA", "BACKUP", false, ExpressPathResult::kOk, "C:\\DATA\\BACKUP.ZIP"},
      {"C:\\DATA", "Backup.zip", true, ExpressPathResult::kOk, "C:\\DATA\\Backup.zip"},
      {"C:\\", "ROOT", false, ExpressPathResult::kOk, "C:\\ROOT.ZIP"},
      {"C:\\DATA", "NOTES.TXT", false, ExpressPathResult::kBadName, ""},
      {"C:\\DATA", "", false, ExpressPathResult::kBadName, ""},
      // 259 characters in all is the most a path may hold; one more is refused, not cut.
      {"C:\\DATA", std::string(255 - 8, 'N'), false, ExpressPathResult::kOk, nullptr},
      {"C:\\DATA", std::string(256 - 8, 'N'), false, ExpressPathResult::kTooLong, ""},
      {"C:\\DATA", std::string(259, 'N') + ".ZIP", false, ExpressPathResult::kTooLong, ""},
  };
  for (const Case& k : cases) {
    std::string path;
    ExpressPathResult r = ExpressNewArchivePath(k.folder, k.name, k.arj, &path);
    EXPECT_EQ(r, k.result) << k.name;
    if (k.path) EXPECT_EQ(path, k.path) << k.name;
    if (r == ExpressPathResult::kOk) EXPECT_LE(path.size(), 259u);
  }
  EXPECT_EQ(FolderOf("C:\\DATA\\A.ZIP"), "C:\\DATA");
  EXPECT_EQ(FolderOf("C:\\A.ZIP"), "C:\\");
  EXPECT_EQ(FolderOf("A.ZIP"), "");
}

TEST(ExpressRules, AddListNames) {
  struct Case {
    const char* entry;
    bool full;
    bool taken;
    const char* name;
  } cases[] = {
      {"report.txt", false, true, "report.txt"},
      {"report.txt", true, true, "C:\\SRC\\report.txt"},
      {"[DOCS]", false, true, "DOCS\\*.*"},
      {"[..]", false, false, ""},
      {"[-c-]", false, false, ""},
      {"> comment", false, false, ""},
  };
  for (const Case& k : cases) {
    std::string n;
    EXPECT_EQ(ExpressAddListName(k.entry, false, k.full, "C:\\SRC", &n), k.taken) << k.entry;
    if (k.taken) EXPECT_EQ(n, k.name) << k.entry;
  }
}

TEST(ExpressRules, AddCommands) {
  const std::string pw = "sesame";
  struct Case {
    uint32_t flags;
    bool view, old;
    const std::string* password;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      // The engine, quiet: the full 2.x group, then the temporary folder and the list.
      {kSwOverwriteExisting | kSwMaximumCompression, false, false, nullptr, Backend::kZipEngine,
       "C:\\D\\A.ZIP| -a| -ex| -)| -=| -~| -3| -+| --| -b C:\\TOOLS\\TK5TEMP\\| @C:\\TOOLS\\TK5TEMP\\tk5files| -q",
       false},
      // Progress shown, every add switch, and the 2.x bits set.
      {kQuiet2x | kSwNoCompression | kSwSlowMemCopy | kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwStoreFullPaths |
           kSwKeepOrigArcDate | kSwStoreVolumeLabel,
       true, false, nullptr, Backend::kZipEngine,
       "C:\\D\\A.ZIP| -a| -e0| -+| --| -(| -w| -rp| -P| -k| -$| -b C:\\TOOLS\\TK5TEMP\\| @C:\\TOOLS\\TK5TEMP\\tk5files",
       false},
      // Several volumes: PKZIP, no " -b", never in the background.
      {kQuiet2x | kSwMultiVolume, false, false, nullptr, Backend::kRunner,
       "C:\\TOOLS\\pkzip -a -& -+ -- C:\\D\\A.ZIP @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      // An old PKZIP gets none of the 2.x-only tokens; a quiet add runs minimised.
      {kSwUsePkzip | kSwFasterCompression, false, true, nullptr, Backend::kRunner,
       "C:\\TOOLS\\pkzip -a -b C:\\TOOLS\\TK5TEMP\\ C:\\D\\A.ZIP @C:\\TOOLS\\TK5TEMP\\tk5files", true},
      // A password goes to PKZIP whatever the engine choice was.
      {kQuiet2x | kSwPassword, false, false, &pw, Backend::kRunner,
       "C:\\TOOLS\\pkzip -a -+ -- -b C:\\TOOLS\\TK5TEMP\\ C:\\D\\A.ZIP -ssesame @C:\\TOOLS\\TK5TEMP\\tk5files", true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& k = cases[i];
    BuiltCommand b = ExpressAddZip(Ctx(k.flags, k.view, k.old), "C:\\D\\A.ZIP", k.password);
    std::string expected = k.text;
    // The table writes " -b C:\..." for reading; the token has no blank inside.
    for (size_t at; (at = expected.find("-b C:")) != std::string::npos;) expected.erase(at + 2, 1);
    EXPECT_EQ(b.text, expected) << i;
    EXPECT_EQ(b.backend, k.backend) << i;
    EXPECT_EQ(b.background, k.background) << i;
  }
  // ARJ never uses an engine, whatever use_pkzip says.
  EXPECT_FALSE(ExpressAddUsesEngine(0, true));
  EXPECT_TRUE(ExpressAddUsesEngine(0, false));
  EXPECT_FALSE(ExpressAddUsesEngine(kSwPassword, false));
  struct ArjCase {
    uint32_t flags;
    const char* text;
  } arj[] = {
      {0, "C:\\TOOLS\\ARJ A C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -e -wC:\\TOOLS\\TK5TEMP\\"},
      {kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwStoreRelativePaths | kSwKeepOrigArcDate | kSwMaximumCompression |
           kSwNoCompression | kSwKeepBackup | kSwMultiVolume,
       "C:\\TOOLS\\ARJ A C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -a -r -s1 -m1 -jm -m4 -k -va "
       "-wC:\\TOOLS\\TK5TEMP\\"},
      {kSwStoreFullPaths | kSwSetToNewestDate | kSwFastestCompression,
       "C:\\TOOLS\\ARJ A C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -s -m3 -wC:\\TOOLS\\TK5TEMP\\"},
  };
  for (const ArjCase& k : arj) EXPECT_EQ(ExpressAddArj(Ctx(k.flags), "C:\\D\\A.ARJ", nullptr).text, k.text);
  EXPECT_EQ(ExpressAddArj(Ctx(kSwPassword), "C:\\D\\A.ARJ", &pw).text,
            "C:\\TOOLS\\ARJ A C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -e -wC:\\TOOLS\\TK5TEMP\\ -gsesame");
}

TEST(ExpressRules, ExtractCommands) {
  const std::string pw = "sesame";
  struct Case {
    uint32_t flags;
    bool view, old;
    const std::string* password;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      {kSwOverwriteExisting | kSwRestoreSubdirs, false, false, nullptr, Backend::kUnzipEngine,
       "| -o| -d| -)| -3| -+| --| C:\\D\\A.ZIP| C:\\OUT\\| @C:\\TOOLS\\TK5TEMP\\tk5files| -q", false},
      // Without overwrite the engine shows its window, and nothing says " -o".
      {kSwZipDpmi | kSwUse32BitIns | kSwExtractBySize | kSwExtractReverse | kSwExtractOnlyNewer |
           kSwExtractVolumeLabel,
       false, false, nullptr, Backend::kUnzipEngine,
       "| -es| -er| -+| --| -n| -$| C:\\D\\A.ZIP| C:\\OUT\\| @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      {kSwUsePkzip | kSwOverwriteExisting | kSwExtractReverse, false, true, nullptr, Backend::kRunner,
       "C:\\TOOLS\\pkunzip  -o C:\\D\\A.ZIP C:\\OUT\\ @C:\\TOOLS\\TK5TEMP\\tk5files", true},
      {kSwExtractWithPassword | kSwZipDpmi | kSwUse32BitIns, true, false, &pw, Backend::kRunner,
       "C:\\TOOLS\\pkunzip  -+ -- C:\\D\\A.ZIP C:\\OUT\\ @C:\\TOOLS\\TK5TEMP\\tk5files -ssesame", false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& k = cases[i];
    BuiltCommand b = ExpressExtractZip(Ctx(k.flags, k.view, k.old), "C:\\D\\A.ZIP", "C:\\OUT", k.password);
    EXPECT_EQ(b.text, k.text) << i;
    EXPECT_EQ(b.backend, k.backend) << i;
    EXPECT_EQ(b.background, k.background) << i;
  }
  EXPECT_EQ(ExpressExtractArj(Ctx(kSwRestoreSubdirs | kSwOverwriteExisting | kSwExtractOnlyNewer), "C:\\D\\A.ARJ",
                              "C:\\OUT", nullptr)
                .text,
            "C:\\TOOLS\\ARJ X C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files C:\\OUT\\ -jyo -f -p -wC:\\TOOLS\\TK5TEMP\\");
  BuiltCommand arj = ExpressExtractArj(Ctx(kSwExtractVolumeLabel | kSwMultiVolume | kSwExtractWithPassword),
                                       "C:\\D\\A.ARJ", "C:\\OUT", &pw);
  EXPECT_EQ(
      arj.text,
      "C:\\TOOLS\\ARJ E C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files C:\\OUT\\ -$ -va -p -wC:\\TOOLS\\TK5TEMP\\ -gsesame");
  EXPECT_FALSE(arj.background);
}

TEST(ExpressRules, DeleteSendsOnlyWhatADeleteAccepts) {
  // Every add switch on: none may reach "-d" ("-e0" and "-rp" make the zip engine refuse it).
  const uint32_t adds = kSwMaximumCompression | kSwNoCompression | kSwRecurseSubdirs | kSwStoreFullPaths |
                        kSwIncAnyFileAttrib | kSwStoreVolumeLabel | kSwMultiVolume;
  const std::string pw = "sesame";
  BuiltCommand e = ExpressDeleteZip(Ctx(kQuiet2x | kSwOverwriteExisting | kSwKeepOrigArcDate), "C:\\D\\A.ZIP", nullptr);
  EXPECT_EQ(e.backend, Backend::kZipEngine);
  EXPECT_EQ(e.text, "| -d| C:\\D\\A.ZIP| | -+| --| -k| -bC:\\TOOLS\\TK5TEMP\\| @C:\\TOOLS\\TK5TEMP\\tk5files|-q");
  BuiltCommand all = ExpressDeleteZip(Ctx(adds | kSwUsePkzip), "C:\\D\\A.ZIP", nullptr);
  EXPECT_EQ(all.backend, Backend::kRunner);
  for (const char* refused : {"-e", "-r", "-P", "-w", "-$", "-&"})
    EXPECT_EQ(all.text.find(refused), std::string::npos) << refused << " in " << all.text;
  EXPECT_EQ(ExpressDeleteZip(Ctx(kQuiet2x | kSwPassword | kSwSetToNewestDate), "C:\\D\\A.ZIP", &pw).text,
            "C:\\TOOLS\\pkzip -d C:\\D\\A.ZIP  -+ -- -o -bC:\\TOOLS\\TK5TEMP\\ -ssesame @C:\\TOOLS\\TK5TEMP\\tk5files");
  EXPECT_TRUE(ExpressDeleteZip(Ctx(kSwPassword), "C:\\D\\A.ZIP", &pw).background);  // progress off: minimised
  EXPECT_FALSE(ExpressDeleteUsesEngine(kSwPassword));
  // ARJ D: no "-r" or "-e", which would take a name in other folders of the archive too.
  EXPECT_EQ(ExpressDeleteArj(Ctx(adds | kSwKeepBackup | kSwKeepOrigArcDate), "C:\\D\\A.ARJ", &pw).text,
            "C:\\TOOLS\\ARJ D C:\\D\\A.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -s1 -k -p -wC:\\TOOLS\\TK5TEMP\\ -gsesame");
}

// ---- The move's proof over archives built here byte by byte.

void Le(std::vector<uint8_t>* v, uint32_t x, int n) {
  for (int i = 0; i < n; ++i) v->push_back(i < 4 ? static_cast<uint8_t>(x >> (8 * i)) : 0);
}
uint32_t Crc(const std::string& s) { return tk::Crc32(0, s.data(), s.size()); }

struct Member {
  std::string name, data;
  uint16_t method;            // 0 stored, 8 deflated (data already compressed)
  uint32_t crc, size;         // as recorded
  uint16_t flags = 0;
};

std::vector<uint8_t> Zip(const std::vector<Member>& members, const std::string& stub = "") {
  std::vector<uint8_t> z(stub.begin(), stub.end()), dir;
  for (const Member& m : members) {
    uint32_t at = static_cast<uint32_t>(z.size() - stub.size());
    for (std::vector<uint8_t>* v : {&z, &dir}) {
      const bool central = v == &dir;
      Le(v, central ? 0x02014B50 : 0x04034B50, 4);
      if (central) Le(v, 20, 2);
      Le(v, 20, 2);
      Le(v, m.flags, 2);
      Le(v, m.method, 2);
      Le(v, 0, 4);  // time, date
      Le(v, m.crc, 4);
      Le(v, static_cast<uint32_t>(m.data.size()), 4);
      Le(v, m.size, 4);
      Le(v, static_cast<uint32_t>(m.name.size()), 2);
      Le(v, 0, 2);
      if (central) {
        Le(v, 0, 2 + 2 + 2 + 4);
        Le(v, at, 4);
      }
      v->insert(v->end(), m.name.begin(), m.name.end());
      if (!central) v->insert(v->end(), m.data.begin(), m.data.end());
    }
  }
  uint32_t dir_at = static_cast<uint32_t>(z.size() - stub.size());
  z.insert(z.end(), dir.begin(), dir.end());
  Le(&z, 0x06054B50, 4);
  Le(&z, 0, 4);
  Le(&z, static_cast<uint32_t>(members.size()), 2);
  Le(&z, static_cast<uint32_t>(members.size()), 2);
  Le(&z, static_cast<uint32_t>(dir.size()), 4);
  Le(&z, dir_at, 4);
  Le(&z, 0, 2);
  return z;
}

TEST(ExpressRules, MoveDeletesOnlyWhatTheArchiveHoldsWhole) {
  const std::string hello = "hello, world\n", other = "other bytes";
  // "hello, world\n" deflated as one fixed block (as zlib writes it, raw).
  const std::string deflated("\xcb\x48\xcd\xc9\xc9\xd7\x51\x28\xcf\x2f\xca\x49\xe1\x02\x00", 15);
  const std::vector<Member> members = {
      {"hello.txt", hello, 0, Crc(hello), 13},
      {"sub/deep.txt", deflated, 8, Crc(hello), 13},
      {"liar.txt", other, 0, Crc(hello), 13},          // the directory claims bytes the data lacks
      {"cut.txt", hello.substr(0, 5), 0, Crc(hello), 13},
      {"locked.txt", "????", 0, Crc(other), 11, 1},      // encrypted
  };
  for (const std::string& stub : {std::string(), std::string("MZ stub of a self-extractor")}) {
    MemoryInput in(Zip(members, stub));
    std::vector<HeldMember> got;
    ASSERT_TRUE(ReadZipMembers(in, true, &got)) << stub;
    ASSERT_EQ(got.size(), 5u);
    struct Case {
      const char* path;
      const std::string* data;
      bool trust_encrypted;
      bool deleted;
    } cases[] = {
        {"C:\\SRC\\hello.txt", &hello, false, true},
        {"C:\\SRC\\HELLO.TXT", &hello, false, true},       // names compare blind to case
        {"C:\\SRC\\sub\\deep.txt", &hello, false, true},   // a stored folder, inflated and checked
        {"C:\\SRC\\deep.txt", &hello, false, false},       // the stored path must end the file's
        {"C:\\SRC\\xhello.txt", &hello, false, false},     // ... at a folder boundary
        {"C:\\SRC\\hello.txt", &other, false, false},      // the file changed since
        {"C:\\SRC\\liar.txt", &hello, false, false},
        {"C:\\SRC\\cut.txt", &hello, false, false},
        {"C:\\SRC\\missing.txt", &hello, false, false},
        {"C:\\SRC\\locked.txt", &other, false, false},     // encrypted: not without the password
        {"C:\\SRC\\locked.txt", &other, true, true},
    };
    for (const Case& k : cases)
      EXPECT_EQ(MovedFileIsArchived(k.path, Crc(*k.data), static_cast<uint32_t>(k.data->size()), got,
                                    k.trust_encrypted),
                k.deleted)
          << k.path << " stub " << stub.size();
  }
  // No directory, or a damaged one: nothing is proved.
  std::vector<HeldMember> none;
  MemoryInput junk(std::vector<uint8_t>(100, 'x'));
  EXPECT_FALSE(ReadZipMembers(junk, true, &none));
  std::vector<uint8_t> cut = Zip(members);
  cut.erase(cut.begin() + 40, cut.begin() + 60);
  MemoryInput damaged(cut);
  ReadZipMembers(damaged, true, &none);
  EXPECT_FALSE(MovedFileIsArchived("C:\\SRC\\hello.txt", Crc(hello), 13, none, false));
}

std::vector<uint8_t> ArjHeader(uint8_t type, const std::string& name, uint32_t crc, uint32_t size,
                               const std::string& data, uint8_t method = 0) {
  std::vector<uint8_t> basic = {30, 11, 1, 0, 0, method, type, 0};
  Le(&basic, 0, 4);  // time
  Le(&basic, static_cast<uint32_t>(data.size()), 4);
  Le(&basic, size, 4);
  Le(&basic, crc, 4);
  Le(&basic, 0, 6);  // file spec position, access mode, host data
  basic.insert(basic.end(), name.begin(), name.end());
  basic.push_back(0);
  basic.push_back(0);  // comment
  std::vector<uint8_t> h = {0x60, 0xEA};
  Le(&h, static_cast<uint32_t>(basic.size()), 2);
  h.insert(h.end(), basic.begin(), basic.end());
  Le(&h, 0, 4);  // header CRC (not the proof's business)
  Le(&h, 0, 2);  // no extended header
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

TEST(ExpressRules, MoveProofOverArj) {
  const std::string hello = "hello, world\n";
  std::vector<uint8_t> a = ArjHeader(2, "X.ARJ", 0, 0, "");
  for (auto part : {ArjHeader(0, "DOCS\\hello.txt", Crc(hello), 13, hello),
                    ArjHeader(0, "bad.txt", Crc(hello), 13, "hello, wurld\n"),
                    ArjHeader(0, "packed.txt", Crc(hello), 13, "zz", 1)})
    a.insert(a.end(), part.begin(), part.end());
  a.insert(a.end(), {0x60, 0xEA, 0, 0});
  MemoryInput in(a);
  std::vector<HeldMember> got;
  ASSERT_TRUE(ReadArjMembers(in, true, &got));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(MovedFileIsArchived("C:\\SRC\\DOCS\\hello.txt", Crc(hello), 13, got, false));
  EXPECT_FALSE(MovedFileIsArchived("C:\\SRC\\bad.txt", Crc(hello), 13, got, false));
  // A packed member is not decoded here: it proves nothing, so the file stays.
  EXPECT_FALSE(MovedFileIsArchived("C:\\SRC\\packed.txt", Crc(hello), 13, got, false));
  // An archive cut short is no proof.
  a.resize(a.size() - 30);
  MemoryInput cut(a);
  EXPECT_FALSE(ReadArjMembers(cut, true, &got));
}

}  // namespace
