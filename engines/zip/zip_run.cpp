// zip_run.cpp -- RunZipCommand: the command text of one run, with its archive, list files and
// file specs handed to the scan as they come, then the update run.
#include <windows.h>

#include <new>
#include <string>

#include "engines/common/support.h"
#include "engines/common/zipformat/zip_errors.h"
#include "engines/zip/zip_engine.h"

namespace {

class EngineSink : public tk::zip::ZipCommandSink {
 public:
  int OnArchive(const std::string& stored_name, const tk::zip::ZipRunOptions&) override {
    g_zip.run.archive = stored_name;
    SetStatusArchive(stored_name);
    return ReadArchiveFile(stored_name);
  }

  int OnFileSpec(const std::string& spec, const tk::zip::ZipRunOptions& options) override {
    return g_zip.run.scanner->ExpandWildcard(spec, options);
  }

  void OnTextDialog(tk::zip::ZipTextDialog which) override { ShowTextDialog(which); }

  // A list that cannot be read whole is as good as missing.
  bool ReadListFile(const std::string& name, std::string* text) override { return ReadWholeFile(name, text); }

  void Log(const std::string& line) override { AppendToErrorLog(line.c_str()); }
};

// The run's own state starts afresh; the progress-window flag and the short-names flag
// come from the call.
void ResetRun() {
  bool status_window = g_zip.run.options.status_window;
  g_zip.run = ZipRun();
  g_zip.run.options.status_window = status_window;
  g_zip.run.options.short_names = g_zip.short_names;
  g_zip.run.scanner.reset(
      new tk::zip::FileScanner(&g_zip.run.lister, &g_zip.run.entries, tk::zip::SystemNameCompare));
}

}  // namespace

int RunZipCommand(const char* command) {
  int code;
  try {
    ResetRun();
    EngineSink sink;
    tk::zip::ZipParseResult parsed =
        tk::zip::ParseZipCommand(command ? command : "", &g_zip.run.options, &sink);
    g_zip.run.archive = parsed.archive;
    g_zip.run.file_specs_given = parsed.file_specs_given;
    if (parsed.ended) {
      code = parsed.code;
      std::string detail = parsed.detail;
      if (parsed.detail_string_id) {
        char text[131];
        LoadEngineString(UINT(parsed.detail_string_id), text, sizeof text);
        detail = text;
      }
      ReportZipError(code, detail);
    } else {
      code = UpdateArchive();
    }
  } catch (const std::bad_alloc&) {
    // A huge list file, say: the run ends with its code; nothing may leave the library.
    code = tk::zipformat::kZipErrNoMemory;
    ReportZipError(code, "was processing list of files");
  }
  FreeAllBlocks();
  return code;
}
