// test_drag_rules.cpp -- the drag operations' commands (adding and moving by drag, extracting by
// drag, the add half of a transfer) and the read-back that decides what a move may delete:
// real archives of other programs, whole and with one member damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manager/core/settings_rules.h"
#include "manager/operations/core/drag_rules.h"
#include "rules_context.h"
#include "test_paths.h"

namespace {

using namespace mgr;

// Fixes the program directory to C:\PROG, which is why the expected texts name C:\PROG\TK5TEMP as
// the work directory and C:\PROG as the home of the outside programs.
CommandContext Ctx(uint32_t flags, bool view = false, bool old = false) {
  return rules_test::Context("C:\\PROG", flags, view, old);
}

// The DPMI, compatibility, network and 32-bit bits set: none of their tokens.
constexpr uint32_t kQuietBits = kSwZipDpmi | kSwZipCompatibility | kSwNetDetect | kSwUse32BitIns;

TEST(DragRules, AddCommands) {
  const std::string pw = "pw";
  struct Case {
    const char* label;
    uint32_t flags;
    bool transfer, outside, view, old;
    // A null pointer means no password. A non-null one sends the add to the outside program even
    // with outside false, as the PKZIP password case shows.
    const std::string* password;
    Backend backend;
    // Compared character for character. Engine commands separate their arguments with "| ", runner
    // commands with single spaces, and the order of the switches is part of the result.
    const char* text;
    bool background;
  } cases[] = {
      {"engine, maximum, recursion, relative paths, quiet", kSwMaximumCompression | kSwRecurseSubdirs | kSwStoreRelativePaths,
       false, false, false, false, nullptr, Backend::kZipEngine,
       "-a| -ex| -)| -=| -~| -3| -+| --| -rp| -P| -bC:\\PROG\\TK5TEMP\\| C:\\DATA\\A.ZIP| "
       "@C:\\PROG\\TK5TEMP\\tk5files| -q",
       false},
      {"a transfer stores no paths; progress shown: no -q", kQuietBits | kSwStoreFullPaths | kSwKeepOrigArcDate, true,
       false, true, false, nullptr, Backend::kZipEngine,
       "-a| -+| --| -k| -bC:\\PROG\\TK5TEMP\\| C:\\DATA\\A.ZIP| @C:\\PROG\\TK5TEMP\\tk5files", false},
      {"overwrite off still quiet", kQuietBits, false, false, false, false, nullptr, Backend::kZipEngine,
       "-a| -+| --| -bC:\\PROG\\TK5TEMP\\| C:\\DATA\\A.ZIP| @C:\\PROG\\TK5TEMP\\tk5files| -q", false},
      {"PKZIP with the password, background", kQuietBits | kSwPassword | kSwNoCompression, false, false, false, false,
       &pw, Backend::kRunner,
       "C:\\PROG\\pkzip -a -e0 -+ -- -bC:\\PROG\\TK5TEMP\\ C:\\DATA\\A.ZIP -spw @C:\\PROG\\TK5TEMP\\tk5files", true},
      {"old PKZIP: no 2.x tokens", kSwUsePkzip | kSwMaximumCompression | kSwIncAnyFileAttrib | kSwSetToNewestDate,
       false, true, false, true, nullptr, Backend::kRunner,
       "C:\\PROG\\pkzip -a -w -o -bC:\\PROG\\TK5TEMP\\ C:\\DATA\\A.ZIP @C:\\PROG\\TK5TEMP\\tk5files", true},
      {"several volumes: -&, no -b, shown", kQuietBits | kSwMultiVolume | kSwStoreVolumeLabel | kSwSlowMemCopy, false,
       true, false, false, nullptr, Backend::kRunner,
       "C:\\PROG\\pkzip -a -& -$ -+ -- -( C:\\DATA\\A.ZIP @C:\\PROG\\TK5TEMP\\tk5files", false},
  };
  for (const Case& k : cases) {
    // A new DragAdd for each case, so that no field carries over from the case before.
    DragAdd a;
    a.transfer = k.transfer;
    a.outside = k.outside;
    a.password = k.password;
    BuiltCommand b = DragAddZip(Ctx(k.flags, k.view, k.old), "C:\\DATA\\A.ZIP", a);
    EXPECT_EQ(b.backend, k.backend) << k.label;
    EXPECT_EQ(b.text, k.text) << k.label;
    // The engine cases are never in the background. Among the runner cases, the one with
    // kSwMultiVolume is the exception that stays in the foreground.
    EXPECT_EQ(b.background, k.background) << k.label;
  }
  // ARJ: "A" (a move too: the manager deletes after the check), the switches, the password.
  DragAdd a;
  // The same list file as for ZIP, but ARJ takes it with "!" instead of "@". kSwFasterCompression
  // shows up as -m2 and kSwKeepBackup as -k.
  BuiltCommand b = DragAddArj(Ctx(kSwRecurseSubdirs | kSwKeepOrigArcDate | kSwFasterCompression | kSwKeepBackup),
                              "C:\\DATA\\B.ARJ", a);
  EXPECT_EQ(b.text, "C:\\PROG\\ARJ A C:\\DATA\\B.ARJ !C:\\PROG\\TK5TEMP\\tk5files -r -e -s1 -m2 -k -wC:\\PROG\\TK5TEMP\\");
  EXPECT_TRUE(b.background);
  // a holds a pointer to pw rather than a copy, so the string has to live until the command is
  // built. The password switch goes last in the ARJ text.
  a.password = &pw;
  b = DragAddArj(Ctx(kSwStoreFullPaths | kSwMultiVolume | kSwMaximumCompression | kSwNoCompression), "B.ARJ", a);
  EXPECT_EQ(b.text, "C:\\PROG\\ARJ A B.ARJ !C:\\PROG\\TK5TEMP\\tk5files -m1 -jm -m4 -va -wC:\\PROG\\TK5TEMP\\ -gpw");
  // kSwMultiVolume, which adds -va, also keeps this run out of the background, as it does for
  // PKZIP.
  EXPECT_FALSE(b.background);
  // Encrypted members in the target always ask, the password switch too.
  EXPECT_TRUE(DragAddNeedsPassword(0, true));
  EXPECT_TRUE(DragAddNeedsPassword(kSwPassword, false));
  // The extraction password bit has no say when adding; the extraction test below checks the
  // reverse.
  EXPECT_FALSE(DragAddNeedsPassword(kSwExtractWithPassword, false));
}

TEST(DragRules, ListNames) {
  // A transfer's add: ZIP names in the work directory, ARJ bare names, none altered.
  std::vector<std::string> extracted = {"sub\\c.txt", "a.txt", "-o", "dir/x.bin"};
  // Folders are cut off at either kind of slash, so "sub\\c.txt" and "dir/x.bin" both come down to
  // their last component. A name starting with a dash, such as "-o", passes through unchanged.
  EXPECT_EQ(TransferAddNames(extracted, "C:\\PROG\\TK5TEMP", true),
            (std::vector<std::string>{"C:\\PROG\\TK5TEMP\\c.txt", "C:\\PROG\\TK5TEMP\\a.txt", "C:\\PROG\\TK5TEMP\\-o",
                                      "C:\\PROG\\TK5TEMP\\x.bin"}));
  // The work directory is given with a trailing backslash here, and none of it may appear in the
  // ARJ names.
  EXPECT_EQ(TransferAddNames(extracted, "C:\\PROG\\TK5TEMP\\", false),
            (std::vector<std::string>{"c.txt", "a.txt", "-o", "x.bin"}));
  // A dragged folder, drive and parent entries of the directory list.
  std::string n;
  // The brackets mark a folder in the list text. They are stripped and "*.*" is added so that the
  // folder's files are named.
  ASSERT_TRUE(SelectionListName("[DOCS]", true, false, false, "C:\\SRC", &n));
  EXPECT_EQ(n, "DOCS\\*.*");
  // List rows hold tab-separated columns and the first one supplies the name. The third flag is
  // what differs from the folder call above, and here the source directory is put in front.
  ASSERT_TRUE(SelectionListName("b.txt\tB.TXT\t5", true, false, true, "C:\\SRC", &n));
  EXPECT_EQ(n, "C:\\SRC\\b.txt");
  // Drive and parent entries are refused through the return value, so callers must check it before
  // using the name.
  EXPECT_FALSE(SelectionListName("[-c-]", true, false, false, "C:\\SRC", &n));
  EXPECT_FALSE(SelectionListName("[..]", true, false, false, "C:\\SRC", &n));
  // Where an extracted member lands.
  EXPECT_EQ(ExtractedPath("sub/c.txt", true), "sub\\c.txt");
  // The flag says whether folders are kept: with it "sub/c.txt" lands in sub with a backslash, and
  // without it just the file name remains.
  EXPECT_EQ(ExtractedPath("sub/c.txt", false), "c.txt");
}

TEST(DragRules, ExtractCommands) {
  const std::string pw = "pw";
  struct Case {
    const char* label;
    uint32_t flags;
    // target_window tells a drop on a directory list from a drop on a drive button or a transfer.
    // Only the former may yield -d; the latter gets -o whatever the overwrite bit says.
    bool target_window, outside, view, old;
    const std::string* password;
    Backend backend;
    const char* text;
    bool background;
  } cases[] = {
      {"a directory list keeps folders; overwrite off shows the engine", kSwRestoreSubdirs, true, false, false, false,
       nullptr, Backend::kUnzipEngine,
       "| -d| -)| -3| -+| --| C:\\DATA\\A.ZIP| @C:\\PROG\\TK5TEMP\\tk5files", false},
      {"a drive button or a transfer: always -o, never -d", kSwRestoreSubdirs | kSwOverwriteExisting | kQuietBits, false,
       false, false, false, nullptr, Backend::kUnzipEngine,
       "| -o| -+| --| C:\\DATA\\A.ZIP| @C:\\PROG\\TK5TEMP\\tk5files| -q", false},
      {"sort, reverse, newer and label; the engine gets them even when old",
       kSwExtractByExtender | kSwExtractByDate | kSwExtractReverse | kSwExtractOnlyNewer | kSwExtractVolumeLabel,
       true, false, false, true, nullptr, Backend::kUnzipEngine,
       "| -ee| -er| -)| -n| -3| -+| --| -$| C:\\DATA\\A.ZIP| @C:\\PROG\\TK5TEMP\\tk5files", false},
      {"PKUNZIP with the password, background", kSwOverwriteExisting | kQuietBits, true, false, false, false, &pw,
       Backend::kRunner, "C:\\PROG\\pkunzip  -o -+ -- C:\\DATA\\A.ZIP @C:\\PROG\\TK5TEMP\\tk5files -spw", true},
      {"old PKUNZIP: the name sort only", kSwUsePkzip | kSwExtractByName | kSwExtractReverse | kSwExtractOnlyNewer, true,
       true, false, true, nullptr, Backend::kRunner, "C:\\PROG\\pkunzip  -en C:\\DATA\\A.ZIP @C:\\PROG\\TK5TEMP\\tk5files",
       false},
      {"several volumes: shown", kSwMultiVolume | kSwOverwriteExisting | kQuietBits, false, true, false, false, nullptr,
       Backend::kRunner, "C:\\PROG\\pkunzip  -o -+ -- C:\\DATA\\A.ZIP @C:\\PROG\\TK5TEMP\\tk5files", false},
  };
  for (const Case& k : cases) {
    DragExtract e;
    e.target_window = k.target_window;
    e.outside = k.outside;
    e.password = k.password;
    BuiltCommand b = DragExtractZip(Ctx(k.flags, k.view, k.old), "C:\\DATA\\A.ZIP", e);
    EXPECT_EQ(b.backend, k.backend) << k.label;
    // The empty slot before the first switch belongs to the text: engine commands start with "|"
    // and PKUNZIP is followed by two spaces. With overwrite off there is no -q, unlike when
    // adding.
    EXPECT_EQ(b.text, k.text) << k.label;
    // The runner cases reach the background only where kSwOverwriteExisting is set and
    // kSwMultiVolume is not.
    EXPECT_EQ(b.background, k.background) << k.label;
  }
  DragExtract e;
  e.target_window = true;
  // With a target window, kSwRestoreSubdirs selects "X" and -p1, and kSwExtractOnlyNewer adds -f.
  // The run stays in the foreground because overwriting is off.
  BuiltCommand b = DragExtractArj(Ctx(kSwRestoreSubdirs | kSwExtractOnlyNewer), "C:\\DATA\\B.ARJ", e);
  EXPECT_EQ(b.text, "C:\\PROG\\ARJ X C:\\DATA\\B.ARJ !C:\\PROG\\TK5TEMP\\tk5files -f -p1 -wC:\\PROG\\TK5TEMP\\");
  EXPECT_FALSE(b.background);
  // A drive button: "E" and -jyo, but -p1 still follows restore_subdirs.
  e.target_window = false;
  e.password = &pw;
  b = DragExtractArj(Ctx(kSwRestoreSubdirs | kSwOverwriteExisting | kSwExtractVolumeLabel | kSwMultiVolume), "B.ARJ", e);
  EXPECT_EQ(b.text, "C:\\PROG\\ARJ E B.ARJ !C:\\PROG\\TK5TEMP\\tk5files -jyo -$ -va -p1 -wC:\\PROG\\TK5TEMP\\ -gpw");
  EXPECT_FALSE(b.background);
  // Without restore_subdirs -p still makes each listed name one whole stored name.
  e.password = nullptr;
  // No bit is set at all, yet -jyo is still there: without a target window overwriting does not
  // depend on kSwOverwriteExisting.
  b = DragExtractArj(Ctx(0), "B.ARJ", e);
  EXPECT_EQ(b.text, "C:\\PROG\\ARJ E B.ARJ !C:\\PROG\\TK5TEMP\\tk5files -jyo -p -wC:\\PROG\\TK5TEMP\\");
  // The source's encrypted members ask even with extract_with_password off.
  EXPECT_TRUE(DragExtractNeedsPassword(0, true));
  EXPECT_TRUE(DragExtractNeedsPassword(kSwExtractWithPassword, false));
  // kSwPassword concerns adding, so it does not ask for a password here.
  EXPECT_FALSE(DragExtractNeedsPassword(kSwPassword, false));
}

// Reads a whole test archive. A file that cannot be opened gives an empty vector rather than an
// error, so the read-back tests check the size before indexing into the bytes.
std::vector<uint8_t> Fixture(const char* rel) {
  std::string dir = TK_FIXTURES_DIR;
  // The separator follows the one used in TK_FIXTURES_DIR. When that is a backslash, the forward
  // slashes inside rel are converted too, so callers can always write "zip/pkzip/...".
  std::string sep = dir.find('\\') != std::string::npos ? "\\" : "/";
  std::string path = dir + sep + rel;
  if (sep == "\\")
    for (char& c : path)
      if (c == '/') c = '\\';
  // Binary mode matters on Windows, where text mode would translate line ends and change the
  // archive's bytes.
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Finds a member without regard to case and gives null when there is none. The tests use the
// pointer before held is filled by another read.
const HeldMember* Named(const std::vector<HeldMember>& m, const char* name) { return FindMember(m, name); }

TEST(DragRules, ReadBackZipTellsSoundFromDamaged) {
  std::vector<uint8_t> bytes = Fixture("zip/pkzip/PKZ204EN.ZIP");
  ASSERT_GT(bytes.size(), 700000u);
  MemoryInput whole(bytes);
  std::vector<HeldMember> held;
  ASSERT_TRUE(ReadZipMembers(whole, true, &held));
  ASSERT_EQ(held.size(), 15u);
  for (const HeldMember& m : held) EXPECT_TRUE(m.tested && !m.damaged) << m.name;
  const HeldMember* gif = Named(held, "test.gif");
  ASSERT_TRUE(gif);
  // Name, CRC and size are the three facts SafelyHeld compares. The checks below change the name
  // or the CRC while keeping the rest, to show that one mismatch is enough to refuse.
  EXPECT_EQ(gif->crc, 0x195a28a8u);
  EXPECT_EQ(gif->size, 2646u);
  EXPECT_TRUE(SafelyHeld(held, {"test.GIF"}, 0x195a28a8u, 2646));
  // The whole stored path counts: the same file under another folder proves nothing.
  EXPECT_FALSE(SafelyHeld(held, {"SRC\\TEST.GIF"}, 0x195a28a8u, 2646));
  EXPECT_FALSE(SafelyHeld(held, {"C:\\SRC\\TEST.GIF"}, 0x195a28a8u, 2646));
  EXPECT_FALSE(SafelyHeld(held, {"TEST.GIF"}, 0x195a28a9u, 2646)) << "another CRC";
  EXPECT_FALSE(SafelyHeld(held, {"OTHER.GIF"}, 0x195a28a8u, 2646)) << "another name";
  // The long or the short name may be the one stored.
  EXPECT_TRUE(SafelyHeld(held, {"A Long Name.jpeg", "TEST~1.JPE"}, 0x134961cdu, 16461));

  // One byte of the deflated TEST.GIF changed: only that member fails, the rest still counts.
  std::vector<uint8_t> damaged = bytes;
  // Offset of TEST.GIF's local header in this fixture. Another archive file would need a new
  // number here.
  const size_t local = 737116;
  // The data follows the 30-byte fixed header, the name and the extra field, whose lengths are
  // little-endian words at offsets 26 and 28. With the eight characters of TEST.GIF and no extra
  // field it would start at 737116 + 38 = 737154.
  const size_t data = local + 30 + (damaged[local + 26] | damaged[local + 27] << 8) +
                      (damaged[local + 28] | damaged[local + 29] << 8);
  // XOR with a nonzero value is sure to change the byte, whatever it was.
  damaged[data + 600] ^= 0x5A;
  MemoryInput hurt(damaged);
  // Damage in one member does not fail the read: the call still returns true and the member's own
  // damaged field carries the news.
  ASSERT_TRUE(ReadZipMembers(hurt, true, &held));
  EXPECT_TRUE(Named(held, "TEST.GIF")->damaged);
  EXPECT_FALSE(SafelyHeld(held, {"TEST.GIF"}, 0x195a28a8u, 2646));
  EXPECT_TRUE(SafelyHeld(held, {"TEST.PNG"}, 0xdfafce04u, 4163));

  // An encrypted member cannot be read back: its directory entry counts, whatever its data.
  std::vector<uint8_t> locked = bytes;
  const std::string asc = "TEST.ASC";
  // Looks for the central directory entry of TEST.ASC: the signature PK 1 2 with the name 46 bytes
  // further on. Setting bit 0 of the flags at offset 8 marks the member as encrypted. The loop
  // bound keeps the signature and name reads inside the buffer.
  for (size_t i = 0; i + 46 + asc.size() < locked.size(); ++i)
    if (locked[i] == 'P' && locked[i + 1] == 'K' && locked[i + 2] == 1 && locked[i + 3] == 2 &&
        std::string(locked.begin() + i + 46, locked.begin() + i + 46 + asc.size()) == asc)
      locked[i + 8] |= 1;
  // Spoils a byte after TEST.ASC's local header, at 100 + 30 + 8 + 2 = 140. The CRC of the data
  // could no longer match, so the success below shows that the data was not tested.
  locked[100 + 30 + asc.size() + 2] ^= 0xFF;
  MemoryInput lock(locked);
  ASSERT_TRUE(ReadZipMembers(lock, true, &held));
  EXPECT_TRUE(Named(held, "TEST.ASC")->encrypted);
  EXPECT_FALSE(Named(held, "TEST.ASC")->tested);
  EXPECT_TRUE(SafelyHeld(held, {"TEST.ASC"}, 0x7ef91c5du, 13));
  // A file cut before its directory holds nothing, and nothing is safe in it.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 740000);
  MemoryInput short_file(cut);
  EXPECT_FALSE(ReadZipMembers(short_file, true, &held));
  // held still contained the members of the previous read, so this also shows that a failed read
  // clears the list.
  EXPECT_TRUE(held.empty());
  MemoryInput nothing(std::vector<uint8_t>{});
  EXPECT_FALSE(ReadZipMembers(nothing, true, &held));
}

TEST(DragRules, DraggedFilesAreStoredUnderTheirPathRule) {
  const struct {
    const char* path;
    const char* from;
    StoredPaths paths;
    const char* stored;
  } cases[] = {
      {"C:\\SRC\\DOCS\\A.TXT", "C:\\SRC", StoredPaths::kNone, "A.TXT"},
      {"C:\\SRC\\DOCS\\A.TXT", "C:\\SRC", StoredPaths::kRelative, "DOCS\\A.TXT"},
      {"C:\\SRC\\DOCS\\A.TXT", "c:\\src\\", StoredPaths::kRelative, "DOCS\\A.TXT"},
      {"C:\\SRC\\DOCS\\A.TXT", "C:\\SRC", StoredPaths::kFull, "SRC\\DOCS\\A.TXT"},
      {"C:\\A.TXT", "C:\\", StoredPaths::kRelative, "A.TXT"},
      {"C:/SRC/B.TXT", "C:\\SRC", StoredPaths::kRelative, "B.TXT"},
  };
  // SafelyHeld compares whole stored paths, so this name must match the archive's exactly. The
  // source folder is removed without regard to case or a trailing backslash, kFull drops only the
  // drive, and forward slashes are accepted.
  for (const auto& c : cases) EXPECT_EQ(DraggedStoredName(c.path, c.from, c.paths), c.stored) << c.path;
}

TEST(DragRules, ReadBackArjTestsStoredMembers) {
  std::vector<uint8_t> bytes = Fixture("arj/ARJ310.ARJ");
  ASSERT_GT(bytes.size(), 700000u);
  MemoryInput whole(bytes);
  std::vector<HeldMember> held;
  ASSERT_TRUE(ReadArjMembers(whole, true, &held));
  ASSERT_EQ(held.size(), 15u);
  EXPECT_TRUE(Named(held, "TEST.ANS")->tested);   // method 0, read back
  EXPECT_FALSE(Named(held, "TEST.BMP")->tested);  // method 1: the header counts
  // An untested member can still count as held: the CRC and size from its header are compared
  // instead.
  EXPECT_TRUE(SafelyHeld(held, {"TEST.BMP"}, 0x64c6e850u, 750054));
  EXPECT_TRUE(SafelyHeld(held, {"TEST.ANS"}, 0x5ce2f707u, 68));
  std::vector<uint8_t> damaged = bytes;
  // Flips a single bit at offset 132. TEST.ANS is stored without compression, so its CRC can be
  // checked directly and exposes the change.
  damaged[122 + 10] ^= 0x01;  // inside the stored TEST.ANS
  MemoryInput hurt(damaged);
  ASSERT_TRUE(ReadArjMembers(hurt, true, &held));
  EXPECT_TRUE(Named(held, "TEST.ANS")->damaged);
  EXPECT_FALSE(SafelyHeld(held, {"TEST.ANS"}, 0x5ce2f707u, 68));
  // As with ZIP, the damage stays with its own member and the others are still accepted.
  EXPECT_TRUE(SafelyHeld(held, {"TEST.TXT"}, 0xb8d80e3cu, 14));
  // Not an ARJ archive at all.
  MemoryInput zip(Fixture("zip/pkzip/PKZ204E0.ZIP"));
  EXPECT_FALSE(ReadArjMembers(zip, true, &held));
}

}  // namespace
