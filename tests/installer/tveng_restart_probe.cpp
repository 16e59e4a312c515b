// tveng_restart_probe.cpp -- schedules one replacement at restart and reports through its exit
// code: 0 scheduled on Windows 95, 1 not Windows 95, 2 scheduled without the flag, 3 failed
// (flag clear), 4 failed with the flag set. Started by test_tveng_win32.
#include <windows.h>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/top/tar_engine.h"

int main(int argc, char** argv) {
  if (argc != 3) return 9;
  if (get_windows_version() != 0) return 1;
  TAR_CONTEXT* c = tarObject();
  int r = tar_replace_at_reboot(argv[1], argv[2]);
  bool flag = c->flags & kCtxRestartPending;
  if (r == 0) return flag ? 0 : 2;
  return flag ? 4 : 3;
}
