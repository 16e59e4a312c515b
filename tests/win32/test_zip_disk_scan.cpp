// test_zip_disk_scan.cpp -- the zip engine's scan on a real folder tree: masks, recursion,
// hidden and system files, folders, long and short names, disk names with their drive, and
// the times, sizes and attributes that GetFileTimeInfo reads; and the temporary archive's
// writer, whose held bytes must land where a plain writer would put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engines/zip/archive_files.h"
#include "engines/zip/command/dos_time.h"
#include "engines/zip/disk_files.h"
#include "engines/zip/scan/zip_names.h"
#include "win32_util.h"

namespace {

using namespace tk::zip;

void SetTime(const std::string& path, WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
  SYSTEMTIME t = {};
  t.wYear = y;
  t.wMonth = mo;
  t.wDay = d;
  t.wHour = h;
  t.wMinute = mi;
  t.wSecond = s;
  FILETIME local, utc;
  SystemTimeToFileTime(&t, &local);
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
  SetFileTime(f, nullptr, nullptr, &utc);
  CloseHandle(f);
}

class DiskScanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = testutil::ScratchDir("zip_disk_scan");
    for (const char* d : {"\\SUB.TXT", "\\S1", "\\S1\\S2", "\\.dot"}) CreateDirectoryA((root_ + d).c_str(), nullptr);
    for (const char* f : {"\\A.TXT", "\\b.txt", "\\HID.TXT", "\\SYS.TXT", "\\RO.TXT", "\\C.DOC",
                          "\\Long File Name.text", "\\S1\\C.TXT", "\\S1\\S2\\D.TXT", "\\.dot\\E.TXT"})
      testutil::WriteFile(root_ + f, std::string("12345"));
    SetTime(root_ + "\\A.TXT", 2003, 4, 5, 6, 7, 9);
    SetFileAttributesA((root_ + "\\HID.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((root_ + "\\SYS.TXT").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((root_ + "\\RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
    hidden_kept_ = (GetFileAttributesA((root_ + "\\HID.TXT").c_str()) & FILE_ATTRIBUTE_HIDDEN) &&
                   (GetFileAttributesA((root_ + "\\SYS.TXT").c_str()) & FILE_ATTRIBUTE_SYSTEM);
  }
  static void TearDownTestSuite() { SetFileAttributesA((root_ + "\\RO.TXT").c_str(), FILE_ATTRIBUTE_NORMAL); }

  // Disk names found for the specs, with the tree's root shown as "~".
  std::string Scan(const std::vector<std::string>& specs, const ZipRunOptions& o) {
    scanner_.reset(new FileScanner(&lister_, &entries_, SystemNameCompare));
    for (const std::string& s : specs) EXPECT_EQ(0, scanner_->ExpandWildcard(s, o)) << s;
    std::string out;
    for (const FoundName& f : scanner_->found()) {
      std::string n = f.disk_name;
      if (n.compare(0, root_.size(), root_) == 0) n = "~" + n.substr(root_.size());
      out += (out.empty() ? "" : " ") + n;
    }
    return out;
  }

  static std::string root_;
  static bool hidden_kept_;
  Win32DirectoryLister lister_;
  EntryList entries_{SystemNameCompare};
  std::unique_ptr<FileScanner> scanner_;
};
std::string DiskScanTest::root_;
bool DiskScanTest::hidden_kept_ = false;

TEST_F(DiskScanTest, MasksRecursionAndFolders) {
  ZipRunOptions flat, deep;
  deep.recurse = true;
  const struct {
    std::vector<std::string> specs;
    const ZipRunOptions& options;
    const char* found;
  } cases[] = {
      // Hidden, system and read-only files are taken; the folder SUB.TXT is not.
      {{root_ + "\\*.TXT"}, flat, "~\\A.TXT ~\\b.txt ~\\HID.TXT ~\\RO.TXT ~\\SYS.TXT"},
      // Subfolders, but none whose name begins with ".".
      {{root_ + "\\*.TXT"}, deep,
       "~\\A.TXT ~\\b.txt ~\\HID.TXT ~\\RO.TXT ~\\S1\\C.TXT ~\\S1\\S2\\D.TXT ~\\SYS.TXT"},
      {{root_ + "\\S1\\*.*"}, deep, "~\\S1\\C.TXT ~\\S1\\S2\\D.TXT"},
      // The system would also match "*.TEX" against the long name's short form; the engine
      // decides by the long name.
      {{root_ + "\\*.TEX", root_ + "\\*.D"}, flat, ""},
      {{root_ + "\\*.text"}, flat, "~\\Long File Name.text"},
      // Plain names: the system's spelling; a folder adds nothing; a missing name nothing.
      {{root_ + "\\a.txt", root_ + "\\sub.txt", root_ + "\\NONE.TXT"}, flat, "~\\A.TXT"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(cases[i].found, Scan(cases[i].specs, cases[i].options)) << "case " << i;
}

TEST_F(DiskScanTest, ShortNames) {
  char short_form[MAX_PATH] = {0};
  std::string long_path = root_ + "\\Long File Name.text";
  if (!GetShortPathNameA(long_path.c_str(), short_form, MAX_PATH) || long_path == short_form)
    GTEST_SKIP() << "no short names on this file system";
  ZipRunOptions o;
  o.short_names = true;
  Scan({root_ + "\\*.text"}, o);
  ASSERT_EQ(1u, scanner_->found().size());
  EXPECT_EQ(short_form, scanner_->found().front().disk_name);
  EXPECT_EQ(GetBaseName(short_form), scanner_->found().front().entry_name);
  EXPECT_NE(std::string::npos, scanner_->found().front().entry_name.find('~'));
}

// With another drive current, a spec on the tree's drive still names that drive's files.
TEST_F(DiskScanTest, DiskNamesKeepTheirDrive) {
  ASSERT_EQ(':', root_[1]);
  std::string before = testutil::CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  ZipRunOptions o;
  o.store_paths = true;
  std::string found = Scan({root_ + "\\S1\\*.TXT"}, o);
  SetCurrentDirectoryA(before.c_str());
  EXPECT_EQ("~\\S1\\C.TXT", found);
  const FoundName& f = scanner_->found().front();
  EXPECT_EQ(root_.substr(0, 2), f.disk_name.substr(0, 2));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_NE(0u, GetFileTimeInfo(f.disk_name, nullptr, nullptr));
  SetCurrentDirectoryA(before.c_str());
  // The entry name has neither drive nor leading separator.
  EXPECT_EQ(ExternalToInternalName(root_.substr(2), true) + "/S1/C.TXT", f.entry_name);
  EXPECT_NE('/', f.entry_name[0]);
}

TEST_F(DiskScanTest, TimesSizesAndAttributes) {
  uint32_t attr = 0x99;
  int64_t size = 0;
  EXPECT_EQ(MakeDosDateTime(2003, 4, 5, 6, 7, 9), GetFileTimeInfo(root_ + "\\A.TXT", &attr, &size));
  EXPECT_EQ(5, size);
  EXPECT_EQ(0x20u, attr);

  attr = 0x99;
  EXPECT_NE(0u, GetFileTimeInfo(root_ + "\\RO.TXT", &attr, nullptr));
  EXPECT_EQ(0x01u, attr);

  // Missing names, wildcards and plain folders give no time.
  EXPECT_EQ(0u, GetFileTimeInfo("", nullptr, nullptr));
  EXPECT_EQ(0u, GetFileTimeInfo(root_ + "\\NONE.TXT", nullptr, nullptr));
  EXPECT_EQ(0u, GetFileTimeInfo(root_ + "\\A*.TXT", nullptr, nullptr));
  size = 0;
  EXPECT_EQ(0u, GetFileTimeInfo(root_ + "\\S1/", nullptr, &size));
  EXPECT_EQ(-1, size);
}

// A found file is taken from what its folder's listing said and then from the file once it is
// open: the same time, size and attribute value as a query by its name, the same files left out;
// and a file that grew after the scan is taken as it is when it is read.
TEST_F(DiskScanTest, ListedAndOpenedFilesGiveWhatTheQueryGives) {
  Scan({root_ + "\\*.*"}, ZipRunOptions());
  ASSERT_GE(scanner_->found().size(), 7u);
  for (const FoundName& f : scanner_->found()) {
    ASSERT_TRUE(f.listed) << f.disk_name;
    uint32_t want_attr = 0x99, attr = 0x99;
    int64_t want_size = 0, size = 0;
    const uint32_t want = GetFileTimeInfo(f.disk_name, &want_attr, &want_size);
    ASSERT_NE(0u, want) << f.disk_name;
    EXPECT_EQ(want, ListedFileTimeInfo(f.disk_name, *f.listed, &size, true)) << f.disk_name;
    EXPECT_EQ(want_size, size) << f.disk_name;
    for (bool hidden_too : {true, false})
      EXPECT_EQ(GetFileTimeInfo(f.disk_name, nullptr, nullptr, hidden_too),
                ListedFileTimeInfo(f.disk_name, *f.listed, nullptr, hidden_too))
          << f.disk_name;
    HANDLE h = CreateFileA(f.disk_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << f.disk_name;
    size = 0;
    EXPECT_EQ(want, OpenedFileTimeInfo(h, *f.listed, &attr, &size, true)) << f.disk_name;
    EXPECT_EQ(want_attr, attr) << f.disk_name;
    EXPECT_EQ(want_size, size) << f.disk_name;
    CloseHandle(h);
  }

  const std::string grown = testutil::ScratchDir("zip_disk_scan_grown") + "\\G.TXT";
  testutil::WriteFile(grown, "12345");
  SetTime(grown, 2003, 4, 5, 6, 7, 8);
  Scan({grown}, ZipRunOptions());
  ASSERT_EQ(1u, scanner_->found().size());
  const FoundName f = scanner_->found().front();
  ASSERT_TRUE(f.listed);
  testutil::WriteFile(grown, "1234567890");
  SetTime(grown, 2004, 5, 6, 7, 8, 10);
  int64_t size = 0;
  EXPECT_EQ(MakeDosDateTime(2003, 4, 5, 6, 7, 8), ListedFileTimeInfo(f.disk_name, *f.listed, &size, true));
  EXPECT_EQ(5, size);
  HANDLE h = CreateFileA(grown.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  uint32_t attr = 0;
  EXPECT_EQ(MakeDosDateTime(2004, 5, 6, 7, 8, 10), OpenedFileTimeInfo(h, *f.listed, &attr, &size, true));
  EXPECT_EQ(10, size);
  EXPECT_EQ(0x20u, attr);
  CloseHandle(h);
}

// The found files' order: starting at the shared folder must not change what lstrcmpi says,
// also where the rests hold the characters it weighs apart (hyphen, apostrophe, separators
// against dots) or the shared start holds letters outside ASCII.
TEST(SystemNameOrder, SameAsTheWholeNamesComparison) {
  const char* names[] = {
      "Z:\\WORK\\TREE\\DIR00\\F0000.TXT", "Z:\\WORK\\TREE\\DIR00\\F0001.TXT",
      "Z:\\WORK\\TREE\\DIR00\\f0001.txt", "Z:\\WORK\\TREE\\DIR00\\F0001.TXT.BAK",
      "Z:\\WORK\\TREE\\DIR01\\F0000.TXT", "Z:\\WORK\\TREE\\DIR0\\F0000.TXT",
      "Z:\\WORK\\TREE\\DIR0.X", "Z:\\WORK\\TREE\\DIR0-X", "Z:\\WORK\\TREE\\DIR0X",
      "Z:\\WORK\\TREE\\co-op.txt", "Z:\\WORK\\TREE\\coop.txt", "Z:\\WORK\\TREE\\co'op.txt",
      "Z:\\WORK\\TREE\\co_op.txt", "Z:\\WORK\\TREE\\-A", "Z:\\WORK\\TREE\\A",
      "Z:\\WORK\\TREE\\", "Z:\\WORK\\TREE", "Z:\\WORK/TREE\\A", "z:\\work\\tree\\a",
      "Z:\\WORK\\CAF\xC9\\A", "Z:\\WORK\\CAF\xC9\\B", "Z:\\WORK\\CAFE\\A", "Z:\\WORK\\CAF\xE9\\A",
      "DIR00\\F0000.TXT", "DIR00\\F0000.TXT", "",
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const char* a : names)
    for (const char* b : names)
      EXPECT_EQ(sign(lstrcmpiA(a, b)), sign(SystemNameCompare(a, b))) << a << " : " << b;
}

// Writes over and behind held bytes, steps back into them and into bytes already written,
// cuts, large pieces and copies from another file, each checked against a plain model.
TEST(TemporaryArchiveWriter, EndsWithTheBytesOfAPlainWriter) {
  const std::string dir = testutil::ScratchDir("zip_file_output");
  const std::string source_name = dir + "\\SOURCE.BIN", out_name = dir + "\\OUT.BIN";
  std::string source(300000, '\0');
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (char& c : source) c = char(next(256));
  testutil::WriteFile(source_name, source);
  HANDLE from = CreateFileA(source_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE f = CreateFileA(out_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, from);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  std::string model;
  size_t pos = 0, from_pos = 0;
  tk::zip::FileOutput out(f);
  for (int step = 0; step < 400; ++step) {
    switch (next(6)) {
      case 0:
      case 1:
      case 2: {  // mostly small pieces, now and then one larger than what is held
        size_t n = next(8) == 0 ? 1 + next(150000) : 1 + next(3000);
        std::string piece = source.substr(next(100000), n);
        ASSERT_TRUE(out.Write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        model.replace(pos, std::min(piece.size(), model.size() - pos), piece);
        pos += piece.size();
        break;
      }
      case 3: {  // back a little (a header) or anywhere
        size_t to = next(2) ? pos - std::min(pos, size_t(next(200))) : next(unsigned(model.size() + 1));
        ASSERT_TRUE(out.Seek(uint32_t(to)));
        pos = to;
        break;
      }
      case 4:
        if (next(4) == 0) {
          ASSERT_TRUE(out.Truncate());
          model.resize(pos);
        }
        break;
      case 5:
        if (next(4) == 0 && from_pos < source.size()) {
          size_t n = std::min(size_t(1 + next(20000)), source.size() - from_pos);
          ASSERT_EQ(0, out.CopyFrom(from, uint32_t(n)));
          model.replace(pos, std::min(n, model.size() - pos), source.substr(from_pos, n));
          pos += n;
          from_pos += n;
        }
        break;
    }
    ASSERT_EQ(pos, out.offset()) << "step " << step;
  }
  ASSERT_TRUE(out.Flush());
  CloseHandle(f);
  CloseHandle(from);
  std::string written = testutil::ReadFile(out_name);
  ASSERT_EQ(model.size(), written.size());
  EXPECT_TRUE(model == written);
}

TEST_F(DiskScanTest, HiddenAndSystemValues) {
  if (!hidden_kept_) GTEST_SKIP() << "this file system does not keep hidden and system attributes";
  uint32_t attr = 0x99;
  EXPECT_NE(0u, GetFileTimeInfo(root_ + "\\HID.TXT", &attr, nullptr));
  EXPECT_EQ(0x02u, attr);
  attr = 0x99;
  EXPECT_NE(0u, GetFileTimeInfo(root_ + "\\SYS.TXT", &attr, nullptr));
  EXPECT_EQ(0x04u, attr);
  // Without the hidden-and-system option (which the engine never clears) they would be left out.
  EXPECT_EQ(0u, GetFileTimeInfo(root_ + "\\HID.TXT", nullptr, nullptr, false));
}

}  // namespace
