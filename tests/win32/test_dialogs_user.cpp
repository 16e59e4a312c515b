// test_dialogs_user.cpp -- the Applications and Macros dialogs, the Associate dialog over the
// prefix's class root and WIN.INI, the list font, the File Manager extension's entry and the
// Program Manager calls reaching the shell, in the in-process manager answered by the pilot.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"

// Declared by hand, so the linker does not compare these parameter types with the definition. The
// calling convention and the short icon index have to be kept in step with it.
extern "C" int WINAPI ProgmanCreateGroup(const char* caption, const char* group_file);
extern "C" int WINAPI ProgmanAddItem(const char* command_line, const char* description, const char* icon_file,
                                     short icon_index);

namespace {

using namespace manager_test;

// A step left unused counts as a failure too, so a message box that never came up is noticed.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

HWND Dialog(const char* caption) { return FindWindowA("#32770", caption); }


// Fills a dialog's edits and presses a button.
std::function<void()> Enter(const char* caption, std::vector<std::pair<int, std::string>> texts, int press,
                            int check = 0) {
  // Everything is captured by value, because the action runs later, when the argument list is
  // gone. The window is looked up at that time too, since the dialog is not open yet when the
  // action is built.
  return [=] {
    HWND d = Dialog(caption);
    // Edits that are not named keep their text. An empty list with a button id is therefore just a
    // button press.
    for (const auto& t : texts) SetDlgItemTextA(d, t.first, t.second.c_str());
    // Zero means no box. A box can be checked this way but not cleared.
    if (check) CheckDlgButton(d, check, BST_CHECKED);
    SendMessageA(d, WM_COMMAND, press, 0);
  };
}
std::function<void()> Choose(const char* caption, int list, const char* text) {
  return [=] {
    HWND d = Dialog(caption);
    HWND l = GetDlgItem(d, list);
    // LB_SELECTSTRING takes the first entry that begins with the text, searching from the top
    // because of the -1. With two equal captions it lands on the upper one.
    SendMessageA(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    // Selecting by message does not notify the parent, so the test sends LBN_SELCHANGE itself.
    // Without it the dialog would not load the chosen entry into its edits.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(l));
  };
}
std::string Item(const char* caption, int id) {
  // The empty start value is what comes back if the dialog or the control is not there. Text is
  // cut at 299 characters.
  char buf[300] = "";
  GetDlgItemTextA(Dialog(caption), id, buf, sizeof buf);
  return buf;
}

std::vector<std::string> MenuTexts(HMENU menu, std::vector<UINT>* ids = nullptr) {
  std::vector<std::string> out;
  // Items are read by position, and the ids are collected in the same order, so the two lists
  // match index by index.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
    if (ids) ids->push_back(GetMenuItemID(menu, i));
  }
  return out;
}

std::string RegDefault(const std::string& path) {
  char buf[600] = "";
  LONG size = sizeof buf;
  // "(none)" means the key does not exist. A key without a default value gives an empty string,
  // and the Associate test relies on that difference.
  if (RegQueryValueA(HKEY_CLASSES_ROOT, path.c_str(), buf, &size) != ERROR_SUCCESS) return "(none)";
  return buf;
}
bool RegKeyExists(const std::string& path) {
  HKEY k;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}
void RegDeleteTree(const std::string& path) {
  HKEY k;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &k) != ERROR_SUCCESS) return;
  // A key that still has subkeys cannot be deleted with RegDeleteKey, so the children go first.
  // The index stays 0 because the next child moves up once the first is gone; counting upwards
  // would skip some.
  char name[260];
  while (RegEnumKeyA(k, 0, name, sizeof name) == ERROR_SUCCESS) RegDeleteTree(path + "\\" + name);
  RegCloseKey(k);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}
std::string WinIni(const char* section, const char* key) {
  char buf[300] = "";
  // GetProfileString reads WIN.INI, and "(none)" stands for a missing key, which an existing but
  // empty one would not give.
  GetProfileStringA(section, key, "(none)", buf, sizeof buf);
  return buf;
}

class UserDialogs : public ::testing::Test {
 protected:
  // One manager serves the whole group of tests, so its settings file, menus and active archive
  // window carry over from one test to the next. That is why tests remove the sections, keys and
  // associations they add.
  static void SetUpTestSuite() { manager_ = new Manager("user dialogs"); }
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }
  static Manager* manager_;
  HWND frame() const { return manager_->frame(); }
  // This hides the fixture library's function of the same name inside the class, hence the
  // qualified call.
  std::string Ini(const char* section, const char* key) const { return manager_test::Ini(manager_->ini(), section, key); }
};
Manager* UserDialogs::manager_ = nullptr;

const char kApps[] = "Application Setup";
const char kMacros[] = "Archive Macros";

TEST_F(UserDialogs, ApplicationsWriteAtOnceAndDoneRebuildsTheMenu) {
  // The two messages answer the adds with an empty caption and with an empty program. The
  // Applications dialog itself is worked by the actions.
  pilot::Pilot p({pilot::Leave(kApps), pilot::Press("Tamrik", "Please enter a menu description.", IDOK),
                  pilot::Press("Tamrik", "Please enter an program name", IDOK)});
  std::string run_min_after_add;
  // The adds fill App1 and App2 with "Viewer" and App3 with "Editor". The two refused adds take no
  // slot. Delete then works by caption and empties both Viewer slots, and Update rewrites App3 in
  // place.
  Driven({Enter(kApps, {{IDC_APP_CAPTION, "Viewer"}, {IDC_APP_PROGRAM, "C:\\v.exe"}, {IDC_APP_PARAMETERS, "-x"}},
                IDOK, IDC_APP_MINIMIZED),
          [&] { run_min_after_add = Ini("App Cmnd", "RunMin1"); },
          Enter(kApps, {{IDC_APP_CAPTION, "Viewer"}, {IDC_APP_PROGRAM, "C:\\w.exe"}}, IDOK),
          Enter(kApps, {{IDC_APP_CAPTION, "Editor"}, {IDC_APP_PROGRAM, "C:\\e.exe"}}, IDOK),
          Enter(kApps, {{IDC_APP_CAPTION, ""}, {IDC_APP_PROGRAM, "C:\\n.exe"}}, IDOK),
          Enter(kApps, {{IDC_APP_CAPTION, "Nothing"}, {IDC_APP_PROGRAM, ""}}, IDOK),
          Choose(kApps, IDC_APP_LIST, "Editor"),
          [] { EXPECT_EQ("C:\\e.exe", Item(kApps, IDC_APP_PROGRAM)); },
          Choose(kApps, IDC_APP_LIST, "Viewer"),
          [] { EXPECT_EQ("C:\\v.exe", Item(kApps, IDC_APP_PROGRAM)) << "the first slot with the caption"; },
          Enter(kApps, {}, IDC_APP_DELETE),
          Choose(kApps, IDC_APP_LIST, "Editor"),
          Enter(kApps, {{IDC_APP_CAPTION, "Editor 2"}, {IDC_APP_PROGRAM, "C:\\e2.exe"}, {IDC_APP_PARAMETERS, "/p"}},
                IDC_APP_UPDATE),
          Enter(kApps, {}, IDCANCEL)},
         [this] { ShowApplicationsDialog(frame(), 0, 0, 0); });
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("App1", run_min_after_add);
  // Both "Viewer" slots went; the others kept their numbers, and the typed edits stayed out.
  EXPECT_EQ("", Ini("Menu Text", "App1"));
  // Deleted slots stay in the file with empty values, while App4, which was never written, reads
  // "(none)".
  EXPECT_EQ("", Ini("App Name", "App2"));
  EXPECT_EQ("", Ini("App Cmnd", "RunMin1"));
  EXPECT_EQ("Editor 2", Ini("Menu Text", "App3"));
  EXPECT_EQ("C:\\e2.exe", Ini("App Name", "App3"));
  EXPECT_EQ("/p", Ini("App Cmnd", "App3"));
  EXPECT_EQ("(none)", Ini("Menu Text", "App4"));
  std::vector<UINT> ids;
  EXPECT_EQ(std::vector<std::string>{"Editor 2"}, MenuTexts(GetSubMenu(ManagerMenu, 7), &ids));
  // The command id follows the slot number, not the place in the menu: App3 is the only item left,
  // and its id is still CMD_FIRST_APP + 2.
  EXPECT_EQ(std::vector<UINT>{CMD_FIRST_APP + 2}, ids);
}

TEST_F(UserDialogs, TheSeventeenthApplicationAndThirtySeventhMacroAreRefused) {
  // The slots are filled straight in the file, which both dialogs read when they open, so one more
  // add meets the limit without 16 or 36 adds by hand.
  for (int n = 1; n <= 16; ++n)
    WritePrivateProfileStringA("Menu Text", ("App" + std::to_string(n)).c_str(), ("A" + std::to_string(n)).c_str(),
                               manager_->ini().c_str());
  for (int n = 1; n <= 36; ++n)
    WritePrivateProfileStringA("Macro Desc", ("Macro" + std::to_string(n)).c_str(), ("M" + std::to_string(n)).c_str(),
                               manager_->ini().c_str());
  {
    pilot::Pilot p({pilot::Leave(kApps), pilot::Press("Tamrik", "You can only add 16 items to the Applications Menu", IDOK)});
    Driven({Enter(kApps, {{IDC_APP_CAPTION, "More"}, {IDC_APP_PROGRAM, "C:\\m.exe"}}, IDOK),
            [] { EXPECT_EQ("", Item(kApps, IDC_APP_CAPTION)) << "cleared after the message"; },
            Enter(kApps, {}, IDCANCEL)},
           [this] { ShowApplicationsDialog(frame(), 0, 0, 0); });
    EXPECT_PILOT_CLEAN(p);
  }
  {
    pilot::Pilot p({pilot::Leave(kMacros), pilot::Press("Tamrik", "You can only add 36 items to the Macros Menu", IDOK)});
    Driven({Enter(kMacros, {{IDC_MACRO_CAPTION, "More"}, {IDC_MACRO_PROGRAM, "ARJ.EXE"}}, IDC_MACRO_ADD),
            Enter(kMacros, {}, IDC_MACRO_DONE)},
           [this] { ShowMacrosDialog(frame(), 0, 0, 0); });
    EXPECT_PILOT_CLEAN(p);
  }
  // Leaving the dialogs rebuilt both menus from the file: 16 applications and 36 macros, without
  // the refused entry.
  EXPECT_EQ(16, GetMenuItemCount(GetSubMenu(ManagerMenu, 7)));
  EXPECT_EQ(36, GetMenuItemCount(GetSubMenu(ManagerMenu, 4)));
  // A null key removes the whole section. Later tests on the same manager would otherwise find the
  // lists full.
  WritePrivateProfileStringA("Menu Text", nullptr, nullptr, manager_->ini().c_str());
  WritePrivateProfileStringA("Macro Desc", nullptr, nullptr, manager_->ini().c_str());
}

TEST_F(UserDialogs, MacrosKeepTheirKeysAndNoMinimiseValue) {
  // Only slot 2 is filled beforehand, and it carries a RunMin2 value although the dialog never
  // writes one. Saving that entry must blank it.
  WritePrivateProfileStringA("Macro Command", "RunMin2", "by hand", manager_->ini().c_str());
  WritePrivateProfileStringA("Macro Desc", "Macro2", "Old", manager_->ini().c_str());
  WritePrivateProfileStringA("Archiver Name", "Macro2", "OLD.EXE", manager_->ini().c_str());
  pilot::Pilot p({pilot::Leave(kMacros), pilot::Press("Tamrik", "There are no items to delete", IDOK)});
  // The order matters: the existing entry is checked first, then one is added and the old one
  // renamed. After two deletes the list is empty, so the third brings the message. The last add
  // has to find slot 1 free again.
  Driven({[] { EXPECT_EQ("OLD.EXE", Item(kMacros, IDC_MACRO_PROGRAM)) << "the first entry is shown"; },
          Enter(kMacros, {{IDC_MACRO_CAPTION, "Zip all"}, {IDC_MACRO_PROGRAM, "PKZIP.EXE"}, {IDC_MACRO_COMMAND, "-a x *.*"}},
                IDC_MACRO_ADD),
          Choose(kMacros, IDC_MACRO_LIST, "Old"),
          Enter(kMacros, {{IDC_MACRO_CAPTION, "Older"}, {IDC_MACRO_PROGRAM, "OLDER.EXE"}}, IDC_MACRO_UPDATE),
          Choose(kMacros, IDC_MACRO_LIST, "Older"), Enter(kMacros, {}, IDC_MACRO_DELETE),
          Choose(kMacros, IDC_MACRO_LIST, "Zip all"), Enter(kMacros, {}, IDC_MACRO_DELETE),
          Enter(kMacros, {}, IDC_MACRO_DELETE),  // the list is empty now
          Enter(kMacros, {{IDC_MACRO_CAPTION, "Arj it"}, {IDC_MACRO_PROGRAM, "ARJ.EXE"}}, IDC_MACRO_ADD),
          Enter(kMacros, {}, IDC_MACRO_DONE)},
         [this] { ShowMacrosDialog(frame(), 0, 0, 0); });
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("Arj it", Ini("Macro Desc", "Macro1"));
  EXPECT_EQ("ARJ.EXE", Ini("Archiver Name", "Macro1"));
  // Empty and not "(none)": the key is written for a macro, but without a value.
  EXPECT_EQ("", Ini("Macro Command", "RunMin1"));
  EXPECT_EQ("", Ini("Macro Desc", "Macro2"));
  EXPECT_EQ("", Ini("Macro Command", "RunMin2")) << "saving the entry again clears a hand-made value";
  std::vector<UINT> ids;
  EXPECT_EQ(std::vector<std::string>{"Arj it"}, MenuTexts(GetSubMenu(ManagerMenu, 4), &ids));
  // Slot 1 maps to the first macro id, so the new entry took the lowest number and not the one
  // after the deleted slots.
  EXPECT_EQ(std::vector<UINT>{CMD_FIRST_MACRO}, ids);
  WritePrivateProfileStringA("Macro Desc", nullptr, nullptr, manager_->ini().c_str());
}

// The active window's directory list replaced by one holding these lines, the first selected.
class DirList {
 public:
  // The active window must have a slot, because the constructor uses it without a check; tests
  // that cannot be sure assert SlotOf first. The list needs LBS_EXTENDEDSEL, as LB_SETSEL works
  // only on lists with multiple selection.
  explicit DirList(const std::vector<std::string>& lines) : slot_(SlotOf(ActiveArchiveWindow)) {
    list_ = CreateWindowA("LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL | LBS_HASSTRINGS, 0, 0, 10, 10, ActiveArchiveWindow,
                          nullptr, nullptr, nullptr);
    for (const std::string& l : lines) SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
    if (!lines.empty()) SendMessageA(list_, LB_SETSEL, TRUE, 0);
    // The real list is remembered, not destroyed, so the window gets it back afterwards.
    keep_ = slot_->DirectoryList;
    slot_->DirectoryList = list_;
  }
  ~DirList() {
    slot_->DirectoryList = keep_;
    DestroyWindow(list_);
  }

 private:
  ArchiveWindowSlot* slot_;
  HWND keep_, list_;
};

const char kAssoc[] = "Associate";

TEST_F(UserDialogs, AssociateCreatesAClassAndNoneRemovesOnlyTheAssociation) {
  ASSERT_TRUE(SlotOf(ActiveArchiveWindow));
  const std::string ext = "tkq9", cls = "tk_viewer_9.exe";
  // Leftovers of an earlier broken run are removed first. RegDeleteTree simply returns when the
  // key is missing, and the null value below deletes the WIN.INI entry.
  RegDeleteTree("." + ext);
  RegDeleteTree(cls);
  WriteProfileStringA("Extensions", ext.c_str(), nullptr);

  // The fields of a line are separated by tabs: long name, short name, then a number. From
  // "notes.tkq9" the dialog has to propose the extension "tkq9".
  DirList l({"notes." + ext + "\tNOTES." + ext + "\t10"});
  // A browsed program whose path holds a blank: a class named after its file, quoted in its
  // open command, and the document quoted too.
  pilot::Step ok = pilot::Press(kAssoc, "", IDOK);
  std::string shown_ext;
  ok.before = [&shown_ext] {
    shown_ext = Item(kAssoc, IDC_ASSOC_EXTENSION);
    SetDlgItemTextA(Dialog(kAssoc), IDC_ASSOC_PROGRAM, "C:\\My Tools\\tk viewer 9.exe");
  };
  {
    pilot::Pilot p({ok});
    EXPECT_EQ(1, AssociateSelectedFile(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
  }
  EXPECT_EQ(ext, shown_ext);
  // The blanks of the file name become underscores in the class name: "tk viewer 9.exe" turns into
  // "tk_viewer_9.exe".
  EXPECT_EQ(cls, RegDefault("." + ext));
  EXPECT_EQ(cls, RegDefault(cls));
  EXPECT_EQ("\"C:\\My Tools\\tk viewer 9.exe\" \"%1\"", RegDefault(cls + "\\shell\\open\\command"));
  // The frame heard of the change and reloaded the table.
  EXPECT_EQ(2, FindAssociation(("x." + ext).c_str()));
  // The lookup above used the table as the dialog left it; this one uses a table freshly read.
  // Both must agree, or the reload after the change was incomplete.
  LoadAssociations();
  EXPECT_EQ(2, FindAssociation(("x." + ext).c_str())) << "after an explicit load";

  // The dialog now shows the class, and "(None)" takes away the association alone: the key's
  // other contents and the class stay.
  HKEY k;
  // The subkey gives the extension key something besides its association, so that deleting the
  // whole key would be noticed. The WIN.INI entry is added because "(None)" has to remove that one
  // as well.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, ("." + ext + "\\ShellNew").c_str(), &k));
  RegSetValueExA(k, "NullFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
  RegCloseKey(k);
  WriteProfileStringA("Extensions", ext.c_str(), ("C:\\x\\old.exe ^." + ext).c_str());
  pilot::Step none = pilot::Press(kAssoc, "", IDOK);
  std::string selected;
  // The selection is read before "(None)" is chosen, since it shows what the dialog found for the
  // extension by itself.
  none.before = [&selected] {
    HWND list = GetDlgItem(Dialog(kAssoc), IDC_ASSOC_LIST);
    LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    char text[600] = "";
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    selected = text;
    // Choose only builds the action; the last pair of brackets runs it at once.
    Choose(kAssoc, IDC_ASSOC_LIST, "(None)")();
  };
  {
    pilot::Pilot p({none});
    AssociateSelectedFile(frame(), 0, 0, 0);
    EXPECT_PILOT_CLEAN(p);
  }
  // A position of 0 means the entry starts with this text, the class name followed by its program
  // in brackets. What comes after it is left open.
  EXPECT_EQ(0u, selected.find(cls + " (\"C:\\My Tools\\tk viewer 9.exe\")")) << selected;
  EXPECT_TRUE(RegKeyExists("." + ext + "\\ShellNew"));
  // An empty string and not "(none)": the extension key is still there and has just lost its
  // default value.
  EXPECT_EQ("", RegDefault("." + ext)) << "no association left";
  EXPECT_EQ("(none)", WinIni("Extensions", ext.c_str()));
  EXPECT_TRUE(RegKeyExists(cls));
  EXPECT_EQ(0, FindAssociation(("x." + ext).c_str()));

  RegDeleteTree("." + ext);
  RegDeleteTree(cls);
}

TEST_F(UserDialogs, AssociateRefusals) {
  ASSERT_TRUE(SlotOf(ActiveArchiveWindow));
  {
    DirList l({"setup.exe\tSETUP.EXE\t10"});
    pilot::Pilot p({pilot::Leave(kAssoc), pilot::Press("Tamrik", "No Exe, Com, Pif, Or Batch", IDOK)});
    EXPECT_EQ(2, AssociateSelectedFile(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
  }
  {
    // A line in square brackets is a folder. It is refused with a message and a result of 0, not
    // the 2 that a program file gives.
    DirList l({"[folder]"});
    pilot::Pilot p({pilot::Press("Tamrik", "", IDOK)});
    EXPECT_EQ(0, AssociateSelectedFile(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
  }
  {
    // With an empty list nothing is selected, which must also end in a message.
    DirList l({});
    pilot::Pilot p({pilot::Press("Tamrik", "", IDOK)});
    AssociateSelectedFile(frame(), 0, 0, 0);
    EXPECT_PILOT_CLEAN(p);
  }
  {
    // An extension typed at OK is refused as the selected file's is: HKCR\.exe keeps its class.
    for (const char* key : {".exe", ".bat"})
      if (!RegKeyExists(key)) RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, key[1] == 'e' ? "exefile" : "batfile", 7);
    // The classes are read before the attempts. The loop above creates the keys if they are
    // missing, so there is a real value to lose.
    const std::string exe_class = RegDefault(".exe"), bat_class = RegDefault(".bat");
    DirList l({"notes.tkq8\tNOTES.TKQ8\t10"});
    // One is typed bare, the other as a file name in mixed case, so the refusal has to cut at the
    // dot and ignore case.
    for (const char* typed : {"exe", "x.BaT"}) {
      pilot::Step ok = pilot::Press(kAssoc, "", IDOK);
      ok.before = [typed] {
        SetDlgItemTextA(Dialog(kAssoc), IDC_ASSOC_EXTENSION, typed);
        // "(None)" is chosen on purpose: if the refusal failed, this OK would take the class away
        // from .exe or .bat, and the comparison below would show it.
        Choose(kAssoc, IDC_ASSOC_LIST, "(None)")();
      };
      pilot::Pilot p({ok, pilot::Press("Tamrik", "No Exe, Com, Pif, Or Batch", IDOK)});
      EXPECT_EQ(2, AssociateSelectedFile(frame(), 0, 0, 0)) << typed;
      EXPECT_PILOT_CLEAN(p);
    }
    EXPECT_EQ(exe_class, RegDefault(".exe"));
    EXPECT_EQ(bat_class, RegDefault(".bat"));
    EXPECT_EQ("exefile", exe_class);
  }
  {
    // Without a dot only "(None)" is offered.
    DirList l({"README\tREADME\t10"});
    pilot::Step s = pilot::Press(kAssoc, "", IDCANCEL);
    LRESULT count = -1;
    // The count starts at -1, so a step that never ran cannot pass for a list with one entry.
    s.before = [&count] { count = SendDlgItemMessageA(Dialog(kAssoc), IDC_ASSOC_LIST, LB_GETCOUNT, 0, 0); };
    pilot::Pilot p({s});
    EXPECT_EQ(2, AssociateSelectedFile(frame(), 0, 0, 0));
    EXPECT_EQ(1, count);
  }
}

TEST_F(UserDialogs, WinIniEntriesJoinTheTable) {
  // The part after the caret names the document by extension. The tkw8 entry lacks it and must not
  // become an association, hence 0 below. The lookup ignores case, as "a.TKW7" shows.
  WriteProfileStringA("Extensions", "tkw7", "C:\\Tools\\wv.exe ^.tkw7");
  WriteProfileStringA("Extensions", "tkw8", "C:\\Tools\\wv.exe");
  LoadAssociations();
  EXPECT_EQ(1, FindAssociation("a.TKW7"));
  EXPECT_EQ(0, FindAssociation("a.tkw8"));
  EXPECT_EQ(2, FindAssociation("a.zip")) << "the manager's own class";
  WriteProfileStringA("Extensions", "tkw7", nullptr);
  WriteProfileStringA("Extensions", "tkw8", nullptr);
  // Loading again after the keys are deleted takes them out of the table in memory too, where
  // later tests would still find them.
  LoadAssociations();
}

TEST_F(UserDialogs, ListFontOkWritesTheKeysAndCancelNothing) {
  std::string before = testutil::ReadFile(manager_->ini());
  {
    pilot::Pilot p({pilot::Press("Font", "", IDCANCEL)});
    EXPECT_EQ(0, ChooseListFont());
  }
  EXPECT_EQ(before, testutil::ReadFile(manager_->ini()));
  // The handle is kept to show that OK really made another font and did not just write the keys.
  HFONT old = ListFont;
  {
    pilot::Pilot p({pilot::Press("Font", "", IDOK)});
    EXPECT_EQ(1, ChooseListFont());
    EXPECT_PILOT_CLEAN(p);
  }
  EXPECT_NE(old, ListFont);
  EXPECT_EQ(std::string(ListLogFont.lfFaceName), Ini("Current Font", "font"));
  EXPECT_EQ(std::to_string(ListLogFont.lfHeight), Ini("Current Font", "PointSize"));
  // A negative height asks for a character height instead of a cell height. The PointSize key
  // holds this raw height, while the size in points is in DesiredPointSize.
  EXPECT_LT(ListLogFont.lfHeight, 0);
  // atoi gives 0 for "(none)", so a missing key falls outside the range and fails.
  int points = std::atoi(Ini("Current Font", "DesiredPointSize").c_str());
  EXPECT_TRUE(points >= 6 && points <= 10) << points;
  EXPECT_EQ("0", Ini("Current Font", "TextColor"));
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  // The open archive window must be using the new font already, not just windows opened later.
  EXPECT_EQ(reinterpret_cast<LRESULT>(ListFont), SendMessageA(slot->ArchiveList, WM_GETFONT, 0, 0));
}

TEST_F(UserDialogs, FileManagerEntryInstallsOnceAndRemoves) {
  // winfile.ini is not the manager's own file, so an entry that was there before the test is saved
  // and put back at the end.
  char keep[300] = "";
  GetPrivateProfileStringA("Addons", "Tamrik Extension", "", keep, sizeof keep, "winfile.ini");
  InstallFileManagerExtension();
  InstallFileManagerExtension();
  // The whole section is read because asking for the key by name would return one value even if
  // the second install had added a duplicate line.
  std::vector<char> section(4096, 0);
  GetPrivateProfileSectionA("Addons", section.data(), static_cast<DWORD>(section.size()), "winfile.ini");
  int entries = 0;
  // 17 is the length of "Tamrik Extension=", so the comparison covers the key with its equals
  // sign, and a longer key with the same start does not count.
  for (const char* q = section.data(); *q; q += lstrlenA(q) + 1)
    if (std::string(q).compare(0, 17, "Tamrik Extension=") == 0) ++entries;
  EXPECT_EQ(1, entries);
  char value[300] = "";
  GetPrivateProfileStringA("Addons", "Tamrik Extension", "", value, sizeof value, "winfile.ini");
  EXPECT_EQ(manager_->folder() + "\\TK53FM.DLL", std::string(value));
  RemoveFileManagerExtension();
  // The second removal finds no entry and must do no harm.
  RemoveFileManagerExtension();
  GetPrivateProfileStringA("Addons", "Tamrik Extension", "(none)", value, sizeof value, "winfile.ini");
  EXPECT_EQ("(none)", std::string(value));
  if (keep[0]) WritePrivateProfileStringA("Addons", "Tamrik Extension", keep, "winfile.ini");
}

// Each dialog's Help button opens its own topic.
TEST_F(UserDialogs, HelpTopicsOfAssociateAddItemAndCreateGroup) {
  HelpCatcher help;
  DirList l({"notes.tkq8\tNOTES.TKQ8\t10"});
  struct Case {
    const char* caption;
    std::function<LRESULT()> open;
    DWORD topic;
  } cases[] = {
      {kAssoc, [this] { return AssociateSelectedFile(frame(), 0, 0, 0); }, 7007},
      {"Add Item To A Group", [this] { return ShowAddItemDialog(frame(), 0, 0, 0); }, 7058},
      {"Create A New Group Window", [this] { return ShowCreateGroupDialog(frame(), 0, 0, 0); }, 7057},
  };
  for (const Case& c : cases) {
    // HelpCalls is shared by the three cases; without clearing it, the count of one would hold
    // only for the first.
    HelpCalls.clear();
    pilot::Step s = pilot::Press(c.caption, "", IDCANCEL);
    const char* caption = c.caption;
    // Help is pressed before the step's own Cancel. Had it closed the dialog, Cancel would have no
    // window left to go to.
    s.before = [caption] { SendMessageA(Dialog(caption), WM_COMMAND, IDC_DIALOG_HELP, 0); };
    pilot::Pilot p({s});
    EXPECT_EQ(2, c.open()) << c.caption;
    EXPECT_PILOT_CLEAN(p);
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(1u, HelpCalls.size()) << c.caption;
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), HelpCalls[0].command) << c.caption;
    EXPECT_EQ(c.topic, HelpCalls[0].data) << c.caption;
  }
}

// AddItem proposes the selected file's full path (the short name in short-name view) and hands
// it to TK5DINTL as command line and icon file; CreateGroup hands on caption and file.
TEST_F(UserDialogs, AddItemProposesTheSelectedFileAndCreateGroupPassesItsFields) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  std::string dir = testutil::ScratchDir("user dialogs progman");
  // From here on the calls that reach TK5DINTL are written to a journal in the scratch folder,
  // which is how the test sees the arguments. Clearing TK_JOURNAL at the end stops this for later
  // tests.
  testutil::UseJournal(dir);
  char keep[kPathField];
  lstrcpynA(keep, slot->CurrentDirectory, sizeof keep);
  // The slot's directory ends in a backslash, while path below adds its own to dir. A doubled or
  // missing one would show as a difference in the proposed text.
  lstrcpynA(slot->CurrentDirectory, (dir + "\\").c_str(), sizeof slot->CurrentDirectory);
  DirList l({"long tool.exe\tLONGTO~1.EXE\t10"});
  const int short_view = ShortNamesView;
  // View 0 must propose the long name, "...\long tool.exe", and view 1 the short one,
  // "...\LONGTO~1.EXE", from the same selected line.
  for (int view : {0, 1}) {
    ShortNamesView = view;
    const std::string path = dir + (view ? "\\LONGTO~1.EXE" : "\\long tool.exe");
    pilot::Step ok = pilot::Press("Add Item To A Group", "", IDOK);
    std::string proposed;
    ok.before = [&proposed] {
      proposed = Item("Add Item To A Group", IDC_ADDITEM_PROGRAM);
      SetDlgItemTextA(Dialog("Add Item To A Group"), IDC_ADDITEM_DESCRIPTION, "Tamrik Test Tool");
    };
    pilot::Pilot p({ok});
    EXPECT_EQ(1, ShowAddItemDialog(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
    EXPECT_EQ(path, proposed);
    // The path appears twice, as command line and as icon file, with the typed description between
    // them and icon index 0 at the end.
    EXPECT_NE(std::string::npos,
              testutil::Journal().find("TK5DINTL 103: \"" + path + "\" \"Tamrik Test Tool\" \"" + path + "\" 0"))
        << testutil::Journal();
  }
  // The view and the directory belong to the shared manager, so both go back to their old values
  // before the rest of the test.
  ShortNamesView = short_view;
  lstrcpynA(slot->CurrentDirectory, keep, sizeof slot->CurrentDirectory);
  {
    pilot::Pilot p({pilot::Press("Create A New Group Window", "", IDCANCEL)});
    EXPECT_EQ(2, ShowCreateGroupDialog(frame(), 0, 0, 0));
  }
  // This must stand before the successful creation below, which writes that very entry to the same
  // journal.
  EXPECT_EQ(std::string::npos, testutil::Journal().find("TK5DINTL 100")) << "Cancel creates nothing";
  Driven({Enter("Create A New Group Window", {{IDC_GROUP_CAPTION, "Tamrik Test Group 2"}, {IDC_GROUP_FILE, "TKTEST2.GRP"}},
                IDOK)},
         [this] { EXPECT_EQ(1, ShowCreateGroupDialog(frame(), 0, 0, 0)); });
  EXPECT_NE(std::string::npos, testutil::Journal().find("TK5DINTL 100: \"Tamrik Test Group 2\" \"TKTEST2.GRP\""))
      << testutil::Journal();
  char programs[MAX_PATH] = "";
  // The accepted group can leave a real folder in the user's Programs menu. The link is deleted
  // first, because RemoveDirectory refuses a folder that is not empty.
  if (SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE)) {
    std::string group = std::string(programs) + "\\Tamrik Test Group 2";
    DeleteFileA((group + "\\Tamrik Test Tool.lnk").c_str());
    RemoveDirectoryA(group.c_str());
  }
  SetEnvironmentVariableA("TK_JOURNAL", nullptr);
}

// No manager is needed here: the two functions are called directly, and the result is looked for
// on disk.
TEST(ProgramManager, GroupAndItemReachTheShell) {
  char programs[MAX_PATH] = "";
  // TRUE creates the Programs folder if it is missing, so a bare profile does not fail the test.
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, TRUE));
  std::string group = std::string(programs) + "\\Tamrik Test Group";
  // Traces of an earlier run are removed first; otherwise an old folder and link would satisfy the
  // checks below even if the calls did nothing.
  DeleteFileA((group + "\\Tamrik Test Item.lnk").c_str());
  RemoveDirectoryA(group.c_str());
  std::string target = testutil::ProgramFolder() + "\\TK5DINTL.DLL";
  EXPECT_EQ(1, ProgmanCreateGroup("Tamrik Test Group", ""));
  EXPECT_EQ(1, ProgmanAddItem(target.c_str(), "Tamrik Test Item", target.c_str(), 0));
  // The return value of 1 is not taken as proof: the group must exist as a folder, and the item as
  // a .lnk file named after its description.
  EXPECT_TRUE(testutil::Exists(group)) << group;
  EXPECT_TRUE(testutil::Exists(group + "\\Tamrik Test Item.lnk"));
  DeleteFileA((group + "\\Tamrik Test Item.lnk").c_str());
  RemoveDirectoryA(group.c_str());
}

}  // namespace
