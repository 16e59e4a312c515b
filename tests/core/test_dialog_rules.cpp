// test_dialog_rules.cpp -- the settings dialogs' rules: switch words to controls and keys and
// back through the loader, Zip Options and confirmations, default directories, dates,
// comment lines, masks and new-archive names.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "manager/core/settings_rules.h"
#include "manager/dialogs/core/dialog_rules.h"

namespace {

// The keys a dialog wrote, read back as the profile calls read them (names without case).
class WrittenIni : public mgr::IniSource {
 public:
  // Names are folded to lower case here and in Get, so a key written as "zip_DPMI" is stored as
  // "switches/zip_dpmi" and found under either spelling. A second Apply adds to the store and
  // replaces the value of a key already there.
  void Apply(const std::vector<mgr::KeyValue>& keys) {
    for (const mgr::KeyValue& kv : keys) values_[mgr::Lower(kv.section + "/" + kv.key)] = kv.value;
  }
  // The default comes back when the key is absent; a key stored with an empty value gives the
  // empty string instead. The max_chars cut applies to the default as well as to a stored value.
  std::string Get(const char* section, const char* key, const char* def, size_t max_chars) const override {
    auto it = values_.find(mgr::Lower(std::string(section) + "/" + key));
    return (it == values_.end() ? std::string(def) : it->second).substr(0, max_chars);
  }
  std::map<std::string, std::string> values_;
};

// The dialog as the user leaves it: the controls set on creation, then clicks.
struct FakeDialog {
  // Ids of the checked controls. An id that is not here reads as unchecked, including one the
  // dialog does not have.
  std::set<int> checked;
  explicit FakeDialog(const std::vector<mgr::ControlState>& controls) {
    for (const auto& c : controls)
      if (c.checked) checked.insert(c.id);
  }
  // A radio click clears the others of its group.
  void Radio(int id, std::initializer_list<int> group) {
    for (int g : group) checked.erase(g);
    checked.insert(id);
  }
  void Toggle(int id) {
    // erase returns the number of ids removed, so 0 means the box was unchecked and now has to be
    // added.
    if (!checked.erase(id)) checked.insert(id);
  }
  // The returned function captures this and reads the live set, so the FakeDialog must outlive it,
  // and clicks made after this call are still seen.
  mgr::IsChecked Checked() const {
    return [this](int id) { return checked.count(id) != 0; };
  }
};

// Rebuilds the word as a fresh start would. The path bits are settled in a second step that edits
// the word already loaded, so the two calls cannot be swapped.
uint32_t Reload(const WrittenIni& ini) {
  uint32_t flags = mgr::LoadSwitchWord(ini);
  mgr::ApplyStorePathnames(ini, &flags);
  return flags;
}

// Bits whose key works the other way round: zip_DPMI=On clears kSwZipDpmi. They are part of the
// defaults, so an absent zip_DPMI key has to load as a set bit for the round trips below to match.
constexpr uint32_t kInverse = mgr::kSwZipDpmi | mgr::kSwNetDetect | mgr::kSwUse32BitIns | mgr::kSwEmsUsage | mgr::kSwXmsUsage;
constexpr uint32_t kDefaults = mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse;

TEST(SwitchDialogs, OkWritesWhatTheLoaderReadsBack) {
  // Each case: a starting word, then clicks in the dialog; what OK writes must load back as
  // the word OK computed, and the written keys must be exactly the dialog's own.
  struct Case {
    const char* label;
    int kind;
    uint32_t start;
    std::function<void(FakeDialog&)> clicks;
    // Passed apart from the checked set: 409 gives kSwStoreFullPaths, 410 gives
    // kSwStoreRelativePaths and 411 gives neither.
    int path_choice;
    uint32_t want;
  } cases[] = {
      {"defaults unchanged", mgr::kSwitchesZip, kDefaults, [](FakeDialog&) {}, 410,
       kDefaults | mgr::kSwMaximumCompression | mgr::kSwExtractByName},
      {"every ZIP box on", mgr::kSwitchesZip, kDefaults | mgr::kSwUsePkzip,
       [](FakeDialog& d) {
         // None of the eight bits behind these boxes is in the starting word, so each Toggle
         // checks its box, and the expected word gains eight bits from this line.
         for (int id : {937, 942, 944, 946, 950, 1035, 1036, 1039}) d.Toggle(id);
         d.Radio(941, {938, 939, 940, 941});
         // Choosing 948 takes the check off 947, which is why kSwOverwriteExisting is missing from
         // the expected word while kSwExtractOnlyNewer appears in it.
         d.Radio(948, {947, 948, 949});
         d.Radio(1044, {1040, 1041, 1042, 1043, 1044});
       },
       409,
       (kDefaults & ~(mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths)) | mgr::kSwUsePkzip | mgr::kSwPassword |
           mgr::kSwRecurseSubdirs | mgr::kSwKeepOrigArcDate | mgr::kSwMultiVolume | mgr::kSwRestoreSubdirs |
           mgr::kSwSetToNewestDate | mgr::kSwStoreVolumeLabel | mgr::kSwExtractWithPassword | mgr::kSwNoCompression |
           mgr::kSwExtractOnlyNewer | mgr::kSwExtractReverse | mgr::kSwStoreFullPaths},
      {"don't overwrite, no paths", mgr::kSwitchesZip, kDefaults, [](FakeDialog& d) { d.Radio(949, {947, 948, 949}); }, 411,
       (kDefaults & ~(mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths)) | mgr::kSwMaximumCompression |
           mgr::kSwExtractByName},
      {"ARJ extract volume label", mgr::kSwitchesArj, kDefaults,
       [](FakeDialog& d) {
         // 1045 is the box that only the ARJ dialog has. The level moves from 938, shown when no
         // level bit is set, to 939, which gives kSwFasterCompression.
         d.Toggle(1045);
         d.Radio(939, {938, 939, 940, 941});
       },
       410, kDefaults | mgr::kSwFasterCompression | mgr::kSwExtractVolumeLabel},
      {"backup and any-attribute bits are dropped", mgr::kSwitchesArj,
       kDefaults | mgr::kSwKeepBackup | mgr::kSwIncAnyFileAttrib | mgr::kSwFastestCompression, [](FakeDialog&) {}, 410,
       kDefaults | mgr::kSwFastestCompression},
  };
  for (const Case& c : cases) {
    // The controls come from the same starting word that SwitchDialogOk receives below. It needs
    // that word for bits without a control here: kSwUsePkzip in the second case has to survive
    // although nothing in this dialog shows it.
    FakeDialog d(mgr::SwitchControls(c.kind, c.start));
    c.clicks(d);
    mgr::SwitchWrite w = mgr::SwitchDialogOk(c.kind, d.Checked(), c.path_choice, c.start);
    EXPECT_EQ(c.want, w.flags) << c.label << std::hex << " want " << c.want << " got " << w.flags;
    WrittenIni ini;
    // Reload sees nothing but this store, so without the seeded key the second case would load
    // back without kSwUsePkzip and differ from the computed word.
    if (c.start & mgr::kSwUsePkzip) ini.Apply({{"switches", "use_pkzip", "On"}});  // DefaultZIP's key
    ini.Apply(w.keys);
    EXPECT_EQ(w.flags, Reload(ini)) << c.label << ": the keys load back as the word";
    // Being a set, it makes the totals below counts of distinct key names.
    std::set<std::string> keys;
    for (const auto& kv : w.keys) {
      EXPECT_EQ("switches", kv.section) << c.label;
      keys.insert(kv.key);
    }
    // ZipSwitches: 22 keys; ArjSwitches: 18 (no extraction order, with extract_volume_label).
    EXPECT_EQ(c.kind == mgr::kSwitchesZip ? 22u : 18u, keys.size()) << c.label;
    // Comparing two booleans checks both directions: the key must be present for its own kind and
    // absent for the other.
    EXPECT_EQ(c.kind == mgr::kSwitchesZip, keys.count("extract_by_name") == 1) << c.label;
    EXPECT_EQ(c.kind == mgr::kSwitchesArj, keys.count("extract_volume_label") == 1) << c.label;
    EXPECT_EQ(0u, keys.count("use_pkzip") + keys.count("zip_DPMI")) << c.label << ": not this dialog's keys";
  }
}

TEST(SwitchDialogs, ControlsFromTheWord) {
  // Built-in engines: the outside-only boxes are grey but still show their bits.
  uint32_t flags = kDefaults | mgr::kSwPassword | mgr::kSwExtractBySize | mgr::kSwExtractByDate | mgr::kSwFasterCompression |
                   mgr::kSwNoCompression;
  std::map<int, mgr::ControlState> zip;
  // Indexed by id so that single controls can be looked up. Absence has to be tested with count,
  // as below, because operator[] would insert an empty entry for an unknown id.
  for (const auto& c : mgr::SwitchControls(mgr::kSwitchesZip, flags)) zip[c.id] = c;
  EXPECT_TRUE(zip[937].checked);
  EXPECT_FALSE(zip[937].enabled) << "password grey with the built-in engines";
  EXPECT_TRUE(zip[942].enabled);
  EXPECT_TRUE(zip[941].checked) << "store wins over faster";
  EXPECT_FALSE(zip[939].checked);
  EXPECT_TRUE(zip[1043].checked) << "the highest order bit wins";
  EXPECT_FALSE(zip[1042].checked);
  EXPECT_TRUE(zip[947].checked);
  EXPECT_EQ(0u, zip.count(1045)) << "ZipSwitches has no extract-volume-label box";
  // The same word plus kSwUsePkzip: that one bit lifts the greying, including that of password box
  // 937.
  for (const auto& c : mgr::SwitchControls(mgr::kSwitchesZip, flags | mgr::kSwUsePkzip))
    EXPECT_TRUE(c.enabled) << c.id << " with the outside programs";
  std::map<int, mgr::ControlState> arj;
  for (const auto& c : mgr::SwitchControls(mgr::kSwitchesArj, mgr::kSwExtractOnlyNewer)) arj[c.id] = c;
  EXPECT_TRUE(arj[948].checked);
  EXPECT_TRUE(arj[938].checked) << "no level bit shows maximum";
  EXPECT_TRUE(arj[937].enabled) << "ArjSwitches greys nothing";
  EXPECT_EQ(0u, arj.count(1040));
}

TEST(ZipOptions, BoxesFromTheFileAndBitsInverted) {
  WrittenIni ini;
  // The odd values are deliberate inputs: a lower-case "on" must count as On, and "Maybe" must
  // count as checked for slow_mem_copy, whose box is cleared by Off alone.
  ini.Apply({{"switches", "zip_DPMI", "on"}, {"switches", "slow_mem_copy", "Maybe"}, {"switches", "EMSUsage", "Off"}});
  std::map<int, bool> boxes;
  for (const auto& c : mgr::ZipOptionsControls(ini)) boxes[c.id] = c.checked;
  EXPECT_TRUE(boxes[1038]) << "zip_DPMI On checks Disable DPMI";
  EXPECT_TRUE(boxes[1050]) << "slow_mem_copy is checked unless Off";
  EXPECT_FALSE(boxes[1048]);
  EXPECT_FALSE(boxes[1037]);

  FakeDialog d(mgr::ZipOptionsControls(ini));
  mgr::SwitchWrite w = mgr::ZipOptionsOk(d.Checked(), kDefaults);
  // The two checked boxes act in opposite directions: zip_DPMI On removes a bit from the word,
  // while slow_mem_copy On adds one.
  EXPECT_EQ((kDefaults & ~mgr::kSwZipDpmi) | mgr::kSwSlowMemCopy, w.flags);
  // A fresh store holding just the seven written keys, so the remaining bits of the word must come
  // from the loader's defaults.
  WrittenIni back;
  back.Apply(w.keys);
  EXPECT_EQ("On", back.Get("switches", "zip_DPMI", "", 9));
  EXPECT_EQ("On", back.Get("switches", "slow_mem_copy", "", 9));
  EXPECT_EQ("Off", back.Get("switches", "net_detect", "", 9));
  EXPECT_EQ(w.flags, Reload(back)) << "the next start gives the same bits";
  EXPECT_EQ(7u, w.keys.size());

  mgr::SwitchWrite pk = mgr::DefaultZipOk(true, kDefaults);
  EXPECT_EQ(kDefaults | mgr::kSwUsePkzip, pk.flags);
  ASSERT_EQ(1u, pk.keys.size());
  EXPECT_EQ("use_pkzip", pk.keys[0].key);
  EXPECT_EQ("On", pk.keys[0].value);
}

TEST(Confirmations, OkWritesTrueOrFalseInItsOrder) {
  uint16_t start = mgr::kConfirmCopy | mgr::kConfirmMove | mgr::kSaveArchiveNames;
  FakeDialog d(mgr::ConfirmControls(start));
  // 311 stands for File Copy and 310 for File Move. kSaveArchiveNames is set in the word too but
  // checks no box.
  EXPECT_EQ((std::set<int>{311, 310}), d.checked);
  d.Toggle(310);  // File Move off
  d.Toggle(420);  // Target directory on
  mgr::ConfirmWrite w = mgr::ConfirmDialogOk(d.Checked(), start);
  EXPECT_EQ(mgr::kConfirmCopy | mgr::kConfirmTargetDir | mgr::kSaveArchiveNames, w.flags) << "0x40 is not this dialog's";
  std::vector<std::string> order;
  for (const auto& kv : w.keys) order.push_back(kv.key + "=" + kv.value);
  // A vector comparison fixes the order of the keys as well as their values, which are True and
  // False here rather than the On and Off of the switch keys.
  EXPECT_EQ((std::vector<std::string>{"copy=True", "move=False", "delete=False", "del_dir=False", "drag_n_drop=False",
                                      "target_dir=True"}),
            order);
  WrittenIni ini;
  ini.Apply(w.keys);
  // No key is written for kSaveArchiveNames, so the loader cannot return it and it is masked out
  // before comparing.
  EXPECT_EQ(w.flags & ~mgr::kSaveArchiveNames, mgr::LoadConfirmWord(ini));
}

TEST(DefaultDirectories, OneBackslashCutButARootKept) {
  // One trailing backslash is cut, not all of them: two become one. A lone root keeps its
  // backslash, since "C:" without it means the drive's current directory.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Work\\", "C:\\Work"}, {"C:\\Work\\\\", "C:\\Work\\"}, {"C:\\", "C:\\"}, {"\\", "\\"},
      {"D:", "D:"},               {"C:\\Work", "C:\\Work"},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, mgr::DefaultDirValue(c.first)) << c.first;
}

TEST(Dates, OverwriteAndPropertiesFormats) {
  // This format subtracts 12 from the hour only after noon: 23:59 becomes 11:59p, noon stays 12,
  // and five past midnight stays 00:05a.
  EXPECT_EQ("07/04/1996      12:30p", mgr::OverwriteDateText(mgr::LocalTime{1996, 7, 4, 12, 30, 0}));
  EXPECT_EQ("01/02/2001      00:05a", mgr::OverwriteDateText(mgr::LocalTime{2001, 1, 2, 0, 5, 0}));
  EXPECT_EQ("12/31/1999      11:59p", mgr::OverwriteDateText(mgr::LocalTime{1999, 12, 31, 23, 59, 0}));
  EXPECT_EQ("00/00/00      00:00a", mgr::OverwriteDateText(std::nullopt)) << "a file that cannot be opened";
  EXPECT_EQ("7/4/1996  12:30:09PM", mgr::PropertiesDateText({1996, 7, 4, 12, 30, 9}));
  // Unlike the overwrite text, hour 0 is shown as 12 here. Month, day and hour have no leading
  // zero, but minutes and seconds keep two digits.
  EXPECT_EQ("1/2/2001  12:05:00AM", mgr::PropertiesDateText({2001, 1, 2, 0, 5, 0}));
  EXPECT_EQ("1/2/2001  1:05:00PM", mgr::PropertiesDateText({2001, 1, 2, 13, 5, 0}));
}

TEST(Comments, LineReferenceAndText) {
  auto ref = mgr::ParseCommentLine("> File Comment: 1234 56");
  // Must stop the test on failure, because the next lines dereference the result.
  ASSERT_TRUE(ref);
  EXPECT_EQ(1234, ref->offset);
  EXPECT_EQ(56, ref->length);
  EXPECT_FALSE(mgr::ParseCommentLine("> File Comment 1234 56")) << "no ':'";
  EXPECT_FALSE(mgr::ParseCommentLine("> Title: 1234")) << "one number";
  EXPECT_FALSE(mgr::ParseCommentLine("> Title: -5 10")) << "negative offset";
  EXPECT_FALSE(mgr::ParseCommentLine("> Title: 5 -10"));

  // The length of 10 is given because a plain literal would end at the first NUL. Both trailing
  // NULs are dropped and each bare line feed becomes CR LF.
  EXPECT_EQ("one\r\ntwo\r\n", mgr::CommentText(std::string("one\ntwo\n\0\0", 10), false));
  EXPECT_EQ("\r\nx\r\ny", mgr::CommentText("\nx\r\ny", false)) << "a leading line feed and a CRLF kept";
  EXPECT_EQ("the comment\r\n", mgr::CommentText(std::string("NAME.TXT\0the comment\n\0", 22), true))
      << "ARJ: the member name comes first";
  // For ARJ the text starts after the first NUL, so data without one yields an empty comment.
  EXPECT_EQ("", mgr::CommentText("no nul", true));
}

TEST(Masks, SplitSkipsBlanksAndEmptyParts) {
  using V = std::vector<std::string>;
  EXPECT_EQ((V{"*.arj", "*.zip"}), mgr::SplitMask("*.arj; *.zip"));
  EXPECT_EQ((V{"*.exe", "*.com"}), mgr::SplitMask("*.exe;*.com"));
  EXPECT_EQ((V{"*.exe"}), mgr::SplitMask("*.exe; "));
  EXPECT_EQ((V{"*.exe"}), mgr::SplitMask("*.exe;"));
  EXPECT_EQ((V{"*.*"}), mgr::SplitMask("  *.*"));
  EXPECT_EQ(V{}, mgr::SplitMask(""));
}

TEST(Masks, DirMaskBoxesBuildTheText) {
  mgr::MaskBoxes b;
  b.programs = true;
  // The field is changed before each call: MaskClick takes the clicked id and its new state, and
  // builds the text from boxes that already reflect the click.
  EXPECT_EQ("*.exe; *.com; *.bat; *.pif", *mgr::MaskClick(258, true, &b));
  b.zip = true;
  EXPECT_EQ("*.ZIP; *.exe; *.com; *.bat; *.pif", *mgr::MaskClick(260, true, &b)) << "the box checked comes first";
  b.archives = true;
  EXPECT_EQ("*.arj; *.zip; *.exe; *.com; *.bat; *.pif", *mgr::MaskClick(1051, true, &b));
  EXPECT_FALSE(b.zip) << "All Archives unchecks ZIP";
  b.programs = false;
  // Unchecking rebuilds the text from what is still checked, here All Archives alone.
  EXPECT_EQ("*.arj; *.zip", *mgr::MaskClick(258, false, &b));
  b.all = true;
  EXPECT_EQ("*.*", *mgr::MaskClick(257, true, &b));
  EXPECT_FALSE(b.archives || b.programs);
  b.all = false;
  EXPECT_FALSE(mgr::MaskClick(257, false, &b)) << "unchecking All Files changes nothing";
  mgr::MaskBoxes arj;
  arj.arj = true;
  EXPECT_EQ("*.ARJ", *mgr::MaskClick(259, true, &arj));
  arj.arj = false;
  // Clearing the last box gives a value holding an empty text, which differs from the missing
  // value that unchecking All Files returns above.
  EXPECT_EQ("", *mgr::MaskClick(259, false, &arj));
}

TEST(NewArchive, KindFromTheExtensionAndExtensionFromTheKind) {
  struct Case {
    const char* path;
    int radio;
    int kind;
    const char* full;
  } cases[] = {
      {"C:\\NEW", 2, 2, "C:\\NEW.Zip"},
      {"C:\\NEW", 3, 3, "C:\\NEW.Arj"},
      {"C:\\old.zip", 3, 2, "C:\\old.zip"},
      {"C:\\old.ARJ", 2, 3, "C:\\old.ARJ"},
      {"C:\\self.exe", 2, 2, "C:\\self.exe"},
      {"C:\\self.exe", 3, 3, "C:\\self.exe"},
      {"C:\\my.dir\\name", 3, 3, "C:\\my.dir\\name.Arj"},
      {"C:\\my.zip\\name", 3, 3, "C:\\my.zip\\name.Arj"},
  };
  for (const Case& c : cases) {
    // A .zip or .arj extension overrides the radio button; otherwise the button decides. The
    // resulting kind then picks the extension to append, and .exe is kept as it is. Only the last
    // path component counts, so "C:\\my.zip\\name" with button 3 becomes an ARJ archive.
    int kind = mgr::NewArchiveKind(c.path, c.radio);
    EXPECT_EQ(c.kind, kind) << c.path;
    EXPECT_EQ(c.full, mgr::WithArchiveExtension(c.path, kind)) << c.path;
  }
  // A bare drive gains a backslash to name its root, whereas other folders lose their trailing
  // one.
  EXPECT_EQ("C:\\", mgr::NewArchiveFolder("C:"));
  EXPECT_EQ("C:\\", mgr::NewArchiveFolder("C:\\"));
  EXPECT_EQ("C:\\a", mgr::NewArchiveFolder("C:\\a\\"));
  EXPECT_EQ("..", mgr::NewArchiveFolder("..\\"));
}

}  // namespace
