// test_lists_rules.cpp -- the lists' file rules: every drop combination, the drag confirmation's
// names, path keys for the same-file test, what a name does when double-clicked or run, the
// listing report's lines and pages, and the statistics gauges.
#include <gtest/gtest.h>

#include <cctype>

#include "manager/windows/core/file_rules.h"

namespace {

using mgr::DropAction;

// Checks the rules behind the list windows as plain functions on strings and numbers: what a drop
// or a double-click does, how typed paths are placed and compared, and how a listing is laid out
// on paper. No file or window is touched; where a rule needs a drive's current folder, the test
// hands in a lambda. The list lines used here are tab-separated, with the long name first, the
// short name second and the size third, and a leading '>' marks a comment. The tests are
// independent of each other.
TEST(ListsRules, EveryDropCombinationHasItsAction) {
  // Sources run from 1 to 3 and targets from 1 to 4, where target 4 is the deleting one. The last
  // four rows step just outside those ranges, and 4 as a source is outside too, so they must give
  // None.
  struct Case {
    int source, target;
    DropAction action;
  } cases[] = {
      {1, 1, DropAction::CopyFiles},  {1, 2, DropAction::AddToZip},   {1, 3, DropAction::AddToArj},
      {1, 4, DropAction::DeleteFiles}, {2, 1, DropAction::ExtractZip}, {2, 2, DropAction::ZipToZip},
      {2, 3, DropAction::ZipToArj},   {2, 4, DropAction::DeleteZip},  {3, 1, DropAction::ExtractArj},
      {3, 2, DropAction::ArjToZip},   {3, 3, DropAction::ArjToArj},   {3, 4, DropAction::DeleteArj},
      {0, 1, DropAction::None},       {1, 0, DropAction::None},       {4, 4, DropAction::None},
      {1, 5, DropAction::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.action, mgr::DropActionFor(c.source, c.target))
        << c.source << "->" << c.target << " gave " << mgr::DropActionName(mgr::DropActionFor(c.source, c.target));
}

TEST(ListsRules, DragNamesSkipCommentsAndStopAtTheSeventhLine) {
  std::vector<std::string> lines = {"a.txt\tA.TXT\t1\t", "> Title Comment: 1:2", "Long Name.doc\tLONGNA~1.DOC\t5\t"};
  // The flag picks the second field, the short name, instead of the first. A blank follows each
  // name, the last one included.
  EXPECT_EQ("a.txt Long Name.doc ", mgr::DragConfirmNames(lines, false));
  EXPECT_EQ("A.TXT LONGNA~1.DOC ", mgr::DragConfirmNames(lines, true));
  std::vector<std::string> many;
  // Eight lines, a to h: the first six give names and the seventh turns into the dots, so neither
  // g nor h shows.
  for (int i = 0; i < 8; ++i) many.push_back(std::string(1, static_cast<char>('a' + i)) + "\tx\t1\t");
  EXPECT_EQ("a b c d e f ...", mgr::DragConfirmNames(many, false));
  many[0] = ">comment";
  EXPECT_EQ("b c d e f ...", mgr::DragConfirmNames(many, false)) << "the seventh selected line counts, not the seventh name";
}

TEST(ListsRules, SpellingsOfOnePathShareAKey) {
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"C:\\Data\\File.txt", "c:\\DATA\\file.TXT", true},
      {"C:\\Data\\File.txt", "C:\\Data\\.\\File.txt", true},
      {"C:\\Data\\File.txt", "C:\\Data\\Sub\\..\\File.txt", true},
      {"C:\\Data\\File.txt", "C:/Data//File.txt", true},
      {"C:\\Data\\File.txt", "C:\\Data\\File.txt.", true},
      {"C:\\Data\\", "C:\\Data", true},
      {"C:\\..\\Data", "C:\\Data", true},
      {"C:\\Data\\File.txt", "D:\\Data\\File.txt", false},
      {"C:\\Data\\File.txt", "C:\\Data\\File.tx", false},
      {"\\\\server\\share\\a", "\\\\SERVER\\share\\A", true},
  };
  // The key ignores case, slash direction, doubled and trailing separators, a trailing dot and "."
  // steps. It resolves ".." without climbing above the root, so C:\..\Data equals C:\Data.
  for (const Case& c : cases) EXPECT_EQ(c.same, mgr::SamePathKey(c.a, c.b)) << c.a << " / " << c.b;
  EXPECT_EQ("C:\\", mgr::CanonicalPathKey("c:\\"));
}

TEST(ListsRules, NamesAndTheirActions) {
  std::string member;
  EXPECT_EQ(mgr::MemberAction::Comment, mgr::MemberActionFor("> File Comment: 1:2", &member));
  EXPECT_EQ(mgr::MemberAction::Run, mgr::MemberActionFor("bin\\INSTALL.EXE", &member));
  EXPECT_EQ("INSTALL.EXE", member);
  EXPECT_EQ(mgr::MemberAction::Run, mgr::MemberActionFor("go.bat", &member));
  EXPECT_EQ(mgr::MemberAction::RefuseArchive, mgr::MemberActionFor("INNER.ZIP", &member));
  EXPECT_EQ(mgr::MemberAction::RefuseArchive, mgr::MemberActionFor("x\\inner.arj", &member));
  EXPECT_EQ(mgr::MemberAction::View, mgr::MemberActionFor("readme.txt", &member));

  using D = mgr::DirFileAction;
  struct DirCase {
    const char* path;
    D action;
  } dir_cases[] = {
      {"C:\\A\\DATA.ZIP", D::OpenZip},  {"C:\\A\\data.zip", D::OpenZip}, {"C:\\A\\SET.ARJ", D::OpenArj},
      {"C:\\A\\SET.A01", D::OpenArj},   {"C:\\A\\SET.A00", D::View},     {"C:\\A\\SET.ABC", D::View},
      {"C:\\A\\README.TXT", D::ShellOpen}, {"C:\\A\\set.a01", D::ShellOpen}, {"C:\\A\\GO.EXE", D::ProbeExe},
      {"C:\\A\\GO.COM", D::Nothing},    {"C:\\A\\GO.BAT", D::Nothing},
  };
  // ZIP is matched in either case, but the ARJ volume extension is not: SET.A01 opens as ARJ,
  // while set.a01 goes to the shell. A00 and ABC are not taken as volumes and are viewed.
  for (const DirCase& c : dir_cases) EXPECT_EQ(c.action, mgr::DirFileActionFor(c.path)) << c.path;

  using R = mgr::RunAction;
  struct RunCase {
    const char* name;
    R action;
  } run_cases[] = {
      {"C:\\A\\X.ARJ", R::OpenArj}, {"x.zip", R::OpenZip},     {"README.TXT", R::Associate},
      {"NOTEPAD.EXE", R::ProbeExe}, {"notepad.exe", R::ProbeExe}, {"Notepad.Exe", R::StartProgram},
      {"GO.BAT", R::StartProgram}, {"go.pif", R::StartProgram},
  };
  // An EXE name in all capitals or all small letters is probed first; the mixed Notepad.Exe is
  // started directly.
  for (const RunCase& c : run_cases) EXPECT_EQ(c.action, mgr::RunActionFor(c.name)) << c.name;
}

TEST(ListsRules, CommandWordsAreQuotedWhole) {
  EXPECT_EQ("\"C:\\Program Files\\a b.exe\"", mgr::QuoteCommandWord("C:\\Program Files\\a b.exe"));
  EXPECT_EQ("\"C:\\x.exe & del y\"", mgr::QuoteCommandWord("\"C:\\x.exe\" & del y")) << "no quote of its own ends the word";
  EXPECT_EQ("\"a.exe\"", mgr::QuoteCommandWord("  a.exe  "));
  EXPECT_EQ("C:\\d\\n.txt", mgr::JoinDirName("C:\\d", "n.txt"));
  EXPECT_EQ("C:\\n.txt", mgr::JoinDirName("C:\\", "n.txt"));
  EXPECT_EQ("C:\\d", mgr::DirectoryPart("C:\\d\\n.txt"));
}

TEST(ListsRules, FreeSpaceIsAskedOfTheRootAPathNames) {
  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\backup\\new", "C:\\"},       {"d:\\", "d:\\"},
      {"\\\\srv\\share\\dir\\x", "\\\\srv\\share\\"}, {"\\\\srv\\share", "\\\\srv\\share\\"},
      {"\\\\srv", ""},                 {"\\\\srv\\\\x", ""},
      {"..\\backup", ""},                {"", ""},
  };
  // A UNC root is server plus share with a closing backslash, added when the path lacks it. A
  // missing or empty share, or a relative path, has no root and gives an empty string.
  for (const auto& c : cases) EXPECT_EQ(c.root, mgr::FreeSpaceRoot(c.path)) << c.path;
}

TEST(ListsRules, TypedPathsArePlacedAgainstTheWindowsFolder) {
  // The window's folders: its own on Z:, a remembered one on D:, none on E:.
  auto drive_folder = [](char d) { return d == 'D' ? std::string("D:\\kept") : std::string(); };
  const struct {
    const char* folder;
    const char* typed;
    const char* placed;
  } cases[] = {
      {"Z:\\work", "dest", "Z:\\work\\dest"},
      {"Z:\\work", "..\\other", "Z:\\work\\..\\other"},
      {"Z:\\", "dest", "Z:\\dest"},
      {"Z:", "dest", "Z:\\dest"},
      {"Z:\\work", "C:\\abs\\path", "C:\\abs\\path"},
      {"Z:\\work", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"Z:\\work", "\\top", "Z:\\top"},
      {"\\\\srv\\share\\in", "\\top", "\\\\srv\\share\\top"},
      {"\\\\srv\\share\\in", "sub", "\\\\srv\\share\\in\\sub"},
      {"Z:\\work", "z:sub", "Z:\\work\\sub"},
      {"Z:\\work", "d:sub", "D:\\kept\\sub"},
      {"Z:\\work", "e:sub", "E:\\sub"},
      {"Z:\\work", "d:", "D:\\kept"},
      {"Z:\\work", "", ""},
      {"", "dest", ""},
      {"relative", "dest", ""},
  };
  // Placing only joins: "..\other" keeps its dots, which NormalPath resolves later. "\top" goes to
  // the root of the window's drive or share. "d:sub" reaches the lambda as 'D', so the letter must
  // be upper-cased before the lookup. A drive without a remembered folder starts at its root.
  // Without an absolute window folder the answer is empty.
  for (const auto& c : cases) EXPECT_EQ(c.placed, mgr::PlaceAgainst(c.folder, c.typed, drive_folder)) << c.folder << " " << c.typed;
  const struct {
    const char* path;
    const char* normal;
  } normal[] = {
      {"Z:\\work\\..\\other", "Z:\\other"}, {"Z:\\a\\.\\b\\\\c\\", "Z:\\a\\b\\c"},
      {"Z:\\..\\..", "Z:\\"},                {"Z:", "Z:\\"},
      {"z:/a/b", "z:\\a\\b"},                   {"\\\\srv\\share\\in\\..\\..", "\\\\srv\\share"},
      {"\\\\srv\\share", "\\\\srv\\share"},     {"\\\\srv", ""},
      {"relative\\x", ""},                   {"", ""},
  };
  // Unlike the comparison key, this keeps the letter case, so z:/a/b stays lower-case. Surplus
  // ".." steps stop at the drive root, or at the share for a UNC path.
  for (const auto& c : normal) EXPECT_EQ(c.normal, mgr::NormalPath(c.path)) << c.path;
  EXPECT_TRUE(mgr::PathWithin("C:\\Tree\\sub", "c:\\tree"));
  EXPECT_TRUE(mgr::PathWithin("C:\\Tree", "C:\\tree\\"));
  // A shared prefix is not enough; the match must end at a separator or at the end of the path.
  EXPECT_FALSE(mgr::PathWithin("C:\\Treetop", "C:\\tree"));
  EXPECT_FALSE(mgr::PathWithin("C:\\", "C:\\tree"));
}

TEST(ListsRules, LineBytesCountFilesOnly) {
  // Only 5 + 10 count. The folder's 99 and the comment's 77 are skipped, and the [..] line has no
  // size field at all.
  EXPECT_EQ(15, mgr::LineBytes({"a\tA\t5\t", "[sub]\t[sub]\t99\t", "> c\t\t77\t", "b\tB\t10\t", "[..]\t[..]\t"}));
}

TEST(ListsRules, ListingLinesSummaryAndTabs) {
  EXPECT_EQ("File Listing For C:\\A.ZIP:", mgr::ListingTitle("C:\\A.ZIP"));
  EXPECT_EQ("3 Files, Comp: 500 /  Size: 1000 Bytes, 50.0%", mgr::ListingSummary(3, 500, 1000));
  EXPECT_EQ("0 Files, Comp: 0 /  Size: 0 Bytes, 0.0%", mgr::ListingSummary(0, 0, 0));
  // Nothing packed would work out as 100% saved, but the summary shows 0.0%.
  EXPECT_EQ("0 Files, Comp: 0 /  Size: 4096 Bytes, 0.0%", mgr::ListingSummary(0, 0, 4096));
  EXPECT_EQ("A.TXT\t12\t10\t17%\t01-02-96\t 3:04p", mgr::PrintedListingLine("dir\\a.txt\tA.TXT\t12\t10\t17%\t01-02-96\t 3:04p"));
  EXPECT_EQ(mgr::kZipListingHeader, mgr::PrintedListingLine(mgr::kZipListingHeader));
  EXPECT_EQ(mgr::kArjListingRule, mgr::PrintedListingLine(mgr::kArjListingRule));
  EXPECT_EQ("3 Files, Comp: 1", mgr::PrintedListingLine("3 Files, Comp: 1"));
  // Two tabs in a row leave an empty piece, which is dropped but still uses up its stop. That is
  // why x lands on the third stop, 40, and not on the second.
  std::vector<mgr::TabbedPiece> pieces = mgr::SplitAtTabStops("A.TXT\t12\t\tx", mgr::ListingTabStops(true));
  ASSERT_EQ(3u, pieces.size());
  EXPECT_EQ(0, pieces[0].column);
  EXPECT_EQ(17, pieces[1].column);
  EXPECT_EQ(40, pieces[2].column);
  EXPECT_EQ("x", pieces[2].text);
}

TEST(ListsRules, ListingPagesCarryTheirHeaders) {
  // 200 lines on 66-line pages: 60 on the first, 55 on each later one.
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "n" + std::to_string(i) + "\tN" + std::to_string(i) + "\t1\t1\r\n";
  int pages = 0;
  std::vector<mgr::PrintedLine> laid = mgr::LayOutListing(text, "C:\\A.ZIP", true, 66, &pages);
  EXPECT_EQ(4, pages);
  // The page count the print dialog offers, at the edges of a page.
  struct Count {
    int lines;
    bool zip;
    int pages;
  } counts[] = {{60, true, 1}, {61, true, 2}, {116, false, 2}, {117, false, 3}};
  // The first page holds 60 lines of either kind. A later ZIP page has room for 55 and an ARJ page
  // for 56, so 60 + 56 = 116 ARJ lines just fit on two pages.
  for (const Count& c : counts) {
    std::string part;
    for (int i = 1; i <= c.lines; ++i) part += "n\tN\t1\t1\r\n";
    int n = 0;
    mgr::LayOutListing(part, "C:\\A", c.zip, 66, &n);
    EXPECT_EQ(c.pages, n) << c.lines << (c.zip ? " ZIP" : " ARJ, whose pages lose four lines to their header");
  }
  int on_page[5] = {};
  // Printed lines lose their first field, so entries start with N and a number. Asking for the
  // digit too keeps heading text out of the count.
  for (const mgr::PrintedLine& l : laid)
    if (l.text[0] == 'N' && isdigit(static_cast<unsigned char>(l.text[1]))) ++on_page[l.page];
  EXPECT_EQ(60, on_page[1]);
  EXPECT_EQ(55, on_page[2]);
  EXPECT_EQ(55, on_page[3]);
  EXPECT_EQ(30, on_page[4]);
  // Looks up a line by its page and its place on the page, both counted from 1. A place with
  // nothing printed gives "(none)", which shows up plainly in the failure text.
  auto at = [&](int page, int line) {
    for (const mgr::PrintedLine& l : laid)
      if (l.page == page && l.line == line) return l.text;
    return std::string("(none)");
  };
  EXPECT_EQ("N1\t1\t1", at(1, 1));
  EXPECT_EQ("N60\t1\t1", at(1, 60));
  EXPECT_EQ("File Listing For C:\\A.ZIP:", at(2, 1));
  EXPECT_EQ(mgr::kZipPageHeader, at(2, 3));
  EXPECT_EQ(mgr::kZipListingRule, at(2, 5));
  EXPECT_EQ("N61\t1\t1", at(2, 6));
  EXPECT_EQ("N115\t1\t1", at(2, 60));
  std::vector<mgr::PrintedLine> arj = mgr::LayOutListing(text, "C:\\A.ARJ", false, 66, &pages);
  EXPECT_EQ(mgr::kArjListingRule, arj[62].text);
  EXPECT_EQ(4, arj[62].line);
  EXPECT_EQ(5, arj[63].line);
}

TEST(ListsRules, StatisticsGauges) {
  mgr::StatGauges small = mgr::StatisticsGauges(500, 400);
  EXPECT_EQ(1u, small.original_k);
  EXPECT_EQ(1u, small.compressed_k);
  // The bytes alone would give 20%, but both gauges stand at 1 K, and equal gauges show no saving.
  EXPECT_EQ(0u, small.percent);
  mgr::StatGauges half = mgr::StatisticsGauges(10000, 4000);
  EXPECT_EQ(10u, half.original_k);
  EXPECT_EQ(4u, half.compressed_k);
  EXPECT_EQ(60u, half.percent);
  EXPECT_EQ(0u, mgr::StatisticsGauges(2000, 9000).percent) << "a member that grew shows no saving";
}

}  // namespace
