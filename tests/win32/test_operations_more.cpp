// test_operations_more.cpp -- comments, repairs, self-extractors, ARJ joins and renames in the
// in-process manager with the real engines, the runner and the PKZIP, pkzipfix, ZIP2EXE and
// ARJ stand-ins. Comments are read back by Python's zipfile, repaired and self-extracting
// archives pass 7z t; a password that a DOS line cannot carry is refused and asked again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/common/free_space.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

using namespace manager_test;
using testutil::Exists;
using testutil::Journal;
using testutil::Occurrences;
using testutil::ReadFile;
using testutil::UseJournal;

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

constexpr int kCommentEdit = 150;  // the zip engine's comment dialog
const char kCommentCaption[] = "Add/Edit Archive Comments";

std::string Content(const std::string& name) {
  std::string s;
  for (int i = 0; i < 40; ++i) s += name + "\n";
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::string Ini(const std::string& target, const std::string& extra = "") {
  return "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\nrestore_subdirs=On\r\n" + extra +
         "\r\n[Confirmation]\r\ntarget_dir=False\r\ndelete=False\r\ndrag_n_drop=False\r\n[Defaults]\r\nTarget=" +
         target + "\r\n";
}

void AddPrograms(const Manager& m) {
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "PKZIP.EXE", "PKUNZIP.EXE", "PKZIPFIX.EXE", "ZIP2EXE.EXE",
                        "ARJ.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
}

std::string Fixture(const std::string& name, const std::string& dir, const std::string& as) {
  std::string to = dir + "\\" + as;
  CopyFileA((std::string(TK_MORE_ARCHIVES) + "\\" + name).c_str(), to.c_str(), FALSE);
  return to;
}

// A window on dir, with archive (a full path, or "" for none) in its archive list.
HWND OpenIn(const std::string& dir, const std::string& archive, int kind = kListZip) {
  SetCurrentDirectoryA(dir.c_str());
  char buf[300];
  lstrcpynA(buf, archive.c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kind, "*.*", "*.*");
  Pump(50);
  if (w == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1))) return nullptr;
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  Pump(20);
  return w;
}

int Count(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }

int IndexOf(HWND list, std::string name) {
  for (int i = 0; i < Count(list); ++i) {
    std::string field = ListLine(list, i);
    field = field.substr(0, field.find('\t'));
    for (char& c : field)
      if (c == '\\') c = '/';
    if (lstrcmpiA(field.c_str(), name.c_str()) == 0) return i;
  }
  return -1;
}

// Selects the named lines of a list and makes it the window's last focused list.
void Select(ArchiveWindowSlot* slot, HWND list, const std::vector<std::string>& names) {
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (const std::string& n : names) {
    int i = IndexOf(list, n);
    ASSERT_GE(i, 0) << n;
    SendMessageA(list, LB_SETSEL, TRUE, i);
  }
  slot->LastFocusedList = list;
}

// zip_update_check.py (7z t and zipfile) started as a Linux program; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& json, const std::string& work) {
  return testutil::CheckZipArchive(TK_ZIP_CHECK, archive, json, work);
}

// The journal line of one program ("pkzip: ...").
std::string JournalLine(const std::string& who) {
  std::string j = Journal();
  size_t at = j.find(who + ": line=");
  return at == std::string::npos ? "" : j.substr(at, j.find('\n', at) - at);
}

pilot::Step Type(const std::string& caption, int edit, const std::string& text) {
  pilot::Step s = pilot::Press(caption, "", IDOK);
  s.type = {{edit, text}};
  return s;
}

// A box about the name typed in a dialog: OK, and then, in the dialog still open, another name
// and OK, or Cancel when the name is empty.
HWND& AskedAgain() {
  static HWND dialog;
  return dialog;
}
std::string& NextName() {
  static std::string name;
  return name;
}
void CALLBACK TypeAgain(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND d = AskedAgain();
  if (!IsWindow(d)) return;
  if (NextName().empty()) {
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  SetDlgItemTextA(d, IDC_JOIN_NEW_NAME, NextName().c_str());
  PostMessageA(d, WM_COMMAND, IDOK, 0);
}
pilot::Step ThenInTheDialog(const std::string& text, const std::string& next_name) {
  pilot::Step s = pilot::Press("Tamrik", text, IDOK);
  s.before = [next_name] {
    AskedAgain() = FindWindowA(nullptr, "Join Arj Files");
    NextName() = next_name;
    // The timer comes once the box has gone: its OK is posted before.
    SetTimer(nullptr, 0, 0, TypeAgain);
  };
  return s;
}

TEST(OperationsMore, ZipCommentsByTheEngineReadBackByZipfile) {
  std::string dir = testutil::ScratchDir("more comment engine");
  Manager m("more_comment_engine", Ini(dir));
  AddPrograms(m);
  std::string archive = Fixture("notes.zip", dir, "notes copy.zip");
  HWND w = OpenIn(dir, archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_EQ(Count(slot->ArchiveList), 3);
  slot->LastFocusedList = slot->ArchiveList;
  pilot::Pilot p({Type(kCommentCaption, kCommentEdit, "The archive's title")});
  m.Command(CMD_COMMENT_TITLE);
  Pump(50);
  // Members selected in the archive list while the directory list had the focus last: the
  // members get the comments, not the directory's files.
  Select(slot, slot->ArchiveList, {"a.txt", "sub/c.txt"});
  Select(slot, slot->DirectoryList, {"notes copy.zip"});
  p.Add(Type(kCommentCaption, kCommentEdit, "first note"));
  p.Add(Type(kCommentCaption, kCommentEdit, "second note"));
  m.Command(CMD_COMMENT_FILES);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\"], \"comment\": \"The archive's title\", "
                         "\"comments\": {\"a.txt\": \"first note\", \"b.txt\": \"\", \"sub/c.txt\": \"second note\"}}",
                         dir),
            "");
  // The window read the archive again: its comment line is shown.
  bool comment_line = false;
  for (int i = 0; i < Count(slot->ArchiveList); ++i) comment_line |= ListLine(slot->ArchiveList, i)[0] == '>';
  EXPECT_TRUE(comment_line);
  // The directory list focused: Title comments the file selected there, not the window's
  // archive; an .EXE that holds no ZIP is refused.
  std::string other = Fixture("notes.zip", dir, "other.zip");
  testutil::WriteFile(dir + "\\plain.exe", "MZ no archive here");
  RefreshDirList(slot);
  Select(slot, slot->DirectoryList, {"other.zip"});
  p.Add(Type(kCommentCaption, kCommentEdit, "Another title"));
  m.Command(CMD_COMMENT_TITLE);
  EXPECT_EQ(CheckArchive(other, "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\"], \"comment\": \"Another title\"}", dir),
            "");
  Select(slot, slot->DirectoryList, {"plain.exe"});
  p.Add(pilot::Press("Tamrik", "may be invalid", IDOK));
  m.Command(CMD_COMMENT_TITLE);
  // Nothing selected in the archive list: 3014, nothing runs.
  SendMessageA(slot->ArchiveList, LB_SETSEL, FALSE, -1);
  p.Add(pilot::Press("Tamrik", "Please select at least one file", IDOK));
  m.Command(CMD_COMMENT_FILES);
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsMore, ZipCommentByPkzipWithAPasswordTheDosLineCanCarry) {
  std::string dir = testutil::ScratchDir("more comment pkzip");
  UseJournal(dir);
  Manager m("more_comment_pkzip", Ini(dir, "password=On\r\n"));
  AddPrograms(m);
  std::string archive = Fixture("notes.zip", dir, "notes copy.zip");
  HWND w = OpenIn(dir, archive);
  ASSERT_TRUE(w);
  SlotOf(w)->LastFocusedList = SlotOf(w)->ArchiveList;
  SetEnvironmentVariableA("TK_PKZIP_TYPED", "Typed in PKZIP");
  // "x *" would split the DOS line and its tail would become a file pattern.
  pilot::Pilot p({Type("Password Protection", IDC_PASSWORD_EDIT, "x *"),
                  pilot::Press("Tamrik", "may not hold blanks", IDOK),
                  Type("Password Protection", IDC_PASSWORD_EDIT, "Secret42")});
  m.Command(CMD_COMMENT_TITLE);
  SetEnvironmentVariableA("TK_PKZIP_TYPED", nullptr);
  Pump(50);
  std::string line = JournalLine("pkzip");
  EXPECT_NE(line.find(" -z "), std::string::npos) << Journal();
  EXPECT_NE(line.find(" -s*** "), std::string::npos) << Journal();
  EXPECT_EQ(Journal().find("Secret42"), std::string::npos) << Journal();
  EXPECT_EQ(Journal().find("x *"), std::string::npos) << Journal();
  // The DOS window is shown normally, so that the user can type.
  EXPECT_NE(Journal().find("show=[5]"), std::string::npos) << Journal();
  EXPECT_EQ(PasswordText[0], 0);
  EXPECT_EQ(CheckArchive(archive, "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\"], \"comment\": \"Typed in PKZIP\"}", dir),
            "");
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsMore, RepairedZipPassesSevenZip) {
  std::string dir = testutil::ScratchDir("more repair");
  UseJournal(dir);
  Manager m("more_repair", Ini(dir));
  AddPrograms(m);
  std::string damaged = Fixture("damaged.zip", dir, "damaged.zip");
  ASSERT_NE(CheckArchive(damaged, "{}", dir), "") << "the fixture must be damaged";
  HWND w = OpenIn(dir, "");
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  Select(slot, slot->DirectoryList, {"damaged.zip"});
  pilot::Pilot p;
  m.Command(CMD_REPAIR_ZIP);
  Pump(50);
  std::string fixed = dir + "\\PKFIXED.ZIP";
  ASSERT_TRUE(Exists(fixed)) << Journal();
  EXPECT_EQ(CheckArchive(fixed, "{\"names\": [\"keep1.txt\", \"keep2.bin\", \"keep3.txt\"]}", dir), "");
  EXPECT_GE(IndexOf(slot->DirectoryList, "PKFIXED.ZIP"), 0) << "the directory list is refreshed";
  // The name and the window's folder, run there; minimised with the progress view off.
  std::string line = JournalLine("pkzipfix");
  EXPECT_NE(line.find("damaged.zip "), std::string::npos) << line;
  EXPECT_NE(Journal().find(" -B"), std::string::npos) << Journal();

  // Express mode: the picked path stands twice.
  ASSERT_TRUE(DeleteFileA(fixed.c_str())) << GetLastError();
  ManagerMode = 0;
  lstrcpynA(FileNameBuf, damaged.c_str(), sizeof FileNameBuf);
  SetCurrentDirectoryA(dir.c_str());
  EXPECT_EQ(RepairZipArchive(m.frame(), WM_COMMAND, CMD_EXPRESS_REPAIR_ZIP, 0), 1);
  ManagerMode = 1;
  EXPECT_TRUE(Exists(fixed));

  // Less than twice the archive free: 3005 before anything runs, also for the floppies' rule.
  static uint64_t free_bytes;
  free_bytes = 2 * static_cast<uint64_t>(ReadFile(damaged).size()) - 1;
  SetOperationFreeBytesForTests([](char) { return free_bytes; });
  ASSERT_TRUE(!Exists(fixed) || DeleteFileA(fixed.c_str())) << GetLastError();
  Select(slot, slot->DirectoryList, {"damaged.zip"});
  p.Add(pilot::Press("Tamrik", "Insufficient disk space", IDOK));
  m.Command(CMD_REPAIR_ZIP);
  SetOperationFreeBytesForTests(nullptr);
  EXPECT_FALSE(Exists(fixed));
  // An archive in use cannot be opened for writing: 3006. The lock must be taken, and hold
  // through the command, for the case to say anything.
  HANDLE busy = testutil::HoldExclusively(damaged);
  const DWORD lock_error = GetLastError();
  ASSERT_NE(busy, INVALID_HANDLE_VALUE) << "cannot lock " << damaged << ": error " << lock_error;
  Select(slot, slot->DirectoryList, {"damaged.zip"});
  p.Add(pilot::Press("Tamrik", "didn't create", IDOK));
  m.Command(CMD_REPAIR_ZIP);
  EXPECT_TRUE(testutil::HeldByOther(damaged)) << "the lock held through the command";
  CloseHandle(busy);
  EXPECT_FALSE(Exists(fixed)) << Journal();
  // Not a ZIP name: 3039.
  testutil::WriteFile(dir + "\\other.txt", "text");
  RefreshDirList(slot);
  Select(slot, slot->DirectoryList, {"other.txt"});
  p.Add(pilot::Press("Tamrik", "may be invalid", IDOK));
  m.Command(CMD_REPAIR_ZIP);
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsMore, SelfExtractorListsAndExtractsByteIdentical) {
  std::string dir = testutil::ScratchDir("more sfx");
  std::string out = testutil::ScratchDir("more sfx out");
  UseJournal(dir);
  Manager m("more_sfx", Ini(out, "password=On\r\n"));
  AddPrograms(m);
  std::string archive = Fixture("notes.zip", dir, "sfx.zip");
  HWND w = OpenIn(dir, archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  slot->LastFocusedList = slot->ArchiveList;
  pilot::Pilot p;  // the ZIP command never asks for a password
  m.Command(CMD_ZIP_SELF_EXTRACTOR);
  Pump(50);
  std::string exe = dir + "\\SFX.EXE";
  ASSERT_TRUE(Exists(exe)) << Journal();
  EXPECT_NE(Journal().find("show=[5]"), std::string::npos) << Journal();
  EXPECT_GE(IndexOf(slot->DirectoryList, "SFX.EXE"), 0) << "the directory list is refreshed";
  EXPECT_EQ(CheckArchive(exe, "{\"names\": [\"a.txt\", \"b.txt\", \"sub/c.txt\"], \"prefix\": \"4d5a\"}", dir), "");
  // A path without ".ZIP" is refused.
  Select(slot, slot->DirectoryList, {"journal.txt"});
  p.Add(pilot::Press("Tamrik", "Only ZIP files", IDOK));
  m.Command(CMD_ZIP_SELF_EXTRACTOR);

  HWND x = OpenIn(dir, exe);
  ASSERT_TRUE(x);
  ArchiveWindowSlot* xs = SlotOf(x);
  ASSERT_EQ(Count(xs->ArchiveList), 3);
  Select(xs, xs->ArchiveList, {"a.txt", "b.txt", "sub/c.txt"});
  m.Command(CMD_EXTRACT);
  Pump(50);
  for (const char* n : {"a.txt", "b.txt", "sub/c.txt"}) {
    std::string path = out + "\\" + n;
    for (char& c : path)
      if (c == '/') c = '\\';
    EXPECT_EQ(ReadFile(path), Content(n)) << n;
  }
  EXPECT_PILOT_CLEAN(p);
}

#ifdef TK_HAVE_ARJ
// Runs the ARJ stand-in of the program folder in dir, to make the archives a test starts from.
bool RunArj(const Manager& m, const std::string& dir, const std::string& args) {
  std::string program = m.folder() + "\\ARJ.EXE";
  std::string line = "\"" + program + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code == 0;
}

// What "7z t -bb1" says of an archive, as a Linux program.
std::string SevenZipTest(const std::string& archive, const std::string& work) {
  return testutil::RunPython("import sys,os,subprocess; r=subprocess.run(['7z','t','-bb1',sys.argv[1]],"
                             "stdout=subprocess.PIPE,stderr=subprocess.STDOUT); open(sys.argv[2]+'.part','wb')"
                             ".write(r.stdout); os.replace(sys.argv[2]+'.part',sys.argv[2])",
                             {archive}, work + "\\7z.txt");
}

TEST(OperationsMore, ArjJoinRenameCommentRepairAndSelfExtractor) {
  std::string dir = testutil::ScratchDir("more arj");
  UseJournal(dir);
  Manager m("more_arj", Ini(dir));
  AddPrograms(m);
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) testutil::WriteFile(dir + "\\" + n, Content(n));
  ASSERT_TRUE(RunArj(m, dir, "A A.ARJ one.txt") && RunArj(m, dir, "A B.ARJ two.txt") &&
              RunArj(m, dir, "A C.ARJ three.txt"));
  HWND w = OpenIn(dir, "");
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  const std::string list_file = m.folder() + "\\TK5TEMP\\tk5files";

  // Join: the three into the archive typed in the dialog; the names on line-feed lines.
  Select(slot, slot->DirectoryList, {"A.ARJ", "B.ARJ", "C.ARJ"});
  pilot::Pilot p({Type("Join Arj Files", IDC_JOIN_NEW_NAME, "ALL.ARJ")});
  m.Command(CMD_JOIN_ARJ);
  Pump(50);
  EXPECT_EQ(ReadFile(list_file), "A.ARJ\nB.ARJ\nC.ARJ\n");
  std::string t = SevenZipTest(dir + "\\ALL.ARJ", dir);
  for (const char* n : {"T one.txt", "T two.txt", "T three.txt", "Everything is Ok"})
    EXPECT_NE(t.find(n), std::string::npos) << n << "\n" << t << Journal();
  // A typed name that would split the DOS line is refused; nothing runs, and the dialog stays
  // for another name (here none: Cancel).
  Select(slot, slot->DirectoryList, {"A.ARJ", "B.ARJ"});
  p.Add(Type("Join Arj Files", IDC_JOIN_NEW_NAME, "NEW.ARJ !X"));
  p.Add(ThenInTheDialog("NEW.ARJ !X", ""));
  m.Command(CMD_JOIN_ARJ);
  EXPECT_EQ(Occurrences(Journal(), " J "), 2) << Journal();  // the runner's and ARJ's lines of the first
  // An empty name would leave ARJ without its target: asked for, and the name typed next in the
  // dialog still open joins them.
  Select(slot, slot->DirectoryList, {"A.ARJ", "B.ARJ"});
  p.Add(Type("Join Arj Files", IDC_JOIN_NEW_NAME, ""));
  p.Add(ThenInTheDialog("Please enter a filename", "AB.ARJ"));
  m.Command(CMD_JOIN_ARJ);
  Pump(50);
  t = SevenZipTest(dir + "\\AB.ARJ", dir);
  for (const char* n : {"T one.txt", "T two.txt", "Everything is Ok"})
    EXPECT_NE(t.find(n), std::string::npos) << n << "\n" << t << Journal();
  // A name that is no ARJ archive stops before the dialog.
  Select(slot, slot->DirectoryList, {"A.ARJ", "one.txt"});
  p.Add(pilot::Press("Tamrik", "Only ARJ files", IDOK));
  m.Command(CMD_JOIN_ARJ);

  // Rename: the archive list's members, whatever list had the focus, each on a line-feed line.
  HWND a = OpenIn(dir, dir + "\\ALL.ARJ", kListArj);
  ASSERT_TRUE(a);
  ArchiveWindowSlot* as = SlotOf(a);
  Select(as, as->ArchiveList, {"one.txt", "three.txt"});
  Select(as, as->DirectoryList, {"A.ARJ"});
  testutil::WriteFile(dir + "\\answers.txt", "uno.txt\ntres.txt\n");
  SetEnvironmentVariableA("TK_ARJ_ANSWERS", (dir + "\\answers.txt").c_str());
  m.Command(CMD_RENAME_IN_ARJ);
  Pump(50);
  EXPECT_EQ(ReadFile(list_file), "one.txt\nthree.txt\n");
  EXPECT_GE(IndexOf(as->ArchiveList, "uno.txt"), 0);
  EXPECT_GE(IndexOf(as->ArchiveList, "tres.txt"), 0);
  EXPECT_GE(IndexOf(as->ArchiveList, "two.txt"), 0);
  EXPECT_NE(Journal().find("show=[5]"), std::string::npos) << Journal();

  // The archive's comment, typed in ARJ's window: the list shows it as its title.
  testutil::WriteFile(dir + "\\answers.txt", "Joined by ARJ\n\n");
  as->LastFocusedList = as->ArchiveList;
  m.Command(CMD_COMMENT_TITLE);
  Pump(50);
  SetEnvironmentVariableA("TK_ARJ_ANSWERS", nullptr);
  EXPECT_NE(Journal().find(" C -z "), std::string::npos) << Journal();
  bool title = false;
  for (int i = 0; i < Count(as->ArchiveList); ++i) title |= ListLine(as->ArchiveList, i).rfind("> Title", 0) == 0;
  EXPECT_TRUE(title);
  t = SevenZipTest(dir + "\\ALL.ARJ", dir);
  EXPECT_NE(t.find("Everything is Ok"), std::string::npos) << t;

  // Repair and self-extractor of a file of the directory list, run in its folder.
  Select(as, as->DirectoryList, {"ALL.ARJ"});
  m.Command(CMD_REPAIR_ARJ);
  Select(as, as->DirectoryList, {"ALL.ARJ"});
  m.Command(CMD_ARJ_SELF_EXTRACTOR);
  std::string j = Journal();
  EXPECT_NE(j.find("ARJ e ALL.ARJ -jr -w"), std::string::npos) << j;
  EXPECT_NE(j.find("ARJ F ALL.ARJ ... -je -w"), std::string::npos) << j;
  // The program lies beside the archive: a DOS program with the whole archive behind it.
  const std::string exe = dir + "\\ALL.EXE";
  ASSERT_TRUE(Exists(exe)) << j;
  const std::string program = ReadFile(exe), archive = ReadFile(dir + "\\ALL.ARJ");
  EXPECT_EQ(program.substr(0, 2), "MZ");
  ASSERT_GT(program.size(), archive.size());
  EXPECT_EQ(program.substr(program.size() - archive.size()), archive);
  EXPECT_GE(IndexOf(as->DirectoryList, "ALL.EXE"), 0) << "the directory list is refreshed";

  // A ZIP window has no members to rename: 3029.
  std::string zip = Fixture("notes.zip", dir, "notes.zip");
  HWND z = OpenIn(dir, zip);
  ASSERT_TRUE(z);
  Select(SlotOf(z), SlotOf(z)->ArchiveList, {"a.txt"});
  p.Add(pilot::Press("Tamrik", "damaged or invalid ARJ", IDOK));
  m.Command(CMD_RENAME_IN_ARJ);
  EXPECT_PILOT_CLEAN(p);
}
#else
TEST(OperationsMore, ArjJoinRenameCommentRepairAndSelfExtractor) {
  GTEST_SKIP() << "the ARJ.EXE stand-in is not built";
}
#endif

}  // namespace
