// test_operations_convert.cpp -- conversions and virus scans in the in-process manager, from a
// program folder whose path holds a blank, with the real engines, the runner and the stand-ins
// of PKZIP/PKUNZIP, the ARC and LZH programs and both kinds of scanner: a ZIP made anew in the
// 2.x form in its source's place (and not from an earlier conversion's leftovers) or beside a
// self-extractor, ARC and LZH to ZIP, ZIP to ARJ and back, a first phase that fails and a file
// of the wrong kind (the source kept untouched), scans without a scanner (nothing scanned, and
// said so), scans that reach each scanner with the right target, and an archive scan that sees
// only that archive's members (a failed extraction scans nothing; a self-extractor goes to the
// engine).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/core/settings_rules.h"
#include "manager/manager_state.h"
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
using testutil::ReadFile;
using testutil::UseJournal;

std::string Archives() { return TK_CONVERT_ARCHIVES; }

// The scanners and the ARC and LZH programs lie in a folder without blanks, as the settings
// name them.
std::string Tools() {
  std::string t = testutil::ScratchDir("convert_tools");
  for (const char* f : {"ARC.EXE", "LHARC.EXE", "SCANDOS.EXE", "SCANWIN.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (t + "\\" + f).c_str(), FALSE);
  return t;
}

std::string Ini(const std::string& tools, const std::string& utilities = "") {
  return "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\nzip_DPMI=On\r\nuse_32bit_ins=On\r\n"
         "[Utilities]\r\nARC=" + tools + "\\ARC.EXE\r\nLZH=" + tools + "\\LHARC.EXE\r\n" + utilities +
         "[Confirmation]\r\ntarget_dir=False\r\ndelete=False\r\ndrag_n_drop=False\r\n";
}

void AddPrograms(const Manager& m) {
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "PKZIP.EXE", "PKUNZIP.EXE", "ARJ.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
}

void Put(const std::string& from, const std::string& dir, const std::string& as) {
  ASSERT_TRUE(CopyFileA((Archives() + "\\" + from).c_str(), (dir + "\\" + as).c_str(), FALSE)) << from;
}

// An archive window on dir, active, its directory list focused and current.
ArchiveWindowSlot* OpenIn(const std::string& dir, const std::string& archive = "") {
  SetCurrentDirectoryA(dir.c_str());
  char buf[300];
  lstrcpynA(buf, archive.c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kListZip, "*.*", "*.*");
  Pump(20);
  if (!w || w == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1))) return nullptr;
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  Pump(20);
  ArchiveWindowSlot* s = SlotOf(w);
  s->LastFocusedList = s->DirectoryList;
  return s;
}

// Selects one file of the directory list, read anew.
void SelectFile(ArchiveWindowSlot* s, const std::string& name) {
  RefreshDirList(s);
  HWND list = s->DirectoryList;
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (ListLine(list, i).compare(0, name.size() + 1, name + "\t") == 0) {
      SendMessageA(list, LB_SETSEL, TRUE, i);
      return;
    }
  ADD_FAILURE() << name << " is not in the directory list";
}

// convert_check.py: 7z t and zipfile, the members by full name with their contents; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& names, const std::string& work) {
  return testutil::RunChecker(TK_CONVERT_CHECK, {archive, names}, work);
}

// A Windows scanner is not waited for: its line comes when it comes.
std::string AwaitJournal(const std::string& what) {
  for (int i = 0; i < 200 && Journal().find(what) == std::string::npos; ++i) Pump(50);
  return Journal();
}

int FilesIn(const std::string& dir) {
  int n = 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

// The unzip engine's window while it tests a converted archive: it closes itself.
pilot::Step UnzippingWindow() {
  pilot::Step s = pilot::Leave("Unzipping");
  s.repeat = true;
  return s;
}

TEST(Convert, Zip2xTakesTheSourcesPlaceOnlyOnceProvedAndArcAndLzhBecomeZips) {
  std::string dir = testutil::ScratchDir("convert_ok");
  Manager m("convert ok", Ini(Tools()));
  AddPrograms(m);
  Put("conv.zip", dir, "C.ZIP");
  Put("conv.arc", dir, "O.ARC");
  Put("conv.lzh", dir, "L.LZH");
  // An earlier conversion's leftover must not end up in this one's archive.
  std::string temp = m.folder() + "\\TK5TEMP\\tmp41720";
  CreateDirectoryA(temp.c_str(), nullptr);
  testutil::WriteFile(temp + "\\leftover.txt", "from before");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Step test_window = pilot::Leave("Unzipping");
  pilot::Pilot p({test_window});
  SelectFile(s, "C.ZIP");
  m.Command(CMD_ZIP_TO_ZIP2);
  // Every member keeps its folder.
  EXPECT_EQ(CheckArchive(dir + "\\C.ZIP", "a.txt,b.txt,sub/c.txt", dir), "");
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720.zip"));
  EXPECT_EQ(FilesIn(temp), 0);

  // A self-extractor becomes a ZIP beside it, and goes once that is proved.
  Put("sfx.exe", dir, "D.EXE");
  p.Add(test_window);
  SelectFile(s, "D.EXE");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(CheckArchive(dir + "\\D.ZIP", "a.txt,b.txt", dir), "");
  EXPECT_FALSE(Exists(dir + "\\D.EXE"));

  SelectFile(s, "O.ARC");
  m.Command(CMD_ARC_TO_ZIP);
  EXPECT_EQ(CheckArchive(dir + "\\O.ZIP", "one.txt,two.txt", dir), "");
  EXPECT_EQ(ReadFile(dir + "\\O.ARC"), ReadFile(Archives() + "\\conv.arc"));
  SelectFile(s, "L.LZH");
  m.Command(CMD_LZH_TO_ZIP);
  EXPECT_EQ(CheckArchive(dir + "\\L.ZIP", "four.bin,three.txt", dir), "");
  EXPECT_EQ(ReadFile(dir + "\\L.LZH"), ReadFile(Archives() + "\\conv.lzh"));

  // LHA extracts without folders: of X.TXT and SUB\X.TXT one would be lost, to either target.
  // Nothing runs, and the user is told which members; a header that cannot be read is said so.
  Put("namesakes.lzh", dir, "N.LZH");
  testutil::WriteFile(dir + "\\K.LZH", ReadFile(Archives() + "\\conv.lzh").substr(0, 20));
  const struct {
    const char* archive;
    int command;
    const char* says;
    const char* made;
  } refused[] = {
      {"N.LZH", CMD_LZH_TO_ZIP, "all but one of them would be lost:\nX.TXT\nSUB\\X.TXT", "N.ZIP"},
      {"N.LZH", CMD_LZH_TO_ARJ, "all but one of them would be lost:\nX.TXT\nSUB\\X.TXT", "N.ARJ"},
      {"K.LZH", CMD_LZH_TO_ZIP, "K.LZH\ncould not be read", "K.ZIP"},
  };
  for (const auto& r : refused) {
    const std::string before = ReadFile(dir + "\\" + r.archive);
    p.Add(pilot::Press("Tamrik", r.says, IDOK));
    SelectFile(s, r.archive);
    m.Command(r.command);
    EXPECT_FALSE(Exists(dir + "\\" + r.made)) << r.made;
    EXPECT_EQ(ReadFile(dir + "\\" + r.archive), before) << r.archive;
    EXPECT_FALSE(Exists(temp)) << r.made;
    EXPECT_FALSE(Exists(temp + ".zip")) << r.made;
    EXPECT_FALSE(Exists(temp + ".arj")) << r.made;
  }
  EXPECT_PILOT_CLEAN(p);
}

TEST(Convert, AFailedStepOrTheWrongKindKeepsTheSourceAndLeavesNothingBehind) {
  std::string dir = testutil::ScratchDir("convert_fail");
  std::string tools = Tools();
  Manager m("convert fail", Ini(tools));
  AddPrograms(m);
  Put("crc.zip", dir, "E.ZIP");
  Put("conv.zip", dir, "F.ARC");
  Put("conv.arc", dir, "G.ARC");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p;
  // bad.txt does not extract clean: the engine says so.
  pilot::Step errors = pilot::Press("", "Would You Like To View Them", IDNO);
  errors.repeat = true;
  p.Add(errors);
  // The extraction stops there: good.txt, which came out, goes into no archive.
  p.Add(pilot::Press("Tamrik", "the unzip engine\nstopped with an error", IDOK));
  SelectFile(s, "E.ZIP");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(ReadFile(dir + "\\E.ZIP"), ReadFile(Archives() + "\\crc.zip"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720.zip"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));

  // ZIP data under an ARC name goes to no ARC program, and leaves no temporary folder.
  p.Add(pilot::Press("Tamrik", "holds no ARC archive", IDOK));
  SelectFile(s, "F.ARC");
  m.Command(CMD_ARC_TO_ZIP);
  EXPECT_FALSE(Exists(dir + "\\F.ZIP"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));

  // An ARC program that is not there extracts nothing: no phase 2, no new archive.
  {
    SettingsLock set;
    lstrcpyA(set->ArcProgram, (tools + "\\NOARC.EXE").c_str());
  }
  p.Add(pilot::Press("Tamrik", "NOARC.EXE\nstopped with an error", IDOK));
  SelectFile(s, "G.ARC");
  m.Command(CMD_ARC_TO_ZIP);
  EXPECT_FALSE(Exists(dir + "\\G.ZIP"));
  EXPECT_EQ(ReadFile(dir + "\\G.ARC"), ReadFile(Archives() + "\\conv.arc"));

  // A packer that fails: the extracted members do not stay in the work directory.
  DeleteFileA((m.folder() + "\\ARJ.EXE").c_str());
  Put("conv.zip", dir, "H.ZIP");
  p.Add(pilot::Press("Tamrik", "ARJ\nstopped with an error", IDOK));
  SelectFile(s, "H.ZIP");
  m.Command(CMD_ZIP_TO_ARJ);
  EXPECT_FALSE(Exists(dir + "\\H.ARJ"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720.arj"));
  EXPECT_EQ(ReadFile(dir + "\\H.ZIP"), ReadFile(Archives() + "\\conv.zip"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Convert, AnArchiveOfTheNewNameIsReplacedOnlyAfterYes) {
  std::string dir = testutil::ScratchDir("convert_taken");
  Manager m("convert taken", Ini(Tools()));
  AddPrograms(m);
  Put("sfx.exe", dir, "D.EXE");
  Put("conv.zip", dir, "D.ZIP");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p({UnzippingWindow(), pilot::Press("Tamrik", "D.ZIP\nalready exists", IDNO)});
  // No: neither the self-extractor nor the ZIP of its name changes, and nothing is left behind.
  SelectFile(s, "D.EXE");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(ReadFile(dir + "\\D.EXE"), ReadFile(Archives() + "\\sfx.exe"));
  EXPECT_EQ(ReadFile(dir + "\\D.ZIP"), ReadFile(Archives() + "\\conv.zip"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720.zip"));
  // Yes: D.ZIP is the self-extractor's members alone, not a merge, and the program goes.
  p.Add(pilot::Press("Tamrik", "D.ZIP\nalready exists", IDYES));
  SelectFile(s, "D.EXE");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(CheckArchive(dir + "\\D.ZIP", "a.txt,b.txt", dir), "");
  EXPECT_FALSE(Exists(dir + "\\D.EXE"));
  // A folder of the new name cannot be replaced: refused before anything runs.
  Put("conv.zip", dir, "F.ZIP");
  ASSERT_TRUE(CreateDirectoryA((dir + "\\F.ARJ").c_str(), nullptr));
  p.Add(pilot::Press("Tamrik", "cannot be replaced", IDOK));
  SelectFile(s, "F.ZIP");
  m.Command(CMD_ZIP_TO_ARJ);
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
  EXPECT_PILOT_CLEAN(p);
}

// The small drive's files, so that each run starts from an empty one.
void EmptyFolder(const std::string& dir) {
  for (const std::string& f : testutil::FilesIn(dir)) DeleteFileA((dir + "\\" + f).c_str());
}

TEST(Convert, OnAFullDiskTheSourceStaysAsItWasAndTheProvedCopyIsNamed) {
  const std::string small = TK_CONVERT_SMALL_DRIVE;
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA((small + "\\").c_str(), nullptr, &total, nullptr) || total.QuadPart > 1024 * 1024)
    GTEST_SKIP() << "no small drive at " << small << " (mounting a tmpfs failed)";
  EmptyFolder(small);
  Manager m("convert full", Ini(Tools()));
  AddPrograms(m);
  // The archive fills most of the drive: its converted copy, built in the work directory on
  // another drive, cannot be written beside it.
  Put("big.zip", small, "C.ZIP");
  const std::string source = small + "\\C.ZIP", original = ReadFile(source);
  const std::string proof = m.folder() + "\\TK5TEMP\\tmp41720.zip";
  ArchiveWindowSlot* s = OpenIn(small);
  ASSERT_TRUE(s);
  pilot::Pilot p({UnzippingWindow(), pilot::Press("Tamrik", "could not take its place. It is in\n" + proof, IDOK)});
  SelectFile(s, "C.ZIP");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(ReadFile(source), original);
  EXPECT_EQ(CheckArchive(proof, "a.txt,noise.bin", m.folder()), "");
  // Nothing of the attempt is left on the full drive.
  EXPECT_EQ(testutil::FilesIn(small), std::vector<std::string>{"C.ZIP"});
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
  EXPECT_PILOT_CLEAN(p);
  SetCurrentDirectoryA(m.folder().c_str());
  m.Close();
  EmptyFolder(small);
}

TEST(Convert, AProvedCopyThatCannotTakeItsPlaceIsKeptAndGoesOnlyWhenTheUserSays) {
  std::string dir = testutil::ScratchDir("convert_kept");
  Manager m("convert kept", Ini(Tools()));
  AddPrograms(m);
  Put("conv.zip", dir, "C.ZIP");
  const std::string source = dir + "\\C.ZIP", original = ReadFile(source);
  const std::string proof = m.folder() + "\\TK5TEMP\\tmp41720.zip";
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p({UnzippingWindow(), pilot::Press("Tamrik", "could not take its place", IDOK)});
  // Open without leave to delete: the new archive cannot replace it.
  HANDLE held = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SelectFile(s, "C.ZIP");
  m.Command(CMD_ZIP_TO_ZIP2);
  CloseHandle(held);
  EXPECT_EQ(ReadFile(source), original);
  EXPECT_EQ(CheckArchive(proof, "a.txt,b.txt,sub/c.txt", dir), "");
  const std::string kept = ReadFile(proof);

  // The next conversion asks before it lets the kept copy go: No converts nothing.
  p.Add(pilot::Press("Tamrik", "Delete it and convert now?", IDNO));
  SelectFile(s, "C.ZIP");
  m.Command(CMD_ZIP_TO_ZIP2);
  EXPECT_EQ(ReadFile(proof), kept);
  EXPECT_EQ(ReadFile(source), original);
  EXPECT_PILOT_CLEAN(p);
  // Closing the manager clears the work directory, but for the kept copy.
  m.Close();
  EXPECT_EQ(ReadFile(proof), kept);
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
}

#ifdef TK_HAVE_ARJ
TEST(Convert, ZipToArjAndBack) {
  std::string dir = testutil::ScratchDir("convert_arj");
  Manager m("convert arj", Ini(Tools()));
  AddPrograms(m);
  Put("conv.zip", dir, "A.ZIP");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p;
  SelectFile(s, "A.ZIP");
  m.Command(CMD_ZIP_TO_ARJ);
  ASSERT_TRUE(Exists(dir + "\\A.ARJ"));
  // Back to ZIP under another name: the members came through ARJ unchanged.
  ASSERT_TRUE(MoveFileA((dir + "\\A.ARJ").c_str(), (dir + "\\B.ARJ").c_str()));
  SelectFile(s, "B.ARJ");
  m.Command(CMD_ARJ_TO_ZIP);
  EXPECT_EQ(CheckArchive(dir + "\\B.ZIP", "a.txt,b.txt,c.txt", dir), "");

  // The conversion keeps no folders: of X.TXT and SUB\X.TXT one would be lost. Nothing runs,
  // and the user is told which members.
  Put("namesakes.zip", dir, "N.ZIP");
  p.Add(pilot::Press("Tamrik", "all but one of them would be lost:\nX.TXT\nSUB\\X.TXT", IDOK));
  SelectFile(s, "N.ZIP");
  m.Command(CMD_ZIP_TO_ARJ);
  EXPECT_FALSE(Exists(dir + "\\N.ARJ"));
  EXPECT_EQ(ReadFile(dir + "\\N.ZIP"), ReadFile(Archives() + "\\namesakes.zip"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\tmp41720.arj"));
  EXPECT_PILOT_CLEAN(p);
}
#endif

TEST(Scan, WithoutAScannerNothingIsScannedAndTheUserIsTold) {
  std::string dir = testutil::ScratchDir("scan_none");
  UseJournal(dir);
  std::string tools = Tools();
  Manager m("scan none", Ini(tools));
  AddPrograms(m);
  Put("conv.zip", dir, "A.ZIP");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Step none = pilot::Press("Tamrik", "no virus scan program is set up", IDOK);
  pilot::Pilot p({none, none, none});
  m.Command(CMD_SCAN_DIRECTORY);
  SelectFile(s, "A.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  m.Command(CMD_SCAN_DRIVE);
  {
    SettingsLock set;
    lstrcpyA(set->VirusDetector, (tools + "\\GONE.EXE").c_str());
  }
  p.Add(pilot::Press("Tamrik", "was not found", IDOK));
  m.Command(CMD_SCAN_DIRECTORY);
  EXPECT_EQ(Journal(), "");  // neither the runner nor an extraction ran
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\a.txt"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(Scan, EachScannerReceivesItsTarget) {
  std::string dir = testutil::ScratchDir("scan_dos");
  UseJournal(dir);
  std::string tools = Tools();
  Manager m("scan dos", Ini(tools, "Virus Detector=" + tools + "\\SCANDOS.EXE\r\nWinEnv=False\r\n"));
  AddPrograms(m);
  Put("conv.zip", dir, "A.ZIP");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p;
  std::string work = m.folder() + "\\TK5TEMP";

  // The directory: the runner with " -V", shown, and the window's directory as the target.
  m.Command(CMD_SCAN_DIRECTORY);
  std::string j = Journal();
  char short_dir[MAX_PATH] = "";
  GetShortPathNameA(dir.c_str(), short_dir, sizeof short_dir);
  EXPECT_NE(j.find("scandos: target [" + std::string(short_dir) + "\\*.*] folder [" + dir + "]"), std::string::npos) << j;
  EXPECT_NE(j.find(" -V]"), std::string::npos) << j;
  EXPECT_EQ(j.find(" -B"), std::string::npos) << j;

  // The archive chosen in the directory list: its members extracted into the scan folder of
  // the work directory, which is what the scanner is given.
  SelectFile(s, "A.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  j = Journal();
  char short_scan[MAX_PATH] = "";
  GetShortPathNameA((work + "\\tmpscan").c_str(), short_scan, sizeof short_scan);
  EXPECT_NE(j.find("scandos: target [" + std::string(short_scan) + "\\*.*]"), std::string::npos) << j;
  size_t at = j.rfind("scandos:");
  ASSERT_NE(at, std::string::npos) << j;
  std::string last = j.substr(at);
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(last.find(f), std::string::npos) << f << " " << last;
  EXPECT_EQ(ReadFile(work + "\\tmpscan\\b.txt").size(), 496u);

  // A Windows scanner: started alone in the window's directory, and with the drive typed.
  WritePrivateProfileStringA("Utilities", "WinEnv", "True", m.ini().c_str());
  {
    SettingsLock set;
    lstrcpyA(set->VirusDetector, (tools + "\\SCANWIN.EXE").c_str());
  }
  m.Command(CMD_SCAN_DIRECTORY);
  j = AwaitJournal("scanwin:");
  EXPECT_NE(j.find("scanwin: target [] folder [" + dir + "]"), std::string::npos) << j;
  pilot::Step drive = pilot::Press("Virus Detection Check", "", IDOK);
  drive.type = {{IDC_SCAN_DRIVE_LETTER, "z"}};
  p.Add(drive);
  m.Command(CMD_SCAN_DRIVE);
  j = AwaitJournal("scanwin: target [z:]");
  EXPECT_NE(j.find("scanwin: target [z:] folder [z:\\]"), std::string::npos) << j;
  EXPECT_PILOT_CLEAN(p);
}

// The files the DOS scanner found in its last run.
std::string LastScan() {
  std::string j = Journal();
  size_t at = j.rfind("scandos:");
  if (at == std::string::npos) return "";
  at = j.find("files [", at);
  return at == std::string::npos ? "" : j.substr(at, j.find(']', at) - at + 1);
}

TEST(Scan, OnlyThisArchivesMembersAreScannedAndAFailedExtractionScansNothing) {
  std::string dir = testutil::ScratchDir("scan_members");
  UseJournal(dir);
  std::string tools = Tools();
  Manager m("scan members", Ini(tools, "Virus Detector=" + tools + "\\SCANDOS.EXE\r\nWinEnv=False\r\n"));
  AddPrograms(m);
  Put("conv.zip", dir, "A.ZIP");
  Put("crc.zip", dir, "E.ZIP");
  Put("sfx.exe", dir, "D.EXE");
  // What earlier views and scans left in the work directory is not this archive's.
  const std::string work = m.folder() + "\\TK5TEMP";
  CreateDirectoryA((work + "\\tmpscan").c_str(), nullptr);
  testutil::WriteFile(work + "\\viewed.txt", "an earlier view");
  testutil::WriteFile(work + "\\tmpscan\\scanned.txt", "an earlier scan");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p;
  SelectFile(s, "A.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  std::string last = LastScan();
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(last.find(f), std::string::npos) << f << " " << last;
  for (const char* f : {"viewed.txt", "scanned.txt"}) EXPECT_EQ(last.find(f), std::string::npos) << f << " " << last;
  // The file picked is the window's, wherever the process stands (the Defaults dialog leaves
  // it in the working directory): a namesake there is not what is scanned.
  const std::string elsewhere = testutil::ScratchDir("scan_members elsewhere");
  Put("namesakes.zip", elsewhere, "A.ZIP");
  SetCurrentDirectoryA(elsewhere.c_str());
  SelectFile(s, "A.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  last = LastScan();
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(last.find(f), std::string::npos) << f << " " << last;
  EXPECT_EQ(last.find("X.TXT"), std::string::npos) << last;

  // A member that does not come out clean: the scanner is not started on what did.
  pilot::Step errors = pilot::Press("", "Would You Like To View Them", IDNO);
  errors.repeat = true;
  p.Add(errors);
  p.Add(pilot::Press("Tamrik", "could not all be extracted", IDOK));
  SelectFile(s, "E.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  EXPECT_EQ(testutil::Occurrences(Journal(), "scandos:"), 2) << Journal();

  // A ZIP self-extractor open in the window goes to the engine, not to ARJ.
  ArchiveWindowSlot* x = OpenIn(dir, dir + "\\D.EXE");
  ASSERT_TRUE(x);
  x->LastFocusedList = x->ArchiveList;
  m.Command(CMD_SCAN_ARCHIVE);
  last = LastScan();
  for (const char* f : {"a.txt", "b.txt"}) EXPECT_NE(last.find(f), std::string::npos) << f << " " << last;
  EXPECT_EQ(last.find("c.txt"), std::string::npos) << last;
  EXPECT_EQ(Journal().find("arj:"), std::string::npos) << Journal();
  EXPECT_PILOT_CLEAN(p);
}

TEST(Scan, NamesakesInFoldersAreEachScannedAndAHalfDoneDosExtractionScansNothing) {
  std::string dir = testutil::ScratchDir("scan_namesakes");
  UseJournal(dir);
  std::string tools = Tools();
  Manager m("scan namesakes", Ini(tools, "Virus Detector=" + tools + "\\SCANDOS.EXE\r\nWinEnv=False\r\n"));
  AddPrograms(m);
  Put("namesakes.zip", dir, "N.ZIP");
  Put("crc.zip", dir, "E.ZIP");
  ArchiveWindowSlot* s = OpenIn(dir);
  ASSERT_TRUE(s);
  pilot::Pilot p;
  // The clean SUB\X.TXT does not take the place of the infected X.TXT at the root.
  SelectFile(s, "N.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  std::string j = Journal();
  EXPECT_NE(j.find("files [X.TXT,SUB\\X.TXT] infected [X.TXT]"), std::string::npos) << j;

  // PKUNZIP stops at the damaged member: what came out before it is not scanned as the whole.
  SwitchFlags |= mgr::kSwUsePkzip;
  pilot::Step errors = pilot::Press("", "Would You Like To View Them", IDNO);
  errors.repeat = true;
  p.Add(errors);
  p.Add(pilot::Press("Tamrik", "could not all be extracted", IDOK));
  SelectFile(s, "E.ZIP");
  m.Command(CMD_SCAN_ARCHIVE);
  SwitchFlags &= ~mgr::kSwUsePkzip;
  j = Journal();
  EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
  EXPECT_EQ(testutil::Occurrences(j, "scandos:"), 1) << j;
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
