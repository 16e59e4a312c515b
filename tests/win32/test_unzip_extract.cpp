// test_unzip_extract.cpp -- extracting and testing members through the unzip export: real
// archives of the period and of other writers, the overwrite and rename dialogs, names that
// try to leave the target, text conversion, times, attributes and damaged data.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "extract_paths.h"
#include "update_paths.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using testutil::Exists;
using testutil::ReadFile;

const char kViewErrors[] = "One Or More Errors Have Been Found.";
const std::string kPkzip = std::string(TK_FIXTURES_DIR) + "\\zip\\pkzip\\";
const std::string kOther = std::string(TK_FIXTURES_DIR) + "\\zip\\other\\";
const std::string kGenerated = TK_EXTRACT_ARCHIVES;

const char* const kPkzipMembers[] = {"TEST.ANS", "TEST.ASC", "TEST.BMP", "TEST.CAP", "TEST.DIZ",
                                     "TEST.DOC", "TEST.EXE", "TEST.GIF", "TEST.JPG", "TEST.ME",
                                     "TEST.NFO", "TEST.PCX", "TEST.PNG", "TEST.TXT", "TEST~1.JPE"};

#define EXPECT_PILOT_CLEAN(p) EXPECT_TRUE((p).problems().empty() && (p).Unused().empty()) << (p).Report()

int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line + "\r\n"); at != std::string::npos; at = text.find(line + "\r\n", at + 1))
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.ok());
    dir_ = testutil::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // A fresh output folder under this test's folder.
  std::string Out(const std::string& name) {
    std::string d = dir_ + "\\" + name;
    CreateDirectoryA(d.c_str(), nullptr);
    return d;
  }
  LONG Run(const std::string& text) { return engine_.Call(text); }
  std::string LogText() const { return ReadFile(engine_.LogPath()); }

  testutil::UnzipEngine engine_;
  std::string dir_;
};

// The stored archive is the reference for the contents of all the others.
TEST_F(Extract, PeriodArchivesGiveTheStoredContents) {
  pilot::Pilot p;
  std::string ref = Out("ref");
  ASSERT_EQ(0, Run("-o|-q|" + kPkzip + "PKZ204E0.ZIP|" + ref + "\\"));
  for (const char* m : kPkzipMembers) ASSERT_TRUE(Exists(ref + "\\" + m)) << m;
  EXPECT_EQ(750054u, ReadFile(ref + "\\TEST.BMP").size());

  const char* archives[] = {"PKZ80A1.ZIP", "PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP",
                            "PKZ90A1.ZIP", "PKZ90B4.ZIP", "PKZ110.ZIP", "PKZ110EI.ZIP", "PKZ110ES.ZIP",
                            "PKZ110EX.ZIP", "PKZ204ES.ZIP", "PKZ204EF.ZIP", "PKZ204EN.ZIP", "PKZ204EX.ZIP"};
  for (const char* a : archives) {
    std::string out = Out(a);
    EXPECT_EQ(0, Run("-o|-q|" + kPkzip + a + "|" + out + "\\")) << a << "\n" << LogText();
    for (const char* m : kPkzipMembers)
      EXPECT_TRUE(ReadFile(ref + "\\" + m) == ReadFile(out + "\\" + m)) << a << " " << m;
  }
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

TEST_F(Extract, OtherWritersArchives) {
  pilot::Pilot p;
  const std::string text = std::string(TK_FIXTURES_DIR) + "\\text\\";
  for (const char* a : {"HWSHRINK.ZIP", "HWREDUCE.ZIP", "HWIMPODE.ZIP"}) {
    std::string out = Out(a);
    EXPECT_EQ(0, Run("-o|-q|" + kOther + a + "|" + out + "\\")) << a << "\n" << LogText();
    for (const char* m : {"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"})
      EXPECT_TRUE(ReadFile(text + m) == ReadFile(out + "\\" + m)) << a << " " << m;
  }
  for (const char* a : {"example-s.zip", "example-r.zip", "example-i.zip"})
    EXPECT_EQ(0, Run("-o|-q|" + kOther + a + "|" + Out(a) + "\\")) << a << "\n" << LogText();
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

// Testing shows the status window, checks every CRC and logs one " OK" a member.
TEST_F(Extract, TestingEveryFixtureMember) {
  struct Case {
    std::string archive;
    int members;
  };
  std::vector<Case> cases;
  for (const char* a : {"PKZ80A1.ZIP", "PKZ80B1.ZIP", "PKZ80B2.ZIP", "PKZ80B3.ZIP", "PKZ80B4.ZIP", "PKZ90A1.ZIP",
                        "PKZ90B4.ZIP", "PKZ110.ZIP", "PKZ110EI.ZIP", "PKZ110ES.ZIP", "PKZ110EX.ZIP", "PKZ204E0.ZIP",
                        "PKZ204ES.ZIP", "PKZ204EF.ZIP", "PKZ204EN.ZIP", "PKZ204EX.ZIP"})
    cases.push_back({kPkzip + a, 15});
  for (const char* a : {"HWSHRINK.ZIP", "HWREDUCE.ZIP", "HWIMPODE.ZIP"}) cases.push_back({kOther + a, 3});
  for (const char* a : {"example-s.zip", "example-r.zip", "example-i.zip"}) cases.push_back({kOther + a, 1});
  for (const Case& c : cases) {
    pilot::Pilot p({pilot::Leave("Unzipping - [")});
    EXPECT_EQ(0, Run("-t|" + c.archive)) << c.archive;
    EXPECT_PILOT_CLEAN(p);
    std::string log = LogText();
    EXPECT_EQ(c.members, CountLines(log, " OK")) << c.archive << "\n" << log;
  }
}

TEST_F(Extract, GeneratedArchivesKeepTheirPaths) {
  pilot::Pilot p;
  const std::string src = kGenerated + "\\src\\";
  const char* files[] = {"BIG.TXT", "NOISE.BIN", "SMALL.TXT", "EMPTY.TXT", "SUB\\INNER.DOC"};
  std::vector<std::string> archives = {"py_stored.zip", "py_deflated.zip", "py_descriptor.zip"};
  if (Exists(kGenerated + "\\7z_deflated.zip")) {
    archives.push_back("7z_deflated.zip");
    archives.push_back("7z_stored.zip");
  }
  for (const std::string& a : archives) {
    std::string out = Out(a);
    EXPECT_EQ(0, Run("-o|-d|-q|" + kGenerated + "\\" + a + "|" + out + "\\")) << a << "\n" << LogText();
    for (const char* f : files) EXPECT_TRUE(ReadFile(src + f) == ReadFile(out + "\\" + f)) << a << " " << f;
  }
  // zipfile's members carry 2004-05-06 07:08:10.
  std::string py = Out("time");
  ASSERT_EQ(0, Run("-o|-q|" + kGenerated + "\\py_stored.zip|" + py + "\\|SMALL.TXT"));
  EXPECT_EQ((DWORD((2004 - 1980) << 9 | 5 << 5 | 6) << 16) | (7 << 11 | 8 << 5 | 5),
            testutil::LocalDosWriteTime(py + "\\SMALL.TXT"));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

// The manager's main path: only the named members, no window, no question, the caller's
// directory as it was.
TEST_F(Extract, SelectedMembersQuietly) {
  std::string before = testutil::CurrentDirectory();
  std::string out = Out("sel");
  pilot::Pilot p;
  EXPECT_EQ(0, Run("-o|" + kPkzip + "PKZ204EX.ZIP|" + out + "\\|*.TXT|TEST.?E|-q"));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
  EXPECT_EQ(before, testutil::CurrentDirectory());
  EXPECT_TRUE(Exists(out + "\\TEST.TXT"));
  EXPECT_TRUE(Exists(out + "\\TEST.ME"));
  EXPECT_FALSE(Exists(out + "\\TEST.BMP"));
  EXPECT_FALSE(Exists(out + "\\TEST.DOC"));
}

TEST_F(Extract, AttributesFollowTheHost) {
  std::string out = Out("attrs");
  ASSERT_EQ(0, Run("-o|-q|" + kGenerated + "\\attrs.zip|" + out + "\\"));
  EXPECT_EQ(DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA((out + "\\RO.TXT").c_str()));
  EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA((out + "\\UNIX.TXT").c_str()));
  SetFileAttributesA((out + "\\RO.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Extract, TextConversionDropsCarriageReturnsAndTheFinalCtrlZ) {
  std::string out = Out("text");
  pilot::Pilot p;
  EXPECT_EQ(0, Run("-a|-o|-q|" + kGenerated + "\\text.zip|" + out + "\\")) << LogText();
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "one\ntwo\n";
  EXPECT_TRUE(expected == ReadFile(out + "\\LINES.TXT"));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

// -c sends member data to the status window's line and -p nowhere: neither writes a file,
// and only -c shows the window.
TEST_F(Extract, DataToTheStatusLineWritesNoFile) {
  struct Case {
    const char* option;
    bool window;
  } cases[] = {{"-c", true}, {"-p", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string out = Out(std::string("line") + c.option);
    pilot::Pilot p;
    if (c.window) p.Add(pilot::Leave("Unzipping - ["));
    EXPECT_EQ(0, Run(std::string(c.option) + "|-o|" + kGenerated + "\\text.zip|" + out + "\\")) << LogText();
    EXPECT_PILOT_CLEAN(p);
    EXPECT_FALSE(Exists(out + "\\LINES.TXT"));
    EXPECT_FALSE(Exists(testutil::CurrentDirectory() + "\\LINES.TXT"));
  }
}

// No member may create a file outside the target: climbing paths are skipped with a
// warning, drives and roots are dropped.
TEST_F(Extract, NamesStayInsideTheTarget) {
  std::string parent = Out("parent");
  std::string out = parent + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  pilot::Pilot p({pilot::Press("DIVUROD", kViewErrors, IDNO)});
  EXPECT_EQ(1, Run("-d|-o|-q|" + kGenerated + "\\escape.zip|" + out + "\\"));
  EXPECT_PILOT_CLEAN(p);
  for (const char* outside : {"\\UP.TXT", "\\UP2.TXT", "\\UP3.TXT"}) {
    EXPECT_FALSE(Exists(parent + outside)) << outside;
    EXPECT_FALSE(Exists(dir_ + outside)) << outside;
    EXPECT_FALSE(Exists(out + outside)) << outside;
  }
  EXPECT_EQ("C:/DRIVE.TXT", ReadFile(out + "\\DRIVE.TXT"));
  EXPECT_EQ("/ROOT.TXT", ReadFile(out + "\\ROOT.TXT"));
  EXPECT_EQ("\\\\SERVER\\SHARE\\UNC.TXT", ReadFile(out + "\\SERVER\\SHARE\\UNC.TXT"));
  EXPECT_EQ("OK/GOOD.TXT", ReadFile(out + "\\OK\\GOOD.TXT"));
  std::string log = LogText();
  EXPECT_NE(std::string::npos, log.find("[../UP.TXT]")) << log;
  EXPECT_NE(std::string::npos, log.find("[OK/../../UP3.TXT]")) << log;

  // Without -d the paths are dropped and nothing climbs.
  std::string flat = Out("flat");
  EXPECT_EQ(0, Run("-o|-q|" + kGenerated + "\\escape.zip|" + flat + "\\"));
  EXPECT_EQ("../UP.TXT", ReadFile(flat + "\\UP.TXT"));
  EXPECT_EQ("OK/../../UP3.TXT", ReadFile(flat + "\\UP3.TXT"));
}

// A member named as a device (NUL, CON.TXT, COM1...) would be written to the device and counted
// done: it is skipped with a warning, and the run says so; the other members are written.
TEST_F(Extract, DeviceNamesAreSkipped) {
  for (bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "with -d" : "paths dropped");
    std::string out = Out(folders ? "folders" : "flat");
    pilot::Pilot p({pilot::Press("DIVUROD", kViewErrors, IDNO)});
    EXPECT_EQ(1, Run(std::string(folders ? "-d|" : "") + "-o|-q|" + kGenerated + "\\devices.zip|" + out + "\\"));
    EXPECT_PILOT_CLEAN(p);
    std::string log = LogText();
    for (const char* name : {"[NUL]", "[SUB/CON.TXT]", "[com1.bin]"})
      EXPECT_NE(std::string::npos, log.find(std::string("skipping ") + name + ": its path names a device.")) << log;
    EXPECT_EQ("KEPT.TXT", ReadFile(out + "\\KEPT.TXT"));
    // The folder part of a name matters only where folders are made.
    EXPECT_EQ(folders ? "" : "AUX/INNER.TXT", ReadFile(out + "\\INNER.TXT"));
    EXPECT_EQ(folders, log.find("[AUX/INNER.TXT]") != std::string::npos) << log;
  }
}

TEST_F(Extract, BadCrcIsLoggedAndTheFileKept) {
  std::string archive = ReadFile(kGenerated + "\\py_stored.zip");
  size_t at = archive.find("small\r\n");
  ASSERT_NE(std::string::npos, at);
  archive[at] = 'S';
  std::string damaged = dir_ + "\\DAMAGED.ZIP";
  testutil::WriteFile(damaged, archive);
  std::string out = Out("crc");
  pilot::Pilot p({pilot::Press("DIVUROD", kViewErrors, IDNO)});
  EXPECT_EQ(1, Run("-o|-q|" + damaged + "|" + out + "\\|SMALL.TXT"));
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("Small\r\n", ReadFile(out + "\\SMALL.TXT"));
  EXPECT_NE(std::string::npos, LogText().find("Bad CRC ")) << LogText();
}

// A disk that fills during a member's data ends the whole run with 50, after the box. The file
// it was written for is as it was: an older one byte for byte, a new one not there at all.
TEST_F(Extract, FullDiskEndsTheRun) {
  const std::string small = TK_UPDATE_SMALL_DRIVE;
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA((small + "\\").c_str(), nullptr, &total, nullptr) || total.QuadPart > 1024 * 1024)
    GTEST_SKIP() << "no small drive at " << small << " (mounting a tmpfs failed)";
  std::string out = small + "\\unzip-full";
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "a new file");
    CreateDirectoryA(out.c_str(), nullptr);
    const std::string old = "the user's own BIG.TXT, older than the member";
    if (existing) testutil::WriteFile(out + "\\BIG.TXT", old);
    pilot::Pilot p({pilot::Press("DIVUROD", "DIVUROD Error: Can't write to disk (disk full?).", IDOK),
                    pilot::Press("DIVUROD", kViewErrors, IDNO)});
    LONG r = Run("-o|-q|" + kGenerated + "\\py_stored.zip|" + out + "\\|BIG.TXT|SMALL.TXT");
    EXPECT_EQ(50, r);
    EXPECT_PILOT_CLEAN(p);
    std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("DIVUROD Error: Can't write to disk (disk full?).")) << log;
    if (existing)
      EXPECT_TRUE(ReadFile(out + "\\BIG.TXT") == old) << "the older file was not kept";
    else
      EXPECT_FALSE(Exists(out + "\\BIG.TXT")) << "a partial file was left";
    EXPECT_FALSE(Exists(out + "\\SMALL.TXT"));  // the run stopped at the full disk
    // Nothing else: no copy the new file was written into.
    EXPECT_EQ(existing ? 1u : 0u, testutil::FilesIn(out).size());
    DeleteFileA((out + "\\BIG.TXT").c_str());
    RemoveDirectoryA(out.c_str());
  }
}

// A member whose DOS date and time are 0 gets 1980-01-01 00:00:00, the first moment a DOS date
// can name, and not what the failed conversion left.
TEST_F(Extract, MemberWithoutADateGetsTheFirstDosDay) {
  std::string out = Out("nodate");
  EXPECT_EQ(0, Run("-o|-q|" + kGenerated + "\\nodate.zip|" + out + "\\")) << LogText();
  EXPECT_EQ("no date\r\n", ReadFile(out + "\\NODATE.TXT"));
  EXPECT_EQ(DWORD(((1 << 5) | 1) << 16), testutil::LocalDosWriteTime(out + "\\NODATE.TXT"));
}

// What today's writers use and the engine does not read: such a member is skipped with its
// reason in the log and no file, and the member beside it is written; a ZIP64 archive is
// refused whole, with a box, and nothing is written.
TEST_F(Extract, MethodsAndFormsNotReadAreRefusedAndTheRestWritten) {
  struct Case {
    const char* archive;
    const char* member;  // the refused member; null when the whole archive is refused
    const char* reason;  // on the member's log line, or the log's text
  } cases[] = {
      {"bzip2.zip", "BZIP2.TXT", "need PK compat. v4.6 (can do v2.0)"},
      {"lzma.zip", "LZMA.TXT", "need PK compat. v6.3 (can do v2.0)"},
      {"ppmd.zip", "PPMD.TXT", "need PK compat. v6.3 (can do v2.0)"},
      {"xz.zip", "XZ.TXT", "compression method 95"},
      {"zstd.zip", "ZSTD.TXT", "compression method 93"},
      {"aes.zip", "AES.TXT", "need PK compat. v5.1 (can do v2.0)"},
      {"zip64_member.zip", "ZIP64.TXT", "need PK compat. v4.5 (can do v2.0)"},
      {"zip64.zip", nullptr, "DIVUROD Error: ZIP64 archives are not supported:"},
      {"zip64_python.zip", nullptr, "DIVUROD Error: ZIP64 archives are not supported:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string archive = kGenerated + "\\" + c.archive;
    if (!Exists(archive)) {  // 7-Zip's, when it was not on the path
      std::printf("[ SKIPPED  ] %s: not made\n", c.archive);
      continue;
    }
    const std::string out = Out(c.archive);
    pilot::Pilot p;
    if (!c.member) p.Add(pilot::Press("DIVUROD", "ZIP64 archives are not supported:\n[", IDOK));
    p.Add(pilot::Press("DIVUROD", kViewErrors, IDNO));
    EXPECT_EQ(c.member ? 1 : 3, Run("-o|-q|" + archive + "|" + out + "\\"));
    EXPECT_PILOT_CLEAN(p);
    const std::string log = LogText();
    if (c.member) {
      const size_t at = log.find(std::string("skipping: ") + c.member);
      ASSERT_NE(std::string::npos, at) << log;
      EXPECT_NE(std::string::npos, log.substr(at, log.find('\n', at) - at).find(c.reason)) << log;
      EXPECT_EQ("kept beside the refused member\r\n", ReadFile(out + "\\KEPT.TXT"));
    } else {
      EXPECT_NE(std::string::npos, log.find(c.reason)) << log;
    }
    EXPECT_EQ(c.member ? std::vector<std::string>{"KEPT.TXT"} : std::vector<std::string>{}, testutil::FilesIn(out));
  }
}

// An extraction directory that cannot be entered: nothing is written where the caller stands,
// where -o would replace a file of the same name without asking.
TEST_F(Extract, MissingExtractionDirectoryWritesNothing) {
  std::string here = Out("caller");
  std::string missing = dir_ + "\\no such folder";
  testutil::WriteFile(here + "\\TEST.TXT", "the caller's own");
  std::string before = testutil::CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryA(here.c_str()));
  const std::string text = "DIVUROD Error: Can't Find Directory:\n[" + missing + "]";
  pilot::Pilot p({pilot::Press("DIVUROD", text, IDOK), pilot::Press("DIVUROD", kViewErrors, IDNO)});
  LONG r = Run("-o|-q|" + kPkzip + "PKZ204E0.ZIP|" + missing + "\\|TEST.TXT|TEST.ME");
  EXPECT_EQ(here, testutil::CurrentDirectory());
  SetCurrentDirectoryA(before.c_str());
  EXPECT_EQ(2, r);
  EXPECT_PILOT_CLEAN(p);
  EXPECT_EQ("the caller's own", ReadFile(here + "\\TEST.TXT"));
  EXPECT_FALSE(Exists(here + "\\TEST.ME"));
  EXPECT_FALSE(Exists(missing));
  EXPECT_NE(std::string::npos, LogText().find("Can't Find Directory")) << LogText();
}

// The overwrite dialog's answers, each against existing files older than the members.
class Overwrite : public Extract {
 protected:
  void Prepare(const std::string& out) {
    for (const char* f : {"TEST.TXT", "TEST.ME"}) {
      testutil::WriteFile(out + "\\" + f, "old");
      testutil::SetLocalWriteTime(out + "\\" + f, 1990, 1, 1, 0, 0, 0);
    }
  }
  std::string Command(const std::string& out, const std::string& options = "") {
    return options + "-q|" + kPkzip + "PKZ204E0.ZIP|" + out + "\\|TEST.TXT|TEST.ME";
  }
};

TEST_F(Overwrite, EachAnswer) {
  struct Case {
    const char* label;
    int answer;
    int asked;          // how many times the dialog comes up
    bool txt_replaced;
    bool me_replaced;
  } cases[] = {
      {"overwrite", 152, 2, true, true},
      {"skip", 154, 2, false, false},
      {"all", 153, 1, true, true},
      {"cancel", IDCANCEL, 1, false, false},
  };
  for (const Case& c : cases) {
    std::string out = Out(c.label);
    Prepare(out);
    pilot::Step step;
    step.caption = "File Overwrite Warning";
    step.repeat = true;
    if (c.answer == IDCANCEL) {
      step.press = IDCANCEL;
    } else {
      step.check = {c.answer};
      step.press = IDOK;
    }
    pilot::Pilot p({step});
    EXPECT_EQ(0, Run(Command(out))) << c.label;
    EXPECT_TRUE(p.problems().empty()) << c.label << "\n" << p.Report();
    EXPECT_EQ(size_t(c.asked), p.seen().size()) << c.label << "\n" << p.Report();
    if (!p.seen().empty()) {
      EXPECT_NE(std::string::npos, p.seen()[0].ControlText(150).find("TEST.")) << c.label;
    }
    EXPECT_EQ(c.txt_replaced, ReadFile(out + "\\TEST.TXT") != "old") << c.label;
    EXPECT_EQ(c.me_replaced, ReadFile(out + "\\TEST.ME") != "old") << c.label;
  }
}

// Other windows of the caller move the current directory while the engine asks (or pumps its
// messages): every member still goes to the extraction folder of the call's start, and nothing
// to where the current directory has gone.
TEST_F(Overwrite, CurrentDirectoryMovedDuringTheRun) {
  struct Case {
    const char* label;
    const char* token;  // the extraction directory as the command gives it; "" none
  } cases[] = {{"full path", "%O\\"}, {"relative to the caller's directory", "rel\\"}, {"none", ""}};
  const std::string saved = testutil::CurrentDirectory();
  const std::string ref = Out("ref");
  ASSERT_EQ(0, Run("-o|-q|" + kPkzip + "PKZ204E0.ZIP|" + ref + "\\|TEST.TXT|TEST.ME"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string caller = Out(std::string("caller ") + c.label), elsewhere = Out(std::string("elsewhere ") + c.label);
    std::string out = *c.token == 'r' ? caller + "\\rel" : *c.token ? Out(std::string("out ") + c.label) : caller;
    CreateDirectoryA(out.c_str(), nullptr);
    Prepare(out);
    ASSERT_TRUE(SetCurrentDirectoryA(caller.c_str()));
    pilot::Step replace;
    replace.caption = "File Overwrite Warning";
    replace.check = {152};
    replace.press = IDOK;
    replace.repeat = true;
    replace.before = [&] { SetCurrentDirectoryA(elsewhere.c_str()); };
    pilot::Pilot p({replace});
    std::string token = c.token;
    if (token.find("%O") != std::string::npos) token.replace(0, 2, out);
    LONG r = Run("-q|" + kPkzip + "PKZ204E0.ZIP|" + (token.empty() ? "" : token + "|") + "TEST.TXT|TEST.ME");
    SetCurrentDirectoryA(saved.c_str());
    EXPECT_EQ(0, r) << LogText();
    EXPECT_EQ(2u, p.seen().size()) << p.Report();
    for (const char* f : {"\\TEST.TXT", "\\TEST.ME"}) EXPECT_TRUE(ReadFile(ref + f) == ReadFile(out + f)) << f;
    EXPECT_FALSE(Exists(elsewhere + "\\TEST.TXT"));
    EXPECT_FALSE(Exists(elsewhere + "\\TEST.ME"));
  }
}

TEST_F(Overwrite, RenameWritesTheMemberUnderTheNewName) {
  std::string out = Out("rename");
  Prepare(out);
  pilot::Step replace;
  replace.caption = "File Overwrite Warning";
  replace.check = {151};
  replace.press = IDOK;
  replace.repeat = true;
  pilot::Step rename;
  rename.caption = "Rename Existing File";
  rename.press = IDOK;
  pilot::Step rename2 = rename;
  rename.type = {{201, "NEW.ME"}};
  rename2.type = {{201, "NEW.TXT"}};
  pilot::Pilot p({replace, rename, rename2});
  EXPECT_EQ(0, Run(Command(out)));
  EXPECT_TRUE(p.problems().empty()) << p.Report();
  EXPECT_EQ("old", ReadFile(out + "\\TEST.TXT"));
  EXPECT_EQ("old", ReadFile(out + "\\TEST.ME"));
  EXPECT_TRUE(Exists(out + "\\NEW.ME"));
  EXPECT_TRUE(Exists(out + "\\NEW.TXT"));
  EXPECT_EQ(ReadFile(out + "\\NEW.TXT").size(), 14u);
}

TEST_F(Overwrite, UpdateSkipsNewerFilesAndFreshenSkipsMissingOnes) {
  pilot::Pilot p;
  std::string u = Out("update");
  Prepare(u);
  testutil::SetLocalWriteTime(u + "\\TEST.TXT", 2030, 1, 1, 0, 0, 0);  // newer than the member
  EXPECT_EQ(0, Run(Command(u, "-u|-o|")));
  EXPECT_EQ("old", ReadFile(u + "\\TEST.TXT"));
  EXPECT_NE("old", ReadFile(u + "\\TEST.ME"));

  std::string f = Out("freshen");
  testutil::WriteFile(f + "\\TEST.ME", "old");
  testutil::SetLocalWriteTime(f + "\\TEST.ME", 1990, 1, 1, 0, 0, 0);
  EXPECT_EQ(0, Run(Command(f, "-f|-o|")));
  EXPECT_FALSE(Exists(f + "\\TEST.TXT"));
  EXPECT_NE("old", ReadFile(f + "\\TEST.ME"));

  std::string n = Out("newer");
  Prepare(n);
  EXPECT_EQ(0, Run(Command(n, "-n|")));  // older files are replaced without a question
  EXPECT_NE("old", ReadFile(n + "\\TEST.TXT"));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

}  // namespace
