// support.cpp -- the engines' support routines (see support.h).
#include "engines/common/support.h"

#include <cstring>

#include "shared/win32/file_calls.h"

// Gives an engine call its tracked memory, error log, message pump, status text and cursors, all
// held in globals that g_engine's fields steer. A failed allocation is written to the log and then
// shown in a box. Appending to the log also pumps messages, and the pump shows the status text
// held back, so window procedures can run inside what looks like a plain log write. ErrorLogOpen
// must succeed before messages are kept, and LoadWaitCursor must run before the cursor switches
// have handles to use.
EngineIdentity g_engine = {nullptr, nullptr, "DIVUROD", 0};
HWND g_status_window = nullptr;

namespace {

typedef AllocationSlot<uint16_t> LocalSlot;
typedef AllocationSlot<uint32_t> GlobalSlot;

HGLOBAL g_local_table_handle = nullptr;
LocalSlot* g_local_table = nullptr;
HGLOBAL g_global_table_handle = nullptr;
GlobalSlot* g_global_table = nullptr;

// An engine without an out-of-memory message (id 0) fails its allocations silently.
void ReportOutOfMemory() {
  if (!g_engine.out_of_memory_id) return;
  char text[256];
  LoadEngineString(g_engine.out_of_memory_id, text, sizeof text);
  AppendToErrorLog(text);
  ShowResourceMessage(g_engine.owner, g_engine.out_of_memory_id);
}

// Builds the table on first use. GMEM_ZEROINIT matters, because a null handle is what marks a slot
// as free. FreeAllBlocks resets the table pointer, so a later allocation starts a new table here.
template <typename Slot>
bool EnsureTable(HGLOBAL* handle, Slot** table) {
  if (*table) return true;
  *handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Slot) * kAllocationSlots);
  if (*handle) *table = static_cast<Slot*>(GlobalLock(*handle));
  if (!*table) {
    if (*handle) GlobalFree(*handle);
    *handle = nullptr;
    ReportOutOfMemory();
    return false;
  }
  return true;
}

template <typename Slot>
Slot* FirstFreeSlot(Slot* table) {
  for (int i = 0; i < kAllocationSlots; ++i)
    if (!table[i].handle) return &table[i];
  return nullptr;
}

// Finds a block by its locked address. Blocks stay locked until they are freed, so the address
// cannot move and can serve as the key. A null pointer or a table not built yet finds nothing.
template <typename Slot>
Slot* FindSlot(Slot* table, void* p) {
  if (!table || !p) return nullptr;
  for (int i = 0; i < kAllocationSlots; ++i)
    if (table[i].handle && table[i].pointer == p) return &table[i];
  return nullptr;
}

// Error log state of the call.
HGLOBAL g_log_handle = nullptr;
// Non-null only while the log is open; AppendToErrorLog and ErrorLogClose test it for that.
char* g_log = nullptr;
uint32_t g_log_count = 0;
HANDLE g_log_file = INVALID_HANDLE_VALUE;

void WriteLogBytes(const char* p, uint32_t n) {
  DWORD written;
  if (g_log_file != INVALID_HANDLE_VALUE && n) WriteFile(g_log_file, p, n, &written, nullptr);
}

void FlushLog() {
  WriteLogBytes(g_log, g_log_count);
  g_log_count = 0;
  // Zeroing again keeps a NUL behind whatever is appended next, and ErrorLogClose measures the
  // rest with strlen. The 65535 bytes cleared are all that messages can occupy.
  std::memset(g_log, 0, kErrorLogBufferSize - 2);
}

DWORD g_last_pump = 0;
bool g_pumped = false;
// Enough for the paints and input that gather in one interval; the rest waits for the next.
constexpr int kPumpBatch = 64;

// The status text held back: one slot for the line, one for the caption.
struct HeldText {
  HWND window = nullptr;
  int control = 0;
  std::string text;
  bool held = false;
  // Tick count of the last showing; it means something only once ever_shown is set.
  DWORD shown_at = 0;
  bool ever_shown = false;
};
HeldText g_held_line, g_held_caption;

void ShowHeld(HeldText& h, DWORD now) {
  if (!h.held) return;
  // The slot is marked as shown before the window call, since setting the text sends a message
  // whose handler may come back here. Text for a window that is gone is dropped.
  h.held = false;
  h.shown_at = now;
  h.ever_shown = true;
  if (!IsWindow(h.window)) return;
  if (h.control)
    SetDlgItemTextA(h.window, h.control, h.text.c_str());
  else
    SetWindowTextA(h.window, h.text.c_str());
}
HCURSOR g_saved_cursor = nullptr;
HCURSOR g_wait_cursor = nullptr;

}  // namespace

// Takes a slot before asking for memory, so a full table returns null with nothing to undo. The
// block is locked at once and stays so until FreeLocalBlock or FreeAllBlocks.
void* AllocLocalBlock(uint32_t bytes) {
  if (!EnsureTable(&g_local_table_handle, &g_local_table)) return nullptr;
  LocalSlot* slot = FirstFreeSlot(g_local_table);
  if (!slot) return nullptr;
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
  if (!h) {
    ReportOutOfMemory();
    return nullptr;
  }
  slot->handle = h;
  slot->size = uint16_t(bytes);
  slot->pointer = LocalLock(h);
  return slot->pointer;
}

int FreeLocalBlock(void* p) {
  LocalSlot* slot = FindSlot(g_local_table, p);
  if (!slot) return 0;
  LocalUnlock(slot->handle);
  LocalFree(slot->handle);
  *slot = LocalSlot{};
  return 1;
}

void* AllocGlobalBlock(uint32_t bytes) {
  if (!EnsureTable(&g_global_table_handle, &g_global_table)) return nullptr;
  GlobalSlot* slot = FirstFreeSlot(g_global_table);
  if (!slot) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h) {
    ReportOutOfMemory();
    return nullptr;
  }
  slot->handle = h;
  slot->size = bytes;
  slot->pointer = GlobalLock(h);
  return slot->pointer;
}

// Only a pointer exactly as AllocGlobalBlock returned it is found; an address inside a block gives
// 0 and frees nothing. Clearing the slot makes it available again.
int FreeGlobalBlock(void* p) {
  GlobalSlot* slot = FindSlot(g_global_table, p);
  if (!slot) return 0;
  GlobalUnlock(slot->handle);
  GlobalFree(slot->handle);
  *slot = GlobalSlot{};
  return 1;
}

uint32_t GlobalBlockSize(void* p) {
  GlobalSlot* slot = FindSlot(g_global_table, p);
  return slot ? slot->size : 0;
}

// Ends every tracked pointer at once, so callers must not use one afterwards. The blocks go first
// because their handles are stored in the tables, which are freed last. Calling it with no tables
// built does nothing.
int FreeAllBlocks() {
  if (g_local_table) {
    for (int i = 0; i < kAllocationSlots; ++i)
      if (g_local_table[i].handle) {
        LocalUnlock(g_local_table[i].handle);
        LocalFree(g_local_table[i].handle);
      }
    GlobalUnlock(g_local_table_handle);
    GlobalFree(g_local_table_handle);
    g_local_table = nullptr;
    g_local_table_handle = nullptr;
  }
  if (g_global_table) {
    for (int i = 0; i < kAllocationSlots; ++i) {
      GlobalSlot& s = g_global_table[i];
      if (s.handle && GlobalSize(s.handle)) {
        GlobalUnlock(s.handle);
        GlobalFree(s.handle);
        s = GlobalSlot{};
      }
    }
    GlobalUnlock(g_global_table_handle);
    GlobalFree(g_global_table_handle);
    g_global_table = nullptr;
    g_global_table_handle = nullptr;
  }
  return 0;
}

int TrackedBlockCount() {
  int n = 0;
  for (int i = 0; g_local_table && i < kAllocationSlots; ++i) n += g_local_table[i].handle != nullptr;
  for (int i = 0; g_global_table && i < kAllocationSlots; ++i) n += g_global_table[i].handle != nullptr;
  return n;
}

int ErrorLogOpen(const char* path) {
  // The buffer comes before the file, because CREATE_ALWAYS empties an existing log. When memory
  // runs out, the old file is left as it was.
  g_log_handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kErrorLogBufferSize);
  if (!g_log_handle) return 1;
  g_log_file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_log_file == INVALID_HANDLE_VALUE) {
    GlobalFree(g_log_handle);
    g_log_handle = nullptr;
    return 2;
  }
  g_log = static_cast<char*>(GlobalLock(g_log_handle));
  g_log_count = 0;
  return 0;
}

void AppendToErrorLog(const char* message) {
  if (!g_log) return;
  uint32_t len = uint32_t(std::strlen(message));
  // Flush early when the message would not fit behind what is held; the buffer must
  // keep its closing NUL.
  if (g_log_count > kErrorLogFlushMark || g_log_count + len + 2 > kErrorLogBufferSize - 2)
    FlushLog();
  // The limit is 65535 bytes with the line end, so a message of 65533 characters is still held and
  // one of 65534 goes straight to the file. What was held has been flushed by then, which keeps
  // the messages in order.
  if (len + 2 > kErrorLogBufferSize - 2) {
    WriteLogBytes(message, len);
    WriteLogBytes("\r\n", 2);
  } else {
    std::memcpy(g_log + g_log_count, message, len);
    std::memcpy(g_log + g_log_count + len, "\r\n", 2);
    g_log_count += len + 2;
  }
  PumpMessages();
}

// Closes whatever is open and resets the state, so calling it twice or after a failed ErrorLogOpen
// does no harm.
void ErrorLogClose() {
  if (g_log) {
    WriteLogBytes(g_log, uint32_t(std::strlen(g_log)));
    GlobalUnlock(g_log_handle);
    GlobalFree(g_log_handle);
  }
  if (g_log_file != INVALID_HANDLE_VALUE) CloseHandle(g_log_file);
  g_log = nullptr;
  g_log_handle = nullptr;
  g_log_count = 0;
  g_log_file = INVALID_HANDLE_VALUE;
}

void ErrorLogPathFor(HINSTANCE module, char* out, size_t out_size) {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(module, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (slash) *slash = 0;
  // The 14 is the 13 characters of the appended name plus a NUL, so out_size must be larger than
  // that. With 260, at most 245 characters of folder are kept and the result needs 259 bytes.
  lstrcpynA(out, path, int(out_size) - 14);
  lstrcatA(out, "\\errorlog.txt");
}

void PumpMessages() {
  DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x20 is 48 ms,
  // still inside the interval. g_pumped lets the first call through whatever the clock says.
  if (g_pumped && now - g_last_pump < kPumpIntervalMs) return;
  g_pumped = true;
  // The time is stored before anything is dispatched, so a handler that calls PumpMessages again
  // within the interval returns at once instead of nesting.
  g_last_pump = now;
  ShowHeld(g_held_line, now);
  ShowHeld(g_held_caption, now);
  MSG msg;
  for (int i = 0; i < kPumpBatch && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ResetPumpClock() { g_pumped = false; }

// Keeps only the newest text of each slot. With a 50 ms interval, texts at 0, 20 and 40 ms show
// the first at once; the third replaces the second and waits for a pump, a flush or a later call.
void ShowStatusText(HWND window, int control, const char* text) {
  HeldText& h = control ? g_held_line : g_held_caption;
  if (h.window != window) h.ever_shown = false;  // a new window shows its first text at once
  h.window = window;
  h.control = control;
  h.text = text;
  h.held = true;
  DWORD now = GetTickCount();
  if (!h.ever_shown || now - h.shown_at >= kPumpIntervalMs) ShowHeld(h, now);
}

void FlushStatusText() {
  DWORD now = GetTickCount();
  ShowHeld(g_held_line, now);
  ShowHeld(g_held_caption, now);
}

void LoadEngineString(UINT id, char* out, int out_size) {
  out[0] = 0;
  if (!LoadStringA(g_engine.instance, id, out, out_size)) out[0] = 0;
}

int ShowResourceMessage(HWND owner, UINT id) {
  // The box blocks the run, so the newest status text has to be on screen before it opens.
  FlushStatusText();
  char text[256];
  LoadEngineString(id, text, 131);
  return MessageBoxA(owner, text, g_engine.caption, MB_ICONWARNING);
}

int GetWorkingDirectory(char* buffer, DWORD size) {
  DWORD n = GetCurrentDirectoryA(size, buffer);
  // When the buffer is too small the call returns the size needed, NUL included, so a result of
  // size or more means that no path was stored.
  return (n == 0 || n >= size) ? 1 : 0;
}

int ChangeDirectory(const char* path) { return SetCurrentDirectoryA(path) ? 0 : 1; }

// Remembers the cursor in use as the one to give back. A second call while the wait cursor is
// showing would save that one instead.
void LoadWaitCursor() {
  g_saved_cursor = GetCursor();
  g_wait_cursor = LoadCursorA(nullptr, IDC_WAIT);
  SetCursor(g_wait_cursor);
}

void RestoreCursor() { SetCursor(g_saved_cursor); }

HCURSOR WaitCursor() { return g_wait_cursor; }

void ApplyStatusCursor(int wait) {
  HCURSOR c = wait ? g_wait_cursor : g_saved_cursor;
  // The class cursor is changed too, because default window handling sets it again whenever the
  // mouse moves over the window.
  if (g_status_window) SetClassLongPtrA(g_status_window, GCLP_HCURSOR, LONG_PTR(c));
  SetCursor(c);
}

void SetNormalCursor() { ApplyStatusCursor(0); }
void SetWaitCursor() { ApplyStatusCursor(1); }

void CenterDialogOnScreen(HWND window) {
  if (!IsWindow(window)) return;
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // A window 400 wide on a 1920 screen gets x = 760. One larger than the screen gets a negative
  // origin and overhangs both sides equally.
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) >> 1;
  int y = (GetSystemMetrics(SM_CYSCREEN) - h) >> 1;
  MoveWindow(window, x, y, w, h, TRUE);
}

bool QueryFileEntry(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data) {
  size_t n = std::strlen(name);
  // The length test comes first because name[n - 1] needs at least one character; an empty name
  // goes to FindFirstFileA.
  bool plain = n > 0 && !std::strpbrk(name, "*?") && !std::strchr("\\/:.", name[n - 1]);
  if (plain) return tk::win32::FileAttributeData(name, data);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(name, &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  tk::win32::AttributeDataOf(fd, data);
  return true;
}

bool ReadWholeFile(const std::string& name, std::string* text) {
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok) {
    text->assign(size, '\0');
    DWORD got = 0;
    // An empty file succeeds without a read. After a short or failed read the text already has the
    // full size, so callers must not use it when the result is false.
    ok = size == 0 || (ReadFile(f, &(*text)[0], size, &got, nullptr) && got == size);
  }
  CloseHandle(f);
  return ok;
}

BOOL EngineDllMain(HINSTANCE instance, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_engine.instance = instance;
    LoadWaitCursor();
  } else if (reason == DLL_PROCESS_DETACH) {
    RestoreCursor();
  }
  return TRUE;
}
