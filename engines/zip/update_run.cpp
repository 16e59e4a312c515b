// update_run.cpp -- what a zip run does after its command text. Only the check for repeated
// entry names is here yet; the archive update itself is not built, so a run that gets this
// far reports an internal error rather than a success it has not earned.
#include "engines/common/zipformat/zip_errors.h"
#include "engines/zip/zip_engine.h"

int UpdateArchive() {
  ZipRun& run = g_zip.run;
  int code = run.scanner->CheckDuplicateNames(LogZipWarning);
  if (code) {
    ReportZipError(code, code == tk::zipformat::kZipErrSyntax ? "cannot repeat names in zip file"
                                                              : "was processing list of files");
    return code;
  }
  ReportInternalError("archive update is not available in this build");
  return tk::zipformat::kZipErrInternal;
}
