// test_writer_modules.cpp -- PMGZ32, PMTAR32 and PMLZH32 through their exports over archives as
// today's writers make them: long and Unicode names, sparse members and sized folders extracted
// byte for byte, members that cannot be extracted refused with their reason, gzip files of
// several members, and LZH headers of every level.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "module_host.h"
#include "pilot.h"
#include "test_paths.h"
#include "viewer_test_util.h"
#include "win32_util.h"

using namespace viewer_test;
using testutil::FilesIn;

namespace {

// A UTF-8 name as the ANSI code page holds it; false when it cannot.
bool Ansi(const std::string& utf8, std::string* out) {
  out->clear();
  if (utf8.empty()) return true;
  std::wstring wide(utf8.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], int(wide.size()));
  BOOL lost = FALSE;
  char text[MAX_PATH * 2] = "";
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, text, sizeof text, nullptr, &lost);
  if (n <= 0 || bytes <= 0 || lost) return false;
  *out = std::string(text, size_t(bytes));
  return true;
}

// Extracts each listed member with ExtractIt, as the viewer does for one member; the count of
// members extracted.
int ExtractEach(ModuleHost& host, const std::string& out) {
  int done = 0;
  for (uint32_t i = 0; i < host.entries().size(); ++i) {
    host.record().highlighted = i;
    done += host.ExtractIt(out);
  }
  return done;
}

}  // namespace

TEST(WriterModules, TarListsAndExtractsWhatPythonAndBsdtarRead) {
  std::string dir = testutil::ScratchDir("writer_tar");
  for (const std::string& archive : WriterArchives("tar")) {
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(WriterPath("tar", archive), dir), 0) << archive;
    std::vector<Expected> want;
    for (const Expected& e : WriterMembers("tar"))
      if (e.archive == archive) want.push_back(e);
    ASSERT_EQ(host.entries().size(), want.size()) << archive;
    std::string out = testutil::ScratchDir("writer_tar_out");
    Boxes boxes(dir);
    ExtractEach(host, out);
    for (size_t i = 0; i < want.size(); ++i) {
      std::string name, folder;
      const bool held = Ansi(want[i].name, &name) && Ansi(want[i].folder, &folder);
      EXPECT_EQ(host.entries()[i].size, want[i].size) << archive << " " << i;
      EXPECT_EQ(host.entries()[i].date, want[i].time) << archive << " " << i;
      if (!held) {
        // A pax name the code page cannot hold is listed under the header's own name, which
        // Windows refuses as a file name: that member fails, with its box.
        EXPECT_NE(host.Name(i), want[i].name) << archive;
        EXPECT_NE(boxes.Text().find("Unable to create file."), std::string::npos) << boxes.Text();
        continue;
      }
      EXPECT_EQ(host.Name(i), name) << archive << " " << i;
      EXPECT_EQ(host.Folder(i), folder) << archive << " " << i;
      EXPECT_TRUE(Slurp(out + "\\" + name) == Slurp(WriterReference(archive, i))) << archive << " " << name;
    }
  }
}

TEST(WriterModules, TarRefusesWhatItCannotExtractAndGoesOn) {
  std::string dir = testutil::ScratchDir("writer_tar_refused");
  struct Case {
    const char* archive;
    const char* refused;  // the member named in the box
    const char* reason;
    std::vector<std::string> written;
  } cases[] = {
      {"bad_pax_size.tar", "bad.txt", "its size in the archive is damaged or negative.", {"after.txt"}},
      {"bad_pax_record.tar", "broken.txt", "the extended header before it is damaged or too long.", {"after.txt"}},
      {"bad_sparse.tar", "odd.bin", "it is a sparse file whose map is damaged", {"after.txt"}},
      {"continued.tar", "rest.bin", "it is the rest of a file begun in another volume", {"after.txt"}},
      {"negative.tar", "neg.txt", "its size in the archive is damaged or negative.", {"first.txt"}},
  };
  for (const Case& c : cases) {
    std::string out = testutil::ScratchDir("writer_tar_refused_out");
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(WriterPath("tar", c.archive), dir), 0) << c.archive;
    {
      Boxes boxes(dir);
      EXPECT_EQ(ExtractEach(host, out), int(c.written.size())) << c.archive;
      EXPECT_NE(boxes.Text().find(std::string("Unable to extract ") + c.refused + ":"), std::string::npos)
          << c.archive << ": " << boxes.Text();
      EXPECT_NE(boxes.Text().find(c.reason), std::string::npos) << c.archive << ": " << boxes.Text();
    }
    EXPECT_EQ(FilesIn(out), c.written) << c.archive;
    // ExtractIt on the refused member fails and writes nothing.
    for (uint32_t i = 0; i < host.entries().size(); ++i)
      if (host.Name(i) == c.refused) host.record().highlighted = i;
    std::string one = testutil::ScratchDir("writer_tar_refused_one");
    Boxes boxes(dir);
    EXPECT_EQ(host.ExtractIt(one), 0) << c.archive;
    EXPECT_TRUE(FilesIn(one).empty()) << c.archive;
  }
}

// A folder that carries a size is a folder: the members after it are found and extracted, and
// no box stops the selection.
TEST(WriterModules, TarFoldersWithASizeAndHostileNamesOfEverySource) {
  std::string dir = testutil::ScratchDir("writer_tar_folders");
  std::string out = testutil::ScratchDir("writer_tar_folders_out");
  {
    ModuleHost host("PMTAR32.DLL");
    ASSERT_EQ(host.Open(WriterPath("tar", "dir_sized.tar"), dir), 0);
    ASSERT_EQ(host.entries().size(), 2u);
    Boxes boxes(dir);
    EXPECT_EQ(ExtractEach(host, out), 2);
    EXPECT_EQ(boxes.Text(), "");
    EXPECT_EQ(Slurp(out + "\\f.txt"), "in d\n");
    EXPECT_EQ(Slurp(out + "\\g.txt"), "in e\n");
  }
  ModuleHost host("PMTAR32.DLL");
  ASSERT_EQ(host.Open(WriterPath("tar", "hostile_forms.tar"), dir), 0);
  ASSERT_EQ(host.entries().size(), 5u);
  // Without the stored folders every name is its last part; the folders still must not climb,
  // which the link library's extraction with stored folders shows.
  Boxes boxes(dir);
  EXPECT_EQ(ExtractEach(host, out), 5);
  EXPECT_EQ(Slurp(out + "\\drive.txt"), "drive\n");
  EXPECT_EQ(Slurp(out + "\\ok.txt"), "ok\n");
  for (const char* evil : {"evil_long.txt", "evil_pax.txt", "evil_prefix.txt"}) {
    EXPECT_TRUE(testutil::Exists(out + "\\" + evil)) << evil;
    EXPECT_FALSE(testutil::Exists(std::string(TK_SCRATCH_DIR) + "\\" + evil)) << evil;
  }
}

TEST(WriterModules, GzipExpandsEveryMemberAndRefusesDamageInAnyOfThem) {
  std::string dir = testutil::ScratchDir("writer_gzip");
  for (const Expected& x : WriterMembers("gzip")) {
    ModuleHost host("PMGZ32.DLL");
    ASSERT_EQ(host.Open(ScratchCopy(WriterPath("gzip", x.archive), dir, x.archive), dir), 0);
    EXPECT_EQ(host.entries()[0].size, x.size) << x.archive;
    std::string out = testutil::ScratchDir("writer_gzip_out");
    EXPECT_EQ(host.ExtractIt(out), 1) << x.archive;
    EXPECT_TRUE(Slurp(out + "\\" + x.name) == Slurp(WriterReference(x.archive, 0))) << x.archive;
  }
  ModuleHost host("PMGZ32.DLL");
  auto gunzip = host.Export<int(WINAPI*)(HWND, const char*, const char*, const char*, int)>("BuiltInGunzip");
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {{"bad_second.gz", "crc error"}, {"garbage_after.gz", "format violated"}, {"cut_second.gz", "Read error."}};
  for (const Case& c : cases) {
    std::string out = testutil::ScratchDir("writer_gzip_bad");
    Boxes boxes(dir);
    EXPECT_EQ(gunzip(nullptr, WriterPath("gzip", c.file).c_str(), "OUT.TXT", out.c_str(), 1), 0) << c.file;
    EXPECT_NE(boxes.Text().find(c.text), std::string::npos) << c.file << ": " << boxes.Text();
    EXPECT_TRUE(FilesIn(out).empty()) << c.file;
  }
}

TEST(WriterModules, LzhListsEveryLevelAndNamesMembersAsTheirHeadersDo) {
  std::string dir = testutil::ScratchDir("writer_lzh");
  struct Case {
    const char* file;
    std::vector<std::string> listed;  // folder|name, UTF-8
  } cases[] = {
      {"level0_nocrc.lzh", {"|OLD.TXT", "|NEXT.TXT"}},
      {"level3.lzh", {"deep\\er|three.txt", "|second.txt"}},
      {"dirs_links.lzh", {"TWO|inside.txt"}},
  };
  for (const Case& c : cases) {
    ModuleHost host("PMLZH32.DLL");
    ASSERT_EQ(host.Open(WriterPath("lzh", c.file), dir), 0) << c.file;
    std::vector<std::string> got;
    for (size_t i = 0; i < host.entries().size(); ++i) got.push_back(host.Folder(i) + "|" + host.Name(i));
    EXPECT_EQ(got, c.listed) << c.file;
  }
  // Unicode names are shown where the code page holds them; LHA is given the header's own.
  std::string arc = ScratchCopy(WriterPath("lzh", "unicode.lzh"), dir, "unicode.lzh");
  ModuleHost host("PMLZH32.DLL");
  ASSERT_EQ(host.Open(arc, dir), 0);
  ASSERT_EQ(host.entries().size(), 2u);
  std::string cafe, cjk, ete;
  ASSERT_TRUE(Ansi("caf\xc3\xa9.txt", &cafe));
  EXPECT_EQ(host.Name(0), cafe);
  EXPECT_EQ(host.Name(1), Ansi("\xe6\x97\xa5\xe6\x9c\xac.txt", &cjk) ? cjk : std::string("X.TXT"));
  EXPECT_EQ(host.Folder(1), Ansi("\xc3\xa9t\xc3\xa9", &ete) ? ete : std::string("DIR"));
  EXPECT_EQ(host.ExtractIt(dir), 1);
  EXPECT_STREQ(host.record().command, ("e /p " + arc + " " + dir + "\\ cafe.txt").c_str());
  auto del = host.Export<LRESULT(WINAPI*)(tk::viewer::ModuleRecord*, int)>("DeleteFiles");
  host.record().highlighted = 1;
  EXPECT_NE(del(&host.record(), 0), -1);
  EXPECT_STREQ(host.record().command, ("d /p " + arc + " DIR\\X.TXT").c_str());
}
