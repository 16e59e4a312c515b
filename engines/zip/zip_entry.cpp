// zip_entry.cpp -- the zip export: caller check, error log, quiet rule, run, result mapping.
#include <windows.h>

#include <string>

#include "engines/common/engine_api.h"
#include "engines/common/support.h"
#include "engines/zip/command/zip_command.h"
#include "engines/zip/zip_engine.h"
#include "engines/zip/zip_res.h"

ZipCall g_zip;

void ReportResourceMessage(UINT id) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
  char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  const char* shown = "Memory Allocation Error.";
  if (text) {
    LoadEngineString(id, text, 131);
    shown = text;
  }
  FlushStatusText();
  MessageBoxA(g_engine.owner, shown, g_engine.caption, MB_ICONWARNING | MB_OK);
  AppendToErrorLog(shown);
  ++g_zip.error_count;
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

namespace {

LONG EndCall(LONG result) {
  FreeAllBlocks();
  return result;
}

}  // namespace

extern "C" LONG WINAPI zip(HWND owner, const char* command, DWORD caller, LONG short_names) {
  if (caller != EngineCallerConstant) return 0;

  // Every call starts afresh, also when a caller keeps the library loaded between calls.
  g_zip = ZipCall();
  g_engine.owner = owner;
  g_engine.caption = "VUDAV";
  g_engine.out_of_memory_id = IDS_OUT_OF_MEMORY;
  g_zip.short_names = short_names != 0;
  g_zip.command = command ? command : "";

  ErrorLogPathFor(g_engine.instance, g_zip.log_path, sizeof g_zip.log_path);
  switch (ErrorLogOpen(g_zip.log_path)) {
    case 1:
      ReportResourceMessage(IDS_OUT_OF_MEMORY);
      return EndCall(0);
    case 2:
      ReportResourceMessage(IDS_CANT_CREATE_LOG);
      return EndCall(0);
  }

  g_zip.quiet = tk::zip::HasQuietSwitch(g_zip.command);
  g_zip.run.options.status_window = !g_zip.quiet;
  INT_PTR shown = g_zip.quiet ? -1 : ShowProgressWindow();
  if (shown == -1 && !g_zip.run_ended) {
    // Quiet, or no progress window could be made: the run goes without it.
    g_zip.run.options.status_window = false;
    g_zip.run_code = RunZipCommand(g_zip.command.c_str());
    g_zip.run_ended = true;
    if (g_zip.run_code) g_zip.view_errors = AskViewErrors(owner);
  }

  ErrorLogClose();
  if (g_zip.view_errors == IDYES) {
    std::string cmdline = "notepad.exe " + std::string(g_zip.log_path);
    WinExec(cmdline.c_str(), SW_SHOW);
  }
  LONG result = g_zip.run_ended && g_zip.run_code == 0 ? 1 : 0;
  g_zip = ZipCall();  // frees the run's names and lists
  return EndCall(result);
}

// The runtime's entry calls this after it has set up the C++ runtime.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return EngineDllMain(instance, reason);
}
