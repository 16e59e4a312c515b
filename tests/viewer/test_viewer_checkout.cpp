// test_viewer_checkout.cpp -- PMKVLINK's Check Out, context menu and Send To, driven from a fresh
// program folder under Wine as the family's viewer and file manager drive them: the check-out
// folder must hold the archive's members byte for byte (Python's zipfile and 7-Zip compare), and
// the Program Manager stand-in must be asked for exactly the group and items expected, in
// commands it can read; an old group is deleted, or kept under a new name and folder; the menu's
// commands come back as their codes, and Send To extracts into a folder without overwriting or
// starts a program with the highlighted member.
#include <gtest/gtest.h>

#include <windows.h>
#include <ddeml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "checkout_paths.h"
#include "pilot.h"
#include "test_paths.h"
#include "viewer/link/host_record.h"
#include "viewer_test_util.h"
#include "win32_util.h"

using namespace tk::viewer;
using viewer_test::Slurp;

#ifndef TK_LINK_CHECK
#error TK_LINK_CHECK names the checker script
#endif

namespace {

const char* const kProgramFiles[] = {"PMKVLINK.DLL", "PMZIP32.DLL", "PMGZ32.DLL", "PMTAR32.DLL", "PMLZH32.DLL",
                                     "DUNZIP32.DLL", "DZIP32.DLL",  "KVCTL32.DLL", "LHA.EXE",     "tkprogman.exe",
                                     "IMS.EXE"};

std::string ToolsZip() { return std::string(TK_CHECKOUT_ARCHIVES) + "\\TOOLS.ZIP"; }

std::string UnixPath(const std::string& p) {
  std::string s = p.size() > 2 && p[1] == ':' ? p.substr(2) : p;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string Lower(std::string s) {
  CharLowerA(&s[0]);
  return s;
}

// The independent readers' verdict (link_check.py): "" when all holds.
std::string Check(const std::string& work, const std::vector<std::string>& args) {
  const std::string verdict = work + "\\verdict.txt";
  DeleteFileA(verdict.c_str());
  std::string line = "\"Z:\\usr\\bin\\python3\" \"" TK_LINK_CHECK "\" \"" + UnixPath(verdict) + "\"";
  for (const std::string& a : args) line += " \"" + (a.find('\\') != std::string::npos ? UnixPath(a) : a) + "\"";
  if (!testutil::StartLinuxProgram("Z:\\usr\\bin\\python3", line)) return "checker did not start";
  for (int i = 0; i < 1200 && !testutil::Exists(verdict); ++i) Sleep(50);
  std::string v = testutil::Exists(verdict) ? Slurp(verdict) : "checker gave no verdict";
  return v == "OK" ? "" : v;
}

using testutil::FilesIn;

// Program Manager as the test sees it: a request through DDE, as the library makes it.
HDDEDATA CALLBACK NoCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }
std::string ProgmanRequest(const char* item) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, NoCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return "(no DDE)";
  HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, service, nullptr);
  std::string reply = "(no reply)";
  if (conv) {
    HSZ h = DdeCreateStringHandleA(instance, item, CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, h, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    if (data) {
      char text[4000] = "";
      DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
      DdeFreeDataHandle(data);
      reply = text;
    }
    DdeFreeStringHandle(instance, h);
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(instance, service);
  DdeUninitialize(instance);
  return reply;
}

// Removes an old check-out group left by another test, outside the journal the test reads.
void NoOldGroup(const std::string& journal) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, NoCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
  HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  if (HCONV conv = DdeConnect(instance, service, service, nullptr)) {
    char command[] = "[DeleteGroup(LB CheckOut)]";
    DdeClientTransaction(reinterpret_cast<LPBYTE>(command), sizeof command, conv, nullptr, CF_TEXT, XTYP_EXECUTE,
                         5000, nullptr);
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(instance, service);
  DdeUninitialize(instance);
  DeleteFileA(journal.c_str());
}

// Keys for the context menu, posted once the menu waits for input.
std::vector<std::pair<UINT, WPARAM>> g_menu_keys;
std::vector<std::string> g_folders_changed;

LRESULT CALLBACK HostWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kFolderChangedMessage) {
    char text[MAX_PATH] = "";
    GlobalGetAtomNameA(ATOM(lp), text, sizeof text);
    g_folders_changed.push_back(text);
    return 0;
  }
  if (msg == WM_ENTERIDLE && wp == MSGF_MENU && !g_menu_keys.empty()) {
    for (const auto& k : g_menu_keys) PostMessageA(w, k.first, k.second, k.first == WM_KEYDOWN ? 1 : 0);
    g_menu_keys.clear();
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

class CheckOutHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prog_ = testutil::ScratchDir("co_prog");
    temp_ = testutil::ScratchDir("co_temp");
    for (const char* f : kProgramFiles)
      CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (prog_ + "\\" + f).c_str(), FALSE);
    testutil::WriteFile(prog_ + "\\LBRUN32.PIF", std::string(545, '\0'));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    ini_ = std::string(windows) + "\\DU32.INI";
    DeleteFileA(ini_.c_str());
    DeleteFileA((std::string(windows) + "\\LBRUN32.PIF").c_str());
    WritePrivateProfileStringA("Lumbra", "temppath", temp_.c_str(), ini_.c_str());
    lib_ = LoadLibraryExA((prog_ + "\\PMKVLINK.DLL").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KORVELCO";
    RegisterClassA(&wc);
    window_ = CreateWindowA("KORVELCO", "Korvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);

    // The Program Manager stand-in, for this process's lifetime; its probe item tells it from
    // any other server of the same name.
    SetEnvironmentVariableA("TK_JOURNAL", (temp_ + "\\progman.txt").c_str());
    std::string line = "\"" + prog_ + "\\tkprogman.exe\" " + std::to_string(GetCurrentProcessId());
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      progman_ = pi.hProcess;
      for (int i = 0; i < 200 && ProgmanRequest("TKPROGMAN") != "tkprogman"; ++i) Sleep(50);
    }
    SetEnvironmentVariableA("TK_JOURNAL", nullptr);
  }
  static void TearDownTestSuite() {
    if (progman_) {
      TerminateProcess(progman_, 0);
      CloseHandle(progman_);
    }
  }

  void SetUp() override {
    ASSERT_NE(lib_, nullptr);
    ASSERT_EQ(ProgmanRequest("TKPROGMAN"), "tkprogman") << "the Program Manager stand-in does not answer";
    host_ = HostRecord();
    host_.main_window = Ptr32(uintptr_t(window_));
    host_.capacity = 1000;
    host_.entries = Ptr32(uintptr_t(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 1000 * sizeof(ArchiveEntry))));
    journal_ = temp_ + "\\journal.txt";
    DeleteFileA(journal_.c_str());
    // The stand-in journals where it was started: its lines are read from there.
    DeleteFileA((temp_ + "\\progman.txt").c_str());
    SetEnvironmentVariableA("TK_JOURNAL", journal_.c_str());
    SetEnvironmentVariableA("KVCTL32_JOURNAL", (temp_ + "\\boxes.txt").c_str());
    DeleteFileA((temp_ + "\\boxes.txt").c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("TK_JOURNAL", nullptr);
    SetEnvironmentVariableA("KVCTL32_ANSWERS", nullptr);
    SetEnvironmentVariableA("KVCTL32_SENDTO", nullptr);
  }

  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }
  int Read(const std::string& path) {
    char p[MAX_PATH];
    lstrcpynA(p, path.c_str(), sizeof p);
    int type = Export<int(WINAPI*)(char*, HostRecord*)>("DLLReadZipFile")(p, &host_);
    host_.archive_type = uint32_t(type);
    lstrcpynA(host_.archive, p, sizeof host_.archive);
    return type;
  }
  ArchiveEntry* Entries() { return reinterpret_cast<ArchiveEntry*>(uintptr_t(host_.entries)); }
  std::string Name(size_t i) { return reinterpret_cast<const char*>(uintptr_t(Entries()[i].name)); }
  long Find(const std::string& name) {
    for (uint32_t i = 0; i < host_.entry_count; ++i)
      if (Name(i) == name) return long(i);
    return -1;
  }
  void Tag(const std::vector<std::string>& names) {
    host_.selection = kHostTagged;
    for (const std::string& n : names) {
      long i = Find(n);
      ASSERT_GE(i, 0) << n;
      Entries()[i].mark = kHostMarkTagged;
    }
  }
  // The viewer's module record for the archive listed into the host.
  ModuleRecord Record() {
    ModuleRecord r;
    std::memset(&r, 0, sizeof r);
    r.owner = Ptr32(uintptr_t(window_));
    r.entry_count = host_.entry_count;
    r.entries = host_.entries;
    lstrcpynA(r.archive, host_.archive, sizeof r.archive);
    return r;
  }
  int DoCheckOut(ModuleRecord* r, int type) {
    return Export<int(WINAPI*)(HWND, int, ModuleRecord*, int)>("DoCheckOut")(window_, 0, r, type);
  }
  UINT CheckForOld(int remove) {
    return Export<UINT(WINAPI*)(HWND, int)>("CheckForOldCheckOut")(window_, remove);
  }
  // The Program Manager commands executed since SetUp, each with the stand-in's outcome.
  std::vector<std::string> Executes() {
    std::vector<std::string> out;
    std::string j = Slurp(temp_ + "\\progman.txt");
    const std::string tag = "progman: execute ";
    for (size_t at = j.find(tag); at != std::string::npos; at = j.find(tag, at + 1))
      out.push_back(j.substr(at + tag.size(), j.find("\r\n", at) - at - tag.size()));
    return out;
  }
  std::string CheckOutFolder() { return temp_ + "\\$CHECK$"; }
  static std::string AddItem(const std::string& path, const std::string& name) {
    return "[[AddItem(\"" + path + "\", \"" + name + "\" )]] done";
  }

  static std::string prog_, temp_, ini_;
  static HMODULE lib_;
  static HWND window_;
  static HANDLE progman_;
  HostRecord host_;
  std::string journal_;
};
std::string CheckOutHost::prog_, CheckOutHost::temp_, CheckOutHost::ini_;
HMODULE CheckOutHost::lib_;
HWND CheckOutHost::window_;
HANDLE CheckOutHost::progman_;

pilot::Step Continue() { return pilot::Press("Lumbra - Check Out", "Check out will temporarily", IDOK); }
pilot::Step Progress() {
  pilot::Step s = pilot::Leave("Lumbra");
  s.repeat = true;
  return s;
}

}  // namespace

// A ZIP check-out, then the old group kept under a new name in a new folder, then a gzip
// check-out, then the old group deleted with the check-out folder.
TEST_F(CheckOutHost, ChecksOutIntoItsFolderAndGroupAndKeepsOrDeletesTheOldGroup) {
  NoOldGroup(temp_ + "\\progman.txt");
  const std::string co = CheckOutFolder();
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  ModuleRecord rec = Record();
  {
    pilot::Pilot p({Continue(), Progress()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeZip), 1);  // DdeUninitialize's TRUE
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  EXPECT_EQ(FilesIn(co), (std::vector<std::string>{"DATA.Bin", "HELPER.DLL", "NOTES.TXT", "READ ME.TXT", "README",
                                                   "SETUP.EXE"}));
  EXPECT_EQ(Check(temp_, {"same", ToolsZip(), "README", co + "\\README", "SETUP.EXE", co + "\\SETUP.EXE", "HELPER.DLL",
                          co + "\\HELPER.DLL", "DATA.Bin", co + "\\DATA.Bin", "NOTES.TXT", co + "\\NOTES.TXT",
                          "READ ME.TXT", co + "\\READ ME.TXT"}),
            "");
  // No item for the DLL and the BIN; the README without an extension gets one.
  EXPECT_EQ(Executes(), (std::vector<std::string>{"[[creategroup( LB CheckOut,0 )]] done",
                                                  AddItem(co + "\\README", "README"),
                                                  AddItem(co + "\\SETUP.EXE", "SETUP.EXE"),
                                                  AddItem(co + "\\NOTES.TXT", "NOTES.TXT"),
                                                  AddItem(co + "\\READ ME.TXT", "READ ME.TXT")}));
  std::string group = ProgmanRequest("LB CheckOut");
  EXPECT_EQ(group.substr(0, 16), "\"LB CheckOut\",LB") << group;
  EXPECT_NE(group.find(",4\r\n"), std::string::npos) << group;

  // Keep it: "COSave" refuses an empty name and one that would end the command (its items would
  // land in whatever group is active), then takes a name and a folder that does not exist yet
  // (created after the question). The files move, and the group is made anew in lower case.
  SetUp();
  const std::string kept = testutil::ScratchDir("co_kept") + "\\Tools";
  SetEnvironmentVariableA("KVCTL32_ANSWERS", "6");
  {
    pilot::Step keep = pilot::Press("Lumbra - Check Out", "Group Name", IDOK);
    keep.before = [&] {
      HWND d = FindWindowA("#32770", "Lumbra - Check Out");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      SetDlgItemTextA(d, 209, kept.c_str());
      SetDlgItemTextA(d, 215, "Kept,0)][deletegroup(Main");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      SetDlgItemTextA(d, 215, "Kept Tools");
      SetDlgItemTextA(d, 209, kept.c_str());
    };
    pilot::Pilot p({pilot::Press("Lumbra - CheckOut", "", 1), keep});
    EXPECT_EQ(CheckForOld(0), 1u);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("Do you want to create it?"), std::string::npos);
  EXPECT_EQ(FilesIn(co), std::vector<std::string>{});
  EXPECT_EQ(Check(temp_, {"same", ToolsZip(), "README", kept + "\\README", "HELPER.DLL", kept + "\\HELPER.DLL",
                          "READ ME.TXT", kept + "\\READ ME.TXT"}),
            "");
  std::vector<std::string> want = {"[[deletegroup(LB CheckOut)]] done", "[[creategroup( Kept Tools,0 )]] done"};
  for (const std::string& f : FilesIn(kept))
    if (f != "HELPER.DLL" && f != "DATA.Bin") want.push_back(AddItem(Lower(kept + "\\" + f), Lower(f)));
  std::vector<std::string> got = Executes();
  std::sort(want.begin() + 2, want.end());
  if (got.size() > 2) std::sort(got.begin() + 2, got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(ProgmanRequest("LB CheckOut"), "(no reply)");
  EXPECT_NE(ProgmanRequest("Kept Tools").find(",4\r\n"), std::string::npos);

  // A gzip check-out makes exactly one item, after the folder was emptied (of a read-only file too:
  // left there, it could be the file that gets the item).
  SetUp();
  testutil::WriteFile(co + "\\STALE.TXT", "left from before");
  SetFileAttributesA((co + "\\STALE.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(Read(viewer_test::FixturePath("gzip", "GZIP113.GZ")), int(kTypeGzip));
  rec = Record();
  {
    pilot::Pilot p({Continue(), Progress()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeGzip), 1);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  std::vector<std::string> files = FilesIn(co);
  ASSERT_EQ(files.size(), 1u);
  for (const auto& e : viewer_test::ExpectedMembers("gzip"))
    if (e.archive == "GZIP113.GZ") {
      EXPECT_EQ(Slurp(co + "\\" + files[0]), Slurp(viewer_test::ReferencePath(e.archive, e.name)));
    }
  EXPECT_EQ(Executes(), (std::vector<std::string>{"[[creategroup( LB CheckOut,0 )]] done",
                                                  AddItem(co + "\\" + files[0], files[0])}));

  // Asked with the remove flag, the box asks its other question; Delete removes the group, and
  // the check-out folder goes.
  SetUp();
  {
    pilot::Pilot p({pilot::Press("Lumbra - CheckOut", "", 2)});
    EXPECT_EQ(CheckForOld(1), 1u);
    ASSERT_EQ(p.seen().size(), 1u) << p.Report();
    EXPECT_EQ(p.seen()[0].ControlText(505), "Do you want to save your Check Out group?");
  }
  EXPECT_EQ(Executes(), std::vector<std::string>{"[[deletegroup(LB CheckOut)]] done"});
  EXPECT_FALSE(testutil::Exists(co));
  EXPECT_EQ(ProgmanRequest("Groups"), "Kept Tools\r\n");
}

// An extraction that fails (a damaged member) checks nothing out: 0 and no group, with or
// without the scan, which then never runs.
TEST_F(CheckOutHost, FailedExtractionMakesNoGroupAndScansNothing) {
  NoOldGroup(temp_ + "\\progman.txt");
  SetEnvironmentVariableA("KVCTL32_ANSWERS", "1,1,1,1");
  ASSERT_EQ(Read(std::string(TK_CHECKOUT_ARCHIVES) + "\\DAMAGED.ZIP"), int(kTypeZip));
  ModuleRecord rec = Record();
  for (bool scan : {false, true}) {
    SCOPED_TRACE(scan);
    pilot::Step go = Continue();
    if (scan) go.check = {217};
    pilot::Pilot p({go, Progress()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeZip), 0);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
    EXPECT_EQ(Executes(), std::vector<std::string>{});
    EXPECT_EQ(Slurp(journal_).find("ims:"), std::string::npos);
  }
}

// What did not all come out checks nothing out: an LZH whose member fails its CRC (LHA's exit
// code), one whose names LHA would write outside the folder or into a device (never run), and a
// tar whose members are named as devices.
TEST_F(CheckOutHost, ExtractionsThatFailMakeNoGroup) {
  NoOldGroup(temp_ + "\\progman.txt");
  SetEnvironmentVariableA("KVCTL32_ANSWERS", "1,1,1,1");
  viewer_test::LhaInPlace lha(prog_, ini_);
  struct Case {
    const char* archive;
    ArchiveType type;
  } cases[] = {{"badcrc.lzh", kTypeLzh}, {"hostile.lzh", kTypeLzh}, {"devices.tar", kTypeTar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    SetUp();
    ASSERT_EQ(Read(viewer_test::CraftedPath(c.archive)), int(c.type));
    ModuleRecord rec = Record();
    pilot::Pilot p({Continue(), Progress()});
    EXPECT_EQ(DoCheckOut(&rec, c.type), 0);
    EXPECT_TRUE(p.problems().empty()) << p.Report();
    EXPECT_EQ(Executes(), std::vector<std::string>{});
  }
}

// "&Browse" in COSave: the chooser's current folder becomes the kept folder, and the files move
// there under the group's new name.
TEST_F(CheckOutHost, BrowseChoosesTheFolderOfTheKeptGroup) {
  NoOldGroup(temp_ + "\\progman.txt");
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  ModuleRecord rec = Record();
  {
    pilot::Pilot p({Continue(), Progress()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeZip), 1);
  }
  SetUp();
  const std::string kept = testutil::ScratchDir("co_browsed");
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(kept.c_str());
  {
    pilot::Step save = pilot::Press("Lumbra - Check Out", "Group Name", 124);
    save.type = {{215, "Browsed Tools"}};
    pilot::Step chooser = pilot::Leave("Prismet for Win32 - Check Out");
    chooser.before = [] {
      // OK in the chooser first, then OK in COSave once the chooser has filled its folder.
      PostMessageA(FindWindowA("#32770", "Prismet for Win32 - Check Out"), WM_COMMAND, IDOK, 0);
      PostMessageA(FindWindowA("#32770", "Lumbra - Check Out"), WM_COMMAND, IDOK, 0);
    };
    pilot::Pilot p({pilot::Press("Lumbra - CheckOut", "", 1), save, chooser});
    EXPECT_EQ(CheckForOld(0), 1u);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(FilesIn(CheckOutFolder()), std::vector<std::string>{});
  EXPECT_EQ(FilesIn(kept), (std::vector<std::string>{"DATA.Bin", "HELPER.DLL", "NOTES.TXT", "READ ME.TXT", "README",
                                                     "SETUP.EXE"}));
  std::vector<std::string> got = Executes();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1], "[[creategroup( Browsed Tools,0 )]] done");
  EXPECT_NE(ProgmanRequest("Browsed Tools").find(",4\r\n"), std::string::npos);
}

// Keeping a group on a drive that is full: the user's file of the same name there stays as it
// was, nothing is left beside it, the box says the files were not kept and "COExists" comes
// again; saved then in a folder with room, every file arrives whole.
TEST_F(CheckOutHost, AKeptGroupTheDriveCannotTakeCostsNoFile) {
  const std::string small = TK_CHECKOUT_SMALL_DRIVE;
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA((small + "\\").c_str(), nullptr, &total, nullptr) || total.QuadPart > 1024 * 1024)
    GTEST_SKIP() << "no small drive at " << small << " (mounting a tmpfs failed)";
  for (const std::string& f : FilesIn(small)) DeleteFileA((small + "\\" + f).c_str());
  NoOldGroup(temp_ + "\\progman.txt");
  const std::string keep_zip = std::string(TK_CHECKOUT_ARCHIVES) + "\\KEEP.ZIP";
  ASSERT_EQ(Read(keep_zip), int(kTypeZip));
  ModuleRecord rec = Record();
  {
    pilot::Pilot p({Continue(), Progress()});
    ASSERT_EQ(DoCheckOut(&rec, kTypeZip), 1);
  }
  SetUp();
  // The user's own BIG.DAT, then a filler that takes every page the drive has left.
  const std::string users = std::string(8000, 'u');
  testutil::WriteFile(small + "\\BIG.DAT", users);
  HANDLE filler = CreateFileA((small + "\\FILLER").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(filler, INVALID_HANDLE_VALUE);
  const std::string page(4096, 'f');
  DWORD wrote = 0;
  while (WriteFile(filler, page.data(), DWORD(page.size()), &wrote, nullptr) && wrote == page.size()) {
  }
  CloseHandle(filler);
  const std::string roomy = testutil::ScratchDir("co_roomy");
  SetEnvironmentVariableA("KVCTL32_ANSWERS", "1");
  {
    pilot::Step full = pilot::Press("Lumbra - Check Out", "Group Name", IDOK);
    full.type = {{215, "Kept Big"}, {209, small}};
    pilot::Step room = pilot::Press("Lumbra - Check Out", "Group Name", IDOK);
    room.type = {{215, "Kept Big"}, {209, roomy}};
    pilot::Pilot p(
        {pilot::Press("Lumbra - CheckOut", "", 1), full, pilot::Press("Lumbra - CheckOut", "", 1), room});
    EXPECT_EQ(CheckForOld(0), 1u);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("could not be copied"), std::string::npos) << Slurp(temp_ + "\\boxes.txt");
  EXPECT_TRUE(Slurp(small + "\\BIG.DAT") == users) << "the user's BIG.DAT changed";
  EXPECT_EQ(FilesIn(small), (std::vector<std::string>{"BIG.DAT", "FILLER"}));
  EXPECT_EQ(FilesIn(CheckOutFolder()), std::vector<std::string>{});
  EXPECT_EQ(Check(temp_, {"same", keep_zip, "BIG.DAT", roomy + "\\BIG.DAT", "SMALL.TXT", roomy + "\\SMALL.TXT"}), "");
  for (const std::string& f : FilesIn(small)) DeleteFileA((small + "\\" + f).c_str());
}

TEST_F(CheckOutHost, CancelledCheckOutExtractsNothing) {
  NoOldGroup(temp_ + "\\progman.txt");
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  ModuleRecord rec = Record();
  CreateDirectoryA(CheckOutFolder().c_str(), nullptr);
  testutil::WriteFile(CheckOutFolder() + "\\KEEP.TXT", "untouched");
  pilot::Pilot p({pilot::Press("Lumbra - Check Out", "Check out will temporarily", IDCANCEL)});
  EXPECT_EQ(DoCheckOut(&rec, kTypeZip), 0);
  EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  EXPECT_EQ(FilesIn(CheckOutFolder()), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_EQ(Executes(), std::vector<std::string>{});
}

// An LZH check-out runs LHA.EXE through the PIF (here the stand-in in the PIF's place) on the
// short forms, from the work folder; the items name the record's entries.
TEST_F(CheckOutHost, ChecksOutAnLzhArchiveThroughLha) {
  NoOldGroup(temp_ + "\\progman.txt");
  char short_prog[MAX_PATH] = "";
  GetShortPathNameA(prog_.c_str(), short_prog, sizeof short_prog);
  WritePrivateProfileStringA("Lumbra", "lhapath", short_prog, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
  const std::string archive = viewer_test::FixturePath("lzh", "LH5.LZH"), co = CheckOutFolder();
  ASSERT_EQ(Read(archive), int(kTypeLzh));
  ModuleRecord rec = Record();
  // A program path the PIF cannot hold: the PIF would still name another program, so nothing
  // runs and no group is made.
  WritePrivateProfileStringA("Lumbra", "lhapath", (std::string(short_prog) + "\\" + std::string(60, 'X')).c_str(),
                             ini_.c_str());
  {
    pilot::Pilot p({Continue()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeLzh), 0);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  EXPECT_EQ(Executes(), std::vector<std::string>{});
  EXPECT_EQ(Slurp(journal_).find("lha:"), std::string::npos);

  WritePrivateProfileStringA("Lumbra", "lhapath", short_prog, ini_.c_str());
  {
    pilot::Pilot p({Continue()});
    EXPECT_EQ(DoCheckOut(&rec, kTypeLzh), 1);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", nullptr);
  const std::vector<std::string> names = {"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"};
  EXPECT_EQ(FilesIn(co), names);
  std::vector<std::string> args = {"same7z", archive};
  for (const std::string& n : names) args.insert(args.end(), {n, co + "\\" + n});
  EXPECT_EQ(Check(temp_, args), "");
  char short_archive[MAX_PATH] = "", short_co[MAX_PATH] = "";
  GetShortPathNameA(archive.c_str(), short_archive, sizeof short_archive);
  GetShortPathNameA(co.c_str(), short_co, sizeof short_co);
  std::string j = Slurp(journal_);
  EXPECT_NE(j.find(std::string(" e ") + short_archive + " " + short_co + "\\ *.*] folder [" + temp_ + "\\$LB$]"),
            std::string::npos)
      << j;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string pif = Slurp(std::string(windows) + "\\LBRUN32.PIF");
  ASSERT_GE(pif.size(), 100u);
  EXPECT_EQ(std::string(pif.c_str() + 2), "Lumbra");
  EXPECT_EQ(std::string(pif.c_str() + 36), std::string(short_prog) + "\\LHA.EXE");
  EXPECT_EQ(pif[99], 16);
  std::vector<std::string> want = {"[[creategroup( LB CheckOut,0 )]] done"};
  for (const std::string& n : names) want.push_back(AddItem(co + "\\" + n, n));
  EXPECT_EQ(Executes(), want);
  WritePrivateProfileStringA("Lumbra", "lhapath", nullptr, ini_.c_str());
}

namespace {

struct MenuCase {
  const char* keys;  // mnemonics typed into the menu; empty: Escape
  int want;
};

}  // namespace

// The menu's own commands come back to the file manager as their codes; nothing else happens.
TEST_F(CheckOutHost, ContextMenuReturnsTheChosenCommand) {
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  auto show = Export<int(WINAPI*)(HWND, HostRecord*)>("ShowContextMenu");
  const MenuCase cases[] = {{"o", kContextOpen},  {"v", kContextView},      {"e", kContextExtract},
                            {"l", kContextDelete}, {"s", kContextScan},      {"c", kContextCheckOut},
                            {"", kContextNone}};
  for (const MenuCase& c : cases) {
    g_menu_keys.clear();
    for (const char* k = c.keys; *k; ++k) g_menu_keys.push_back({WM_CHAR, WPARAM(*k)});
    if (!*c.keys) g_menu_keys.push_back({WM_KEYDOWN, VK_ESCAPE});
    EXPECT_EQ(show(window_, &host_), c.want) << "keys \"" << c.keys << "\"";
    EXPECT_TRUE(g_menu_keys.empty()) << "the menu never waited for input";
  }
  EXPECT_EQ(Executes(), std::vector<std::string>{});
  EXPECT_EQ(Slurp(journal_), "");
}

// Send To a folder: the selection is extracted there without overwriting and without stored
// folders, whatever the pane's settings. Send To a program: the tagged members go to the work
// folder and the program is started on the highlighted one, its name quoted for its blank.
TEST_F(CheckOutHost, SendToExtractsIntoAFolderOrOpensTheHighlightedMemberWithAProgram) {
  auto show = Export<int(WINAPI*)(HWND, HostRecord*)>("ShowContextMenu");
  const std::string sendto = testutil::ScratchDir("co_sendto"), drop = sendto + "\\Drop";
  CreateDirectoryA(drop.c_str(), nullptr);
  testutil::WriteFile(drop + "\\NOTES.TXT", "mine");
  SetEnvironmentVariableA("KVCTL32_SENDTO", sendto.c_str());
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  Tag({"README", "NOTES.TXT"});
  host_.overwrite = 1;
  host_.create_folders = 1;
  g_folders_changed.clear();
  g_menu_keys = {{WM_CHAR, 'n'}, {WM_KEYDOWN, VK_RETURN}};
  {
    pilot::Pilot p({Progress()});
    EXPECT_EQ(show(window_, &host_), kContextNone);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  EXPECT_EQ(host_.operation, uint32_t(kOpSendToFolder));
  EXPECT_EQ(host_.overwrite, 0u);
  EXPECT_EQ(host_.create_folders, 0u);
  EXPECT_EQ(std::string(host_.destination), drop);
  EXPECT_EQ(FilesIn(drop), (std::vector<std::string>{"NOTES.TXT", "README"}));
  EXPECT_EQ(Slurp(drop + "\\NOTES.TXT"), "mine");
  EXPECT_EQ(Check(temp_, {"same", ToolsZip(), "README", drop + "\\README"}), "");
  EXPECT_EQ(Entries()[Find("README")].mark, uint32_t(kHostMarkDone));
  EXPECT_TRUE(g_folders_changed.empty());

  SetUp();
  const std::string programs = testutil::ScratchDir("co_sendprog");
  CopyFileA((testutil::ProgramFolder() + "\\tkrecorder.exe").c_str(), (programs + "\\Viewer.exe").c_str(), FALSE);
  SetEnvironmentVariableA("KVCTL32_SENDTO", programs.c_str());
  ASSERT_EQ(Read(ToolsZip()), int(kTypeZip));
  Tag({"SETUP.EXE", "READ ME.TXT"});
  host_.highlighted = uint32_t(Find("READ ME.TXT"));
  g_menu_keys = {{WM_CHAR, 'n'}, {WM_KEYDOWN, VK_RETURN}};
  {
    pilot::Pilot p({Progress()});
    EXPECT_EQ(show(window_, &host_), kContextNone);
    EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  }
  const std::string work = temp_ + "\\$LB$";
  EXPECT_EQ(FilesIn(work), (std::vector<std::string>{"READ ME.TXT", "SETUP.EXE"}));
  char short_work[MAX_PATH] = "";
  GetShortPathNameA(work.c_str(), short_work, sizeof short_work);
  std::string j;
  for (int i = 0; i < 200 && (j = Slurp(journal_)).find("recorder:") == std::string::npos; ++i) Sleep(50);
  std::string started = j.substr(std::min(j.find("recorder:"), j.size()));
  EXPECT_NE(started.find(std::string(" \"") + short_work + "\\READ ME.TXT\"] cwd=[" + programs + "]"),
            std::string::npos)
      << j;
  EXPECT_EQ(started.find("SETUP.EXE"), std::string::npos) << started;
}

// Send To a program names only a file that is in the work folder: a tar member stored as
// "..\\..\\x.exe" is x.exe there, and a member named as a device is refused, and nothing starts.
TEST_F(CheckOutHost, SendToProgramNamesOnlyWhatIsInTheWorkFolder) {
  auto show = Export<int(WINAPI*)(HWND, HostRecord*)>("ShowContextMenu");
  const std::string programs = testutil::ScratchDir("co_sendprog_tar");
  CopyFileA((testutil::ProgramFolder() + "\\tkrecorder.exe").c_str(), (programs + "\\Viewer.exe").c_str(), FALSE);
  SetEnvironmentVariableA("KVCTL32_SENDTO", programs.c_str());
  SetEnvironmentVariableA("KVCTL32_ANSWERS", "1,1,1,1");
  const std::string work = temp_ + "\\$LB$";
  char short_work[MAX_PATH] = "";
  for (const char* name : {"x.exe", "NUL"}) {
    SCOPED_TRACE(name);
    SetUp();
    ASSERT_EQ(Read(viewer_test::CraftedPath("devices.tar")), int(kTypeTar));
    host_.selection = kHostHighlighted;
    host_.highlighted = uint32_t(Find(name));
    g_menu_keys = {{WM_CHAR, 'n'}, {WM_KEYDOWN, VK_RETURN}};
    {
      pilot::Pilot p({Progress()});
      EXPECT_EQ(show(window_, &host_), kContextNone);
    }
    const bool plain = std::string(name) == "x.exe";
    GetShortPathNameA(work.c_str(), short_work, sizeof short_work);
    std::string j;
    for (int i = 0; plain && i < 200 && (j = Slurp(journal_)).find("recorder:") == std::string::npos; ++i) Sleep(50);
    if (plain) {
      EXPECT_NE(j.find(std::string(" ") + short_work + "\\x.exe] cwd=[" + programs + "]"), std::string::npos) << j;
      EXPECT_EQ(FilesIn(work), std::vector<std::string>{"x.exe"});
    } else {
      EXPECT_EQ(Slurp(journal_).find("recorder:"), std::string::npos) << Slurp(journal_);
      EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("Unable to create file."), std::string::npos);
    }
  }
}
