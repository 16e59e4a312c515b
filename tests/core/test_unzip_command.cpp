// test_unzip_command.cpp -- the unzip command text: tokens, option letters, archive naming,
// "@" list files, the directory token, file specs and the refused combinations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engines/unzip/command/unzip_command.h"

namespace {

using tk::UnzipCommand;
using tk::UnzipParseResult;

std::map<std::string, std::string> g_lists;

bool ReadList(const std::string& name, std::string* text) {
  auto it = g_lists.find(name);
  if (it == g_lists.end()) return false;
  *text = it->second;
  return true;
}

UnzipCommand Parse(const std::string& text, UnzipParseResult expected = UnzipParseResult::kOk) {
  UnzipCommand cmd;
  EXPECT_EQ(int(expected), int(tk::ParseUnzipCommand(text, ReadList, &cmd))) << text;
  return cmd;
}

struct NamingCase {
  const char* text;
  const char* archive;
  const char* directory;  // nullptr: none given
  const char* specs;
  int process_all;
};

TEST(UnzipCommand, NamingTable) {
  const NamingCase cases[] = {
      {"-o|C:\\ARC\\A.ZIP|C:\\OUT\\|*.TXT| -q", "C:\\ARC\\A.ZIP", "C:\\OUT", "*.TXT,", 0},
      {"A|B", "A.ZIP", nullptr, "B,", 0},
      {"foo.arc", "FOO.ARC", nullptr, "", 1},
      // The archive is the first non-option token, whatever it looks like.
      {"@list.txt", "@LIST.TXT", nullptr, "", 1},
      {"dir\\", "DIR\\.ZIP", nullptr, "", 1},
      // A root stays a root: "C:" would name drive C's current directory.
      {"A.ZIP|C:\\", "A.ZIP", "C:\\", "", 1},
      {"A.ZIP|\\", "A.ZIP", "\\", "", 1},
      // CR and LF separate tokens; leading blanks go, trailing blanks of specs go.
      {"  A.ZIP\r\nX.TXT  \n\nDOC\\README", "A.ZIP", nullptr, "X.TXT,DOC\\README,", 0},
      {"A.ZIP|   |*.C", "A.ZIP", nullptr, "*.C,", 0},
      // Only -x given: every member is matched against "*.*".
      {"-x*.BAK|A.ZIP", "A.ZIP", nullptr, "*.*,", 0},
      // The archive name keeps its own blanks and lower case becomes upper.
      {"my arc .zip", "MY ARC .ZIP", nullptr, "", 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const NamingCase& c = cases[i];
    UnzipCommand cmd = Parse(c.text);
    EXPECT_EQ(c.archive, cmd.archive) << "case " << i;
    EXPECT_EQ(c.directory != nullptr, cmd.has_directory) << "case " << i;
    if (c.directory) {
      EXPECT_EQ(c.directory, cmd.directory) << "case " << i;
    }
    EXPECT_EQ(c.specs, cmd.file_specs) << "case " << i;
    EXPECT_EQ(c.process_all, cmd.options.process_all) << "case " << i;
  }
}

TEST(UnzipCommand, OptionLetters) {
  // Only the letter after "-" counts: -ao sets text conversion and nothing else.
  UnzipCommand a = Parse("A.ZIP|-ao");
  EXPECT_EQ(1, a.options.text_convert);
  EXPECT_EQ(0, a.options.overwrite_all);

  UnzipCommand t = Parse("A.ZIP| -t |");
  EXPECT_EQ(1, t.options.test);

  // -n and -o clear each other: the later wins.
  UnzipCommand no = Parse("-n|-o|A.ZIP");
  EXPECT_EQ(0, no.options.newer_only);
  EXPECT_EQ(1, no.options.overwrite_all);
  EXPECT_EQ(1, no.options.force_overwrite);
  UnzipCommand on = Parse("-o|-n|A.ZIP");
  EXPECT_EQ(1, on.options.newer_only);
  EXPECT_EQ(0, on.options.overwrite_all);

  UnzipCommand many = Parse("-v|-v|-v|-q|-q|-p|-d|-V|-z|-z|-f|A.ZIP");
  EXPECT_EQ(4, many.options.list_level);
  EXPECT_EQ(1001, many.options.quiet);
  EXPECT_EQ(1, many.options.to_status_line);
  EXPECT_EQ(0, many.options.junk_paths);
  EXPECT_EQ(1, many.options.keep_version);
  EXPECT_EQ(2, many.options.comment_only);
  EXPECT_EQ(1, many.options.freshen);
  EXPECT_EQ(1, many.options.update);

  // -t clears quiet; unknown letters and a lone "-" do nothing.
  UnzipCommand tq = Parse("-q|-t|-b|-e|-s|-U|-K|-|A.ZIP");
  EXPECT_EQ(0, tq.options.quiet);
  EXPECT_EQ(1, tq.options.junk_paths);

  UnzipCommand x = Parse("A.ZIP|-xFOO|-x*.BAK|B");
  EXPECT_EQ("xFOO,x*.BAK,", x.excludes);
  EXPECT_EQ("B,", x.file_specs);
}

TEST(UnzipCommand, ForbiddenCombinations) {
  struct Case {
    const char* text;
    bool forbidden;
  } cases[] = {
      {"-a|-t|A", true},  {"-a|-v|A", true},  {"-c|-t|A", true},  {"-c|-u|A", true},
      {"-c|-v|A", true},  {"-f|-n|A", true},  {"-t|-u|A", true},  {"-t|-v|A", true},
      {"-u|-v|A", true},  {"-c|-f|A", true},  {"-t|-f|A", true},  {"-f|-v|A", true},
      {"-p|-u|A", true},  {"-a|-u|A", false}, {"-o|-q|A", false}, {"-t|-q|A", false},
      {"-c|-o|A", false}, {"-n|-u|A", false}, {"-z|-v|A", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.forbidden, tk::IsForbiddenUnzipCombination(Parse(c.text).options)) << c.text;
}

TEST(UnzipCommand, ListFiles) {
  g_lists = {
      {"names.lst", "*.TXT\r\n-o\r\nnested\\\r\n@inner.lst\r\n@missing.lst\r\n"},
      {"inner.lst", "README\n"},
      {"self.lst", "ONE\n@self.lst\n"},
      {"twice.lst", "T\n@twice.lst\n@twice.lst\n"},
  };
  UnzipCommand cmd = Parse("A.ZIP|@names.lst|LAST");
  EXPECT_EQ("*.TXT,README,LAST,", cmd.file_specs);
  EXPECT_EQ(1, cmd.options.overwrite_all);  // list lines are tokens like any other
  EXPECT_TRUE(cmd.has_directory);
  EXPECT_EQ("nested", cmd.directory);

  // A top-level list that cannot be opened refuses the call; a nested one is skipped.
  Parse("A.ZIP|@missing.lst", UnzipParseResult::kListFileMissing);

  // A list that names itself stops at the nesting limit instead of recursing forever.
  UnzipCommand self = Parse("A.ZIP|@self.lst");
  EXPECT_EQ(size_t(tk::kMaxListDepth), self.file_specs.size() / 4);

  // A list that names itself twice would double at every level: the reads are capped.
  UnzipCommand twice = Parse("A.ZIP|@twice.lst");
  EXPECT_EQ(size_t(tk::kMaxListFiles), twice.file_specs.size() / 2);
}

TEST(UnzipCommand, ExactListLinesAreWholeStoredNames) {
  // The manager's form: each quoted line is one stored name, read as nothing else.
  g_lists = {{"exact.lst", "\"X.TXT\"\r\n\"a,b.txt\"\r\n\"-o\"\r\n\"@inner.lst\"\r\n\"SUB\\\"\r\n\"*.*\"\r\n"},
             {"inner.lst", "README\n"}};
  UnzipCommand cmd = Parse("A.ZIP|@exact.lst");
  EXPECT_EQ((std::vector<std::string>{"X.TXT", "a,b.txt", "-o", "@inner.lst", "SUB\\", "*.*"}), cmd.exact_names);
  EXPECT_EQ("", cmd.file_specs);
  EXPECT_EQ(0, cmd.options.overwrite_all);
  EXPECT_FALSE(cmd.has_directory);
  // Exact names alone are a selection: not every member.
  EXPECT_EQ(0, cmd.options.process_all);
  // In a command text, blanks around the quotes are the text's own.
  UnzipCommand view = Parse("| A.ZIP | \"DOCS\\README.TXT\" | -o | C:\\WORK\\");
  EXPECT_EQ((std::vector<std::string>{"DOCS\\README.TXT"}), view.exact_names);
  EXPECT_EQ("C:\\WORK", view.directory);
  // A lone quote, or quotes that do not close the token, keep the old reading.
  UnzipCommand odd = Parse("A.ZIP|\"|\"\"|\"B");
  EXPECT_TRUE(odd.exact_names.empty());
  EXPECT_EQ("\",\"\",\"B,", odd.file_specs);
}

TEST(UnzipCommand, OverlongTokensAreRefused) {
  std::string long_name(tk::kArchivePathSize, 'A');
  Parse(long_name, UnzipParseResult::kTooLong);
  // 257 characters plus ".ZIP" no longer fit the 262-byte buffer with its NUL.
  Parse(std::string(258, 'A'), UnzipParseResult::kTooLong);
  Parse(std::string(257, 'A'), UnzipParseResult::kOk);
  Parse("A.ZIP|" + std::string(tk::kDirectorySize, 'D') + "\\", UnzipParseResult::kTooLong);
  Parse("A.ZIP|" + std::string(tk::kDirectorySize - 1, 'D') + "\\", UnzipParseResult::kOk);
  Parse("A.ZIP|@" + std::string(tk::kListNameSize, 'L'), UnzipParseResult::kTooLong);
}

}  // namespace
