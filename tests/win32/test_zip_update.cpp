// test_zip_update.cpp -- the zip engine's update run end to end: create, add, update, freshen,
// delete, move and comments on a tree the test makes and on archives of other writers, each
// result checked by 7-Zip and Python's zipfile (zip_update_check.py, started from here as a
// Linux program); and faults injected during a run, each of which must leave the original
// archive byte-identical and no temporary archive behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engines/common/engine_api.h"
#include "pilot.h"
#include "test_paths.h"
#include "update_paths.h"
#include "win32_util.h"

namespace {

using testutil::ReadFile;
using testutil::WriteFile;

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

std::string TextData(const std::string& tag, int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += tag + " line " + std::to_string(i) + " of the tree\r\n";
  return s;
}
// The same text as make_update_archives.py's data().
std::string GeneratedData(const std::string& name) {
  std::string s = name + ": ";
  char line[64];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(line, sizeof line, "line %05d of the update test\r\n", i);
    s += line;
  }
  return s;
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// The Unix path of a Windows path, for the Linux programs.
std::string UnixPath(const std::string& dos) {
  typedef char*(CDECL * ToUnix)(LPCWSTR);
  static ToUnix to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char full[MAX_PATH * 2];
  GetFullPathNameA(dos.c_str(), sizeof full, full, nullptr);
  if (to_unix) {
    WCHAR w[MAX_PATH * 2];
    MultiByteToWideChar(CP_ACP, 0, full, -1, w, MAX_PATH * 2);
    if (char* u = to_unix(w)) {
      std::string r = u;
      HeapFree(GetProcessHeap(), 0, u);
      return r;
    }
  }
  std::string r = full + 2;
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// Runs a program and gives its exit code, or -1 when it cannot start.
DWORD RunProgram(const std::string& exe, const std::string& args, const std::string& cwd = "") {
  std::string line = "\"" + exe + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  if (!CreateProcessA(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.empty() ? nullptr : cwd.c_str(),
                      &si, &pi))
    return DWORD(-1);
  WaitForSingleObject(pi.hProcess, 120000);
  DWORD code = DWORD(-1);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

struct Expect {
  std::vector<std::string> names;
  std::map<std::string, std::string> data;      // name -> contents
  std::map<std::string, std::vector<int>> times;
  std::map<std::string, std::string> comments;
  bool check_comment = false;
  std::string comment;
  std::string prefix;
  std::string same_as;  // the archive the run started from: other old entries kept unchanged
  std::vector<std::string> removed;
};

// 7z t and zipfile over the archive; the checker's complaints, empty when all holds.
std::string CheckArchive(const std::string& archive, const Expect& e, const std::string& work) {
  std::string j = "{\"names\": [";
  for (size_t i = 0; i < e.names.size(); ++i) j += (i ? ", " : "") + Json(e.names[i]);
  j += "], \"data\": {";
  bool first = true;
  for (auto& d : e.data) j += (first ? "" : ", ") + Json(d.first) + ": \"" + Hex(d.second) + "\"", first = false;
  j += "}, \"times\": {";
  first = true;
  for (auto& t : e.times) {
    j += (first ? "" : ", ") + Json(t.first) + ": [";
    for (size_t i = 0; i < t.second.size(); ++i) j += (i ? ", " : "") + std::to_string(t.second[i]);
    j += "]";
    first = false;
  }
  j += "}, \"comments\": {";
  first = true;
  for (auto& c : e.comments) j += (first ? "" : ", ") + Json(c.first) + ": " + Json(c.second), first = false;
  j += "}";
  if (e.check_comment) j += ", \"comment\": " + Json(e.comment);
  if (!e.prefix.empty()) j += ", \"prefix\": \"" + Hex(e.prefix) + "\"";
  if (!e.same_as.empty()) {
    j += ", \"same_as\": " + Json(UnixPath(e.same_as)) + ", \"removed\": [";
    for (size_t i = 0; i < e.removed.size(); ++i) j += (i ? ", " : "") + Json(e.removed[i]);
    j += "]";
  }
  j += "}";
  const std::string json = work + "\\expect.json", report = work + "\\check.txt";
  WriteFile(json, j);
  std::string args = "-c \"import sys,subprocess; r=subprocess.run([sys.argv[1],sys.argv[2],sys.argv[3]],"
                     "stdout=subprocess.PIPE,stderr=subprocess.STDOUT); open(sys.argv[4]+'.part','wb').write(r.stdout if r.returncode else b'OK');"
                     " import os; os.replace(sys.argv[4]+'.part',sys.argv[4])\" " TK_ZIP_UPDATE_CHECK " \"" +
                     UnixPath(archive) + "\" \"" + UnixPath(json) + "\" \"" + UnixPath(report) + "\"";
  DeleteFileA(report.c_str());
  // Wine neither waits for a Unix program nor hands on its exit code: the checker's verdict
  // comes in a file that appears whole when it is done.
  if (!testutil::StartLinuxProgram("Z:\\usr\\bin\\python3", "\"Z:\\usr\\bin\\python3\" " + args))
    return "checker did not start";
  for (int i = 0; i < 1200 && !testutil::Exists(report); ++i) Sleep(50);
  std::string verdict = testutil::Exists(report) ? ReadFile(report) : "";
  if (verdict == "OK") return "";
  return verdict.empty() ? "checker did not run" : verdict;
}

// Temporary archives the engine left in a folder.
int TempArchivesIn(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\tk5*.tmp").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do ++n;
  while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

std::string TempFolder() {
  char t[MAX_PATH + 1];
  GetTempPathA(sizeof t, t);
  std::string s = t;
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

class ZipUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dll_ = testutil::PrivateEngineCopy("TK53NTI2.DLL");
    lib_dir_ = dll_.substr(0, dll_.find_last_of('\\'));
    CopyFileA((testutil::ProgramFolder() + "\\tkcall.exe").c_str(), (lib_dir_ + "\\tkcall.exe").c_str(), FALSE);
  }
  void SetUp() override {
    lib_ = LoadLibraryA(dll_.c_str());
    ASSERT_TRUE(lib_);
    zip_ = FindEngineExport<ZipEntry>(lib_, "zip");
    ASSERT_TRUE(zip_);
    work_ = testutil::ScratchDir(std::string("zip_update_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    tree_ = work_ + "\\tree";
    CreateDirectoryA(tree_.c_str(), nullptr);
    CreateDirectoryA((tree_ + "\\sub").c_str(), nullptr);
    CreateDirectoryA((tree_ + "\\sub\\deep").c_str(), nullptr);
    files_ = {{"a.txt", TextData("a", 200)},
              {"b.bin", testutil::Noise(5000, 7)},
              {"x.zip", TextData("x", 50)},
              {"empty.txt", ""},
              {"sub\\c.txt", TextData("c", 30)},
              {"sub\\deep\\d.txt", TextData("d", 10)}};
    for (auto& f : files_) WriteFile(tree_ + "\\" + f.first, f.second);
    testutil::SetLocalWriteTime(tree_ + "\\a.txt", 2010, 3, 4, 5, 6, 8);
    saved_cwd_ = testutil::CurrentDirectory();
    SetCurrentDirectoryA(tree_.c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryA(saved_cwd_.c_str());
    if (lib_) FreeLibrary(lib_);
  }
  LONG Zip(const std::string& text) { return zip_(nullptr, text.c_str(), EngineCallerConstant, 0); }
  // Through the caller program, as the manager's operations call the engine.
  LONG ZipByCaller(const std::string& text) {
    return LONG(RunProgram(lib_dir_ + "\\tkcall.exe", "zip \"" + text + "\"", tree_));
  }
  std::string Log() const { return ReadFile(lib_dir_ + "\\errorlog.txt"); }
  std::string Start(const std::string& name) {
    std::string to = work_ + "\\" + name;
    CopyFileA((std::string(TK_UPDATE_ARCHIVES) + "\\" + name).c_str(), to.c_str(), FALSE);
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return to;
  }
  std::string Fixture(const std::string& rel) {
    std::string to = work_ + "\\" + rel.substr(rel.find_last_of('\\') + 1);
    CopyFileA((std::string(TK_FIXTURES_DIR) + "\\" + rel).c_str(), to.c_str(), FALSE);
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return to;
  }
  std::string File(const std::string& disk) const { return files_.at(disk); }

  static std::string dll_, lib_dir_;
  HMODULE lib_ = nullptr;
  ZipEntry zip_ = nullptr;
  std::string work_, tree_, saved_cwd_;
  std::map<std::string, std::string> files_;
};
std::string ZipUpdateTest::dll_;
std::string ZipUpdateTest::lib_dir_;

// One table: starting archive (empty: none), command text (%A the archive), resulting entries.
// Untouched entries must keep their contents (and their times, which the generator fixed).
TEST_F(ZipUpdateTest, ModesOnNewAndForeignArchives) {
  const std::vector<int> stamp = {2004, 5, 6, 7, 8, 10};
  const std::string old_a = GeneratedData("old a.txt");
  struct Case {
    const char* label;
    std::string start;
    std::string command;
    std::vector<std::string> names;
    std::map<std::string, std::string> data;
    bool by_caller;
  } cases[] = {
      {"create, recursion, paths, level x", "", "-q|-r|-P|-ex|%A|*.txt",
       {"a.txt", "empty.txt", "sub/c.txt", "sub/deep/d.txt"},
       {{"a.txt", File("a.txt")}, {"empty.txt", ""}, {"sub/deep/d.txt", File("sub\\deep\\d.txt")}}, true},
      {"create without paths, stored, with progress window", "", "-e0|%A|a.txt|b.bin|x.zip",
       {"a.txt", "b.bin", "x.zip"}, {{"b.bin", File("b.bin")}, {"x.zip", File("x.zip")}}, true},
      {"create, recursion, level s, every file", "", "-q|-rp|-es|%A|*.*",
       {"a.txt", "b.bin", "empty.txt", "c.txt", "d.txt", "x.zip"}, {{"c.txt", File("sub\\c.txt")}}, true},
      {"add replaces a.txt of python archive", "py.zip", "-q|%A|a.txt",
       {"keep.txt", "a.txt"}, {{"keep.txt", GeneratedData("keep.txt")}, {"a.txt", File("a.txt")}}, true},
      {"update without spec takes *.* and the newer a.txt", "py.zip", "-q|-u|%A",
       {"keep.txt", "a.txt", "b.bin", "empty.txt", "x.zip"},
       {{"keep.txt", GeneratedData("keep.txt")}, {"a.txt", File("a.txt")}, {"b.bin", File("b.bin")}}, true},
      {"freshen adds nothing new", "py.zip", "-q|-f|%A",
       {"keep.txt", "a.txt"}, {{"a.txt", File("a.txt")}}, true},
      {"freshen with a spec of a new file", "py.zip", "-q|-f|%A|b.bin", {"keep.txt", "a.txt"}, {{"a.txt", old_a}},
       true},
      {"delete by wildcard from 7-Zip archive", "7z.zip", "-q|-d|%A|*.txt", {"three.dat"},
       {{"three.dat", GeneratedData("three.dat")}}, true},
      {"add to 7-Zip archive", "7z.zip", "-q|%A|b.bin", {"one.txt", "three.dat", "two.txt", "b.bin"},
       {{"one.txt", GeneratedData("one.txt")}, {"b.bin", File("b.bin")}}, true},
      {"add to archive with data descriptors", "py_desc.zip", "-q|%A|a.txt", {"desc1.txt", "desc2.bin", "a.txt"},
       {{"desc1.txt", GeneratedData("desc1.txt")}, {"a.txt", File("a.txt")}}, true},
      {"delete from archive with data descriptors", "py_desc.zip", "-q|-d|%A|desc1.txt", {"desc2.bin"}, {}, true},
      {"delete matching nothing rewrites the same entries", "py.zip", "-q|-d|%A|nothing.*", {"keep.txt", "a.txt"},
       {{"a.txt", old_a}}, true},
      {"self-extractor keeps its stub", "sfx.exe", "-q|%A|a.txt", {"inside.txt", "a.txt"},
       {{"inside.txt", GeneratedData("inside.txt")}, {"a.txt", File("a.txt")}}, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(i) + ": " + c.label);
    std::string archive = c.start.empty() ? work_ + "\\NEW" + std::to_string(i) + ".ZIP" : Start(c.start);
    if (c.start == "7z.zip" && !testutil::Exists(archive)) {
      ADD_FAILURE() << "7z.zip was not made (7z missing at configure time)";
      continue;
    }
    std::string command = c.command;
    command.replace(command.find("%A"), 2, archive);
    pilot::Pilot p({pilot::Leave("Zipping File: ")});
    LONG rc = c.by_caller ? ZipByCaller(command) : Zip(command);
    EXPECT_EQ(1, rc) << Log();
    Expect e;
    e.names = c.names;
    e.data = c.data;
    if (c.start == "py.zip") {
      e.times["keep.txt"] = stamp;
      e.comments["keep.txt"] = "kept comment";
      e.check_comment = true;
      e.comment = "python archive comment";
    }
    if (c.start == "sfx.exe") e.prefix = ReadFile(std::string(TK_UPDATE_ARCHIVES) + "\\sfx.exe").substr(0, 128);
    for (auto& n : c.names)
      if (n == "a.txt" && c.data.count("a.txt") && c.data.at("a.txt") == File("a.txt"))
        e.times["a.txt"] = {2010, 3, 4, 5, 6, 8};
    EXPECT_EQ("", CheckArchive(archive, e, work_));
  }
  EXPECT_EQ(0, TempArchivesIn(TempFolder()));
}

// The fixture archives of the period writer and of an independent one, in every old method:
// delete, freshen and add, and each untouched entry keeps its bytes.
TEST_F(ZipUpdateTest, PeriodArchivesTakeDeleteFreshenAndAdd) {
  struct Case {
    const char* archive;
    const char* drop;     // a member to delete ("" none)
    const char* freshen;  // a member replaced by a newer file on disk
  } cases[] = {
      {"pkzip\\PKZ80A1.ZIP", "TEST.EXE", "TEST.TXT"},    {"pkzip\\PKZ80B1.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ80B2.ZIP", "TEST.EXE", "TEST.BMP"},    {"pkzip\\PKZ80B3.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ80B4.ZIP", "TEST.EXE", "TEST.TXT"},    {"pkzip\\PKZ90A1.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ90B4.ZIP", "TEST.EXE", "TEST.TXT"},    {"pkzip\\PKZ110.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ110EI.ZIP", "TEST.BMP", "TEST.TXT"},   {"pkzip\\PKZ110ES.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ110EX.ZIP", "TEST.EXE", "TEST.DOC"},   {"pkzip\\PKZ204EN.ZIP", "TEST.EXE", "TEST.TXT"},
      {"pkzip\\PKZ204E0.ZIP", "TEST.BMP", "TEST.ME"},    {"other\\HWSHRINK.ZIP", "TESTDAT2.TXT", "TESTDAT1.TXT"},
      {"other\\HWREDUCE.ZIP", "TESTDAT2.TXT", "TESTDAT3.TXT"}, {"other\\HWIMPODE.ZIP", "TESTDAT1.TXT", "TESTDAT3.TXT"},
      {"other\\example-s.zip", "", ""},                  {"other\\example-r.zip", "", ""},
      {"other\\example-i.zip", "", ""},
  };
  testutil::UnzipEngine unzip;
  ASSERT_TRUE(unzip.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::string original = std::string(TK_FIXTURES_DIR) + "\\zip\\" + c.archive;
    std::string archive = Fixture(std::string("zip\\") + c.archive);
    Expect e;
    e.same_as = original;
    if (*c.drop) {
      ASSERT_EQ(1, Zip("-q|-d|" + archive + "|" + c.drop)) << Log();
      e.removed = {c.drop};
    }
    std::string fresh = std::string("newer contents of ") + c.freshen + "\r\n";
    if (*c.freshen) {
      WriteFile(tree_ + "\\" + c.freshen, fresh);
      ASSERT_EQ(1, Zip("-q|-f|" + archive)) << Log();
      DeleteFileA((tree_ + "\\" + c.freshen).c_str());
      e.names.push_back(c.freshen);
      e.data[c.freshen] = fresh;
    }
    ASSERT_EQ(1, Zip("-q|" + archive + "|a.txt")) << Log();
    e.names.push_back("a.txt");
    e.data["a.txt"] = File("a.txt");
    EXPECT_EQ("", CheckArchive(archive, e, work_));
    // Every member, of whatever method, still tests clean in the unzip engine.
    EXPECT_EQ(0, unzip.Call("-t|-q|" + archive)) << ReadFile(unzip.LogPath());
  }
}

TEST_F(ZipUpdateTest, UpdateWithNothingNewLeavesArchiveAlone) {
  std::string archive = work_ + "\\U.ZIP";
  ASSERT_EQ(1, Zip("-q|" + archive + "|a.txt|b.bin")) << Log();
  std::string before = ReadFile(archive);
  EXPECT_EQ(1, Zip("-q|-u|" + archive + "|a.txt|b.bin"));
  EXPECT_NE(std::string::npos, Log().find("Nothing To Do!")) << Log();
  EXPECT_EQ(before, ReadFile(archive));
}

// The guard that keeps the archive out of itself compares whole paths: the archive is never
// added, and a file whose name only occurs in the archive's path is.
TEST_F(ZipUpdateTest, ArchiveIsNotAddedToItselfButNamesInItsPathAre) {
  WriteFile(tree_ + "\\tree", "a file named like the folder");
  WriteFile(tree_ + "\\ARC", "a file named like the archive's base");
  std::string archive = tree_ + "\\ARC.ZIP";
  ASSERT_EQ(1, Zip("-q|" + archive + "|tree|ARC|a.txt")) << Log();
  // Now the archive lies among the files *.* takes, its name given in another case.
  ASSERT_EQ(1, Zip("-q|-u|" + tree_ + "\\arc.zip")) << Log();
  Expect e;
  e.names = {"a.txt", "ARC", "tree", "b.bin", "empty.txt", "x.zip"};
  e.data = {{"tree", "a file named like the folder"}};
  EXPECT_EQ("", CheckArchive(archive, e, work_));
}

// The same guard when the archive and the files found name it in different forms: the
// archive by its 8.3 path and the files by their long names, and the other way round (the
// caller's short-names flag makes the found names 8.3).
TEST_F(ZipUpdateTest, ArchiveNamedByItsShortPathIsNotAddedToItself) {
  struct Case {
    bool archive_short;  // the command names the archive by its 8.3 path
    int short_names;     // the zip call's short-names flag
  };
  const Case cases[] = {{true, 0}, {false, 1}};
  pilot::Pilot p;  // the archive stored in itself would end on the errors box
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::string archive = tree_ + "\\long archive name.zip";
    DeleteFileA(archive.c_str());
    ASSERT_EQ(1, Zip("-q|" + archive + "|a.txt")) << i << Log();
    char short_path[MAX_PATH] = "";
    ASSERT_NE(0u, GetShortPathNameA(archive.c_str(), short_path, sizeof short_path)) << i;
    ASSERT_NE(archive, short_path) << i << ": no 8.3 form to test with";
    const std::string named = cases[i].archive_short ? std::string(short_path) : archive;
    EXPECT_EQ(1, zip_(nullptr, ("-q|-u|" + named).c_str(), EngineCallerConstant, cases[i].short_names)) << i << Log();
    Expect e;
    e.names = {"a.txt", "b.bin", "empty.txt", "x.zip"};
    EXPECT_EQ("", CheckArchive(archive, e, work_)) << i;
  }
  EXPECT_PILOT_CLEAN(p);
}

TEST_F(ZipUpdateTest, MoveDeletesOnlyWhatItWrote) {
  std::string archive = work_ + "\\M.ZIP";
  // Recursion with paths: the moved tree's emptied folders go too.
  ASSERT_EQ(1, ZipByCaller("-q|-m|-r|-P|" + archive + "|sub\\*.txt")) << Log();
  EXPECT_FALSE(testutil::Exists(tree_ + "\\sub\\c.txt"));
  EXPECT_FALSE(testutil::Exists(tree_ + "\\sub\\deep"));
  EXPECT_FALSE(testutil::Exists(tree_ + "\\sub"));
  Expect e;
  e.names = {"sub/c.txt", "sub/deep/d.txt"};
  e.data = {{"sub/c.txt", File("sub\\c.txt")}};
  EXPECT_EQ("", CheckArchive(archive, e, work_));

  // Update with m: a.txt is not newer than its entry, so it is not written and stays on disk.
  ASSERT_EQ(1, Zip("-q|" + archive + "|a.txt")) << Log();
  ASSERT_EQ(1, Zip("-q|-u|-m|" + archive + "|a.txt|b.bin")) << Log();
  EXPECT_TRUE(testutil::Exists(tree_ + "\\a.txt"));
  EXPECT_FALSE(testutil::Exists(tree_ + "\\b.bin"));

  // A comment-only run with m deletes nothing.
  pilot::Pilot p({[] {
    pilot::Step s = pilot::Press("Add/Edit Archive Comments", "", IDOK);
    s.type = {{150, "note"}};
    return s;
  }()});
  ASSERT_EQ(1, Zip("-q|-c|-m|" + archive + "|a.txt")) << Log();
  EXPECT_PILOT_CLEAN(p);
  EXPECT_TRUE(testutil::Exists(tree_ + "\\a.txt"));
}

TEST_F(ZipUpdateTest, ArchiveAndMemberCommentsThroughTheDialog) {
  std::string archive = Start("py.zip");
  auto typed = [](const std::string& text) {
    pilot::Step s = pilot::Press("Add/Edit Archive Comments", "", IDOK);
    s.type = {{150, text}};
    return s;
  };
  {
    // The dialogs show the current comments; OK stores the typed text, less a final line feed.
    pilot::Pilot p({typed("first member note\n"), typed("")});
    ASSERT_EQ(1, Zip("-q|-c|" + archive + "|*.txt")) << Log();
    EXPECT_PILOT_CLEAN(p);
    ASSERT_EQ(2u, p.seen().size()) << p.Report();
    EXPECT_EQ("keep.txt", p.seen()[0].ControlText(151));
    EXPECT_EQ("kept comment", p.seen()[0].ControlText(150));
    EXPECT_EQ("a.txt", p.seen()[1].ControlText(151));
  }
  {
    pilot::Pilot p({typed("new archive comment")});
    ASSERT_EQ(1, Zip("-q|-z|" + archive)) << Log();
    EXPECT_PILOT_CLEAN(p);
    ASSERT_EQ(1u, p.seen().size());
    EXPECT_EQ("python archive comment", p.seen()[0].ControlText(150));
  }
  Expect e;
  e.names = {"keep.txt", "a.txt"};
  e.data = {{"keep.txt", GeneratedData("keep.txt")}, {"a.txt", GeneratedData("old a.txt")}};
  e.times = {{"keep.txt", {2004, 5, 6, 7, 8, 10}}, {"a.txt", {2004, 5, 6, 7, 8, 10}}};
  e.comments = {{"keep.txt", "first member note"}, {"a.txt", ""}};
  e.check_comment = true;
  e.comment = "new archive comment";
  EXPECT_EQ("", CheckArchive(archive, e, work_));
}

TEST_F(ZipUpdateTest, ArchiveTimeOptions) {
  std::string archive = work_ + "\\T.ZIP";
  ASSERT_EQ(1, Zip("-q|-o|" + archive + "|a.txt")) << Log();
  EXPECT_EQ(testutil::LocalDosWriteTime(tree_ + "\\a.txt"), testutil::LocalDosWriteTime(archive));
  testutil::SetLocalWriteTime(archive, 2001, 2, 3, 4, 5, 6);
  DWORD before = testutil::LocalDosWriteTime(archive);
  ASSERT_EQ(1, Zip("-q|-k|" + archive + "|b.bin")) << Log();
  EXPECT_EQ(before, testutil::LocalDosWriteTime(archive));
}

// ---- Faults injected during a run: the original archive stays byte for byte.

std::string SmallDrive() { return TK_UPDATE_SMALL_DRIVE; }

TEST_F(ZipUpdateTest, FaultsLeaveTheOriginalArchiveAlone) {
  struct Case {
    const char* label;
    std::string command;  // %A the archive
    LONG result;
    const char* log;      // must occur in the log
  } cases[] = {
      {"unreadable new file", "-q|%A|locked.txt", 0, "Zip warning! Couldn't open"},
      {"unreadable file of an entry", "-q|%A|a.txt", 0, "will just copy entry over: "},
      {"read-only archive", "-q|%A|b.bin", 0, "VUDAV Error: Can't Create Zip File."},
      {"cancelled archive comment", "-q|-z|%A", 1, ""},
      {"cancelled member comment", "-q|-c|%A|*.txt", 1, ""},
      {"temporary folder out of space", "-q|%A|big.bin", 0, "VUDAV"},
      {"temporary folder missing", "-q|%A|b.bin", 0, "VUDAV Error: Unable To Use Temporary Zip File."},
  };
  WriteFile(tree_ + "\\locked.txt", "locked");
  WriteFile(tree_ + "\\big.bin", testutil::Noise(300000, 3));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(i) + ": " + c.label);
    std::string archive = Start("py.zip");
    std::string before = ReadFile(archive);
    std::string command = c.command;
    command.replace(command.find("%A"), 2, archive);

    HANDLE lock = INVALID_HANDLE_VALUE;
    std::string tmp_before = TempFolder(), tmp_dir;
    pilot::Pilot p({pilot::Press("VUDAV", "One Or More Errors", IDNO)});
    if (i == 0 || i == 1) {
      WriteFile(tree_ + "\\a.txt", File("a.txt"));  // newer than its entry
      lock = CreateFileA((tree_ + (i == 0 ? "\\locked.txt" : "\\a.txt")).c_str(), GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    } else if (i == 2) {
      SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY);
    } else if (i == 3 || i == 4) {
      p.Add(pilot::Press("Add/Edit Archive Comments", "", IDCANCEL));
      if (i == 4) p.Add(pilot::Press("Add/Edit Archive Comments", "", IDCANCEL));
    } else if (i == 5) {
      ULARGE_INTEGER total{};
      if (!GetDiskFreeSpaceExA((SmallDrive() + "\\").c_str(), nullptr, &total, nullptr) ||
          total.QuadPart > 1024 * 1024) {
        std::printf("[ SKIPPED  ] case %zu: no small drive at %s (mounting a tmpfs failed)\n", i, SmallDrive().c_str());
        continue;
      }
      tmp_dir = SmallDrive();
    } else if (i == 6) {
      tmp_dir = work_ + "\\no such folder";
    }
    if (!tmp_dir.empty()) SetEnvironmentVariableA("TMP", tmp_dir.c_str());
    LONG rc = Zip(command);
    if (!tmp_dir.empty()) SetEnvironmentVariableA("TMP", tmp_before.c_str());
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(c.result, rc) << Log();
    EXPECT_NE(std::string::npos, Log().find(c.log)) << Log();
    EXPECT_TRUE(before == ReadFile(archive)) << "archive changed";
    EXPECT_EQ(0, TempArchivesIn(TempFolder()));
    if (i == 5) EXPECT_EQ(0, TempArchivesIn(tmp_dir));
    EXPECT_EQ(0, TempArchivesIn(work_));
  }
}

// ZIP64's end records: the classic one need not describe the directory, and a rewrite could not
// keep them. Every update refuses the archive, says why, and leaves it byte for byte.
TEST_F(ZipUpdateTest, Zip64ArchiveIsRefusedAndLeftAlone) {
  for (const char* start : {"zip64.zip", "zip64_python.zip"}) {
    for (const char* command : {"-q|%A|b.bin", "-q|-d|%A|a.txt", "-q|-u|%A"}) {
      SCOPED_TRACE(std::string(start) + " " + command);
      std::string archive = Start(start);
      std::string before = ReadFile(archive);
      ASSERT_FALSE(before.empty());
      std::string text = command;
      text.replace(text.find("%A"), 2, archive);
      pilot::Pilot p({pilot::Press("VUDAV", "One Or More Errors", IDNO)});
      EXPECT_EQ(0, Zip(text)) << Log();
      EXPECT_PILOT_CLEAN(p);
      EXPECT_NE(std::string::npos, Log().find("Zip warning: ZIP64 archive not supported")) << Log();
      EXPECT_TRUE(before == ReadFile(archive)) << "archive changed";
      EXPECT_EQ(0, TempArchivesIn(TempFolder()));
      EXPECT_EQ(0, TempArchivesIn(work_));
    }
  }
}

// The old archive's place is gone at the very end (its folder was renamed while the comment
// dialog was up): the old archive stays as it was, and the new one is kept where it was made.
TEST_F(ZipUpdateTest, FailedReplaceKeepsBothArchives) {
  const std::string folder = work_ + "\\arcs", moved = work_ + "\\arcs moved";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string archive = folder + "\\py.zip";
  ASSERT_TRUE(CopyFileA(Start("py.zip").c_str(), archive.c_str(), FALSE));
  std::string before = ReadFile(archive);
  pilot::Step comment = pilot::Press("Add/Edit Archive Comments", "", IDOK);
  comment.type = {{150, "late comment"}};
  bool renamed = false;
  comment.before = [&] { renamed = MoveFileA(folder.c_str(), moved.c_str()) != 0; };
  pilot::Pilot p({comment, pilot::Press("VUDAV", "One Or More Errors", IDNO)});
  LONG rc = Zip("-q|-z|" + archive + "|b.bin");
  if (!renamed) GTEST_SKIP() << "this system keeps a folder with an open file from being renamed";
  EXPECT_EQ(0, rc) << Log();
  EXPECT_TRUE(before == ReadFile(moved + "\\py.zip")) << "archive changed";
  std::string log = Log();
  const std::string left = "new zip file left as: ";
  size_t at = log.find(left);
  ASSERT_NE(std::string::npos, at) << log;
  std::string kept = log.substr(at + left.size());
  kept = kept.substr(0, kept.find_first_of("\r\n"));
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  ASSERT_TRUE(testutil::Exists(kept)) << kept;
  Expect e;
  e.names = {"keep.txt", "a.txt", "b.bin"};
  e.data = {{"b.bin", File("b.bin")}};
  e.check_comment = true;
  e.comment = "late comment";
  EXPECT_EQ("", CheckArchive(kept, e, work_));
  DeleteFileA(kept.c_str());
  EXPECT_EQ(0, TempArchivesIn(moved));
}

// The temporary folder on another drive: the new archive is copied beside the old one first,
// then renamed over it.
TEST_F(ZipUpdateTest, TemporaryArchiveOnAnotherDrive) {
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA((SmallDrive() + "\\").c_str(), nullptr, &total, nullptr) ||
      total.QuadPart > 1024 * 1024)
    GTEST_SKIP() << "no small drive at " << SmallDrive() << " (mounting a tmpfs failed)";
  std::string archive = Start("py.zip");
  std::string tmp_before = TempFolder();
  SetEnvironmentVariableA("TMP", SmallDrive().c_str());
  LONG rc = Zip("-q|" + archive + "|b.bin");
  SetEnvironmentVariableA("TMP", tmp_before.c_str());
  EXPECT_EQ(1, rc) << Log();
  EXPECT_EQ(0, TempArchivesIn(SmallDrive()));
  EXPECT_EQ(0, TempArchivesIn(work_));
  Expect e;
  e.names = {"keep.txt", "a.txt", "b.bin"};
  e.data = {{"b.bin", File("b.bin")}};
  EXPECT_EQ("", CheckArchive(archive, e, work_));
}

}  // namespace
