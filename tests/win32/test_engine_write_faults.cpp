// test_engine_write_faults.cpp -- both engines on a disk that fills. Every write an operation
// makes to its disk is made to come up short in turn, once with the disk staying full and once
// with space coming back (write_seam.h), and the operations run again on a small tmpfs filled to
// ever less free space. After each run the archive is complete and sound with a success result,
// or the old archive and every source file are as they were with a failure result; extraction
// over existing files leaves each file old or whole; nothing is left behind. The complete
// archives are tested at the end by 7-Zip and Python's zipfile (write_faults_check.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engines/common/engine_api.h"
#include "pilot.h"
#include "test_paths.h"
#include "win32_util.h"
#include "write_faults_paths.h"
#include "write_seam.h"

namespace {

using testutil::Exists;
using testutil::FilesIn;
using testutil::Noise;
using testutil::ReadFile;
using testutil::WriteFile;

std::string Text(const std::string& tag, int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += tag + " line " + std::to_string(i) + " of the fault runs\r\n";
  return s;
}
// Text that deflates to about half: an entry whose deflated data outgrows what the engine holds
// back before writing.
std::string Words(int n, unsigned seed) {
  static const char* words[] = {"disk", "full", "short", "write", "archive", "member", "temporary", "folder",
                                "replace", "sound", "whole", "old", "new", "entry", "central", "record"};
  std::string s;
  while (s.size() < size_t(n)) {
    seed = seed * 1103515245u + 12345u;
    s += words[(seed >> 16) % 16];
    s += (seed >> 8) % 11 ? ' ' : '\n';
    s += char('a' + (seed >> 20) % 26);
  }
  return s;
}
void EmptyFolder(const std::string& folder) {
  for (const std::string& n : FilesIn(folder)) {
    SetFileAttributesA((folder + "\\" + n).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((folder + "\\" + n).c_str());
  }
}
std::string Folder(const std::string& path) {
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}
uint64_t FreeBytes(const std::string& folder) {
  ULARGE_INTEGER free{};
  GetDiskFreeSpaceExA((folder + "\\").c_str(), &free, nullptr, nullptr);
  return free.QuadPart;
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One operation's figures.
struct Tally {
  std::string what;
  int runs = 0, complete = 0, refused = 0, losses = 0, left = 0, kept = 0;
  std::vector<std::string> faults;  // what went wrong, for the failure message
  void Fault(const std::string& what) {
    if (faults.size() < 12) faults.push_back(what);
  }
};

struct Member {
  std::string name;
  std::string file;  // the expected bytes, as a file under expect\ .
};

struct ZipOp {
  const char* label;
  bool from_base;               // starts from the base archive; else creates a new one
  std::string command;          // %A the archive
  std::vector<Member> members;  // what the archive holds when the run is complete
  std::vector<std::string> moved;
};

class WriteFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zip_lib_ = LoadLibraryA(testutil::PrivateEngineCopy("TK53NTI2.DLL").c_str());
    unzip_lib_ = LoadLibraryA(testutil::PrivateEngineCopy("TK53NTI1.DLL").c_str());
    zip_ = zip_lib_ ? FindEngineExport<ZipEntry>(zip_lib_, "zip") : nullptr;
    unzip_ = unzip_lib_ ? FindEngineExport<UnzipEntry>(unzip_lib_, "unzip") : nullptr;
    installed_ = seam::Install(zip_lib_) && seam::Install(unzip_lib_);
  }
  static void TearDownTestSuite() {
    if (zip_lib_) FreeLibrary(zip_lib_);
    if (unzip_lib_) FreeLibrary(unzip_lib_);
  }

  void SetUp() override {
    ASSERT_TRUE(zip_ && unzip_);
    ASSERT_TRUE(installed_) << "the engines import no WriteFile to route through the seam";
    work_ = testutil::ScratchDir(std::string("write_faults_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    tree_ = Folder(work_ + "\\tree");
    expect_ = Folder(work_ + "\\expect");
    results_ = Folder(work_ + "\\results");
    tmp_ = Folder(work_ + "\\tmp");
    GetEnvironmentVariableA("TMP", saved_tmp_, sizeof saved_tmp_);
    SetEnvironmentVariableA("TMP", tmp_.c_str());
    saved_cwd_ = testutil::CurrentDirectory();
    SetCurrentDirectoryA(tree_.c_str());

    sources_ = {{"a.txt", Words(300000, 5)}, {"b.bin", Noise(100000, 7)}, {"c.txt", Text("c", 800)},
                {"d.txt", Text("d", 300)},      {"e.bin", Noise(40000, 9)},  {"empty.txt", ""}};
    for (auto& s : sources_) WriteFile(expect_ + "\\" + s.first, s.second);
    WriteFile(expect_ + "\\old a.txt", Text("old a", 1500));

    // The base archive: an older a.txt, b.bin and c.txt.
    ResetTree();
    WriteFile(tree_ + "\\a.txt", ReadFile(expect_ + "\\old a.txt"));
    testutil::SetLocalWriteTime(tree_ + "\\a.txt", 2001, 2, 3, 4, 5, 6);
    base_ = work_ + "\\BASE.ZIP";
    seam::Arm(seam::Fault::kNone, 0);
    ASSERT_EQ(1, zip_(nullptr, ("-q|" + base_ + "|a.txt|b.bin|c.txt").c_str(), EngineCallerConstant, 0))
        << ZipLog();
    ResetTree();

    // The extraction archive, and the older files it is extracted over.
    extract_src_ = {{"OLD1.TXT", Text("member one", 400)}, {"NEW1.BIN", Noise(8000, 11)},
                    {"OLD2.BIN", Noise(6000, 12)},         {"NEW2.TXT", Text("member four", 90)}};
    for (auto& m : extract_src_) WriteFile(tree_ + "\\" + m.first, m.second);
    extract_zip_ = work_ + "\\X.ZIP";
    ASSERT_EQ(1, zip_(nullptr, ("-q|" + extract_zip_ + "|OLD1.TXT|NEW1.BIN|OLD2.BIN|NEW2.TXT").c_str(),
                      EngineCallerConstant, 0))
        << ZipLog();
    for (auto& m : extract_src_) DeleteFileA((tree_ + "\\" + m.first).c_str());
  }
  void TearDown() override {
    seam::Arm(seam::Fault::kNone, 0);
    seam::SetOtherDrive("");
    SetCurrentDirectoryA(saved_cwd_.c_str());
    SetEnvironmentVariableA("TMP", saved_tmp_);
  }

  std::string ZipLog() const { return ReadFile(LibFolder(zip_lib_) + "\\errorlog.txt"); }
  static std::string LibFolder(HMODULE lib) {
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(lib, path, MAX_PATH);
    std::string p = path;
    return p.substr(0, p.find_last_of('\\'));
  }

  void ResetTree() {
    EmptyFolder(tree_);
    for (auto& s : sources_) WriteFile(tree_ + "\\" + s.first, s.second);
    testutil::SetLocalWriteTime(tree_ + "\\a.txt", 2010, 3, 4, 5, 6, 8);
  }

  std::vector<ZipOp> ZipOps() const {
    auto m = [&](const char* name, const char* file) { return Member{name, expect_ + "\\" + file}; };
    return {
        {"create", false, "-q|%A|a.txt|b.bin|c.txt|empty.txt",
         {m("a.txt", "a.txt"), m("b.bin", "b.bin"), m("c.txt", "c.txt"), m("empty.txt", "empty.txt")}, {}},
        {"update", true, "-q|-u|%A|a.txt|d.txt|empty.txt",
         {m("a.txt", "a.txt"), m("b.bin", "b.bin"), m("c.txt", "c.txt"), m("d.txt", "d.txt"),
          m("empty.txt", "empty.txt")},
         {}},
        {"freshen", true, "-q|-f|%A", {m("a.txt", "a.txt"), m("b.bin", "b.bin"), m("c.txt", "c.txt")}, {}},
        {"move", true, "-q|-m|%A|a.txt|d.txt|e.bin",
         {m("a.txt", "a.txt"), m("b.bin", "b.bin"), m("c.txt", "c.txt"), m("d.txt", "d.txt"),
          m("e.bin", "e.bin")},
         {"a.txt", "d.txt", "e.bin"}},
        {"delete", true, "-q|-d|%A|b.bin", {m("a.txt", "old a.txt"), m("c.txt", "c.txt")}, {}},
    };
  }

  // One zip run with the archive in arc_dir; the run's outcome goes into t.
  void RunZip(const ZipOp& op, const std::string& arc_dir, const std::string& label, Tally* t,
              const std::function<void()>& before = nullptr) {
    ResetTree();
    EmptyFolder(arc_dir);
    EmptyFolder(tmp_now_);
    const std::string archive = arc_dir + "\\A.ZIP";
    if (op.from_base) CopyFileA(base_.c_str(), archive.c_str(), FALSE);
    const std::string old = op.from_base ? ReadFile(archive) : "";
    std::string command = op.command;
    command.replace(command.find("%A"), 2, archive);
    if (before) before();

    pilot::Step prompt = pilot::Press("VUDAV", "One Or More Errors", IDNO);
    prompt.repeat = true;
    pilot::Pilot p({prompt});
    LONG rc = zip_(nullptr, command.c_str(), EngineCallerConstant, 0);
    last_writes_ = seam::Writes();
    seam::Arm(seam::Fault::kNone, 0);
    ++t->runs;
    if (!p.problems().empty()) t->Fault(label + ": " + p.Report());
    const std::string log = ZipLog();

    if (rc == 1) {
      ++t->complete;
      std::string copy = results_ + "\\" + std::to_string(batch_.size()) + ".zip";
      CopyFileA(archive.c_str(), copy.c_str(), FALSE);
      batch_.push_back({copy, op.members, label, t});
      for (const std::string& s : op.moved)
        if (Exists(tree_ + "\\" + s)) t->Fault(label + ": complete, but the moved " + s + " is still there");
    } else {
      ++t->refused;
      bool archive_kept = op.from_base ? ReadFile(archive) == old : !Exists(archive);
      if (!archive_kept) {
        ++t->losses;
        t->Fault(label + ": failed, and the archive is not as it was\n" + log);
      }
      for (auto& s : sources_)
        if (!Exists(tree_ + "\\" + s.first) || ReadFile(tree_ + "\\" + s.first) != s.second) {
          ++t->losses;
          t->Fault(label + ": failed, and the source " + s.first + " is not as it was");
        }
      // A full disk is named as the write error it is, whichever write it met.
      if (log.find("VUDAV Error: Can't Write To Zip File.") == std::string::npos)
        t->Fault(label + ": failed without naming the write error\n" + log);
    }

    // A new archive that could not take the old one's place stays, named in the log; nothing else.
    const std::string left_as = "new zip file left as: ";
    for (const std::string& folder : {arc_dir, tmp_now_}) {
      for (const std::string& n : FilesIn(folder)) {
        const std::string path = folder + "\\" + n;
        if (folder == arc_dir && n == "A.ZIP") continue;
        if (rc != 1 && log.find(left_as + path) != std::string::npos) {
          ++t->kept;
          std::string copy = results_ + "\\" + std::to_string(batch_.size()) + ".zip";
          CopyFileA(path.c_str(), copy.c_str(), FALSE);
          batch_.push_back({copy, op.members, label + " (kept)", t});
        } else {
          ++t->left;
          t->Fault(label + ": left behind " + path);
        }
        DeleteFileA(path.c_str());
      }
    }
  }

  // One extraction over existing files into out.
  void RunUnzip(const std::string& out, const std::string& label, Tally* t,
                const std::function<void()>& before = nullptr) {
    const std::map<std::string, std::string> old = {{"OLD1.TXT", "the user's own first file"},
                                                    {"OLD2.BIN", std::string(3000, 'o')}};
    EmptyFolder(out);
    for (auto& o : old) WriteFile(out + "\\" + o.first, o.second);
    if (before) before();
    pilot::Step full = pilot::Press("DIVUROD", "Can't write to disk", IDOK);
    pilot::Step prompt = pilot::Press("DIVUROD", "One Or More Errors", IDNO);
    full.repeat = prompt.repeat = true;
    pilot::Pilot p({full, prompt});
    LONG rc = unzip_(nullptr, ("-o|-q|" + extract_zip_ + "|" + out + "\\").c_str(), EngineCallerConstant);
    last_writes_ = seam::Writes();
    seam::Arm(seam::Fault::kNone, 0);
    ++t->runs;
    if (!p.problems().empty()) t->Fault(label + ": " + p.Report());
    rc == 0 ? ++t->complete : ++t->refused;
    for (auto& m : extract_src_) {
      const std::string path = out + "\\" + m.first;
      auto was = old.find(m.first);
      bool whole = Exists(path) && ReadFile(path) == m.second;
      bool as_before = was == old.end() ? !Exists(path) : Exists(path) && ReadFile(path) == was->second;
      if (!whole && !(rc != 0 && as_before)) {
        if (was != old.end()) ++t->losses;
        t->Fault(label + ": result " + std::to_string(rc) + ", " + m.first +
                 (Exists(path) ? " holds " + std::to_string(ReadFile(path).size()) + " bytes" : " is missing"));
      }
    }
    for (const std::string& n : FilesIn(out)) {
      if (extract_src_.count(n)) continue;
      ++t->left;
      t->Fault(label + ": left behind " + n);
    }
    EmptyFolder(out);
  }

  // Every write a clean run makes to the disk, failed in turn in both ways.
  template <typename RunFn>
  void EveryWrite(const std::vector<std::string>& disk, RunFn run) {
    seam::SetDisk(disk);
    seam::Arm(seam::Fault::kNone, 0);
    run("clean run");
    const int writes = last_writes_;
    EXPECT_GT(writes, 0) << "no write reached the disk under test";
    for (seam::Fault f : {seam::Fault::kStaysFull, seam::Fault::kShortOnce})
      for (int n = 1; n <= writes; ++n) {
        seam::Arm(f, n);
        run(std::string(f == seam::Fault::kStaysFull ? "stays full" : "short once") + " at write " +
            std::to_string(n) + " of " + std::to_string(writes));
      }
    seam::SetDisk({});
  }

  Tally* NewTally(const std::string& what) {
    tallies_.emplace_back();
    tallies_.back().what = what;
    return &tallies_.back();
  }

  // The complete archives of every run, tested by the independent readers at once (a complete
  // run whose archive is not sound is a loss: the old archive is gone, and moved files with
  // it); then each operation's figures.
  void CheckAndReport() {
    std::string verdict;
    if (!batch_.empty()) {
      std::string j = "[";
      for (size_t i = 0; i < batch_.size(); ++i) {
        j += (i ? ",\n" : "") + std::string("{\"archive\": ") + Json(testutil::UnixPath(batch_[i].archive)) +
             ", \"members\": [";
        for (size_t k = 0; k < batch_[i].members.size(); ++k)
          j += (k ? ", " : "") + std::string("[") + Json(batch_[i].members[k].name) + ", " +
               Json(testutil::UnixPath(batch_[i].members[k].file)) + "]";
        j += "]}";
      }
      j += "]";
      const std::string list = work_ + "\\complete.json";
      WriteFile(list, j);
      verdict = testutil::RunChecker(TK_WRITE_FAULTS_CHECK, {list}, work_);
      for (const Batch& b : batch_)
        if (verdict.find(testutil::UnixPath(b.archive) + ":") != std::string::npos) {
          ++b.tally->losses;
          b.tally->Fault(b.label + ": complete, but " + testutil::UnixPath(b.archive) + " is not sound");
        }
    }
    for (const Tally& t : tallies_) {
      std::printf("[ FIGURES  ] %-44s runs %3d  complete %3d  refused %3d  losses %d  left behind %d"
                  "  kept as logged %d\n",
                  t.what.c_str(), t.runs, t.complete, t.refused, t.losses, t.left, t.kept);
      EXPECT_EQ(0, t.losses) << t.what;
      EXPECT_EQ(0, t.left) << t.what;
      std::string all;
      for (const std::string& f : t.faults) all += f + "\n";
      EXPECT_TRUE(t.faults.empty()) << t.what << "\n" << all;
    }
    EXPECT_TRUE(verdict.empty()) << verdict.substr(0, 4000);
  }

  struct Batch {
    std::string archive;
    std::vector<Member> members;
    std::string label;
    Tally* tally;
  };

  static HMODULE zip_lib_, unzip_lib_;
  static ZipEntry zip_;
  static UnzipEntry unzip_;
  static bool installed_;
  std::string work_, tree_, expect_, results_, tmp_, tmp_now_, base_, extract_zip_, saved_cwd_;
  char saved_tmp_[MAX_PATH] = {0};
  std::map<std::string, std::string> sources_, extract_src_;
  std::vector<Batch> batch_;
  std::list<Tally> tallies_;
  int last_writes_ = 0;  // writes to the disk of the last run
};
HMODULE WriteFaults::zip_lib_ = nullptr;
HMODULE WriteFaults::unzip_lib_ = nullptr;
ZipEntry WriteFaults::zip_ = nullptr;
UnzipEntry WriteFaults::unzip_ = nullptr;
bool WriteFaults::installed_ = false;

TEST_F(WriteFaults, EveryWriteOfEveryOperation) {
  const std::string arc_dir = Folder(work_ + "\\arc");
  tmp_now_ = tmp_;
  for (bool other_drive : {false, true}) {
    // The temporary folder on a drive of its own: the new archive is copied beside the old one.
    seam::SetOtherDrive(other_drive ? tmp_ : "");
    for (const ZipOp& op : ZipOps()) {
      std::string what = std::string(op.label) + (other_drive ? ", temp on another drive" : "");
      Tally* t = NewTally(what);
      EveryWrite({arc_dir, tmp_}, [&](const std::string& fault) { RunZip(op, arc_dir, what + ", " + fault, t); });
    }
  }
  seam::SetOtherDrive("");

  Tally* t = NewTally("extract over existing files");
  const std::string out = Folder(work_ + "\\out");
  EveryWrite({out}, [&](const std::string& fault) { RunUnzip(out, "extract -o, " + fault, t); });
  CheckAndReport();
}

// The same operations on a real disk that fills: a small tmpfs (mounted by the test's fixture
// when the system lets us) with ever less room left on it.
TEST_F(WriteFaults, SmallDisk) {
  const std::string small = TK_WRITE_FAULTS_DRIVE;
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA((small + "\\").c_str(), nullptr, &total, nullptr) || total.QuadPart > 8 * 1024 * 1024)
    GTEST_SKIP() << "no small drive at " << small << " (mounting a tmpfs failed)";
  const std::string arc_dir = Folder(small + "\\arc"), small_tmp = Folder(small + "\\tmp");
  const std::string ballast = small + "\\ballast";
  // Leaves room bytes free on the small disk (the tmpfs counts whole pages).
  auto fill = [&](uint64_t room) {
    return [&, room] {
      DeleteFileA(ballast.c_str());
      uint64_t free = FreeBytes(small);
      if (free > room) WriteFile(ballast, std::string(size_t(free - room), 'x'));
    };
  };
  const uint64_t rooms[] = {0, 4096, 8192, 12288, 16384, 24576, 32768, 49152, 65536, 98304, 131072, 196608,
                            262144, 393216, 524288};
  for (bool temp_on_small : {true, false}) {
    tmp_now_ = temp_on_small ? small_tmp : tmp_;
    SetEnvironmentVariableA("TMP", tmp_now_.c_str());
    for (const ZipOp& op : ZipOps()) {
      std::string what = std::string(op.label) + (temp_on_small ? ", small disk" : ", small disk, temp elsewhere");
      Tally* t = NewTally(what);
      for (uint64_t room : rooms) {
        int complete = t->complete;
        RunZip(op, arc_dir, what + ", " + std::to_string(room / 1024) + " KB free", t, fill(room));
        DeleteFileA(ballast.c_str());
        if (t->complete > complete) break;  // more room changes nothing
      }
      EXPECT_GT(t->complete, 0) << what << ": never complete, even with room";
    }
  }
  SetEnvironmentVariableA("TMP", tmp_.c_str());

  Tally* t = NewTally("extract over existing files, small disk");
  const std::string out = Folder(small + "\\out");
  for (uint64_t room : rooms) {
    int complete = t->complete;
    RunUnzip(out, "extract -o, " + std::to_string(room / 1024) + " KB free", t, fill(room));
    DeleteFileA(ballast.c_str());
    if (t->complete > complete) break;
  }
  EXPECT_GT(t->complete, 0) << "extraction never complete, even with room";
  RemoveDirectoryA(out.c_str());
  RemoveDirectoryA(arc_dir.c_str());
  RemoveDirectoryA(small_tmp.c_str());
  CheckAndReport();
}

}  // namespace
