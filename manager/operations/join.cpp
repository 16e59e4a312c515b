// join.cpp -- Join Arj Files: the ARJ archives selected in the directory list joined into the
// one named in JOIN_ARJ_FILES, by ARJ's command J with the names in the list file.
#include <string>
#include <vector>

#include "manager/common/operation_guard.h"
#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/more_common.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "shared/wildcard.h"

namespace {

constexpr DWORD kJoinHelpContext = 7089;
constexpr int kTargetChars = 260;

// OK's work: 1 when the command ran or there was nothing to do, 0 when it gave up, -1 when the
// name typed cannot be used: the dialog stays open for another.
int RunJoinArjFiles(HWND dialog) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) return 1;
  std::vector<std::string> names;
  for (const std::string& l : lines) {
    std::string n = LineName(l);
    if ((l.empty() || l[0] != '>') && !MatchWildcard(n.c_str(), "*.A??")) {
      MsgBoxId(dialog, IDS_ONLY_ARJ_FILES);
      return 0;
    }
    if (MatchWildcard(n.c_str(), "*.ARJ")) names.push_back(n);
  }
  if (!more::WriteArjListFile(ActiveArchiveWindow, names)) return 1;
  std::string target = DialogItemText(dialog, IDC_JOIN_NEW_NAME, kTargetChars);
  // A typed name reaches the DOS line as it is: one that would split into more arguments
  // (or read as a switch) is refused.
  if (target.empty()) {
    MsgBoxId(dialog, IDS_NEED_FILENAME);
    return -1;
  }
  if (!mgr::NameFitsDosLine(target)) {
    MsgBoxIdFormat(dialog, IDS_ARCHIVE_NOT_CREATED, target.c_str(), MB_ICONEXCLAMATION);
    return -1;
  }
  std::string password;
  bool with_password = (SwitchFlags & mgr::kSwPassword) || ops::WindowLong(slot->ChildWindow, kLongHasEncrypted);
  if (with_password && !ops::AskForPassword(dialog, &password)) with_password = false;
  mgr::CommandContext c;
  if (!ops::Context(dialog, true, &c)) {
    ops::Wipe(&password);
    return 0;
  }
  // The names in the list are the window's directory's.
  if (slot->CurrentDirectory[0]) SetCurrentDir(slot->CurrentDirectory);
  mgr::BuiltCommand b = mgr::JoinArj(c, target, with_password ? &password : nullptr);
  ops::Wipe(&password);
  ops::Run(&b);
  return 1;
}

INT_PTR CALLBACK JoinArjFilesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (DialogHelp(dialog, message, wparam, kJoinHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      SendDlgItemMessageA(dialog, IDC_JOIN_NEW_NAME, EM_LIMITTEXT, kTargetChars, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          if (RunJoinArjFiles(dialog) < 0) {
            SetFocus(GetDlgItem(dialog, IDC_JOIN_NEW_NAME));
            return TRUE;
          }
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

LRESULT JoinArjFiles(HWND, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ActiveArchiveWindow && IsWindow(ActiveArchiveWindow) ? ops::ActiveSlot() : nullptr;
  if (!slot || opguard::RefusedWhileRunning(FrameWindow)) {
    DialogCancelled = 1;
    return 2;
  }
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) {
    MsgBoxId(FrameWindow, IDS_NO_SELECTION);
    DialogCancelled = 1;
    return 2;
  }
  for (const std::string& l : lines)
    if (!MatchWildcard(LineName(l).c_str(), "*.ARJ")) {
      MsgBoxId(FrameWindow, IDS_ONLY_ARJ_FILES);
      DialogCancelled = 1;
      return 2;
    }
  opguard::Asking asking;
  return RunManagerDialog(FrameWindow, "JOIN_ARJ_FILES", JoinArjFilesDlgProc, 0);
}
