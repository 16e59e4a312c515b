// test_standin_arj.cpp -- the ARJ.EXE stand-in run as the runner runs it, from a scratch folder:
// add then list, test and extract give back the bytes; delete and move (sources deleted only
// once stored); join; rename and comments from answers; refused names; the real archiver's
// fixture; a repair; and the manager's own ARJ reader on every archive it leaves.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/windows/core/arj_listing.h"
#include "standins/arj/core/arj_command.h"
#include "standins/arj/core/arj_format.h"
#include "test_paths.h"
#include "win32_util.h"

namespace {

using testutil::Exists;
using testutil::ReadFile;
using testutil::WriteFile;

// Runs ARJ.EXE with the DOS line's tail in `dir`, as the runner does; returns its exit code.
DWORD Arj(const std::string& dir, const std::string& tail) {
  std::string line = testutil::ProgramFolder() + "\\ARJ.EXE " + tail;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, dir.c_str(), &si, &pi))
    return 9999;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 9998;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// The manager's archive-list reader over the file: member lines as the window shows them.
mgr::ArjListing Listing(const std::string& path) {
  std::string b = ReadFile(path);
  mgr::MemoryInput in(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  return mgr::ListArj(in, mgr::ListTarget::kListingFile, true, "*.*");
}
std::vector<std::string> Names(const std::string& path) {
  std::string b = ReadFile(path);
  mgr::MemoryInput in(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  return mgr::ListArj(in, mgr::ListTarget::kPlainList, false, "*.*").lines;
}
using Lines = std::vector<std::string>;

class ArjStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testutil::ScratchDir(std::string("arj_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    journal_ = dir_ + "\\journal.txt";
    SetEnvironmentVariableA("TK_JOURNAL", journal_.c_str());
    SetEnvironmentVariableA("TKWORK", dir_.c_str());
    SetEnvironmentVariableA("TK_ARJ_ANSWERS", nullptr);
    CreateDirectoryA((dir_ + "\\SRC").c_str(), nullptr);
    CreateDirectoryA((dir_ + "\\SRC\\SUB").c_str(), nullptr);
    WriteFile(dir_ + "\\SRC\\ONE.TXT", "first file\r\n");
    binary_.clear();
    for (int i = 0; i < 70000; ++i) binary_ += static_cast<char>((i * 31) ^ (i >> 8));
    WriteFile(dir_ + "\\SRC\\SUB\\TWO.BIN", binary_);
    WriteFile(dir_ + "\\LIST", "ONE.TXT\r\nSUB\\TWO.BIN\r\n");
  }
  void TearDown() override {
    SetEnvironmentVariableA("TK_JOURNAL", nullptr);
    SetEnvironmentVariableA("TKWORK", nullptr);
    SetEnvironmentVariableA("TK_ARJ_ANSWERS", nullptr);
  }
  // T.ARJ in the scratch folder with ONE.TXT and SUB\TWO.BIN.
  void MakeArchive() {
    ASSERT_EQ(Arj(dir_ + "\\SRC", "A " + dir_ + "\\T.ARJ -w" + dir_ + "\\ !" + dir_ + "\\LIST"), 0u);
  }
  std::string dir_, journal_, binary_;
};

TEST_F(ArjStandin, AddListTestExtractGiveBackTheBytes) {
  MakeArchive();
  mgr::ArjListing l = Listing(dir_ + "\\T.ARJ");
  ASSERT_EQ(l.result, 2);
  EXPECT_EQ(l.lines[0].substr(0, l.lines[0].find('\t')), "ONE.TXT");
  EXPECT_EQ(l.lines[1].substr(0, 36), "SUB\\TWO.BIN\tSUB\\TWO.BIN\t70000\t70000\t");
  EXPECT_EQ(l.total_uncompressed, 70012u);

  EXPECT_EQ(Arj(dir_, "L T.ARJ"), 0u);
  EXPECT_EQ(Arj(dir_, "T T.ARJ -va -w" + dir_ + "\\"), 0u);
  EXPECT_EQ(Arj(dir_, "X T.ARJ OUT\\ -y"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\OUT\\ONE.TXT"), "first file\r\n");
  EXPECT_EQ(ReadFile(dir_ + "\\OUT\\SUB\\TWO.BIN"), binary_);
  // The member keeps the file's time.
  EXPECT_EQ(testutil::LocalDosWriteTime(dir_ + "\\OUT\\ONE.TXT"), testutil::LocalDosWriteTime(dir_ + "\\SRC\\ONE.TXT"));

  // E is flat; without -jyo an existing file stays as it is.
  EXPECT_EQ(Arj(dir_, "E T.ARJ FLAT\\"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\FLAT\\TWO.BIN"), binary_);
  WriteFile(dir_ + "\\FLAT\\ONE.TXT", "mine");
  EXPECT_EQ(Arj(dir_, "E T.ARJ FLAT\\ ONE.TXT"), 1u);
  EXPECT_EQ(ReadFile(dir_ + "\\FLAT\\ONE.TXT"), "mine");
  EXPECT_EQ(Arj(dir_, "E T.ARJ -jyo  !" + dir_ + "\\LIST FLAT\\"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\FLAT\\ONE.TXT"), "first file\r\n");

  // What the manager sees after the run: the journal line with its folder and TKWORK.
  std::string j = ReadFile(journal_);
  EXPECT_NE(j.find("arj: line=["), std::string::npos) << j;
  EXPECT_NE(j.find("cwd=[" + dir_ + "\\SRC]"), std::string::npos) << j;
  EXPECT_NE(j.find("TKWORK=[" + dir_ + "]"), std::string::npos) << j;
  EXPECT_NE(j.find("show=[7]"), std::string::npos) << j;
}

// The manager's own form: "cmndargs" holds the program path without ".EXE" and doubled blanks;
// the runner runs it in TKWORK, minimised, and deletes "cmndargs" afterwards.
TEST_F(ArjStandin, ThroughTheRunner) {
  MakeArchive();
  CreateDirectoryA((dir_ + "\\WORK").c_str(), nullptr);
  CreateDirectoryA((dir_ + "\\DEST").c_str(), nullptr);
  WriteFile(dir_ + "\\WORK\\tk5files", "SUB\\TWO.BIN\r\n");
  WriteFile(dir_ + "\\WORK\\cmndargs", testutil::ProgramFolder() + "\\ARJ  E " + dir_ + "\\T.ARJ -jyo  !" + dir_ +
                                             "\\WORK\\tk5files");
  SetEnvironmentVariableA("TKWORK", (dir_ + "\\DEST").c_str());
  std::string line = testutil::ProgramFolder() + "\\tkkbdtrp.exe " + dir_ + "\\WORK -B";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(Exists(dir_ + "\\WORK\\cmndargs"));
  EXPECT_EQ(ReadFile(dir_ + "\\DEST\\TWO.BIN"), binary_);
  EXPECT_FALSE(Exists(dir_ + "\\DEST\\ONE.TXT"));
  std::string j = ReadFile(journal_);
  EXPECT_NE(j.find("cwd=[" + dir_ + "\\DEST] TKWORK=[" + dir_ + "\\DEST] show=[7]"), std::string::npos) << j;
  EXPECT_NE(j.find("arj: exit=0"), std::string::npos) << j;
}

TEST_F(ArjStandin, PasswordsNeverReachTheJournalAndNeverStoreInTheClear) {
  MakeArchive();
  const std::string before = ReadFile(dir_ + "\\T.ARJ");
  EXPECT_EQ(Arj(dir_, "T T.ARJ -gSECRET1"), 0u);  // nothing garbled in it: the password is not needed
  EXPECT_EQ(Arj(dir_ + "\\SRC", "A " + dir_ + "\\T.ARJ -gSECRET2 ONE.TXT"), 7u);
  EXPECT_EQ(ReadFile(dir_ + "\\T.ARJ"), before);
  std::string j = ReadFile(journal_);
  EXPECT_EQ(j.find("SECRET"), std::string::npos) << j;
  EXPECT_NE(j.find("-g***"), std::string::npos) << j;
}

TEST_F(ArjStandin, DeleteAndMove) {
  MakeArchive();
  EXPECT_EQ(Arj(dir_, "D T.ARJ !" + dir_ + "\\DEL -w" + dir_ + "\\ -k"), 6u);  // no such list
  WriteFile(dir_ + "\\DEL", "one.txt\r\n");
  EXPECT_EQ(Arj(dir_, "D T.ARJ !" + dir_ + "\\DEL -w" + dir_ + "\\ -k"), 0u);
  EXPECT_EQ(Names(dir_ + "\\T.ARJ"), (Lines{"SUB\\TWO.BIN"}));
  EXPECT_EQ(Names(dir_ + "\\T.BAK"), (Lines{"ONE.TXT", "SUB\\TWO.BIN"}));

  // A move deletes its sources once they are stored.
  WriteFile(dir_ + "\\SRC\\MOVE.TXT", "moving\r\n");
  WriteFile(dir_ + "\\MLIST", "MOVE.TXT\r\nMISSING.TXT\r\n");
  EXPECT_EQ(Arj(dir_ + "\\SRC", "M " + dir_ + "\\T.ARJ -e !" + dir_ + "\\MLIST"), 1u);  // one name found nothing
  EXPECT_FALSE(Exists(dir_ + "\\SRC\\MOVE.TXT"));
  EXPECT_EQ(Names(dir_ + "\\T.ARJ"), (Lines{"SUB\\TWO.BIN", "MOVE.TXT"}));
  EXPECT_EQ(Arj(dir_, "E T.ARJ MOVE.TXT BACK\\"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\BACK\\MOVE.TXT"), "moving\r\n");

  // Into a damaged archive nothing is stored, so nothing is deleted.
  WriteFile(dir_ + "\\BAD.ARJ", std::string("\x60\xEA", 2) + "not a header at all, just bytes");
  EXPECT_EQ(Arj(dir_ + "\\SRC", "M " + dir_ + "\\BAD.ARJ ONE.TXT"), 2u);
  EXPECT_TRUE(Exists(dir_ + "\\SRC\\ONE.TXT"));

  // A move of a whole folder's files with no names (the conversion's form), the archive elsewhere.
  EXPECT_EQ(Arj(dir_ + "\\SRC\\SUB", "M -e " + dir_ + "\\CONV.ARJ -m1 -jm -a -$ -s1 -w" + dir_ + "\\"), 0u);
  EXPECT_FALSE(Exists(dir_ + "\\SRC\\SUB\\TWO.BIN"));
  EXPECT_EQ(Names(dir_ + "\\CONV.ARJ"), (Lines{"TWO.BIN"}));
}

TEST_F(ArjStandin, JoinRenameAndComments) {
  MakeArchive();
  WriteFile(dir_ + "\\SRC\\THREE.TXT", "three");
  ASSERT_EQ(Arj(dir_ + "\\SRC", "A " + dir_ + "\\U.ARJ THREE.TXT ONE.TXT"), 0u);
  WriteFile(dir_ + "\\JLIST", "T.ARJ\nU.ARJ\nALL.ARJ\n");
  WriteFile(dir_ + "\\ALL.ARJ", ReadFile(dir_ + "\\T.ARJ"));
  // ALL.ARJ is the target and in the list: it is not joined to itself; U's ONE.TXT is a duplicate.
  EXPECT_EQ(Arj(dir_, "J ALL.ARJ -va !" + dir_ + "\\JLIST"), 1u);
  EXPECT_EQ(Names(dir_ + "\\ALL.ARJ"), (Lines{"ONE.TXT", "SUB\\TWO.BIN", "THREE.TXT"}));
  EXPECT_EQ(Arj(dir_, "T ALL.ARJ"), 0u);
  WriteFile(dir_ + "\\JLIST2", "U.ARJ\nNOTARJ.TXT\n");
  WriteFile(dir_ + "\\NOTARJ.TXT", "plain text");
  const std::string before = ReadFile(dir_ + "\\ALL.ARJ");
  EXPECT_EQ(Arj(dir_, "J ALL.ARJ !" + dir_ + "\\JLIST2"), 2u);
  EXPECT_EQ(ReadFile(dir_ + "\\ALL.ARJ"), before);

  // N asks one name a member: an empty answer keeps it, a climbing one is refused.
  WriteFile(dir_ + "\\ANSWERS", "..\\EVIL.TXT\r\nDOCS\\THREE.DOC\r\n");
  SetEnvironmentVariableA("TK_ARJ_ANSWERS", (dir_ + "\\ANSWERS").c_str());
  WriteFile(dir_ + "\\NLIST", "ONE.TXT\nTHREE.TXT\n");
  EXPECT_EQ(Arj(dir_, "N ALL.ARJ -k -w" + dir_ + "\\ !" + dir_ + "\\NLIST"), 1u);
  EXPECT_EQ(Names(dir_ + "\\ALL.ARJ"), (Lines{"ONE.TXT", "SUB\\TWO.BIN", "DOCS\\THREE.DOC"}));

  // C -z: the archive's title; C -jz: the listed members' comments.
  WriteFile(dir_ + "\\ANSWERS", "Archive title\r\nsecond line\r\n\r\nabout two\r\n\r\n");
  EXPECT_EQ(Arj(dir_, "C -z ALL.ARJ -s -w" + dir_ + "\\"), 0u);
  WriteFile(dir_ + "\\ANSWERS", "about two\r\n\r\n");
  WriteFile(dir_ + "\\CLIST", "SUB\\TWO.BIN\r\n");
  EXPECT_EQ(Arj(dir_, "C -jz ALL.ARJ -w" + dir_ + "\\ !" + dir_ + "\\CLIST"), 0u);
  mgr::ArjListing l = Listing(dir_ + "\\ALL.ARJ");
  ASSERT_EQ(l.lines.size(), 5u);
  EXPECT_EQ(l.lines[0], "> Title: Archive title\nsecond line");
  EXPECT_EQ(l.lines[3], "> File Comment: about two");
  EXPECT_EQ(Arj(dir_, "X ALL.ARJ CHECK\\"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\CHECK\\DOCS\\THREE.DOC"), "three");
}

TEST_F(ArjStandin, ExtractRefusesClimbingNamesAndCompressedMembers) {
  std::vector<arj::OutMember> m;
  m.push_back(arj::StoredMember("GOOD.TXT", arj::DosStamp(1996, 1, 2, 3, 4, 6), 0, {'o', 'k'}));
  m.push_back(arj::StoredMember("..\\EVIL.TXT", arj::DosStamp(1996, 1, 2, 3, 4, 6), 0, {'x'}));
  m.push_back(arj::StoredMember("C:\\EVIL2.TXT", arj::DosStamp(1996, 1, 2, 3, 4, 6), 0, {'x'}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(arj::WriteArchive(arj::NewMainHeader("EVIL.ARJ", 0), m, &bytes));
  WriteFile(dir_ + "\\EVIL.ARJ", std::string(bytes.begin(), bytes.end()));
  CreateDirectoryA((dir_ + "\\IN").c_str(), nullptr);
  EXPECT_EQ(Arj(dir_ + "\\IN", "X ..\\EVIL.ARJ -y"), 1u);
  EXPECT_EQ(ReadFile(dir_ + "\\IN\\GOOD.TXT"), "ok");
  EXPECT_FALSE(Exists(dir_ + "\\EVIL.TXT"));
  EXPECT_FALSE(Exists(dir_ + "\\IN\\EVIL2.TXT"));

  // The real archiver's archive: stored members come out whole, compressed ones are refused.
  const std::string fixture = std::string(TK_FIXTURES_DIR) + "\\arj\\ARJ310.ARJ";
  EXPECT_EQ(Arj(dir_, "E " + fixture + " FIX\\ TEST.TXT TEST.ANS"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\FIX\\TEST.ANS").size(), 68u);
  EXPECT_EQ(ReadFile(dir_ + "\\FIX\\TEST.TXT").size(), 14u);
  EXPECT_EQ(Arj(dir_, "E " + fixture + " FIX\\ TEST.BMP"), 2u);
  EXPECT_FALSE(Exists(dir_ + "\\FIX\\TEST.BMP"));
  EXPECT_EQ(Arj(dir_, "T " + fixture), 2u);
}

// U with the archive named by its 8.3 path, among the files "*.*" finds by their long names:
// the archive is not stored in itself.
TEST_F(ArjStandin, UpdateThroughTheShortNameLeavesTheArchiveOut) {
  ASSERT_EQ(Arj(dir_ + "\\SRC", "A KITARCHIVE.ARJ ONE.TXT"), 0u);
  char short_path[MAX_PATH] = "";
  ASSERT_NE(GetShortPathNameA((dir_ + "\\SRC\\KITARCHIVE.ARJ").c_str(), short_path, sizeof short_path), 0u);
  std::string short_name = short_path;
  short_name = short_name.substr(short_name.find_last_of('\\') + 1);
  ASSERT_NE(short_name, "KITARCHIVE.ARJ") << "no 8.3 form to test with";
  WriteFile(dir_ + "\\SRC\\NEW.TXT", "new");
  EXPECT_EQ(Arj(dir_ + "\\SRC", "U " + short_name), 0u) << ReadFile(journal_);
  EXPECT_EQ(Names(dir_ + "\\SRC\\KITARCHIVE.ARJ"), (Lines{"ONE.TXT", "NEW.TXT"}));
  EXPECT_EQ(Arj(dir_ + "\\SRC", "T KITARCHIVE.ARJ"), 0u);
}

// -je, as the manager's self-extractor runs it: "<name>.EXE" beside the archive, a DOS program
// with the archive behind it, which the stand-in tests and extracts whole. The manager's reader
// takes ARJ headers from the first byte only: to it the program is no ARJ archive.
TEST_F(ArjStandin, SelfExtractorCarriesTheArchiveBehindItsProgram) {
  MakeArchive();
  EXPECT_EQ(Arj(dir_, "F T.ARJ ... -je -w" + dir_ + "\\"), 0u) << ReadFile(journal_);
  const std::string exe = ReadFile(dir_ + "\\T.EXE");
  ASSERT_GT(exe.size(), 2u);
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  EXPECT_EQ(Listing(dir_ + "\\T.EXE").message, mgr::kMsgArjInvalid);
  EXPECT_EQ(Arj(dir_, "T T.EXE"), 0u) << ReadFile(journal_);
  EXPECT_EQ(Arj(dir_, "X T.EXE SFX\\ -y"), 0u);
  EXPECT_EQ(ReadFile(dir_ + "\\SFX\\SUB\\TWO.BIN"), binary_);
  // No program from what is no archive.
  WriteFile(dir_ + "\\NOT.ARJ", "plain text");
  EXPECT_EQ(Arj(dir_, "F NOT.ARJ ... -je"), 2u);
  EXPECT_FALSE(Exists(dir_ + "\\NOT.EXE"));
}

TEST_F(ArjStandin, RepairExtractsWhatCanBeRead) {
  MakeArchive();
  WriteFile(dir_ + "\\SRC\\THREE.TXT", "three");
  ASSERT_EQ(Arj(dir_ + "\\SRC", "A " + dir_ + "\\T.ARJ THREE.TXT"), 0u);
  std::string b = ReadFile(dir_ + "\\T.ARJ");
  size_t two = b.find("SUB/TWO.BIN");
  ASSERT_NE(two, std::string::npos);
  b[two + 1] ^= 0x20;  // its header CRC no longer checks
  CreateDirectoryA((dir_ + "\\R").c_str(), nullptr);
  WriteFile(dir_ + "\\R\\BROKEN.ARJ", b);
  EXPECT_EQ(Arj(dir_ + "\\R", "T BROKEN.ARJ"), 2u);
  EXPECT_EQ(Arj(dir_ + "\\R", "e BROKEN.ARJ -jr -s1 -w" + dir_ + "\\"), 1u);
  EXPECT_EQ(ReadFile(dir_ + "\\R\\ONE.TXT"), "first file\r\n");
  EXPECT_EQ(ReadFile(dir_ + "\\R\\THREE.TXT"), "three");
  EXPECT_FALSE(Exists(dir_ + "\\R\\TWO.BIN"));
}

}  // namespace
