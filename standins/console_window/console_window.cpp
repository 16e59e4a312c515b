// console_window.cpp -- stand-in for the command shell's console: a window of class
// "ConsoleWindowClass" titled "Tamrik Command Shell". It ends when it is closed, or after a
// minute so that a test that fails never leaves it behind.
#include <windows.h>

namespace {
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY || (m == WM_TIMER && wp == 1)) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = "ConsoleWindowClass";
  if (!RegisterClassA(&wc)) return 1;
  HWND w = CreateWindowExA(0, "ConsoleWindowClass", "Tamrik Command Shell", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, instance, nullptr);
  if (!w) return 1;
  SetTimer(w, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
