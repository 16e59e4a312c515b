// test_runtime_imports.cpp -- the deliverables' import slots for the runtime's later calls, on a
// system that has none of them: this program's own thread runtime runs on their fallbacks.
#include <windows.h>
#define TK_RUNTIME_LOOKUP(name) ((void)(name), FARPROC(nullptr))
#include "shared/win32/runtime_imports.cpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

LONG WINAPI NoHandler(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

TEST(RuntimeImports, FallbacksStandInForTheMissingCalls) {
  DWORD before = GetTickCount();
  ULONGLONG ticks = GetTickCount64();
  EXPECT_GE(ticks, before);
  EXPECT_LT(ticks - before, 1000u);

  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);

  EXPECT_FALSE(IsDebuggerPresent());
  EXPECT_EQ(nullptr, AddVectoredExceptionHandler(1, NoHandler));
  EXPECT_EQ(0u, RemoveVectoredExceptionHandler(nullptr));

  DWORD_PTR mine = 0, system = 0;
  EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &mine, &system));
  EXPECT_EQ(1u, mine);
  EXPECT_EQ(1u, system);
  SetLastError(0);
  EXPECT_FALSE(SetProcessAffinityMask(GetCurrentProcess(), 1));
  EXPECT_EQ(DWORD(ERROR_CALL_NOT_IMPLEMENTED), GetLastError());

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD flags = 7;
  EXPECT_TRUE(GetHandleInformation(event, &flags));
  EXPECT_EQ(0u, flags);
  CloseHandle(event);
}

// What the runtime does with them: threads, locks, and a wait that times out.
TEST(RuntimeImports, ThreadsLocksAndTimedWaitsRunOnTheFallbacks) {
  std::mutex lock;
  std::condition_variable signal;
  bool started = false, timed_out = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> held(lock);
    started = true;
    signal.notify_all();
    timed_out = !signal.wait_for(held, std::chrono::milliseconds(50), [] { return false; });
  });
  {
    std::unique_lock<std::mutex> held(lock);
    EXPECT_TRUE(signal.wait_for(held, std::chrono::seconds(20), [&] { return started; }));
  }
  worker.join();
  EXPECT_TRUE(timed_out);
}

}  // namespace
