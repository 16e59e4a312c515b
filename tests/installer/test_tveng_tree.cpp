// test_tveng_tree.cpp -- the catalogue tree read from archives with nested folders (one made at
// build time, one of the period program's): folders reused whatever their letter case, a name
// that climbs above the top, totals, the drawn listing with its columns and four-digit years,
// sorting, the root's edges, and extracting the selected members through the tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/streams/tar_write.h"
#include "installer/engine/top/tar_engine.h"
#include "installer/engine/top/tar_tree.h"
#include "scripted_host.h"
#include "test_paths.h"
#include "tveng_paths.h"

namespace {

// Taken from the first character of the archive folder's path: a path starting with '/' gives "/",
// anything else, such as a drive letter, gives "\". The terminator lets it be joined to a
// std::string as a C string.
const char kSep[] = {TVENG_ARCHIVES[0] == '/' ? '/' : '\\', '\0'};

std::string Archive(const std::string& name) { return std::string(TVENG_ARCHIVES) + kSep + name; }

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error here. Binary mode keeps every byte as stored.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What the fixture's member number i holds.
std::string Content(int i, int size) {
  std::string s;
  // Every member gets its own run of bytes, so mixed-up members are noticed: member 5 starts at
  // 155, member 7 at 217, and its byte 39 wraps round to 0 (217 + 39 = 256).
  for (int k = 0; k < size; ++k) s += char((i * 31 + k) & 0xFF);
  return s;
}

// Holds one engine context, its scripted host and at most one tree. A tree held in root_ is
// released by TearDown; a test that makes another root releases that one itself.
class TvengTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because putenv may keep the pointer it is given and not a copy, so the text has to
    // outlive SetUp.
    static std::string temp = std::string("TEMP=") + TK_SCRATCH_DIR;
    putenv(const_cast<char*>(temp.c_str()));
    c_ = tarObject();
    TestConsole::Install();
    tar_RegisterTARUI(&host_);
    c_->flags |= kCtxHostQuery;
    // Chooses the ASCII lines for the drawn tree; the drawing test sets it to 0 later to get the
    // OEM ones.
    c_->stdout_is_file = 1;
  }
  void TearDown() override {
    // The tree goes while the context is still there; root_ stays null in the tests that load
    // nothing.
    if (root_) root_->Release();
    c_->host_ui = nullptr;
    tarFini(c_);
  }
  // Keeps the tree in root_ for TearDown and returns the same pointer, null on failure. The caller
  // must not release it, and a second Load in one test would lose the first tree.
  ROOT_TREE_DIR_OBJ* Load(const std::string& name) {
    root_ = tar_read_catalogue(Archive(name).c_str(), 1);
    return root_;
  }
  ScriptedHost host_;
  TAR_CONTEXT* c_ = nullptr;
  ROOT_TREE_DIR_OBJ* root_ = nullptr;
};

TEST_F(TvengTree, NestedFoldersTotalsAndTheNameAboveTheTop) {
  ROOT_TREE_DIR_OBJ* root = Load("tree.zip");
  ASSERT_NE(nullptr, root) << c_->error_code;
  EXPECT_EQ(0u, c_->error_code);
  // "a/b/c.txt" then "A/B/D.TXT": one folder each; "../UP.TXT" stays at the top.
  TREE_DIR_OBJ* b = root->find_path("A\\b", false);
  ASSERT_NE(nullptr, b);
  EXPECT_STREQ("b", b->name);
  // For a folder this field counts the files directly in it, here c.txt and D.TXT. A second folder
  // made for the other letter case would leave 1 in each.
  EXPECT_EQ(2, b->time_or_count);
  EXPECT_EQ(root, root->find_path("..\\..", false)) << "nothing lies above the root";
  TREE_DIR_OBJ* up = root->find_path("UP.TXT", false);
  ASSERT_NE(nullptr, up);
  EXPECT_EQ(root, up->parent);
  EXPECT_TRUE(root->find_path("EMPTY", false)->is_folder());

  // own_files leaves out subfolders, while files and bytes include them: "a" has no file of its
  // own but two below it, and YEAR has 50 + 60 bytes of its own plus 70 in DEEP, 180. The empty
  // path finds the root, whose 398 is 100 + 30 + 70 + 180 + 11 + 7.
  struct Folder {
    const char* path;
    int32_t own_files, files, bytes;
  } folders[] = {{"", 2, 11, 398}, {"SAME", 2, 2, 30}, {"YEAR", 2, 3, 180}, {"YEAR\\DEEP", 1, 1, 70},
                 {"a", 0, 2, 11}, {"EMPTY", 0, 0, 0}};
  for (const Folder& f : folders) {
    TREE_DIR_OBJ* n = root->find_path(f.path, false);
    ASSERT_NE(nullptr, n) << f.path;
    EXPECT_EQ(f.own_files, n->time_or_count) << f.path;
    EXPECT_EQ(f.files, n->count_total()) << f.path;
    EXPECT_EQ(f.bytes, n->size_total()) << f.path;
  }
  // Looked up in small letters, but path() gives back the names as the archive spells them,
  // without a leading separator for the root.
  TREE_DIR_OBJ* r = root->find_path("year\\deep\\r.txt", false);
  ASSERT_NE(nullptr, r);
  char path[256];
  EXPECT_STREQ("YEAR\\DEEP\\R.TXT", r->path(nullptr, path, sizeof path));
  ASSERT_NE(nullptr, r->member) << "the node keeps its member's record";
  EXPECT_EQ(70u, r->member->file_size);
}

// The ASCII lines when the output is a file; totals from column 42 (41 where the line would be
// too long), dates ending at column 79, four-digit years on both sides of 2000, " No
// activity." for files of one time.
TEST_F(TvengTree, DrawingWithTotalsAndDateRanges) {
  ROOT_TREE_DIR_OBJ* root = Load("tree.zip");
  ASSERT_NE(nullptr, root);
  host_.output.clear();
  root->refresh_current();
  // The brackets hold the total with subfolders, the middle column the folder's own files. YEAR
  // shows both, [180] and 110 bytes, because DEEP adds 70; SAME has no subfolder and shows no
  // second figure. YEAR's date range does reach into DEEP: it begins with R.TXT's 6/1/1998. A
  // folder without files of its own, such as "a" or EMPTY, gets neither totals nor dates.
  const char* want =
      "+---ROOT.TXT [100]                                               Mon Jan 1 1996\n"
      "+---SAME [30]                              2 files                 No activity.\n"
      "|   +---A.TXT [10]                                               Wed Mar 5 1997\n"
      "|   \\---B.TXT [20]                                               Wed Mar 5 1997\n"
      "+---MONTH [70]                             2 files                Jul 3-19 2001\n"
      "|   +---X.TXT [30]                                               Tue Jul 3 2001\n"
      "|   \\---Y.TXT [40]                                              Thu Jul 19 2001\n"
      "+---YEAR [180]                            2 files 110 bytes 6/1/1998-11/20/2003\n"
      "|   +---P.TXT [50]                                              Mon Feb 10 2003\n"
      "|   +---DEEP [70]                          1 file                Mon Jun 1 1998\n"
      "|   |   \\---R.TXT [70]                                           Mon Jun 1 1998\n"
      "|   \\---Q.TXT [60]                                              Thu Nov 20 2003\n"
      "+---a [11]\n"
      "|   \\---b [11]                             2 files                 No activity.\n"
      "|       +---c.txt [5]                                            Fri Apr 2 2004\n"
      "|       \\---D.TXT [6]                                            Fri Apr 2 2004\n"
      "+---EMPTY [0]\n"
      "\\---UP.TXT [7]                                                   Mon Jan 1 1996\n";
  EXPECT_EQ(want, host_.output);
  // Walks the output line by line, end being the next line feed, so end - at is the line's length
  // without it.
  for (size_t at = 0, end; (end = host_.output.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 79u) << host_.output.substr(at, end - at);

  // On a screen the OEM line characters.
  ROOT_TREE_DIR_OBJ* again = tar_read_catalogue(Archive("tree.zip").c_str(), 1);
  // This second tree is not held in root_, so the test releases it at its end; TearDown takes care
  // of the first one.
  ASSERT_NE(nullptr, again);
  c_->stdout_is_file = 0;
  host_.output.clear();
  again->refresh_current();
  EXPECT_EQ(0u, host_.output.find("\xC3\xC4\xC4\xC4ROOT.TXT")) << host_.output;
  // The literal is split before B because B is a hex digit: written in one piece, it would be read
  // as part of the \xC4 escape.
  EXPECT_NE(std::string::npos, host_.output.find("\xB3   \xC0\xC4\xC4\xC4" "B.TXT"));
  EXPECT_NE(std::string::npos, host_.output.find("\n\xC0\xC4\xC4\xC4UP.TXT"));
  again->Release();
}

TEST_F(TvengTree, PeriodArchiveTotalsMatchItsManifest) {
  ROOT_TREE_DIR_OBJ* root = Load("PKZ204EN.ZIP");
  ASSERT_NE(nullptr, root) << c_->error_code;
  // One member to a line, fields parted by tabs: name, stored size, size. Whatever follows on the
  // line is ignored.
  std::istringstream list(Read(Archive("PKZ204EN.ZIP.list")));
  int32_t files = 0, bytes = 0;
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    std::string name, stored, size;
    std::getline(fields, name, '\t');
    std::getline(fields, stored, '\t');
    std::getline(fields, size, '\t');
    ++files;
    bytes += int32_t(std::stol(size));
    TREE_DIR_OBJ* n = root->find_path(name.c_str(), false);
    ASSERT_NE(nullptr, n) << name;
    EXPECT_EQ(std::stol(size), n->size) << name;
    EXPECT_EQ(std::stol(stored), n->stored_size) << name;
  }
  // Also guards the loop above: a manifest that could not be read comes back empty, the loop runs
  // no check at all, and this count fails.
  EXPECT_EQ(15, files);
  EXPECT_EQ(files, root->count_total());
  EXPECT_EQ(bytes, root->size_total());
}

// Members of nearly 4 GB each: a folder's totals pass 2 GB and the archive's 4 GB, and both the
// counts and the drawn sizes keep every digit.
TEST_F(TvengTree, TotalsPastFourGigabytes) {
  // Built by hand, without an archive, and put into root_ so that TearDown releases it even when
  // an ASSERT leaves the test early.
  root_ = new ROOT_TREE_DIR_OBJ(1);
  // The sizes sit at the 32-bit edges: 2147483648 is one more than a signed number holds,
  // 4294967295 the largest unsigned one. A sum kept in 32 bits would wrap in BIG after the second
  // file.
  const struct {
    const char* name;
    uint32_t size;
  } members[] = {{"BIG\\A.BIN", 4000000000u}, {"BIG\\B.BIN", 3000000000u},
                 {"BIG\\C.BIN", 2147483648u}, {"BIG\\SUB\\D.BIN", 4294967295u},
                 {"TOP.BIN", 100u}};
  for (const auto& m : members) {
    TARFILEINFO r;
    tar_init_fileinfo(&r);
    snprintf(r.name, sizeof r.name, "%s", m.name);
    r.file_size = r.stored_size = m.size;
    tar_time_cvt(&r.time, 0x2021, 0);  // 1 Jan 1996
    ASSERT_EQ(1, root_->insert(&r, 1)) << m.name;
  }
  TREE_DIR_OBJ* big = root_->find_path("BIG", false);
  ASSERT_NE(nullptr, big);
  // A folder's size covers its direct files: 4,000,000,000 + 3,000,000,000 + 2,147,483,648.
  // size_total adds SUB's 4,294,967,295 to reach 13,442,450,943, and the root adds TOP.BIN's 100.
  EXPECT_EQ(9147483648, big->size);
  EXPECT_EQ(13442450943, big->size_total());
  EXPECT_EQ(4, big->count_total());
  EXPECT_EQ(13442451043, root_->size_total());
  EXPECT_EQ(5, root_->count_total());
  EXPECT_EQ(4294967295, root_->find_path("BIG\\SUB\\D.BIN", false)->size);

  host_.output.clear();
  root_->refresh_current();
  EXPECT_NE(std::string::npos, host_.output.find("BIG [13,442,450,943]")) << host_.output;
  EXPECT_NE(std::string::npos, host_.output.find("3 files 9,147,483,648 bytes")) << host_.output;
  EXPECT_NE(std::string::npos, host_.output.find("D.BIN [4,294,967,295]")) << host_.output;
}

TEST_F(TvengTree, SortingKeepsEqualNamesInOrder) {
  // Names compare without regard to letter case, and equal ones keep their given order: in "b A a
  // B" the A stays before a and the b before B. In "x x2 X" the equal names are not neighbours at
  // first, and the shorter name goes before the longer.
  struct Case {
    std::string names, want;
  } cases[] = {{"a C b", "a b C"}, {"b A a B", "A a b B"}, {"z", "z"}, {"e d c b a", "a b c d e"},
               {"x x2 X", "x X x2"}};
  for (const Case& k : cases) {
    ROOT_TREE_DIR_OBJ* root = new ROOT_TREE_DIR_OBJ(0);
    std::istringstream in(k.names);
    std::string n;
    std::vector<std::string> names;
    while (in >> n) names.push_back(n);
    // add_child puts each new child at the front, so adding from the last name to the first gives
    // a list in the order written. Added forwards, "b A a B" would start reversed and a stable
    // sort would give "a A B b".
    for (size_t i = names.size(); i-- > 0;) root->add_child(names[i].c_str(), nullptr);  // newest first
    root->sort_children();
    std::string got;
    TREE_ITERATOR* it = root->children_iterator();
    for (TREE_DIR_OBJ* child; it->next(&child);) got += (got.empty() ? "" : " ") + std::string(child->name);
    it->Release();
    EXPECT_EQ(k.want, got) << k.names;
    root->Release();
  }
}

TEST_F(TvengTree, RootEdges) {
  ROOT_TREE_DIR_OBJ* root = new ROOT_TREE_DIR_OBJ(1);
  root->leave();
  EXPECT_TRUE(root->is_top()) << "the root has no parent to leave to";
  EXPECT_EQ(root, TREE_DIR_OBJ::find_child(root, "..", true));
  EXPECT_EQ(root, TREE_DIR_OBJ::find_child(root, ".", true));
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  r.time = TARTIME{1999, 11, 31, 23, 0, 0};
  r.file_size = 9;
  // enter_child makes SUB the current folder, so F.TXT lands in it. The first leave() below
  // returns to the root and the second has nowhere to go, which must do no harm.
  root->enter_child("SUB", nullptr);
  root->add_to_current("F.TXT", &r);
  EXPECT_FALSE(root->is_top());
  root->leave();
  root->leave();
  EXPECT_TRUE(root->is_top());
  EXPECT_EQ(9, root->find_path("SUB", false)->size_total());
  EXPECT_NE(nullptr, root->find_path("SUB\\F.TXT", false));
  // A member named only by dots changes nothing.
  for (const char* name : {"..", ".\\", "..\\..\\"}) {
    snprintf(r.name, sizeof r.name, "%s", name);
    // Starts null, so the check against root shows that insert_path really filled it in.
    TREE_DIR_OBJ* at = nullptr;
    EXPECT_EQ(1, root->insert_path(name, &r, 1, &at)) << name;
    EXPECT_EQ(root, at) << name;
  }
  EXPECT_STREQ("", root->name);
  // The valid indexes are 0 to 3. The 0 returned here is also what the refused index 4 returns, so
  // the get_value that follows is what proves the 7 was stored.
  EXPECT_EQ(0u, root->set_value(3, 7));
  EXPECT_EQ(7u, root->get_value(3));
  EXPECT_EQ(0u, root->set_value(4, 1)) << "only four values";
  EXPECT_EQ(0u, root->get_value(-1));
  // The false result does not mean refusal: the checks that follow show the selection took effect.
  EXPECT_FALSE(root->find_path("SUB", false)->select(true));
  EXPECT_TRUE(root->is_selected()) << "selecting a node selects the root";
  EXPECT_TRUE(root->any_selected());
  root->Release();
}

// The pass extract_selected runs on a selected member. It hands on op->arguments, from which
// tar_write_member takes the target folder.
int WritePass(void*, TARFILE* archive, TAR_FILE_STREAM* member, TarOperationRecord* op) {
  return tar_write_member(nullptr, archive, member, op->arguments);
}

TEST_F(TvengTree, SelectedMembersExtractThroughTheTree) {
  std::string out = std::string(TK_SCRATCH_DIR) + kSep + "tveng_tree_out";
  tvplat::MakeDir(TK_SCRATCH_DIR);
  tvplat::MakeDir(out.c_str());
  ROOT_TREE_DIR_OBJ* root = Load("tree.zip");
  ASSERT_NE(nullptr, root);
  root->set_selection_mode(true);
  // Selecting a folder takes in everything below it, so DEEP\R.TXT is expected among the written
  // files without being selected by name.
  root->find_path("YEAR", false)->select(true);
  root->find_path("ROOT.TXT", false)->select(true);
  c_->setup_extract = 1;  // replace what an earlier run left
  // The argument list takes writable char pointers, so the folder's name is copied into a buffer;
  // the list ends with a null pointer.
  char folder[256];
  snprintf(folder, sizeof folder, "%s", out.c_str());
  char* arguments[] = {folder, nullptr};
  root->extract_selected(arguments, WritePass, kOpExtract | kOpSelect);
  EXPECT_EQ(0u, c_->member_failures) << host_.output;
  // index is the member's number in the archive, from which Content rebuilds its bytes: P.TXT is
  // member 5 and must start with byte 155.
  struct File {
    std::string rel;
    int index, size;
  } written[] = {{"ROOT.TXT", 0, 100},
                 {std::string("YEAR") + kSep + "P.TXT", 5, 50},
                 {std::string("YEAR") + kSep + "DEEP" + kSep + "R.TXT", 6, 70},
                 {std::string("YEAR") + kSep + "Q.TXT", 7, 60}};
  for (const File& f : written) EXPECT_TRUE(Content(f.index, f.size) == Read(out + kSep + f.rel)) << f.rel;
  uint32_t size = 0;
  time_t when = 0;
  EXPECT_FALSE(tvplat::FileStatus((out + kSep + "SAME" + kSep + "A.TXT").c_str(), &size, &when)) << "not selected";
  EXPECT_FALSE(tvplat::FileStatus((out + kSep + "UP.TXT").c_str(), &size, &when)) << "not selected";
}

}  // namespace
