// more_common.cpp -- helpers of the comment, repair, join, self-extractor and rename operations.
#include "manager/operations/more_common.h"

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"

namespace more {

// A path that passes NameFitsDosLine is copied unchanged and its short form is not asked for. An
// empty one goes to ops::DosPath, which shows the message when it fails.
bool DosArgument(HWND owner, const std::string& path, std::string* out) {
  if (!path.empty() && mgr::NameFitsDosLine(path)) {
    *out = path;
    return true;
  }
  return ops::DosPath(owner, path, out);
}

bool WriteArjListFile(HWND owner, const std::vector<std::string>& names) {
  std::string path = mgr::ListFilePath(ops::WorkDirectory());
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  bool ok = f != INVALID_HANDLE_VALUE;
  if (ok) {
    std::string text = mgr::ArjListText(names);
    DWORD written = 0;
    // A short write counts as failure too, since a list cut off midway would name only some of the
    // archives.
    ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(f);
  }
  // One message serves both a failed open and a short write; the handle is already closed by then.
  if (!ok) MsgBoxIdFormat(owner ? owner : BoxOwner(), IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONSTOP);
  return ok;
}

HWND BoxOwner() { return ActiveArchiveWindow ? ActiveArchiveWindow : FrameWindow; }

}  // namespace more
