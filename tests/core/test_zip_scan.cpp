// test_zip_scan.cpp -- file scanning over a made-up folder tree: entry names from disk names,
// attribute values, the found-file order, wildcard expansion with and without recursion,
// entry marking, and repeated entry names anywhere in the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engines/zip/scan/file_scan.h"
#include "engines/zip/scan/zip_names.h"
#include "shared/wildcard.h"

namespace {

using namespace tk::zip;

// Folders by their spec prefix ("", "S1\", "Z:\DATA\"). A wildcard pattern gets every item
// of the folder, as a system that matches more loosely would; a plain name gets its item.
class FakeDisk : public DirectoryLister {
 public:
  std::map<std::string, std::vector<DirItem>> folders;
  std::map<std::string, std::string> short_paths;
  std::vector<std::string> asked;

  void File(const std::string& folder, const std::string& name, uint32_t attr = kAttrArchive) {
    folders[folder].push_back({name, attr});
  }
  void Folder(const std::string& folder, const std::string& name) {
    folders[folder].push_back({name, kAttrDirectory});
    folders[folder + name + "\\"];
  }

  std::vector<DirItem> List(const std::string& pattern) override {
    asked.push_back(pattern);
    tk::FileSpecParts p = tk::SplitFileSpec(pattern.c_str());
    auto it = folders.find(p.drive + p.directory);
    if (it == folders.end()) return {};
    std::string last = p.base + p.extension;
    if (HasWildcards(last)) {
      std::vector<DirItem> all = {{".", kAttrDirectory}, {"..", kAttrDirectory}};
      all.insert(all.end(), it->second.begin(), it->second.end());
      return all;
    }
    for (const DirItem& item : it->second)
      if (CompareNoCaseAscii(item.name.c_str(), last.c_str()) == 0) return {item};
    return {};
  }
  std::string ShortPath(const std::string& path) override {
    auto it = short_paths.find(path);
    return it == short_paths.end() ? "" : it->second;
  }
};

std::string FoundList(const FileScanner& s, bool entry_names = false) {
  std::string out;
  for (const FoundName& f : s.found()) out += (out.empty() ? "" : " ") + (entry_names ? f.entry_name : f.disk_name);
  return out;
}

std::string Marked(const EntryList& e) {
  std::string out;
  for (const EntryList::Entry& x : e.entries())
    if (x.mark) out += (out.empty() ? "" : " ") + x.entry_name;
  return out;
}

TEST(ZipNames, EntryNamesFromDiskNames) {
  const struct {
    const char* disk;
    const char* plain;  // without stored paths
    const char* paths;  // with stored paths
  } cases[] = {
      {"C:\\DATA\\A.TXT", "A.TXT", "DATA/A.TXT"},
      {"\\DATA\\readme.Txt", "readme.Txt", "DATA/readme.Txt"},
      {"//\\X/Y", "Y", "X/Y"},
      {"A.TXT", "A.TXT", "A.TXT"},
      {"c:A.TXT", "A.TXT", "A.TXT"},
      {"1:X", "1:X", "1:X"},  // only a letter makes a drive
      // The base name is behind the last separator of either kind.
      {"A/B\\C.TXT", "C.TXT", "A/B/C.TXT"},
      {"A\\B/C.TXT", "C.TXT", "A/B/C.TXT"},
      // Relative parts are never stored: an entry must not lead out of its folder.
      {"..\\X\\A.TXT", "A.TXT", "X/A.TXT"},
      {".\\A.TXT", "A.TXT", "A.TXT"},
      {"A\\..\\..\\B", "B", "B"},
      {"A\\.\\B\\..\\C", "C", "A/C"},
      {"...\\A", "A", ".../A"},
      {"A\\\\B\\.\\\\C", "C", "A/B/C"},
      {"@\\..\\\\X", "X", "X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.plain, ExternalToInternalName(c.disk, false)) << c.disk;
    EXPECT_EQ(c.paths, ExternalToInternalName(c.disk, true)) << c.disk;
  }
  EXPECT_EQ("A\\B\\C.TXT", InternalToExternalName("A/B/C.TXT"));
  EXPECT_EQ("C", GetBaseName("A\\B/C"));
  EXPECT_EQ("", GetBaseName("A\\"));
  EXPECT_EQ("NAME", GetBaseName("NAME"));
}

TEST(ZipNames, SharedFolderOfTwoNames) {
  const struct {
    const char *a, *b;
    size_t shared;
  } cases[] = {
      {"Z:\\TREE\\DIR00\\F1.TXT", "Z:\\TREE\\DIR00\\F2.TXT", 13},
      {"Z:\\TREE\\DIR00\\F1.TXT", "Z:\\TREE\\DIR01\\F1.TXT", 7},
      {"DIR/SUB\\A", "DIR/SUB\\B", 7},
      {"A\\B", "A\\B", 1},  // equal names: the rests are equal too
      {"A\\", "A\\B", 1},
      {"ABC", "ABD", 0},
      {"X\\A", "x\\A", 0},  // case differs: nothing is skipped
      {"", "", 0},
      // Past a byte of a double-byte character nothing is taken: its second byte may be "\".
      {"X\\\x83\\A\\B", "X\\\x83\\A\\C", 1},
      {"D\\\xE9T\\A", "D\\\xE9T\\B", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shared, SharedFolderLength(c.a, c.b)) << c.a << " " << c.b;
    EXPECT_EQ(c.shared, SharedFolderLength(c.b, c.a)) << c.b << " " << c.a;
  }
}

TEST(ZipNames, Attributes) {
  const struct {
    uint32_t attr;
    uint32_t value;
  } values[] = {
      {0x00, 0x20}, {0x27, 0x04}, {0x23, 0x02}, {0x21, 0x01}, {0x30, 0x10},
      {0x20, 0x20}, {0x80, 0x99}, {0x2000, 0x99},  // no DOS bit: the caller's value stays
  };
  for (const auto& c : values) EXPECT_EQ(c.value, DosAttributeValue(c.attr, 0x99)) << std::hex << c.attr;

  EXPECT_FALSE(TakesFile(kAttrDirectory | kAttrArchive, true));
  EXPECT_TRUE(TakesFile(kAttrHidden | kAttrSystem, true));
  EXPECT_FALSE(TakesFile(kAttrHidden, false));
  // A compressed or not-indexed file without the archive bit is still a file.
  EXPECT_TRUE(TakesFile(0x800, true));
  EXPECT_TRUE(TakesFile(0x2000, true));
  EXPECT_TRUE(TakesFile(0x2000, false));
}

TEST(FoundNames, SortedByTheEnginesComparisonEqualsInFront) {
  FoundNameList list;
  for (const char* n : {"b.txt", "A.TXT", "C.TXT", "B.TXT", "a.txt", "AB"}) list.Insert({n, n});
  std::string order;
  for (const FoundName& f : list) order += f.disk_name + " ";
  EXPECT_EQ("a.txt A.TXT AB B.TXT b.txt C.TXT ", order);

  // Names that come in order, as a sorted listing gives them, the last equal to the one before.
  FoundNameList in_order;
  for (const char* n : {"A", "B", "C", "c"}) in_order.Insert({n, n});
  order.clear();
  for (const FoundName& f : in_order) order += f.disk_name + " ";
  EXPECT_EQ("A B c C ", order);

  // The order is the comparison handed in, not a built-in one.
  FoundNameList reversed([](const char* a, const char* b) { return -CompareNoCaseAscii(a, b); });
  for (const char* n : {"A", "C", "B"}) reversed.Insert({n, n});
  EXPECT_EQ("C", reversed.front().disk_name);

  auto next = list.Remove(list.begin());
  EXPECT_EQ("A.TXT", next->disk_name);
  EXPECT_EQ(5u, list.size());
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.File("", "A.TXT");
    disk_.File("", "b.txt", kAttrHidden | kAttrArchive);
    disk_.File("", "SYS.TXT", kAttrSystem);
    disk_.File("", "C.DOC");
    disk_.File("", "Long Name.text");
    disk_.Folder("", "SUB.TXT");
    disk_.Folder("", ".HID");
    disk_.File(".HID\\", "X.TXT");
    disk_.Folder("", "S1");
    disk_.File("S1\\", "D.TXT");
    disk_.Folder("S1\\", "S2");
    disk_.File("S1\\S2\\", "E.TXT");
    disk_.Folder("Z:\\", "DATA");
    disk_.File("Z:\\DATA\\", "F.TXT");
    disk_.File("Z:\\", "ROOT.TXT");
    disk_.Folder("C:", "S");
    disk_.File("C:", "G.TXT");
    disk_.File("C:S\\", "H.TXT");
    disk_.Folder("DOC\\", "SUB");
    disk_.File("DOC\\SUB\\", "I.TXT");
  }
  std::string Scan(const std::vector<std::string>& specs, ZipRunOptions o = ZipRunOptions()) {
    FileScanner s(&disk_, &entries_);
    for (const std::string& spec : specs) EXPECT_EQ(0, s.ExpandWildcard(spec, o)) << spec;
    return FoundList(s);
  }
  static ZipRunOptions Recursive() {
    ZipRunOptions o;
    o.recurse = true;
    return o;
  }

  FakeDisk disk_;
  EntryList entries_;
};

TEST_F(ScanTest, Expansion) {
  ZipRunOptions paths;
  paths.store_paths = true;
  ZipRunOptions short_names;
  short_names.short_names = true;
  disk_.short_paths["Long Name.text"] = "LONGNA~1.TEX";

  const struct {
    std::vector<std::string> specs;
    ZipRunOptions options;
    const char* found;
  } cases[] = {
      // Files only, hidden and system ones too; the engine's rule filters what the system lists.
      {{"*.TXT"}, ZipRunOptions(), "A.TXT b.txt SYS.TXT"},
      // Into subfolders, but not into those whose name begins with ".".
      {{"*.TXT"}, Recursive(), "A.TXT b.txt S1\\D.TXT S1\\S2\\E.TXT SYS.TXT"},
      {{"S1\\*.*"}, Recursive(), "S1\\D.TXT S1\\S2\\E.TXT"},
      // A plain name takes the system's spelling; a folder named plainly adds nothing.
      {{"a.txt"}, ZipRunOptions(), "A.TXT"},
      {{"SUB.TXT", "NONE.TXT"}, ZipRunOptions(), ""},
      // The drive stays in the disk name.
      {{"Z:\\DATA\\*.*"}, ZipRunOptions(), "Z:\\DATA\\F.TXT"},
      {{"Z:\\*.TXT"}, Recursive(), "Z:\\DATA\\F.TXT Z:\\ROOT.TXT"},
      // Subfolder specs keep a drive without folder and a "/" spec's folder.
      {{"C:*.TXT"}, Recursive(), "C:G.TXT C:S\\H.TXT"},
      {{"DOC/*.TXT"}, Recursive(), "DOC\\SUB\\I.TXT"},
      // Short names replace the found name where the system has one.
      {{"*.text"}, short_names, "LONGNA~1.TEX"},
      {{"*.text"}, ZipRunOptions(), "Long Name.text"},
      {{"*.TXT", "A.TXT"}, paths, "A.TXT A.TXT b.txt SYS.TXT"},  // merged later, by CheckDuplicateNames
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].found, Scan(cases[i].specs, cases[i].options)) << "case " << i;

  disk_.asked.clear();
  Scan({"*.TXT"}, Recursive());
  EXPECT_NE(std::find(disk_.asked.begin(), disk_.asked.end(), "S1\\S2\\*.TXT"), disk_.asked.end());
  EXPECT_EQ(std::find(disk_.asked.begin(), disk_.asked.end(), ".HID\\*.TXT"), disk_.asked.end());
}

TEST_F(ScanTest, EntryNamesOfFoundFiles) {
  ZipRunOptions o;
  o.store_paths = true;
  o.recurse = true;
  FileScanner s(&disk_, &entries_);
  ASSERT_EQ(0, s.ExpandWildcard("Z:\\*.TXT", o));
  EXPECT_EQ("DATA/F.TXT ROOT.TXT", FoundList(s, true));
}

TEST_F(ScanTest, FoundFilesReplaceAndMarkEntries) {
  entries_.Add("readme.txt");
  entries_.Add("S1/D.TXT");
  entries_.Add("OLD.TXT");
  disk_.File("", "README.TXT");
  FileScanner s(&disk_, &entries_);
  ASSERT_EQ(0, s.ExpandWildcard("*.TXT", ZipRunOptions()));
  // README.TXT takes over readme.txt (with the disk's spelling) instead of joining the list.
  EXPECT_EQ("README.TXT", Marked(entries_));
  EXPECT_EQ("README.TXT", entries_.entries()[0].disk_name);
  EXPECT_EQ("A.TXT b.txt SYS.TXT", FoundList(s));

  // A found file also marks every entry whose disk name matches its own.
  ASSERT_EQ(0, s.ExpandWildcard("S1\\D.TXT", ZipRunOptions()));
  EXPECT_EQ("README.TXT S1/D.TXT", Marked(entries_));
  EXPECT_EQ("A.TXT b.txt S1\\D.TXT SYS.TXT", FoundList(s));  // no stored paths: a new entry D.TXT
}

TEST_F(ScanTest, DeleteAndCommentsOnlyMarkEntries) {
  entries_.Add("A.TXT");
  entries_.Add("DATA/B.TXT");
  entries_.Add("C.DOC");
  ZipRunOptions del;
  del.action = ZipAction::kDelete;
  ZipRunOptions comments;
  comments.entry_comments = true;
  for (const ZipRunOptions& o : {del, comments}) {
    for (auto& e : entries_.entries()) e.mark = false;
    disk_.asked.clear();
    FileScanner s(&disk_, &entries_);
    EXPECT_EQ(0, s.ExpandWildcard("*.TXT", o));
    EXPECT_EQ("A.TXT DATA/B.TXT", Marked(entries_));
    EXPECT_TRUE(s.found().empty());
    EXPECT_TRUE(disk_.asked.empty());  // the disk is not looked at
  }
}

TEST_F(ScanTest, ExactSpecsMarkOnlyThatStoredName) {
  for (const char* n : {"X.TXT", "SUB/X.TXT", "KEEP.TXT", "a,b.txt", "-o", "Q?.TXT", "QA.TXT", "@L"}) entries_.Add(n);
  ZipRunOptions del;
  del.action = ZipAction::kDelete;
  ZipRunOptions comments;
  comments.entry_comments = true;
  const struct {
    const char* spec;
    const char* marked;
  } cases[] = {
      {"X.TXT", "X.TXT SUB/X.TXT"},  // the engine's own rule for other callers stays
      {"\"X.TXT\"", "X.TXT"},
      {"\"SUB\\X.TXT\"", "SUB/X.TXT"},
      {"\"SUB/X.TXT\"", "SUB/X.TXT"},
      {"\"Q?.TXT\"", "Q?.TXT"},
      {"\"a,b.txt\"", "a,b.txt"},
      {"\"-o\"", "-o"},
      {"\"@L\"", "@L"},
      {"\"x.txt\"", ""},
  };
  for (const ZipRunOptions& o : {del, comments}) {
    for (const auto& c : cases) {
      for (auto& e : entries_.entries()) e.mark = false;
      FileScanner s(&disk_, &entries_);
      EXPECT_EQ(0, s.ExpandWildcard(c.spec, o));
      EXPECT_EQ(c.marked, Marked(entries_)) << c.spec;
    }
  }
  // An add names one file by its own name.
  EXPECT_EQ("S1\\D.TXT", Scan({"\"S1\\D.TXT\""}, Recursive()));
  EXPECT_EQ("", Scan({"\"*.TXT\""}));
}

struct Warnings {
  std::vector<std::string> lines;
  WarningLog log() {
    return [this](const std::string& text, const std::string& name) { lines.push_back(text + name); };
  }
};

TEST(RepeatedNames, FoundAnywhereInTheListAndReportedForEveryPair) {
  FakeDisk disk;
  EntryList entries;
  FileScanner s(&disk, &entries);
  // DATA\B.TXT sits between the two A.TXT in disk-name order.
  for (const char* n : {"DOC\\A.TXT", "DATA\\B.TXT", "DATA\\A.TXT", "X\\C", "Y\\C", "Z\\c"})
    ASSERT_EQ(0, s.AddFoundName(n, false));
  Warnings w;
  EXPECT_EQ(16, s.CheckDuplicateNames(w.log()));
  const std::vector<std::string> expected = {
      "name in zip file repeated: A.TXT", "  first full name: DATA\\A.TXT", " second full name: DOC\\A.TXT",
      "name in zip file repeated: C",     "  first full name: X\\C",        " second full name: Y\\C",
      "name in zip file repeated: c",     "  first full name: X\\C",        " second full name: Z\\c",
      "name in zip file repeated: c",     "  first full name: Y\\C",        " second full name: Z\\c",
  };
  EXPECT_EQ(expected, w.lines);
}

TEST(RepeatedNames, OneFileNamedTwiceIsKeptOnce) {
  FakeDisk disk;
  EntryList entries;
  FileScanner s(&disk, &entries);
  for (const char* n : {"DATA\\A.TXT", "data\\a.txt", "DATA\\A.TXT", "B.TXT"}) ASSERT_EQ(0, s.AddFoundName(n, false));
  Warnings w;
  EXPECT_EQ(0, s.CheckDuplicateNames(w.log()));
  EXPECT_TRUE(w.lines.empty());
  EXPECT_EQ("B.TXT DATA\\A.TXT", FoundList(s));

  // With stored paths the same base names are different entries.
  FileScanner p(&disk, &entries);
  for (const char* n : {"DOC\\A.TXT", "DATA\\A.TXT"}) ASSERT_EQ(0, p.AddFoundName(n, true));
  EXPECT_EQ(0, p.CheckDuplicateNames(w.log()));
}

// Two different files that would both replace one entry of the archive.
TEST(RepeatedNames, TwoFilesForOneEntry) {
  FakeDisk disk;
  EntryList entries;
  entries.Add("A.TXT");
  FileScanner s(&disk, &entries);
  ASSERT_EQ(0, s.AddFoundName("DATA\\A.TXT", false));
  ASSERT_EQ(0, s.AddFoundName("data\\A.TXT", false));  // the same file again: no repeat
  ASSERT_EQ(0, s.AddFoundName("DOC\\a.txt", false));
  EXPECT_TRUE(s.found().empty());
  Warnings w;
  EXPECT_EQ(16, s.CheckDuplicateNames(w.log()));
  const std::vector<std::string> expected = {"name in zip file repeated: a.txt", "  first full name: DATA\\A.TXT",
                                             " second full name: DOC\\a.txt"};
  EXPECT_EQ(expected, w.lines);
}

}  // namespace
