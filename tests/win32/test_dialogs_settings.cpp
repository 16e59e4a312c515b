// test_dialogs_settings.cpp -- the settings dialogs in the in-process manager, answered by the
// pilot: what each shows from the settings, what OK and Cancel leave in "tk53intl.ini" and in
// the words, and the switch keys' round trip through a restart.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "manager/core/settings_rules.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// Both halves matter: problems() holds what went wrong while dialogs were answered, Unused() the
// steps that were never needed. Without the second, a dialog that failed to appear would go
// unnoticed. The report is printed on failure.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

// A section of a settings file as key=value pairs.
std::map<std::string, std::string> Section(const std::string& ini, const char* section) {
  std::vector<char> buf(32768, 0);
  // The call fills the buffer with "key=value" strings, each ended by a NUL, and one more NUL
  // after the last. A missing section leaves an empty first string, so the result is an empty map.
  GetPrivateProfileSectionA(section, buf.data(), static_cast<DWORD>(buf.size()), ini.c_str());
  std::map<std::string, std::string> out;
  for (const char* p = buf.data(); *p; p += lstrlenA(p) + 1) {
    std::string line = p;
    size_t eq = line.find('=');
    // Only the first '=' splits, so "a=b=c" gives "a" and "b=c". A line without '=' becomes a key
    // with an empty value, and of two equal keys the later one wins.
    out[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
  }
  return out;
}

// "#32770" is the system's window class for dialogs. The caption has to match the whole title, and
// null comes back when no such dialog is open.
HWND Dialog(const char* caption) { return FindWindowA("#32770", caption); }

// Clicks a button of the dialog with this caption (a check box toggles, a radio selects).
void Click(const char* caption, std::initializer_list<int> ids) {
  HWND d = Dialog(caption);
  for (int id : ids) SendDlgItemMessageA(d, id, BM_CLICK, 0, 0);
}

// The check state of every button of the dialog with this caption.
std::map<int, bool> Checks(const char* caption, std::initializer_list<int> ids) {
  HWND d = Dialog(caption);
  std::map<int, bool> out;
  // A third, indeterminate state would count as unchecked here.
  for (int id : ids) out[id] = IsDlgButtonChecked(d, id) == BST_CHECKED;
  return out;
}


const char kZip[] = "ZIP / UNZIP  Switches";
// The restart check reads this whole list, so a box that comes up checked by mistake is caught as
// well as one that comes up empty.
const std::initializer_list<int> kZipBoxes = {937, 938, 939, 940, 941, 942, 944, 946, 947, 948, 949, 950,
                                              1035, 1036, 1039, 1040, 1041, 1042, 1043, 1044};

TEST(SwitchDialogs, ZipOkWritesExactlyItsKeysAndARestartShowsThem) {
  std::string first_ini;
  uint32_t word = 0;
  {
    // The inner scope ends the first manager before the second one starts. Only first_ini and word
    // outlive it, so what the second manager shows can come from nothing but the file text.
    pilot::Pilot p;
    Manager m("zip switches", "[switches]\r\nuse_pkzip=On\r\nkeep_backup=On\r\nMode=Manager\r\n");
    std::string before = testutil::ReadFile(m.ini());
    // Change every switch: each box toggled, each radio group moved off its default, and
    // the nested PathStorage set to Full.
    pilot::Step paths;
    paths.caption = "Path Storage";
    paths.check = {IDC_PATH_FULL};
    paths.press = IDOK;
    // The switches dialog is worked by the actions given to Driven, so the pilot gets a Leave for
    // it. The nested Path Storage box has a full step, because the action that opens it is still
    // inside SendMessage while that box is up.
    p.Add(pilot::Leave(kZip));
    p.Add(paths);
    Driven({[] {
              // Eleven ids are clicked. Eleven switches are expected On below, apart from
              // use_pkzip, and the same eleven ids are expected checked after the restart.
              Click(kZip, {937, 942, 944, 946, 950, 1035, 1036, 1039, 940, 948, 1043});
              SendMessageA(Dialog(kZip), WM_COMMAND, IDC_SWITCH_PATHS, 0);
            },
            [] { SendMessageA(Dialog(kZip), WM_COMMAND, IDOK, 0); }},
           [&m] { m.Command(CMD_ZIP_SWITCHES); });
    EXPECT_PILOT_CLEAN(p);
    EXPECT_EQ(0, DialogCancelled);

    // The section is compared as a whole, so a key the dialog should not write fails the test just
    // as a missing or wrong one does. keep_backup starts On and must end Off.
    std::map<std::string, std::string> want = {
        {"use_pkzip", "On"}, {"Mode", "Manager"},  // not this dialog's: left alone
        {"password", "On"}, {"maximum_compression", "Off"}, {"faster_compression", "Off"},
        {"fastest_compression", "On"}, {"no_compression", "Off"}, {"recurse_subdirs", "On"},
        {"store_pathnames", "Full"}, {"keep_orig_arc_date", "On"}, {"keep_backup", "Off"},
        {"multi_volume_support", "On"}, {"overwrite_existing_files", "Off"}, {"extract_only_newer_files", "On"},
        {"restore_subdirs", "On"}, {"inc_any_file_attrib", "Off"}, {"set_to_newest_date", "On"},
        {"extract_by_name", "Off"}, {"extract_by_extender", "Off"}, {"extract_by_size", "Off"},
        {"extract_by_date", "On"}, {"extract_in_reverse_order", "Off"}, {"store_volume_label", "On"},
        {"extract_with_password", "On"},
    };
    std::map<std::string, std::string> got = Section(m.ini(), "switches");
    got.erase("Toolbar"), got.erase("Drivebar");  // the frame's own keys, if it wrote them
    EXPECT_EQ(want, got);
    EXPECT_NE(before, testutil::ReadFile(m.ini()));
    // OK has to change the flag word as well as the file. The word is kept to compare with the one
    // the next manager builds from that file.
    word = SwitchFlags;
    EXPECT_TRUE(word & mgr::kSwStoreFullPaths);
    EXPECT_FALSE(word & (mgr::kSwKeepBackup | mgr::kSwStoreRelativePaths | mgr::kSwOverwriteExisting));
    first_ini = testutil::ReadFile(m.ini());
  }

  // A new start from that file shows the same switches; Cancel leaves the file as it was.
  pilot::Pilot p;
  Manager m("zip switches again", first_ini);
  EXPECT_EQ(word, SwitchFlags) << std::hex << word << " " << SwitchFlags;
  std::map<int, bool> shown;
  pilot::Step look = pilot::Press(kZip, "", IDCANCEL);
  // The states are copied before the clicks; the other way round, the test would see its own
  // changes instead of what the dialog loaded.
  look.before = [&shown] {
    shown = Checks(kZip, kZipBoxes);
    Click(kZip, {937, 938, 949});  // changes that Cancel must drop
  };
  p.Add(look);
  m.Command(CMD_ZIP_SWITCHES);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ(1, DialogCancelled);
  // Start from all boxes off and switch on the expected ones, so the maps have the same keys and
  // can be compared in one step.
  std::map<int, bool> want;
  for (int id : kZipBoxes) want[id] = false;
  for (int id : {937, 940, 942, 944, 946, 948, 950, 1035, 1036, 1039, 1043}) want[id] = true;
  EXPECT_EQ(want, shown);
  EXPECT_EQ(first_ini, testutil::ReadFile(m.ini())) << "Cancel writes nothing";
  EXPECT_EQ(word, SwitchFlags);
}

// use_pkzip is not set here, unlike in the test above, and that greys 937 and 1040 while 942 stays
// usable. The stored password=On must still show as a check mark and survive OK, or a user of the
// built-in engines would lose the setting by opening the dialog.
TEST(SwitchDialogs, BuiltInEnginesGreyButKeepTheOutsideOnlyBoxes) {
  pilot::Pilot p;
  Manager m("zip grey", "[switches]\r\npassword=On\r\n");
  bool greyed = false, checked = false;
  pilot::Step look = pilot::Press(kZip, "", IDOK);
  // The window exists only while the command runs, so its state is copied into locals here and
  // judged after the dialog has closed.
  look.before = [&] {
    HWND d = Dialog(kZip);
    greyed = !IsWindowEnabled(GetDlgItem(d, 937)) && !IsWindowEnabled(GetDlgItem(d, 1040)) &&
             IsWindowEnabled(GetDlgItem(d, 942));
    checked = IsDlgButtonChecked(d, 937) == BST_CHECKED;
  };
  p.Add(look);
  m.Command(CMD_ZIP_SWITCHES);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_TRUE(greyed);
  EXPECT_TRUE(checked);
  EXPECT_EQ("On", Ini(m.ini(), "switches", "password")) << "OK keeps a greyed box's state";
}

TEST(SwitchDialogs, ArjOkWritesItsKeysAndPathStorageSurvivesACancel) {
  pilot::Pilot p;
  Manager m("arj switches");
  // PathStorage chosen inside a cancelled ArjSwitches stays chosen for the next OK.
  pilot::Step none;
  // This step answers the nested box with OK, while the second action cancels the ARJ dialog
  // around it.
  none.caption = "Path Storage";
  none.check = {IDC_PATH_NONE};
  none.press = IDOK;
  p.Add(pilot::Leave("ARJ Switches"));
  p.Add(none);
  Driven({[] { SendMessageA(Dialog("ARJ Switches"), WM_COMMAND, IDC_SWITCH_PATHS, 0); },
          [] { SendMessageA(Dialog("ARJ Switches"), WM_COMMAND, IDCANCEL, 0); }},
         [&m] { m.Command(CMD_ARJ_SWITCHES); });
  // "(none)" in lower case means the key is absent from the file. It is not the value "None",
  // which the second half expects once OK has written it.
  EXPECT_EQ("(none)", Ini(m.ini(), "switches", "store_pathnames"));
  EXPECT_EQ(IDC_PATH_NONE, PathStorageChoice);

  // Path Storage is not opened this time. The "None" written by this OK can therefore come only
  // from PathStorageChoice, which outlived the cancelled dialog.
  pilot::Step ok = pilot::Press("ARJ Switches", "", IDOK);
  ok.before = [] { Click("ARJ Switches", {1045, 949}); };
  p.Add(ok);
  m.Command(CMD_ARJ_SWITCHES);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("None", Ini(m.ini(), "switches", "store_pathnames"));
  EXPECT_EQ("On", Ini(m.ini(), "switches", "extract_volume_label"));
  EXPECT_EQ("Off", Ini(m.ini(), "switches", "overwrite_existing_files"));
  EXPECT_EQ("Off", Ini(m.ini(), "switches", "extract_only_newer_files"));
  EXPECT_EQ("(none)", Ini(m.ini(), "switches", "extract_by_name")) << "not an ARJ key";
  // No path storage is expressed by both bits being clear; there is no bit of its own for it.
  EXPECT_FALSE(SwitchFlags & (mgr::kSwStoreFullPaths | mgr::kSwStoreRelativePaths));
}

TEST(SwitchDialogs, ZipOptionsAndDefaultZip) {
  pilot::Pilot p;
  Manager m("zip options", "[switches]\r\nslow_mem_copy=Off\r\n");
  // GetMenuState returns -1 for an id that is not in the menu, and that value has the grey bit
  // set. This line alone would pass for a missing item, but the EXPECT_FALSE after the dialog
  // would then fail.
  EXPECT_TRUE(GetMenuState(ManagerMenu, CMD_ZIP_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);
  pilot::Step pk;
  pk.caption = "Select Default Zip/Unzip";
  pk.check = {IDC_DEFZIP_PKZIP};
  pk.press = IDOK;
  p.Add(pk);
  m.Command(CMD_DEFAULT_ZIP);
  EXPECT_EQ("On", Ini(m.ini(), "switches", "use_pkzip"));
  EXPECT_TRUE(SwitchFlags & mgr::kSwUsePkzip);
  EXPECT_FALSE(GetMenuState(ManagerMenu, CMD_ZIP_OPTIONS, MF_BYCOMMAND) & MF_GRAYED) << "enabled at once";
  // The choice has to reach the express menu too, not just the manager's own.
  EXPECT_FALSE(GetMenuState(ExpressMenu, CMD_EXPRESS_ZIP_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);

  pilot::Step opts;
  opts.caption = "DOS PKZIP Option Switches";
  opts.check = {IDC_OPT_NO_DPMI, IDC_OPT_COMPATIBILITY};
  opts.press = IDOK;
  p.Add(opts);
  m.Command(CMD_ZIP_OPTIONS);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("On", Ini(m.ini(), "switches", "zip_DPMI"));
  EXPECT_EQ("On", Ini(m.ini(), "switches", "zip_compatibility_mode"));
  EXPECT_EQ("Off", Ini(m.ini(), "switches", "XMSUsage"));
  EXPECT_EQ("Off", Ini(m.ini(), "switches", "slow_mem_copy"));
  // Key and bit run in opposite directions here: the checked box writes zip_DPMI=On and leaves
  // kSwZipDpmi clear. XMSUsage is turned round in the same way, Off in the file going with a set
  // bit below, while zip_compatibility_mode and its bit agree.
  EXPECT_FALSE(SwitchFlags & mgr::kSwZipDpmi) << "Disable DPMI checked clears the bit";
  EXPECT_TRUE(SwitchFlags & mgr::kSwXmsUsage);
  EXPECT_TRUE(SwitchFlags & mgr::kSwZipCompatibility);
}

TEST(SettingsDialogs, ConfirmationsOkAndCancel) {
  pilot::Pilot p;
  Manager m("confirmations", "[Confirmation]\r\ndelete=false\r\n");
  EXPECT_FALSE(ConfirmFlags & mgr::kConfirmDelete) << "lower-case false turns the delete confirmation off";
  std::map<int, bool> shown;
  pilot::Step ok = pilot::Press("Confirmations", "", IDOK);
  // The file names only delete, so 309 comes up unchecked and the other five come up checked by
  // default. Clicking 310 and 309 then turns the move confirmation off and the delete confirmation
  // on.
  ok.before = [&shown] {
    shown = Checks("Confirmations", {309, 310, 311, 312, 313, 420});
    Click("Confirmations", {310, 309});
  };
  p.Add(ok);
  m.Command(CMD_CONFIRMATION);
  EXPECT_EQ((std::map<int, bool>{{309, false}, {310, true}, {311, true}, {312, true}, {313, true}, {420, true}}), shown);
  EXPECT_EQ("False", Ini(m.ini(), "Confirmation", "move"));
  EXPECT_EQ("True", Ini(m.ini(), "Confirmation", "delete"));
  EXPECT_EQ("True", Ini(m.ini(), "Confirmation", "target_dir"));
  // An exact comparison, so the cleared move confirmation is checked by its bit being missing from
  // the sum.
  EXPECT_EQ(mgr::kConfirmCopy | mgr::kConfirmDelete | mgr::kConfirmDelDir | mgr::kConfirmDragDrop | mgr::kConfirmTargetDir,
            ConfirmFlags);

  std::string before = testutil::ReadFile(m.ini());
  pilot::Step cancel = pilot::Press("Confirmations", "", IDCANCEL);
  // Three boxes are toggled and dropped again; neither the file nor the copy bit may follow them.
  cancel.before = [] { Click("Confirmations", {311, 312, 313}); };
  p.Add(cancel);
  m.Command(CMD_CONFIRMATION);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ(before, testutil::ReadFile(m.ini()));
  EXPECT_TRUE(ConfirmFlags & mgr::kConfirmCopy);
}

// OK is pressed twice in one dialog. The first time the working directory is empty, which brings a
// message and leaves the dialog open; the second time it is filled in and the dialog closes with
// IDOK.
TEST(SettingsDialogs, DefaultsSaveFieldByFieldAndKeepARoot) {
  pilot::Pilot p;
  Manager m("defaults", "[Utilities]\r\nWinEnv=true\r\n");
  std::string dir = testutil::ScratchDir("defaults work");
  const char kCaption[] = "Tamrik Defaults";
  std::map<int, bool> shown;
  std::string target_after_first, source_after_first;
  std::vector<std::function<void()>> actions = {
      [&] {
        // The check marks are read before anything is changed: WinEnv=true in the file selects the
        // Windows virus scanner button and not the DOS one.
        shown = Checks(kCaption, {IDC_DEF_VIRUS_DOS, IDC_DEF_VIRUS_WINDOWS, IDC_DEF_SAVE_WINDOWS});
        HWND d = Dialog(kCaption);
        SetDlgItemTextA(d, IDC_DEF_TARGET, (dir + "\\").c_str());
        SetDlgItemTextA(d, IDC_DEF_SOURCE, "C:\\");
        SetDlgItemTextA(d, IDC_DEF_WORKING, "");
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // 3020; the dialog stays
      },
      [&] {
        // Read while the dialog is still open, this shows that the refused OK had already saved
        // the target and source. Reading after the second OK could not tell the two apart.
        target_after_first = Ini(m.ini(), "Defaults", "Target");
        source_after_first = Ini(m.ini(), "Defaults", "Source");
        HWND d = Dialog(kCaption);
        SetDlgItemTextA(d, IDC_DEF_WORKING, dir.c_str());
        SetDlgItemTextA(d, IDC_DEF_ARC, "arc.exe");
        SetDlgItemTextA(d, IDC_DEF_VIRUS, "NONE");
        // Choosing the DOS button is what turns WinEnv from true to False in the file.
        SendDlgItemMessageA(d, IDC_DEF_VIRUS_DOS, BM_CLICK, 0, 0);
        SendDlgItemMessageA(d, IDC_DEF_SAVE_WINDOWS, BM_CLICK, 0, 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
      },
  };
  p.Add(pilot::Leave(kCaption));
  // This answers the message box raised by the first OK. SendMessage in the first action does not
  // return until that box is closed, so the second action finds the dialog ready again.
  p.Add(pilot::Press("Tamrik", "Please enter a work directory.", IDOK));
  LRESULT r = 0;
  Driven(std::move(actions), [&] { r = ShowDefaultsDialog(m.frame(), 0, 0, 0); });
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ(IDOK, r);
  EXPECT_EQ((std::map<int, bool>{{IDC_DEF_VIRUS_DOS, false}, {IDC_DEF_VIRUS_WINDOWS, true}, {IDC_DEF_SAVE_WINDOWS, false}}),
            shown);
  EXPECT_EQ(dir, target_after_first) << "saved before the empty field, one trailing backslash removed";
  EXPECT_EQ("C:\\", source_after_first) << "a root keeps its backslash";
  EXPECT_EQ(dir, Ini(m.ini(), "Defaults", "Working Directory"));
  EXPECT_EQ(dir, std::string(WorkDirCopy));
  EXPECT_EQ("NONE", Ini(m.ini(), "Utilities", "Virus Detector"));
  EXPECT_EQ("False", Ini(m.ini(), "Utilities", "WinEnv"));
  EXPECT_EQ("arc.exe", Ini(m.ini(), "Utilities", "ARC"));
  // The test never fills in LZH, and it is saved as "None". The typed "NONE" of the virus detector
  // above keeps its capitals.
  EXPECT_EQ("None", Ini(m.ini(), "Utilities", "LZH"));
  EXPECT_EQ("On", Ini(m.ini(), "switches", "SaveArchiveNames"));
  // The key lives in the switches section, but its bit is in ConfirmFlags, not in SwitchFlags.
  EXPECT_TRUE(ConfirmFlags & mgr::kSaveArchiveNames);
  // The live settings must hold the trimmed paths too, not just the file. The lock is tested
  // before s is dereferenced.
  SettingsLock s;
  ASSERT_TRUE(s);
  EXPECT_EQ(dir, std::string(s->Target));
  EXPECT_EQ("C:\\", std::string(s->Source));
}

}  // namespace
