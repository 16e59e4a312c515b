// desktop_keeper.cpp -- holds the test prefix's virtual desktop open for a whole test run.
// Wine closes a desktop shortly after its last program ends; a test starting then would open
// it anew, racing the closing one (X errors on the first window) and handing the new desktop
// its own output pipes. A hidden window is enough to count as one of the desktop's programs.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "TkDesktopKeeper";
  if (!RegisterClassA(&wc)) return 1;
  if (!CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr))
    return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
