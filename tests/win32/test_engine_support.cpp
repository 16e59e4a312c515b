// test_engine_support.cpp -- the engines' tracked allocator, error log, message pump and centring,
// and the file calls that Windows 95 and NT 3.51 have.
#include <gtest/gtest.h>

#include <string>

#include "engines/common/support.h"
#include "pilot.h"
#include "shared/win32/file_calls.h"
#include "win32_util.h"

namespace {

// Every test starts from the same engine globals and ends with the block tables empty. The
// allocator's tables are shared by the whole process, so tests that check exact block counts
// depend on this.
class EngineSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    g_engine.instance = GetModuleHandleA(nullptr);
    g_engine.owner = nullptr;
    // The out-of-memory test matches this text twice: as the box title and as the start of the
    // message. A change here must be made there too.
    g_engine.caption = "DIVUROD";
    g_engine.out_of_memory_id = 1045;
  }
  // Several tests leave blocks allocated on purpose, such as the one that fills the local table.
  // Without this call the next test would count them.
  void TearDown() override { FreeAllBlocks(); }
};

TEST_F(EngineSupport, TrackedBlocksAreZeroedAndFreedBySlot) {
  // The pilot is given no script, so the closing check on seen() shows that neither the
  // allocations nor the refused frees put up a box.
  pilot::Pilot p;
  auto* a = static_cast<unsigned char*>(AllocGlobalBlock(1000));
  auto* b = static_cast<unsigned char*>(AllocLocalBlock(200));
  ASSERT_TRUE(a && b);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(0, a[i]) << i;
  EXPECT_EQ(2, TrackedBlockCount());

  // The address of a stack variable never came from the allocator. Freeing it must return 0 and
  // leave the count alone.
  int unknown = 0;
  EXPECT_EQ(0, FreeGlobalBlock(&unknown));
  EXPECT_EQ(0, FreeLocalBlock(a));  // a global block is not in the local table
  EXPECT_EQ(2, TrackedBlockCount());

  // The first free returns 1 and gives up the slot, so the same pointer is unknown the second time
  // and returns 0.
  EXPECT_EQ(1, FreeGlobalBlock(a));
  EXPECT_EQ(0, FreeGlobalBlock(a));
  EXPECT_EQ(1, FreeLocalBlock(b));
  EXPECT_EQ(0, TrackedBlockCount());
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

TEST_F(EngineSupport, FreeAllBlocksEndsWithEmptyTables) {
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(AllocGlobalBlock(64));
    ASSERT_TRUE(AllocLocalBlock(64));
  }
  // The count covers both tables: 50 global and 50 local blocks make 100.
  EXPECT_EQ(100, TrackedBlockCount());
  EXPECT_EQ(0, FreeAllBlocks());
  EXPECT_EQ(0, TrackedBlockCount());
  // Null must not be taken for a block. If empty slots hold null, a plain search of the table
  // would match one here.
  EXPECT_EQ(0, FreeGlobalBlock(nullptr));
  // The tables stay usable after a full clear, and counting starts again at 1.
  ASSERT_TRUE(AllocGlobalBlock(16));
  EXPECT_EQ(1, TrackedBlockCount());
}

TEST_F(EngineSupport, FullTableGivesNullSilently) {
  pilot::Pilot p;
  // One-byte blocks make the slots run out long before memory does, so the null that follows comes
  // from the full table and not from a failed allocation.
  for (int i = 0; i < kAllocationSlots; ++i) ASSERT_TRUE(AllocLocalBlock(1)) << i;
  EXPECT_EQ(nullptr, AllocLocalBlock(1));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

TEST_F(EngineSupport, FailedAllocationIsReportedInLogAndBox) {
  std::string dir = testutil::ScratchDir("support_oom");
  std::string log = dir + "\\errorlog.txt";
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  // The expected box has to be scripted before the allocation, because a modal box would otherwise
  // hold the test with nobody to press OK.
  pilot::Pilot p({pilot::Press("DIVUROD", "DIVUROD Error: Out Of Memory.", IDOK)});
  // This is 256 bytes short of 4 GB, more than a 32-bit process can get. The table has free slots,
  // so this takes the reported failure path, unlike a full table, which is silent.
  EXPECT_EQ(nullptr, AllocGlobalBlock(0xFFFFFF00u));
  ErrorLogClose();
  // An empty Unused() proves the box did appear, and an empty problems() that nothing went wrong
  // while answering it.
  EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  EXPECT_EQ("DIVUROD Error: Out Of Memory.\r\n", testutil::ReadFile(log));
}

TEST_F(EngineSupport, LogKeepsEveryMessageInOrderAcrossFlushes) {
  std::string dir = testutil::ScratchDir("support_log");
  std::string log = dir + "\\errorlog.txt";
  // Opening must truncate: if the old text survived, the comparison at the end would fail.
  testutil::WriteFile(log, "an older log that must go");
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  std::string expected;
  // Messages of uneven lengths walk the held count across the flush mark; one message is
  // longer than the whole buffer.
  for (int i = 0; i < 3000; ++i) {
    // With the line ending, lengths run from 11 bytes at i = 0 to 108 at i = 96, then drop back,
    // so flushes fall at varying points within a message.
    std::string m = "message " + std::to_string(i) + std::string(i % 97, '.');
    // The oversized message comes midway, when earlier text may still be held. That text has to
    // reach the file first or the order breaks.
    if (i == 1500) m = std::string(70000, 'L');
    AppendToErrorLog(m.c_str());
    expected += m + "\r\n";
  }
  ErrorLogClose();
  std::string got = testutil::ReadFile(log);
  // The sizes are compared first because they give a readable failure. The contents go through
  // EXPECT_TRUE so that a mismatch does not print both long strings.
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_TRUE(expected == got);
}

TEST_F(EngineSupport, LogIgnoresMessagesBeforeItIsOpen) {
  // A message sent with no log open is dropped, not queued: the file below must hold only "kept".
  AppendToErrorLog("nowhere to go");
  std::string dir = testutil::ScratchDir("support_log_early");
  std::string log = dir + "\\errorlog.txt";
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  AppendToErrorLog("kept");
  ErrorLogClose();
  EXPECT_EQ("kept\r\n", testutil::ReadFile(log));
  EXPECT_EQ(2, ErrorLogOpen((dir + "\\no such folder\\errorlog.txt").c_str()));
}

// Only the probe message is counted, so whatever else the system sends to the window cannot
// disturb the totals.
int g_handled = 0;
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 7) ++g_handled;
  return DefWindowProcA(w, m, wp, lp);
}

TEST_F(EngineSupport, PumpFollowsTimeNotCalls) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TkPumpProbe";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("TkPumpProbe", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(w);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // This makes the next PumpMessages call due at once, whatever earlier tests did to the clock.
  // The queue was drained just before, so only the three posts below are waiting.
  ResetPumpClock();
  for (int i = 0; i < 3; ++i) PostMessageA(w, WM_USER + 7, 0, 0);
  g_handled = 0;
  // Taken before the first pump, so the measured time is never shorter than the time since that
  // pump. If it is under the interval, the second call was surely too early. Unsigned subtraction
  // stays right when the tick count wraps.
  DWORD started = GetTickCount();
  PumpMessages();
  EXPECT_EQ(3, g_handled);  // a due pump takes everything waiting
  PostMessageA(w, WM_USER + 7, 0, 0);
  PumpMessages();
  // A busy machine may hold the test past the interval; only a quick second call proves the hold.
  if (GetTickCount() - started < kPumpIntervalMs) EXPECT_EQ(3, g_handled);
  // The extra 20 ms allow for the coarse steps of GetTickCount. The message held back earlier is
  // still queued, which brings the count from 3 to 4.
  Sleep(kPumpIntervalMs + 20);
  PumpMessages();
  EXPECT_EQ(4, g_handled);
  DestroyWindow(w);
}

TEST_F(EngineSupport, StatusTextIsHeldUntilDueAndNeverLost) {
  // The windows are never made visible. Id 250 addresses the child control, and id 0 addresses the
  // caption of the window itself.
  HWND dialog = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dialog);
  HWND line = CreateWindowA("EDIT", "", WS_CHILD | ES_READONLY, 0, 0, 200, 20, dialog, HMENU(250), nullptr, nullptr);
  ASSERT_TRUE(line);
  auto shown = [&](HWND window, int id) {
    char text[64] = {0};
    if (id)
      GetDlgItemTextA(window, id, text, sizeof text);
    else
      GetWindowTextA(window, text, sizeof text);
    return std::string(text);
  };
  DWORD started = GetTickCount();
  // The control and the caption are tracked separately: showing "first" does not make "caption
  // one" wait, although both go to the same dialog.
  ShowStatusText(dialog, 250, "first");
  ShowStatusText(dialog, 0, "caption one");
  EXPECT_EQ("first", shown(dialog, 250));  // a window's first text shows at once
  EXPECT_EQ("caption one", shown(dialog, 0));
  // Only the newest held text for each target matters: "third" replaces "second", and the flush
  // shows "third".
  ShowStatusText(dialog, 250, "second");
  ShowStatusText(dialog, 250, "third");
  ShowStatusText(dialog, 0, "caption two");
  if (GetTickCount() - started < kPumpIntervalMs) {
    EXPECT_EQ("first", shown(dialog, 250));
    EXPECT_EQ("caption one", shown(dialog, 0));
  }
  // A flush writes the held texts without waiting for the interval to pass.
  FlushStatusText();
  EXPECT_EQ("third", shown(dialog, 250));
  EXPECT_EQ("caption two", shown(dialog, 0));

  // A held text reaches the window with the next due pump.
  ShowStatusText(dialog, 250, "fourth");
  Sleep(kPumpIntervalMs + 20);
  ResetPumpClock();
  PumpMessages();
  EXPECT_EQ("fourth", shown(dialog, 250));
  DestroyWindow(dialog);
  // The handle is stale by now, so both the direct call and the flush after it must cope with a
  // destroyed window.
  ShowStatusText(dialog, 250, "gone");  // a window that has gone is left alone
  FlushStatusText();
}

TEST_F(EngineSupport, CenteringUsesTheLowerHalfOfAnOddDifference) {
  HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 101, 51, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  CenterDialogOnScreen(w);
  RECT r;
  GetWindowRect(w, &r);
  // On a screen 1024 wide, 1024 - 101 = 923 and 923 >> 1 = 461, so the spare pixel goes to the
  // right. For a window wider than the screen the shift rounds down, where a division by 2 would
  // round towards zero.
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 101) >> 1, r.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 51) >> 1, r.top);
  // Centring moves the window and must not resize it.
  EXPECT_EQ(101, r.right - r.left);
  DestroyWindow(w);
  CenterDialogOnScreen(nullptr);  // not a window: nothing happens
}

// Windows 95's MoveFileEx.
BOOL WINAPI NoMoveFileEx(LPCSTR, LPCSTR, DWORD) {
  // This code says that the call does not exist, as opposed to a refused move. The failing cases
  // below check that it is not passed on as the result.
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

// Counts plain files only, so "." and ".." are skipped. The tests use it to catch temporary or
// set-aside files that were left behind.
int FilesIn(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  int n = 0;
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

TEST(FileCalls, ReplacingWithoutMoveFileExAlwaysLeavesOneOfTheFiles) {
  // Each value names the one obstacle set up for a case. A failed replace must leave both files as
  // they were, and a successful one must leave only the target, with the new contents.
  enum Hold { kNothing, kTargetOpen, kSourceOpen, kTargetReadOnly, kNoSource, kNoTarget };
  struct Case {
    const char* what;
    Hold hold;
    bool replaced;
  } cases[] = {
      {"a plain replace", kNothing, true},
      {"no target yet", kNoTarget, true},
      {"a target in use", kTargetOpen, false},
      {"a source that cannot move (the old target goes back)", kSourceOpen, false},
      {"a read-only target", kTargetReadOnly, false},
      {"no source", kNoSource, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = testutil::ScratchDir("move_replacing");
    std::string from = dir + "\\NEW.TMP", to = dir + "\\ARCHIVE.ZIP";
    if (c.hold != kNoSource) testutil::WriteFile(from, "new");
    if (c.hold != kNoTarget) testutil::WriteFile(to, "old");
    HANDLE held = INVALID_HANDLE_VALUE;
    // A share mode of 0 makes other attempts to open, rename or delete the file fail for as long
    // as this handle is open.
    if (c.hold == kTargetOpen || c.hold == kSourceOpen)
      held = CreateFileA((c.hold == kTargetOpen ? to : from).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    if (c.hold == kTargetReadOnly) SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_READONLY);
    DWORD error = tk::win32::MoveReplacing(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH, NoMoveFileEx);
    // The handle must be closed before the contents are read back, since its share mode would
    // block the test's own reads too.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Clears the read-only case, so that the file can be removed when the next round uses the same
    // folder name.
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (c.replaced) {
      EXPECT_EQ(0u, error);
      EXPECT_EQ("new", testutil::ReadFile(to));
      EXPECT_FALSE(testutil::Exists(from));
      EXPECT_EQ(1, FilesIn(dir)) << "nothing left aside";
    } else {
      EXPECT_NE(0u, error);
      // The caller must get the real reason for the failure, not the stub's "not implemented".
      EXPECT_NE(DWORD(ERROR_CALL_NOT_IMPLEMENTED), error);
      if (c.hold != kNoTarget) EXPECT_EQ("old", testutil::ReadFile(to));
      if (c.hold != kNoSource) EXPECT_EQ("new", testutil::ReadFile(from));
      // With no source, only the old target remains. Otherwise both files do, and a third would be
      // one moved aside and never put back.
      EXPECT_EQ(c.hold == kNoSource ? 1 : 2, FilesIn(dir)) << "nothing left aside";
    }
  }
  // Another drive without MOVEFILE_COPY_ALLOWED: refused as MoveFileEx refuses it, nothing made.
  std::string dir = testutil::ScratchDir("move_replacing");
  testutil::WriteFile(dir + "\\NEW.TMP", "new");
  // The check needs the scratch folder to be on a drive other than C:, or the move would not cross
  // drives.
  const char* elsewhere = "C:\\windows\\temp\\TK_NEVER.ZIP";
  EXPECT_EQ(DWORD(ERROR_NOT_SAME_DEVICE),
            tk::win32::MoveReplacing((dir + "\\NEW.TMP").c_str(), elsewhere, 0, NoMoveFileEx));
  EXPECT_EQ("new", testutil::ReadFile(dir + "\\NEW.TMP"));
  EXPECT_FALSE(testutil::Exists(elsewhere));
  // Where MoveFileEx works, it does the replace.
  dir = testutil::ScratchDir("move_replacing");
  testutil::WriteFile(dir + "\\A", "a");
  testutil::WriteFile(dir + "\\B", "b");
  // With the last two arguments left at their defaults, the system's own MoveFileEx is used
  // instead of the stub.
  EXPECT_EQ(0u, tk::win32::MoveReplacing((dir + "\\A").c_str(), (dir + "\\B").c_str()));
  EXPECT_EQ("a", testutil::ReadFile(dir + "\\B"));
}

TEST(FileCalls, ReplaceByCopyWritesBesideTheTargetFirst) {
  // From another folder (another drive's stand-in): the target takes the whole copy, the source stays.
  std::string from_dir = testutil::ScratchDir("replace_by_copy_from"), dir = testutil::ScratchDir("replace_by_copy");
  const std::string from = from_dir + "\\PROVED.ZIP", to = dir + "\\ARCHIVE.ZIP";
  testutil::WriteFile(from, "new");
  testutil::WriteFile(to, "old");
  EXPECT_EQ(0u, tk::win32::ReplaceByCopy(from.c_str(), to.c_str()));
  EXPECT_EQ("new", testutil::ReadFile(to));
  // Unlike MoveReplacing, a copy leaves the source in place, so removing it is up to the caller.
  EXPECT_EQ("new", testutil::ReadFile(from));
  EXPECT_EQ(1, FilesIn(dir)) << "no copy left beside it";
  // The last step refused (a target in use where MoveFileEx is missing): the old file stays
  // whole, and the copy made beside it is gone.
  testutil::WriteFile(to, "old");
  HANDLE held = CreateFileA(to.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The source can be read, so the copy beside the target can be made; it is the final swap that
  // fails on the open target.
  EXPECT_NE(0u, tk::win32::ReplaceByCopy(from.c_str(), to.c_str(), NoMoveFileEx));
  CloseHandle(held);
  EXPECT_EQ("old", testutil::ReadFile(to));
  EXPECT_EQ(1, FilesIn(dir)) << "no copy left beside it";
  // A source that cannot be read: nothing is made.
  EXPECT_NE(0u, tk::win32::ReplaceByCopy((from_dir + "\\GONE.ZIP").c_str(), to.c_str()));
  EXPECT_EQ("old", testutil::ReadFile(to));
  EXPECT_EQ(1, FilesIn(dir));
}

TEST(FileCalls, SizesAndSeeksKeepTheHighWord) {
  std::string dir = testutil::ScratchDir("file_calls_big");
  std::string name = dir + "\\BIG.BIN";
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  // 4 GB plus 16: the high word is 1 and the low word 0x10. Code that lost the high word would
  // report a size of 16.
  const uint64_t past4g = 0x100000010ull;  // a sparse file: nothing but its end is written
  // One byte written at 0x10000000F makes the file exactly 0x100000010 bytes long.
  ASSERT_TRUE(tk::win32::SeekFile(f, past4g - 1));
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(f, "z", 1, &put, nullptr));
  uint64_t size = 0;
  EXPECT_TRUE(tk::win32::FileSize(f, &size));
  EXPECT_EQ(past4g, size);
  // If the high word were dropped, this would land on offset 15 and read a zero instead of 'z'.
  ASSERT_TRUE(tk::win32::SeekFile(f, past4g - 1));
  char got = 0;
  DWORD n = 0;
  EXPECT_TRUE(ReadFile(f, &got, 1, &n, nullptr));
  EXPECT_EQ('z', got);
  EXPECT_TRUE(tk::win32::SeekFile(f, 0));
  // Moving by zero from the current position reports where the file pointer is, which checks
  // SeekFile independently.
  LARGE_INTEGER zero{}, at{};
  SetFilePointerEx(f, zero, &at, FILE_CURRENT);
  EXPECT_EQ(0, at.QuadPart);
  CloseHandle(f);
  DeleteFileA(name.c_str());
  EXPECT_FALSE(tk::win32::FileSize(INVALID_HANDLE_VALUE, &size));
  EXPECT_FALSE(tk::win32::SeekFile(INVALID_HANDLE_VALUE, 1));
}

TEST(FileCalls, AttributeDataMatchesGetFileAttributesEx) {
  std::string dir = testutil::ScratchDir("file_calls_attributes");
  // The text is itself twelve characters long, which is the size checked below.
  testutil::WriteFile(dir + "\\FILE.TXT", "twelve bytes");
  testutil::SetLocalWriteTime(dir + "\\FILE.TXT", 1996, 5, 4, 3, 2, 10);
  // A trailing backslash and a drive root are the hard names: FindFirstFile finds neither, so an
  // implementation built on it needs another way for them.
  for (const std::string& name : {dir + "\\FILE.TXT", dir, dir + "\\", std::string("C:\\")}) {
    SCOPED_TRACE(name);
    WIN32_FILE_ATTRIBUTE_DATA ours, theirs;
    ASSERT_TRUE(tk::win32::FileAttributeData(name.c_str(), &ours));
    ASSERT_TRUE(GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &theirs));
    EXPECT_EQ(theirs.dwFileAttributes, ours.dwFileAttributes);
    // For folders only the attributes have to agree; size and write time are compared for the file
    // alone.
    if (!(theirs.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      EXPECT_EQ(12u, ours.nFileSizeLow);
      EXPECT_EQ(0u, ours.nFileSizeHigh);
      EXPECT_EQ(0, CompareFileTime(&theirs.ftLastWriteTime, &ours.ftLastWriteTime));
    }
  }
  WIN32_FILE_ATTRIBUTE_DATA d;
  EXPECT_FALSE(tk::win32::FileAttributeData((dir + "\\MISSING").c_str(), &d));
  // FILE.TXT exists and matches this pattern, so a bare FindFirstFile would succeed here. The
  // function has to refuse it.
  EXPECT_FALSE(tk::win32::FileAttributeData((dir + "\\*.TXT").c_str(), &d)) << "a wildcard names no file";
}

// Wine draws the caption buttons with the letters of Marlett: without the font in the prefix they
// show as "0", "1" and "r", and dialogs lose their own faces too.
TEST(Prefix, WineFontsAreThere) {
  HDC dc = GetDC(nullptr);
  for (auto [face, charset] : {std::pair<const char*, BYTE>{"Marlett", SYMBOL_CHARSET}, {"MS Sans Serif", ANSI_CHARSET},
                               {"Tahoma", ANSI_CHARSET}}) {
    // CreateFont succeeds even when the face is missing, because GDI substitutes a near one. Only
    // the name read back after selecting the font shows which face was really used.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    char chosen[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof chosen, chosen);
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(font);
    EXPECT_STREQ(face, chosen);
  }
  ReleaseDC(nullptr, dc);
}

}  // namespace

