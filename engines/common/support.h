// support.h -- the engines' support routines: tracked allocator, error log, message pump,
// cursors, centring and string-table message boxes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Each engine fills this in at the start of a call; the routines below read it.
struct EngineIdentity {
  HINSTANCE instance;       // the engine library's own module
  HWND owner;               // owner of every box and dialog of the call
  const char* caption;      // message-box caption
  UINT out_of_memory_id;    // string-table id reported by a failed allocation
};
extern EngineIdentity g_engine;

// One slot of a tracking table. The local table keeps 16-bit sizes, the global one 32-bit.
template <typename SizeT>
struct AllocationSlot {
  HANDLE handle;
  SizeT size;
  void* pointer;
};
constexpr int kAllocationSlots = 8192;

// Tracked, zero-filled, locked blocks: null on failure (reported once) or a full table (silent).
void* AllocLocalBlock(uint32_t bytes);
int FreeLocalBlock(void* p);   // 1 freed, 0 not held
void* AllocGlobalBlock(uint32_t bytes);
int FreeGlobalBlock(void* p);  // 1 freed, 0 not held
uint32_t GlobalBlockSize(void* p);  // the size asked for a block held; 0 for any other pointer
int FreeAllBlocks();           // frees every block held and both tables; 0
int TrackedBlockCount();       // blocks held in both tables (for tests)

// The error log of one call: messages held in a 64 KB buffer and written to errorlog.txt
// beside the library. AppendToErrorLog does nothing until ErrorLogOpen has succeeded.
constexpr uint32_t kErrorLogBufferSize = 65537;
constexpr uint32_t kErrorLogFlushMark = 65450;
// 0 ok, 1 no memory for the buffer, 2 the file cannot be created.
int ErrorLogOpen(const char* path);
void AppendToErrorLog(const char* message);
void ErrorLogClose();  // writes what is held, closes the file, frees the buffer
// "<library folder>\errorlog.txt"
void ErrorLogPathFor(HINSTANCE module, char* out, size_t out_size);

// Keeps windows painted during long work. It follows time, not calls: at most once per
// kPumpIntervalMs it shows the status text held back and dispatches the waiting messages.
// Each dispatch is a round trip to the window system, far too dear for every buffer.
constexpr DWORD kPumpIntervalMs = 50;
void PumpMessages();
// The pump's clock starts again: the next call dispatches at once (for tests).
void ResetPumpClock();

// The status window's line and caption follow time as well: the latest text is kept and
// shown at most once per interval, and at the latest by the next pump. control is the
// line's id, 0 for the window's caption.
void ShowStatusText(HWND window, int control, const char* text);
// Shows what is held back now: before a box or dialog, and when the run ends.
void FlushStatusText();

// Message box of a string-table text (owner, caption of the engine, warning icon).
int ShowResourceMessage(HWND owner, UINT id);
// Loads a string-table text; empty when the id is missing.
void LoadEngineString(UINT id, char* out, int out_size);

// Reads a whole file (shared read and write); false when it cannot be opened or read whole.
bool ReadWholeFile(const std::string& name, std::string* text);

// The engines' library entry: keeps the instance and sets the wait cursor on attach, gives
// the cursor back on detach. Always TRUE.
BOOL EngineDllMain(HINSTANCE instance, DWORD reason);

// The current directory at full length; 0 ok, 1 failure.
int GetWorkingDirectory(char* buffer, DWORD size);
int ChangeDirectory(const char* path);

void LoadWaitCursor();
void RestoreCursor();
void ApplyStatusCursor(int wait);
void SetNormalCursor();
void SetWaitCursor();
HCURSOR WaitCursor();
// The status window whose class cursor ApplyStatusCursor switches; null while none.
extern HWND g_status_window;

void CenterDialogOnScreen(HWND window);

// The directory entry of one name, as FindFirstFile gives it, but by one attribute query
// where that answers the same: FindFirstFile lists the folder to find the name. Names that
// FindFirstFile reads otherwise (wildcards, a trailing separator, colon or dot) still go
// through it. false when the name is not found.
bool QueryFileEntry(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data);
