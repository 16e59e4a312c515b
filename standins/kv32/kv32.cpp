// kv32.cpp -- the KV32.EXE stand-in: the family's file manager as its callers see it. It
// journals its command line (TK_JOURNAL), opens a top-level window of class "KORVEL" and
// journals the WM_CLOSE that ends it.
#include <windows.h>

#include <string>

#include "standins/common/journal.h"

namespace {

LRESULT CALLBACK KorvelWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      standin::Journal("kv32", "WM_CLOSE");
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR args, int show) {
  standin::Journal("kv32", std::string("args [") + (args ? args : "") + "]");
  WNDCLASSA wc = {};
  wc.lpfnWndProc = KorvelWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "KORVEL";
  if (!RegisterClassA(&wc)) return 1;
  std::string title = std::string("Korvel ") + (args ? args : "");
  HWND w = CreateWindowA("KORVEL", title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                         instance, nullptr);
  if (!w) return 1;
  ShowWindow(w, show);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
