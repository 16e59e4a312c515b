// test_manager_settings.cpp -- the settings loader's rules: INI text in, words and fields out.
#include <gtest/gtest.h>

#include <map>

#include "manager/core/settings_rules.h"

namespace {

using mgr::IniSource;

// An INI file as a map of "section/key" to value; names compare without case as the
// profile calls do.
class FakeIni : public IniSource {
 public:
  // Keys are stored in lower case, so a name given twice in different case is one entry and the
  // later value stays.
  FakeIni(std::initializer_list<std::pair<const std::string, std::string>> v) {
    for (const auto& kv : v) values_[mgr::Lower(kv.first)] = kv.second;
  }
  // The default is used only when the key is absent; a key with an empty value returns empty. The
  // length limit cuts the default as well.
  std::string Get(const char* section, const char* key, const char* def, size_t max_chars) const override {
    auto it = values_.find(mgr::Lower(std::string(section) + "/" + key));
    std::string v = it == values_.end() ? def : it->second;
    return v.substr(0, max_chars);
  }

 private:
  std::map<std::string, std::string> values_;
};

FakeIni Ini(std::initializer_list<std::pair<const std::string, std::string>> v) { return FakeIni(v); }

// These bits are set while their key is absent, and "On" clears them, the reverse of the other
// switches. A row that names none of these keys expects all five.
constexpr uint32_t kInverse = mgr::kSwZipDpmi | mgr::kSwNetDetect | mgr::kSwUse32BitIns | mgr::kSwEmsUsage | mgr::kSwXmsUsage;

TEST(SwitchWord, Table) {
  struct Case {
    const char* label;
    FakeIni ini;
    // Maximum wins over no compression and faster over fastest, whatever the order of the keys.
    // Only the whole word "on", in any case, switches something on. Overwriting is set when its
    // key is absent.
    uint32_t want;  // bits 6 and 7 applied too
  } cases[] = {
      {"no section", Ini({}), mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse},
      {"maximum and no compression", Ini({{"switches/maximum_compression", "On"}, {"switches/no_compression", "On"}}),
       mgr::kSwMaximumCompression | mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse},
      {"faster before fastest", Ini({{"switches/fastest_compression", "on"}, {"switches/faster_compression", "ON"}}),
       mgr::kSwFasterCompression | mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse},
      {"Yes and 1 are off", Ini({{"switches/password", "Yes"}, {"switches/use_pkzip", "1"}, {"switches/overwrite_existing_files", "Off"}}),
       mgr::kSwStoreRelativePaths | kInverse},
      {"On with more letters is off", Ini({{"switches/password", "Onward"}}),
       mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse},
      {"inverse keys On clear their bits", Ini({{"switches/zip_DPMI", "On"}, {"switches/EMSUsage", "On"}, {"switches/use_pkzip", "On"}}),
       mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | mgr::kSwNetDetect | mgr::kSwUse32BitIns |
           mgr::kSwXmsUsage | mgr::kSwUsePkzip},
      {"store full", Ini({{"switches/store_pathnames", "full"}}), mgr::kSwOverwriteExisting | mgr::kSwStoreFullPaths | kInverse},
      {"store none", Ini({{"switches/store_pathnames", "None"}}), mgr::kSwOverwriteExisting | kInverse},
      {"store other", Ini({{"switches/store_pathnames", "Partial"}}),
       mgr::kSwOverwriteExisting | mgr::kSwStoreRelativePaths | kInverse},
  };
  for (const Case& c : cases) {
    uint32_t flags = mgr::LoadSwitchWord(c.ini);
    // The path bits come second, because this call changes the word that LoadSwitchWord has just
    // built; each row starts with a fresh word.
    mgr::ApplyStorePathnames(c.ini, &flags);
    EXPECT_EQ(c.want, flags) << c.label << std::hex << " want " << c.want << " got " << flags;
  }
  // Only the returned number matters in these three calls, so they can share one word. An absent
  // key gives the same answer as relative paths would, 410, not the one for "None".
  uint32_t flags = 0;
  EXPECT_EQ(409, mgr::ApplyStorePathnames(Ini({{"switches/store_pathnames", "Full"}}), &flags));
  EXPECT_EQ(411, mgr::ApplyStorePathnames(Ini({{"switches/store_pathnames", "NONE"}}), &flags));
  EXPECT_EQ(410, mgr::ApplyStorePathnames(Ini({}), &flags));
}

TEST(ConfirmWordAndViewFlags, Table) {
  // With no keys all six low bits are set. A confirmation stays on only for the whole word "true"
  // in any case, so "1" and "Truely" both clear their bit. Archive names are the opposite: off
  // until "on" is given, and read from the switches section.
  EXPECT_EQ(0x3f, mgr::LoadConfirmWord(Ini({})));
  EXPECT_EQ(0x3f & ~mgr::kConfirmMove & ~mgr::kConfirmCopy,
            mgr::LoadConfirmWord(Ini({{"Confirmation/move", "False"}, {"Confirmation/copy", "1"}})));
  EXPECT_EQ(0x3f | mgr::kSaveArchiveNames, mgr::LoadConfirmWord(Ini({{"switches/SaveArchiveNames", "on"}, {"Confirmation/delete", "TRUE"}})));
  EXPECT_EQ(0x3f & ~mgr::kConfirmDelete, mgr::LoadConfirmWord(Ini({{"Confirmation/delete", "Truely"}})));

  mgr::ViewFlags v = mgr::LoadViewFlags(Ini({}));
  // Both bars show unless switched off, while progress is hidden unless switched on.
  EXPECT_TRUE(v.show_toolbar && v.show_drive_bar && !v.view_archive_progress);
  v = mgr::LoadViewFlags(Ini({{"switches/Toolbar", "Off"}, {"switches/ViewArchiveProgress", "On"}}));
  EXPECT_TRUE(!v.show_toolbar && v.show_drive_bar && v.view_archive_progress);
}

TEST(DirectoryFields, Rule) {
  // One closing backslash is cut even from a root, leaving "C:". Code that appends "\\" and a name
  // relies on this form, and an empty value takes the second argument instead.
  EXPECT_EQ("C:", mgr::DirectoryRule("C:\\", "D:\\TK"));
  EXPECT_EQ("D:\\TK", mgr::DirectoryRule("", "D:\\TK"));
  EXPECT_EQ("C:\\WORK", mgr::DirectoryRule("C:\\WORK", "D:\\TK"));
  EXPECT_EQ("C:\\WORK\\", mgr::DirectoryRule("C:\\WORK\\\\", "D:\\TK"));  // only one is cut
  // A value of 300 characters is cut to 259, which with its closing zero fills the 260 of
  // MAX_PATH.
  EXPECT_EQ(259u, mgr::DirectoryRule(std::string(300, 'x'), "D:").size());
  EXPECT_EQ("C:\\Program Files\\Tamrik", mgr::ProgramDirFrom("C:\\Program Files\\Tamrik\\TK53INTL.EXE", "C:\\WINDOWS"));
  // Without a backslash there is no folder to take, so the second argument is returned.
  EXPECT_EQ("C:\\WINDOWS", mgr::ProgramDirFrom("TK53INTL.EXE", "C:\\WINDOWS"));
}

TEST(Placement, CoordinatesAndStatus) {
  EXPECT_EQ(-50, mgr::CoordinateValue("-50").value_or(1));
  EXPECT_EQ(-100, mgr::CoordinateValue("-100").value_or(1));
  // Anything below -100 gives no value, with -100 itself the last one accepted. Text that is no
  // number still gives a value, 0; the fallback of 1 keeps the two apart.
  EXPECT_FALSE(mgr::CoordinateValue("-101"));
  EXPECT_FALSE(mgr::CoordinateValue("-900"));
  EXPECT_EQ(0, mgr::CoordinateValue("junk").value_or(1));
  EXPECT_EQ(640, mgr::CoordinateValue("640").value_or(1));
  EXPECT_EQ(mgr::WinStatus::kMaximized, mgr::ParseWinStatus("maximized"));
  EXPECT_EQ(mgr::WinStatus::kMinimized, mgr::ParseWinStatus("Minimized"));
  // "Zoomed" belongs to the saved windows' MinMax key. Here it's an unknown word and gives the
  // normal state.
  EXPECT_EQ(mgr::WinStatus::kNormal, mgr::ParseWinStatus("Zoomed"));
  struct Mode {
    const char* text;
    // "Manager" in any case starts the manager with or without an argument, and "Express" does so
    // only with one. Other text, an empty value or a trailing blank never does in these rows.
    bool argument, manager;
  } modes[] = {{"Manager", false, true}, {"MANAGER", true, true},  {"Express", true, true},
               {"express", false, false}, {"", false, false},     {"", true, false},
               {"Other", true, false},    {"Manager ", false, false}};
  for (const Mode& m : modes)
    EXPECT_EQ(m.manager, mgr::StartsInManagerMode(m.text, m.argument)) << "[" << m.text << "] " << m.argument;
}

TEST(SavedWindows, Sections) {
  // Each section tries one rule: window2 has a good archive but no directory, window4 a file of
  // the wrong type, and window3 the marker for an empty archive with only two coordinates.
  FakeIni ini = Ini({
      {"window1/Directory", "C:\\DATA"}, {"window1/Archive", "C:\\DATA\\OLD.ZIP.BAK"},
      {"window1/Coords", "10 20 300 200 100"}, {"window1/MinMax", "Zoomed"}, {"window1/ActiveWindow", "True"},
      {"window2/Directory", ""}, {"window2/Archive", "C:\\A.ZIP"},
      {"window3/Directory", "C:\\"}, {"window3/Archive", "{empty archive}"}, {"window3/Coords", "5 6"},
      {"window4/Directory", "C:\\"}, {"window4/Archive", "C:\\notes.txt"},
      {"window5/Directory", "C:\\"}, {"window5/Archive", "C:\\BACKUP.ARJ"}, {"window5/Coords", "1 2 3 4 130"},
      {"window5/MinMax", "Iconic"}, {"window5/DirMask", "*.TXT;*.DOC"},
  });
  auto w1 = mgr::ReadSavedWindow(ini, 1);
  ASSERT_TRUE(w1);
  // The kind is 2 although the name ends in .BAK, so ".ZIP" need not be the last extension.
  EXPECT_EQ(2, w1->kind);
  // The fifth number, 100, is raised to 125. That is also the value when it's missing, as in
  // window3, while the 130 of window5 is kept.
  EXPECT_EQ(125, w1->splitter);
  EXPECT_EQ(mgr::SavedWindow::Show::kZoomed, w1->show);
  EXPECT_TRUE(w1->active);
  EXPECT_EQ(300, w1->width);
  EXPECT_FALSE(mgr::ReadSavedWindow(ini, 2)) << "empty directory";
  auto w3 = mgr::ReadSavedWindow(ini, 3);
  ASSERT_TRUE(w3);
  EXPECT_EQ("", w3->archive);
  EXPECT_EQ(5, w3->x);
  EXPECT_EQ(6, w3->y);
  EXPECT_EQ(mgr::kUseDefault, w3->width) << "a missing number takes the system's default";
  EXPECT_EQ(mgr::kUseDefault, w3->height);
  EXPECT_EQ(125, w3->splitter);
  EXPECT_FALSE(mgr::ReadSavedWindow(ini, 4)) << "neither ZIP nor ARJ";
  auto w5 = mgr::ReadSavedWindow(ini, 5);
  ASSERT_TRUE(w5);
  EXPECT_EQ(3, w5->kind);
  EXPECT_EQ(130, w5->splitter);
  EXPECT_EQ(mgr::SavedWindow::Show::kIconic, w5->show);
  EXPECT_EQ("*.TXT;*.DOC", w5->dir_mask);
  EXPECT_FALSE(w5->active);
  // A section that isn't there reads as an empty directory and so gives no window, just as window2
  // does.
  EXPECT_FALSE(mgr::ReadSavedWindow(ini, 6));
  // The order is the one Coords is read in: x, y, width, height, splitter.
  EXPECT_EQ("-4 0 640 480 125", mgr::FormatCoords(-4, 0, 640, 480, 125));
}

TEST(Registry, OpenCommandQuotesAPathWithABlank) {
  // Quotes go round the program path only, and only if it holds a blank; otherwise the shell would
  // end the program name at that blank. The %1 stays outside.
  EXPECT_EQ("C:\\TAMRIK\\TK53INTL.EXE %1", mgr::OpenCommandFor("C:\\TAMRIK\\TK53INTL.EXE"));
  EXPECT_EQ("\"C:\\Program Files\\Tamrik\\TK53INTL.EXE\" %1", mgr::OpenCommandFor("C:\\Program Files\\Tamrik\\TK53INTL.EXE"));
}

TEST(Menus, ApplicationsAndMacrosSkipEmptyCaptions) {
  FakeIni ini = Ini({{"Menu Text/App1", "Editor"}, {"Menu Text/App3", "Viewer"}, {"Menu Text/App17", "Beyond"},
                     {"Macro Desc/Macro36", "Last"}});
  auto apps = mgr::ApplicationItems(ini);
  ASSERT_EQ(2u, apps.size());
  // An id follows the number in the key, not the place in the list: App3 is 6000 + 2 even though
  // App2 is missing. Macros count from 6100, so Macro36 is 6135. App17 lies past the end of the
  // applications and is ignored.
  EXPECT_EQ(6000, apps[0].id);
  EXPECT_EQ(6002, apps[1].id);
  EXPECT_EQ("Viewer", apps[1].text);
  auto macros = mgr::MacroItems(ini);
  ASSERT_EQ(1u, macros.size());
  EXPECT_EQ(6135, macros[0].id);
}

TEST(ListFont, DefaultsFollowTheScreen) {
  mgr::FontSettings f = mgr::LoadListFont(Ini({}), 800, 96);
  EXPECT_EQ("MS Sans Serif", f.face);
  EXPECT_EQ(400, f.weight);
  EXPECT_EQ(-10, f.height);
  // With no weight stored, the screen width decides: 400 at 800 wide, 700 at 1024.
  EXPECT_EQ(700, mgr::LoadListFont(Ini({}), 1024, 96).weight);
  f = mgr::LoadListFont(Ini({{"Current Font/DesiredPointSize", "12"}, {"Current Font/TextColor", "255"},
                             {"Current Font/Italic", "1"}, {"Current Font/font", std::string(40, 'F')}}),
                        640, 120);
  // Points become pixels through the screen's dots per inch: 12 * 120 / 72 = 20. The minus sign
  // tells Windows to match character height, not cell height.
  EXPECT_EQ(-20, f.height);
  EXPECT_EQ(255u, f.text_color);
  EXPECT_EQ(1, f.italic);
  // A face name is cut to 31 characters, leaving room for the closing zero in the 32 of a LOGFONT.
  EXPECT_EQ(31u, f.face.size());
  // PointSize, unlike DesiredPointSize, is already a height and is taken over without scaling.
  EXPECT_EQ(-13, mgr::LoadListFont(Ini({{"Current Font/PointSize", "-13"}}), 640, 96).height);
}

}  // namespace
