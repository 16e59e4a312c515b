// test_dialogs_prompts.cpp -- the dialogs other parts open in the middle of their work, in the
// in-process manager and answered by the pilot: every confirmation answer, a template that
// cannot be created, the password leaving no trace, GET_TARGET's full paths, ConfirmTarget,
// new-archive names, and the masks, selection by type and properties of a window's lists.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "manager/core/settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/file_panel.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using namespace manager_test;

// Each test scripts a pilot, opens a dialog of the shared in-process manager and checks the
// returned value, the globals the dialog leaves behind and the controls the pilot saw. The pilot
// must exist before the dialog call, since that call returns only once the dialog has been
// answered. The manager is made once for the suite, so its globals, the active window's slot and
// the process's current directory carry over from test to test; a test that changes slot fields
// puts them back at its end.
#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

// The manager is built once for all the cases, as only one may exist at a time; a new case must
// not rely on globals still having their start-up values.
class Prompts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { manager_ = new Manager("prompts"); }
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }
  static Manager* manager_;
  HWND frame() const { return manager_->frame(); }
};
Manager* Prompts::manager_ = nullptr;

// Owns the block with the two texts and frees it at the end of the scope, so it must outlive the
// dialog call that is given its handle.
struct Texts {
  HGLOBAL h;
  Texts(const std::string& a, const std::string& b) : h(NewConfirmTexts(a.c_str(), b.c_str())) {}
  ~Texts() { GlobalFree(h); }
};

// Four dialogs times five answers, less the one that the drag dialog lacks, make 19 runs.
TEST_F(Prompts, EveryConfirmationAnswer) {
  using Launcher = LRESULT (*)(HWND, HGLOBAL);
  struct Dialog {
    Launcher ask;
    const char* caption;
    int first, second;
    bool drag;
  } dialogs[] = {
      {AskConfirmOverwrite, "Confirm Overwrite", IDC_OVERWRITE_SOURCE, IDC_OVERWRITE_EXISTING, false},
      {AskConfirmDelete, "Confirm Delete", IDC_DELETE_QUESTION, IDC_DELETE_NAMES, false},
      {AskDeleteDir, "Confirm Directory Delete", IDC_DELDIR_QUESTION, IDC_DELDIR_NAME, false},
      {AskConfirmDrag, "Confirm Mouse Action", IDC_DRAG_ITEMS, IDC_DRAG_TARGET, true},
  };
  // Cancel returns 2 but leaves ConfirmAnswer at 0 and sets DialogCancelled. IDOK has the same
  // outcome as Yes, 380, in each dialog.
  struct Answer {
    int button, result, confirm, cancelled;
  } answers[] = {{IDC_CONFIRM_YES, 380, 380, 0}, {IDC_CONFIRM_YES_ALL, 381, 381, 0}, {IDC_CONFIRM_NO, 382, 382, 0},
                 {IDCANCEL, 2, 0, 1}, {IDOK, 380, 380, 0}};
  for (const Dialog& d : dialogs) {
    for (const Answer& a : answers) {
      if (d.drag && a.button == IDC_CONFIRM_YES_ALL) continue;  // ConfirmDrag has no Yes to All
      pilot::Pilot p({pilot::Press(d.caption, "", a.button)});
      Texts t("first text", "second text");
      // Neither 123 nor 7 is an expected outcome, so the checks below pass only if the dialog
      // wrote both globals.
      ConfirmAnswer = 123;
      DialogCancelled = 7;
      LRESULT r = d.ask(frame(), t.h);
      EXPECT_PILOT_CLEAN(p);
      EXPECT_EQ(a.result, r) << d.caption << " button " << a.button;
      // The drag dialog differs on No: it returns 382 like the others but leaves ConfirmAnswer at
      // 0.
      EXPECT_EQ(d.drag && a.button == IDC_CONFIRM_NO ? 0 : a.confirm, ConfirmAnswer) << d.caption << " button " << a.button;
      EXPECT_EQ(a.cancelled, DialogCancelled) << d.caption << " button " << a.button;
      ASSERT_EQ(1u, p.seen().size());
      EXPECT_EQ("first text", p.seen()[0].ControlText(d.first)) << d.caption;
      EXPECT_EQ("second text", p.seen()[0].ControlText(d.second)) << d.caption;
    }
  }
  // The drag's label follows the drag kind.
  for (int mode : {347, 348}) {
    pilot::Pilot p({pilot::Press("Confirm Mouse Action", "", IDCANCEL)});
    Texts t("a b", "[Untitled] Archive");
    // The label is read from the recorded controls: 348 gives "Move To:" and 347 gives "Copy To:".
    DragMode = mode;
    AskConfirmDrag(frame(), t.h);
    ASSERT_EQ(1u, p.seen().size());
    EXPECT_EQ(mode == 348 ? "Move To:" : "Copy To:", p.seen()[0].ControlText(IDC_DRAG_LABEL));
  }
  // Back to the copying kind, since the global outlives this test.
  DragMode = 347;
}

TEST_F(Prompts, OverwriteShowsBothDates) {
  std::string dir = testutil::ScratchDir("overwrite dates");
  testutil::WriteFile(dir + "\\noon.txt", "a");
  testutil::WriteFile(dir + "\\night.txt", "b");
  // The two times cover the edges of the half days: 12:30 shows as 12:30p, and five past midnight
  // as 00:05a, with the hour kept at 00 and not turned into 12.
  testutil::SetLocalWriteTime(dir + "\\noon.txt", 1996, 7, 4, 12, 30, 0);
  testutil::SetLocalWriteTime(dir + "\\night.txt", 2001, 1, 2, 0, 5, 0);
  pilot::Pilot p({pilot::Press("Confirm Overwrite", "", IDC_CONFIRM_NO)});
  Texts t(dir + "\\noon.txt", dir + "\\night.txt");
  AskConfirmOverwrite(frame(), t.h);
  ASSERT_EQ(1u, p.seen().size());
  EXPECT_EQ("07/04/1996      12:30p", p.seen()[0].ControlText(IDC_OVERWRITE_SOURCE_DATE));
  EXPECT_EQ("01/02/2001      00:05a", p.seen()[0].ControlText(IDC_OVERWRITE_EXISTING_DATE));
  // q becomes the current pilot while p still exists. Both hooks then call q for the same
  // activation; its list of open dialogs drops the second call.
  pilot::Pilot q({pilot::Press("Confirm Overwrite", "", IDC_CONFIRM_NO)});
  // The source file does not exist. Its date is shown as zeros, and the dialog still comes up and
  // takes an answer.
  Texts missing(dir + "\\none.txt", dir + "\\night.txt");
  AskConfirmOverwrite(frame(), missing.h);
  ASSERT_EQ(1u, q.seen().size());
  EXPECT_EQ("00/00/00      00:00a", q.seen()[0].ControlText(IDC_OVERWRITE_SOURCE_DATE)) << "still asks";
}

TEST_F(Prompts, ATemplateThatCannotBeCreatedCountsAsCancel) {
  {
    pilot::Pilot p({pilot::Press("Tamrik", "Cannot create dialog box NoSuchTemplate", IDOK)});
    // Both globals start with values opposite to the expected ones, so leaving them untouched
    // would fail the checks.
    ConfirmAnswer = 381;
    DialogCancelled = 0;
    EXPECT_EQ(IDCANCEL, RunManagerDialog(frame(), "NoSuchTemplate", nullptr, 0));
    EXPECT_PILOT_CLEAN(p);
    EXPECT_EQ(1, DialogCancelled);
    EXPECT_EQ(0, ConfirmAnswer) << "a Yes to All left from an earlier run must not carry over";
  }
  // The launchers themselves, from a module without the templates (nor the strings, so the
  // box says only that its string is missing).
  HINSTANCE keep = AppInstance;
  struct Case {
    const char* name;
    std::function<LRESULT()> run;
  } cases[] = {
      {"ConfirmDelete", [this] { Texts t("q", "n"); return AskConfirmDelete(frame(), t.h); }},
      {"ConfirmOverwrite", [this] { Texts t("q", "n"); return AskConfirmOverwrite(frame(), t.h); }},
      {"ConfirmDrag", [this] { Texts t("q", "n"); return AskConfirmDrag(frame(), t.h); }},
      {"PASSWORD", [this] { return AskPassword(frame()); }},
      {"ZipSwitches", [this] { return ShowZipSwitchesDialog(frame(), 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    // The empty text accepts whatever the box says, as no message string can be loaded from the
    // borrowed module; only its caption and its OK button count.
    pilot::Pilot p({pilot::Press("Tamrik", "", IDOK)});
    ConfirmAnswer = 381;
    DialogCancelled = 0;
    lstrcpyA(PasswordText, "previous");
    // A module is needed that is surely loaded but has none of these templates. The swap spans
    // just the one call, so each case starts again from the real instance.
    AppInstance = GetModuleHandleA("kernel32.dll");
    LRESULT r = c.run();
    AppInstance = keep;
    EXPECT_PILOT_CLEAN(p) << c.name;
    EXPECT_EQ(IDCANCEL, r) << c.name;
    EXPECT_EQ(1, DialogCancelled) << c.name;
    EXPECT_EQ(0, ConfirmAnswer) << c.name;
  }
  // Removes the "previous" that the loop put there, so later tests do not find it.
  ClearPasswordText();
  AppInstance = keep;
}

// Every file below a folder that holds the text.
std::vector<std::string> FilesHolding(const std::string& dir, const std::string& text) {
  // Walks the tree depth first and compares whole file contents byte for byte; the text is found
  // only in its literal form. A folder that cannot be listed contributes no hits.
  std::vector<std::string> hits;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return hits;
  do {
    std::string n = fd.cFileName;
    // Following these two entries would make the recursion run in circles.
    if (n == "." || n == "..") continue;
    std::string path = dir + "\\" + n;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::string& s : FilesHolding(path, text)) hits.push_back(s);
    } else if (testutil::ReadFile(path).find(text) != std::string::npos) {
      hits.push_back(path);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return hits;
}

TEST_F(Prompts, PasswordIsKeptOnlyUntilCleared) {
  const std::string secret = "Zq7-secret-Word";
  pilot::Step ok = pilot::Press("Password Protection", "", IDOK);
  // The pilot types this into the edit before it posts OK, so the dialog reads it as if a user had
  // entered it.
  ok.type = {{IDC_PASSWORD_EDIT, secret}};
  {
    pilot::Pilot p({ok});
    EXPECT_EQ(IDOK, AskPassword(frame()));
    EXPECT_PILOT_CLEAN(p);
  }
  EXPECT_EQ(secret, std::string(PasswordText));
  EXPECT_EQ(0, DialogCancelled);
  ClearPasswordText();
  // Goes over the whole array and not just up to the first zero, because a terminator alone would
  // leave the other characters in memory.
  for (char c : PasswordText) ASSERT_EQ(0, c) << "every byte wiped";
  EXPECT_TRUE(FilesHolding(manager_->folder(), secret).empty()) << "never written to a file";

  // Cancel leaves the buffer as it was; an empty OK is an empty password, not a cancel.
  lstrcpyA(PasswordText, "before");
  {
    pilot::Pilot p({pilot::Press("Password Protection", "", IDCANCEL)});
    EXPECT_EQ(IDCANCEL, AskPassword(frame()));
  }
  EXPECT_EQ("before", std::string(PasswordText));
  EXPECT_EQ(1, DialogCancelled);
  {
    pilot::Pilot p({pilot::Press("Password Protection", "", IDOK)});
    EXPECT_EQ(IDOK, AskPassword(frame()));
  }
  // The buffer still held "before", so an empty string here shows that OK overwrote it.
  EXPECT_EQ("", std::string(PasswordText));
  EXPECT_EQ(0, DialogCancelled);
  // At most 39 characters are kept.
  pilot::Step longer = pilot::Press("Password Protection", "", IDOK);
  // SetDlgItemTextA is not bound by an edit control's typing limit, so all 50 characters can reach
  // the control; 39 of them arrive in PasswordText.
  longer.type = {{IDC_PASSWORD_EDIT, std::string(50, 'x')}};
  {
    pilot::Pilot p({longer});
    AskPassword(frame());
  }
  EXPECT_EQ(std::string(39, 'x'), std::string(PasswordText));
  ClearPasswordText();
}

TEST_F(Prompts, GetTargetGivesFullPaths) {
  std::string dir = testutil::ScratchDir("get target");
  CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  std::string keep = slot->CurrentDirectory;
  // The slot's directory and the process's are set to the same folder, so the list shows "[sub]"
  // and the final check can tell whether the dialog came back to it.
  lstrcpynA(slot->CurrentDirectory, dir.c_str(), kPathField);
  SetCurrentDirectoryA(dir.c_str());

  // A clicked entry shows as a full path, and OK hands that path over.
  std::string shown;
  pilot::Step click = pilot::Press("Select A Target Directory", "", IDOK);
  // Runs while the dialog is up and before OK is posted. LB_SELECTSTRING sends no notification to
  // the parent, so LBN_SELCHANGE is sent by hand, as a real click would cause it; the edit is read
  // afterwards for the path it was given.
  click.before = [&shown] {
    HWND d = FindWindowA("#32770", "Select A Target Directory");
    HWND list = GetDlgItem(d, IDC_GETTARGET_LIST);
    SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[sub]"));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GETTARGET_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    char text[300] = "";
    GetDlgItemTextA(d, IDC_GETTARGET_NEW, text, sizeof text);
    shown = text;
  };
  char buffer[276] = "old";
  {
    pilot::Pilot p({click});
    EXPECT_EQ(IDOK, ShowGetTargetDialog(frame(), buffer));
    EXPECT_PILOT_CLEAN(p);
  }
  EXPECT_EQ(0, lstrcmpiA((dir + "\\sub").c_str(), shown.c_str())) << shown;
  EXPECT_EQ(0, lstrcmpiA((dir + "\\sub").c_str(), buffer)) << buffer;
  // Compared without regard to case, as Windows paths may come back in another spelling.
  EXPECT_EQ(0, lstrcmpiA(dir.c_str(), testutil::CurrentDirectory().c_str())) << "the window's directory is current again";

  // An empty target: message 415 and the dialog stays; Cancel empties the buffer.
  pilot::Step empty = pilot::Leave("Select A Target Directory");
  // Leave is used because this step needs two commands, and a step can press only one button. They
  // are queued in order: OK raises the message about the empty name, and Cancel then ends the
  // dialog.
  empty.before = [] {
    HWND d = FindWindowA("#32770", "Select A Target Directory");
    SetDlgItemTextA(d, IDC_GETTARGET_NEW, "");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  };
  {
    pilot::Pilot p({empty, pilot::Press("Tamrik", "You must enter a directory name!", IDOK)});
    EXPECT_EQ(IDCANCEL, ShowGetTargetDialog(frame(), buffer));
    EXPECT_PILOT_CLEAN(p);
  }
  // Cancel does not keep the earlier path here, unlike in the ConfirmTarget dialog, where the
  // buffer stays as it was.
  EXPECT_EQ("", std::string(buffer));
  EXPECT_EQ(1, DialogCancelled);
  lstrcpynA(slot->CurrentDirectory, keep.c_str(), kPathField);
}

TEST_F(Prompts, ConfirmTargetDefaultOrCurrent) {
  std::string dir = testutil::ScratchDir("confirm target");
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  ASSERT_TRUE(slot);
  std::string keep = slot->CurrentDirectory;
  lstrcpynA(slot->CurrentDirectory, dir.c_str(), kPathField);  // current again whenever the window is
  SetCurrentDirectoryA(dir.c_str());
  std::string target;
  {
    // The target is copied inside its own block, so the settings are not locked while the dialog
    // runs.
    SettingsLock s;
    target = s->Target;
  }
  char buffer[276] = "";
  {
    // Nothing is chosen in this run, so it shows the default: the target from the settings appears
    // in the dialog and OK copies it to the buffer.
    pilot::Pilot p({pilot::Press("Target Extraction Directory", "", IDOK)});
    EXPECT_EQ(IDOK, AskConfirmTarget(frame(), buffer));
    ASSERT_EQ(1u, p.seen().size());
    EXPECT_EQ(target, p.seen()[0].ControlText(IDC_TARGET_SHOWN));
  }
  EXPECT_EQ(target, std::string(buffer));
  pilot::Step current = pilot::Press("Target Extraction Directory", "", IDOK);
  // Clicking this button switches the answer from the settings' target to the window's current
  // directory.
  current.check = {IDC_TARGET_CURRENT};
  {
    pilot::Pilot p({current});
    EXPECT_EQ(IDOK, AskConfirmTarget(frame(), buffer));
  }
  EXPECT_EQ(0, lstrcmpiA(dir.c_str(), buffer)) << buffer;
  // A known text in the buffer shows that Cancel writes nothing to it.
  lstrcpyA(buffer, "kept");
  {
    pilot::Pilot p({pilot::Press("Target Extraction Directory", "", IDCANCEL)});
    EXPECT_EQ(IDCANCEL, AskConfirmTarget(frame(), buffer));
  }
  EXPECT_EQ("kept", std::string(buffer));
  EXPECT_EQ(1, DialogCancelled);
  lstrcpynA(slot->CurrentDirectory, keep.c_str(), kPathField);
}

TEST_F(Prompts, NewArchiveNames) {
  std::string dir = testutil::ScratchDir("new archives");
  CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
  // A real archive is needed, as this file is opened and not created. Its ending decides the kind:
  // the case with the ARJ radio checked still expects kind 2.
  CopyFileA((std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\PKZ204E0.ZIP").c_str(), (dir + "\\old.zip").c_str(), FALSE);
  // boxes holds the message boxes expected beside the main dialog. path and kind count only when
  // the result is IDOK; the cancelled cases leave them empty and 0.
  struct Case {
    const char* label;
    std::string folder, name;
    bool arj;
    std::vector<pilot::Step> boxes;
    LRESULT result;
    std::string path;  // the window's title on OK
    int kind;
  } cases[] = {
      {"no extension", dir, "NEW", false, {}, IDOK, dir + "\\NEW.Zip", 2},
      {"ARJ radio", dir + "\\", "arch", true, {}, IDOK, dir + "\\arch.Arj", 3},
      {"existing zip with ARJ radio opens as ZIP", dir, "old.zip", true,
       {pilot::Press("Tamrik", "already exists", IDYES)}, IDOK, dir + "\\old.zip", 2},
      {"existing declined", dir, "old.zip", false, {pilot::Press("Tamrik", "already exists", IDNO)}, IDCANCEL, "", 0},
      {"dots resolved by the system", dir + "\\sub\\..", "dots", false, {}, IDOK, dir + "\\dots.Zip", 2},
      {"relative ..", "..", "up", false, {}, IDOK, dir + "\\up.Zip", 2},
      {"relative dot", ".", "here", false, {}, IDOK, dir + "\\sub\\here.Zip", 2},
      {"missing folder declined", dir + "\\missing\\deep", "x", false, {pilot::Press("Tamrik", "", IDNO)},
       IDCANCEL, "", 0},
      {"missing folder created", dir + "\\made\\deep", "x", true, {pilot::Press("Tamrik", "", IDYES)}, IDOK,
       dir + "\\made\\deep\\x.Arj", 3},
      {"too long", dir, std::string(250, 'n'), false, {pilot::Press("Tamrik", "longer than 259", IDOK)}, IDCANCEL, "", 0},
      {"drive only", "C:", "NEWROOT", false, {}, IDOK, "C:\\NEWROOT.Zip", 2},
  };
  for (const Case& c : cases) {
    // Relative folders are the active window's, wherever the process stands.
    ASSERT_TRUE(SlotOf(ActiveArchiveWindow)) << c.label;
    lstrcpynA(SlotOf(ActiveArchiveWindow)->CurrentDirectory, (dir + "\\sub").c_str(), kPathField);
    SetCurrentDirectoryA("C:\\");
    pilot::Step dialog = pilot::Press("Create A New Archive", "", IDOK);
    dialog.type = {{IDC_NEWARC_NAME, c.name}, {IDC_NEWARC_FOLDER, c.folder}};
    if (c.arj) dialog.check = {IDC_NEWARC_ARJ};
    pilot::Pilot p({dialog});
    // The boxes are told apart by caption and text, so their place in the script does not matter.
    // One that never appears fails the case as an unused step.
    for (const pilot::Step& b : c.boxes) p.Add(b);
    // Without this a window from an earlier round could pass for this round's result, or fail the
    // check that a cancelled round has none.
    NewArchiveWindow = nullptr;
    LRESULT r = RunManagerDialog(frame(), "NEW_ARCHIVE", NewArchiveDlgProc, 0);
    EXPECT_PILOT_CLEAN(p) << c.label;
    EXPECT_EQ(c.result, r) << c.label;
    EXPECT_EQ(c.result == IDCANCEL ? 1 : 0, DialogCancelled) << c.label;
    if (c.result != IDOK) {
      EXPECT_FALSE(NewArchiveWindow) << c.label;
      continue;
    }
    ASSERT_TRUE(NewArchiveWindow) << c.label;
    // The window's title is the full archive path, so it shows both how the folder was resolved
    // and which ending was added.
    EXPECT_EQ(0, lstrcmpiA(c.path.c_str(), WindowText(NewArchiveWindow).c_str())) << c.label << ": " << WindowText(NewArchiveWindow);
    EXPECT_EQ(c.kind, NewWindowKind) << c.label;
    // The kind must agree in both places, the global set by the dialog and the value stored with
    // the window itself.
    EXPECT_EQ(c.kind, GetWindowLongA(NewArchiveWindow, kLongListKind)) << c.label;
  }
  // The declined case must not leave even the outer folder of missing\deep behind, while the
  // accepted one has made both levels.
  EXPECT_FALSE(testutil::Exists(dir + "\\missing")) << "No creates nothing";
  EXPECT_TRUE(testutil::Exists(dir + "\\made\\deep"));
  // The history keeps resolved folders, the latest first.
  EXPECT_EQ("C:\\", Ini(manager_->ini(), "New Files", "New1"));
  EXPECT_EQ(0, lstrcmpiA((dir + "\\made\\deep").c_str(), Ini(manager_->ini(), "New Files", "New2").c_str()));
}

// A list of the active window's slot for the duration of a test.
class SlotList {
 public:
  SlotList(const std::vector<std::string>& lines) : slot_(SlotOf(ActiveArchiveWindow)) {
    // A tiny child list that is never shown; the dialogs work on its lines and selection through
    // messages. Extended selection lets several lines be selected at once.
    list_ = CreateWindowA("LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL | LBS_HASSTRINGS, 0, 0, 10, 10, ActiveArchiveWindow,
                          nullptr, nullptr, nullptr);
    for (const std::string& l : lines) SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
    // The whole slot is copied but the destructor restores only the three list handles. A test
    // that changes DirMask or CurrentDirectory has to put it back itself.
    keep_ = *slot_;
  }
  ~SlotList() {
    slot_->LastFocusedList = keep_.LastFocusedList;
    slot_->DirectoryList = keep_.DirectoryList;
    slot_->ArchiveList = keep_.ArchiveList;
    // Destroyed last, after the slot has stopped pointing to it.
    DestroyWindow(list_);
  }
  HWND list() const { return list_; }
  ArchiveWindowSlot* slot() const { return slot_; }
  // LB_GETSEL gives a positive number for a selected line, 0 for others and -1 on an error, so
  // only positive answers count.
  std::vector<int> Selected() const {
    std::vector<int> out;
    int n = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessageA(list_, LB_GETSEL, i, 0) > 0) out.push_back(i);
    return out;
  }

 private:
  ArchiveWindowSlot* slot_;
  ArchiveWindowSlot keep_;
  HWND list_;
};

TEST_F(Prompts, SelectByTypeMatchesNamesOrShortNames) {
  // The lines have the form of a file list: long name, short name and size between tabs. The third
  // line carries a different ending in each name, and the folder line has no fields at all.
  SlotList l({"a.exe\tA.EXE\t1", "b.com\tB.COM\t1", "long name.doc\tLONGNA~1.EXE\t1", "[folder]"});
  l.slot()->LastFocusedList = l.list();
  struct Case {
    const char* text;
    int short_names;
    std::vector<int> selected;
  } cases[] = {{"*.exe;*.com", 0, {0, 1}}, {"*.exe; ", 0, {0}}, {"*.exe", 1, {0, 2}}, {"  *.doc", 0, {2}}};
  for (const Case& c : cases) {
    // Index -1 addresses all lines. The selection is cleared first so that lines from the round
    // before cannot count as matches.
    SendMessageA(l.list(), LB_SETSEL, FALSE, -1);
    ShortNamesView = c.short_names;
    pilot::Step s = pilot::Press("Select Files By Type", "", IDC_SELTYPE_SELECT);
    s.type = {{IDC_SELTYPE_TEXT, c.text}};
    pilot::Pilot p({s});
    ShowSelByTypeDialog(frame(), 0, 0, 0);
    EXPECT_PILOT_CLEAN(p);
    EXPECT_EQ(c.selected, l.Selected()) << c.text << " short " << c.short_names;
  }
  ShortNamesView = 0;
  pilot::Step d = pilot::Press("Select Files By Type", "", IDC_SELTYPE_DESELECT);
  d.type = {{IDC_SELTYPE_TEXT, "*.doc"}};
  SendMessageA(l.list(), LB_SETSEL, TRUE, -1);
  pilot::Pilot p({d});
  ShowSelByTypeDialog(frame(), 0, 0, 0);
  EXPECT_EQ((std::vector<int>{0, 1, 3}), l.Selected()) << "other lines keep their state";
}

TEST_F(Prompts, DirMaskBuildsAndCutsTheMask) {
  SlotList l({});
  l.slot()->DirectoryList = l.list();
  l.slot()->LastFocusedList = l.list();
  // A mask to start from: it must appear in the dialog as the current one, and be replaced rather
  // than extended by the choices.
  lstrcpyA(l.slot()->DirMask, "*.txt");
  pilot::Step s = pilot::Press("Select Files To Display", "", IDOK);
  s.check = {IDC_MASK_PROGRAMS, IDC_MASK_ZIP};
  {
    pilot::Pilot p({s});
    ShowDirMaskDialog(frame(), 0, 0, 0);
    EXPECT_PILOT_CLEAN(p);
    ASSERT_EQ(1u, p.seen().size());
    EXPECT_EQ("*.txt", p.seen()[0].ControlText(IDC_MASK_CURRENT));
  }
  // The order of the patterns is the dialog's own: ZIP comes first although the programs box was
  // checked before it.
  EXPECT_EQ("*.ZIP; *.exe; *.com; *.bat; *.pif", std::string(l.slot()->DirMask));
  pilot::Step typed = pilot::Press("Select Files To Display", "", IDOK);
  // 70 characters are typed so that the cut shows; the stored mask keeps the first 63.
  typed.type = {{IDC_MASK_NEW, std::string(70, 'm')}};
  {
    pilot::Pilot p({typed});
    ShowDirMaskDialog(frame(), 0, 0, 0);
  }
  EXPECT_EQ(std::string(63, 'm'), std::string(l.slot()->DirMask)) << "cut to 63 characters";
  // SlotList does not restore the mask, so it is set back here to show all files.
  lstrcpyA(l.slot()->DirMask, "*.*");
}

TEST_F(Prompts, FilePropertiesOfAFileADirectoryAndADrive) {
  std::string dir = testutil::ScratchDir("props");
  testutil::WriteFile(dir + "\\f.txt", "12345");
  CreateDirectoryA((dir + "\\d").c_str(), nullptr);
  // The file starts read-only, so checking Hidden must add one attribute without losing the other.
  SetFileAttributesA((dir + "\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // One line for each case below: a file, a directory, a drive and, last, the big file that is
  // made only later. Selecting a line by its index chooses the case.
  SlotList l({"f.txt\tF.TXT\t5", "[d]", "[-c-]", "big.bin\tBIG.BIN\t1"});
  l.slot()->DirectoryList = l.list();
  std::string keep = l.slot()->CurrentDirectory;
  // The lines carry bare names, so the dialog needs the slot's directory to find the files on
  // disk.
  lstrcpynA(l.slot()->CurrentDirectory, dir.c_str(), kPathField);

  SendMessageA(l.list(), LB_SETSEL, TRUE, 0);
  pilot::Step file = pilot::Press("Properties For - f.txt", "", IDOK);
  file.check = {IDC_PROPS_HIDDEN};
  {
    pilot::Pilot p({file});
    EXPECT_EQ(IDOK, ShowFilePropsDialog(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
    ASSERT_EQ(1u, p.seen().size());
    EXPECT_EQ("5", p.seen()[0].ControlText(IDC_PROPS_SIZE));
    EXPECT_EQ(dir, p.seen()[0].ControlText(IDC_PROPS_PATH));
  }
  // Only these three attributes are compared, so that others the system keeps, such as the archive
  // bit, cannot upset the result.
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            GetFileAttributesA((dir + "\\f.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

  SendMessageA(l.list(), LB_SETSEL, FALSE, -1);
  SendMessageA(l.list(), LB_SETSEL, TRUE, 1);
  {
    pilot::Pilot p({pilot::Press("Properties For - d", "", IDCANCEL)});
    ShowFilePropsDialog(frame(), 0, 0, 0);
    ASSERT_EQ(1u, p.seen().size());
    // A directory shows no size; the run is cancelled, so its attributes are not touched.
    EXPECT_EQ("N/A", p.seen()[0].ControlText(IDC_PROPS_SIZE));
  }
  SendMessageA(l.list(), LB_SETSEL, FALSE, -1);
  SendMessageA(l.list(), LB_SETSEL, TRUE, 2);
  {
    // The pilot presses nothing in the properties dialog itself. It answers just the box about
    // drive letters, and the call is expected to end with IDCANCEL by itself.
    pilot::Pilot p({pilot::Leave("Selected File Properties"),
                    pilot::Press("Tamrik", "No Drive Letters Allowed", IDOK)});
    EXPECT_EQ(IDCANCEL, ShowFilePropsDialog(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
  }
  // A file past 4 GB (sparse, so it costs no space) shows its whole size.
  {
    HANDLE big = CreateFileA((dir + "\\big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, big);
    LARGE_INTEGER at;
    // This is above 4294967296, so a size taken from the low 32 bits alone would show as
    // 705032827.
    at.QuadPart = 5000000123ll;
    // A file system or a full disk may refuse such a size; the check is then passed over instead
    // of failing.
    const bool sized = SetFilePointerEx(big, at, nullptr, FILE_BEGIN) && SetEndOfFile(big);
    // The handle was opened without sharing, so it is closed before the dialog looks at the file.
    CloseHandle(big);
    if (sized) {
      SendMessageA(l.list(), LB_SETSEL, FALSE, -1);
      SendMessageA(l.list(), LB_SETSEL, TRUE, 3);
      pilot::Pilot p({pilot::Press("Properties For - big.bin", "", IDCANCEL)});
      ShowFilePropsDialog(frame(), 0, 0, 0);
      ASSERT_EQ(1u, p.seen().size());
      EXPECT_EQ("5000000123", p.seen()[0].ControlText(IDC_PROPS_SIZE));
    }
    DeleteFileA((dir + "\\big.bin").c_str());
  }
  // With no line selected the function shows a single box in place of the dialog and returns that
  // box's IDOK.
  SendMessageA(l.list(), LB_SETSEL, FALSE, -1);
  {
    // A box without an owner window: the pilot sees its caption only.
    pilot::Pilot p({pilot::Press("Tamrik", "", IDOK)});
    EXPECT_EQ(IDOK, ShowFilePropsDialog(frame(), 0, 0, 0));
    EXPECT_PILOT_CLEAN(p);
  }
  // A read-only file cannot be deleted, so the attribute is taken off to let the scratch folder be
  // emptied later.
  SetFileAttributesA((dir + "\\f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  lstrcpynA(l.slot()->CurrentDirectory, keep.c_str(), kPathField);
}

}  // namespace
