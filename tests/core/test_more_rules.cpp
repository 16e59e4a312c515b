// test_more_rules.cpp -- the commands of comments, repairs, ARJ joins, self-extractors and ARJ
// renames: engine texts and DOS lines from the switches, the background rule, and the name
// rules around them (upper-cased paths, line-feed list files, names a DOS line can carry).
#include <gtest/gtest.h>

#include <string>

#include "manager/core/settings_rules.h"
#include "manager/operations/core/more_rules.h"
#include "rules_context.h"

namespace {

using namespace mgr;

CommandContext Ctx(uint32_t flags, bool view = false, bool old = false) {
  return rules_test::Context("C:\\TK", flags, view, old);
}

// Bits that leave the DPMI, compatibility, network and 32-bit tokens out.
constexpr uint32_t kQuietGroup = kSwZipDpmi | kSwZipCompatibility | kSwNetDetect | kSwUse32BitIns;

TEST(MoreRules, ZipComments) {
  const std::string pw = "sesame";
  struct Case {
    uint32_t flags;
    bool members, engine, view, old;
    const std::string* password;
    const char* text;
  } cases[] = {
      // The archive's comment by the engine, quiet: every group token, the work directory.
      {kSwOverwriteExisting, false, true, false, false, nullptr,
       " -z |C:\\A\\X.ZIP| -)| -=| -~| -3| -+| --| -bC:\\TK\\TK5TEMP\\|-q"},
      // Members by the engine: the list behind " @", the quiet token with its blank.
      {kQuietGroup | kSwOverwriteExisting | kSwSlowMemCopy | kSwKeepOrigArcDate, true, true, false, false, nullptr,
       " -c |C:\\A\\X.ZIP| -+| --| -(| -k| -bC:\\TK\\TK5TEMP\\| @C:\\TK\\TK5TEMP\\tk5files| -q"},
      // Progress shown, or overwriting off, or several volumes: the engine shows its window.
      {kQuietGroup, false, true, false, false, nullptr, " -z |C:\\A\\X.ZIP| -+| --| -bC:\\TK\\TK5TEMP\\"},
      {kQuietGroup | kSwOverwriteExisting | kSwSetToNewestDate, false, true, true, false, nullptr,
       " -z |C:\\A\\X.ZIP| -+| --| -o| -bC:\\TK\\TK5TEMP\\"},
      // Both date switches on cancel out.
      {kQuietGroup | kSwKeepOrigArcDate | kSwSetToNewestDate, false, true, true, false, nullptr,
       " -z |C:\\A\\X.ZIP| -+| --| -bC:\\TK\\TK5TEMP\\"},
      // PKZIP with the password; the engine's tokens join without "|".
      {kSwPassword | kQuietGroup, false, false, false, false, &pw,
       "C:\\TK\\pkzip -z C:\\A\\X.ZIP -+ -- -ssesame -bC:\\TK\\TK5TEMP\\"},
      // An old PKZIP gets no group, but still the date and the work directory.
      {kSwUsePkzip | kSwKeepOrigArcDate | kSwSlowMemCopy, true, false, false, true, nullptr,
       "C:\\TK\\pkzip -c C:\\A\\X.ZIP -k -bC:\\TK\\TK5TEMP\\ @C:\\TK\\TK5TEMP\\tk5files"},
  };
  int i = 0;
  for (const Case& k : cases) {
    BuiltCommand b = CommentZip(Ctx(k.flags, k.view, k.old), "C:\\A\\X.ZIP", k.members, k.engine, k.password);
    EXPECT_EQ(b.text, k.text) << "case " << i;
    EXPECT_EQ(b.backend, k.engine ? Backend::kZipEngine : Backend::kRunner) << "case " << i;
    EXPECT_FALSE(b.background) << "case " << i;  // the user types the comment
    ++i;
  }
  EXPECT_FALSE(CommentUsesPkzip(kSwOverwriteExisting | kSwExtractWithPassword));
  for (uint32_t bit : {kSwUsePkzip, kSwMultiVolume, kSwPassword}) EXPECT_TRUE(CommentUsesPkzip(bit)) << bit;
}

TEST(MoreRules, ArjCommentsRenamesAndSelfExtractors) {
  const std::string pw = "sesame";
  const uint32_t all = kSwKeepOrigArcDate | kSwKeepBackup | kSwMultiVolume | kSwRecurseSubdirs;
  struct Case {
    BuiltCommand b;
    const char* text;
    bool background;
  } cases[] = {
      {CommentArj(Ctx(0), "C:\\A\\X.ARJ", false, nullptr), "C:\\TK\\ARJ C -z C:\\A\\X.ARJ -wC:\\TK\\TK5TEMP\\", false},
      {CommentArj(Ctx(all | kSwPassword), "C:\\A\\X.ARJ", true, &pw),
       "C:\\TK\\ARJ C -jz C:\\A\\X.ARJ -s1 -k -wC:\\TK\\TK5TEMP\\ -gsesame -p !C:\\TK\\TK5TEMP\\tk5files", false},
      {RenameArj(Ctx(kSwSetToNewestDate | kSwKeepBackup | kSwMultiVolume), "C:\\A\\X.ARJ", &pw),
       "C:\\TK\\ARJ N C:\\A\\X.ARJ -s -k -va -wC:\\TK\\TK5TEMP\\ -gsesame -p !C:\\TK\\TK5TEMP\\tk5files", false},
      {RenameArj(Ctx(0), "X.ARJ", nullptr), "C:\\TK\\ARJ N X.ARJ -wC:\\TK\\TK5TEMP\\ -p !C:\\TK\\TK5TEMP\\tk5files",
       false},
      // The ARJ self-extractor: F with "...", minimised unless progress or volumes are asked for.
      {ArjSelfExtractor(Ctx(all & ~kSwMultiVolume), "C:\\A\\X.ARJ", &pw),
       "C:\\TK\\ARJ F C:\\A\\X.ARJ ... -r -je -s1 -k -wC:\\TK\\TK5TEMP\\ -gsesame", true},
      {ArjSelfExtractor(Ctx(kSwMultiVolume), "NOTES.ARJ.BAK", nullptr),
       "C:\\TK\\ARJ F NOTES.ARJ.BAK ... -je -wC:\\TK\\TK5TEMP\\", false},
      {ArjSelfExtractor(Ctx(0, true), "X.ARJ", nullptr), "C:\\TK\\ARJ F X.ARJ ... -je -wC:\\TK\\TK5TEMP\\", false},
      // zip2exe never carries a password and always shows its window.
      {ZipSelfExtractor(Ctx(kSwPassword), "C:\\A\\X.ZIP"), "C:\\TK\\zip2exe C:\\A\\X.ZIP", false},
  };
  int i = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(k.b.text, k.text) << "case " << i;
    EXPECT_EQ(k.b.backend, Backend::kRunner) << "case " << i;
    EXPECT_EQ(k.b.background, k.background) << "case " << i;
    ++i;
  }
  EXPECT_EQ(UpperPath("c:\\in\\notes.arj.bak"), "C:\\IN\\NOTES.ARJ.BAK");
  EXPECT_TRUE(LooksLikeArj(UpperPath("notes.arj.bak")));
  EXPECT_FALSE(LooksLikeArj("X.ZIP"));
  EXPECT_TRUE(LooksLikeZip("C:\\A.ZIP.D\\X"));
  EXPECT_FALSE(LooksLikeZip("X.EXE"));
}

TEST(MoreRules, Repairs) {
  const std::string pw = "sesame";
  struct Case {
    BuiltCommand b;
    const char* text;
    bool background;
  } cases[] = {
      {RepairArj(Ctx(0), "X.ARJ", nullptr), "C:\\TK\\ARJ e X.ARJ -jr -wC:\\TK\\TK5TEMP\\", true},
      {RepairArj(Ctx(kSwSetToNewestDate | kSwMultiVolume | kSwExtractWithPassword, true), "X.ARJ", &pw),
       "C:\\TK\\ARJ e X.ARJ -jr -s -va -wC:\\TK\\TK5TEMP\\ -gsesame", false},
      // Manager mode: the name and its folder; Express mode: the picked path twice.
      {RepairZip(Ctx(0), "X.ZIP", "C:\\IN"), "C:\\TK\\pkzipfix X.ZIP C:\\IN", true},
      {RepairZip(Ctx(0, true), "C:\\IN\\X.ZIP", "C:\\IN\\X.ZIP"), "C:\\TK\\pkzipfix C:\\IN\\X.ZIP C:\\IN\\X.ZIP", false},
  };
  int i = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(k.b.text, k.text) << "case " << i;
    EXPECT_EQ(k.b.background, k.background) << "case " << i;
    ++i;
  }
  EXPECT_EQ(RepairBytesNeeded(10000), 20000u);
  EXPECT_EQ(RepairBytesNeeded(0xFFFFFFFFu), 0x1FFFFFFFEull);  // no 32-bit wrap
  EXPECT_EQ(RepairBytesNeeded(~0ull), ~0ull);
  EXPECT_EQ(FolderOf("C:\\IN\\X.ZIP"), "C:\\IN");
  EXPECT_EQ(FolderOf("C:\\X.ZIP"), "C:\\");
  EXPECT_EQ(FolderOf("X.ZIP"), "");
}

TEST(MoreRules, JoinsAndTheirNames) {
  const std::string pw = "sesame";
  BuiltCommand b = JoinArj(Ctx(0), "ALL.ARJ", nullptr);
  EXPECT_EQ(b.text, "C:\\TK\\ARJ J ALL.ARJ !C:\\TK\\TK5TEMP\\tk5files");
  EXPECT_TRUE(b.background);
  b = JoinArj(Ctx(kSwMultiVolume | kSwPassword), "ALL.ARJ", &pw);
  EXPECT_EQ(b.text, "C:\\TK\\ARJ J ALL.ARJ -va -gsesame !C:\\TK\\TK5TEMP\\tk5files");
  EXPECT_FALSE(b.background);
  EXPECT_EQ(ArjListText({"A.ARJ", "B.ARJ", "C.ARJ"}), "A.ARJ\nB.ARJ\nC.ARJ\n");
  struct {
    const char* name;
    bool fits;
  } names[] = {{"ALL.ARJ", true}, {"", false}, {"C:\\X\\ALL.ARJ", true}, {"ALL.ARJ -va", false},
               {"-jyo", false},   {"/x", false}, {"!LIST", false},     {"@x", false},
               {"A\"B", false},   {"A>B", false}, {"A|B", false},       {"A\tB", false}};
  for (const auto& n : names) EXPECT_EQ(NameFitsDosLine(n.name), n.fits) << n.name;
}

}  // namespace
