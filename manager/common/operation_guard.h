// operation_guard.h -- one archive operation at a time, from the first question it asks to its
// end: "tk5files", "cmndargs", "TKWORK" and the scratch buffers are shared, and the windows and
// settings an operation works with must outlive it.
#pragma once

#include <windows.h>

namespace opguard {

// An operation's command runs (or waits for its program).
bool Running();
// Running, or an operation asks its questions before it starts (a confirmation, New Archive,
// the Express dialogs): the frame must not close, nor the session end, under either.
bool Busy();

// Held by an operation while its command runs (ops::OperationScope).
class RunningScope {
 public:
  RunningScope();
  ~RunningScope();
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
};
// Held while an operation asks before it starts.
class Asking {
 public:
  Asking();
  ~Asking();
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;
};

// While an operation runs: says so (owned by owner, or the frame) and returns true, so that
// the caller stops before it asks or does anything.
bool RefusedWhileRunning(HWND owner);

}  // namespace opguard
