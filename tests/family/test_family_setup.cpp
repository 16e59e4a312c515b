// test_family_setup.cpp -- KVGSETUP.EXE run as a user runs it, from a folder deeper than 79
// characters, in the family's fresh prefix, driven through its dialogs from outside: the paths
// that write nothing (Welcome No, WhereTo Cancel after an impossible folder, a confirmed stop, a
// missing, broken or damaged DUVUDI.BIN), then the main path with every file, INI value, registry value
// and Program Manager item checked, a second run, a refused stop, and a run from the install
// folder itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "family_paths.h"
#include "win32/win32_util.h"

namespace {

// Runs the real setup program as a child process and works its dialogs from outside, then reads
// back the files, INI values, registry and Program Manager shortcuts it left. SetupRun lays out a
// setup folder, starts the program, finds its dialogs by process and control ids and posts button
// presses; the Expect functions inspect the result. The registry, the INI files and the PATH are
// shared by the tests, so order matters: those expecting nothing registered must run before the
// first successful install, and the last one builds on settings the earlier ones leave.
const char kCaption[] = "Korvel Gold Installation";

std::string WindowsFile(const char* name) {
  char dir[MAX_PATH] = "";
  GetWindowsDirectoryA(dir, sizeof dir);
  return std::string(dir) + "\\" + name;
}

// Reads through the profile API, which strips one pair of quotes around a value, so quoted entries
// compare without them. An absent file, section or key gives "", the same as an empty value.
std::string Ini(const std::string& file, const char* section, const char* key) {
  char buf[400] = "";
  GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file.c_str());
  return buf;
}

// A null name reads the key's default value. On failure, which includes a value that is not REG_SZ
// or does not fit the buffer, *out is left as it was; ExpectRegistered depends on that.
bool RegValue(HKEY root, const std::string& key, const char* name, std::string* out) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  char buf[600] = "";
  DWORD size = sizeof buf, type = 0;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  *out = buf;
  return true;
}

// An open that fails for whatever reason counts as an absent key.
bool KeyExists(HKEY root, const std::string& key) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// The current user's Programs folder, where the shell keeps a Program Manager group as a folder of
// shortcuts.
std::string ProgramsFolder() {
  char dir[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, dir);
  return dir;
}

// An absent group folder gives an empty set, as does a group without shortcuts. A set makes the
// comparison independent of the order in which files are found.
std::set<std::string> GroupItems() {
  std::set<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((ProgramsFolder() + "\\Korvel Gold\\*.lnk").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.insert(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

// Nothing of the six writing steps is there.
void ExpectNothingRegistered(int line) {
  // Adds the caller's line to a failure, as several tests share these checks.
  SCOPED_TRACE(line);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Mirrane\\installedApps\\Lumbra"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvel Gold"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".LBZ"));
  EXPECT_EQ("", Ini(WindowsFile("KORVEL.INI"), "TindleShell Params", "overtype"));
  EXPECT_EQ("", Ini(WindowsFile("DU32.INI"), "Lumbra", "zippath"));
  EXPECT_TRUE(GroupItems().empty());
}

// Bundles input and result, since EnumWindows passes its callback a single LPARAM. The predicate
// is only pointed to and must live until the enumeration ends.
struct Search {
  DWORD pid;
  const std::function<bool(HWND)>* pred;
  HWND found;
};

// Returning FALSE ends the enumeration at the first match, which Wait reads from found.
BOOL CALLBACK FindDialog(HWND w, LPARAM l) {
  Search* s = reinterpret_cast<Search*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  // #32770 is the system's window class for dialogs. The process id keeps out dialogs of other
  // programs, and the predicate runs last, so it sees only visible dialogs of this setup.
  if (pid == s->pid && std::string(cls) == "#32770" && IsWindowVisible(w) && (*s->pred)(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// For a top-level window of another process GetWindowTextA returns the stored caption without
// sending a message, so a busy setup does not hold up the polling.
std::string TextOf(HWND w) {
  char buf[600] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// One run of setup: construct, Start, wait for a dialog and press its buttons, then Finish. The
// object owns the process handles, and its destructor ends a run that a failed assertion left
// open.
class SetupRun {
 public:
  // A setup folder deeper than 79 characters holding KVGSETUP.EXE, DUNZIP32.DLL and, unless
  // archive is empty, that variant's DUVUDI.BIN.
  SetupRun(const std::string& name, const std::string& archive) {
    folder_ = testutil::ScratchDir(name) + "\\a folder name long enough\\to pass the old seventy-nine\\characters";
    // CreateDirectoryA makes one level at a time, so each parent is created in turn. The search
    // starts at 3 to step over the drive and its root backslash; folders that already exist simply
    // make the call fail without effect.
    for (size_t p = folder_.find('\\', 3); p != std::string::npos; p = folder_.find('\\', p + 1))
      CreateDirectoryA(folder_.substr(0, p).c_str(), nullptr);
    CreateDirectoryA(folder_.c_str(), nullptr);
    for (const char* f : {"KVGSETUP.EXE", "DUNZIP32.DLL"})
      CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (folder_ + "\\" + f).c_str(), FALSE);
    // An empty variant leaves DUVUDI.BIN out, which is how the "missing" case is made.
    if (!archive.empty())
      CopyFileA((std::string(TK_DUVUDI_DIR) + "\\" + archive + "\\DUVUDI.BIN").c_str(),
                (folder_ + "\\DUVUDI.BIN").c_str(), FALSE);
    journal_ = folder_ + "\\journal.txt";
  }
  // A copy would hold the same process handles and close them a second time.
  SetupRun(const SetupRun&) = delete;
  ~SetupRun() { Finish(); }
  const std::string& folder() const { return folder_; }
  std::string Journal() const { return testutil::ReadFile(journal_); }

  bool Start() {
    // Set in the test's own environment, which the child inherits when it is created. The PATH
    // from Tools::OnPath reaches setup the same way, so both must be set before CreateProcessA.
    SetEnvironmentVariableA("TK_JOURNAL", journal_.c_str());
    // Quoted because the folder names contain blanks.
    std::string line = "\"" + folder_ + "\\KVGSETUP.EXE\"";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    char cwd[MAX_PATH];
    // The current folder is deliberately not the setup folder, so setup has to find its archive by
    // some other way than a bare relative name.
    GetWindowsDirectoryA(cwd, sizeof cwd);
    return CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd, &si, &pi_) != 0;
  }
  // The first visible dialog of setup that pred accepts; nullptr after ms.
  HWND Wait(const std::function<bool(HWND)>& pred, DWORD ms = 20000) {
    // Polls every 2 ms so that a dialog shown briefly, such as Copying, is not passed over. The
    // unsigned difference stays right when the tick count wraps.
    for (DWORD t = GetTickCount(); GetTickCount() - t < ms; Sleep(2)) {
      Search s{pi_.dwProcessId, &pred, nullptr};
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&s));
      if (s.found) return s.found;
    }
    return nullptr;
  }
  static bool Has(HWND d, int id) { return GetDlgItem(d, id) != nullptr; }
  // Dialogs are recognised by the controls they contain, as several have the same caption. An id
  // used here must therefore stay distinctive among setup's dialogs.
  HWND Welcome() { return Wait([](HWND d) { return Has(d, 136); }); }
  HWND WhereTo() { return Wait([](HWND d) { return Has(d, 101) && Has(d, 103); }); }
  HWND Copying() { return Wait([](HWND d) { return Has(d, 104); }); }
  // The stop question has no id of its own to look for. It is the dialog with setup's caption and
  // a Cancel button but none of the controls that mark the other four.
  HWND QueryStop() { return Wait([](HWND d) { return TextOf(d) == kCaption && !Has(d, 104) && !Has(d, 101) &&
                                                     !Has(d, 110) && !Has(d, 136) && Has(d, IDCANCEL); }); }
  HWND Box() { return Wait([](HWND d) { return Has(d, 110); }); }
  // The closing dialog has setup's caption and, unlike the stop question, no Cancel button.
  HWND Completed(DWORD ms = 20000) {
    return Wait([](HWND d) { return TextOf(d) == kCaption && !Has(d, IDCANCEL); }, ms);
  }

  // Posted, not sent: the handler may open the next modal dialog, and a sent message would not
  // return until that one closed. The parameters are those of a real button click.
  static void Press(HWND d, int id) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(d, id))); }

  // Welcome Yes, then the folder typed into WhereTo and OK.
  bool ChooseFolder(const std::string& dir) {
    HWND w = Welcome();
    if (!w) return false;
    Press(w, IDOK);
    HWND where = WhereTo();
    if (!where) return false;
    // The field must offer the default folder before the test replaces it.
    EXPECT_EQ("C:\\KVG95", [&] { char b[300]; GetDlgItemTextA(where, 101, b, sizeof b); return std::string(b); }());
    SetDlgItemTextA(where, 101, dir.c_str());
    // True means that OK was posted, not that setup accepted the folder. The impossible folder
    // also gets this far, and its error box is awaited by the test.
    Press(where, IDOK);
    return true;
  }
  // The exit code once setup ended; 259 when it had to be ended after ms.
  DWORD Finish(DWORD ms = 30000) {
    // After the first call the handles are gone and the stored code is returned, so the destructor
    // does nothing more after an explicit Finish. A run that never started gives 259.
    if (!pi_.hProcess) return code_;
    // 259 is also STILL_ACTIVE. Termination need not be complete when the code is read in the next
    // line, and both states then give the same number.
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 259);
    GetExitCodeProcess(pi_.hProcess, &code_);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
    return code_;
  }

 private:
  std::string folder_, journal_;
  PROCESS_INFORMATION pi_ = {};
  DWORD code_ = 259;
};

// Changes the creation time alone; the two null arguments leave the access and write times. Noon
// on 15 June is far enough from New Year that no time zone shift can alter the year.
void SetCreated(const std::string& path, WORD year) {
  SYSTEMTIME st = {year, 6, 0, 15, 12, 0, 0, 0};
  FILETIME local, utc;
  SystemTimeToFileTime(&st, &local);
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(f, &utc, nullptr, nullptr);
  CloseHandle(f);
}

// PKZIP.EXE, LHA.EXE and MOSAIC.EXE on the PATH that setup inherits, and a Netscape folder that
// joins the PATH later.
struct Tools {
  std::string dir;
  Tools() {
    dir = testutil::ScratchDir("setup tools");
    for (const char* sub : {"PKZIP", "LHA", "MOSAIC", "NETSCAPE"}) CreateDirectoryA((dir + "\\" + sub).c_str(), nullptr);
    // These files are there to be found on the PATH and are not programs that could run. Setup is
    // meant to look at their place and creation date.
    testutil::WriteFile(dir + "\\PKZIP\\PKZIP.EXE", "MZ pkzip placeholder");
    testutil::WriteFile(dir + "\\LHA\\LHA.EXE", "MZ lha placeholder");
    testutil::WriteFile(dir + "\\MOSAIC\\MOSAIC.EXE", "MZ mosaic placeholder");
    testutil::WriteFile(dir + "\\NETSCAPE\\NETSCAN.EXE", "MZ netscape placeholder");
    SetCreated(dir + "\\PKZIP\\PKZIP.EXE", 1993);
    SetCreated(dir + "\\MOSAIC\\MOSAIC.EXE", 1994);
  }
  void OnPath(const std::vector<std::string>& subs) {
    // The original PATH is read once, on the first call. Later calls put their folders in front of
    // that base, so they replace the earlier choice and do not add to it.
    static std::string base = [] { char b[4000] = ""; GetEnvironmentVariableA("PATH", b, sizeof b); return std::string(b); }();
    std::string path;
    for (const std::string& s : subs) path += dir + "\\" + s + ";";
    SetEnvironmentVariableA("PATH", (path + base).c_str());
  }
};

class SetupTest : public ::testing::Test {
 protected:
  // One set of tools for the whole suite. Changes to its files or to the PATH stay in force for
  // the tests that follow.
  static Tools* tools;
  static void SetUpTestSuite() {
    tools = new Tools;
    tools->OnPath({"PKZIP", "LHA", "MOSAIC"});
  }
  static std::string InstallRoot() { return testutil::ScratchDir("setup install") ; }
};
Tools* SetupTest::tools = nullptr;

// ---- the paths that register nothing (they run first, in a fresh prefix) ----

TEST_F(SetupTest, WelcomeNoWhereToCancelAndAnImpossibleFolderRegisterNothing) {
  {
    SetupRun s("setup welcome no", "small");
    ASSERT_TRUE(s.Start());
    HWND w = s.Welcome();
    ASSERT_TRUE(w);
    EXPECT_EQ("Welcome to the Korvel Gold Installation.", [&] { char b[200]; GetDlgItemTextA(w, 136, b, 200); return std::string(b); }());
    // Welcome's No button has the id IDCANCEL. Declining is an ordinary end, hence exit code 0.
    SetupRun::Press(w, IDCANCEL);
    EXPECT_EQ(0u, s.Finish());
  }
  {
    SetupRun s("setup where cancel", "small");
    ASSERT_TRUE(s.Start());
    // The prefix is expected to have no drive Q:, so creating the folder fails after OK was
    // pressed.
    ASSERT_TRUE(s.ChooseFolder("Q:\\no drive\\KVG95"));
    HWND box = s.Box();
    ASSERT_TRUE(box) << "Unable to create directory.";
    EXPECT_EQ("Error", TextOf(box));
    EXPECT_EQ("Unable to create directory.", [&] { char b[200]; GetDlgItemTextA(box, 110, b, 200); return std::string(b); }());
    SetupRun::Press(box, IDOK);
    HWND where = s.WhereTo();
    ASSERT_TRUE(where) << "WhereTo stays open";
    SetupRun::Press(where, IDCANCEL);
    EXPECT_EQ(0u, s.Finish());
    EXPECT_EQ(std::string::npos, s.Journal().find("dunzip")) << "nothing was unpacked";
  }
  // Checked once, after both runs have ended, so it covers the two together.
  ExpectNothingRegistered(__LINE__);
}

TEST_F(SetupTest, ConfirmedStopDuringCopyingRegistersNothing) {
  SetupRun s("setup stop", "big");
  std::string dir = testutil::ScratchDir("setup stopped");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.ChooseFolder(dir));
  HWND copying = s.Copying();
  ASSERT_TRUE(copying);
  // Cancel does not stop the copying by itself; it brings up the question, whose OK confirms the
  // stop.
  SetupRun::Press(copying, IDCANCEL);
  HWND q = s.QueryStop();
  ASSERT_TRUE(q);
  SetupRun::Press(q, IDOK);
  EXPECT_EQ(0u, s.Finish());
  // Stopped inside dunzip, or before the unpack began when the stop came before the first paint.
  std::string j = s.Journal();
  EXPECT_TRUE(j.find(" stopped") != std::string::npos || j.find("function=8") == std::string::npos) << j;
  // RefusedStopGoesOn expects this same file after a complete install of the "big" archive, so its
  // absence here shows that the unpacking was cut off.
  EXPECT_FALSE(testutil::Exists(dir + "\\PART1499.DAT"));
  ExpectNothingRegistered(__LINE__);
}

// A directory cut short, or a sound directory over one damaged member (DynaZip's 1, which also
// means members skipped): each is a failed install, reported with its reason.
TEST_F(SetupTest, MissingBrokenOrDamagedArchiveIsReportedAndRegistersNothing) {
  // The empty string stands for no archive at all, see the SetupRun constructor.
  for (const char* variant : {"", "broken", "damaged"}) {
    SCOPED_TRACE(variant[0] ? variant : "missing");
    SetupRun s(std::string("setup archive ") + (variant[0] ? variant : "missing"), variant);
    std::string dir = testutil::ScratchDir("setup no archive");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.ChooseFolder(dir));
    HWND box = s.Box();
    ASSERT_TRUE(box) << "the failure is reported";
    char text[600] = "";
    GetDlgItemTextA(box, 110, text, sizeof text);
    // Whatever the reason, the message has to name the archive.
    EXPECT_NE(std::string::npos, std::string(text).find("DUVUDI.BIN")) << text;
    if (std::string(variant) == "damaged")
      EXPECT_NE(std::string::npos, std::string(text).find("damaged or could not be unpacked (DynaZip result 1)"))
          << text;
    SetupRun::Press(box, IDOK);
    // A reported failure still ends with exit code 0, so the code alone does not tell a failed
    // install from a good one.
    EXPECT_EQ(0u, s.Finish());
    ExpectNothingRegistered(__LINE__);
  }
}

// ---- the main path and what it leaves ----

void ExpectInstalled(const std::string& dir, int line) {
  SCOPED_TRACE(line);
  std::string expected = std::string(TK_DUVUDI_DIR) + "\\small\\expected";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((expected + "\\*").c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  int files = 0;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ++files;
    // Walks the expected folder and compares contents byte for byte. Further files in the install
    // folder are not noticed.
    EXPECT_EQ(testutil::ReadFile(expected + "\\" + fd.cFileName), testutil::ReadFile(dir + "\\" + fd.cFileName))
        << fd.cFileName;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // Guards the reference folder itself: if it had lost files, the loop would compare fewer and
  // still pass.
  EXPECT_EQ(10, files);
}

void ExpectRegistered(const std::string& dir, int line) {
  SCOPED_TRACE(line);
  char shortbuf[MAX_PATH] = "";
  // The open commands are expected with the folder's short 8.3 form, which has no blank and needs
  // no quotes. The DLL path and the install directory are expected in the long form.
  GetShortPathNameA(dir.c_str(), shortbuf, sizeof shortbuf);
  std::string sd = std::string(shortbuf) + "\\";
  const std::string id = "{3C7E8A41-92B5-11CF-A3D2-0020AF6B1C05}";
  struct Row {
    std::string key;
    // Null means the key's default value.
    const char* name;
    std::string data;
  };
  const std::vector<Row> rows = {
      {"CLSID\\" + id, nullptr, "Lumbra Shell Extension"},
      {"CLSID\\" + id + "\\InProcServer32", "ThreadingModel", "Apartment"},
      {"CLSID\\" + id + "\\InProcServer32", nullptr, dir + "\\LBSHELL.DLL"},
      {"*\\shellex\\ContextMenuHandlers\\Lumbra", nullptr, id},
      {"Directory\\shellex\\DragDropHandlers\\Lumbra", nullptr, id},
      {"Folder\\shellex\\ContextMenuHandlers\\" + id, nullptr, ""},
      {".zip", nullptr, ""},
      {".zip\\shell\\open", nullptr, "&Prismet"},
      {".zip\\shell\\open\\command", nullptr, sd + "ZA32.EXE  \"%1\""},
      {".lzh\\shell\\open\\command", nullptr, sd + "ZA32.EXE  \"%1\""},
      {".gz\\shell\\open\\command", nullptr, sd + "ZA32.EXE  \"%1\""},
      {".tar\\shell\\open", nullptr, "&Prismet"},
      {".tar\\shell\\open\\command", nullptr, sd + "ZA32.EXE  \"%1\""},
      {".zip\\shellex\\drophandler", nullptr, id},
      {".LBZ", nullptr, ""},
      {".LBZ\\shell\\open\\command", nullptr, sd + "DU32.EXE \"@%1\""},
      {".zip\\shell\\lbsfx", nullptr, "Self-extracting &EXE"},
      {".zip\\shell\\lbsfx\\command", nullptr, sd + "LBSFX.exe  \"%1\" /Q"},
      {"exefile\\shell\\Prismet", nullptr, "&Prismet"},
      {"exefile\\shell\\Prismet\\command", nullptr, sd + "ZA32.EXE  \"%1\""},
  };
  for (const Row& r : rows) {
    // RegValue leaves this text in place when it fails, so an absent key is told apart from rows
    // such as .zip, whose default value must exist and be empty.
    std::string got = "(missing)";
    RegValue(HKEY_CLASSES_ROOT, r.key, r.name, &got);
    EXPECT_EQ(r.data, got) << r.key << " " << (r.name ? r.name : "(default)");
  }
  std::string v;
  EXPECT_TRUE(RegValue(HKEY_LOCAL_MACHINE, "Software\\Mirrane\\installedApps\\Lumbra", "Install Directory", &v));
  EXPECT_EQ(dir, v);
  const std::string un = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvel Gold";
  EXPECT_TRUE(RegValue(HKEY_LOCAL_MACHINE, un, "DisplayName", &v));
  EXPECT_EQ("Korvel Gold for Win 32", v);
  EXPECT_TRUE(RegValue(HKEY_LOCAL_MACHINE, un, "UninstallString", &v));
  EXPECT_EQ(dir + "\\KVGUN.EXE", v);

  const std::string korvel = WindowsFile("KORVEL.INI");
  const std::map<std::string, std::string> shell = {{"overtype", "FALSE"},   {"DOSinWindow", "TRUE"},
                                                    {"showinactives", "FALSE"}, {"UseComspec", "FALSE"},
                                                    {"AliasesCaseSens", "TRUE"}, {"scandrives", "c"}};
  for (const auto& [k, want] : shell) EXPECT_EQ(want, Ini(korvel, "TindleShell Params", k.c_str())) << k;

  const std::set<std::string> items = {"KV Drive Bar.lnk",          "Korvel for Win 32.lnk", "FormatDisk.lnk",
                                       "Disk Copy.lnk",             "Korvel Gold Uninstall.lnk",
                                       "Lumbra for Win32.lnk",      "Prismet for Win32.lnk"};
  std::set<std::string> got = GroupItems();
  // Compares the whole set, so a surplus shortcut fails as well as a lacking one.
  EXPECT_EQ(items, got) << "in " << ProgramsFolder() << "\\Korvel Gold";
}

TEST_F(SetupTest, MainPathInstallsRegistersAndARerunChangesNoToolPath) {
  const std::string mosaic_ini = WindowsFile("MOSAIC.INI");
  // Two slots are taken beforehand, so the first free one is TYPE2. That is why zip is expected in
  // TYPE2 and lzh in TYPE3 below.
  WritePrivateProfileStringA("Viewers", "TYPE0", "\"text/html\"", mosaic_ini.c_str());
  WritePrivateProfileStringA("Viewers", "TYPE1", "\"image/gif\"", mosaic_ini.c_str());
  std::string mosaic_exe = testutil::ReadFile(tools->dir + "\\MOSAIC\\MOSAIC.EXE");
  // Two levels below the scratch folder, so setup has to create a parent first, and a blank in the
  // last name to exercise the short path in the commands.
  std::string dir = testutil::ScratchDir("setup main") + "\\Nested\\Korvel Gold";
  {
    SetupRun s("setup main run", "small");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.ChooseFolder(dir));
    HWND done = s.Completed();
    ASSERT_TRUE(done) << s.Journal();
    SetupRun::Press(done, IDOK);
    EXPECT_EQ(0u, s.Finish());
  }
  ExpectInstalled(dir, __LINE__);
  ExpectRegistered(dir, __LINE__);
  const std::string du32 = WindowsFile("DU32.INI");
  // The packer paths are folders ending in a backslash, while wwwpath is the browser's full file
  // name.
  EXPECT_EQ(tools->dir + "\\PKZIP\\", Ini(du32, "Lumbra", "zippath"));
  EXPECT_EQ("1", Ini(du32, "Lumbra", "ver2"));
  EXPECT_EQ(tools->dir + "\\LHA\\", Ini(du32, "Lumbra", "lhapath"));
  EXPECT_EQ(tools->dir + "\\MOSAIC\\MOSAIC.EXE", Ini(du32, "Lumbra", "wwwpath"));
  EXPECT_EQ("", Ini(du32, "Lumbra", "temppath"));
  EXPECT_EQ("application/zip", Ini(mosaic_ini, "Viewers", "TYPE2"));
  EXPECT_EQ("application/lzh", Ini(mosaic_ini, "Viewers", "TYPE3"));
  EXPECT_EQ("", Ini(mosaic_ini, "Viewers", "TYPE4")) << "no gzpath, no gz viewer";
  // The value is stored with quotes around the whole command, as BrowserViewerCommand builds it;
  // they are gone here because the profile API strips them.
  EXPECT_EQ(dir + "\\ZA32.EXE %ls", Ini(mosaic_ini, "Viewers", "application/zip"));
  EXPECT_EQ(".ZIP", Ini(mosaic_ini, "Suffixes", "application/zip"));
  EXPECT_EQ(".LZH", Ini(mosaic_ini, "Suffixes", "application/lzh"));
  EXPECT_EQ(mosaic_exe, testutil::ReadFile(tools->dir + "\\MOSAIC\\MOSAIC.EXE")) << "the browser itself untouched";

  // Again into the same folder, with another PKZIP first on the PATH: the tool paths stay, the
  // browser's slots are reused, and no item is added twice.
  SetCreated(tools->dir + "\\PKZIP\\PKZIP.EXE", 1991);
  tools->OnPath({"LHA", "PKZIP", "MOSAIC"});
  {
    SetupRun s("setup main rerun", "small");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.ChooseFolder(dir));
    HWND done = s.Completed();
    ASSERT_TRUE(done) << s.Journal();
    SetupRun::Press(done, IDOK);
    EXPECT_EQ(0u, s.Finish());
  }
  ExpectInstalled(dir, __LINE__);
  ExpectRegistered(dir, __LINE__);
  EXPECT_EQ(tools->dir + "\\PKZIP\\", Ini(du32, "Lumbra", "zippath"));
  EXPECT_EQ("1", Ini(du32, "Lumbra", "ver2"));
  EXPECT_EQ(tools->dir + "\\LHA\\", Ini(du32, "Lumbra", "lhapath"));
  EXPECT_EQ("application/zip", Ini(mosaic_ini, "Viewers", "TYPE2"));
  // Had the second run taken new slots instead of reusing TYPE2 and TYPE3, its first entry would
  // stand here.
  EXPECT_EQ("", Ini(mosaic_ini, "Viewers", "TYPE4"));
}

TEST_F(SetupTest, RefusedStopGoesOn) {
  SetupRun s("setup refused stop", "big");
  std::string dir = testutil::ScratchDir("setup refused");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.ChooseFolder(dir));
  HWND copying = s.Copying();
  ASSERT_TRUE(copying);
  SetupRun::Press(copying, IDCANCEL);
  HWND q = s.QueryStop();
  ASSERT_TRUE(q);
  // Cancel in the question refuses the stop, so the copying continues.
  SetupRun::Press(q, IDCANCEL);
  // The "big" archive is unpacked in full here, so this wait is three times the usual one.
  HWND done = s.Completed(60000);
  ASSERT_TRUE(done) << s.Journal();
  SetupRun::Press(done, IDOK);
  EXPECT_EQ(0u, s.Finish());
  EXPECT_TRUE(testutil::Exists(dir + "\\PART1499.DAT"));
  std::string v;
  EXPECT_TRUE(RegValue(HKEY_LOCAL_MACHINE, "Software\\Mirrane\\installedApps\\Lumbra", "Install Directory", &v));
  // Setup has written this run's folder over the one recorded by an earlier install.
  EXPECT_EQ(dir, v);
}

// SetupRun started from the install folder, the folder typed in lower case: nothing is unpacked
// over the setup itself, every setting is still written; a Netscape browser found now gets its
// viewer in its own INI file, and its program file stays as it was.
TEST_F(SetupTest, FromTheInstallFolderInLowerCase) {
  SetupRun s("setup same folder", "small");
  const std::string du32 = WindowsFile("DU32.INI");
  // A null value deletes the key. The main path test left Mosaic's path there, and a tool path
  // already set is kept, so without this Netscape would not be recorded.
  WritePrivateProfileStringA("Lumbra", "wwwpath", nullptr, du32.c_str());
  // Replaces the PATH additions, so Mosaic is no longer found ahead of Netscape.
  tools->OnPath({"NETSCAPE"});
  std::string netscan = testutil::ReadFile(tools->dir + "\\NETSCAPE\\NETSCAN.EXE");
  std::string lower = s.folder();
  // Lowers the copy in place, so setup must see past the difference in case to know that this is
  // its own folder.
  CharLowerA(&lower[0]);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.ChooseFolder(lower));
  HWND done = s.Completed();
  ASSERT_TRUE(done) << s.Journal();
  SetupRun::Press(done, IDOK);
  EXPECT_EQ(0u, s.Finish());
  EXPECT_EQ(std::string::npos, s.Journal().find("dunzip")) << "nothing unpacked: " << s.Journal();
  // SetupRun does not copy KV32.EXE into its folder, so it could only have come from the archive.
  EXPECT_FALSE(testutil::Exists(s.folder() + "\\KV32.EXE"));
  EXPECT_EQ(tools->dir + "\\NETSCAPE\\NETSCAN.EXE", Ini(du32, "Lumbra", "wwwpath"));
  EXPECT_EQ(netscan, testutil::ReadFile(tools->dir + "\\NETSCAPE\\NETSCAN.EXE"));
  std::string installed = Ini(WindowsFile("NETSCAN.INI"), "Viewers", "application\\octet-stream");
  EXPECT_NE(std::string::npos, installed.find("\\ZA32.EXE")) << installed;
}

}  // namespace
