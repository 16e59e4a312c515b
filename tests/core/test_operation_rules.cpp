// test_operation_rules.cpp -- the archive operations' commands: engine texts and DOS lines for
// extract, test, delete and add, the quiet and background rules, the runner line and the
// names that go into the list file.
#include <gtest/gtest.h>

#include <string>

#include "manager/core/settings_rules.h"
#include "manager/operations/core/command_rules.h"
#include "manager/operations/core/engine_text.h"
#include "rules_context.h"

namespace {

using namespace mgr;

// The DPMI and 32-bit bits clear (so " -)" and " -3" appear), as in the worked examples.
CommandContext Ctx(uint32_t flags, const char* program = "C:\\TOOLS", bool view = false, bool old = false) {
  return rules_test::Context(program, flags, view, old);
}

TEST(OperationRules, ExtractCommands) {
  const std::string pw = "sesame";
  struct Case {
    uint32_t flags;
    bool outside, view, old;
    const std::string* password;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      // The worked example: engine, quiet.
      {kSwRestoreSubdirs | kSwOverwriteExisting, false, false, false, nullptr, Backend::kUnzipEngine,
       "C:\\DATA\\A.ZIP| -d| -o| -)| -3| -+| --|| @C:\\TOOLS\\TK5TEMP\\tk5files|-q", false},
      // Without overwrite the engine must show its window: it may have to ask.
      {kSwRestoreSubdirs, false, false, false, nullptr, Backend::kUnzipEngine,
       "C:\\DATA\\A.ZIP| -d| -)| -3| -+| --|| @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      // Progress shown: no quiet token.
      {kSwOverwriteExisting | kSwZipDpmi | kSwUse32BitIns, false, true, false, nullptr, Backend::kUnzipEngine,
       "C:\\DATA\\A.ZIP| -o| -+| --|| @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      // The sort token, reverse order and volume label; the engine gets the 2.x group even when old.
      {kSwExtractBySize | kSwExtractByDate | kSwExtractReverse | kSwExtractVolumeLabel, false, false, true,
       nullptr, Backend::kUnzipEngine,
       "C:\\DATA\\A.ZIP| -es| -er| -)| -3| -+| --| -$|| @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      // PKUNZIP with a password, in the background.
      {kSwOverwriteExisting | kSwExtractWithPassword, false, false, false, &pw, Backend::kRunner,
       "C:\\TOOLS\\pkunzip C:\\DATA\\A.ZIP -o -) -3 -+ -- -ssesame @C:\\TOOLS\\TK5TEMP\\tk5files", true},
      // An old PKUNZIP gets neither the group nor " -er".
      {kSwUsePkzip | kSwExtractReverse | kSwExtractByName, true, false, true, nullptr, Backend::kRunner,
       "C:\\TOOLS\\pkunzip C:\\DATA\\A.ZIP -en @C:\\TOOLS\\TK5TEMP\\tk5files", false},
      // Several volumes: no sort or reverse tokens, never in the background.
      {kSwMultiVolume | kSwOverwriteExisting | kSwExtractByName | kSwExtractReverse, true, false, false, nullptr,
       Backend::kRunner, "C:\\TOOLS\\pkunzip C:\\DATA\\A.ZIP -o -) -3 -+ -- @C:\\TOOLS\\TK5TEMP\\tk5files", false},
  };
  for (const Case& k : cases) {
    BuiltCommand b = ExtractZipMembers(Ctx(k.flags, "C:\\TOOLS", k.view, k.old), "C:\\DATA\\A.ZIP", k.outside,
                                       k.password);
    EXPECT_EQ(b.backend, k.backend) << k.text;
    EXPECT_EQ(b.text, k.text);
    EXPECT_EQ(b.background, k.background) << k.text;
  }
  // The ARJ example: two blanks after ARJ and before "!".
  BuiltCommand a = ExtractArjMembers(Ctx(kSwRestoreSubdirs | kSwOverwriteExisting), "C:\\DATA\\B.ARJ", nullptr);
  EXPECT_EQ(a.text, "C:\\TOOLS\\ARJ  X C:\\DATA\\B.ARJ -jyo -p  !C:\\TOOLS\\TK5TEMP\\tk5files");
  EXPECT_TRUE(a.background);
  a = ExtractArjMembers(Ctx(kSwExtractOnlyNewer | kSwExtractVolumeLabel | kSwMultiVolume), "B.ARJ", &pw);
  EXPECT_EQ(a.text, "C:\\TOOLS\\ARJ  E B.ARJ -f -$ -va -p -gsesame  !C:\\TOOLS\\TK5TEMP\\tk5files");
  EXPECT_FALSE(a.background);
  EXPECT_TRUE(ExtractNeedsPassword(kSwExtractWithPassword, true));
  EXPECT_FALSE(ExtractNeedsPassword(kSwExtractWithPassword, false));
  EXPECT_FALSE(ExtractNeedsPassword(0, true));
}

TEST(OperationRules, TestCommands) {
  const std::string pw = "pw";
  BuiltCommand b = TestZip(Ctx(0), "C:\\A.ZIP", false, false, nullptr);
  EXPECT_EQ(b.backend, Backend::kUnzipEngine);
  EXPECT_EQ(b.text, "-t |C:\\A.ZIP");
  b = TestZip(Ctx(kSwOverwriteExisting), "C:\\D\\B.ZIP", true, false, nullptr);
  EXPECT_EQ(b.text, "| -t |C:\\D\\B.ZIP|-q");
  b = TestZip(Ctx(kSwUsePkzip | kSwOverwriteExisting), "C:\\A.ZIP", false, true, nullptr);
  EXPECT_EQ(b.backend, Backend::kRunner);
  EXPECT_EQ(b.text, "C:\\TOOLS\\pkunzip -t C:\\A.ZIP -) -3 -+ --");
  EXPECT_FALSE(b.background);  // a test is always shown
  b = TestZip(Ctx(kSwExtractWithPassword, "C:\\TOOLS", false, true), "C:\\A.ZIP", true, false, &pw);
  EXPECT_EQ(b.text, "C:\\TOOLS\\pkunzip -t C:\\A.ZIP -spw");
  b = TestArj(Ctx(kSwMultiVolume | kSwRecurseSubdirs), "C:\\B.ARJ", &pw);
  EXPECT_EQ(b.text, "C:\\TOOLS\\ARJ T C:\\B.ARJ -va -wC:\\TOOLS\\TK5TEMP\\ -gpw");
  EXPECT_FALSE(b.background);
}

TEST(OperationRules, ExpressTestCommands) {
  const std::string pw = "pw";
  struct Case {
    uint32_t flags;
    bool zip, outside;
    const std::string* password;
    Backend backend;
    const char* text;
  } cases[] = {
      // The engine: "-t", "|", a blank, the path; never quiet enough to hide a test.
      {kSwOverwriteExisting, true, false, nullptr, Backend::kUnzipEngine, "-t| C:\\A B\\X.ZIP|-q"},
      {0, true, false, nullptr, Backend::kUnzipEngine, "-t| C:\\A B\\X.ZIP"},
      {kSwUsePkzip, true, true, nullptr, Backend::kRunner, "C:\\TOOLS\\pkunzip -t C:\\A B\\X.ZIP -) -3 -+ --"},
      {kSwPassword, true, false, &pw, Backend::kRunner, "C:\\TOOLS\\pkunzip -t C:\\A B\\X.ZIP -) -3 -+ -- -spw"},
      // ARJ: the add-style switches in their order, paths kept only for Full.
      {0, false, false, nullptr, Backend::kRunner, "C:\\TOOLS\\ARJ T C:\\A B\\X.ZIP -e -wC:\\TOOLS\\TK5TEMP\\"},
      {kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwKeepOrigArcDate | kSwMaximumCompression | kSwFasterCompression |
           kSwNoCompression | kSwKeepBackup | kSwMultiVolume | kSwPassword,
       false, false, &pw, Backend::kRunner,
       "C:\\TOOLS\\ARJ T C:\\A B\\X.ZIP -a -r -e -s1 -m1 -jm -m4 -k -va -wC:\\TOOLS\\TK5TEMP\\ -gpw"},
      {kSwStoreFullPaths | kSwFastestCompression, false, false, nullptr, Backend::kRunner,
       "C:\\TOOLS\\ARJ T C:\\A B\\X.ZIP -m3 -wC:\\TOOLS\\TK5TEMP\\"},
  };
  for (const Case& k : cases) {
    BuiltCommand b = k.zip ? ExpressTestZip(Ctx(k.flags), "C:\\A B\\X.ZIP", k.outside, k.password)
                           : ExpressTestArj(Ctx(k.flags), "C:\\A B\\X.ZIP", k.password);
    EXPECT_EQ(b.backend, k.backend) << k.text;
    EXPECT_EQ(b.text, k.text);
    EXPECT_FALSE(b.background) << k.text;
  }
}

TEST(OperationRules, DeleteCommands) {
  const std::string pw = "pw";
  BuiltCommand b = DeleteZipMembers(Ctx(kSwOverwriteExisting), "C:\\A.ZIP", false, nullptr);
  EXPECT_EQ(b.backend, Backend::kZipEngine);
  EXPECT_EQ(b.text, "-d| C:\\A.ZIP| @C:\\TOOLS\\TK5TEMP\\tk5files| -bC:\\TOOLS\\TK5TEMP\\ -q");
  // A program folder with blanks: the engine still gets the whole text.
  b = DeleteZipMembers(Ctx(0, "C:\\My Tools"), "C:\\A.ZIP", false, nullptr);
  EXPECT_EQ(b.text, "-d| C:\\A.ZIP| @C:\\My Tools\\TK5TEMP\\tk5files| -bC:\\My Tools\\TK5TEMP\\");
  b = DeleteZipMembers(Ctx(0), "C:\\A.ZIP", true, nullptr);
  EXPECT_EQ(b.text, "C:\\TOOLS\\pkzip -d C:\\A.ZIP @C:\\TOOLS\\TK5TEMP\\tk5files -bC:\\TOOLS\\TK5TEMP\\");
  EXPECT_TRUE(b.background);  // only the progress view decides
  b = DeleteZipMembers(Ctx(kSwMultiVolume, "C:\\TOOLS", false), "C:\\A.ZIP", false, &pw);
  EXPECT_EQ(b.backend, Backend::kRunner);
  EXPECT_EQ(b.text, "C:\\TOOLS\\pkzip -d C:\\A.ZIP @C:\\TOOLS\\TK5TEMP\\tk5files -spw -bC:\\TOOLS\\TK5TEMP\\");
  EXPECT_TRUE(b.background);
  b = DeleteArjMembers(Ctx(kSwKeepBackup, "C:\\TOOLS", true), "C:\\B.ARJ", &pw);
  EXPECT_EQ(b.text, "C:\\TOOLS\\ARJ D C:\\B.ARJ !C:\\TOOLS\\TK5TEMP\\tk5files -wC:\\TOOLS\\TK5TEMP\\ -p -gpw -k");
  EXPECT_FALSE(b.background);
  EXPECT_TRUE(DeleteNeedsPassword(0, true));
  EXPECT_TRUE(DeleteNeedsPassword(kSwPassword, false));
  EXPECT_FALSE(DeleteNeedsPassword(0, false));
}

TEST(OperationRules, AddCommands) {
  const std::string pw = "pw";
  // The worked example.
  uint32_t f = kSwMaximumCompression | kSwRecurseSubdirs | kSwStoreRelativePaths;
  BuiltCommand b = AddZipFiles(Ctx(f, "C:\\PROG"), "C:\\DATA\\A.ZIP", false, nullptr);
  EXPECT_EQ(b.backend, Backend::kZipEngine);
  EXPECT_EQ(b.text,
            "-a |C:\\DATA\\A.ZIP| -ex| -)| -=| -~| -3| -+| --| -rp| -P| -bC:\\PROG\\TK5TEMP\\| "
            "@C:\\PROG\\TK5TEMP\\tk5files| -q");
  // An old PKZIP loses tokens 1 to 11; several volumes: " -&", no " -b", shown.
  b = AddZipFiles(Ctx(kSwMultiVolume | kSwNoCompression | kSwIncAnyFileAttrib | kSwKeepOrigArcDate, "C:\\PROG",
                      false, true),
                  "A.ZIP", true, nullptr);
  EXPECT_EQ(b.text, "C:\\PROG\\pkzip -a A.ZIP -w -k @C:\\PROG\\TK5TEMP\\tk5files");
  EXPECT_FALSE(b.background);
  b = AddZipFiles(Ctx(kSwMultiVolume | kSwZipDpmi | kSwZipCompatibility | kSwNetDetect | kSwUse32BitIns |
                          kSwEmsUsage | kSwXmsUsage | kSwSetToNewestDate | kSwSlowMemCopy,
                      "C:\\PROG"),
                  "A.ZIP", true, nullptr);
  EXPECT_EQ(b.text, "C:\\PROG\\pkzip -a A.ZIP -& -( -o @C:\\PROG\\TK5TEMP\\tk5files");
  // The password switch sends the add to PKZIP with " -s".
  b = AddZipFiles(Ctx(kSwPassword | kSwZipDpmi | kSwZipCompatibility | kSwNetDetect | kSwUse32BitIns |
                          kSwEmsUsage | kSwXmsUsage,
                      "C:\\PROG", true),
                  "A.ZIP", false, &pw);
  EXPECT_EQ(b.backend, Backend::kRunner);
  EXPECT_EQ(b.text, "C:\\PROG\\pkzip -a A.ZIP -bC:\\PROG\\TK5TEMP\\ -spw @C:\\PROG\\TK5TEMP\\tk5files");
  EXPECT_FALSE(b.background);

  b = AddArjFiles(Ctx(kSwIncAnyFileAttrib | kSwRecurseSubdirs | kSwStoreRelativePaths | kSwKeepOrigArcDate |
                      kSwMaximumCompression | kSwNoCompression | kSwKeepBackup),
                  "C:\\B.ARJ", &pw);
  EXPECT_EQ(b.text,
            "C:\\TOOLS\\ARJ A C:\\B.ARJ -a -r -e1 -s1 -m1 -jm -m4 -k -wC:\\TOOLS\\TK5TEMP\\ -gpw "
            "!C:\\TOOLS\\TK5TEMP\\tk5files");
  EXPECT_TRUE(b.background);
  b = AddArjFiles(Ctx(kSwStoreFullPaths | kSwSetToNewestDate | kSwFastestCompression | kSwMultiVolume), "B.ARJ",
                  nullptr);
  EXPECT_EQ(b.text, "C:\\TOOLS\\ARJ A B.ARJ -s -m3 -va -wC:\\TOOLS\\TK5TEMP\\ !C:\\TOOLS\\TK5TEMP\\tk5files");
  EXPECT_FALSE(b.background);
  EXPECT_TRUE(ArjAddRunsFromRoot(kSwStoreFullPaths));
  b = AddArjFiles(Ctx(0), "B.ARJ", nullptr);
  EXPECT_EQ(b.text, "C:\\TOOLS\\ARJ A B.ARJ -e -wC:\\TOOLS\\TK5TEMP\\ !C:\\TOOLS\\TK5TEMP\\tk5files");
}

TEST(OperationRules, QuietRulesAndRunnerLine) {
  EXPECT_TRUE(QuietFor(QuietRule::kOverwriteAndSingleVolume, false, kSwOverwriteExisting));
  EXPECT_FALSE(QuietFor(QuietRule::kOverwriteAndSingleVolume, false, 0));
  EXPECT_FALSE(QuietFor(QuietRule::kOverwriteAndSingleVolume, true, kSwOverwriteExisting));
  EXPECT_FALSE(QuietFor(QuietRule::kSingleVolume, false, kSwMultiVolume));
  EXPECT_TRUE(QuietFor(QuietRule::kProgressOnly, false, kSwMultiVolume));
  EXPECT_FALSE(QuietFor(QuietRule::kNever, false, 0));
  EXPECT_EQ(RunnerLine("C:\\TOOLS\\TKKBDTRP.EXE", "C:\\TOOLS\\TK5TEMP", "", true),
            "C:\\TOOLS\\TKKBDTRP.EXE C:\\TOOLS\\TK5TEMP -B");
  EXPECT_EQ(RunnerLine("R", "W", " -T", true), "R W -T -B");
  EXPECT_EQ(RunnerLine("R", "W", " -V", false), "R W -V");
  EXPECT_TRUE(ZipUsesOutsideProgram(kSwUsePkzip));
  EXPECT_TRUE(ZipUsesOutsideProgram(kSwMultiVolume));
  EXPECT_FALSE(ZipUsesOutsideProgram(kSwPassword));
  // The runner's first wait: a second, but half of one for a drive scan.
  EXPECT_EQ(kRunnerFirstWaitMs, 1000u);
  EXPECT_EQ(kDriveScanFirstWaitMs, 500u);
}

TEST(OperationRules, PasswordsOnDosLines) {
  for (const char* ok : {"secret", "p@ss-w0rd!", "a*b?c", ""}) EXPECT_TRUE(PasswordFitsDosLine(ok)) << ok;
  // A blank would split it and make its tail a member pattern; the rest change the line.
  for (const char* bad : {"x *", "tab\tin", "say\"hi", "a>b", "a<b", "a|b", "\x01"})
    EXPECT_FALSE(PasswordFitsDosLine(bad)) << bad;
}

TEST(OperationRules, MemberNamesAndTheirForms) {
  // The stored name of a line is its long-name field, whatever the lists show.
  const struct {
    const char* line;
    bool with_folders, written;
    const char* name;
  } lines[] = {
      {"LONG NAME.TXT\tLONGNA~1.TXT\t12", false, true, "LONG NAME.TXT"},
      {"WHOLE", false, true, "WHOLE"},
      {"> File Comment: 100 5", true, false, ""},
      {"sub\\\tSUB\\\t0", false, false, ""},
      {"sub/\tSUB/\t0", true, true, "sub/"},
  };
  for (const auto& k : lines) {
    std::string n;
    EXPECT_EQ(LineMemberName(k.line, k.with_folders, &n), k.written) << k.line;
    if (k.written) EXPECT_EQ(n, k.name) << k.line;
  }
  // The engines get the whole name quoted; the DOS programs a pattern that cannot read as a
  // switch or a list, and on their command line one argument.
  const struct {
    NameReader reader;
    const char* stored;
    bool argument;
    const char* form;
  } forms[] = {
      {NameReader::kEngine, "@a,b*.lst", false, "\"@a,b*.lst\""},
      {NameReader::kDos, "sub/x.txt", false, "sub\\x.txt"},
      {NameReader::kDos, "-o", false, "?o"},
      {NameReader::kDos, "@evil.lst", false, "?evil.lst"},
      {NameReader::kDos, "!x.txt", false, "!x.txt"},
      {NameReader::kArjFullPaths, "!x.txt", true, "?x.txt"},
      {NameReader::kDos, "MY FILE.TXT", true, "MY?FILE.TXT"},
  };
  for (const auto& k : forms) EXPECT_EQ(MemberForm(k.reader, k.stored, k.argument), k.form) << k.stored;
}

TEST(OperationRules, ChosenMembersTakeNoOthers) {
  const std::vector<std::string> same = {"X.TXT", "SUB/X.TXT", "KEEP.TXT", "SUB/"};
  const std::vector<std::string> pair = {"X.TXT", "SUB\\X.TXT"};
  const struct {
    NameReader reader;
    std::vector<std::string> members, chosen, others, unnamed;
    bool every_file;
  } cases[] = {
      // The root X.TXT: exact for the engines and for ARJ with -p; PKZIP's pattern takes its
      // namesake in the folder too, and with only those two that would empty the archive.
      {NameReader::kEngine, same, {"X.TXT"}, {}, {}, false},
      {NameReader::kArjFullPaths, same, {"X.TXT"}, {}, {}, false},
      {NameReader::kDos, same, {"X.TXT"}, {"SUB/X.TXT"}, {}, false},
      {NameReader::kDos, same, {"SUB\\X.TXT"}, {}, {}, false},
      {NameReader::kEngine, pair, {"X.TXT"}, {}, {}, false},
      {NameReader::kDos, pair, {"X.TXT"}, {"SUB\\X.TXT"}, {}, true},
      {NameReader::kDos, pair, {"X.TXT", "SUB\\X.TXT"}, {}, {}, true},
      // A comma is part of the name; a leading "-" becomes "?", which takes more; letter case
      // is no difference to DOS.
      {NameReader::kDos, {"A,B.TXT", "A.TXT", "B.TXT"}, {"A,B.TXT"}, {}, {}, false},
      {NameReader::kDos, {"-o", "ao", "o", "b"}, {"-o"}, {"ao"}, {}, false},
      {NameReader::kDos, {"a.txt", "A.TXT", "b"}, {"a.txt"}, {"A.TXT"}, {}, false},
      {NameReader::kArjFullPaths, {"*.TXT", "A.TXT", "SUB\\B.TXT"}, {"*.TXT"}, {"A.TXT"}, {}, false},
      // Names no form can give: blanks a list line loses, a "|" the unzip engine splits at.
      {NameReader::kDos, {"NAME ", "NAME"}, {"NAME "}, {"NAME"}, {"NAME "}, false},
      {NameReader::kEngine, {"A|B", "C"}, {"A|B"}, {}, {"A|B"}, false},
  };
  for (const auto& k : cases) {
    MemberChoice c = ChooseMembers(k.reader, k.members, k.chosen);
    EXPECT_EQ(c.others, k.others) << k.chosen[0];
    EXPECT_EQ(c.unnamed, k.unnamed) << k.chosen[0];
    EXPECT_TRUE(c.absent.empty()) << k.chosen[0];
    EXPECT_EQ(c.TakesEveryFile(), k.every_file) << k.chosen[0];
    EXPECT_EQ(c.forms.size(), k.chosen.size()) << k.chosen[0];
  }
  // A name the archive does not hold (changed since it was listed, or listed otherwise than
  // stored) is told apart from one held under the other separator.
  MemberChoice gone = ChooseMembers(NameReader::kEngine, pair, {"SUB/X.TXT", "KEEP.TXT"});
  EXPECT_EQ(gone.absent, std::vector<std::string>{"KEEP.TXT"});
  EXPECT_FALSE(gone.Exact());
  EXPECT_EQ(ChooseMembers(NameReader::kDos, {"A\tB.TXT", "C"}, {"A B.TXT"}).absent, std::vector<std::string>{"A B.TXT"});
  // Folder entries reach only the engines.
  EXPECT_EQ(ChooseMembers(NameReader::kEngine, same, {"SUB/"}).forms.size(), 1u);
  EXPECT_TRUE(ChooseMembers(NameReader::kDos, same, {"SUB/"}).forms.empty());
}

TEST(OperationRules, ListFileNames) {
  EXPECT_EQ(ListFileText({"A", "B\\C"}), "A\r\nB\\C\r\n");
  EXPECT_EQ(ListFileText({}), "");

  std::string n;
  EXPECT_FALSE(SelectionListName("[-c-]", true, false, false, "C:\\", &n));
  EXPECT_FALSE(SelectionListName("[..]", true, false, false, "C:\\", &n));
  ASSERT_TRUE(SelectionListName("[FOO]", true, false, false, "C:\\", &n));
  EXPECT_EQ(n, "FOO\\*.*");
  ASSERT_TRUE(SelectionListName("A LONG.TXT\tALONG~1.TXT\t5", true, true, true, "C:\\D", &n));
  EXPECT_EQ(n, "C:\\D\\ALONG~1.TXT");
  // The archive list always gives long names.
  ASSERT_TRUE(SelectionListName("A LONG.TXT\tALONG~1.TXT\t5", false, true, false, "", &n));
  EXPECT_EQ(n, "A LONG.TXT");
}

TEST(OperationRules, TheUnzipEngineIsToldTheFolderItExtractsInto) {
  const std::string text = "C:\\DATA\\A.ZIP| -o|| @C:\\TOOLS\\TK5TEMP\\tk5files|-q";
  const std::string long_dir = "C:\\" + std::string(252, 'd');
  const struct {
    std::string text, folder, out;
  } cases[] = {
      {text, "C:\\OUT", text + "|C:\\OUT\\"},
      {text, "C:\\", text + "|C:\\"},
      {"-t| C:\\A.ZIP", "\\\\srv\\share\\out", "-t| C:\\A.ZIP|\\\\srv\\share\\out\\"},
      // No full path, no room in the engine's buffer, or a folder named already: unchanged.
      {text, "OUT", text},
      {text, "", text},
      {text, long_dir, text + "|" + long_dir + "\\"},
      {text, long_dir + "x", text},
      {"C:\\A.ZIP|C:\\MINE\\", "C:\\OUT", "C:\\A.ZIP|C:\\MINE\\"},
      // A member named with a trailing "\" (quoted, exact) is no folder.
      {"C:\\A.ZIP|\"DIR\\\"", "C:\\OUT", "C:\\A.ZIP|\"DIR\\\"|C:\\OUT\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, WithExtractionFolder(c.text, c.folder)) << c.folder;
}

}  // namespace
