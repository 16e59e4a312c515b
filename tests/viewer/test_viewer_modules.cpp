// test_viewer_modules.cpp -- PMGZ32, PMTAR32 and PMLZH32 driven through their exports under Wine,
// as the outside viewer drives them: listings against the independent readers, extraction byte for
// byte, hostile names, damaged files with their boxes, and the LHA command lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "module_host.h"
#include "pilot.h"
#include "test_paths.h"
#include "viewer_test_util.h"
#include "win32_util.h"

using namespace viewer_test;
using testutil::FilesIn;
using tk::viewer::kMarkListed;
using tk::viewer::kMarkTagged;

namespace {

const char* DllFor(const std::string& kind) {
  return kind == "gzip" ? "PMGZ32.DLL" : kind == "tar" ? "PMTAR32.DLL" : "PMLZH32.DLL";
}

// Presses OK in "UNZIPDLG" once a chooser over it has gone, keeping the folder it shows then.
std::string g_unzip_folder_shown;
void CALLBACK AcceptUnzipDlgAfterChooser(HWND, UINT, UINT_PTR id, DWORD) {
  HWND unzip = FindWindowA("#32770", "Prismet for Win32");
  if (!unzip || !IsWindowEnabled(unzip)) return;
  KillTimer(nullptr, id);
  char text[MAX_PATH] = "";
  GetDlgItemTextA(unzip, 113, text, sizeof text);
  g_unzip_folder_shown = text;
  PostMessageA(unzip, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}


// Runs the LHA stand-in with a command a module built, in a folder, as the viewer runs LHA.EXE;
// its exit code, or -1 when it did not start.
int RunLha(const std::string& command, const std::string& folder) {
  std::string line = "\"" + testutil::ProgramFolder() + "\\LHA.EXE\" " + command;
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = DWORD(-1);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return int(code);
}

}  // namespace

TEST(ModuleHost, ListsEveryFixtureAsTheIndependentReadersDo) {
  std::string dir = testutil::ScratchDir("viewer_list");
  for (const char* kind : {"gzip", "tar", "lzh"}) {
    ModuleHost host(DllFor(kind));
    ASSERT_TRUE(host.ok()) << kind;
    for (const std::string& archive : ExpectedArchives(kind)) {
      std::vector<Expected> want;
      for (const Expected& e : ExpectedMembers(kind))
        if (e.archive == archive) want.push_back(e);
      ASSERT_EQ(host.Open(FixturePath(kind, archive), dir), 0) << archive;
      ASSERT_EQ(host.entries().size(), want.size()) << archive;
      for (size_t i = 0; i < want.size(); ++i) {
        const auto& e = host.entries()[i];
        EXPECT_EQ(host.Name(i), want[i].name) << archive << " " << i;
        EXPECT_EQ(host.Folder(i), want[i].folder) << archive << " " << i;
        EXPECT_EQ(e.size, want[i].size) << archive << " " << i;
        uint32_t date = std::string(kind) == "lzh" ? (e.date << 16 | e.offset28) : e.date;
        EXPECT_EQ(date, want[i].time) << archive << " " << i;
        if (std::string(kind) != "gzip") EXPECT_EQ(e.mark, uint32_t(kMarkListed)) << archive;
      }
    }
  }
}

TEST(ModuleHost, GzipMembersExtractAsPythonsGzipReadsThem) {
  std::string dir = testutil::ScratchDir("viewer_gzip");
  ModuleHost host("PMGZ32.DLL");
  ASSERT_TRUE(host.ok());
  for (const Expected& x : ExpectedMembers("gzip")) {
    std::string arc = ScratchCopy(FixturePath("gzip", x.archive), dir, x.archive);
    std::string out = testutil::ScratchDir("viewer_gzip_out");
    ASSERT_EQ(host.Open(arc, dir), 0);
    EXPECT_EQ(host.ExtractIt(out), 1) << x.archive;
    EXPECT_TRUE(Slurp(out + "\\" + x.name) == Slurp(ReferencePath(x.archive, x.name))) << x.archive;
  }
}

TEST(ModuleHost, TarMembersExtractThroughUnzipFiles) {
  std::string dir = testutil::ScratchDir("viewer_tar");
  ModuleHost host("PMTAR32.DLL");
  ASSERT_TRUE(host.ok());
  for (const std::string& archive : ExpectedArchives("tar")) {
    std::string out = testutil::ScratchDir("viewer_tar_out");
    ASSERT_EQ(host.Open(FixturePath("tar", archive), dir), 0);
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, out}};
    ok.check = {119};
    pilot::Pilot p({ok, pilot::Leave("Lumbra for Win 32")});
    EXPECT_EQ(host.UnzipFiles(), 1) << archive;
    EXPECT_TRUE(p.problems().empty()) << p.Report();
    for (const Expected& x : ExpectedMembers("tar"))
      if (x.archive == archive)
        EXPECT_TRUE(Slurp(out + "\\" + x.name) == Slurp(ReferencePath(archive, x.name))) << archive << " " << x.name;
  }
}

TEST(ModuleHost, NamesThatClimbStayInTheChosenFolder) {
  std::string dir = testutil::ScratchDir("viewer_climb");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  {
    // Stored folders on: the climbing members are refused with 511, the others land inside.
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(CraftedPath("hostile.tar"), dir), 0);
    host.record().tar_create_dirs = 1;
    Boxes boxes(dir);
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, out}};
    ok.check = {119, 202};
    pilot::Pilot p({ok, pilot::Leave("Lumbra for Win 32")});
    EXPECT_EQ(host.UnzipFiles(), 1);
    EXPECT_EQ(CountOf(boxes.Text(), "Unable to create file."), 3) << boxes.Text();
    EXPECT_EQ(Slurp(out + "\\abs\\evil2.txt"), "two\n");
    EXPECT_EQ(Slurp(out + "\\evil3.txt"), "three\n");
    EXPECT_EQ(Slurp(out + "\\docs\\readme.txt"), "fine\n");
  }
  {
    ModuleHost host("PMGZ32.DLL");
    ASSERT_EQ(host.Open(ScratchCopy(CraftedPath("climb.gz"), dir, "climb.gz"), dir), 0);
    EXPECT_EQ(host.Name(0), "evil.txt");
    EXPECT_EQ(host.ExtractIt(out), 1);
    EXPECT_EQ(Slurp(out + "\\evil.txt").size(), 9000u);
  }
  for (const char* name : {"evil.txt", "evil1.txt", "evil4.txt", "evil5.txt"}) {
    EXPECT_FALSE(testutil::Exists(dir + "\\" + name)) << name;
    EXPECT_FALSE(testutil::Exists(std::string(TK_SCRATCH_DIR) + "\\" + name)) << name;
  }
  EXPECT_FALSE(testutil::Exists(out + "\\evil1.txt"));
}

// Device names (CON, NUL, COM1 ...) in any part of a member's path are refused as names that
// climb are: the file would be the device. "\\" separates as "/" does.
TEST(ModuleHost, TarDeviceNamesAreRefused) {
  std::string dir = testutil::ScratchDir("viewer_tar_devices");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  ModuleHost host("PMTAR32.DLL");
  ASSERT_EQ(host.Open(CraftedPath("devices.tar"), dir), 0);
  ASSERT_EQ(host.entries().size(), 4u);
  EXPECT_EQ(host.Name(3), "x.exe");
  EXPECT_EQ(host.Folder(3), "./..");
  for (bool folders : {true, false}) {
    SCOPED_TRACE(folders);
    host.record().tar_create_dirs = folders;
    Boxes boxes(dir);
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, out}};
    ok.check = folders ? std::vector<int>{119, 202} : std::vector<int>{119};
    pilot::Pilot p({ok, pilot::Leave("Lumbra for Win 32")});
    EXPECT_EQ(host.UnzipFiles(), 1);
    // NUL and sub/NUL.TXT, and with its folders the climbing x.exe.
    EXPECT_EQ(CountOf(boxes.Text(), "Unable to create file."), folders ? 3 : 2) << boxes.Text();
    EXPECT_EQ(Slurp(out + "\\ok.txt"), "ok\n");
    EXPECT_FALSE(testutil::Exists(out + "\\sub"));  // not made for a member that is refused
    EXPECT_FALSE(testutil::Exists(dir + "\\x.exe"));
  }
  EXPECT_EQ(Slurp(out + "\\x.exe"), "MZ climbing\n");  // the name alone, without its folders
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"ok.txt", "x.exe"}));
}

// A stored name beside a comment is listed, as it is written; a caller naming another file with
// overwrite on is asked before the stored name's file, the user's, is replaced.
TEST(ModuleHost, GzipWritesTheListedNameAndAsksBeforeAnother) {
  std::string dir = testutil::ScratchDir("viewer_gzip_listed");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string arc = ScratchCopy(CraftedPath("REPORT.GZ"), dir, "REPORT.GZ");
  ModuleHost host("PMGZ32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  EXPECT_EQ(host.Name(0), "NOTES.TXT");
  testutil::WriteFile(out + "\\NOTES.TXT", "my notes");
  auto gunzip = host.Export<int(WINAPI*)(HWND, const char*, const char*, const char*, int)>("BuiltInGunzip");
  {
    Boxes boxes(dir, "7");  // No
    EXPECT_EQ(gunzip(nullptr, arc.c_str(), "REPORT", out.c_str(), 1), 0);
    EXPECT_NE(boxes.Text().find("The file NOTES.TXT already exists in"), std::string::npos) << boxes.Text();
    EXPECT_EQ(Slurp(out + "\\NOTES.TXT"), "my notes");
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"NOTES.TXT"});
  }
  {
    // ExtractIt writes what the list shows, as the viewer asked.
    Boxes boxes(dir);
    EXPECT_EQ(host.ExtractIt(out), 1);
    EXPECT_EQ(boxes.Text(), "");
    EXPECT_EQ(Slurp(out + "\\NOTES.TXT").size(), 12u * 50);
  }
  // A stored NUL is no file's name: the listed name is written.
  ASSERT_EQ(host.Open(ScratchCopy(CraftedPath("device.gz"), dir, "device.gz"), dir), 0);
  EXPECT_EQ(host.Name(0), "device");
  EXPECT_EQ(host.ExtractIt(out), 1);
  EXPECT_EQ(Slurp(out + "\\device").size(), 9000u);
}

TEST(ModuleHost, DamagedGzipFilesShowTheirMessageAndLeaveNoOutput) {
  std::string dir = testutil::ScratchDir("viewer_gzip_bad");
  ModuleHost host("PMGZ32.DLL");
  auto gunzip = host.Export<int(WINAPI*)(HWND, const char*, const char*, const char*, int)>("BuiltInGunzip");
  ASSERT_NE(gunzip, nullptr);
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"header_crc.gz", "Input file is a a multi-part file."},
      {"encrypted.gz", "Input file is encrypted."},
      {"reserved_flags.gz", "Input file has flags 0x40"},
      {"not_gzip.gz", "Invalid compression method."},
      {"bad_crc.gz", "Invalid compressed data--crc error."},
      {"bad_length.gz", "Invalid compressed data--length error."},
      {"truncated.gz", "Read error."},
      {"garbage.gz", "Invalid compressed data--format violated."},
      {"incomplete_literal.gz", "Internal error, incomplete literal tree."},
      {"incomplete_distance.gz", "Internal error, incomplete distance tree."},
      {"longname.gz", "Create error."},
  };
  for (const Case& c : cases) {
    // The user's older file, which the flag lets the expansion replace, survives a failed one.
    std::string out = testutil::ScratchDir("viewer_gzip_bad_out");
    testutil::WriteFile(out + "\\OUT.TXT", "keep me");
    Boxes boxes(dir);
    EXPECT_EQ(gunzip(nullptr, CraftedPath(c.file).c_str(), "OUT.TXT", out.c_str(), 1), 0) << c.file;
    std::string j = boxes.Text();
    EXPECT_NE(j.find(c.text), std::string::npos) << c.file << ": " << j;
    EXPECT_NE(j.find("caption=[Error]"), std::string::npos) << c.file;
    EXPECT_EQ(Slurp(out + "\\OUT.TXT"), "keep me") << c.file;
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"OUT.TXT"}) << c.file;
  }
  // An incomplete tree's box comes before the format box.
  Boxes boxes(dir);
  gunzip(nullptr, CraftedPath("incomplete_literal.gz").c_str(), "OUT.TXT", dir.c_str(), 1);
  EXPECT_LT(boxes.Text().find("incomplete literal"), boxes.Text().find("format violated"));
}

TEST(ModuleHost, GzipOverwritesOnlyWhenAllowed) {
  std::string dir = testutil::ScratchDir("viewer_gzip_over");
  ModuleHost host("PMGZ32.DLL");
  auto gunzip = host.Export<int(WINAPI*)(HWND, const char*, const char*, const char*, int)>("BuiltInGunzip");
  std::string arc = ScratchCopy(CraftedPath("named.gz"), dir, "named.gz");
  testutil::WriteFile(dir + "\\INSIDE.TXT", "keep me");
  {
    Boxes boxes(dir, "7");  // No
    EXPECT_EQ(gunzip(nullptr, arc.c_str(), "INSIDE.TXT", dir.c_str(), 0), 0);
    EXPECT_NE(boxes.Text().find("The file INSIDE.TXT already exists in"), std::string::npos) << boxes.Text();
    EXPECT_EQ(Slurp(dir + "\\INSIDE.TXT"), "keep me");
  }
  {
    // The caller named another file: the stored name still decides, and its file is asked about.
    Boxes boxes(dir, "2");  // Cancel
    EXPECT_EQ(gunzip(nullptr, arc.c_str(), "OTHER.TXT", dir.c_str(), 0), 0);
    EXPECT_NE(boxes.Text().find("INSIDE.TXT already exists"), std::string::npos) << boxes.Text();
    EXPECT_EQ(Slurp(dir + "\\INSIDE.TXT"), "keep me");
  }
  {
    Boxes boxes(dir, "6");  // Yes
    EXPECT_EQ(gunzip(nullptr, arc.c_str(), "INSIDE.TXT", dir.c_str(), 0), 1);
    EXPECT_EQ(Slurp(dir + "\\INSIDE.TXT").size(), 9000u);
  }
}

// UNZIPDLG's Browse opens "DirSelect"; the chooser returns a path in the folder, which becomes the
// chosen folder; then OK runs the "Extracting" dialog, whose first paint starts the expansion.
TEST(ModuleHost, GzipUnzipFilesBrowsesAndInflatesFromItsProgressDialog) {
  std::string dir = testutil::ScratchDir("viewer_gzip_unzip");
  std::string out = dir + "\\picked";
  CreateDirectoryA(out.c_str(), nullptr);
  ModuleHost host("PMGZ32.DLL");
  ASSERT_EQ(host.Open(ScratchCopy(CraftedPath("named.gz"), dir, "named.gz"), dir), 0);
  host.record().save_folder = 1;
  host.record().overwrite = 1;
  pilot::Step browse = pilot::Press("Prismet for Win32", "", 124);
  browse.type = {{113, dir}};
  // The chooser: a path in the wanted folder typed into its (hidden) name box, then OK. Once it
  // has gone, UNZIPDLG shows what it gave and is accepted.
  g_unzip_folder_shown.clear();
  pilot::Step choose = pilot::Press("Lumbra for Win32", "", IDOK);
  choose.type = {{1152, out + "\\named.gz"}};
  choose.before = [] { SetTimer(nullptr, 0, 100, AcceptUnzipDlgAfterChooser); };
  pilot::Pilot p({browse, choose, pilot::Leave("Lumbra for Win 32")});
  EXPECT_EQ(host.UnzipFiles(), 1);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ(g_unzip_folder_shown, out);
  bool progress = false;
  for (const pilot::Seen& s : p.seen())
    for (const pilot::Control& c : s.controls)
      if (s.caption == "Lumbra for Win 32" && c.text == "Inflating File") progress = true;
  EXPECT_TRUE(progress) << p.Report();
  EXPECT_EQ(Slurp(out + "\\INSIDE.TXT").size(), 9000u);
  EXPECT_STREQ(host.record().output_folder, out.c_str());
  char ini[MAX_PATH] = "";
  GetPrivateProfileStringA("Prismet", "outputpath", "", ini, sizeof ini, host.record().ini_file);
  EXPECT_EQ(std::string(ini), out);
  // Cancel gives 0 and expands nothing.
  DeleteFileA((out + "\\INSIDE.TXT").c_str());
  pilot::Pilot c({pilot::Press("Prismet for Win32", "", IDCANCEL)});
  EXPECT_EQ(host.UnzipFiles(), 0);
  EXPECT_FALSE(testutil::Exists(out + "\\INSIDE.TXT"));
}

TEST(ModuleHost, TarAsksBeforeItOverwrites) {
  std::string dir = testutil::ScratchDir("viewer_tar_over");
  ModuleHost host("PMTAR32.DLL");
  ASSERT_EQ(host.Open(CraftedPath("folders.tar"), dir), 0);
  ASSERT_EQ(host.entries().size(), 4u);
  testutil::WriteFile(dir + "\\main.c", "mine");
  testutil::WriteFile(dir + "\\top.txt", "mine");
  // readme.txt new; main.c asked: No (skipped); the second main.c asked: No; top.txt: Cancel stops.
  Boxes boxes(dir, "7,7,2");
  pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
  ok.type = {{113, dir}};
  ok.check = {119};
  pilot::Pilot p({ok, pilot::Leave("Lumbra for Win 32")});
  EXPECT_EQ(host.UnzipFiles(), 1);
  EXPECT_EQ(CountOf(boxes.Text(), "already exists on"), 3) << boxes.Text();
  EXPECT_EQ(Slurp(dir + "\\readme.txt"), "readme\n");
  EXPECT_EQ(Slurp(dir + "\\main.c"), "mine");
  EXPECT_EQ(Slurp(dir + "\\top.txt"), "mine");
  char ini[16];
  GetPrivateProfileStringA("Prismet", "createdirs", "", ini, sizeof ini, host.record().ini_file);
  EXPECT_STREQ(ini, "0");
}

// A copy that cannot finish fails, with its box, and the older file of that name is kept whole.
TEST(ModuleHost, TarFailedCopiesFailAndKeepTheOlderFile) {
  std::string dir = testutil::ScratchDir("viewer_tar_short");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    const char* box;
  } cases[] = {
      {"the archive cut in the member's data", [](const std::string& a) { testutil::WriteFile(a, Slurp(a).substr(0, 515)); },
       "Unable to open TAR file."},
      {"the archive gone", [](const std::string& a) { DeleteFileA(a.c_str()); }, "Unable to open TAR file."},
  };
  for (const Case& c : cases) {
    std::string arc = ScratchCopy(CraftedPath("folders.tar"), dir, "folders.tar");
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(arc, dir), 0) << c.what;
    ASSERT_EQ(host.Name(0), "readme.txt");
    testutil::WriteFile(out + "\\readme.txt", "mine");
    c.damage(arc);
    Boxes boxes(dir);
    EXPECT_EQ(host.ExtractIt(out), 0) << c.what;
    EXPECT_NE(boxes.Text().find(c.box), std::string::npos) << c.what << ": " << boxes.Text();
    EXPECT_EQ(Slurp(out + "\\readme.txt"), "mine") << c.what;
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"readme.txt"}) << c.what;
  }
}

// With stored folders, a relative or empty output folder is the one the extraction started in,
// though each stored folder that exists is made current in turn.
TEST(ModuleHost, TarRelativeOutputFolderWithStoredFolders) {
  std::string dir = testutil::ScratchDir("viewer_tar_relative");
  std::string before = testutil::CurrentDirectory();
  for (const char* chosen : {"out", ""}) {
    std::string base = dir + "\\" + (chosen[0] ? "run1" : "run2");
    CreateDirectoryA(base.c_str(), nullptr);
    std::string root = chosen[0] ? base + "\\" + chosen : base;
    CreateDirectoryA(root.c_str(), nullptr);
    // A stored folder already there (an archive extracted again) is one that can be made current.
    CreateDirectoryA((root + "\\docs").c_str(), nullptr);
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(CraftedPath("folders.tar"), dir), 0);
    host.record().tar_create_dirs = 1;
    ASSERT_TRUE(SetCurrentDirectoryA(base.c_str()));
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, chosen}};
    ok.check = {119, 202};
    pilot::Pilot p({ok, pilot::Leave("Lumbra for Win 32")});
    EXPECT_EQ(host.UnzipFiles(), 1) << chosen;
    SetCurrentDirectoryA(before.c_str());
    EXPECT_PILOT_CLEAN(p);
    EXPECT_EQ(Slurp(root + "\\docs\\readme.txt"), "readme\n") << chosen;
    EXPECT_TRUE(testutil::Exists(root + "\\src\\main.c")) << chosen;
    EXPECT_TRUE(testutil::Exists(root + "\\other\\main.c")) << chosen;
    EXPECT_TRUE(testutil::Exists(root + "\\top.txt")) << chosen;
    EXPECT_EQ(FilesIn(root + "\\docs"), std::vector<std::string>{"readme.txt"}) << chosen;
  }
}

TEST(ModuleHost, LhaCommandLines) {
  std::string dir = testutil::ScratchDir("viewer_lzh");
  std::string arc = ScratchCopy(CraftedPath("folders.lzh"), dir, "my folders.lzh");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  ASSERT_EQ(host.entries().size(), 2u);
  EXPECT_EQ(host.Folder(0), "ONE\\TWO");
  std::string q = "\"" + arc + "\"";
  host.entries()[0].mark = kMarkTagged;
  host.record().tagged_count = 1;
  // The boxes start from the record (the selection, box 202 from offset 1896).
  host.record().selection = 117;
  host.record().lzh_create_dirs = 1;
  {
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, dir}, {114, "-m"}};
    pilot::Pilot p({ok});
    EXPECT_EQ(host.UnzipFiles(), 1);
    EXPECT_TRUE(p.problems().empty()) << p.Report();
    std::string list = dir + "\\$PM$.$$$";
    EXPECT_STREQ(host.record().command, ("e /p -m/x " + q + " " + dir + "\\ @" + list).c_str());
    EXPECT_STREQ(host.record().list_file, list.c_str());
    EXPECT_EQ(Slurp(list), "ONE\\TWO/FILE.TXT\r\n");
  }
  host.record().selection = 119;
  host.record().lzh_create_dirs = 0;
  {
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, ""}, {114, ""}};
    pilot::Pilot p({ok});
    EXPECT_EQ(host.UnzipFiles(), 1);
    // An empty folder is the current one, named as a folder all the same.
    EXPECT_STREQ(host.record().command, ("e /p  " + q + " .\\ *.*").c_str());
  }
  {
    pilot::Pilot p({pilot::Press("Prismet for Win32", "", 206)});
    EXPECT_EQ(host.UnzipFiles(), 2);
    pilot::Pilot c({pilot::Press("Prismet for Win32", "", IDCANCEL)});
    EXPECT_EQ(host.UnzipFiles(), 0);
  }
  EXPECT_EQ(host.ExtractIt(dir), 1);
  EXPECT_STREQ(host.record().command, ("e /p " + q + " " + dir + "\\ ONE\\TWO\\FILE.TXT").c_str());
  auto del = host.Export<LRESULT(WINAPI*)(tk::viewer::ModuleRecord*, int)>("DeleteFiles");
  host.record().highlighted = 1;
  EXPECT_NE(del(&host.record(), 0), -1);
  EXPECT_STREQ(host.record().command, ("d /p " + q + " PLAIN.TXT").c_str());
  auto sfx = host.Export<int(WINAPI*)(tk::viewer::ModuleRecord*)>("MakeEXECommand");
  {
    std::string before = testutil::CurrentDirectory();
    pilot::Step ok = pilot::Press("Prismet for Win32", "Output Directory", IDOK);
    ok.type = {{113, "C:"}};
    pilot::Pilot p({ok});
    EXPECT_EQ(sfx(&host.record()), 1);
    EXPECT_TRUE(p.problems().empty()) << p.Report();
    ASSERT_FALSE(p.seen().empty());
    EXPECT_EQ(p.seen()[0].ControlText(122), "Making my folders.EXE from my folders.lzh.");
    EXPECT_STREQ(host.record().command, ("s /x2 " + q).c_str());
    EXPECT_EQ(testutil::CurrentDirectory(), before);
  }
}

// Member names that LHA would read as patterns, options or a list have no literal form: every
// command that would name one is refused with its box, as is one whose name would take members
// nobody chose, or a list that names nothing (LHA would take it as every member).
TEST(ModuleHost, LzhHostileNamesNeverTakeOtherMembers) {
  std::string dir = testutil::ScratchDir("viewer_lzh_patterns");
  std::string arc = ScratchCopy(CraftedPath("patterns.lzh"), dir, "patterns.lzh");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  ASSERT_EQ(host.entries().size(), 4u);
  ASSERT_EQ(host.Name(0), "*.*");
  ASSERT_EQ(host.Name(2), "-RF");
  auto del = host.Export<LRESULT(WINAPI*)(tk::viewer::ModuleRecord*, int)>("DeleteFiles");
  const std::string list = dir + "\\$PM$.$$$";
  for (uint32_t refused : {0u, 2u}) {
    Boxes boxes(dir);
    host.record().highlighted = refused;
    EXPECT_EQ(del(&host.record(), 0), -1) << refused;
    EXPECT_STREQ(host.record().command, "");
    EXPECT_EQ(CountOf(boxes.Text(), "cannot be given to LHA"), 1) << boxes.Text();
  }
  host.record().highlighted = 3;
  EXPECT_NE(del(&host.record(), 0), -1);
  EXPECT_STREQ(host.record().command, ("d /p " + arc + " PLAIN.TXT").c_str());
  {
    // Nothing tagged: no list, no command, no box.
    Boxes boxes(dir);
    EXPECT_EQ(del(&host.record(), 1), -1);
    EXPECT_STREQ(host.record().command, "");
    EXPECT_EQ(boxes.Text(), "");
  }
  host.entries()[0].mark = kMarkTagged;
  host.entries()[1].mark = kMarkTagged;
  {
    Boxes boxes(dir);
    EXPECT_EQ(del(&host.record(), 1), -1);
    EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos);
  }
  host.entries()[0].mark = kMarkListed;
  host.entries()[3].mark = kMarkTagged;
  EXPECT_NE(del(&host.record(), 1), -1);
  EXPECT_STREQ(host.record().command, ("d /p " + arc + " @" + list).c_str());
  EXPECT_EQ(Slurp(list), "A.B\r\nPLAIN.TXT\r\n");
  // No highlighted entry: LHA would take a line without members as every member.
  host.record().selection = 118;
  host.record().highlighted = 4;
  pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
  ok.type = {{113, dir}, {114, ""}};
  pilot::Pilot p({ok});
  EXPECT_EQ(host.UnzipFiles(), 0);
  EXPECT_STREQ(host.record().command, "");
  EXPECT_EQ(del(&host.record(), 0), -1);
}

// The commands run through the LHA stand-in as the viewer runs them, over the user's NOTES.TXT: a
// member LHA would take for its output folder ("..\", "C:"), a pattern that takes every 8.3
// member, a quote that splits its argument in two, a device: each refused, nothing run; what is
// named alone comes out alone, and nothing lands outside the chosen folder.
TEST(ModuleHost, LzhCommandsRunTakeOnlyTheChosenMembers) {
  std::string dir = testutil::ScratchDir("viewer_lzh_run");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string arc = ScratchCopy(CraftedPath("hostile.lzh"), dir, "HOSTILE.LZH");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  ASSERT_EQ(host.entries().size(), 7u);
  ASSERT_EQ(host.Name(0), "..\\");
  ASSERT_EQ(host.Name(5), "NOTES.TXT");
  testutil::WriteFile(out + "\\NOTES.TXT", "my notes");
  const char* const members[] = {"NOTES.TXT", "README.TXT", "drive", "climb"};
  auto nothing_outside = [&](const std::string& what) {
    for (const char* m : members) {
      EXPECT_FALSE(testutil::Exists(dir + "\\" + m)) << what << ": " << m;
      EXPECT_FALSE(testutil::Exists(std::string("C:\\") + m)) << what << ": " << m;
    }
    EXPECT_EQ(Slurp(out + "\\NOTES.TXT"), "my notes") << what;
  };
  // "UNZIPDLG" accepted with the folder and no options.
  auto accept = [&] {
    pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
    ok.type = {{113, out}, {114, ""}};
    return ok;
  };
  // The command, when one was built, run as the viewer would run it.
  auto run = [&](const std::string& what) {
    if (host.record().command[0]) RunLha(host.record().command, out);
    nothing_outside(what);
  };
  // ExtractIt names the first entry, with the folder left empty.
  for (uint32_t k : {0u, 1u, 2u, 3u, 4u}) {
    std::swap(host.entries()[0], host.entries()[k]);
    const std::string name = host.Name(0);
    Boxes boxes(dir);
    EXPECT_EQ(host.ExtractIt(""), 0) << name;
    EXPECT_STREQ(host.record().command, "") << name;
    EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos) << name;
    run("ExtractIt " + name);
    std::swap(host.entries()[0], host.entries()[k]);
  }
  // The highlighted entry through "UNZIPDLG": the pattern and the split quote are refused.
  host.record().selection = 118;
  for (uint32_t k : {2u, 3u}) {
    host.record().highlighted = k;
    Boxes boxes(dir);
    pilot::Pilot p({accept()});
    EXPECT_EQ(host.UnzipFiles(), 0) << host.Name(k);
    EXPECT_PILOT_CLEAN(p);
    EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos) << host.Name(k);
    run("highlighted " + host.Name(k));
  }
  // All files: LHA would take every member, these among them.
  {
    host.record().selection = 119;
    Boxes boxes(dir);
    pilot::Pilot p({accept()});
    EXPECT_EQ(host.UnzipFiles(), 0);
    EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos);
    run("all");
  }
  // Tagged README.TXT with the pattern: refused; README.TXT alone: it comes out alone.
  host.record().selection = 117;
  host.record().tagged_count = 2;
  host.entries()[2].mark = kMarkTagged;
  host.entries()[6].mark = kMarkTagged;
  for (bool with_pattern : {true, false}) {
    host.entries()[2].mark = with_pattern ? kMarkTagged : kMarkListed;
    Boxes boxes(dir);
    pilot::Pilot p({accept()});
    EXPECT_EQ(host.UnzipFiles(), with_pattern ? 0 : 1);
    run(with_pattern ? "tagged with the pattern" : "tagged");
  }
  EXPECT_EQ(Slurp(out + "\\README.TXT"), "readme\n");
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));
  // ExtractIt of a plain member, the folder left empty: into the current folder.
  DeleteFileA((out + "\\README.TXT").c_str());
  std::swap(host.entries()[0], host.entries()[6]);
  EXPECT_EQ(host.ExtractIt(""), 1);
  EXPECT_STREQ(host.record().command, ("e /p " + arc + " .\\ README.TXT").c_str());
  EXPECT_EQ(RunLha(host.record().command, out), 0);
  EXPECT_EQ(Slurp(out + "\\README.TXT"), "readme\n");
  nothing_outside("ExtractIt README.TXT");
}

// LHA meets members the listing leaves out (empty files, folder entries): a name that would take
// one of them too is refused, over the user's NOTES.TXT, as "*.*" is when one of them climbs.
TEST(ModuleHost, LzhCommandsTakeNoMemberTheListingLeavesOut) {
  std::string dir = testutil::ScratchDir("viewer_lzh_unlisted");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string arc = ScratchCopy(CraftedPath("unlisted.lzh"), dir, "UNLISTED.LZH");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  ASSERT_EQ(host.entries().size(), 2u);
  ASSERT_EQ(host.Name(0), "NOTES.TXT");
  testutil::WriteFile(out + "\\NOTES.TXT", "my notes");
  {
    // NOTES.TXT alone would take the empty OLD\NOTES.TXT too, written over it in the one folder.
    Boxes boxes(dir);
    EXPECT_EQ(host.ExtractIt(out.c_str()), 0);
    EXPECT_STREQ(host.record().command, "");
    EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos);
  }
  std::swap(host.entries()[0], host.entries()[1]);
  EXPECT_EQ(host.ExtractIt(out.c_str()), 1);
  EXPECT_EQ(RunLha(host.record().command, out), 0);
  EXPECT_EQ(Slurp(out + "\\README.TXT"), "readme\n");
  EXPECT_EQ(Slurp(out + "\\NOTES.TXT"), "my notes");
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));

  // "*.*" takes an empty member whose name climbs.
  ASSERT_EQ(host.Open(ScratchCopy(CraftedPath("unlisted_climb.lzh"), dir, "CLIMB.LZH"), dir), 0);
  ASSERT_EQ(host.entries().size(), 1u);
  host.record().selection = 119;
  Boxes boxes(dir);
  pilot::Step ok = pilot::Press("Prismet for Win32", "", IDOK);
  ok.type = {{113, out}, {114, ""}};
  pilot::Pilot p({ok});
  EXPECT_EQ(host.UnzipFiles(), 0);
  EXPECT_STREQ(host.record().command, "");
  EXPECT_NE(boxes.Text().find("cannot be given to LHA"), std::string::npos);
}

TEST(ModuleHost, LzhSelfExtractorsAndShortHeaders) {
  std::string dir = testutil::ScratchDir("viewer_lzh_exe");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(CraftedPath("sfx.exe"), dir), 0);
  ASSERT_EQ(host.entries().size(), 2u);
  EXPECT_EQ(host.Name(0), "README.TXT");
  EXPECT_EQ(host.Folder(0), "DOCS");
  EXPECT_EQ(host.Open(CraftedPath("nolzh.exe"), dir), 3);
  EXPECT_EQ(host.Open(CraftedPath("folder_past_end.lzh"), dir), 17);
  EXPECT_EQ(host.Open(dir + "\\missing.lzh", dir), 1);
}
