// test_tveng_operations.cpp -- every mode class through tar_operation on small trees: create
// then list, add with both answers (yes updates the archive), copy and move, a command
// per file (recorded, nothing started), @@ENV and @list arguments, and extraction of a selected
// catalogue folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tarui.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/operations/tar_options.h"
#include "installer/engine/operations/tar_passes.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/top/tar_tree.h"
#include "installer/engine/top/tar_update.h"
#include "scripted_host.h"
#include "test_files.h"
#include "test_paths.h"
#include "tveng_paths.h"

namespace {

using test_files::CountEntries;
using test_files::Join;
using test_files::kSep;
using test_files::Read;
using test_files::Write;

// The members an archive lists, separators as "/", sorted.
std::vector<std::string> Members(const std::string& archive) {
  std::vector<std::string> names;
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* a = taropen(archive.c_str(), 0, kAccessRead, list, 1);
  if (a) {
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    while (tar_getfileinfo(a, &r)) {
      std::string n = r.name;
      std::replace(n.begin(), n.end(), '\\', '/');
      names.push_back(n);
      tar_skipfile(a, &r);
    }
    tar_close(a);
  }
  list->Release();
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the output holds line, separators compared as "/".
bool Printed(std::string output, std::string line) {
  std::replace(output.begin(), output.end(), '\\', '/');
  std::replace(line.begin(), line.end(), '\\', '/');
  return output.find(line) != std::string::npos;
}

class TvengOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::string temp = std::string("TEMP=") + TK_SCRATCH_DIR;
    putenv(const_cast<char*>(temp.c_str()));
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
  }
  void TearDown() override {
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  // "<base>/src" holding A.TXT and SUB/B.TXT.
  std::string Tree(const std::string& base) {
    std::string src = Join(base, "src");
    tvplat::MakeDir(src.c_str());
    tvplat::MakeDir(Join(src, "SUB").c_str());
    Write(Join(src, "A.TXT"), "first file\r\n");
    Write(Join(Join(src, "SUB"), "B.TXT"), std::string(3000, 'b'));
    return src;
  }
  // A scratch folder (returned) holding src/NEW.TXT and a copy of an archive fixture named as,
  // whose bytes old receives.
  std::string UpdateScratch(const std::string& name, const std::string& fixture, const std::string& as,
                            std::string* old) {
    std::string base = test_files::FreshScratch(name);
    tvplat::MakeDir(Join(base, "src").c_str());
    Write(Join(Join(base, "src"), "NEW.TXT"), "added\r\n");
    *old = Read(std::string(TVENG_ARCHIVES) + kSep + fixture);
    Write(Join(base, as), *old);
    return base;
  }
  int Run(const std::string& archive, std::vector<std::string> args, uint32_t mode, void* extra = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    c_->error_code = 0;
    c_->member_failures = 0;
    tar_operation(archive.c_str(), argv.data(), mode, extra);
    return tar_operation_result();
  }
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
};

TEST_F(TvengOperations, CreateThenList) {
  std::string base = test_files::FreshScratch("tveng_op_create");
  std::string src = Tree(base);
  std::string archive = Join(base, "NEW.ZIP");
  c_->flags |= kCtxMode2000;  // names below the walked folder
  ASSERT_EQ(0, Run(archive, {src}, kOpCreate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ((std::vector<std::string>{"A.TXT", "SUB/B.TXT"}), Members(archive));
#ifndef _WIN32
  std::string py = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                   "sys.exit(z.testzip() is not None or sorted(z.namelist())!=['A.TXT','SUB/B.TXT'])\" '" +
                   archive + "'";
  EXPECT_EQ(0, system(py.c_str())) << "zipfile reads what the operation wrote";
  EXPECT_EQ(0, system(("7z t -bso0 -bsp0 '" + archive + "'").c_str()));
#endif
  // An archive that cannot be made is reported and fails the run (one volume: no disk question).
  c_->volume_mode = 0;
  EXPECT_EQ(int(kTarOpenFailed), Run(Join(Join(base, "no_such_folder"), "X.ZIP"), {src}, kOpCreate | kOpAccessWrite));
}

// Adding to an archive that exists asks first: no makes a new archive, yes updates the archive
// through the update pipeline.
TEST_F(TvengOperations, AddAsksYesUpdatesAndNoMakesANewArchive) {
  std::string base = test_files::FreshScratch("tveng_op_add");
  std::string src = Tree(base);
  std::string archive = Join(base, "OLD.ZIP");
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {Join(src, "A.TXT")}, kOpAdd | kOpAccessWrite)) << "no archive yet: no question";
  EXPECT_TRUE(host_.asked.empty());
  host_.asked.clear();
  std::string before = Read(archive);

  host_.answers = {"y"};
  EXPECT_EQ(0, Run(archive, {Join(Join(src, "SUB"), "B.TXT")}, kOpAdd | kOpAccessWrite)) << host_.output;
  ASSERT_LE(1u, host_.asked.size());
  EXPECT_EQ(archive + " exists, add selected files to existing archive ? [Y/N]", host_.asked[0].text);
  EXPECT_EQ(kAskYesNo, host_.asked[0].flags);
  EXPECT_EQ((std::vector<std::string>{"A.TXT", "B.TXT"}), Members(archive)) << "yes: the archive is updated";
  EXPECT_NE(before, Read(archive));

  host_.answers = {"n"};
  EXPECT_EQ(0, Run(archive, {Join(Join(src, "SUB"), "B.TXT")}, kOpAdd | kOpAccessWrite)) << host_.output;
  EXPECT_EQ(std::vector<std::string>{"B.TXT"}, Members(archive)) << "no: a new archive";
}

TEST_F(TvengOperations, CopyKeepsTheSourceAndMoveTakesIt) {
  std::string base = test_files::FreshScratch("tveng_op_move");
  std::string src = Tree(base);
  std::string copy_to = Join(base, "copied");
  tvplat::MakeDir(copy_to.c_str());
  uint32_t copy_word = 6;
  ASSERT_EQ(0, Run(copy_to, {src}, kOpCopyMove, &copy_word)) << host_.output;
  EXPECT_EQ("first file\r\n", Read(Join(copy_to, "A.TXT")));
  EXPECT_EQ(std::string(3000, 'b'), Read(Join(Join(copy_to, "SUB"), "B.TXT")));
  EXPECT_TRUE(tar_fileexist(Join(src, "A.TXT").c_str())) << "a copy leaves the source";

  std::string move_to = Join(base, "moved");
  tvplat::MakeDir(move_to.c_str());
  ASSERT_EQ(0, Run(move_to, {src}, kOpCopyMove)) << host_.output;
  EXPECT_EQ("first file\r\n", Read(Join(move_to, "A.TXT")));
  EXPECT_EQ(std::string(3000, 'b'), Read(Join(Join(move_to, "SUB"), "B.TXT")));
  EXPECT_FALSE(tar_fileexist(Join(src, "A.TXT").c_str()));
  EXPECT_FALSE(is_directory(Join(src, "SUB").c_str())) << "emptied folders go with their files";

  // One folder to a name that does not exist yet: the folder itself is renamed.
  std::string again = Join(base, "renamed");
  ASSERT_EQ(0, Run(again, {move_to}, kOpCopyMove)) << host_.output;
  EXPECT_EQ("first file\r\n", Read(Join(again, "A.TXT")));
  EXPECT_FALSE(is_directory(move_to.c_str()));
}

// The command for each file is expanded and recorded ("[cmd]" when verbose); the program's one
// internal command takes every command, so nothing is started.
TEST_F(TvengOperations, CommandPerFileWithEnvironmentAndListArguments) {
  std::string base = test_files::FreshScratch("tveng_op_exec");
  std::string src = Tree(base);
  c_->verbose = 1;
  char with_codes[] = "echo $n";
  ASSERT_EQ(0, Run("", {Join(src, "*.TXT")}, kOpExec, with_codes)) << host_.output;
  EXPECT_TRUE(Printed(host_.output, "[cmd] echo A.TXT\n")) << host_.output;
  EXPECT_EQ(std::string::npos, host_.output.find("B.TXT")) << "the pattern is not a walk of SUB";

  host_.output.clear();
  char plain[] = "type";
  static std::string env = "TVENG_OP_DIRS=" + src + ";" + Join(src, "SUB");
  putenv(const_cast<char*>(env.c_str()));
  ASSERT_EQ(0, Run("", {"@@tveng_op_dirs"}, kOpExec, plain)) << host_.output;
  EXPECT_TRUE(Printed(host_.output, "[cmd] type \"" + Join(src, "A.TXT") + "\"")) << host_.output;
  EXPECT_TRUE(Printed(host_.output, "[cmd] type \"" + Join(Join(src, "SUB"), "B.TXT") + "\""));

  host_.output.clear();
  std::string list = Join(base, "LIST.LST");
  Write(list, Join(src, "A.TXT") + "\n\n" + Join(Join(src, "SUB"), "B.TXT") + "\r\n");
  ASSERT_EQ(0, Run("", {"@" + list}, kOpExec, plain)) << host_.output;
  EXPECT_TRUE(Printed(host_.output, "[cmd] type \"" + Join(src, "A.TXT") + "\"")) << host_.output;
  EXPECT_TRUE(Printed(host_.output, "[cmd] type \"" + Join(Join(src, "SUB"), "B.TXT") + "\""));
  EXPECT_NE(0, Run("", {"@" + Join(base, "NO.LST")}, kOpExec, plain)) << "a list that cannot be read fails";
}

// The catalogue node as the archive argument: only its selected folder is extracted.
TEST_F(TvengOperations, TreeExtractionOfASelectedFolder) {
  std::string base = test_files::FreshScratch("tveng_op_tree");
  std::string archive = std::string(TVENG_ARCHIVES) + (TVENG_ARCHIVES[0] == '/' ? "/" : "\\") + "tree.zip";
  ROOT_TREE_DIR_OBJ* root = tar_read_catalogue(archive.c_str(), 1);
  ASSERT_NE(nullptr, root);
  root->set_selection_mode(true);
  root->find_path("YEAR", false)->select(true);
  char folder[256];
  snprintf(folder, sizeof folder, "%s", base.c_str());
  char* arguments[] = {folder, nullptr};
  c_->error_code = 0;
  c_->member_failures = 0;
  tar_operation(reinterpret_cast<const char*>(static_cast<TREE_DIR_OBJ*>(root)), arguments,
                kOpExtract | kOpSelect | kOpTree, nullptr);
  EXPECT_EQ(0, tar_operation_result()) << host_.output;
  EXPECT_EQ(50u, Read(Join(Join(base, "YEAR"), "P.TXT")).size());
  EXPECT_EQ(70u, Read(Join(Join(Join(base, "YEAR"), "DEEP"), "R.TXT")).size());
  EXPECT_FALSE(tar_fileexist(Join(base, "ROOT.TXT").c_str())) << "not selected";
  root->Release();
}

int FailingPass(void*, TARFILE*, TAR_FILE_STREAM*, TarOperationRecord*) { throw std::runtime_error("Disk on fire"); }

// An error inside a traversal is offered recovery with the system's text; the ZIP class finds
// no next member on its own, so the run ends with error 11 and closes the archive.
TEST_F(TvengOperations, TraversalErrorIsOfferedRecovery) {
  std::string archive = std::string(TVENG_ARCHIVES) + (TVENG_ARCHIVES[0] == '/' ? "/" : "\\") + "plain.zip";
  char folder[] = ".";
  char* arguments[] = {folder, nullptr};
  host_.answers = {"y"};
  c_->volume_mode = 0;
  c_->error_code = 0;
  tar_run_operation(archive.c_str(), arguments, FailingPass, kOpExtract | kOpSelect, nullptr);
  ASSERT_LE(1u, host_.asked.size());
  EXPECT_EQ("Disk on fire, try to proceed ? [y/N]", host_.asked[0].text);
  EXPECT_EQ(uint32_t(kTarSystemError), c_->error_code);
  EXPECT_EQ(nullptr, c_->cur_archive) << "the archive is closed";
}

// The option parser over a table: reordering, letters with and without arguments, long
// options, the ends of the options and the two errors.
TEST(TvengOptions, ParsesAndReorders) {
  struct Step {
    int code;
    const char* argument;
  };
  struct Case {
    std::vector<std::string> argv;
    const char* spec;
    std::vector<Step> steps;  // ends with -1
    std::vector<std::string> order;  // argv after the run; empty: unchanged
  } cases[] = {
      {{"prog", "file", "-a"}, "a", {{'a', nullptr}, {-1, nullptr}}, {"prog", "-a", "file"}},
      {{"prog", "-ab", "-o", "out", "x"}, "abo:", {{'a', nullptr}, {'b', nullptr}, {'o', "out"}, {-1, nullptr}}, {}},
      {{"prog", "-ovalue", "/a"}, "ao:", {{'o', "value"}, {'a', nullptr}, {-1, nullptr}}, {}},
      {{"prog", "x", "-z"}, "a", {{'?', nullptr}, {-1, nullptr}}, {"prog", "-z", "x"}},
      {{"prog", "-o"}, "o:", {{'?', nullptr}, {-1, nullptr}}, {}},
      {{"prog", "--", "-a"}, "a", {{-1, nullptr}}, {}},
      {{"prog", "-"}, "a", {{-1, nullptr}}, {}},
      {{"prog", "-level:3", "-verbose", "-level", "4", "rest"}, "\"10|level:\"\"v|verbose\"",
       {{10, "3"}, {'v', nullptr}, {10, "4"}, {-1, nullptr}}, {}},
  };
  for (Case& k : cases) {
    std::vector<char*> argv;
    for (std::string& a : k.argv) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    tgetopt_reset();
    tar_options.print_errors = 0;
    std::string where = k.argv[1] + " ... / " + k.spec;
    for (const Step& step : k.steps) {
      errno = 0;
      int code = tgetopt(int(k.argv.size()), argv.data(), k.spec);
      EXPECT_EQ(step.code, code) << where;
      if (step.argument) EXPECT_STREQ(step.argument, tar_options.argument ? tar_options.argument : "") << where;
      if (code == '?') EXPECT_EQ(22, errno) << where;
    }
    if (!k.order.empty())
      for (size_t i = 0; i < k.order.size(); ++i) EXPECT_EQ(k.order[i], argv[i]) << where;
  }
  tgetopt_reset();
}

TEST(TvengOptions, TimeColumnAndTotals) {
  FILE* f = tmpfile();
  ASSERT_NE(nullptr, f);
  TARTIME afternoon{1996, 4, 17, 14, 30, 5}, morning{2003, 0, 2, 9, 5, 0};
  tartime_print(&afternoon, f);
  tartime_print(&morning, f);
  rewind(f);
  char text[64] = "";
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  EXPECT_EQ(std::string("05-17-96    2:30:05p\t01-02-103    9:05:00a\t"), std::string(text, n));

  TAR_CONTEXT* c = tarObject();
  TestConsole::Install();
  ScriptedHost host;
  tar_RegisterTARUI(&host);
  auto found = [](uint32_t attributes, uint32_t size, int phase) {
    FindRecord r{};
    r.attributes = attributes;
    r.size = size;
    r.phase = phase;
    return r;
  };
  TAR_TOTALS one;
  FindRecord hidden = found(0x02, 10, 0);
  one.add(&hidden);
  one.print();
  EXPECT_EQ("\n           10 bytes in 1 hidden file\n", host.output);

  host.output.clear();
  TAR_TOTALS many;
  for (FindRecord r : {found(0x20, 1500, 0), found(0x21, 500, 0), found(0x10, 0, 0), found(0x10, 0, 1),
                       found(0x04, 7, 0), found(0x08, 99, 0)})
    many.add(&r);
  many.separate();
  many.print();
  EXPECT_EQ("\n            7 bytes in 1 system file\n"
            "        2,000 bytes in 2 user files in 1 directory\n"
            "         (500 bytes in 1 file marked read-only)\n",
            host.output);

  // Past 4 GB the byte counts keep every digit.
  host.output.clear();
  TAR_TOTALS big;
  for (FindRecord r : {found(0x20, 4000000000u, 0), found(0x21, 4000000000u, 0), found(0x20, 100, 0)}) big.add(&r);
  big.print();
  EXPECT_EQ("\n8,000,000,100 bytes in 3 user files\n"
            "(4,000,000,000 bytes in 1 file marked read-only)\n",
            host.output);
  c->host_ui = nullptr;
  tarFini(c);
}

std::string Archive(const std::string& name) { return std::string(TVENG_ARCHIVES) + kSep + name; }

// The central directory record of member name in an archive's bytes, or npos.
size_t CentralRecord(const std::string& bytes, const std::string& name) {
  for (size_t at = bytes.find(std::string("PK\x01\x02", 4)); at != std::string::npos;
       at = bytes.find(std::string("PK\x01\x02", 4), at + 4)) {
    if (bytes.compare(at + 46, name.size(), name) == 0) return at;
  }
  return std::string::npos;
}

const std::string kDeflated = [] {
  std::string t;
  for (int i = 0; i < 400; ++i) t += "The product's read-me, deflated.\r\n";
  return t;
}();

// An update replaces one member and adds one; every other member is copied as it was stored
// (compressed, shrunk or imploded), and the archive reads back in the engine, zipfile and 7z.
TEST_F(TvengOperations, UpdateReplacesOneAddsOneAndCopiesTheRest) {
  std::string base = test_files::FreshScratch("tveng_op_update");
  std::string src = Join(base, "src"), out = Join(base, "out");
  tvplat::MakeDir(src.c_str());
  tvplat::MakeDir(out.c_str());
  std::string archive = Join(base, "OLD.ZIP");
  std::string old = Read(Archive("methods.zip"));
  Write(archive, old);
  Write(Join(src, "STORED.TXT"), "replaced\r\n");
  Write(Join(src, "NEW.TXT"), "added\r\n");
  std::vector<std::string> before = Members(archive);
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {Join(src, "STORED.TXT"), Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite))
      << host_.output;
  std::vector<std::string> after = before;
  after.push_back("NEW.TXT");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, Members(archive));
  std::string now = Read(archive);
  for (const std::string& name : before) {
    if (name == "STORED.TXT") continue;
    size_t a = CentralRecord(old, name), b = CentralRecord(now, name);
    ASSERT_NE(std::string::npos, a) << name;
    ASSERT_NE(std::string::npos, b) << name;
    // Method, CRC and both sizes, then the stored bytes themselves.
    EXPECT_EQ(old.substr(a + 10, 2), now.substr(b + 10, 2)) << name;
    EXPECT_EQ(old.substr(a + 16, 12), now.substr(b + 16, 12)) << name;
    uint32_t size = uint8_t(old[a + 20]) | uint8_t(old[a + 21]) << 8 | uint8_t(old[a + 22]) << 16;
    auto data = [&](const std::string& bytes, size_t central) {
      size_t local = uint8_t(bytes[central + 42]) | uint8_t(bytes[central + 43]) << 8 | uint8_t(bytes[central + 44]) << 16;
      size_t skip = 30 + (uint8_t(bytes[local + 26]) | uint8_t(bytes[local + 27]) << 8) +
                    (uint8_t(bytes[local + 28]) | uint8_t(bytes[local + 29]) << 8);
      return bytes.substr(local + skip, size);
    };
    EXPECT_TRUE(data(old, a) == data(now, b)) << name << ": stored bytes changed";
  }
  EXPECT_EQ(3u, CountEntries(base)) << "nothing beside the archive and the two folders";
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  EXPECT_EQ("replaced\r\n", Read(Join(out, "STORED.TXT")));
  EXPECT_EQ("added\r\n", Read(Join(out, "NEW.TXT")));
  EXPECT_TRUE(kDeflated == Read(Join(out, "DEFL.TXT")));
#ifndef _WIN32
  std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                      "assert z.read('NEW.TXT')==b'added\\r\\n'; assert z.read('STORED.TXT')==b'replaced\\r\\n'; "
                      "assert z.read('DEFL.TXT').startswith(b'The product')\" '" +
                      archive + "'";
  EXPECT_EQ(0, system(check.c_str())) << "zipfile refused the archive";
  std::string list = "7z l -bso0 -bsp0 '" + archive + "'";
  EXPECT_EQ(0, system(list.c_str())) << "7-Zip refused the archive";
  std::string test = "7z t -bso0 -bsp0 -i!NEW.TXT -i!STORED.TXT -i!DEFL.TXT '" + archive + "'";
  EXPECT_EQ(0, system(test.c_str())) << "7-Zip found a member damaged";
#endif

  // Taking members out by name; the archive named by the context alone.
  snprintf(c_->archive_name, sizeof c_->archive_name, "%s", archive.c_str());
  std::string arg = Join(src, "NEW.TXT");
  char* remove_args[] = {&arg[0], nullptr};
  c_->error_code = 0;
  tar_operation(nullptr, remove_args, kOpUpdate | kOpAccessWrite, reinterpret_cast<void*>(uintptr_t(11)));
  ASSERT_EQ(0, tar_operation_result()) << host_.output;
  EXPECT_EQ(archive, c_->archive_name);
  std::vector<std::string> removed = Members(archive);
  EXPECT_EQ(before.size(), removed.size());
  EXPECT_EQ(removed.end(), std::find(removed.begin(), removed.end(), "NEW.TXT"));
}

// An update that fails while writing (a member whose stored size runs past the old archive's
// end) leaves the old archive byte-identical and nothing beside it.
TEST_F(TvengOperations, UpdateThatFailsPartWayKeepsTheOldArchive) {
  std::string base = test_files::FreshScratch("tveng_op_update_fail");
  std::string src = Join(base, "src");
  tvplat::MakeDir(src.c_str());
  std::string archive = Join(base, "OLD.ZIP");
  std::string old = Read(Archive("methods.zip"));
  size_t at = CentralRecord(old, "DEFL.TXT");
  ASSERT_NE(std::string::npos, at);
  // Stored size 15 MB, in the directory and in the local header.
  size_t local = uint8_t(old[at + 42]) | uint8_t(old[at + 43]) << 8 | uint8_t(old[at + 44]) << 16;
  old.replace(at + 20, 4, std::string("\x00\x00\xF0\x00", 4));
  old.replace(local + 18, 4, std::string("\x00\x00\xF0\x00", 4));
  Write(archive, old);
  Write(Join(src, "NEW.TXT"), "added\r\n");
  c_->flags |= kCtxMode2000;
  EXPECT_NE(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ(uint32_t(kTarUnexpectedEnd), c_->error_code) << "the copy ran into the old archive's end";
  EXPECT_TRUE(old == Read(archive)) << "the old archive is untouched";
  EXPECT_EQ(2u, CountEntries(base)) << "no new archive left beside it";
}

// An encrypted archive updated: its members are copied encrypted as they were, and read back
// with the archive's password.
TEST_F(TvengOperations, UpdateCopiesEncryptedMembersWithTheirPassword) {
  std::string base = test_files::FreshScratch("tveng_op_update_secret");
  std::string src = Join(base, "src"), out = Join(base, "out");
  tvplat::MakeDir(src.c_str());
  tvplat::MakeDir(out.c_str());
  std::string archive = Join(base, "SECRET.ZIP");
  Write(archive, Read(Archive("methods_encrypted.zip")));
  Write(Join(src, "NEW.TXT"), "added\r\n");
  int asked = 0;
  host_.on_query = [&](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    ++asked;
    strcpy(reinterpret_cast<char*>(a1), "vantor");
    return 1;
  };
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ(1, asked) << "asked once, for the old archive";
  EXPECT_EQ(0, c_->flags & kCtxPassword) << "the old archive's password does not outlive the update";
  EXPECT_STREQ("", c_->password);
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  EXPECT_TRUE(kDeflated == Read(Join(out, "DEFL.TXT")));
  EXPECT_TRUE(kDeflated.substr(0, 999) == Read(Join(out, "STREAMED.TXT")));
  EXPECT_EQ("added\r\n", Read(Join(out, "NEW.TXT")));
#ifndef _WIN32
  std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); z.setpassword(b'vantor'); "
                      "assert z.read('DEFL.TXT').startswith(b'The product'); assert len(z.read('STREAMED.TXT'))==999\" '" +
                      archive + "'";
  EXPECT_EQ(0, system(check.c_str())) << "zipfile could not read the copied members";
  std::string test = "7z t -bso0 -bsp0 -pvantor -i!DEFL.TXT -i!STREAMED.TXT -i!NEW.TXT '" + archive + "'";
  EXPECT_EQ(0, system(test.c_str())) << "7-Zip could not read the copied members";
#endif
}

// A password given for the update: the members copied out of a plain archive are encrypted
// with it on the way, and read back only with it.
TEST_F(TvengOperations, UpdateWithAPasswordEncryptsTheCopiedMembers) {
  std::string base = test_files::FreshScratch("tveng_op_update_encrypt");
  std::string src = Join(base, "src"), out = Join(base, "out");
  tvplat::MakeDir(src.c_str());
  tvplat::MakeDir(out.c_str());
  std::string archive = Join(base, "PLAIN.ZIP");
  Write(archive, Read(Archive("methods.zip")));
  Write(Join(src, "NEW.TXT"), "added\r\n");
  c_->flags |= kCtxMode2000 | kCtxPassword;
  snprintf(c_->password, sizeof c_->password, "%s", "newpw");
  ASSERT_EQ(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ(kCtxPassword, c_->flags & kCtxPassword) << "the caller's password stays the caller's";
  EXPECT_STREQ("newpw", c_->password);
  std::string now = Read(archive);
  size_t at = CentralRecord(now, "DEFL.TXT");
  ASSERT_NE(std::string::npos, at);
  EXPECT_EQ(1, now[at + 8] & 1) << "the copy is encrypted";
  ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
  EXPECT_TRUE(kDeflated == Read(Join(out, "DEFL.TXT")));
#ifndef _WIN32
  std::string test = "7z t -bso0 -bsp0 -pnewpw -i!DEFL.TXT -i!STORED.TXT '" + archive + "'";
  EXPECT_EQ(0, system(test.c_str())) << "7-Zip could not read the encrypted copies";
#endif
}

// The stored bytes of a member, found through its directory record.
std::string StoredBytes(const std::string& bytes, const std::string& name) {
  size_t central = CentralRecord(bytes, name);
  if (central == std::string::npos) return "<missing>";
  auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  size_t local = u32(central + 42);
  return bytes.substr(local + 30 + u16(local + 26) + u16(local + 28), u32(central + 20));
}

// An update that cannot read every member the directory lists (one needs the password and the
// host declines it, a name is longer than the engine reads, a directory record is damaged)
// fails, and leaves the old archive byte-identical with nothing beside it.
TEST_F(TvengOperations, UpdateThatCannotReadEveryMemberKeepsTheOldArchive) {
  for (const char* name : {"mixed_secret.zip", "long_name.zip", "bad_central.zip"}) {
    SCOPED_TRACE(name);
    std::string old, base = UpdateScratch(std::string("tveng_op_unread_") + name, name, "OLD.ZIP", &old);
    std::string archive = Join(base, "OLD.ZIP"), src = Join(base, "src");
    host_.on_query = [](uint32_t code, uintptr_t, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
      return code == kQueryPassword ? uintptr_t(-1) : 0;  // no password
    };
    host_.output.clear();
    c_->flags |= kCtxMode2000;
    EXPECT_NE(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
    EXPECT_TRUE(old == Read(archive)) << "the old archive is untouched";
    EXPECT_EQ(2u, CountEntries(base)) << "no new archive left beside it";
    EXPECT_NE(std::string::npos, host_.output.find("could be read")) << host_.output;
  }
}

// A member keeps its own form: with the old archive's password learnt for the copy, its plain
// members stay plain and its encrypted one stays encrypted, each copied byte for byte.
TEST_F(TvengOperations, UpdateKeepsEachMemberPlainOrEncrypted) {
  std::string old, base = UpdateScratch("tveng_op_update_mixed", "mixed_secret.zip", "MIXED.ZIP", &old);
  std::string archive = Join(base, "MIXED.ZIP"), src = Join(base, "src");
  host_.on_query = [](uint32_t code, uintptr_t a1, uintptr_t, uintptr_t, uintptr_t) -> uintptr_t {
    if (code != kQueryPassword) return 0;
    strcpy(reinterpret_cast<char*>(a1), "vantor");
    return 1;
  };
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  std::string now = Read(archive);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
    size_t a = CentralRecord(old, name), b = CentralRecord(now, name);
    ASSERT_NE(std::string::npos, b) << name;
    EXPECT_EQ(old[a + 8] & 1, now[b + 8] & 1) << name << ": its encryption changed";
    EXPECT_TRUE(StoredBytes(old, name) == StoredBytes(now, name)) << name << ": its stored bytes changed";
  }
#ifndef _WIN32
  std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); z.setpassword(b'vantor'); "
                      "assert z.testzip() is None and len(z.namelist())==4\" '" + archive + "'";
  EXPECT_EQ(0, system(check.c_str())) << "zipfile could not read the updated archive";
  EXPECT_EQ(0, system(("7z t -bso0 -bsp0 -pvantor '" + archive + "'").c_str()));
#endif
}

// An archive that follows a program (a self-installer, a self-extractor) is updated with the
// program still in front of it, byte for byte; the new archive's offsets count from the file's
// start, so the engine and the independent readers all find its members.
TEST_F(TvengOperations, UpdateKeepsTheProgramInFrontOfTheArchive) {
  const std::string plain = Read(Archive("plain.zip"));
  for (const char* name : {"sfx_word.exe", "sfx_noword.exe", "sfx_adjusted.exe"}) {
    SCOPED_TRACE(name);
    std::string old, base = UpdateScratch(std::string("tveng_op_update_") + name, name, "SETUP.EXE", &old);
    std::string archive = Join(base, "SETUP.EXE"), src = Join(base, "src"), out = Join(base, "out");
    tvplat::MakeDir(out.c_str());
    size_t program = Read(Archive("sfx_noword.exe")).size() - plain.size();
    c_->flags |= kCtxMode2000;
    ASSERT_EQ(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
    std::string now = Read(archive);
    EXPECT_TRUE(old.substr(0, program) == now.substr(0, program)) << "the program is not the same";
    EXPECT_EQ(std::string("PK\x03\x04", 4), now.substr(program, 4)) << "the archive follows the program";
    EXPECT_EQ((std::vector<std::string>{"DIR/DATA.BIN", "Docs/Manual.txt", "EMPTY.DAT", "NEW.TXT", "README.TXT"}),
              Members(archive));
    ASSERT_EQ(0, tar_extract_all(archive.c_str(), out.c_str())) << host_.output;
    EXPECT_EQ("added\r\n", Read(Join(out, "NEW.TXT")));
#ifndef _WIN32
    EXPECT_EQ(0, test_files::IndependentCheck(archive, 5));
#endif
  }
}

// The archive's comment, from behind its end record, as an updated archive must keep it.
std::string EndComment(const std::string& bytes) {
  size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > bytes.size()) return "<no end record>";
  size_t length = uint8_t(bytes[end + 20]) | uint8_t(bytes[end + 21]) << 8;
  return bytes.substr(end + 22, length);
}

// An update keeps the old archive's comment, plain and behind a program; the engine reads the
// new archive back and zipfile finds the same comment.
TEST_F(TvengOperations, UpdateKeepsTheArchiveComment) {
  const std::string comment = "Vantor setup \x81 1.0\r\nThe archive's own comment.";
  for (const char* name : {"commented.zip", "sfx_commented.exe"}) {
    SCOPED_TRACE(name);
    std::string old, base = UpdateScratch(std::string("tveng_op_comment_") + name, name, name, &old);
    std::string archive = Join(base, name);
    ASSERT_EQ(comment, EndComment(old));
    c_->flags |= kCtxMode2000;
    ASSERT_EQ(0, Run(archive, {Join(Join(base, "src"), "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
    EXPECT_EQ(comment, EndComment(Read(archive)));
    EXPECT_EQ((std::vector<std::string>{"DIR/DATA.BIN", "NEW.TXT", "README.TXT"}), Members(archive));
#ifndef _WIN32
    std::string check = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                        "sys.exit(z.comment!=zipfile.ZipFile(sys.argv[2]).comment or z.testzip() is not None)\" '" +
                        archive + "' '" + Archive(name) + "'";
    EXPECT_EQ(0, system(check.c_str())) << "zipfile found another comment";
    EXPECT_EQ(0, test_files::IndependentCheck(archive, 3));
#endif
  }
}

// Members of archives made elsewhere survive an update: two names that differ in letter case
// alone, a folder entry, folders named in two cases. A file named as one of them exactly
// replaces that one; a file that names both only letter case aside is refused, and the old
// archive stays as it was.
TEST_F(TvengOperations, UpdateKeepsNamesThatDifferInCaseAndFolderEntries) {
  std::string base = test_files::FreshScratch("tveng_op_update_cased");
  std::string archive = Join(base, "CASED.ZIP");
  Write(archive, Read(Archive("cased.zip")));
  std::string src = Join(base, "src");
  tvplat::MakeDir(src.c_str());
  Write(Join(src, "NEW.TXT"), "added\r\n");
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  const std::vector<std::string> kept = {"Docs/One.txt", "NEW.TXT", "Readme.txt", "docs/two.txt", "empty/",
                                         "readme.txt"};
  EXPECT_EQ(kept, Members(archive));
#ifndef _WIN32
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 6));
#endif

  std::string exact = Join(base, "exact");
  tvplat::MakeDir(exact.c_str());
  Write(Join(exact, "readme.txt"), "the new readme\r\n");
  ASSERT_EQ(0, Run(archive, {Join(exact, "readme.txt")}, kOpUpdate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ(kept, Members(archive));
  std::string now = Read(archive);
  EXPECT_EQ("the first readme\r\n", StoredBytes(now, "Readme.txt"));
  EXPECT_EQ("the new readme\r\n", StoredBytes(now, "readme.txt"));

  std::string neither = Join(base, "neither");
  tvplat::MakeDir(neither.c_str());
  Write(Join(neither, "README.TXT"), "which one?\r\n");
  host_.output.clear();
  EXPECT_NE(0, Run(archive, {Join(neither, "README.TXT")}, kOpUpdate | kOpAccessWrite));
  EXPECT_TRUE(now == Read(archive)) << "the old archive is untouched";
  EXPECT_NE(std::string::npos, host_.output.find("differ in letter case alone")) << host_.output;
  EXPECT_EQ(4u, CountEntries(base));
}

// The archive's own folder as what the update or a create adds: the archive itself, the new
// archive and the files it is written in are passed over.
TEST_F(TvengOperations, ArchiveInTheFolderItAddsIsPassedOver) {
  std::string base = test_files::FreshScratch("tveng_op_own_folder");
  std::string src = Join(base, "src");
  tvplat::MakeDir(src.c_str());
  Write(Join(src, "A.TXT"), "first file\r\n");
  std::string archive = Join(src, "OLD.ZIP");
  Write(archive, Read(Archive("plain.zip")));
  Write(Join(src, "B.TXT"), "second file\r\n");
  c_->flags |= kCtxMode2000;
  ASSERT_EQ(0, Run(archive, {src}, kOpUpdate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ((std::vector<std::string>{"A.TXT", "B.TXT", "DIR/DATA.BIN", "Docs/Manual.txt", "EMPTY.DAT", "README.TXT"}),
            Members(archive));
  EXPECT_EQ(3u, CountEntries(src)) << "nothing left beside the archive";

  std::string made = Join(src, "NEW.ZIP");
  c_->volume_mode = 0;
  ASSERT_EQ(0, Run(made, {src}, kOpCreate | kOpAccessWrite)) << host_.output;
  EXPECT_EQ((std::vector<std::string>{"A.TXT", "B.TXT", "OLD.ZIP"}), Members(made));
  EXPECT_EQ(4u, CountEntries(src));
#ifndef _WIN32
  EXPECT_EQ(0, test_files::IndependentCheck(archive, 6));
  EXPECT_EQ(0, test_files::IndependentCheck(made, 3));
#endif
}

// A file the size of which no member can record (4 GB or more; sparse, so it takes no room)
// is refused with a message: an add leaves no archive, an update the old one as it was, a copy
// no file.
TEST_F(TvengOperations, FilesOf4GBOrMoreAreRefused) {
  std::string base = test_files::FreshScratch("tveng_op_4gb");
  std::string src = Join(base, "src"), copied = Join(base, "copied");
  tvplat::MakeDir(src.c_str());
  tvplat::MakeDir(copied.c_str());
  std::string big = Join(src, "BIG.BIN");
  ASSERT_TRUE(test_files::MakeSparse(big, (uint64_t(1) << 32) + 10));
  Write(Join(src, "SMALL.TXT"), "small\r\n");
  std::string archive = Join(base, "OLD.ZIP");
  std::string old = Read(Archive("plain.zip"));
  Write(archive, old);
  c_->flags |= kCtxMode2000;
  c_->volume_mode = 0;
  EXPECT_EQ(int(kTarOverflow), Run(Join(base, "NEW.ZIP"), {src}, kOpCreate | kOpAccessWrite));
  EXPECT_FALSE(tar_fileexist(Join(base, "NEW.ZIP").c_str()));
  EXPECT_NE(std::string::npos, host_.output.find("4 GB or larger")) << host_.output;
  EXPECT_NE(0, Run(archive, {src}, kOpUpdate | kOpAccessWrite));
  EXPECT_TRUE(old == Read(archive)) << "the old archive is untouched";
  uint32_t copy_word = 6;
  EXPECT_NE(0, Run(copied, {big}, kOpCopyMove, &copy_word));
  EXPECT_FALSE(tar_fileexist(Join(copied, "BIG.BIN").c_str()));
  EXPECT_EQ(3u, CountEntries(base)) << "nothing left beside them";
  tvplat::RemoveFile(big.c_str());
}

// Moving onto a file that exists asks (the skip question) and never replaces it: the file at
// the destination and the one that was to move both stay.
TEST_F(TvengOperations, MoveKeepsAFileAtTheDestination) {
  std::string base = test_files::FreshScratch("tveng_op_move_onto");
  std::string src = Tree(base);
  std::string dest = Join(base, "dest");
  tvplat::MakeDir(dest.c_str());
  Write(Join(dest, "A.TXT"), "the file that was there\r\n");
  host_.answers = {"y"};
  ASSERT_EQ(0, Run(dest, {src}, kOpCopyMove)) << host_.output;
  EXPECT_EQ("the file that was there\r\n", Read(Join(dest, "A.TXT")));
  EXPECT_EQ("first file\r\n", Read(Join(src, "A.TXT"))) << "the file that could not move stays";
  ASSERT_EQ(1u, host_.asked.size());
  EXPECT_EQ("Skip file with errors? [(y)/n/Y/N]", host_.asked[0].text);
  EXPECT_EQ(std::string(3000, 'b'), Read(Join(Join(dest, "SUB"), "B.TXT"))) << "the others move";
}

// A file the system will not remove while it is read-only is removed only on yes to the
// read-only question, its attributes cleared first; a capital answer holds for the rest.
TEST_F(TvengOperations, ReadOnlyFileIsRemovedOnlyOnYes) {
#ifndef _WIN32
  GTEST_SKIP() << "this system removes a read-only file without a question";
#else
  std::string base = test_files::FreshScratch("tveng_op_readonly");
  std::vector<std::string> files;
  for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) {
    files.push_back(Join(base, name));
    Write(files.back(), "read-only\r\n");
    ASSERT_EQ(0, tvplat::SetAttributes(files.back().c_str(), 0x01));
  }
  host_.answers = {"n"};
  EXPECT_EQ(-1, tar_remove_readonly(files[0].c_str()));
  EXPECT_TRUE(tar_fileexist(files[0].c_str())) << "no keeps the file";
  ASSERT_EQ(1u, host_.asked.size());
  EXPECT_EQ(files[0] + " readonly attribute set, delete ? [(y)/n/Y/N]", host_.asked[0].text);
  host_.answers = {"y"};
  EXPECT_EQ(0, tar_remove_readonly(files[0].c_str()));
  EXPECT_FALSE(tar_fileexist(files[0].c_str()));
  host_.answers = {"Y"};
  EXPECT_EQ(0, tar_remove_readonly(files[1].c_str()));
  EXPECT_EQ(0, tar_remove_readonly(files[2].c_str()));
  EXPECT_EQ(3u, host_.asked.size()) << "yes to all asks no more";
  EXPECT_EQ(0u, CountEntries(base));
#endif
}

// The update's writing moves the bar: a cancel while the new archive is written ends the update
// there, before the new archive is opened to be read back, and the old archive stays as it was.
TEST_F(TvengOperations, CancelWhileAnUpdateWritesKeepsTheOldArchive) {
  std::string old, base = UpdateScratch("tveng_op_update_cancel", "methods.zip", "OLD.ZIP", &old);
  std::string archive = Join(base, "OLD.ZIP"), src = Join(base, "src");
  ScriptedProgress progress;
  progress.arm_at = [](const std::string& text) { return !text.compare(0, 7, "Copying"); };
  c_->host_progress = &progress;
  c_->flags |= kCtxMode2000;
  EXPECT_NE(0, Run(archive, {Join(src, "NEW.TXT")}, kOpUpdate | kOpAccessWrite));
  c_->host_progress = nullptr;
  EXPECT_EQ(1, progress.cancels);
  for (const auto& line : progress.lines)
    EXPECT_EQ(std::string::npos, line.second.find("trq")) << "the new archive was read back: " << line.second;
  EXPECT_TRUE(old == Read(archive)) << "the old archive is untouched";
  EXPECT_EQ(2u, CountEntries(base)) << "nothing left beside it";
}

// A rewrite pass that counts its opens.
class CountingRewrite : public TAR_REWRITE_PASS {
 public:
  TARFILE* tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t cv) override {
    ++opens;
    return TAR_REWRITE_PASS::tar_open(name, value, mode, list, cv);
  }
  int opens = 0;
};

// The pipeline's passes run through the operation layer with their own modes: the pass object
// opens the volume and takes every member, selected or not.
TEST_F(TvengOperations, PipelinePassRunsThroughTheOperation) {
  tar_update_passes* p = tar_get_update_passes();
  CountingRewrite pass;
  pass.pipeline = p;
  p->catalogue = new ROOT_TREE_DIR_OBJ(0);
  snprintf(c_->archive_name, sizeof c_->archive_name, "%s", Archive("plain.zip").c_str());
  ASSERT_EQ(0, pass.begin());
  c_->include_patterns->AddCopy("*.BIN");  // a pattern does not thin the old archive out
  char* none[] = {nullptr};
  c_->error_code = 0;
  tar_operation(Archive("plain.zip").c_str(), none, kModeRewrite, &pass);
  EXPECT_EQ(uint32_t(kTarEndOfFile), c_->error_code) << host_.output;
  EXPECT_EQ(1, pass.opens);
  EXPECT_EQ(4u, p->members_read);
  ASSERT_NE(nullptr, p->source);
  EXPECT_EQ(4, p->source->listed_members);
  EXPECT_NE(nullptr, p->catalogue->find_path("Docs\\Manual.txt", false));
  if (c_->cur_archive == p->source) c_->cur_archive = nullptr;
  tar_close(p->source);
  p->source = nullptr;
  p->catalogue->Release();
  p->catalogue = nullptr;
}

}  // namespace
