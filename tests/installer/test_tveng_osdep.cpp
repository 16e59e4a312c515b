// test_tveng_osdep.cpp -- the maker's path routines, wildcard match, argument splitter, DOS
// times and the directory walker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"
#include "test_paths.h"

namespace {

// The join works in place and returns the buffer, so each case copies its path into a full-size
// one first. A bare drive gets no separator, because "C:NAME" is relative to the drive's current
// folder while "C:\NAME" is not. A slash already at the end of the path counts as the separator.
TEST(TvengPaths, StrcatSlashJoinsWithOneSeparator) {
  struct Case {
    const char* path;
    const char* part;
    const char* want;
  } cases[] = {
      {"C:", "NAME", "C:NAME"},          {"C:\\DIR\\", "\\X", "C:\\DIR\\X"}, {"", "PART", "PART"},
      {"DIR", "X", "DIR\\X"},            {"DIR/", "X", "DIR/X"},             {"DIR", "\\X", "DIR\\X"},
      {"C:\\", "A.TXT", "C:\\A.TXT"},
  };
  for (const Case& c : cases) {
    char buf[TAR_PATH];
    strcpy(buf, c.path);
    EXPECT_STREQ(c.want, strcat_slash(buf, c.part, sizeof buf)) << c.path << " + " << c.part;
  }
  // The steps share this buffer, so their order matters. "DIR\LONGNAME" would need 13 bytes with
  // its terminator and must leave "DIR" whole for the next join, where "DIR\ABC" takes exactly 8.
  char buf[8] = "DIR";
  EXPECT_STREQ("DIR", strcat_slash(buf, nullptr, sizeof buf));
  EXPECT_EQ(nullptr, strcat_slash(buf, "LONGNAME", sizeof buf)) << "a name that does not fit is refused";
  EXPECT_STREQ("DIR", buf) << "and the path is left as it was";
  EXPECT_STREQ("DIR\\ABC", strcat_slash(buf, "ABC", sizeof buf)) << "exactly full fits";
  // Counting both separators, "C:\" and "\ABCD" would need 9 bytes with the terminator. Merged
  // into one they need 8, so the fit has to be judged after the merge.
  char root[8] = "C:\\";
  EXPECT_STREQ("C:\\ABCD", strcat_slash(root, "\\ABCD", sizeof root)) << "the doubled separator does not count";
}

// The folder loses its closing separator except where that separator is the root itself: "\FILE"
// gives "\". A last element of ".." belongs to the folder, which leaves the name empty.
TEST(TvengPaths, DirsplitCutsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\", "C:\\", ""},     {"C:\\DIR\\FILE.TXT", "C:\\DIR", "FILE.TXT"}, {"DIR\\..", "DIR\\..", ""},
      {"\\FILE", "\\", "FILE"}, {"C:FILE", "C:", "FILE"},                     {"C:", "C:", ""},
      {"FILE", "", "FILE"},     {"A/B/C", "A/B", "C"},                        {"..", "..", ""},
  };
  for (const Case& c : cases) {
    // Both buffers start as "x", so an expected empty string proves the routine wrote it.
    char folder[TAR_PATH] = "x", name[TAR_PATH] = "x";
    dirsplit(c.path, folder, sizeof folder, name, sizeof name);
    EXPECT_STREQ(c.folder, folder) << c.path;
    EXPECT_STREQ(c.name, name) << c.path;
  }
  char folder[8] = "kept";
  dirsplit("", folder, sizeof folder, nullptr, 0);
  EXPECT_STREQ("kept", folder) << "an empty path writes nothing";
  // "LONGNAME" needs 9 bytes here. The folder "DIR" would fit, yet it must stay unwritten too: a
  // refused split changes neither output.
  char name[8] = "kept";
  EXPECT_FALSE(dirsplit("DIR\\LONGNAME", folder, sizeof folder, name, sizeof name)) << "a name that does not fit";
  EXPECT_STREQ("kept", folder);
  EXPECT_STREQ("kept", name);
  // With null outputs of size 0 there is nothing to overflow on the caller's side, so the refusal
  // comes from the input's length alone.
  std::string huge(TAR_PATH * 2 + 10, 'A');
  EXPECT_FALSE(dirsplit(huge.c_str(), nullptr, 0, nullptr, 0)) << "longer than the routine's own buffers";
  EXPECT_TRUE(dirsplit("D\\NAME", folder, sizeof folder, name, sizeof name));
  EXPECT_STREQ("NAME", name);
}

// Only an element that is exactly "." goes; "A." is a name that ends in a dot. A path of nothing
// but "." stays, so the result does not become empty.
TEST(TvengPaths, DropDotElementsKeepsParents) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {{".\\A\\.\\B", "A\\B"}, {"A\\..\\B", "A\\..\\B"}, {"A.\\B", "A.\\B"}, {"./x/./", "x/"}, {".", "."}};
  for (const Case& c : cases) {
    char buf[TAR_PATH];
    strcpy(buf, c.in);
    drop_dot_elements(buf);
    EXPECT_STREQ(c.want, buf) << c.in;
  }
}

// Case is ignored, "?" takes exactly one character and "*" may take none. "*x" against "abxcx"
// needs the star to go on past the first x, since the pattern must end where the text does. "*.*"
// asks for a real dot, so "NAME" fails.
TEST(TvengPaths, WildMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    int want;
  } cases[] = {
      {"*.TXT", "readme.txt", 1}, {"?", "", 0},        {"*", "", 1},         {"a*b*c", "aXbYbZc", 1},
      {"a*b", "ab", 1},           {"a?c", "abc", 1},   {"a?c", "ac", 0},     {"*x", "abxcx", 1},
      {"*.*", "NAME", 0},         {"*.*", "A.B", 1},   {"DATA", "data", 1},  {"a*", "b", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, wild_match(c.pattern, c.text)) << c.pattern << " / " << c.text;
}

TEST(TvengPaths, SetUpArgsSplitsAndUnquotes) {
  struct Case {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"one \"two three\" four", {"one", "two three", "four"}},
      {"\\\"quoted", {"\"quoted"}},
      {"a\"b c\"d", {"ab cd"}},
      {" \t ", {}},
      {"\"C:\\Program Files\\\" x", {"C:\\Program Files\\", "x"}},
      {"end\t", {"end"}},
  };
  for (const Case& c : cases) {
    char line[128];
    strcpy(line, c.line);
    char* argv[8];
    // The limit of 7 leaves the last of the 8 slots for the null that ends the list, which argv[n]
    // checks below.
    int n = set_up_args(argv, 7, line);
    std::vector<std::string> got(argv, argv + n);
    EXPECT_EQ(c.want, got) << c.line;
    EXPECT_EQ(nullptr, argv[n]);
  }
  char line[] = "a b c d";
  char* argv[3];
  EXPECT_EQ(2, set_up_args(argv, 2, line)) << "never more than the array holds";
  EXPECT_EQ(nullptr, argv[2]);
}

TEST(TvengPaths, DosTimesBothWays) {
  struct tm fields {};
  fields.tm_year = 96;
  fields.tm_mon = 0;
  fields.tm_mday = 1;
  fields.tm_hour = 12;
  // With -1, mktime works out daylight saving itself. It reads the fields as local time, so hour
  // 12 comes back in every time zone only if time_to_dos also converts to local time.
  fields.tm_isdst = -1;
  // The date fills the high half: (1996 - 1980) << 9 | 1 << 5 | 1 is 0x2021. The time is 12 << 11,
  // or 0x6000.
  EXPECT_EQ(0x20216000u, time_to_dos(mktime(&fields)));
  TARTIME t;
  tar_time_cvt(&t, 0x2021, 0x6000);
  EXPECT_EQ(1996, t.year);
  // TARTIME counts months from 0, as struct tm does, while the DOS date counts from 1. Both
  // conversions have to shift by one.
  EXPECT_EQ(0, t.month);
  EXPECT_EQ(1, t.day);
  EXPECT_EQ(12, t.hour);
  uint32_t date, tod;
  tar_time_to_dos(&date, &tod, &t);
  EXPECT_EQ(0x2021u, date);
  EXPECT_EQ(0x6000u, tod);
}

// The walker over a small tree: root\A.TXT, root\B.DAT, root\SUB\C.TXT, root\.HIDE\D.TXT.
class TvengWalk : public ::testing::Test {
 protected:
  // The tests in this fixture use the same folder, so it is emptied first; a leftover file would
  // change the number of entries seen.
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = std::string(TK_SCRATCH_DIR) + (TK_SCRATCH_DIR[0] == '/' ? "/" : "\\") + "tveng_walk";
    fs::remove_all(root_);
    fs::create_directories(fs::path(root_) / "SUB");
    fs::create_directories(fs::path(root_) / ".HIDE");
    for (const char* f : {"A.TXT", "B.DAT", "SUB/C.TXT", ".HIDE/D.TXT"}) std::ofstream(fs::path(root_) / f) << "x";
  }
  // Turns each callback into a string that does not depend on the machine: separators become
  // backslashes and the root becomes "R". A file gives "R\SUB|C.TXT"; a record with an empty name
  // is a folder event and gives its phase, as in "R\SUB|<0>".
  static int Record(void* user, const char* path, FindRecord* rec) {
    auto* self = static_cast<TvengWalk*>(user);
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string r = self->root_;
    std::replace(r.begin(), r.end(), '/', '\\');
    if (p.compare(0, r.size(), r) == 0) p = "R" + p.substr(r.size());
    std::string entry = rec->name[0] ? p + "|" + rec->name : p + "|<" + std::to_string(rec->phase) + ">";
    self->seen_.push_back(entry);
    // Answer 1 goes on. Answer 2, given at phase 0 of SUB, keeps the walker out of that folder.
    return (self->skip_sub_ && entry == "R\\SUB|<0>") ? 2 : 1;
  }
  std::string root_;
  std::vector<std::string> seen_;
  bool skip_sub_ = false;
};

TEST_F(TvengWalk, FolderComesBeforeAndAfterItsContents) {
  Walker w{};
  ASSERT_EQ(1, walk_files(&w, root_.c_str(), -1, Record, this));
  // Gives the entry's index, or seen_.size() when it is missing. The last check below relies on
  // that to show .HIDE was not reported.
  auto at = [&](const std::string& e) { return std::find(seen_.begin(), seen_.end(), e) - seen_.begin(); };
  // Seven entries are two phases each for the root and SUB, plus three files. The order of A.TXT
  // and B.DAT is left open, since a directory may list them either way.
  ASSERT_EQ(7u, seen_.size()) << testing::PrintToString(seen_);
  EXPECT_EQ(0, at("R|<0>"));
  EXPECT_EQ(6, at("R|<1>"));
  EXPECT_LT(at("R\\SUB|<0>"), at("R\\SUB|C.TXT"));
  EXPECT_LT(at("R\\SUB|C.TXT"), at("R\\SUB|<1>"));
  EXPECT_LT(at("R|A.TXT"), 6);
  EXPECT_LT(at("R|B.DAT"), 6);
  EXPECT_EQ(long(seen_.size()), at("R\\.HIDE|<0>")) << "folders starting with a dot are skipped";
}

TEST_F(TvengWalk, PatternsSkipsAndMisses) {
  Walker w{};
  // The backslash is used even where root_ has forward slashes, so the walker has to accept both
  // in one path.
  std::string pattern = root_ + "\\*.TXT";
  ASSERT_EQ(1, walk_files(&w, pattern.c_str(), -1, Record, this));
  EXPECT_EQ(std::vector<std::string>{"R|A.TXT"}, seen_) << "a folder that does not match is not entered";

  seen_.clear();
  skip_sub_ = true;
  ASSERT_EQ(1, walk_files(&w, root_.c_str(), -1, Record, this));
  EXPECT_EQ(seen_.end(), std::find(seen_.begin(), seen_.end(), "R\\SUB|C.TXT")) << "answer 2 does not enter";
  EXPECT_EQ(seen_.end(), std::find(seen_.begin(), seen_.end(), "R\\SUB|<1>"));

  seen_.clear();
  std::string none = root_ + "\\*.XYZ";
  // Cleared first, so that the 2 (ENOENT) checked below can only come from this walk.
  errno = 0;
  EXPECT_EQ(0, walk_files(&w, none.c_str(), -1, Record, this));
  EXPECT_EQ(2, errno);
  EXPECT_TRUE(seen_.empty());
}

// A tree deeper than the engine's path buffers: the walk stops at the name it cannot hold
// rather than go on with it cut.
TEST_F(TvengWalk, DeepNameStopsTheWalk) {
#ifdef _WIN32
  GTEST_SKIP() << "the system's own path limit stops such a tree before the engine's does";
#else
  namespace fs = std::filesystem;
  fs::path deep = fs::path(root_) / "SUB";
  while (deep.string().size() < TAR_PATH + 20) deep /= "DEEPFOLDERNAME";
  std::error_code ec;
  // The error code form does not throw, so a file system that cannot hold such a path leads to a
  // skip, not a failure.
  fs::create_directories(deep, ec);
  if (ec) GTEST_SKIP() << "the file system refused the deep tree";
  std::ofstream(deep / "Z.TXT") << "z";
  Walker w{};
  errno = 0;
  int walked = walk_files(&w, root_.c_str(), -1, Record, this);
  // Saved at once, because remove_all makes system calls that may change errno.
  int error = errno;
  fs::remove_all(fs::path(root_) / "SUB" / "DEEPFOLDERNAME", ec);
  EXPECT_EQ(0, walked);
  EXPECT_EQ(ENAMETOOLONG, error);
  for (const std::string& e : seen_) EXPECT_LT(e.size(), TAR_PATH) << e;
  EXPECT_EQ(seen_.end(), std::find(seen_.begin(), seen_.end(), "R|<1>")) << "the walk did not finish as complete";
#endif
}

}  // namespace
