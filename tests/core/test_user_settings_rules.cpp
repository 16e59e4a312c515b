// test_user_settings_rules.cpp -- applications and macros slots, the association table and the
// Associate dialog's texts, and the list font's keys read back by the start-up loader.
#include <gtest/gtest.h>

#include <map>

#include "manager/dialogs/core/user_settings_rules.h"

namespace {

using namespace mgr;

// An in-memory settings store lets the tests write keys with the code under test and read them
// back through the loaders, so both sides must agree on sections, names and value formats. Item
// slots and the list font make that round trip. The association tests need no store: they build a
// table from registry and WIN.INI rows, then look names up in it and check the dialog's text
// helpers.
class WrittenIni : public IniSource {
 public:
  // A later write to the same key replaces the earlier one. An empty value is stored too, so
  // reading it gives empty text, not the caller's default.
  void Apply(const std::vector<KeyValue>& keys) {
    for (const KeyValue& kv : keys) values_[Lower(kv.section + "/" + kv.key)] = kv.value;
  }
  // Section and key are compared without regard to case. The length limit cuts the default as well
  // as a stored value.
  std::string Get(const char* section, const char* key, const char* def, size_t max_chars) const override {
    auto it = values_.find(Lower(std::string(section) + "/" + key));
    return (it == values_.end() ? std::string(def) : it->second).substr(0, max_chars);
  }
  // Keyed by lower-case "section/key"; a test that reads it directly must spell the key that way.
  std::map<std::string, std::string> values_;
};

TEST(UserItems, WrittenSlotsReadBackAndMinimiseNamesItsOwnKey) {
  WrittenIni ini;
  UserItem editor{"Editor", "C:\\Tools\\ed.exe", "-n", true};
  ini.Apply(UserItemKeys(kApplicationItems, 2, editor));
  // Slots count from 0 but keys from 1, so slot 2 writes RunMin3, and a minimised item stores the
  // name of its own key, App3, as the value.
  EXPECT_EQ("App3", ini.values_["app cmnd/runmin3"]);
  std::vector<UserItem> items = LoadUserItems(kApplicationItems, ini);
  ASSERT_EQ(16u, items.size());
  EXPECT_EQ("Editor", items[2].caption);
  EXPECT_EQ("C:\\Tools\\ed.exe", items[2].program);
  EXPECT_EQ("-n", items[2].parameters);
  EXPECT_TRUE(items[2].minimised);

  // Macros have no box: RunMin is written empty whatever the item says.
  UserItem zip{"Zip all", "PKZIP.EXE", "-a", true};
  std::vector<KeyValue> keys = UserItemKeys(kMacroItems, 35, zip);
  ASSERT_EQ(4u, keys.size());
  EXPECT_EQ("Macro Desc", keys[0].section);
  EXPECT_EQ("Macro36", keys[0].key);
  EXPECT_EQ("Archiver Name", keys[1].section);
  EXPECT_EQ("Macro Command", keys[3].section);
  EXPECT_EQ("RunMin36", keys[3].key);
  EXPECT_EQ("", keys[3].value);
  // An empty item clears all four.
  for (const KeyValue& kv : UserItemKeys(kApplicationItems, 0, UserItem{})) EXPECT_EQ("", kv.value);
}

TEST(UserItems, FindAndMenuFollowTheFirstSlotWithTheCaption) {
  std::vector<UserItem> items(16);
  items[1].caption = "Viewer";
  items[4].caption = "Viewer";
  items[6].caption = "editor";
  EXPECT_EQ(1, FindUserItem(items, "Viewer", false));
  EXPECT_EQ(-1, FindUserItem(items, "EDITOR", false));  // Delete and Update compare exactly
  EXPECT_EQ(6, FindUserItem(items, "EDITOR", true));    // creation ignores case
  // Slots 0, 2, 3 and others have empty captions, yet an empty search must not match them.
  EXPECT_EQ(-1, FindUserItem(items, "", true));
  // Ids follow the slot, not the position in the menu: slot 1 gives 6001, slot 6 gives 6006, and
  // macros start from 6100. The second "Viewer" also resolves to slot 1, and "gone" matches no
  // slot, so it is dropped.
  std::vector<MenuItemText> menu = UserMenu(kApplicationItems, items, {"Viewer", "Viewer", "editor", "gone"});
  ASSERT_EQ(3u, menu.size());
  EXPECT_EQ(6001, menu[0].id);
  EXPECT_EQ(6001, menu[1].id);
  EXPECT_EQ(6006, menu[2].id);
  EXPECT_EQ(6101, UserMenu(kMacroItems, items, {"Viewer"})[0].id);

  EXPECT_EQ(UserItemCheck::kNoCaption, CheckUserItem({"", "x.exe", "", false}));
  EXPECT_EQ(UserItemCheck::kNoProgram, CheckUserItem({"X", "", "", false}));
  EXPECT_EQ(UserItemCheck::kOk, CheckUserItem({"X", "x.exe", "", false}));
}

TEST(Associations, TableFromRegistryThenWinIni) {
  std::vector<RegistryExtension> reg = {
      {".txt", "txtfile", "Text Document", true},
      {".doc", "", "", true},                // no class
      {".bmp", "Paint.Picture", "", false},  // no open command
      {".abcdefghij", "long", "", true},     // longer than an extension can be typed
      {".abcdefghi", "nine", "Nine", true},
      {".wri", "wrifile", "", true},
  };
  std::vector<WinIniExtension> ini = {
      {"pcx", "pbrush.exe ^.pcx"},
      {"TXT", "notepad.exe ^.txt"},  // already there, with a command: left alone
      {"cfg", "notepad.exe"},        // no '^'
      {"lst", "C:\\My Tools\\view.exe  ^.lst"},
  };
  std::vector<AssociationEntry> t = BuildAssociationTable(reg, ini);
  // Three registry rows survive (txt, abcdefghi, wri), followed by pcx and lst from WIN.INI.
  ASSERT_EQ(5u, t.size());
  EXPECT_EQ("txt", t[0].extension);
  EXPECT_EQ("Text Document", t[0].description);
  // For a registry row the command field holds the class name; for a WIN.INI row it holds the
  // program.
  EXPECT_EQ("txtfile", t[0].command);
  EXPECT_EQ(1, t[0].source);
  EXPECT_EQ("abcdefghi", t[1].extension);
  EXPECT_EQ("wri", t[2].extension);
  EXPECT_EQ("pcx", t[3].extension);
  EXPECT_EQ("pbrush.exe", t[3].command);
  EXPECT_EQ(0, t[3].source);
  // The command is cut at '^' and the blanks before it go, while the blank inside the path stays.
  EXPECT_EQ("C:\\My Tools\\view.exe", t[4].command);

  // 2 means found through a registry row, 1 through a WIN.INI row and 0 not found. Only the text
  // after the last dot of the file name counts, so the dot in the directory "dir.txt" gives
  // nothing.
  struct {
    const char* name;
    int want;
  } finds[] = {{"README.TXT", 2}, {"a.b.pcx", 1}, {"README", 0}, {"x.cfg", 0}, {"x.", 0},
               {"long.ABCDEFGHI", 2}, {"dir.txt\\file", 0}};
  for (const auto& f : finds) EXPECT_EQ(f.want, FindAssociation(t, f.name)) << f.name;
}

TEST(Associations, WhatTheDialogTypedIsWhatTheTableFinds) {
  // The longest extension the edit takes is kept whole, so it can be found again.
  std::string ext = AssociateExtension("abcdefghiXYZ");
  // Nine characters is the limit on both sides: the table above keeps a nine-letter extension and
  // drops a ten-letter one.
  EXPECT_EQ("abcdefghi", ext);
  std::vector<AssociationEntry> t =
      BuildAssociationTable({{"." + ext, "cls", "", true}}, {});
  EXPECT_EQ(2, FindAssociation(t, "file." + ext));
  EXPECT_EQ("txt", AssociateExtension("me.txt"));
  EXPECT_EQ("", AssociateExtension("name."));

  for (const char* p : {"exe", "Com", "PIF", "bat"}) EXPECT_TRUE(IsProgramExtension(p)) << p;
  EXPECT_FALSE(IsProgramExtension("exe2"));
  // No dot gives no value at all, so callers must test the result before dereferencing it.
  EXPECT_FALSE(ExtensionOf("README").has_value());
  EXPECT_EQ("gz", *ExtensionOf("a.tar.gz"));
}

TEST(Associations, ListLinesAndNewClasses) {
  std::string line = AssociateListLine("Text Document", "notepad.exe %1", "txtfile");
  // Six tabs separate the visible text from the class name, and both helpers below split the line
  // again. ListLineProgram returns the description without the program in parentheses.
  EXPECT_EQ("Text Document (notepad.exe)\t\t\t\t\t\ttxtfile", line);
  EXPECT_EQ("Text Document", ListLineProgram(line));
  EXPECT_EQ("txtfile", ListLineClass(line));
  // The quotes around %1 go with it, but those around the program path stay.
  EXPECT_EQ("X (\"C:\\a b\\v.exe\")\t\t\t\t\t\tv", AssociateListLine("X", "\"C:\\a b\\v.exe\" \"%1\"", "v"));
  EXPECT_EQ("X (prog)\t\t\t\t\t\tc", AssociateListLine("X", "prog", "c"));
  EXPECT_EQ("X ()\t\t\t\t\t\tc", AssociateListLine("X", "%1", "c"));

  EXPECT_EQ("\"C:\\My Tools\\view.exe\"", BrowsedProgramText("C:\\My Tools\\view.exe"));
  EXPECT_EQ("C:\\Tools\\view.exe", BrowsedProgramText("C:\\Tools\\view.exe"));
  EXPECT_EQ("\"C:\\My Tools\\view.exe\"", AssociateProgramText("C:\\My Tools\\view.exe"));
  EXPECT_EQ("\"C:\\My Tools\\view.exe\"", AssociateProgramText("\"C:\\My Tools\\view.exe\""));  // not twice
  // A blank alone does not bring quotes: this bare name stays as typed, while the full path above
  // is quoted.
  EXPECT_EQ("my view.exe", AssociateProgramText("my view.exe"));
  // The class name is the file name without directory or quotes, its blank turned into an
  // underscore.
  EXPECT_EQ("My_view.exe", ClassNameFor("\"C:\\My Tools\\My view.exe\""));
  EXPECT_EQ("notepad.exe", ClassNameFor("notepad.exe"));
  // The document stays one argument when its path holds a blank.
  EXPECT_EQ("\"C:\\My Tools\\view.exe\" \"%1\"", ClassOpenCommand("\"C:\\My Tools\\view.exe\""));
}

TEST(ListFont, KeysInOrderReadBackByTheLoader) {
  FontSettings f;
  f.face = "Courier New";
  f.height = -13;
  f.weight = 700;
  f.italic = 1;
  f.char_set = 0;
  f.pitch_and_family = 49;
  f.text_color = 0x00FF0080u;
  std::vector<KeyValue> keys = ListFontKeys(f, 10);
  const char* order[] = {"font", "PointSize", "DesiredPointSize", "Weight", "Italic", "Underline", "StrikeOut",
                         "CharSet", "OutPrecision", "ClipPrecision", "Quality", "PitchAndFamily", "TextColor"};
  ASSERT_EQ(13u, keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(order[i], keys[i].key);
    EXPECT_EQ("Current Font", keys[i].section);
  }
  // PointSize carries the font height, sign included; the point size passed as the second argument
  // goes to DesiredPointSize.
  EXPECT_EQ("-13", keys[1].value);
  EXPECT_EQ("10", keys[2].value);
  // The colour is written in decimal: 0x00FF0080 is 255 * 65536 + 128 = 16711808.
  EXPECT_EQ("16711808", keys[12].value);
  WrittenIni ini;
  ini.Apply(keys);
  FontSettings back = LoadListFont(ini, 640, 96);
  EXPECT_EQ("Courier New", back.face);
  EXPECT_EQ(-13, back.height);
  EXPECT_EQ(700, back.weight);
  EXPECT_EQ(1, back.italic);
  EXPECT_EQ(49, back.pitch_and_family);
  EXPECT_EQ(0x00FF0080u, back.text_color);
}

}  // namespace
