// test_view_rules.cpp -- the commands that view and run one member and that freshen and update
// a whole archive: engine texts and DOS lines, the quiet and background rules, the password
// conditions, and member names that must stay names.
#include <gtest/gtest.h>

#include <string>

#include "manager/core/settings_rules.h"
#include "manager/operations/core/view_rules.h"
#include "rules_context.h"

namespace {

using namespace mgr;

CommandContext Ctx(uint32_t flags, bool view = false, bool old = false) {
  return rules_test::Context("C:\\TOOLS", flags, view, old);
}

struct Expect {
  Backend backend;
  const char* text;
  const char* runner_switch;
  bool background;
};

void Check(const BuiltCommand& b, const Expect& e, int line) {
  EXPECT_EQ(b.backend, e.backend) << "case at line " << line;
  EXPECT_EQ(b.text, e.text) << "case at line " << line;
  EXPECT_EQ(b.runner_switch, e.runner_switch) << "case at line " << line;
  EXPECT_EQ(b.background, e.background) << "case at line " << line;
}

TEST(ViewRules, ViewAndRunCommands) {
  const std::string pw = "sesame";
  const uint32_t quiet = kSwOverwriteExisting;
  struct Case {
    int line;
    bool run, arj, outside, view, old;
    uint32_t flags;
    const char* member;
    const std::string* password;
    Expect e;
  } cases[] = {
      // The worked example: SETUP.EXE through the engine, quiet.
      {__LINE__, true, false, false, false, false, quiet, "SETUP.EXE", nullptr,
       {Backend::kUnzipEngine, "C:\\IN\\KIT.ZIP| \"SETUP.EXE\"| *.DLL| *.OVL||| -o| -)| -3| -+| --| -q", "", false}},
      // Without overwrite the engine shows its window; the sort token and reverse order follow.
      {__LINE__, true, false, false, false, true, kSwExtractByDate | kSwExtractReverse | kSwZipDpmi, "SETUP.EXE",
       nullptr, {Backend::kUnzipEngine, "C:\\IN\\KIT.ZIP| \"SETUP.EXE\"| *.DLL| *.OVL||| -o| -ed| -3| -+| --| -er", "", false}},
      // PKUNZIP with a password; an old PKUNZIP gets no 2.x group.
      {__LINE__, true, false, false, false, true, kSwPassword, "SETUP.EXE", &pw,
       {Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\IN\\KIT.ZIP SETUP.EXE *.DLL *.OVL -ssesame -o C:\\TOOLS\\TK5TEMP\\", "",
        true}},
      {__LINE__, true, false, true, false, false, kSwMultiVolume, "SETUP.EXE", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\IN\\KIT.ZIP SETUP.EXE *.DLL *.OVL -o -) -3 -+ -- C:\\TOOLS\\TK5TEMP\\",
        "", false}},
      {__LINE__, true, true, false, false, false, 0, "SETUP.EXE", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\ARJ E C:\\IN\\KIT.ZIP SETUP.EXE *.DLL *.OVL -jyo", "", true}},
      {__LINE__, true, true, false, true, false, kSwPassword, "SETUP.EXE", &pw,
       {Backend::kRunner, "C:\\TOOLS\\ARJ E C:\\IN\\KIT.ZIP  SETUP.EXE *.DLL *.OVL -gsesame -jyo", "", false}},
      // Viewing: the work directory is the engine's extraction directory; quiet by progress alone.
      // The engine gets the member as an exact spec: only that stored name, not its namesakes.
      {__LINE__, false, false, false, false, false, 0, "DOCS\\README.TXT", nullptr,
       {Backend::kUnzipEngine, "| C:\\IN\\KIT.ZIP | \"DOCS\\README.TXT\" | -o | C:\\TOOLS\\TK5TEMP\\|-q", "", false}},
      {__LINE__, false, false, false, true, false, kSwMultiVolume, "README.TXT", nullptr,
       {Backend::kUnzipEngine, "| C:\\IN\\KIT.ZIP | \"README.TXT\" | -o | C:\\TOOLS\\TK5TEMP\\", "", false}},
      {__LINE__, false, false, false, false, false, kSwExtractWithPassword, "README.TXT", &pw,
       {Backend::kRunner, "C:\\TOOLS\\pkunzip  -) -3 -+ -- C:\\IN\\KIT.ZIP README.TXT -o -ssesame C:\\TOOLS\\TK5TEMP\\",
        " -T", true}},
      {__LINE__, false, false, true, true, true, kSwUsePkzip, "README.TXT", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkunzip  C:\\IN\\KIT.ZIP README.TXT -o C:\\TOOLS\\TK5TEMP\\", " -T", false}},
      {__LINE__, false, true, false, false, false, 0, "README.TXT", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\ARJ E C:\\IN\\KIT.ZIP README.TXT C:\\TOOLS\\TK5TEMP\\ -jyo -p", " -T", true}},
      {__LINE__, false, true, false, false, false, kSwExtractWithPassword, "README.TXT", &pw,
       {Backend::kRunner, "C:\\TOOLS\\ARJ E C:\\IN\\KIT.ZIP README.TXT -gsesame C:\\TOOLS\\TK5TEMP\\ -jyo -p", " -T",
        true}},
      // Names that would read as an option, a list or two arguments stay one name.
      {__LINE__, false, false, false, true, false, 0, "-o", nullptr,
       {Backend::kUnzipEngine, "| C:\\IN\\KIT.ZIP | \"-o\" | -o | C:\\TOOLS\\TK5TEMP\\", "", false}},
      {__LINE__, false, false, true, true, true, 0, "@my notes.txt", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkunzip  C:\\IN\\KIT.ZIP ?my?notes.txt -o C:\\TOOLS\\TK5TEMP\\", " -T", false}},
      {__LINE__, false, true, false, true, false, 0, "!list", nullptr,
       {Backend::kRunner, "C:\\TOOLS\\ARJ E C:\\IN\\KIT.ZIP ?list C:\\TOOLS\\TK5TEMP\\ -jyo -p", " -T", false}},
  };
  for (const Case& k : cases) {
    CommandContext c = Ctx(k.flags, k.view, k.old);
    BuiltCommand b = k.run ? (k.arj ? RunArjMember(c, "C:\\IN\\KIT.ZIP", k.member, k.password)
                                    : RunZipMember(c, "C:\\IN\\KIT.ZIP", k.member, k.outside, k.password))
                           : (k.arj ? ViewArjMember(c, "C:\\IN\\KIT.ZIP", k.member, k.password)
                                    : ViewZipMember(c, "C:\\IN\\KIT.ZIP", k.member, k.outside, k.password));
    Check(b, k.e, k.line);
  }
}

TEST(ViewRules, MemberNamesAndConditions) {
  EXPECT_EQ(MemberBaseName("DOCS\\README.TXT"), "README.TXT");
  EXPECT_EQ(MemberBaseName("a/b/c.txt"), "c.txt");
  EXPECT_TRUE(IsRunnableMember("BIN\\setup.exe"));
  EXPECT_TRUE(IsRunnableMember("TOOL.COM"));
  EXPECT_FALSE(IsRunnableMember("GO.BAT"));  // the archive window sends BAT and PIF here too
  EXPECT_FALSE(IsRunnableMember("APP.PIF"));
  EXPECT_FALSE(IsRunnableMember("EXE"));
  EXPECT_TRUE(ViewNeedsPassword(kSwExtractWithPassword, false));
  EXPECT_TRUE(ViewNeedsPassword(0, true));
  EXPECT_FALSE(ViewNeedsPassword(kSwPassword, false));
  EXPECT_TRUE(RunNeedsPassword(kSwPassword));
  EXPECT_FALSE(RunNeedsPassword(kSwExtractWithPassword));
}

TEST(ViewRules, FreshenAndUpdateCommands) {
  const std::string pw = "sesame";
  const ArchiveChange F = ArchiveChange::kFreshen, U = ArchiveChange::kUpdate;
  const ChangePath M = ChangePath::kManager, X = ChangePath::kExpress;
  const uint32_t all_group = kSwMaximumCompression | kSwNoCompression | kSwSlowMemCopy;
  struct Case {
    int line;
    ArchiveChange op;
    ChangePath path;
    bool engine, view, old;
    uint32_t flags;
    const std::string* password;
    Expect e;
  } cases[] = {
      // Express Freshen by the engine: an empty first token, " -f ", the archive, no file names.
      {__LINE__, F, X, true, false, false, kSwOverwriteExisting, nullptr,
       {Backend::kZipEngine, "| -f |C:\\DATA\\A.ZIP| -)| -=| -~| -3| -+| --| -bC:\\TOOLS\\TK5TEMP\\| -q", "", false}},
      // Without overwrite the engine keeps its status window though progress is off.
      {__LINE__, U, M, true, false, false, 0, nullptr,
       {Backend::kZipEngine, "| -u |C:\\DATA\\A.ZIP| -)| -=| -~| -3| -+| --| -bC:\\TOOLS\\TK5TEMP\\", "", false}},
      // The group's three orders (every bit that can show, DPMI and the like clear).
      {__LINE__, F, M, false, false, false, all_group, nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkzip -f C:\\DATA\\A.ZIP -ex -) -= -e0 -~ -3 -+ -- -( -bC:\\TOOLS\\TK5TEMP\\", "",
        true}},
      {__LINE__, U, M, false, false, false, all_group | kSwMultiVolume, nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkzip -u C:\\DATA\\A.ZIP -ex -e0 -) -= -& -~ -3 -+ -- -(", "", false}},
      {__LINE__, U, X, false, false, false, all_group | kSwMultiVolume, nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkzip -u C:\\DATA\\A.ZIP -ex -) -= -e0 -& -~ -3 -+ -- -(", "", false}},
      {__LINE__, F, X, false, false, false, all_group | kSwMultiVolume, nullptr,
       {Backend::kRunner, "C:\\TOOLS\\pkzip -f C:\\DATA\\A.ZIP -ex -) -= -e0 -~ -3 -+ -- -( -&", "", false}},
      // The tokens after the group; an old PKZIP gets none of the group; the password before -b.
      {__LINE__, U, M, false, true, true,
       kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwStoreRelativePaths | kSwKeepOrigArcDate | kSwStoreVolumeLabel |
           kSwPassword,
       &pw, {Backend::kRunner, "C:\\TOOLS\\pkzip -u C:\\DATA\\A.ZIP -w -rp -P -k -$ -ssesame -bC:\\TOOLS\\TK5TEMP\\", "",
             false}},
      // A password or several volumes never reach the engine, whatever the caller chose.
      {__LINE__, F, M, true, false, true, kSwSetToNewestDate | kSwZipDpmi | kSwZipCompatibility | kSwNetDetect |
                                              kSwUse32BitIns | kSwPassword,
       &pw, {Backend::kRunner, "C:\\TOOLS\\pkzip -f C:\\DATA\\A.ZIP -o -ssesame -bC:\\TOOLS\\TK5TEMP\\", "", true}},
      // The engine gets the 2.x-only tokens even when the outside PKZIP is old.
      {__LINE__, F, M, true, false, true, kSwFastestCompression | kSwZipDpmi | kSwZipCompatibility | kSwNetDetect |
                                              kSwUse32BitIns | kSwKeepOrigArcDate | kSwSetToNewestDate,
       nullptr, {Backend::kZipEngine, "| -f |C:\\DATA\\A.ZIP| -es| -+| --| -bC:\\TOOLS\\TK5TEMP\\", "", false}},
  };
  for (const Case& k : cases)
    Check(ChangeZipArchive(Ctx(k.flags, k.view, k.old), k.op, k.path, "C:\\DATA\\A.ZIP", k.engine, k.password), k.e,
          k.line);

  struct ArjCase {
    int line;
    ArchiveChange op;
    uint32_t flags;
    const std::string* password;
    const char* text;
    bool background;
  } arj[] = {
      {__LINE__, U, 0, nullptr, "C:\\TOOLS\\ARJ U C:\\DATA\\A.ARJ -e -wC:\\TOOLS\\TK5TEMP\\", true},
      // Relative or full paths: no path token at all, never " -e1".
      {__LINE__, F, kSwStoreRelativePaths | kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwSetToNewestDate |
                        kSwMaximumCompression | kSwNoCompression | kSwKeepBackup | kSwMultiVolume,
       &pw, "C:\\TOOLS\\ARJ F C:\\DATA\\A.ARJ -a -r -s -m1 -jm -m4 -k -va -wC:\\TOOLS\\TK5TEMP\\ -gsesame", false},
      {__LINE__, U, kSwStoreFullPaths | kSwKeepOrigArcDate | kSwFasterCompression, nullptr,
       "C:\\TOOLS\\ARJ U C:\\DATA\\A.ARJ -s1 -m2 -wC:\\TOOLS\\TK5TEMP\\", true},
  };
  for (const ArjCase& k : arj) {
    BuiltCommand b = ChangeArjArchive(Ctx(k.flags), k.op, "C:\\DATA\\A.ARJ", k.password);
    Check(b, {Backend::kRunner, k.text, "", k.background}, k.line);
  }
}

TEST(ViewRules, FreshenAndUpdateBackEndAndPassword) {
  const ArchiveChange F = ArchiveChange::kFreshen, U = ArchiveChange::kUpdate;
  const ChangePath M = ChangePath::kManager, X = ChangePath::kExpress;
  EXPECT_TRUE(ChangeUsesEngine(0, false));
  EXPECT_FALSE(ChangeUsesEngine(kSwUsePkzip, false));
  EXPECT_FALSE(ChangeUsesEngine(kSwMultiVolume, false));
  EXPECT_FALSE(ChangeUsesEngine(kSwPassword, false));
  EXPECT_FALSE(ChangeUsesEngine(0, true));
  // Encrypted members ask in the Manager path (ARJ only for an update), never in Express.
  struct {
    ArchiveChange op;
    ChangePath path;
    bool arj;
    uint32_t flags;
    bool encrypted, asks;
  } cases[] = {
      {F, M, false, 0, true, true},  {U, M, false, 0, true, true},  {F, X, false, 0, true, false},
      {F, M, true, 0, true, false},  {U, M, true, 0, true, true},   {U, X, true, 0, true, false},
      {F, X, true, kSwPassword, false, true}, {U, M, false, 0, false, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(ChangeAsksPassword(cases[i].op, cases[i].path, cases[i].arj, cases[i].flags, cases[i].encrypted),
              cases[i].asks)
        << "case " << i;
}

}  // namespace
