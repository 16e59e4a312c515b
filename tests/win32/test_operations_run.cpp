// test_operations_run.cpp -- the archive operations in the in-process manager, from a program
// folder whose path holds a blank, with the real engines, the runner and the PKZIP/PKUNZIP
// stand-ins: extract selected members (and a member named "-o"), delete and add, test, the
// runner protocol with a runner that never starts and one that dies, a second operation and a
// quit message during a wait, and the engine missing.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "manager/dialogs/dialogs.h"
#include "manager/frame/frame.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"
#include "write_seam.h"

namespace {

using namespace manager_test;
using testutil::Exists;
using testutil::FilesIn;
using testutil::Journal;
using testutil::Occurrences;
using testutil::ReadFile;
using testutil::UnixPath;
using testutil::UseJournal;

std::string Content(const std::string& name) { return testutil::LinesThenBytes(name + "\n", 40); }

std::string Ini(const std::string& target, const std::string& extra = "") {
  return "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\nrestore_subdirs=On\r\n" + extra +
         "\r\n[Confirmation]\r\ntarget_dir=False\r\ndelete=False\r\ndrag_n_drop=False\r\n[Defaults]\r\nTarget=" +
         target + "\r\n";
}

// The program folder gets the engines and the DOS stand-ins beside the runner.
void AddPrograms(const Manager& m) {
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "PKZIP.EXE", "PKUNZIP.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
}

std::string CopyArchive(const std::string& dir) {
  std::string to = dir + "\\ops copy.zip";
  CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip").c_str(), to.c_str(), FALSE);
  return to;
}

void Select(ArchiveWindowSlot* slot, const std::vector<std::string>& names) {
  HWND list = slot->ArchiveList;
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (const std::string& n : names) {
    bool found = false;
    for (int i = 0; i < ListCount(list); ++i) {
      std::string l = ListLine(list, i);
      std::string field = l.substr(0, l.find('\t'));
      for (char& c : field)
        if (c == '\\') c = '/';
      if (field == n) {
        SendMessageA(list, LB_SETSEL, TRUE, i);
        found = true;
      }
    }
    ASSERT_TRUE(found) << n;
  }
  slot->LastFocusedList = list;
}

// zip_update_check.py: 7z t and zipfile; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& json, const std::string& work) {
  return testutil::CheckZipArchive(TK_ZIP_CHECK, archive, json, work);
}

// What another program hands over when files are dropped on the frame.
HDROP DropOf(const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& f : files) names += f + '\0';
  names += '\0';
  HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
  auto* d = static_cast<DROPFILES*>(GlobalLock(g));
  d->pFiles = sizeof(DROPFILES);
  d->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), names.data(), names.size());
  GlobalUnlock(g);
  return static_cast<HDROP>(g);
}

// A second name for a file: what it holds stays readable after the first name is deleted.
std::string SecondName(const std::string& file, const std::string& link) {
  DeleteFileA(link.c_str());
  return CreateHardLinkA(link.c_str(), file.c_str(), nullptr) ? link : "";
}

// The file a timer deletes while a wait runs.
std::string& TakenAway() {
  static std::string path;
  return path;
}
void CALLBACK TakeAway(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  DeleteFileA(TakenAway().c_str());
}

TEST(Operations, ExtractSelectedMembersByEngineAndByPkunzip) {
  std::string out = testutil::ScratchDir("ops_extract_out");
  Manager m("ops_extract", Ini(out));
  AddPrograms(m);
  HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_EQ(ListCount(slot->ArchiveList), 4);
  Select(slot, {"a.txt", "sub/c.txt", "-o"});
  pilot::Pilot p;
  m.Command(CMD_EXTRACT);
  Pump(50);
  EXPECT_EQ(ReadFile(out + "\\a.txt"), Content("a.txt"));
  EXPECT_EQ(ReadFile(out + "\\sub\\c.txt"), Content("sub/c.txt"));
  EXPECT_EQ(ReadFile(out + "\\-o"), Content("-o"));
  EXPECT_FALSE(Exists(out + "\\b.txt"));
  // Every selected line reached the list file as one exact stored name.
  EXPECT_EQ(ReadFile(m.folder() + "\\TK5TEMP\\tk5files"), "\"a.txt\"\r\n\"sub\\c.txt\"\r\n\"-o\"\r\n");

  // Through the runner and the PKUNZIP stand-in: TKWORK is the target, "cmndargs" is gone.
  std::string out2 = testutil::ScratchDir("ops_extract_out2");
  UseJournal(out2);
  {
    Manager m2("ops_extract2", Ini(out2, "use_pkzip=On\r\n"));
    AddPrograms(m2);
    HWND w2 = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
    ASSERT_TRUE(w2);
    Select(SlotOf(w2), {"b.txt"});
    m2.Command(CMD_EXTRACT);
    Pump(50);
    EXPECT_EQ(ReadFile(out2 + "\\b.txt"), Content("b.txt"));
    EXPECT_FALSE(Exists(out2 + "\\a.txt"));
    EXPECT_FALSE(Exists(m2.folder() + "\\TK5TEMP\\cmndargs"));
    std::string j = Journal();
    EXPECT_NE(j.find("TKWORK=[" + out2 + "]"), std::string::npos) << j;
    EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
    EXPECT_NE(j.find(" -B"), std::string::npos) << j;
    // The program folder holds a blank: the DOS line carries its short form.
    EXPECT_EQ(j.find("Tamrik Folder\\pkunzip"), std::string::npos) << j;
  }
  EXPECT_PILOT_CLEAN(p);
}

// What a user does while an extraction runs, each time the extraction's wait dispatches
// messages: another program's window comes forward and then the frame again, another archive
// window is activated and then the one extracting.
struct Activations {
  HWND decoy, frame, extracting, other;
  int while_running = 0;
};
Activations* CurrentActivations = nullptr;

LRESULT CALLBACK DecoyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP && CurrentActivations) {
    Activations& a = *CurrentActivations;
    const bool running = ops::OperationRunning();
    SetActiveWindow(a.decoy);
    SetActiveWindow(a.frame);
    SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a.other), 0);
    SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a.extracting), 0);
    if (running && ++a.while_running < 30) PostMessageA(w, WM_APP, 0, 0);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// Extract (907) with another program's window, the frame and the other archive window activated
// at every pump of the run; how many of them came while it ran.
int ExtractWithActivations(Manager& m, HWND extracting, HWND other) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DecoyProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TkOtherProgram";
  RegisterClassA(&wc);  // once for the program; a second time fails and changes nothing
  HWND decoy = CreateWindowExA(0, wc.lpszClassName, "another program", WS_POPUP | WS_VISIBLE, 900, 650, 60, 40, nullptr,
                               nullptr, wc.hInstance, nullptr);
  if (!decoy) return -1;
  Activations a = {decoy, m.frame(), extracting, other};
  CurrentActivations = &a;
  // Waiting in the queue: the extraction's wait is the first to dispatch it.
  PostMessageA(decoy, WM_APP, 0, 0);
  m.Command(CMD_EXTRACT);
  Pump(100);
  CurrentActivations = nullptr;
  DestroyWindow(decoy);
  return a.while_running;
}

TEST(Operations, AnExtractionWritesIntoItsFolderWhateverIsActivatedMeanwhile) {
  std::string out = testutil::ScratchDir("ops many out");
  std::string home = testutil::ScratchDir("ops many home"), elsewhere = testutil::ScratchDir("ops many elsewhere");
  Manager m("ops_many", Ini(out));
  AddPrograms(m);
  std::string archive = home + "\\many.zip";
  ASSERT_TRUE(CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\many.zip").c_str(), archive.c_str(), FALSE));
  // A file of the archive's own folder that shares a member's name: no extraction is for it.
  testutil::WriteFile(home + "\\m001.txt", "keep me");
  testutil::WriteFile(elsewhere + "\\other.txt", "other");
  HWND other = OpenIn(elsewhere);
  HWND extracting = OpenIn(home, archive);
  ASSERT_TRUE(other && extracting);
  Activate(extracting);
  ArchiveWindowSlot* slot = SlotOf(extracting);
  ASSERT_EQ(600, ListCount(slot->ArchiveList));
  SendMessageA(slot->ArchiveList, LB_SETSEL, TRUE, -1);
  slot->LastFocusedList = slot->ArchiveList;

  pilot::Pilot p;
  EXPECT_GT(ExtractWithActivations(m, extracting, other), 0) << "the activations came while the extraction ran";
  std::vector<std::string> landed = FilesIn(out);
  EXPECT_EQ(600u, landed.size());
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%03d.txt", i);
    ASSERT_TRUE(Content(name) == ReadFile(out + "\\" + name)) << name << " is not in the folder whole";
  }
  EXPECT_EQ("keep me", ReadFile(home + "\\m001.txt")) << "nothing replaced in the archive's folder";
  EXPECT_EQ(2u, FilesIn(home).size()) << "nothing else written in the archive's folder";
  EXPECT_EQ(std::vector<std::string>{"other.txt"}, FilesIn(elsewhere)) << "nor in the other window's";
  EXPECT_EQ(extracting, ActiveArchiveWindow);
  EXPECT_EQ(home, testutil::CurrentDirectory()) << "afterwards the process follows the active window again";
  EXPECT_PILOT_CLEAN(p);
}

// Archives picked in the directory list come out one after another, by the engine and by
// PKUNZIP through the runner: the later ones land in the target too, whatever was activated
// while the first ran.
TEST(Operations, EveryArchivePickedInTheListLandsInTheTargetWhateverIsActivatedMeanwhile) {
  for (const std::string program : {"engine", "pkunzip"}) {
    std::string out = testutil::ScratchDir("ops picked out " + program);
    std::string home = testutil::ScratchDir("ops picked home " + program);
    std::string elsewhere = testutil::ScratchDir("ops picked elsewhere " + program);
    Manager m("ops_picked_" + program, Ini(out, program == "pkunzip" ? "use_pkzip=On\r\n" : ""));
    AddPrograms(m);
    for (const char* from : {"many.zip", "ops.zip"}) {
      const std::string to = home + "\\" + (from[0] == 'm' ? "A_MANY.ZIP" : "B_OPS.ZIP");
      ASSERT_TRUE(CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\" + from).c_str(), to.c_str(), FALSE));
    }
    testutil::WriteFile(elsewhere + "\\other.txt", "other");
    HWND other = OpenIn(elsewhere);
    HWND extracting = OpenIn(home);
    ASSERT_TRUE(other && extracting);
    Activate(extracting);
    ArchiveWindowSlot* slot = SlotOf(extracting);
    SendMessageA(slot->DirectoryList, LB_SETSEL, FALSE, -1);
    for (const char* name : {"A_MANY.ZIP", "B_OPS.ZIP"}) {
      const int row = IndexOf(slot->DirectoryList, name);
      ASSERT_GE(row, 0) << name;
      SendMessageA(slot->DirectoryList, LB_SETSEL, TRUE, row);
    }
    slot->LastFocusedList = slot->DirectoryList;
    pilot::Pilot p;
    // A DOS program that takes its time: the runner's wait pumps the activations.
    SetEnvironmentVariableA("TK_RUNNER_FAULT", program == "pkunzip" ? "slow" : nullptr);
    EXPECT_GT(ExtractWithActivations(m, extracting, other), 0) << program << ": the activations came while it ran";
    SetEnvironmentVariableA("TK_RUNNER_FAULT", nullptr);

    EXPECT_EQ(603u, FilesIn(out).size()) << program;
    EXPECT_TRUE(Content("m599.txt") == ReadFile(out + "\\m599.txt")) << program;
    for (const char* name : {"a.txt", "b.txt", "-o"}) EXPECT_TRUE(Content(name) == ReadFile(out + "\\" + name)) << program << ": " << name;
    EXPECT_TRUE(Content("sub/c.txt") == ReadFile(out + "\\sub\\c.txt")) << program;
    EXPECT_EQ((std::vector<std::string>{"A_MANY.ZIP", "B_OPS.ZIP"}), FilesIn(home)) << program << ": nothing written beside them";
    EXPECT_EQ(std::vector<std::string>{"other.txt"}, FilesIn(elsewhere)) << program;
    EXPECT_PILOT_CLEAN(p);
  }
}

TEST(Operations, DeleteLeavesTheOthersAndAddByDropPassesSevenZip) {
  std::string dir = testutil::ScratchDir("ops_delete_data");
  Manager m("ops_delete", Ini(dir, "store_pathnames=None\r\n"));
  AddPrograms(m);
  std::string archive = CopyArchive(dir);
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  Select(slot, {"b.txt"});
  pilot::Pilot p;
  DragMode = 175;
  DropRecord r = {slot->ArchiveList, nullptr};
  DispatchDrop(w, kListDropMessage, 0, &r);
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 3);
  std::string orig = std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip";
  EXPECT_EQ(CheckArchive(archive, "{\"same_as\": \"" + UnixPath(orig) + "\", \"removed\": [\"b.txt\"]}", dir), "");

  // Every member selected: refused, nothing deleted.
  Select(slot, {"a.txt", "sub/c.txt", "-o"});
  p.Add(pilot::Press("Tamrik", "corrupt", IDOK));
  DropRecord r2 = {slot->ArchiveList, nullptr};
  DragMode = 175;
  DispatchDrop(w, kListDropMessage, 0, &r2);
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 3);

  // Files dropped from another program: the frame wrote their full paths into "tk5files".
  std::string src = testutil::ScratchDir("ops_drop_src");
  testutil::WriteFile(src + "\\new one.txt", Content("new one.txt"));
  testutil::WriteFile(src + "\\two.bin", Content("two.bin"));
  testutil::WriteFile(m.folder() + "\\TK5TEMP\\tk5files", src + "\\new one.txt\r\n" + src + "\\two.bin\r\n");
  SetCurrentDirectoryA(src.c_str());
  AddDroppedFilesToArchive(m.frame(), WM_DROPFILES, kListZip, reinterpret_cast<LPARAM>(slot->ArchiveList));
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 5);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"a.txt\", \"sub/c.txt\", \"-o\", \"new one.txt\", \"two.bin\"], "
                         "\"data\": {\"two.bin\": \"" + testutil::Hex(Content("two.bin")) + "\"}}",
                         dir),
            "");
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, DeleteTakesOnlyTheChosenMemberAndAsksEveryTime) {
  std::string dir = testutil::ScratchDir("ops_exact_data");
  std::string ini = Ini(dir);
  ini.replace(ini.find("delete=False"), 12, "delete=True");
  Manager m("ops_exact", ini);
  AddPrograms(m);
  const std::string orig = std::string(TK_OPERATION_ARCHIVES) + "\\same.zip";
  const std::string archive = dir + "\\same copy.zip";
  ASSERT_TRUE(CopyFileA(orig.c_str(), archive.c_str(), FALSE));
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_EQ(ListCount(slot->ArchiveList), 3);

  // Edit Delete on the root X.TXT: SUB\X.TXT of the same name stays.
  Select(slot, {"X.TXT"});
  pilot::Pilot p({pilot::Press("Confirm Delete", "", IDC_CONFIRM_YES)});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 2);
  EXPECT_EQ(CheckArchive(archive, "{\"same_as\": \"" + UnixPath(orig) + "\", \"removed\": [\"X.TXT\"]}", dir), "");

  // A drag with the drag confirmation off records Yes to All; the Delete after it still asks,
  // and No leaves the archive as it was, byte for byte.
  Select(slot, {"KEEP.TXT"});
  DropRecord drag = {slot->ArchiveList, slot->DirectoryList};
  DispatchDrop(w, kListDropMessage, 0, &drag);
  Pump(50);
  EXPECT_EQ(ReadFile(std::string(slot->CurrentDirectory) + "\\KEEP.TXT"), Content("KEEP.TXT"));
  const std::string before = ReadFile(archive);
  Select(slot, {"SUB/X.TXT"});
  p.Add(pilot::Press("Confirm Delete", "", IDC_CONFIRM_NO));
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_EQ(ListCount(slot->ArchiveList), 2);
  EXPECT_PILOT_CLEAN(p);
}

// Extract and member comments take only the chosen stored name; a selection of nothing but a
// comment line is refused instead of taking every member.
TEST(Operations, ExtractAndCommentsTakeOnlyTheChosenMember) {
  std::string out = testutil::ScratchDir("ops_picks_out");
  std::string dir = testutil::ScratchDir("ops_picks_data");
  Manager m("ops_picks", Ini(out));
  AddPrograms(m);
  const std::string archive = dir + "\\picks copy.zip";
  ASSERT_TRUE(CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\picks.zip").c_str(), archive.c_str(), FALSE));
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_EQ(ListCount(slot->ArchiveList), 3);  // the list shows no folder entry; a comment line
  pilot::Pilot p;
  Select(slot, {"X.TXT"});
  m.Command(CMD_EXTRACT);
  Pump(50);
  EXPECT_EQ(ReadFile(out + "\\X.TXT"), Content("X.TXT"));
  EXPECT_FALSE(Exists(out + "\\SUB\\X.TXT"));

  // The comment line alone.
  DeleteFileA((out + "\\X.TXT").c_str());
  SendMessageA(slot->ArchiveList, LB_SETSEL, FALSE, -1);
  for (int i = 0; i < ListCount(slot->ArchiveList); ++i)
    if (ListLine(slot->ArchiveList, i)[0] == '>') SendMessageA(slot->ArchiveList, LB_SETSEL, TRUE, i);
  p.Add(pilot::Press("Tamrik", "Please select at least one file", IDOK));
  m.Command(CMD_EXTRACT);
  Pump(50);
  EXPECT_FALSE(Exists(out + "\\X.TXT"));
  EXPECT_FALSE(Exists(out + "\\SUB\\X.TXT"));

  // The comment dialog comes up for the root member only.
  Select(slot, {"X.TXT"});
  pilot::Step note = pilot::Press("Add/Edit Archive Comments", "", IDOK);
  note.type = {{150, "root note"}};
  p.Add(note);
  m.Command(CMD_COMMENT_FILES);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"X.TXT\", \"SUB/\", \"SUB/X.TXT\"], "
                         "\"comments\": {\"X.TXT\": \"root note\", \"SUB/X.TXT\": \"folder note\"}}",
                         dir),
            "");
  EXPECT_PILOT_CLEAN(p);
}

// A copy of a test archive in dir, opened in an archive window.
ArchiveWindowSlot* OpenCopy(const std::string& from, const std::string& dir, const std::string& as,
                            std::string* archive) {
  *archive = dir + "\\" + as;
  if (!CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\" + from).c_str(), archive->c_str(), FALSE)) return nullptr;
  HWND w = OpenZipWindow(*archive);
  return w ? SlotOf(w) : nullptr;
}

std::string Removed(const std::string& from, const std::string& member, const char* password = nullptr) {
  return "{\"same_as\": \"" + UnixPath(std::string(TK_OPERATION_ARCHIVES) + "\\" + from) + "\", \"removed\": [\"" +
         member + "\"]" + (password ? std::string(", \"password\": \"") + password + "\"" : "") + "}";
}

TEST(Operations, PkzipDeletesOnlyWhatItsNamesTake) {
  std::string dir = testutil::ScratchDir("ops_pkzip_names_data");
  UseJournal(dir);
  Manager m("ops_pkzip_names", Ini(dir, "use_pkzip=On\r\n"));
  AddPrograms(m);
  std::string archive;
  ArchiveWindowSlot* slot = OpenCopy("same.zip", dir, "same.zip", &archive);
  ASSERT_TRUE(slot);
  // PKZIP reads the root X.TXT as that name in every folder: refused, and SUB\X.TXT named,
  // before anything runs.
  const std::string before = ReadFile(archive);
  Select(slot, {"X.TXT"});
  pilot::Pilot p({pilot::Press("Tamrik", "SUB\\X.TXT", IDOK)});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_EQ(Journal().find("pkzip: line="), std::string::npos) << Journal();
  // SUB\X.TXT has a name PKZIP reads as that one member: the rest stays byte for byte.
  Select(slot, {"SUB/X.TXT"});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive, Removed("same.zip", "SUB/X.TXT"), dir), "");
  EXPECT_EQ(ListCount(slot->ArchiveList), 2);

  // With only X.TXT and SUB\X.TXT, the root's name would take both and empty the archive.
  slot = OpenCopy("pair.zip", dir, "pair.zip", &archive);
  ASSERT_TRUE(slot);
  Select(slot, {"X.TXT"});
  p.Add(pilot::Press("Tamrik", "Deleting all of the files", IDOK));
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ReadFile(archive), ReadFile(std::string(TK_OPERATION_ARCHIVES) + "\\pair.zip"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, DeleteFromEncryptedMembersTakesOnlyTheChosenAndTheEngineEmptiesNothing) {
  std::string dir = testutil::ScratchDir("ops_secret_data");
  UseJournal(dir);
  Manager m("ops_secret", Ini(dir));
  AddPrograms(m);
  std::string archive;
  ArchiveWindowSlot* slot = OpenCopy("secret.zip", dir, "secret.zip", &archive);
  ASSERT_TRUE(slot);
  // Encrypted members go to PKZIP with the password: the root X.TXT is refused before the
  // password is asked.
  Select(slot, {"X.TXT"});
  pilot::Pilot p({pilot::Press("Tamrik", "SUB\\X.TXT", IDOK)});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ReadFile(archive), ReadFile(std::string(TK_OPERATION_ARCHIVES) + "\\secret.zip"));
  pilot::Step password = pilot::Press("Password Protection", "", IDOK);
  password.type = {{IDC_PASSWORD_EDIT, "Secret42"}};
  p.Add(password);
  Select(slot, {"SUB/X.TXT"});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive, Removed("secret.zip", "SUB/X.TXT", "Secret42"), dir), "");
  EXPECT_NE(Journal().find("pkzip: line="), std::string::npos) << Journal();

  // The engine takes the root X.TXT alone, so deleting it empties nothing: no 3027.
  slot = OpenCopy("pair.zip", dir, "pair.zip", &archive);
  ASSERT_TRUE(slot);
  Select(slot, {"X.TXT"});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive, Removed("pair.zip", "X.TXT"), dir), "");
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, AMemberTheArchiveNoLongerHoldsIsNamedAndNothingRuns) {
  std::string dir = testutil::ScratchDir("ops_gone_data");
  Manager m("ops_gone", Ini(dir));
  AddPrograms(m);
  std::string archive;
  ArchiveWindowSlot* slot = OpenCopy("same.zip", dir, "same.zip", &archive);
  ASSERT_TRUE(slot);
  // Another program rewrites the archive under the window: KEEP.TXT is listed but gone.
  Select(slot, {"KEEP.TXT"});
  const std::string pair = std::string(TK_OPERATION_ARCHIVES) + "\\pair.zip";
  ASSERT_TRUE(CopyFileA(pair.c_str(), archive.c_str(), FALSE));
  pilot::Pilot p({pilot::Press("Tamrik", "holds no members of these names as they are listed:\nKEEP.TXT", IDOK)});
  m.Command(CMD_DELETE_MEMBERS);
  Pump(50);
  EXPECT_EQ(ReadFile(archive), ReadFile(pair));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, PkunzipAndPkzipCommentsTakeOnlyTheChosenMember) {
  std::string out = testutil::ScratchDir("ops_pk_picks_out");
  std::string dir = testutil::ScratchDir("ops_pk_picks_data");
  Manager m("ops_pk_picks", Ini(out, "use_pkzip=On\r\n"));
  AddPrograms(m);
  std::string archive;
  ArchiveWindowSlot* slot = OpenCopy("picks.zip", dir, "picks copy.zip", &archive);
  ASSERT_TRUE(slot);
  // SUB\X.TXT comes out alone, in its folder.
  Select(slot, {"SUB/X.TXT"});
  pilot::Pilot p;
  m.Command(CMD_EXTRACT);
  Pump(50);
  EXPECT_EQ(ReadFile(out + "\\SUB\\X.TXT"), Content("SUB/X.TXT"));
  EXPECT_FALSE(Exists(out + "\\X.TXT"));
  // The root X.TXT cannot be named to PKUNZIP alone: nothing comes out.
  Select(slot, {"X.TXT"});
  p.Add(pilot::Press("Tamrik", "SUB\\X.TXT", IDOK));
  m.Command(CMD_EXTRACT);
  Pump(50);
  EXPECT_FALSE(Exists(out + "\\X.TXT"));
  // PKZIP asks for the folder member's comment only.
  Select(slot, {"SUB/X.TXT"});
  SetEnvironmentVariableA("TK_PKZIP_TYPED", "typed note");
  m.Command(CMD_COMMENT_FILES);
  SetEnvironmentVariableA("TK_PKZIP_TYPED", nullptr);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"X.TXT\", \"SUB/\", \"SUB/X.TXT\"], "
                         "\"comments\": {\"X.TXT\": \"\", \"SUB/X.TXT\": \"typed note\"}}",
                         dir),
            "");
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, PasswordDeleteThroughPkzipLeavesNoPasswordBehind) {
  std::string dir = testutil::ScratchDir("ops_password_data");
  UseJournal(dir);
  Manager m("ops_password", Ini(dir, "password=On\r\n"));
  AddPrograms(m);
  std::string archive = CopyArchive(dir);
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  Select(slot, {"a.txt"});
  pilot::Step s = pilot::Press("", "", IDOK);
  s.type = {{IDC_PASSWORD_EDIT, "Secret42"}};
  pilot::Pilot p({s});
  DragMode = 175;
  DropRecord r = {slot->ArchiveList, nullptr};
  DispatchDrop(w, kListDropMessage, 0, &r);
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 3);
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  std::string j = Journal();
  EXPECT_NE(j.find("pkzip: line="), std::string::npos) << j;
  EXPECT_NE(j.find("-s***"), std::string::npos) << j;
  EXPECT_EQ(j.find("Secret42"), std::string::npos) << j;
  EXPECT_EQ(PasswordText[0], 0);
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, RunnerThatNeverStartsOrDiesEndsTheWait) {
  std::string dir = testutil::ScratchDir("ops_runner_data");
  UseJournal(dir);
  {
    Manager m("ops_runner", Ini(dir, "use_pkzip=On\r\n"));
    AddPrograms(m);
    HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
    ASSERT_TRUE(w);
    Select(SlotOf(w), {"a.txt"});
    // A runner that dies without deleting "cmndargs": it is overwritten before it goes.
    const std::string cmndargs = m.folder() + "\\TK5TEMP\\cmndargs";
    testutil::WriteFile(cmndargs, "");
    std::string seen = SecondName(cmndargs, dir + "\\seen");
    ASSERT_NE(seen, "");
    SetEnvironmentVariableA("TK_RUNNER_FAULT", "die");
    pilot::Pilot p({pilot::Press("Tamrik", "cmndargs", IDOK)});
    DWORD start = GetTickCount();
    m.Command(CMD_EXTRACT);
    SetEnvironmentVariableA("TK_RUNNER_FAULT", nullptr);
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_FALSE(Exists(cmndargs));
    EXPECT_FALSE(Exists(dir + "\\a.txt"));
    std::string left = ReadFile(seen);
    EXPECT_GT(left.size(), 10u);
    EXPECT_EQ(left, std::string(left.size(), '\0'));
    // A runner that is not there at all.
    DeleteFileA((m.folder() + "\\tkkbdtrp.exe").c_str());
    p.Add(pilot::Press("Tamrik", "can't find", IDOK));
    m.Command(CMD_EXTRACT);
    EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
    EXPECT_PILOT_CLEAN(p);
  }
}

TEST(Operations, SecondOperationAndQuitDuringAWait) {
  std::string dir = testutil::ScratchDir("ops_wait_data");
  UseJournal(dir);
  Manager m("ops_wait", Ini(dir, "use_pkzip=On\r\n"));
  AddPrograms(m);
  HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
  ASSERT_TRUE(w);
  Select(SlotOf(w), {"a.txt"});
  // Both arrive while the first extraction waits for its runner: the second is told to wait.
  PostMessageA(m.frame(), WM_COMMAND, CMD_EXTRACT, 0);
  PostQuitMessage(7);
  pilot::Pilot p({pilot::Press("Tamrik", "still running", IDOK)});
  SetEnvironmentVariableA("TK_RUNNER_FAULT", "slow");
  m.Command(CMD_EXTRACT);
  SetEnvironmentVariableA("TK_RUNNER_FAULT", nullptr);
  // The quit message was kept for the main loop.
  MSG msg;
  bool quit = false;
  while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(msg.wParam, 7u);
    } else {
      DispatchMessageA(&msg);
    }
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(Occurrences(Journal(), "tkkbdtrp: "), 1) << Journal();
  EXPECT_EQ(ReadFile(dir + "\\a.txt"), Content("a.txt"));
  EXPECT_PILOT_CLEAN(p);
}

// What the timer found while an extraction waited: a session end, and a drag of the archive's
// members onto the directory list.
struct DuringTheWait {
  HWND window = nullptr;
  LRESULT query_end = -1, drag = -1;
} g_wait;
void CALLBACK TryDuringTheWait(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // The first message the wait pumps, not one before it.
  if (!ops::OperationRunning()) {
    SetTimer(nullptr, 0, 20, TryDuringTheWait);
    return;
  }
  g_wait.query_end = SendMessageA(FrameWindow, WM_QUERYENDSESSION, 0, 0);
  ArchiveWindowSlot* slot = SlotOf(g_wait.window);
  DropRecord drag = {slot->ArchiveList, slot->DirectoryList};
  g_wait.drag = DispatchDrop(g_wait.window, kListDropMessage, 0, &drag);
}

TEST(Operations, NothingClosesTheFrameOrStartsWhileAnOperationAsksOrRuns) {
  std::string dir = testutil::ScratchDir("ops_guard_data");
  UseJournal(dir);
  std::string ini = Ini(dir, "use_pkzip=On\r\n");
  ini.replace(ini.find("drag_n_drop=False"), 17, "drag_n_drop=True");
  Manager m("ops_guard", ini);
  AddPrograms(m);
  HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  // While the drag asks its confirmation, a close and a session end are refused; No then
  // leaves all as it was.
  Select(slot, {"a.txt"});
  CloseTries tries;
  pilot::Step refused = pilot::Press("Tamrik", "can be closed when it has finished", IDOK);
  refused.repeat = true;
  pilot::Pilot p({TryClosingUnder("Confirm Mouse Action", IDC_CONFIRM_NO, &tries), refused});
  DropRecord drag = {slot->ArchiveList, slot->DirectoryList};
  DispatchDrop(w, kListDropMessage, 0, &drag);
  Pump(50);
  EXPECT_EQ(tries.close, 0);
  EXPECT_EQ(tries.query_end, FALSE);
  EXPECT_TRUE(IsWindow(m.frame()));
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(Journal().find("tkkbdtrp: "), std::string::npos) << Journal();

  // While an extraction waits for its runner the session does not end under it, and a drag is
  // told to wait and goes no further.
  p.Add(pilot::Press("Tamrik", "still running", IDOK));
  g_wait.window = w;
  SetTimer(nullptr, 0, 0, TryDuringTheWait);
  SetEnvironmentVariableA("TK_RUNNER_FAULT", "slow");
  m.Command(CMD_EXTRACT);
  SetEnvironmentVariableA("TK_RUNNER_FAULT", nullptr);
  Pump(50);
  EXPECT_EQ(g_wait.query_end, FALSE);
  EXPECT_EQ(g_wait.drag, 0);
  EXPECT_EQ(Occurrences(Journal(), "tkkbdtrp: "), 1) << Journal();
  EXPECT_EQ(ReadFile(dir + "\\a.txt"), Content("a.txt"));
  EXPECT_TRUE(IsWindow(m.frame()));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, CloseDropAndAVanishedCommandFileDuringAWait) {
  std::string dir = testutil::ScratchDir("ops_busy_data");
  UseJournal(dir);
  Manager m("ops_busy", Ini(dir, "use_pkzip=On\r\n"));
  AddPrograms(m);
  HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
  ASSERT_TRUE(w);
  Select(SlotOf(w), {"a.txt"});
  testutil::WriteFile(dir + "\\dropped.txt", "dropped");
  // All three arrive while the extraction waits for its slow runner: a close, a drop from
  // another program, and "cmndargs" taken away before the DOS program has even started.
  TakenAway() = m.folder() + "\\TK5TEMP\\cmndargs";
  PostMessageA(m.frame(), WM_CLOSE, 0, 0);
  PostMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({dir + "\\dropped.txt"})), 0);
  SetTimer(nullptr, 0, 1500, TakeAway);
  pilot::Pilot p({pilot::Press("Tamrik", "can be closed when it has finished", IDOK),
                  pilot::Press("Tamrik", "drop the files again", IDOK)});
  SetEnvironmentVariableA("TK_RUNNER_FAULT", "slow");
  m.Command(CMD_EXTRACT);
  SetEnvironmentVariableA("TK_RUNNER_FAULT", nullptr);
  // The wait lasted until the runner had run the extraction.
  EXPECT_EQ(ReadFile(dir + "\\a.txt"), Content("a.txt")) << Journal();
  EXPECT_TRUE(IsWindow(m.frame()));
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(ReadFile(m.folder() + "\\TK5TEMP\\tk5files"), "a.txt\r\n");
  EXPECT_PILOT_CLEAN(p);
  // Once the operation is over the frame closes as ever, and takes its work directory along.
  m.Close();
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP"));
}

// Files dropped from another program while the work folder's disk fills: the list of their
// names, cut short, is taken for nothing; the box says so and no list is left to add from.
TEST(Operations, ADropWhoseListTheDiskCannotTakeAddsNothing) {
  std::string dir = testutil::ScratchDir("ops_drop_full_data");
  Manager m("ops_drop_full", Ini(dir));
  std::vector<std::string> files;
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) {
    files.push_back(dir + "\\" + n);
    testutil::WriteFile(files.back(), n);
  }
  ASSERT_TRUE(seam::Install(GetModuleHandleA(nullptr)));
  seam::SetDisk({m.folder() + "\\TK5TEMP"});
  seam::Arm(seam::Fault::kShortOnce, 2);
  pilot::Pilot p({pilot::Press("Tamrik", "list of the dropped files could not be written", IDOK)});
  SendMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(files)), 0);
  EXPECT_EQ(seam::Writes(), 2);
  seam::Arm(seam::Fault::kNone, 0);
  seam::SetDisk({});
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tk5files"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, ACommandFileLeftBehindIsOverwrittenAndRemovedAtTheNextStart) {
  std::string dir = testutil::ScratchDir("ops_leftover_data");
  std::string seen;
  Manager m("ops_leftover", Ini(dir), true, "", [&](const std::string& folder) {
    CreateDirectoryA((folder + "\\TK5TEMP").c_str(), nullptr);
    testutil::WriteFile(folder + "\\TK5TEMP\\cmndargs", "C:\\TK\\pkunzip -sSecret42 C:\\A.ZIP");
    seen = SecondName(folder + "\\TK5TEMP\\cmndargs", dir + "\\seen");
  });
  ASSERT_NE(seen, "");
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  EXPECT_EQ(ReadFile(seen), std::string(33, '\0'));
}

TEST(Operations, FilesDroppedOnTheDirectoryListOfAZipWindowGoIntoItsZip) {
  std::string dir = testutil::ScratchDir("ops_dropdir_data");
  UseJournal(dir);
  Manager m("ops_dropdir", Ini(dir, "store_pathnames=None\r\n"));
  AddPrograms(m);
  std::string archive = CopyArchive(dir);
  SetWindowPos(m.frame(), HWND_TOPMOST, 0, 0, 1000, 720, 0);  // every aimed point ours
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  std::string src = testutil::ScratchDir("ops_dropdir_src");
  testutil::WriteFile(src + "\\new.txt", Content("new.txt"));
  RECT r;
  GetWindowRect(slot->DirectoryList, &r);
  POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  MoveCursor(at);
  ASSERT_EQ(WindowFromPoint(at), slot->DirectoryList);
  pilot::Pilot p;
  SendMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({src + "\\new.txt"})), 0);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\", \"-o\", \"new.txt\"], "
                         "\"data\": {\"new.txt\": \"" + testutil::Hex(Content("new.txt")) + "\"}}",
                         dir),
            "")
      << Journal();
  EXPECT_EQ(Journal().find("ARJ"), std::string::npos) << Journal();
  EXPECT_PILOT_CLEAN(p);
}

// From another program onto the archive list: the files join that archive; onto the bare
// workspace: a new archive is asked for and made of them.
TEST(Operations, FilesDroppedOnTheArchiveListOrTheWorkspace) {
  std::string dir = testutil::ScratchDir("ops_droplist_data");
  UseJournal(dir);
  Manager m("ops_droplist", Ini(dir, "store_pathnames=None\r\n"));
  AddPrograms(m);
  std::string archive = CopyArchive(dir);
  SetWindowPos(m.frame(), HWND_TOPMOST, 0, 0, 1000, 720, 0);  // every aimed point ours
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  std::string src = testutil::ScratchDir("ops_droplist_src");
  testutil::WriteFile(src + "\\listed.txt", Content("listed.txt"));
  testutil::WriteFile(src + "\\fresh.txt", Content("fresh.txt"));
  auto over = [](HWND target) {
    RECT r;
    GetWindowRect(target, &r);
    POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MoveCursor(at);
    return WindowFromPoint(at);
  };
  ASSERT_EQ(slot->ArchiveList, over(slot->ArchiveList));
  pilot::Pilot p;
  // The quiet engine run is followed by the protocol's one second before the list is read again.
  const DWORD start = GetTickCount();
  SendMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({src + "\\listed.txt"})), 0);
  EXPECT_GE(GetTickCount() - start, 1000u);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\", \"-o\", \"listed.txt\"], "
                         "\"data\": {\"listed.txt\": \"" + testutil::Hex(Content("listed.txt")) + "\"}}",
                         dir),
            "")
      << Journal();

  // The workspace, with no window under the pointer.
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump(50);
  RECT client;
  GetClientRect(MdiClientWindow, &client);
  POINT corner = {client.right - 5, 5};
  ClientToScreen(MdiClientWindow, &corner);
  MoveCursor(corner);
  ASSERT_EQ(MdiClientWindow, WindowFromPoint(corner));
  pilot::Step name = pilot::Press("Create A New Archive", "", IDOK);
  name.type = {{IDC_NEWARC_NAME, "MADE"}, {IDC_NEWARC_FOLDER, dir}};
  p.Add(name);
  SendMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({src + "\\fresh.txt"})), 0);
  Pump(50);
  EXPECT_EQ(CheckArchive(dir + "\\MADE.Zip",
                         "{\"names\": [\"fresh.txt\"], \"data\": {\"fresh.txt\": \"" +
                             testutil::Hex(Content("fresh.txt")) + "\"}}",
                         dir),
            "")
      << Journal();

  // The list of dropped files cannot be written (a folder holds its name): nothing is asked
  // or added, and the user is told.
  const std::string made = ReadFile(dir + "\\MADE.Zip");
  const std::string list = m.folder() + "\\TK5TEMP\\tk5files";
  DeleteFileA(list.c_str());
  ASSERT_TRUE(CreateDirectoryA(list.c_str(), nullptr));
  p.Add(pilot::Press("Tamrik", "list of the dropped files could not be written", IDOK));
  SendMessageA(m.frame(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({src + "\\listed.txt"})), 0);
  Pump(50);
  EXPECT_EQ(ReadFile(dir + "\\MADE.Zip"), made);
  RemoveDirectoryA(list.c_str());
  EXPECT_PILOT_CLEAN(p);
}

TEST(Operations, TestRunsTheEngineAndAMissingEngineSays3057) {
  std::string dir = testutil::ScratchDir("ops_test_data");
  Manager m("ops_test", Ini(dir));
  AddPrograms(m);
  HWND w = OpenZipWindow(std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip");
  ASSERT_TRUE(w);
  SlotOf(w)->LastFocusedList = SlotOf(w)->ArchiveList;
  pilot::Pilot p({pilot::Leave("Unzipping")});
  m.Command(CMD_TEST);
  Pump(50);
  DeleteFileA((m.folder() + "\\TK53NTI1.DLL").c_str());
  Select(SlotOf(w), {"a.txt"});
  p.Add(pilot::Press("Tamrik", "TK53NTI1.DLL", IDOK));
  m.Command(CMD_EXTRACT);
  EXPECT_FALSE(Exists(dir + "\\a.txt"));
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
