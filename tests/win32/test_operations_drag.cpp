// test_operations_drag.cpp -- drags inside the manager through the drop dispatcher, as the lists
// hand them over, with the real engines, the runner and the PKZIP and PKUNZIP stand-ins, from a program folder
// whose path holds a blank: files added and moved into a ZIP archive (7-Zip tests it, it lists
// again, a move deletes only what arrived, a failing add keeps every source), members extracted
// and moved out (byte for byte; a member that did not arrive stays in the archive), and
// transfers between two ZIP windows (the target holds the members, the source is unchanged, or
// after a move emptied of exactly what arrived), into an ARJ archive through ARJ.EXE too.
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
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

using namespace manager_test;
using testutil::Exists;
using testutil::Hex;
using testutil::ReadFile;
using testutil::UnixPath;

std::string Content(const std::string& name) { return testutil::LinesThenBytes(name + "\n", 40); }

std::string Ini(const std::string& extra = "") {
  return "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\nrestore_subdirs=On\r\n"
         "store_pathnames=None\r\n" + extra + "\r\n[Confirmation]\r\ntarget_dir=False\r\ndelete=False\r\n"
         "drag_n_drop=False\r\n";
}

void AddPrograms(const Manager& m) {
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "PKZIP.EXE", "PKUNZIP.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
}

std::string Fixture(const char* name) { return std::string(TK_DRAG_ARCHIVES) + "\\" + name; }

std::string CopyOf(const char* fixture, const std::string& to) {
  CopyFileA(Fixture(fixture).c_str(), to.c_str(), FALSE);
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return to;
}

// Selects the lines whose first field (folders "\" read as "/") is one of names.
void Select(HWND list, const std::vector<std::string>& names) {
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (const std::string& n : names) {
    bool found = false;
    for (int i = 0; i < ListCount(list); ++i) {
      std::string field = ListLine(list, i);
      field = field.substr(0, field.find('\t'));
      for (char& c : field)
        if (c == '\\') c = '/';
      if (field == n) {
        SendMessageA(list, LB_SETSEL, TRUE, i);
        found = true;
      }
    }
    ASSERT_TRUE(found) << n;
  }
}

// The directory list of the window shows dir.
void ShowDirectory(ArchiveWindowSlot* slot, const std::string& dir) {
  lstrcpynA(slot->CurrentDirectory, dir.c_str(), sizeof slot->CurrentDirectory);
  RefreshDirList(slot);
}

void Drop(HWND owner, HWND source, HWND target, int mode) {
  DragMode = mode;
  DropRecord r = {source, target};
  DispatchDrop(owner, kListDropMessage, 0, &r);
  Pump(50);
}

// zip_update_check.py under Python, started from inside Wine: 7z t and zipfile; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& json, const std::string& work) {
  return testutil::CheckZipArchive(TK_ZIP_CHECK, archive, json, work);
}

// 7-Zip tests an ARJ archive and finds exactly these members ("stored=content-of" as in Expect),
// each with its content; "" when all holds.
std::string CheckArj(const std::string& archive, const std::vector<std::string>& names, const std::string& work) {
  std::vector<std::string> args{archive};
  args.insert(args.end(), names.begin(), names.end());
  const std::string script =
      "import sys,subprocess,os\n"
      "a,rep=sys.argv[1],sys.argv[-1]\n"
      "c=lambda n:(n+chr(10))*40\n"
      "p=[]\n"
      "t=subprocess.run(['7z','t',a],stdout=subprocess.PIPE,stderr=subprocess.STDOUT)\n"
      "p+=[] if t.returncode==0 else ['7z t: '+t.stdout.decode(errors='replace')[-300:]]\n"
      "l=subprocess.run(['7z','l','-slt',a],stdout=subprocess.PIPE).stdout.decode(errors='replace')\n"
      "got=[x[7:] for x in l.splitlines() if x.startswith('Path = ')][1:]\n"
      "want=[x.split('=')[0] for x in sys.argv[2:-1]]\n"
      "p+=[] if sorted(got)==sorted(want) else ['names: want %s got %s'%(want,got)]\n"
      "for x in sys.argv[2:-1]:\n"
      " n,f=(x.split('=')+[x])[:2]\n"
      " d=subprocess.run(['7z','x','-so',a,n],stdout=subprocess.PIPE,stderr=subprocess.DEVNULL).stdout\n"
      " p+=[] if d==c(f).encode()+bytes(range(256)) else ['contents of '+n]\n"
      "open(rep+'.part','w').write(chr(10).join(p) if p else 'OK'); os.replace(rep+'.part',rep)";
  return testutil::RunPython(script, args, work + "\\arjcheck.txt");
}

// Runs a program in a folder and waits for it.
void RunIn(const std::string& dir, std::string line) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) << line;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// {"names": [...], "data": {...}} with every name's content, optionally over same_as less removed.
std::string Expect(const std::vector<std::string>& names, const std::string& same_as = "",
                   const std::vector<std::string>& removed = {}) {
  std::string j = "{\"names\": [", d;
  for (size_t i = 0; i < names.size(); ++i) {
    // "c.txt=sub/c.txt": stored as c.txt, with the content of the member sub/c.txt.
    std::string name = names[i].substr(0, names[i].find('=')), from = names[i].substr(names[i].find('=') + 1);
    j += (i ? ", \"" : "\"") + name + "\"";
    d += (i ? ", \"" : "\"") + name + "\": \"" + Hex(Content(from)) + "\"";
  }
  j += "], \"data\": {" + d + "}";
  if (!same_as.empty()) {
    j += ", \"same_as\": \"" + UnixPath(same_as) + "\", \"removed\": [";
    for (size_t i = 0; i < removed.size(); ++i) j += (i ? ", \"" : "\"") + removed[i] + "\"";
    j += "]";
  }
  return j + "}";
}

TEST(OperationsDrag, AddAndMoveFilesIntoAZipArchive) {
  std::string dir = testutil::ScratchDir("drag_add_data");
  std::string src = testutil::ScratchDir("drag add src");
  for (const char* f : {"one.txt", "two.bin", "five.txt", "six.txt"}) testutil::WriteFile(src + "\\" + f, Content(f));
  CreateDirectoryA((src + "\\docs").c_str(), nullptr);
  testutil::WriteFile(src + "\\docs\\three.txt", Content("three.txt"));
  Manager m("drag_add", Ini());
  AddPrograms(m);
  std::string archive = CopyOf("drag.zip", dir + "\\drag target.zip");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ShowDirectory(slot, src);
  pilot::Pilot p;

  // A plain drag adds: the archive tests clean, lists again, and the files stay.
  Select(slot->DirectoryList, {"one.txt", "two.bin"});
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragCopy);
  EXPECT_EQ(ListCount(slot->ArchiveList), 6);
  EXPECT_EQ(CheckArchive(archive, Expect({"one.txt", "two.bin"}, Fixture("drag.zip")), dir), "");
  EXPECT_TRUE(Exists(src + "\\one.txt") && Exists(src + "\\two.bin"));

  // A move: the files and the dragged folder go once they are in the archive.
  ShowDirectory(slot, src);
  Select(slot->DirectoryList, {"five.txt", "[docs]"});
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragMove);
  EXPECT_EQ(ListCount(slot->ArchiveList), 8);
  EXPECT_EQ(CheckArchive(archive, Expect({"one.txt", "two.bin", "three.txt", "five.txt"}, Fixture("drag.zip")), dir), "");
  EXPECT_FALSE(Exists(src + "\\five.txt"));
  EXPECT_FALSE(Exists(src + "\\docs"));
  EXPECT_TRUE(Exists(src + "\\one.txt"));
  EXPECT_EQ(DragMode, mgr::kDragCopy);

  // A move whose add fails (the archive cannot be replaced) keeps every source.
  std::string before = ReadFile(archive);
  SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY);
  p.Add(pilot::Press("VUDAV", "One Or More Errors", IDNO));
  p.Add(pilot::Press("Tamrik", "did not arrive intact", IDOK));
  ShowDirectory(slot, src);
  Select(slot->DirectoryList, {"six.txt"});
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragMove);
  SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(src + "\\six.txt"), Content("six.txt"));
  EXPECT_TRUE(ReadFile(archive) == before) << "the archive changed";
  EXPECT_PILOT_CLEAN(p);
}

// The archive already holds the very file under a folder, and the add fails: the file stored
// elsewhere is no proof, so the source stays.
TEST(OperationsDrag, MoveKeepsASourceWhoseTwinLiesInAnotherFolder) {
  std::string dir = testutil::ScratchDir("drag_twin_data");
  std::string src = testutil::ScratchDir("drag_twin_src");
  testutil::WriteFile(src + "\\six.txt", Content("six.txt"));
  Manager m("drag_twin", Ini());
  AddPrograms(m);
  std::string archive = CopyOf("twin.zip", dir + "\\twin.zip");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ShowDirectory(slot, src);
  const std::string before = ReadFile(archive);
  SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY);
  pilot::Pilot p({pilot::Press("VUDAV", "One Or More Errors", IDNO), pilot::Press("Tamrik", "did not arrive intact", IDOK)});
  Select(slot->DirectoryList, {"six.txt"});
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragMove);
  SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(src + "\\six.txt"), Content("six.txt"));
  EXPECT_TRUE(ReadFile(archive) == before) << "the archive changed";
  EXPECT_PILOT_CLEAN(p);
}

// Free space is counted in 64 bits: a drop that needs more than 4 GB goes onto a drive with
// 10 GB free, which a 32-bit count (at most 4 GB - 1) refused as full; a drive short of room
// refuses it and the archive stays as it was.
TEST(OperationsDrag, DriveWithMoreThanFourGigabytesFreeTakesTheDrop) {
  struct Seams {
    ~Seams() {
      SetFreeBytesProbeForTests(nullptr);
      SetOperationFreeBytesForTests(nullptr);
    }
  } seams;
  std::string dir = testutil::ScratchDir("drag_space_data");
  std::string src = testutil::ScratchDir("drag space src");
  testutil::WriteFile(src + "\\one.txt", Content("one.txt"));
  testutil::WriteFile(src + "\\two.bin", Content("two.bin"));
  Manager m("drag_space", Ini());
  AddPrograms(m);
  std::string archive = CopyOf("drag.zip", dir + "\\space.zip");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ShowDirectory(slot, src);
  pilot::Pilot p;

  SetFreeBytesProbeForTests([](char) -> uint32_t { return 0xFFFFFFFFu; });  // a big drive in 32 bits
  SetOperationFreeBytesForTests([](char) -> uint64_t { return 10ull << 30; });
  // The target archive counts twice: 3 GB of it ask for 6 GB.
  SetWindowLongA(w, kLongArchiveFileSize, static_cast<LONG>(0xC0000000u));
  Select(slot->DirectoryList, {"one.txt"});
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragCopy);
  EXPECT_EQ(CheckArchive(archive, Expect({"one.txt"}, Fixture("drag.zip")), dir), "");

  const std::string before = ReadFile(archive);
  SetOperationFreeBytesForTests([](char) -> uint64_t { return 1000; });
  ShowDirectory(slot, src);
  Select(slot->DirectoryList, {"two.bin"});
  p.Add(pilot::Press("Tamrik", "Insufficient disk space", IDOK));
  Drop(w, slot->DirectoryList, slot->ArchiveList, mgr::kDragCopy);
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsDrag, ExtractAndMoveMembersOntoADirectoryList) {
  std::string dir = testutil::ScratchDir("drag_extract_data");
  std::string out = testutil::ScratchDir("drag extract out");
  Manager m("drag_extract", Ini());
  AddPrograms(m);
  std::string archive = CopyOf("drag.zip", dir + "\\drag source.zip");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ShowDirectory(slot, out);
  pilot::Pilot p;

  // Folders kept, a member named "-o" extracted as a name, the archive untouched.
  Select(slot->ArchiveList, {"a.txt", "sub/c.txt", "-o"});
  Drop(w, slot->ArchiveList, slot->DirectoryList, mgr::kDragCopy);
  EXPECT_EQ(ReadFile(out + "\\a.txt"), Content("a.txt"));
  EXPECT_EQ(ReadFile(out + "\\sub\\c.txt"), Content("sub/c.txt"));
  EXPECT_EQ(ReadFile(out + "\\-o"), Content("-o"));
  EXPECT_FALSE(Exists(out + "\\b.txt"));
  EXPECT_TRUE(ReadFile(archive) == ReadFile(Fixture("drag.zip"))) << "the archive changed";

  // A move: extracted whole, then deleted from the archive alone.
  Select(slot->ArchiveList, {"b.txt"});
  Drop(w, slot->ArchiveList, slot->DirectoryList, mgr::kDragMove);
  EXPECT_EQ(ReadFile(out + "\\b.txt"), Content("b.txt"));
  EXPECT_EQ(ListCount(slot->ArchiveList), 3);
  EXPECT_EQ(CheckArchive(archive, Expect({}, Fixture("drag.zip"), {"b.txt"}), dir), "");

  // A member that cannot be written where it goes (a file of its name held open) stays in the
  // archive although the drag was a move.
  testutil::WriteFile(out + "\\a.txt", "older");
  HANDLE held = CreateFileA((out + "\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  p.Add(pilot::Press("DIVUROD", "One Or More Errors", IDNO));
  Select(slot->ArchiveList, {"a.txt"});
  Drop(w, slot->ArchiveList, slot->DirectoryList, mgr::kDragMove);
  CloseHandle(held);
  EXPECT_EQ(ReadFile(out + "\\a.txt"), "older");
  EXPECT_EQ(ListCount(slot->ArchiveList), 3);
  EXPECT_EQ(CheckArchive(archive, Expect({}, Fixture("drag.zip"), {"b.txt"}), dir), "");
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsDrag, ExtractWithPasswordRunsPkunzipWithShortPathsAndLeavesNoPassword) {
  std::string dir = testutil::ScratchDir("drag pw data");
  std::string out = testutil::ScratchDir("drag pw out");
  std::string journal = dir + "\\journal.txt";
  SetEnvironmentVariableA("TK_JOURNAL", journal.c_str());
  Manager m("drag_pw", Ini("extract_with_password=On\r\n"));
  AddPrograms(m);
  std::string archive = CopyOf("drag.zip", dir + "\\my source.zip");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ShowDirectory(slot, out);
  pilot::Step s = pilot::Press("", "", IDOK);
  s.type = {{IDC_PASSWORD_EDIT, "Secret42"}};
  pilot::Pilot p({s});
  Select(slot->ArchiveList, {"sub/c.txt"});
  Drop(w, slot->ArchiveList, slot->DirectoryList, mgr::kDragCopy);
  SetEnvironmentVariableA("TK_JOURNAL", nullptr);
  EXPECT_EQ(ReadFile(out + "\\sub\\c.txt"), Content("sub/c.txt"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  std::string j = Exists(journal) ? ReadFile(journal) : "";
  EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
  EXPECT_NE(j.find("-s***"), std::string::npos) << j;
  EXPECT_EQ(j.find("Secret42"), std::string::npos) << j;
  // The DOS line carries the 8.3 forms: no blank splits the archive or the program path.
  EXPECT_EQ(j.find("my source.zip"), std::string::npos) << j;
  EXPECT_EQ(j.find("Tamrik Folder\\pkunzip"), std::string::npos) << j;
  EXPECT_EQ(PasswordText[0], 0);
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsDrag, TransferBetweenTwoZipWindows) {
  std::string dir = testutil::ScratchDir("drag transfer data");
  Manager m("drag_transfer", Ini());
  AddPrograms(m);
  std::string source = CopyOf("drag.zip", dir + "\\from here.zip");
  std::string target = CopyOf("target.zip", dir + "\\to there.zip");
  HWND ws = OpenZipWindow(source);
  HWND wt = OpenZipWindow(target);
  ASSERT_TRUE(ws && wt);
  ArchiveWindowSlot* s = SlotOf(ws);
  ArchiveWindowSlot* t = SlotOf(wt);
  const std::string work = m.folder() + "\\TK5TEMP";
  // A stale file in the work directory must not stand in for a member.
  testutil::WriteFile(work + "\\c.txt", "stale");
  pilot::Pilot p;

  // A move whose add fails (the target cannot be replaced) deletes nothing from the source.
  const std::string target_before = ReadFile(target);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  p.Add(pilot::Press("VUDAV", "One Or More Errors", IDNO));
  Select(s->ArchiveList, {"b.txt"});
  Drop(ws, s->ArchiveList, t->ArchiveList, mgr::kDragMove);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(ReadFile(source) == ReadFile(Fixture("drag.zip"))) << "the source changed";
  EXPECT_TRUE(ReadFile(target) == target_before) << "the target changed";
  EXPECT_EQ(ListCount(s->ArchiveList), 4);

  Select(s->ArchiveList, {"a.txt", "sub/c.txt"});
  Drop(ws, s->ArchiveList, t->ArchiveList, mgr::kDragCopy);
  EXPECT_EQ(ListCount(t->ArchiveList), 3);
  EXPECT_EQ(CheckArchive(target, Expect({"keep.txt", "a.txt", "c.txt=sub/c.txt"}), dir), "");
  EXPECT_TRUE(ReadFile(source) == ReadFile(Fixture("drag.zip"))) << "the source changed";
  EXPECT_FALSE(Exists(work + "\\a.txt") || Exists(work + "\\c.txt"));

  // A move: the source loses exactly what arrived.
  Select(s->ArchiveList, {"b.txt", "-o"});
  Drop(ws, s->ArchiveList, t->ArchiveList, mgr::kDragMove);
  EXPECT_EQ(CheckArchive(target, Expect({"keep.txt", "a.txt", "c.txt=sub/c.txt", "b.txt", "-o"}), dir), "");
  EXPECT_EQ(CheckArchive(source, Expect({}, Fixture("drag.zip"), {"b.txt", "-o"}), dir), "");
  EXPECT_EQ(ListCount(s->ArchiveList), 2);
  EXPECT_EQ(ListCount(t->ArchiveList), 5);
  EXPECT_FALSE(Exists(work + "\\b.txt") || Exists(work + "\\-o"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsDrag, MoveFromZipIntoArjThroughTheArjProgram) {
  std::string dir = testutil::ScratchDir("drag_arj_data");
  Manager m("drag_arj", Ini());
  AddPrograms(m);
  CopyFileA((testutil::ProgramFolder() + "\\ARJ.EXE").c_str(), (m.folder() + "\\ARJ.EXE").c_str(), FALSE);
  testutil::WriteFile(dir + "\\keep.txt", Content("keep.txt"));
  RunIn(dir, "\"" + m.folder() + "\\ARJ.EXE\" A target.arj keep.txt");
  DeleteFileA((dir + "\\keep.txt").c_str());
  std::string source = CopyOf("drag.zip", dir + "\\source.zip");
  HWND ws = OpenZipWindow(source);
  char path[300];
  lstrcpynA(path, (dir + "\\target.arj").c_str(), sizeof path);
  HWND wt = OpenArchiveWindow(path, kListArj, "*.*", "*.*");
  Pump(50);
  ASSERT_TRUE(ws && wt && wt != reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)));
  ArchiveWindowSlot* s = SlotOf(ws);
  ArchiveWindowSlot* t = SlotOf(wt);
  ASSERT_EQ(ListCount(t->ArchiveList), 1);
  pilot::Pilot p;
  Select(s->ArchiveList, {"a.txt", "sub/c.txt"});
  Drop(ws, s->ArchiveList, t->ArchiveList, mgr::kDragMove);
  EXPECT_EQ(ListCount(t->ArchiveList), 3);
  EXPECT_EQ(CheckArj(dir + "\\target.arj", {"keep.txt", "a.txt", "c.txt=sub/c.txt"}, dir), "");
  EXPECT_EQ(CheckArchive(source, Expect({}, Fixture("drag.zip"), {"a.txt", "sub/c.txt"}), dir), "");
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\a.txt") || Exists(m.folder() + "\\TK5TEMP\\c.txt"));

  // A file moved from the directory list into the ARJ archive: "ARJ A", then deleted.
  std::string src = testutil::ScratchDir("drag arj src");
  testutil::WriteFile(src + "\\nine.txt", Content("nine.txt"));
  ShowDirectory(t, src);
  Select(t->DirectoryList, {"nine.txt"});
  Drop(wt, t->DirectoryList, t->ArchiveList, mgr::kDragMove);
  EXPECT_EQ(ListCount(t->ArchiveList), 4);
  EXPECT_EQ(CheckArj(dir + "\\target.arj", {"keep.txt", "a.txt", "c.txt=sub/c.txt", "nine.txt"}, dir), "");
  EXPECT_FALSE(Exists(src + "\\nine.txt"));
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
