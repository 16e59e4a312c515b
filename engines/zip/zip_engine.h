// zip_engine.h -- the state of one zip call, shared by the engine's Win32 modules.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "engines/zip/archive/zip_entry_list.h"
#include "engines/zip/command/zip_command.h"
#include "engines/zip/disk_files.h"
#include "engines/zip/scan/file_scan.h"

// The state of one run. The command text fills options, archive and file_specs_given;
// the scan fills entries' marks and the found list. The update run (after the command
// text) takes it from there.
// Upper-cases a name as the system's case-blind comparison folds it.
std::string SystemNameFold(const std::string& name);

struct ZipRun {
  tk::zip::ZipRunOptions options;
  std::string archive;            // stored form ("/" separators, ".zip" added)
  bool file_specs_given = false;  // a spec token followed the archive name
  // The old archive's entries in archive order (the archive reader fills them), later the
  // new archive's; and what the archive holds besides them.
  tk::zip::ZipEntryList entries{tk::zip::SystemNameCompare, SystemNameFold};
  tk::zip::ZipArchiveInfo info;
  tk::zip::Win32DirectoryLister lister;
  std::unique_ptr<tk::zip::FileScanner> scanner;
  // The temporary archive: ReportZipError closes and deletes it. A step that must keep it
  // (the failed replacement) forgets it before reporting.
  std::string temp_name;
  HANDLE temp_file = INVALID_HANDLE_VALUE;
};

struct ZipCall {
  std::string command;
  bool short_names = false;
  bool quiet = false;             // "-q" in the text: no progress window
  char log_path[MAX_PATH + 16] = {0};
  int error_count = 0;            // errors reported so far; only the first writes lines
  int view_errors = 0;            // answer of the errors prompt: IDYES, IDNO, or 0 when not asked
  bool run_ended = false;
  LONG run_code = 2;              // the run's code; 2 (the dialog's Cancel) until it has ended
  ZipRun run;
};
extern ZipCall g_zip;

// The run of one command text: 0, or the ZipErrorCode that ended it. Frees every tracked
// block at its end.
int RunZipCommand(const char* command);
// What follows the command text (the update run). Returns the run's code.
int UpdateArchive();
// Reads the archive named by its stored name into g_zip.run.entries and .info: 0 (also for a
// new archive: no such file), or a ZipErrorCode; the caller reports it.
int ReadArchiveFile(const std::string& stored_name);

// The first error of a run: its string-table text and "   " + detail go to the log, and the
// temporary archive is closed and deleted. Later errors only count. Codes of 0 or less do
// nothing.
void ReportZipError(int code, const std::string& detail);
void ReportInternalError(const std::string& text);  // ReportZipError(5, text)
// "Zip warning: " + text + name.
void LogZipWarning(const std::string& text, const std::string& name);
// Message box of string 1008 or 1019 (caption "VUDAV", warning icon); the text also goes to
// the log, and the error count rises.
void ReportResourceMessage(UINT id);

// Runs the call inside the modal progress window; -1 when the window cannot be made.
INT_PTR ShowProgressWindow();
// The errors prompt, owned by the given window; IDYES or IDNO.
int AskViewErrors(HWND owner);
// The status line and caption of the progress window (nothing without one, or after q).
void SetStatusLine(const char* text);
void SetStatusArchive(const std::string& stored_name);
// Owner of the run's dialogs: the progress window, or the caller's window in a quiet run.
HWND DialogOwner();

// Help and license: their templates are left out, so these show nothing.
void ShowTextDialog(tk::zip::ZipTextDialog which);
