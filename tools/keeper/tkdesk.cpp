// tkdesk.cpp -- holds Wine's virtual desktop open for a whole test or screenshot run.
//
// Wine closes a virtual desktop about a second after its last program ends, and the next
// program then restarts it and can race the new desktop for its first windows. This program
// stays attached to the desktop until it is ended. Its one window is message-only, so no
// broadcast (a DDE initiate goes to every top-level window) ever waits for it, and it pumps
// its messages all the same.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "TkDesktopKeeper";
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
