// test_operations_view.cpp -- viewing, running, freshening and updating in the in-process
// manager, from a program folder whose path holds a blank: a viewed member reaches the
// registered viewer (the recorder) with its stored bytes, never a stale copy left in TK5TEMP,
// and its password neither on disk nor in a journal; a run member starts from the work
// directory with its DLL beside it; Freshen and Update (Manager and Express, engine, PKZIP and
// ARJ) rewrite the archive so that 7-Zip and zipfile read the new bytes and every other member
// unchanged.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/dialogs/dialogs.h"
#include "manager/core/settings_rules.h"
#include "manager/manager_state.h"
#include "manager/operations/operations.h"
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
using testutil::Hex;
using testutil::Journal;
using testutil::ReadFile;
using testutil::UnixPath;
using testutil::UseJournal;

std::string Content(const std::string& name) { return testutil::LinesThenBytes(name + "\n", 30); }

std::string Ini(const std::string& extra = "") {
  return "[switches]\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\nstore_pathnames=None\r\n" + extra +
         "\r\n[Confirmation]\r\ntarget_dir=False\r\n";
}

void AddPrograms(const Manager& m) {
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "PKZIP.EXE", "PKUNZIP.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
}

// The starting archive, by an independent writer, with members dated 2020: docs/readme.tkv,
// RUNME.EXE (the recorder's program), HELPER.DLL, a.txt and b.txt.
std::string MakeKit(const std::string& dir) {
  std::string archive = dir + "\\view kit.zip";
  std::string exe = testutil::ProgramFolder() + "\\tkrecorder.exe";
  // Kept apart from the archive's folder, whose files an update would take.
  std::string input = testutil::ScratchDir("view_kit_input");
  testutil::WriteFile(input + "\\readme.in", Content("readme"));
  std::string script =
      "import sys,zipfile,os; a=sys.argv;"
      "z=zipfile.ZipFile(a[1],'w');"
      "w=lambda n,d,m: z.writestr(zipfile.ZipInfo(n,(2020,5,6,7,8,10)),d,compress_type=m);"
      "w('docs/readme.tkv',open(a[3],'rb').read(),zipfile.ZIP_DEFLATED);"
      "w('RUNME.EXE',open(a[2],'rb').read(),zipfile.ZIP_DEFLATED);"
      "w('HELPER.DLL',b'helper library '*20,zipfile.ZIP_STORED);"
      "[w(n,(n+chr(10))*30+''.join(map(chr,range(128))),zipfile.ZIP_DEFLATED) for n in ('a.txt','b.txt')];"
      "z.close(); open(a[4]+'.part','w').write('OK'); os.replace(a[4]+'.part',a[4])";
  std::string r = testutil::RunPython(script, {archive, exe, input + "\\readme.in"}, input + "\\made.txt");
  EXPECT_EQ(r, "");
  return archive;
}

// zip_update_check.py: 7z t and zipfile; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& json, const std::string& work) {
  return testutil::CheckZipArchive(TK_ZIP_CHECK, archive, json, work);
}

// The recorder starts on its own: wait until it has written its line.
std::string AwaitRecorder() {
  for (int i = 0; i < 200; ++i) {
    std::string j = Journal();
    if (j.find("recorder: ") != std::string::npos) return j;
    Pump(50);
  }
  return Journal();
}
std::string Upper(std::string s) {
  CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

// ".tkv" opens with the recorder in the test prefix.
struct ViewerClass {
  ViewerClass() {
    std::string command = "\"" + testutil::ProgramFolder() + "\\tkrecorder.exe\" \"%1\"";
    RegSetValueA(HKEY_CLASSES_ROOT, ".tkv", REG_SZ, "TkViewTest", 10);
    RegSetValueA(HKEY_CLASSES_ROOT, "TkViewTest\\shell\\open\\command", REG_SZ, command.c_str(),
                 static_cast<DWORD>(command.size()));
  }
  ~ViewerClass() {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkViewTest\\shell\\open\\command");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkViewTest\\shell\\open");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkViewTest\\shell");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "TkViewTest");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".tkv");
  }
};

int IndexOf(HWND list, const std::string& name) {
  for (int i = 0; i < ListCount(list); ++i) {
    std::string field = ListLine(list, i);
    field = field.substr(0, field.find('\t'));
    for (char& c : field)
      if (c == '\\') c = '/';
    if (field == name) return i;
  }
  return -1;
}

// The user's double-click on a member line, as the list reports it to its window.
void DoubleClick(ArchiveWindowSlot* slot, const std::string& name) {
  HWND list = slot->ArchiveList;
  int i = IndexOf(list, name);
  ASSERT_GE(i, 0) << name;
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  SendMessageA(list, LB_SETSEL, TRUE, i);
  SendMessageA(list, LB_SETCARETINDEX, i, 0);
  slot->LastFocusedList = list;
  SendMessageA(slot->ChildWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
               reinterpret_cast<LPARAM>(list));
  Pump(50);
}

void PlantStale(const std::string& path, const std::string& bytes) {
  testutil::WriteFile(path, bytes);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

TEST(OperationsView, ViewedMemberReachesTheViewerWithItsStoredBytes) {
  ViewerClass viewer;
  std::string dir = testutil::ScratchDir("view_data");
  UseJournal(dir);
  std::string archive = MakeKit(dir);
  {
    Manager m("view", Ini());
    AddPrograms(m);
    std::string work = m.folder() + "\\TK5TEMP";
    // A copy an earlier view left is replaced without a question.
    PlantStale(work + "\\readme.tkv", "stale copy");
    HWND w = OpenZipWindow(archive);
    ASSERT_TRUE(w);
    pilot::Pilot p;
    DoubleClick(SlotOf(w), "docs/readme.tkv");
    std::string j = AwaitRecorder();
    EXPECT_NE(Upper(j).find("README.TKV"), std::string::npos) << j;
    // Extracted without its folder, with the stored bytes.
    EXPECT_EQ(ReadFile(work + "\\readme.tkv"), Content("readme"));
    EXPECT_FALSE(Exists(work + "\\docs"));
    // A copy an earlier viewer still holds open cannot be replaced: it is not opened again.
    testutil::WriteFile(work + "\\readme.tkv", "stale copy");
    HANDLE held = CreateFileA((work + "\\readme.tkv").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    UseJournal(dir);
    p.Add(pilot::Press("Tamrik", "cannot be replaced", IDOK));
    DoubleClick(SlotOf(w), "docs/readme.tkv");
    Pump(1500);
    CloseHandle(held);
    EXPECT_EQ(Journal().find("recorder: "), std::string::npos) << Journal();
    EXPECT_PILOT_CLEAN(p);
  }
  // Through PKUNZIP with a password: a DOS line of 8.3 paths, the password in no file.
  UseJournal(dir);
  {
    Manager m("view_pw", Ini("extract_with_password=On\r\n"));
    AddPrograms(m);
    std::string work = m.folder() + "\\TK5TEMP";
    PlantStale(work + "\\readme.tkv", "stale copy");
    HWND w = OpenZipWindow(archive);
    ASSERT_TRUE(w);
    pilot::Step s = pilot::Press("", "", IDOK);
    s.type = {{IDC_PASSWORD_EDIT, "Secret42"}};
    pilot::Pilot p({s});
    DoubleClick(SlotOf(w), "docs/readme.tkv");
    std::string j = AwaitRecorder();
    EXPECT_EQ(ReadFile(work + "\\readme.tkv"), Content("readme"));
    EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
    EXPECT_NE(j.find("args=["), std::string::npos) << j;
    EXPECT_NE(j.find(" -T"), std::string::npos) << j;
    EXPECT_NE(j.find("-s***"), std::string::npos) << j;
    EXPECT_EQ(j.find("Secret42"), std::string::npos) << j;
    size_t line = j.find("pkunzip: line=[");
    std::string dos = line == std::string::npos ? "" : j.substr(line, j.find(']', line) - line);
    EXPECT_EQ(dos.find("Tamrik Folder"), std::string::npos) << dos;
    EXPECT_EQ(dos.find("view kit"), std::string::npos) << dos;
    EXPECT_FALSE(Exists(work + "\\cmndargs"));
    EXPECT_EQ(PasswordText[0], 0);
    EXPECT_PILOT_CLEAN(p);
  }
}

// A root member viewed is that member: its namesake in a folder, later in the archive, would
// land on the same work file.
TEST(OperationsView, ViewedRootMemberIsNotItsNamesakeInAFolder) {
  ViewerClass viewer;
  std::string dir = testutil::ScratchDir("view_twin_data");
  std::string archive = dir + "\\twin kit.zip";
  std::string script =
      "import sys,zipfile,os; a=sys.argv; z=zipfile.ZipFile(a[1],'w');"
      "z.writestr('readme.tkv','root copy '*10); z.writestr('sub/readme.tkv','folder copy '*10); z.close();"
      "open(a[2]+'.part','w').write('OK'); os.replace(a[2]+'.part',a[2])";
  ASSERT_EQ(testutil::RunPython(script, {archive}, dir + "\\made.txt"), "");
  UseJournal(dir);
  Manager m("view_twin", Ini());
  AddPrograms(m);
  std::string work = m.folder() + "\\TK5TEMP";
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  pilot::Pilot p;
  DoubleClick(SlotOf(w), "readme.tkv");
  AwaitRecorder();
  std::string root_copy;
  for (int i = 0; i < 10; ++i) root_copy += "root copy ";
  EXPECT_EQ(ReadFile(work + "\\readme.tkv"), root_copy);

  // PKUNZIP reads the root's name as that name in every folder: refused, nothing opened; the
  // folder's member has a name it takes alone.
  SwitchFlags |= mgr::kSwUsePkzip;
  UseJournal(dir);
  p.Add(pilot::Press("Tamrik", "sub\\readme.tkv", IDOK));
  DoubleClick(SlotOf(w), "readme.tkv");
  EXPECT_EQ(Journal(), "");
  DoubleClick(SlotOf(w), "sub/readme.tkv");
  std::string j = AwaitRecorder();
  SwitchFlags &= ~mgr::kSwUsePkzip;
  std::string folder_copy;
  for (int i = 0; i < 10; ++i) folder_copy += "folder copy ";
  EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
  EXPECT_EQ(ReadFile(work + "\\readme.tkv"), folder_copy);
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsView, RunMemberStartsFromTheWorkDirectoryWithItsDll) {
  std::string dir = testutil::ScratchDir("run_data");
  UseJournal(dir);
  std::string archive = MakeKit(dir);
  Manager m("run", Ini());
  AddPrograms(m);
  std::string work = m.folder() + "\\TK5TEMP";
  // Stale copies of the program and its library: neither may be what runs.
  PlantStale(work + "\\RUNME.EXE", "not a program");
  PlantStale(work + "\\HELPER.DLL", "stale library");
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  pilot::Pilot p;
  DoubleClick(SlotOf(w), "RUNME.EXE");
  std::string j = AwaitRecorder();
  size_t at = j.find("recorder: program=[");
  ASSERT_NE(at, std::string::npos) << j;
  std::string rec = j.substr(at, j.find("\r\n", at) - at);
  EXPECT_NE(Upper(rec).find("TK5TEMP\\RUNME.EXE]"), std::string::npos) << rec;
  EXPECT_NE(Upper(rec).find("TK5TEMP] SHOW="), std::string::npos) << rec;
  std::string helper;
  for (int i = 0; i < 20; ++i) helper += "helper library ";
  EXPECT_EQ(ReadFile(work + "\\HELPER.DLL"), helper);
  EXPECT_EQ(ReadFile(work + "\\RUNME.EXE"), ReadFile(testutil::ProgramFolder() + "\\tkrecorder.exe"));
  // A member that is no EXE or COM is refused.
  p.Add(pilot::Press("Tamrik", "Valid program extensions", IDOK));
  HWND list = SlotOf(w)->ArchiveList;
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  SendMessageA(list, LB_SETSEL, TRUE, IndexOf(list, "a.txt"));
  char path[MAX_PATH];
  lstrcpynA(path, (work + "\\a.txt").c_str(), sizeof path);
  RunArchiveMember(w, WM_COMMAND, 0, reinterpret_cast<LPARAM>(path));
  EXPECT_FALSE(Exists(work + "\\a.txt"));
  EXPECT_PILOT_CLEAN(p);
}

TEST(OperationsView, FreshenAndUpdateRewriteOnlyWhatIsNewer) {
  std::string dir = testutil::ScratchDir("fresh_data");
  std::string check = testutil::ScratchDir("fresh_check");
  UseJournal(check);
  std::string orig = MakeKit(dir);
  std::string archive = dir + "\\fresh kit.zip";
  CopyFileA(orig.c_str(), archive.c_str(), FALSE);
  DeleteFileA(orig.c_str());
  std::string orig_copy = check + "\\orig.zip";
  CopyFileA(archive.c_str(), orig_copy.c_str(), FALSE);
  // Beside the archive: a newer a.txt, and new.txt that the archive does not hold.
  testutil::WriteFile(dir + "\\a.txt", Content("a.txt new"));
  testutil::WriteFile(dir + "\\new.txt", Content("new.txt"));
  Manager m("fresh", Ini());
  AddPrograms(m);
  HWND w = OpenZipWindow(archive);
  ASSERT_TRUE(w);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_EQ(ListCount(slot->ArchiveList), 5);
  slot->LastFocusedList = slot->ArchiveList;
  pilot::Pilot p;
  // Freshen through PKZIP and the runner: a.txt is replaced, new.txt is not added.
  SwitchFlags |= mgr::kSwUsePkzip;
  m.Command(CMD_FRESHEN);
  SwitchFlags &= ~mgr::kSwUsePkzip;
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 5);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"same_as\": \"" + UnixPath(orig_copy) + "\", \"names\": [\"a.txt\"], \"data\": {\"a.txt\": \"" +
                             Hex(Content("a.txt new")) + "\"}}",
                         check),
            "");
  std::string j = Journal();
  EXPECT_NE(j.find("pkzip: line="), std::string::npos) << j;
  EXPECT_NE(j.find(" -f "), std::string::npos) << j;
  EXPECT_EQ(j.find("fresh kit"), std::string::npos) << j;  // the DOS line carries 8.3 forms
  EXPECT_NE(Upper(j).find("CWD=[" + Upper(dir) + "]"), std::string::npos) << j;
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  // Update through the zip engine: new.txt joins, the rest as it was.
  CopyFileA(archive.c_str(), orig_copy.c_str(), FALSE);
  m.Command(CMD_UPDATE);
  Pump(50);
  EXPECT_EQ(ListCount(slot->ArchiveList), 6);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"same_as\": \"" + UnixPath(orig_copy) + "\", \"names\": [\"new.txt\"], \"data\": {\"new.txt\": \"" +
                             Hex(Content("new.txt")) + "\"}}",
                         check),
            "");
  // Express Freshen: the archive picked in the open dialog; the manager ends in its folder,
  // which ExpArcDir then holds.
  CopyFileA(archive.c_str(), orig_copy.c_str(), FALSE);
  testutil::WriteFile(dir + "\\a.txt", Content("a.txt third"));
  SetCurrentDirectoryA(check.c_str());
  m.Command(CMD_MODE_EXPRESS);
  pilot::Step pick = pilot::Press("Select An Archive File", "", IDOK);
  pick.type = {{1148, archive}};
  p.Add(pick);
  m.Command(CMD_EXPRESS_FRESHEN);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive,
                         "{\"same_as\": \"" + UnixPath(orig_copy) + "\", \"names\": [\"a.txt\"], \"data\": {\"a.txt\": \"" +
                             Hex(Content("a.txt third")) + "\"}}",
                         check),
            "");
  EXPECT_EQ(Upper(manager_test::Ini(m.ini(), "Express File Dir", "ExpArcDir")), Upper(dir));
  EXPECT_EQ(Upper(testutil::CurrentDirectory()), Upper(dir));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  EXPECT_PILOT_CLEAN(p);
}

// Runs the ARJ stand-in once in a folder and waits for it.
void Arj(const std::string& program, const std::string& args, const std::string& cwd) {
  std::string line = "\"" + program + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi)) << line;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

void SetOld(const std::string& path) {
  SYSTEMTIME st = {2020, 5, 0, 6, 7, 8, 10, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(f, nullptr, nullptr, &ft);
  CloseHandle(f);
}

TEST(OperationsView, UpdateOfAnArjFileSelectedInTheDirectoryList) {
  std::string dir = testutil::ScratchDir("arj_update_data");
  std::string out = testutil::ScratchDir("arj_update_out");
  UseJournal(out);
  Manager m("arj_update", Ini());
  AddPrograms(m);
  std::string arj = m.folder() + "\\ARJ.EXE";
  ASSERT_TRUE(CopyFileA((testutil::ProgramFolder() + "\\ARJ.EXE").c_str(), arj.c_str(), FALSE));
  for (const char* n : {"a.txt", "b.txt"}) {
    testutil::WriteFile(dir + "\\" + n, Content(n));
    SetOld(dir + "\\" + n);
  }
  Arj(arj, "A KIT.ARJ a.txt b.txt", dir);
  testutil::WriteFile(dir + "\\new.txt", Content("new.txt"));
  char buf[300];
  lstrcpynA(buf, (dir + "\\KIT.ARJ").c_str(), sizeof buf);
  HWND w = OpenArchiveWindow(buf, kListArj, "*.*", "*.*");
  Pump(50);
  ArchiveWindowSlot* slot = SlotOf(w);
  ASSERT_TRUE(slot);
  ASSERT_EQ(ListCount(slot->ArchiveList), 2);
  lstrcpynA(slot->CurrentDirectory, dir.c_str(), sizeof slot->CurrentDirectory);
  SetCurrentDirectoryA(dir.c_str());
  RefreshDirList(slot);
  HWND list = slot->DirectoryList;
  int at = -1;
  for (int i = 0; i < ListCount(list); ++i)
    if (Upper(ListLine(list, i)).rfind("KIT.ARJ\t", 0) == 0) at = i;
  ASSERT_GE(at, 0);
  SendMessageA(list, LB_SETSEL, TRUE, at);
  slot->LastFocusedList = list;
  pilot::Pilot p;
  m.Command(CMD_UPDATE);
  Pump(50);
  std::string j = Journal();
  EXPECT_NE(j.find("\\ARJ U "), std::string::npos) << j;
  size_t c = j.find("cmndargs=[");
  std::string command = c == std::string::npos ? "" : j.substr(c, j.find(']', c) - c);
  EXPECT_EQ(command.find("arj_update_data"), std::string::npos) << command;  // 8.3 forms only
  // The window's own list was not read again; the archive holds new.txt with its bytes.
  EXPECT_EQ(ListCount(slot->ArchiveList), 2);
  Arj(arj, "E KIT.ARJ new.txt a.txt " + out + "\\", dir);
  EXPECT_EQ(ReadFile(out + "\\new.txt"), Content("new.txt"));
  EXPECT_EQ(ReadFile(out + "\\a.txt"), Content("a.txt"));
  EXPECT_FALSE(Exists(m.folder() + "\\TK5TEMP\\cmndargs"));
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
