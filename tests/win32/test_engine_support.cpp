// test_engine_support.cpp -- the engines' tracked allocator, error log, message pump and centring.
#include <gtest/gtest.h>

#include <string>

#include "engines/common/support.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

class EngineSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    g_engine.instance = GetModuleHandleA(nullptr);
    g_engine.owner = nullptr;
    g_engine.caption = "DIVUROD";
    g_engine.out_of_memory_id = 1045;
  }
  void TearDown() override { FreeAllBlocks(); }
};

TEST_F(EngineSupport, TrackedBlocksAreZeroedAndFreedBySlot) {
  pilot::Pilot p;
  auto* a = static_cast<unsigned char*>(AllocGlobalBlock(1000));
  auto* b = static_cast<unsigned char*>(AllocLocalBlock(200));
  ASSERT_TRUE(a && b);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(0, a[i]) << i;
  EXPECT_EQ(2, TrackedBlockCount());

  int unknown = 0;
  EXPECT_EQ(0, FreeGlobalBlock(&unknown));
  EXPECT_EQ(0, FreeLocalBlock(a));  // a global block is not in the local table
  EXPECT_EQ(2, TrackedBlockCount());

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
  EXPECT_EQ(100, TrackedBlockCount());
  EXPECT_EQ(0, FreeAllBlocks());
  EXPECT_EQ(0, TrackedBlockCount());
  EXPECT_EQ(0, FreeGlobalBlock(nullptr));
  ASSERT_TRUE(AllocGlobalBlock(16));
  EXPECT_EQ(1, TrackedBlockCount());
}

TEST_F(EngineSupport, FullTableGivesNullSilently) {
  pilot::Pilot p;
  for (int i = 0; i < kAllocationSlots; ++i) ASSERT_TRUE(AllocLocalBlock(1)) << i;
  EXPECT_EQ(nullptr, AllocLocalBlock(1));
  EXPECT_TRUE(p.seen().empty()) << p.Report();
}

TEST_F(EngineSupport, FailedAllocationIsReportedInLogAndBox) {
  std::string dir = testutil::ScratchDir("support_oom");
  std::string log = dir + "\\errorlog.txt";
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  pilot::Pilot p({pilot::Press("DIVUROD", "DIVUROD Error: Out Of Memory.", IDOK)});
  EXPECT_EQ(nullptr, AllocGlobalBlock(0xFFFFFF00u));
  ErrorLogClose();
  EXPECT_TRUE(p.problems().empty() && p.Unused().empty()) << p.Report();
  EXPECT_EQ("DIVUROD Error: Out Of Memory.\r\n", testutil::ReadFile(log));
}

TEST_F(EngineSupport, LogKeepsEveryMessageInOrderAcrossFlushes) {
  std::string dir = testutil::ScratchDir("support_log");
  std::string log = dir + "\\errorlog.txt";
  testutil::WriteFile(log, "an older log that must go");
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  std::string expected;
  // Messages of uneven lengths walk the held count across the flush mark; one message is
  // longer than the whole buffer.
  for (int i = 0; i < 3000; ++i) {
    std::string m = "message " + std::to_string(i) + std::string(i % 97, '.');
    if (i == 1500) m = std::string(70000, 'L');
    AppendToErrorLog(m.c_str());
    expected += m + "\r\n";
  }
  ErrorLogClose();
  std::string got = testutil::ReadFile(log);
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_TRUE(expected == got);
}

TEST_F(EngineSupport, LogIgnoresMessagesBeforeItIsOpen) {
  AppendToErrorLog("nowhere to go");
  std::string dir = testutil::ScratchDir("support_log_early");
  std::string log = dir + "\\errorlog.txt";
  ASSERT_EQ(0, ErrorLogOpen(log.c_str()));
  AppendToErrorLog("kept");
  ErrorLogClose();
  EXPECT_EQ("kept\r\n", testutil::ReadFile(log));
  EXPECT_EQ(2, ErrorLogOpen((dir + "\\no such folder\\errorlog.txt").c_str()));
}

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
  ResetPumpClock();
  for (int i = 0; i < 3; ++i) PostMessageA(w, WM_USER + 7, 0, 0);
  g_handled = 0;
  DWORD started = GetTickCount();
  PumpMessages();
  EXPECT_EQ(3, g_handled);  // a due pump takes everything waiting
  PostMessageA(w, WM_USER + 7, 0, 0);
  PumpMessages();
  // A busy machine may hold the test past the interval; only a quick second call proves the hold.
  if (GetTickCount() - started < kPumpIntervalMs) EXPECT_EQ(3, g_handled);
  Sleep(kPumpIntervalMs + 20);
  PumpMessages();
  EXPECT_EQ(4, g_handled);
  DestroyWindow(w);
}

TEST_F(EngineSupport, StatusTextIsHeldUntilDueAndNeverLost) {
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
  ShowStatusText(dialog, 250, "first");
  ShowStatusText(dialog, 0, "caption one");
  EXPECT_EQ("first", shown(dialog, 250));  // a window's first text shows at once
  EXPECT_EQ("caption one", shown(dialog, 0));
  ShowStatusText(dialog, 250, "second");
  ShowStatusText(dialog, 250, "third");
  ShowStatusText(dialog, 0, "caption two");
  if (GetTickCount() - started < kPumpIntervalMs) {
    EXPECT_EQ("first", shown(dialog, 250));
    EXPECT_EQ("caption one", shown(dialog, 0));
  }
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
  ShowStatusText(dialog, 250, "gone");  // a window that has gone is left alone
  FlushStatusText();
}

TEST_F(EngineSupport, CenteringUsesTheLowerHalfOfAnOddDifference) {
  HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 101, 51, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  CenterDialogOnScreen(w);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 101) >> 1, r.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 51) >> 1, r.top);
  EXPECT_EQ(101, r.right - r.left);
  DestroyWindow(w);
  CenterDialogOnScreen(nullptr);  // not a window: nothing happens
}

}  // namespace
