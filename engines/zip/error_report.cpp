// error_report.cpp -- reporting a zip run's first error and its warnings into the log.
#include <windows.h>

#include "engines/common/support.h"
#include "engines/common/zipformat/zip_errors.h"
#include "engines/zip/zip_engine.h"

namespace {

// The half-written temporary archive must not outlive a failed run.
void DropTempArchive() {
  ZipRun& run = g_zip.run;
  if (run.temp_file != INVALID_HANDLE_VALUE) CloseHandle(run.temp_file);
  run.temp_file = INVALID_HANDLE_VALUE;
  if (!run.temp_name.empty()) DeleteFileA(run.temp_name.c_str());
  run.temp_name.clear();
}

}  // namespace

void ReportZipError(int code, const std::string& detail) {
  if (code <= 0) return;
  if (g_zip.error_count++ > 0) return;
  const tk::zipformat::ZipErrorText* row = tk::zipformat::ZipErrorFor(code);
  char text[131];
  LoadEngineString(row->string_id, text, sizeof text);
  if (!text[0]) lstrcpynA(text, row->text, sizeof text);
  AppendToErrorLog(text);
  AppendToErrorLog(("   " + detail).c_str());
  DropTempArchive();
}

void ReportInternalError(const std::string& text) { ReportZipError(tk::zipformat::kZipErrInternal, text); }

void LogZipWarning(const std::string& text, const std::string& name) {
  AppendToErrorLog(("Zip warning: " + text + name).c_str());
}
