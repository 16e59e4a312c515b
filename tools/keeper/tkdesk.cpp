// tkdesk.exe -- holds Wine's virtual desktop open for a whole test or screenshot run.
//
// Wine closes a virtual desktop about a second after its last program ends, and the next
// program then restarts it and can race the new desktop for its first windows. This program
// stays attached to the desktop until it is ended. Its one window is message-only, so no
// broadcast (a DDE initiate goes to every top-level window) ever waits for it, and it pumps
// its messages all the same.
//
//   tkdesk [ready-file]
//
// With a file named, it starts the desktop when there is none, and creates the file once the
// desktop answers: a script waits for that file, not for a guessed time.
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "TkDesktopKeeper";
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  char* ready_file = command_line;
  if (ready_file && ready_file[0] == '"') {
    ++ready_file;
    if (char* quote = std::strchr(ready_file, '"')) *quote = 0;
  }
  if (ready_file && ready_file[0]) {
    HWND desktop = GetDesktopWindow();
    DWORD_PTR answer = 0;
    if (!desktop || !SendMessageTimeoutA(desktop, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer)) return 1;
    HANDLE ready = CreateFileA(ready_file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
