// unzip_engine.h -- the state of one unzip call, shared by the engine's Win32 modules.
#pragma once

#include <windows.h>

#include <string>

#include "engines/unzip/command/unzip_command.h"

// Results of the call itself, beside the run's own codes.
enum UnzipCallResult : LONG {
  kUnzipOk = 0,
  kUnzipError = 2,
  kUnzipCannotOpen = 9,
  kUnzipNoArchive = 1030,
  kUnzipRefused = 1031,
  kUnzipBadCombination = 1043,
};

// The working buffers of a call, in the order they are allocated.
struct UnzipBuffers {
  char* archive_path;    // 262
  BYTE* input;           // 2,056: 2,048 data and 8 spare
  BYTE* output;          // 2,052
  BYTE* conversion;      // 2,052
  char* member_name;     // 264
  char* directory;       // 256
  char* saved_directory; // the caller's current directory, full length
  char* drive_parts[2];  // 64 each
  char* path_parts[6];   // 280 each
};

struct UnzipCall {
  tk::UnzipCommand cmd;
  UnzipBuffers buf;
  // The folder every output path is built from: the extraction directory as a full path, or
  // the caller's current directory, both as they were at the start of the call.
  std::string output_folder;
  DWORD archive_length;
  char log_path[MAX_PATH + 16];
  int view_errors;        // answer of the errors prompt: IDYES, IDNO, or 0 when not asked
  LONG run_result;
};
extern UnzipCall g_unzip;

// The run over the archive; its result is the call's result.
LONG ProcessZipFile();

// Runs the call inside the modal status window; returns the run's result, or -1 when the
// window cannot be made.
LONG ShowStatusWindow();
// Writes a line into the status window's status line (nothing without a window).
void SetStatusLine(const char* text);
// Asks the errors prompt, owned by the given window; returns IDYES or IDNO.
int AskViewErrors(HWND owner);
