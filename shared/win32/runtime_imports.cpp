// runtime_imports.cpp -- the calls the compiler's runtime (its thread library) imports that the
// first Windows 95 or NT 3.51 lack. Each gets its import slot from here instead of from
// kernel32's import library, so the loader never looks for it: the first call finds the real
// function by name where the system has it, and falls back where it does not.
// Linked into every deliverable (see tk_deliverable in cmake/tk.cmake).
#include <windows.h>

namespace {

#ifndef TK_RUNTIME_LOOKUP
// A test defines it to find nothing, as on a system that has none of the calls.
#define TK_RUNTIME_LOOKUP(name) GetProcAddress(GetModuleHandleA("kernel32.dll"), name)
#endif
FARPROC Kernel(const char* name) { return TK_RUNTIME_LOOKUP(name); }

// Each slot caches what the lookup found; two threads racing store the same value.
template <typename Fn>
Fn Found(Fn* cache, const char* name) {
  if (!*cache) {
    Fn f = reinterpret_cast<Fn>(reinterpret_cast<void*>(Kernel(name)));
    *cache = f ? f : reinterpret_cast<Fn>(1);
  }
  return *cache == reinterpret_cast<Fn>(1) ? nullptr : *cache;
}

using TickCount64Fn = ULONGLONG(WINAPI*)();
TickCount64Fn g_tick64;
ULONGLONG WINAPI TickCount64() {
  if (TickCount64Fn f = Found(&g_tick64, "GetTickCount64")) return f();
  // GetTickCount wraps every 49.7 days: count the wraps. The thread library only measures
  // timeouts with it, so a rare race between two threads at the wrap costs one short wait.
  static volatile LONG last = 0, wraps = 0;
  DWORD now = GetTickCount();
  if (now < DWORD(last)) InterlockedIncrement(&wraps);
  last = LONG(now);
  return (ULONGLONG(DWORD(wraps)) << 32) | now;
}

using TryEnterFn = BOOL(WINAPI*)(LPCRITICAL_SECTION);
TryEnterFn g_try_enter;
BOOL WINAPI TryEnter(LPCRITICAL_SECTION section) {
  if (TryEnterFn f = Found(&g_try_enter, "TryEnterCriticalSection")) return f(section);
  // Only asked when a lock is about to be destroyed, when no one else holds it.
  EnterCriticalSection(section);
  return TRUE;
}

using DebuggerFn = BOOL(WINAPI*)();
DebuggerFn g_debugger;
BOOL WINAPI DebuggerPresent() {
  DebuggerFn f = Found(&g_debugger, "IsDebuggerPresent");
  return f ? f() : FALSE;
}

using AddHandlerFn = PVOID(WINAPI*)(ULONG, PVECTORED_EXCEPTION_HANDLER);
AddHandlerFn g_add_handler;
PVOID WINAPI AddHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  AddHandlerFn f = Found(&g_add_handler, "AddVectoredExceptionHandler");
  return f ? f(first, handler) : nullptr;
}

using RemoveHandlerFn = ULONG(WINAPI*)(PVOID);
RemoveHandlerFn g_remove_handler;
ULONG WINAPI RemoveHandler(PVOID handle) {
  RemoveHandlerFn f = Found(&g_remove_handler, "RemoveVectoredExceptionHandler");
  return f && handle ? f(handle) : 0;
}

using HandleInfoFn = BOOL(WINAPI*)(HANDLE, LPDWORD);
HandleInfoFn g_handle_info;
BOOL WINAPI HandleInformation(HANDLE handle, LPDWORD flags) {
  if (HandleInfoFn f = Found(&g_handle_info, "GetHandleInformation")) {
    if (f(handle, flags)) return TRUE;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return FALSE;
  }
  // Asked only to check that a thread's handle is still open.
  if (flags) *flags = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

using GetAffinityFn = BOOL(WINAPI*)(HANDLE, PDWORD_PTR, PDWORD_PTR);
GetAffinityFn g_get_affinity;
BOOL WINAPI GetAffinity(HANDLE process, PDWORD_PTR mine, PDWORD_PTR system) {
  if (GetAffinityFn f = Found(&g_get_affinity, "GetProcessAffinityMask")) return f(process, mine, system);
  *mine = *system = 1;  // one processor, as on every Windows 95
  return TRUE;
}

using SetAffinityFn = BOOL(WINAPI*)(HANDLE, DWORD_PTR);
SetAffinityFn g_set_affinity;
BOOL WINAPI SetAffinity(HANDLE process, DWORD_PTR mask) {
  if (SetAffinityFn f = Found(&g_set_affinity, "SetProcessAffinityMask")) return f(process, mask);
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

}  // namespace

// The import slots, under the names kernel32's import library gives them, set when the file is
// loaded (plain addresses, no code runs).
extern "C" {
extern const TickCount64Fn tk_imp_tick64 __asm__("__imp__GetTickCount64@0");
extern const TryEnterFn tk_imp_try_enter __asm__("__imp__TryEnterCriticalSection@4");
extern const DebuggerFn tk_imp_debugger __asm__("__imp__IsDebuggerPresent@0");
extern const AddHandlerFn tk_imp_add_handler __asm__("__imp__AddVectoredExceptionHandler@8");
extern const RemoveHandlerFn tk_imp_remove_handler __asm__("__imp__RemoveVectoredExceptionHandler@4");
extern const HandleInfoFn tk_imp_handle_info __asm__("__imp__GetHandleInformation@8");
extern const GetAffinityFn tk_imp_get_affinity __asm__("__imp__GetProcessAffinityMask@12");
extern const SetAffinityFn tk_imp_set_affinity __asm__("__imp__SetProcessAffinityMask@8");
const TickCount64Fn tk_imp_tick64 = &TickCount64;
const TryEnterFn tk_imp_try_enter = &TryEnter;
const DebuggerFn tk_imp_debugger = &DebuggerPresent;
const AddHandlerFn tk_imp_add_handler = &AddHandler;
const RemoveHandlerFn tk_imp_remove_handler = &RemoveHandler;
const HandleInfoFn tk_imp_handle_info = &HandleInformation;
const GetAffinityFn tk_imp_get_affinity = &GetAffinity;
const SetAffinityFn tk_imp_set_affinity = &SetAffinity;
}
