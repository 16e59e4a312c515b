// test_viewer_link.cpp -- PMKVLINK driven as the family's file manager drives it, from a fresh
// program folder under Wine: every fixture listed with its type and members, ZIP members extracted
// through the DUNZIP32 stand-in and deleted through DZIP32 (checked by Python's zipfile and 7-Zip),
// a move that must not lose data, tar and gzip extraction, and virus scans in every way with
// their reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "checkout_paths.h"
#include "pilot.h"
#include "test_paths.h"
#include "viewer/link/dynazip_records.h"
#include "viewer/link/host_record.h"
#include "viewer_test_util.h"
#include "win32_util.h"
#include "write_seam.h"

using namespace tk::viewer;
using testutil::FilesIn;
using viewer_test::Slurp;

#ifndef TK_LINK_CHECK
#error TK_LINK_CHECK names the checker script
#endif

namespace {

const char* const kProgramFiles[] = {"PMKVLINK.DLL", "PMZIP32.DLL", "PMGZ32.DLL", "PMTAR32.DLL", "PMLZH32.DLL",
                                     "DUNZIP32.DLL", "DZIP32.DLL",  "KVCTL32.DLL", "IMS.EXE",     "LHA.EXE"};

std::string TestZip(const char* name) { return std::string(TK_CHECKOUT_ARCHIVES) + "\\" + name; }

std::string UnixPath(const std::string& p) {
  std::string s = p.size() > 2 && p[1] == ':' ? p.substr(2) : p;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The independent readers' verdict on what the library left: "" when all holds.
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

std::vector<std::string> g_folders_changed;

LRESULT CALLBACK HostWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kFolderChangedMessage) {
    char text[MAX_PATH] = "";
    GlobalGetAtomNameA(ATOM(lp), text, sizeof text);
    g_folders_changed.push_back(text);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// The file manager's side: its HostRecord, its entry array and its main window, and PMKVLINK
// loaded from a fresh program folder.
class LinkHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prog_ = testutil::ScratchDir("link_prog");
    temp_ = testutil::ScratchDir("link_temp");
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
    wc.lpszClassName = "KORVEL";
    RegisterClassA(&wc);
    window_ = CreateWindowA("KORVEL", "Korvel", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  }

  void SetUp() override {
    ASSERT_NE(lib_, nullptr);
    host_ = HostRecord();
    host_.main_window = Ptr32(uintptr_t(window_));
    host_.capacity = 1000;
    host_.entries = Ptr32(uintptr_t(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 1000 * sizeof(ArchiveEntry))));
    journal_ = temp_ + "\\journal.txt";
    DeleteFileA(journal_.c_str());
    SetEnvironmentVariableA("TK_JOURNAL", journal_.c_str());
    SetEnvironmentVariableA("KVCTL32_JOURNAL", (temp_ + "\\boxes.txt").c_str());
    // The stand-in starts a script again only when its text changes: each case gets its own.
    static int cases;
    std::string answers = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
    if (++cases % 2) answers += ",1";
    SetEnvironmentVariableA("KVCTL32_ANSWERS", answers.c_str());
    DeleteFileA((temp_ + "\\boxes.txt").c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("TK_JOURNAL", nullptr);
    SetEnvironmentVariableA("KVCTL32_ANSWERS", nullptr);
  }

  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib_, name)));
  }
  int Read(const std::string& path) {
    lstrcpynA(path_, path.c_str(), sizeof path_);
    int type = Export<int(WINAPI*)(char*, HostRecord*)>("DLLReadZipFile")(path_, &host_);
    host_.archive_type = uint32_t(type);
    lstrcpynA(host_.archive, path_, sizeof host_.archive);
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
  std::string Copy(const std::string& kind, const std::string& name, const std::string& dir) {
    std::string to = dir + "\\" + name;
    CopyFileA(viewer_test::FixturePath(kind, name).c_str(), to.c_str(), FALSE);
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return to;
  }

  static std::string prog_, temp_, ini_;
  static HMODULE lib_;
  static HWND window_;
  HostRecord host_;
  char path_[MAX_PATH];
  std::string journal_;
};
std::string LinkHost::prog_, LinkHost::temp_, LinkHost::ini_;
HMODULE LinkHost::lib_;
HWND LinkHost::window_;

const char* const kPkzipNames[] = {"TEST.ANS", "TEST.ASC", "TEST.BMP", "TEST.CAP", "TEST.DIZ",
                                   "TEST.DOC", "TEST.EXE", "TEST.GIF", "TEST.JPG", "TEST.ME",
                                   "TEST.NFO", "TEST.PCX", "TEST.PNG", "TEST.TXT", "TEST~1.JPE"};

}  // namespace

TEST_F(LinkHost, ListsEveryFixtureWithItsTypeAndMembers) {
  const char* pkzip[] = {"PKZ80A1.ZIP", "PKZ80B1.ZIP", "PKZ80B4.ZIP", "PKZ90A1.ZIP", "PKZ90B4.ZIP", "PKZ110.ZIP",
                         "PKZ110EI.ZIP", "PKZ110ES.ZIP", "PKZ110EX.ZIP", "PKZ204E0.ZIP", "PKZ204ES.ZIP",
                         "PKZ204EF.ZIP", "PKZ204EN.ZIP", "PKZ204EX.ZIP"};
  for (const char* a : pkzip) {
    SetUp();
    ASSERT_EQ(Read(viewer_test::FixturePath("zip/pkzip", a)), int(kTypeZip)) << a;
    ASSERT_EQ(host_.entry_count, 15u) << a;
    for (const char* n : kPkzipNames) EXPECT_GE(Find(n), 0) << a << " " << n;
  }
  for (const char* a : {"HWSHRINK.ZIP", "HWREDUCE.ZIP", "HWIMPODE.ZIP"}) {
    SetUp();
    ASSERT_EQ(Read(viewer_test::FixturePath("zip/other", a)), int(kTypeZip)) << a;
    ASSERT_EQ(host_.entry_count, 3u) << a;
    for (const char* n : {"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"}) EXPECT_GE(Find(n), 0) << a << " " << n;
  }
  struct Kind {
    const char* kind;
    ArchiveType type;
  } kinds[] = {{"gzip", kTypeGzip}, {"tar", kTypeTar}, {"lzh", kTypeLzh}};
  for (const Kind& k : kinds) {
    for (const std::string& a : viewer_test::ExpectedArchives(k.kind)) {
      SetUp();
      ASSERT_EQ(Read(viewer_test::FixturePath(k.kind, a)), int(k.type)) << a;
      std::vector<viewer_test::Expected> want;
      for (const auto& e : viewer_test::ExpectedMembers(k.kind))
        if (e.archive == a) want.push_back(e);
      ASSERT_EQ(host_.entry_count, want.size()) << a;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(Name(i), want[i].name) << a;
        EXPECT_EQ(Entries()[i].size, want[i].size) << a;
      }
    }
  }
  // Neither an archive nor a file: 0, without a box; an empty ZIP shows the module's text.
  SetUp();
  EXPECT_EQ(Read(viewer_test::FixturePath("arj", "ARJ310.ARJ")), 0);
  EXPECT_EQ(Read(temp_ + "\\missing.zip"), 0);
  EXPECT_EQ(Slurp(temp_ + "\\boxes.txt"), "");
  EXPECT_EQ(Read(viewer_test::FixturePath("zip/other", "EMPTY.ZIP")), 0);
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("This does not appear to be a Zip file."), std::string::npos);
}

TEST_F(LinkHost, ExtractsTaggedZipMembersByteForByte) {
  std::string dest = testutil::ScratchDir("link_unzip");
  for (const char* a : {"PKZ204EX.ZIP", "PKZ110.ZIP", "PKZ80B4.ZIP"}) {
    SetUp();
    std::string out = dest + "\\" + a;
    CreateDirectoryA(out.c_str(), nullptr);
    ASSERT_EQ(Read(viewer_test::FixturePath("zip/pkzip", a)), int(kTypeZip));
    Tag({"TEST.TXT", "TEST.BMP", "TEST.EXE"});
    host_.overwrite = 1;
    host_.dynazip_value = 0x5A5A0084;
    lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
    pilot::Pilot p({pilot::Leave("Lumbra")});
    ASSERT_EQ(Export<int(WINAPI*)(HostRecord*)>("KVUnzip")(&host_), 1) << a;
    EXPECT_TRUE(p.problems().empty()) << p.Report();
    for (const char* n : {"TEST.TXT", "TEST.BMP", "TEST.EXE"}) EXPECT_EQ(Entries()[Find(n)].mark, uint32_t(kHostMarkDone));
    EXPECT_FALSE(testutil::Exists(out + "\\TEST.DOC"));
    EXPECT_EQ(Check(dest, {"same", viewer_test::FixturePath("zip/pkzip", "PKZ204E0.ZIP"), "TEST.TXT", out + "\\TEST.TXT",
                           "TEST.BMP", out + "\\TEST.BMP", "TEST.EXE", out + "\\TEST.EXE"}),
              "")
        << a;
  }
  // The record as DUNZIP32 received it: the fields the caller sets, and no password.
  std::string j = Slurp(journal_);
  size_t at = j.find("dunzip: record ");
  ASSERT_NE(at, std::string::npos) << j;
  std::string hex = j.substr(at + 15, 284);
  auto field = [&](size_t offset) { return hex.substr(offset * 2, 8); };
  EXPECT_EQ(field(0), "8e000000");
  EXPECT_EQ(field(4), "08000000");
  EXPECT_EQ(field(20), "ffffffff");
  EXPECT_EQ(field(32), "84005a5a");
  EXPECT_EQ(field(36), "00000000");  // overwrite set
  EXPECT_EQ(field(48), "01000000");  // stored folders not created
  EXPECT_EQ(field(92), "00000000");
  EXPECT_EQ(field(96), "00000000");
  EXPECT_NE(j.find("list=[\"TEST.BMP\" \"TEST.EXE\" \"TEST.TXT\"]"), std::string::npos) << j;
}

TEST_F(LinkHost, MoveDeletesOnlyAfterACompleteExtraction) {
  std::string dir = testutil::ScratchDir("link_move");
  std::string archive = Copy("zip/pkzip", "PKZ204EN.ZIP", dir);
  std::string before = Slurp(archive);
  // The destination is a file: the extraction fails, so the members must stay in the archive.
  testutil::WriteFile(dir + "\\notafolder", "x");
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"TEST.TXT"});
  host_.operation = kOpMove;
  lstrcpynA(host_.destination, (dir + "\\notafolder").c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    Export<int(WINAPI*)(HostRecord*)>("KVUnzip")(&host_);
  }
  EXPECT_EQ(Slurp(archive), before);
  // Into a real folder the move extracts, then deletes.
  SetUp();
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"TEST.TXT"});
  host_.operation = kOpMove;
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    Export<int(WINAPI*)(HostRecord*)>("KVUnzip")(&host_);
  }
  EXPECT_EQ(Check(dir, {"same", viewer_test::FixturePath("zip/pkzip", "PKZ204E0.ZIP"), "TEST.TXT", out + "\\TEST.TXT"}), "");
  EXPECT_EQ(Check(dir, {"deleted", archive, viewer_test::FixturePath("zip/pkzip", "PKZ204EN.ZIP"), "TEST.TXT"}), "");
}

TEST_F(LinkHost, ExtractsTarAndGzipIntoTheWorkFolder) {
  auto extract = Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract");
  ASSERT_EQ(Read(viewer_test::FixturePath("tar", "TAR135.TAR")), int(kTypeTar));
  host_.selection = kHostAll;
  char folder[MAX_PATH] = "";
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(extract(&host_, folder, kExtractWork), 1);
  }
  EXPECT_EQ(std::string(folder), temp_ + "\\$LB$");
  for (const auto& e : viewer_test::ExpectedMembers("tar"))
    if (e.archive == "TAR135.TAR")
      EXPECT_EQ(Slurp(std::string(folder) + "\\" + e.name), Slurp(viewer_test::ReferencePath(e.archive, e.name))) << e.name;

  SetUp();
  ASSERT_EQ(Read(viewer_test::FixturePath("gzip", "GZIP113.GZ")), int(kTypeGzip));
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(extract(&host_, folder, kExtractScan), 1);
  }
  EXPECT_EQ(std::string(folder), temp_ + "\\$SCAN$");
  for (const auto& e : viewer_test::ExpectedMembers("gzip"))
    if (e.archive == "GZIP113.GZ")
      EXPECT_EQ(Slurp(std::string(folder) + "\\" + e.name), Slurp(viewer_test::ReferencePath(e.archive, e.name)));

  // LZH is not extracted here, but the folder is still reported.
  SetUp();
  ASSERT_EQ(Read(viewer_test::FixturePath("lzh", "LH0.LZH")), int(kTypeLzh));
  folder[0] = 0;
  EXPECT_EQ(extract(&host_, folder, kExtractCheckOut), 0);
  EXPECT_EQ(std::string(folder), temp_ + "\\$CHECK$");
}

namespace {
std::string g_report;
void CALLBACK CloseScanWhenDone(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindWindowA(nullptr, "Lumbra Virus Scanning");
  if (!d) return;
  char text[8192] = "";
  GetDlgItemTextA(d, 109, text, sizeof text);
  if (std::strcmp(text, "Scanning Files. . .") == 0) return;
  g_report = text;
  KillTimer(nullptr, id);
  PostMessageA(d, WM_COMMAND, IDOK, 0);
}
}  // namespace

TEST_F(LinkHost, ScansTheWholeArchiveAndShowsTheReport) {
  WritePrivateProfileStringA("Prismet", "scanner", "0", ini_.c_str());
  WritePrivateProfileStringA("Prismet", "scanpath", nullptr, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
  ASSERT_EQ(Read(viewer_test::FixturePath("zip/pkzip", "PKZ204E0.ZIP")), int(kTypeZip));
  g_report.clear();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseScanWhenDone);
  int r;
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    p.Add([] {
      pilot::Step s = pilot::Leave("Lumbra Virus Scanning");
      return s;
    }());
    r = Export<int(WINAPI*)(HWND, HostRecord*)>("KVScan")(window_, &host_);
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(r, 1);
  EXPECT_NE(g_report.find("TEST.EXE"), std::string::npos) << g_report;
  EXPECT_NE(g_report.find("read and checked"), std::string::npos) << g_report;
  // The scanner ran on the scan folder's short form, named by the PIF the library wrote.
  std::string j = Slurp(journal_);
  EXPECT_NE(j.find("/P"), std::string::npos) << j;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string pif = Slurp(std::string(windows) + "\\LBRUN32.PIF");
  ASSERT_GE(pif.size(), 100u);
  EXPECT_EQ(std::string(pif.c_str() + 2), "Lumbra for Win32");
  EXPECT_NE(std::string(pif.c_str() + 36).find("IMS.EXE"), std::string::npos);
  EXPECT_EQ(pif[99], 16);

  // A scanner that cannot start: the dialog says so and the scan is not reported done.
  WritePrivateProfileStringA("Prismet", "scanpath", "C:\\NOWHERE\\IMS.EXE", ini_.c_str());
  SetUp();
  ASSERT_EQ(Read(viewer_test::FixturePath("zip/pkzip", "PKZ204E0.ZIP")), int(kTypeZip));
  g_report.clear();
  timer = SetTimer(nullptr, 0, 100, CloseScanWhenDone);
  {
    pilot::Pilot p({pilot::Leave("Lumbra"), pilot::Leave("Lumbra Virus Scanning")});
    r = Export<int(WINAPI*)(HWND, HostRecord*)>("KVScan")(window_, &host_);
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g_report, "Unable to execute scanning program.");
  WritePrivateProfileStringA("Prismet", "scanpath", nullptr, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", nullptr);
}

// A move deletes only the members this extraction wrote whole: not one whose older file was kept
// (overwrite off), nor the first of two members that landed on one file (stored folders off).
// A failed extraction is reported as such and deletes nothing, and KVExtract never deletes, even
// with a move left in the host. A member literally named "a*" is deleted alone.
TEST_F(LinkHost, MovesAndDeletesOnlyTheMembersMeant) {
  auto unzip = Export<int(WINAPI*)(HostRecord*)>("KVUnzip");
  std::string dir = testutil::ScratchDir("link_move_kept");
  std::string archive = dir + "\\TOOLS.ZIP", out = dir + "\\out";
  CopyFileA(TestZip("TOOLS.ZIP").c_str(), archive.c_str(), FALSE);
  CreateDirectoryA(out.c_str(), nullptr);
  testutil::WriteFile(out + "\\README", "an older README");
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"README", "NOTES.TXT"});
  host_.operation = kOpMove;
  lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(unzip(&host_), 1);
  }
  EXPECT_EQ(Slurp(out + "\\README"), "an older README");
  EXPECT_EQ(Check(dir, {"deleted", archive, TestZip("TOOLS.ZIP"), "NOTES.TXT"}), "");

  SetUp();
  dir = testutil::ScratchDir("link_move_twins");
  archive = dir + "\\TWINS.ZIP";
  out = dir + "\\out";
  CopyFileA(TestZip("TWINS.ZIP").c_str(), archive.c_str(), FALSE);
  CreateDirectoryA(out.c_str(), nullptr);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  host_.selection = kHostAll;
  host_.overwrite = 1;
  host_.operation = kOpMove;
  lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(unzip(&host_), 1);
  }
  EXPECT_EQ(Check(dir, {"deleted", archive, TestZip("TWINS.ZIP"), "b/README", "NOTES.TXT"}), "");

  // A damaged member (DynaZip's 1): the extraction failed, nothing leaves the archive.
  SetUp();
  dir = testutil::ScratchDir("link_move_damaged");
  archive = dir + "\\DAMAGED.ZIP";
  CopyFileA(TestZip("DAMAGED.ZIP").c_str(), archive.c_str(), FALSE);
  std::string before = Slurp(archive);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  host_.selection = kHostAll;
  host_.overwrite = 1;
  host_.operation = kOpMove;
  CreateDirectoryA((dir + "\\out").c_str(), nullptr);
  lstrcpynA(host_.destination, (dir + "\\out").c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(unzip(&host_), 0);
  }
  EXPECT_EQ(Slurp(archive), before);

  // KVExtract with a move left in the host: extracted for viewing, and the archive stays whole.
  SetUp();
  archive = dir + "\\TOOLS.ZIP";
  CopyFileA(TestZip("TOOLS.ZIP").c_str(), archive.c_str(), FALSE);
  before = Slurp(archive);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"README"});
  host_.operation = kOpMove;
  char folder[MAX_PATH] = "";
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract")(&host_, folder, kExtractWork), 1);
  }
  EXPECT_TRUE(testutil::Exists(std::string(folder) + "\\README"));
  EXPECT_EQ(Slurp(archive), before);

  SetUp();
  archive = dir + "\\WILD.ZIP";
  CopyFileA(TestZip("WILD.ZIP").c_str(), archive.c_str(), FALSE);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"a*"});
  EXPECT_EQ(Export<int(WINAPI*)(HostRecord*)>("ZipDelete")(&host_), 1);
  EXPECT_EQ(Check(dir, {"deleted", archive, TestZip("WILD.ZIP"), "a*"}), "");
}

// A tar member cut short by the archive's end is no extracted file: the extraction stops with 0
// and the cut file is gone. A gzip file that does not decode is a failed extraction too.
TEST_F(LinkHost, TarAndGzipExtractionsReportAFailure) {
  std::string dir = testutil::ScratchDir("link_tar_cut");
  std::string archive = Copy("tar", "TAR135.TAR", dir);
  ASSERT_EQ(Read(archive), int(kTypeTar));
  size_t last = 0;
  for (uint32_t i = 0; i < host_.entry_count; ++i)
    if (Entries()[i].size > Entries()[last].size) last = i;
  ASSERT_GT(Entries()[last].size, 10u);
  // Cut inside the largest member, after the listing.
  HANDLE f = CreateFileA(archive.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  SetFilePointer(f, LONG(Entries()[last].offset28 + Entries()[last].size / 2), nullptr, FILE_BEGIN);
  SetEndOfFile(f);
  CloseHandle(f);
  host_.selection = kHostAll;
  char folder[MAX_PATH] = "";
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract")(&host_, folder, kExtractWork), 0);
  }
  EXPECT_FALSE(testutil::Exists(std::string(folder) + "\\" + Name(last))) << Name(last);
  std::string boxes = Slurp(temp_ + "\\boxes.txt");
  EXPECT_NE(boxes.find("Unable to read file."), std::string::npos) << boxes;

  SetUp();
  archive = Copy("gzip", "GZIP113.GZ", dir);
  ASSERT_EQ(Read(archive), int(kTypeGzip));
  std::string bytes = Slurp(archive);
  for (size_t i = 40; i < 60 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  testutil::WriteFile(archive, bytes);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract")(&host_, folder, kExtractWork), 0);
  }
  EXPECT_FALSE(testutil::Exists(std::string(folder) + "\\" + Name(0))) << Name(0);
}

namespace {
// Runs KVScan with the report closer; the report shown, "" when the dialog never showed one.
int ScanWithReport(HMODULE lib, HWND window, tk::viewer::HostRecord* host, std::vector<std::string> leave = {}) {
  g_report.clear();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseScanWhenDone);
  int r;
  {
    pilot::Pilot p({pilot::Leave("Lumbra"), pilot::Leave("Lumbra Virus Scanning")});
    for (const std::string& c : leave) p.Add(pilot::Leave(c));
    r = reinterpret_cast<int(WINAPI*)(HWND, tk::viewer::HostRecord*)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "KVScan")))(window, host);
  }
  KillTimer(nullptr, timer);
  return r;
}
}  // namespace

// The scanner's report names an infected file; an LZH archive is scanned from its own files
// (extracted by LHA), never from what an earlier scan left; a scan that could not extract, or
// whose PIF could not be written, scans nothing and says so.
TEST_F(LinkHost, ScanReportsInfectedFilesAndOnlyThisArchivesFiles) {
  WritePrivateProfileStringA("Prismet", "scanner", "0", ini_.c_str());
  WritePrivateProfileStringA("Prismet", "scanpath", nullptr, ini_.c_str());
  char short_prog[MAX_PATH] = "";
  GetShortPathNameA(prog_.c_str(), short_prog, sizeof short_prog);
  WritePrivateProfileStringA("Lumbra", "lhapath", short_prog, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
  ASSERT_EQ(Read(TestZip("INFECTED.ZIP")), int(kTypeZip));
  EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 1);
  size_t at = g_report.find("VIRUS.EXE");
  ASSERT_NE(at, std::string::npos) << g_report;
  size_t line = g_report.rfind("\r\n", at);
  EXPECT_NE(g_report.substr(line, at - line).find("INFECTED"), std::string::npos) << g_report;
  EXPECT_NE(g_report.find("1 infected file(s) found!"), std::string::npos) << g_report;
  EXPECT_NE(g_report.find("2 files were read and checked"), std::string::npos) << g_report;

  SetUp();
  ASSERT_EQ(Read(viewer_test::FixturePath("lzh", "LH0.LZH")), int(kTypeLzh));
  uint32_t members = host_.entry_count;
  EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 1);
  EXPECT_NE(g_report.find(std::to_string(members) + " files were read and checked"), std::string::npos) << g_report;
  EXPECT_EQ(g_report.find("VIRUS.EXE"), std::string::npos) << g_report;

  // A damaged member: the extraction failed, the scanner never runs.
  SetUp();
  ASSERT_EQ(Read(TestZip("DAMAGED.ZIP")), int(kTypeZip));
  EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 0);
  EXPECT_EQ(g_report, "");
  EXPECT_EQ(Slurp(journal_).find("ims:"), std::string::npos);
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("nothing was scanned"), std::string::npos);

  // A scanner path the PIF cannot hold: the PIF of the last scan would start IMS.EXE again.
  SetUp();
  const std::string too_long = std::string(short_prog) + "\\" + std::string(60, 'X') + ".EXE";
  WritePrivateProfileStringA("Prismet", "scanpath", too_long.c_str(), ini_.c_str());
  ASSERT_EQ(Read(TestZip("INFECTED.ZIP")), int(kTypeZip));
  EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 0);
  EXPECT_EQ(Slurp(journal_).find("ims:"), std::string::npos);
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("Unable to execute scanning program."), std::string::npos);
  WritePrivateProfileStringA("Prismet", "scanpath", nullptr, ini_.c_str());
  WritePrivateProfileStringA("Lumbra", "lhapath", nullptr, ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", nullptr);
}

// Ways 1 to 3 start the scanner with the shell: way 1 names the folder in DU32.VSC and passes
// that file, ways 2 and 3 pass their switches; each works in the folder (3: its short form).
TEST_F(LinkHost, ScanWaysOneToThreeStartTheScannerOnTheFolder) {
  auto scan = Export<int(WINAPI*)(HWND, const char*, int, int)>("ScanFiles");
  std::string scanner = prog_ + "\\IMS.EXE";
  WritePrivateProfileStringA("Prismet", "scanpath", scanner.c_str(), ini_.c_str());
  const std::string folder = testutil::ScratchDir("link scan ways");
  char short_folder[MAX_PATH] = "";
  GetShortPathNameA(folder.c_str(), short_folder, sizeof short_folder);
  const std::string vsc = prog_ + "\\DU32.VSC";
  struct Way {
    int way;
    std::string args, cwd;
  } ways[] = {{1, vsc, folder}, {2, "*.* /M-", folder}, {3, "/nomem *.* /all", short_folder}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.way);
    SetUp();
    testutil::WriteFile(folder + "\\VIRUS.EXE", "MZ TK-IMS-TEST-SIGNATURE");
    DeleteFileA((folder + "\\IMS.REP").c_str());
    EXPECT_GT(scan(window_, folder.c_str(), w.way, kTypeZip), 32);
    std::string j;
    for (int i = 0; i < 200 && !testutil::Exists(folder + "\\IMS.REP"); ++i) Sleep(50);
    for (int i = 0; i < 100 && (j = Slurp(journal_)).find("ims:") == std::string::npos; ++i) Sleep(50);
    EXPECT_NE(j.find(w.args + "] folder [" + w.cwd + "]"), std::string::npos) << j;
    // The scanner found the folder and the infected file in it.
    EXPECT_NE(Slurp(folder + "\\IMS.REP").find("INFECTED"), std::string::npos);
  }
  char item[MAX_PATH] = "";
  GetPrivateProfileStringA("ScanOptions", "szScanItem", "", item, sizeof item, vsc.c_str());
  EXPECT_EQ(std::string(item), folder);
  WritePrivateProfileStringA("Prismet", "scanpath", nullptr, ini_.c_str());
}

// The PIF that starts LHA and the scanner is written whole or not taken: a write that comes up
// short (a full disk), whether the disk stays full or not, gives 0, so that nothing runs a PIF
// cut short or one that still names an earlier run's program.
TEST_F(LinkHost, APifNotWrittenWholeIsNotTaken) {
  auto write_pif = Export<int(WINAPI*)(int, const char*, int)>("WritePIF");
  ASSERT_TRUE(seam::Install(lib_));
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  seam::SetDisk({windows});
  for (seam::Fault f : {seam::Fault::kStaysFull, seam::Fault::kShortOnce}) {
    seam::Arm(f, 1);
    EXPECT_EQ(0, write_pif(101, "Lumbra", 16));
    EXPECT_EQ(1, seam::Writes());
  }
  seam::Arm(seam::Fault::kNone, 0);
  EXPECT_EQ(1, write_pif(101, "Lumbra", 16));
  seam::SetDisk({});
  EXPECT_NE(std::string::npos, Slurp(std::string(windows) + "\\LBRUN32.PIF").find("LHA.EXE"));
}

// A tar copy that cannot finish costs the user nothing: with overwrite on, an archive cut after
// the listing, or gone, leaves the older file as it was, and the extraction fails. A whole copy
// takes the member's time.
TEST_F(LinkHost, TarCopiesThatFailKeepTheUsersFile) {
  auto unzip = Export<int(WINAPI*)(HostRecord*)>("KVUnzip");
  std::string dir = testutil::ScratchDir("link_tar_keep");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string archive = dir + "\\TAR135.TAR";
  const std::string whole = Slurp(viewer_test::FixturePath("tar", "TAR135.TAR"));
  struct Case {
    const char* what;
    bool cut;  // else gone
    const char* box;
  } cases[] = {{"cut in the member", true, "Unable to read file."}, {"gone", false, "Unable to read file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    testutil::WriteFile(archive, whole);
    ASSERT_EQ(Read(archive), int(kTypeTar));
    size_t last = 0;
    for (uint32_t i = 0; i < host_.entry_count; ++i)
      if (Entries()[i].size > Entries()[last].size) last = i;
    const std::string mine = out + "\\" + Name(last);
    testutil::WriteFile(mine, "the user's only copy");
    if (c.cut)
      testutil::WriteFile(archive, whole.substr(0, Entries()[last].offset28 + Entries()[last].size / 2));
    else
      DeleteFileA(archive.c_str());
    host_.selection = kHostHighlighted;
    host_.highlighted = uint32_t(last);
    host_.overwrite = 1;
    lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
    {
      pilot::Pilot p({pilot::Leave("Lumbra")});
      EXPECT_EQ(unzip(&host_), 0);
    }
    EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find(c.box), std::string::npos) << Slurp(temp_ + "\\boxes.txt");
    EXPECT_EQ(Slurp(mine), "the user's only copy");
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{Name(last)});
  }
  SetUp();
  testutil::WriteFile(archive, whole);
  ASSERT_EQ(Read(archive), int(kTypeTar));
  host_.selection = kHostAll;
  host_.overwrite = 1;
  lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(unzip(&host_), 1);
  }
  for (uint32_t i = 0; i < host_.entry_count; ++i) {
    EXPECT_EQ(Slurp(out + "\\" + Name(i)), Slurp(viewer_test::ReferencePath("TAR135.TAR", Name(i)))) << Name(i);
    WIN32_FILE_ATTRIBUTE_DATA d;
    ASSERT_TRUE(GetFileAttributesExA((out + "\\" + Name(i)).c_str(), GetFileExInfoStandard, &d));
    ULONGLONG t = (ULONGLONG(d.ftLastWriteTime.dwHighDateTime) << 32 | d.ftLastWriteTime.dwLowDateTime) / 10000000ull;
    EXPECT_EQ(t - 11644473600ull, ULONGLONG(Entries()[i].date)) << Name(i);
  }
}

// A tagged ZIP name is one member's name, "*" and "?" in it included: with overwrite on, "a?" and
// "a*" never write the user's "ab" or an "ac" (their own names cannot be files here, so the
// extraction fails); "ab" takes "ab" alone.
TEST_F(LinkHost, TaggedZipNamesAreTakenLiterally) {
  auto unzip = Export<int(WINAPI*)(HostRecord*)>("KVUnzip");
  std::string dir = testutil::ScratchDir("link_literal");
  std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  for (const char* name : {"a?", "a*", "ab"}) {
    SCOPED_TRACE(name);
    SetUp();
    testutil::WriteFile(out + "\\ab", "the user's ab");
    ASSERT_EQ(Read(TestZip("WILD.ZIP")), int(kTypeZip));
    Tag({name});
    host_.overwrite = 1;
    lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
    const bool plain = std::string(name) == "ab";
    {
      pilot::Pilot p({pilot::Leave("Lumbra")});
      EXPECT_EQ(unzip(&host_), plain ? 1 : 0);
    }
    EXPECT_NE(Slurp(journal_).find("list=[\"" + std::string(name) + "\"]"), std::string::npos) << Slurp(journal_);
    EXPECT_FALSE(testutil::Exists(out + "\\ac"));
    if (plain)
      EXPECT_EQ(Check(dir, {"same", TestZip("WILD.ZIP"), "ab", out + "\\ab"}), "");
    else
      EXPECT_EQ(Slurp(out + "\\ab"), "the user's ab");
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"ab"});
  }
}

// Tar members named as devices (NUL, sub/NUL.TXT) are refused: no member goes to a device and
// counts as extracted. The others come out, the extraction fails, and a scan of it scans nothing.
TEST_F(LinkHost, TarDeviceNamesFailTheExtractionAndTheScan) {
  auto extract = Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract");
  ASSERT_EQ(Read(viewer_test::CraftedPath("devices.tar")), int(kTypeTar));
  host_.selection = kHostAll;
  char folder[MAX_PATH] = "";
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(extract(&host_, folder, kExtractWork), 0);
  }
  std::string boxes = Slurp(temp_ + "\\boxes.txt");
  size_t refusals = 0;
  for (size_t at = boxes.find("Unable to create file."); at != std::string::npos;
       at = boxes.find("Unable to create file.", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2u) << boxes;
  // "\\" separates as "/": the climbing name alone lands in the folder.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"ok.txt", "x.exe"}));

  WritePrivateProfileStringA("Prismet", "scanner", "0", ini_.c_str());
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", "direct");
  SetUp();
  ASSERT_EQ(Read(viewer_test::CraftedPath("devices.tar")), int(kTypeTar));
  EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 0);
  EXPECT_EQ(g_report, "");
  EXPECT_EQ(Slurp(journal_).find("ims:"), std::string::npos);
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("nothing was scanned"), std::string::npos);
  SetEnvironmentVariableA("PMKVLINK_RUN_PIF", nullptr);
}

// LHA's failure is the scan's: an LZH whose BAD.EXE fails its CRC is not scanned without it. One
// whose member names, listed or not (an empty member is not), would leave the folder or open a
// device is not given to LHA at all.
TEST_F(LinkHost, ScanOfAnLzhThatDoesNotExtractScansNothing) {
  WritePrivateProfileStringA("Prismet", "scanner", "0", ini_.c_str());
  viewer_test::LhaInPlace lha(prog_, ini_);
  struct Case {
    const char* archive;
    bool lha_runs;
  } cases[] = {{"badcrc.lzh", true}, {"hostile.lzh", false}, {"unlisted_climb.lzh", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    SetUp();
    ASSERT_EQ(Read(viewer_test::CraftedPath(c.archive)), int(kTypeLzh));
    EXPECT_EQ(ScanWithReport(lib_, window_, &host_), 0);
    std::string j = Slurp(journal_);
    EXPECT_EQ(j.find("lha:") != std::string::npos, c.lha_runs) << j;
    if (c.lha_runs) EXPECT_NE(j.find("damaged ["), std::string::npos) << j;
    EXPECT_EQ(j.find("ims:"), std::string::npos) << j;
    EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("nothing was scanned"), std::string::npos);
  }
}

// ZIP members named as devices are never asked of DynaZip, not even by "*.*": the others come out,
// the user is told, and the extraction is not reported done (a scan of it scans nothing).
TEST_F(LinkHost, ZipDeviceNamesAreNotExtracted) {
  for (bool folders : {false, true}) {
    SCOPED_TRACE(folders);
    SetUp();
    std::string out = testutil::ScratchDir(folders ? "link_zip_devices_f" : "link_zip_devices");
    ASSERT_EQ(Read(TestZip("DEVICES.ZIP")), int(kTypeZip));
    host_.selection = kHostAll;
    host_.overwrite = 1;
    host_.create_folders = folders;
    lstrcpynA(host_.destination, out.c_str(), sizeof host_.destination);
    {
      pilot::Pilot p({pilot::Leave("Lumbra")});
      EXPECT_EQ(Export<int(WINAPI*)(HostRecord*)>("KVUnzip")(&host_), 0);
    }
    EXPECT_NE(Slurp(journal_).find("list=[\"PLAIN.TXT\"]"), std::string::npos) << Slurp(journal_);
    EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("Unable to create file."), std::string::npos);
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"PLAIN.TXT"});
  }
}

// A name the file list cannot carry (a double quote) is left out of a deletion and the user is
// told; the rest go, and the deletion is not reported done.
TEST_F(LinkHost, ZipDeleteSaysWhenNamesWereLeftOut) {
  std::string dir = testutil::ScratchDir("link_delete_refused");
  std::string archive = dir + "\\QUOTE.ZIP";
  CopyFileA(TestZip("QUOTE.ZIP").c_str(), archive.c_str(), FALSE);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"say\"hi\".txt", "PLAIN.TXT"});
  EXPECT_EQ(Export<int(WINAPI*)(HostRecord*)>("ZipDelete")(&host_), 0);
  EXPECT_NE(Slurp(temp_ + "\\boxes.txt").find("were not deleted"), std::string::npos) << Slurp(temp_ + "\\boxes.txt");
  EXPECT_EQ(Check(dir, {"deleted", archive, TestZip("QUOTE.ZIP"), "PLAIN.TXT"}), "");
}

// Last: under Wine, a dialog shown after this test (which runs the checker without a dialog of its
// own) waits for ever for its first messages.
TEST_F(LinkHost, DeletesMembersAndKeepsTheRestUnchanged) {
  std::string dir = testutil::ScratchDir("link_delete");
  std::string archive = Copy("zip/pkzip", "PKZ204EF.ZIP", dir);
  ASSERT_EQ(Read(archive), int(kTypeZip));
  Tag({"TEST.ANS", "TEST.DIZ", "TEST~1.JPE"});
  EXPECT_EQ(Export<int(WINAPI*)(HostRecord*)>("ZipDelete")(&host_), 1);
  EXPECT_EQ(Check(dir, {"deleted", archive, viewer_test::FixturePath("zip/pkzip", "PKZ204EF.ZIP"), "TEST.ANS", "TEST.DIZ",
                        "TEST~1.JPE"}),
            "");
  std::string j = Slurp(journal_);
  size_t at = j.find("dzip: record ");
  ASSERT_NE(at, std::string::npos);
  std::string hex = j.substr(at + 13, 376);
  EXPECT_EQ(hex.substr(0, 16), "bc00000002000000");
  EXPECT_EQ(hex.substr(80, 16), "0500000001000000");
  EXPECT_EQ(hex.substr(152 * 2, 8), [&] {
    char b[9];
    uint32_t v = uint32_t(uintptr_t(&host_));
    wsprintfA(b, "%02x%02x%02x%02x", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
    return std::string(b);
  }());
}

// Archives of today's writers through the library's own tar copier and PMGZ32: long names and
// sparse members with their holes, several gzip members, and a member that cannot be extracted,
// which fails the extraction though the others are written.
TEST_F(LinkHost, ExtractsWhatTodaysWritersMake) {
  auto extract = Export<int(WINAPI*)(HostRecord*, char*, int)>("KVExtract");
  char folder[MAX_PATH] = "";
  for (const char* archive : {"posix_long.tar", "gnu_long.tar", "sparse_gnu.tar", "sparse_1.0.tar"}) {
    SetUp();
    ASSERT_EQ(Read(viewer_test::WriterPath("tar", archive)), int(kTypeTar)) << archive;
    host_.selection = kHostAll;
    {
      pilot::Pilot p({pilot::Leave("Lumbra")});
      EXPECT_EQ(extract(&host_, folder, kExtractWork), 1) << archive;
    }
    size_t n = 0;
    for (const auto& e : viewer_test::WriterMembers("tar"))
      if (e.archive == archive)
        EXPECT_TRUE(Slurp(std::string(folder) + "\\" + e.name) == Slurp(viewer_test::WriterReference(archive, n++)))
            << archive << " " << e.name;
    EXPECT_GT(n, 0u) << archive;
  }
  SetUp();
  ASSERT_EQ(Read(viewer_test::WriterPath("tar", "bad_pax_size.tar")), int(kTypeTar));
  host_.selection = kHostAll;
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(extract(&host_, folder, kExtractWork), 0);
  }
  EXPECT_EQ(Slurp(std::string(folder) + "\\after.txt"), "after\n");
  EXPECT_FALSE(testutil::Exists(std::string(folder) + "\\bad.txt"));
  std::string boxes = Slurp(temp_ + "\\boxes.txt");
  EXPECT_NE(boxes.find("Unable to extract bad.txt:"), std::string::npos) << boxes;

  SetUp();
  ASSERT_EQ(Read(viewer_test::WriterPath("gzip", "multi.gz")), int(kTypeGzip));
  {
    pilot::Pilot p({pilot::Leave("Lumbra")});
    EXPECT_EQ(extract(&host_, folder, kExtractWork), 1);
  }
  EXPECT_TRUE(Slurp(std::string(folder) + "\\multi") == Slurp(viewer_test::WriterReference("multi.gz", 0)));
}
