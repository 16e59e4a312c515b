// operation_guard.cpp -- the counts behind one operation at a time.
#include "manager/common/operation_guard.h"

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace opguard {
namespace {

// Two counters are raised and lowered by scope objects, so nested scopes keep a state set until
// the outermost one ends. Only a running command makes the refusal show its message; a pending
// question counts for Busy alone.
int RunningCount = 0;
int AskingCount = 0;

}  // namespace

bool Running() { return RunningCount != 0; }
bool Busy() { return RunningCount != 0 || AskingCount != 0; }

RunningScope::RunningScope() { ++RunningCount; }
RunningScope::~RunningScope() { --RunningCount; }
Asking::Asking() { ++AskingCount; }
Asking::~Asking() { --AskingCount; }

bool RefusedWhileRunning(HWND owner) {
  if (!Running()) return false;
  MsgBoxId(owner ? owner : FrameWindow, IDS_OPERATION_RUNNING);
  return true;
}

}  // namespace opguard
