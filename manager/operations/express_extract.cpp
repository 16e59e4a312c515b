// express_extract.cpp -- the Express extract: the whole archive or the chosen members into the
// target directory, ZIP through the unzip engine or PKUNZIP, ARJ with "ARJ E" or "ARJ X".
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/express_operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"

int ExpressExtractFiles(HWND dialog, int list_id, const char* archive_path, const char* target_dir) {
  const std::string archive = archive_path ? archive_path : "";
  mgr::ExpressKind kind;
  if (!express::KnownKind(dialog, archive, &kind)) return 0;
  const bool arj = kind == mgr::ExpressKind::kArj;
  express::KeepSavedDirectory keep;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  const bool with_password = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
  const bool engine = !arj && mgr::ExpressExtractUsesEngine(SwitchFlags, with_password);
  std::vector<std::string> names;
  if (list_id == 0) {
    names.push_back("*.*");
  } else {
    // Each program reads the names its own way: what it would take is checked first.
    const ops::MemberReader reader =
        arj ? ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"} : ops::ZipReaderFor(!engine, "PKUNZIP");
    if (!ops::NameExactly(dialog, archive, !arj, reader, ops::ChosenMembers(express::ListEntries(dialog, list_id), false),
                          false, &names))
      return 0;
  }
  if (!express::WriteList(dialog, names, archive.c_str())) return 0;

  std::string target = target_dir ? target_dir : "";
  while (target.size() > 2 && target.back() == '\\') target.pop_back();
  std::string password;
  if (with_password && !ops::AskForPassword(dialog, &password)) return 0;
  std::string line_archive = archive, line_target = target;
  mgr::CommandContext c;
  if (!ops::Context(dialog, !engine, &c) ||
      (!engine && (!ops::DosPath(dialog, archive, &line_archive) || !ops::DosPath(dialog, target, &line_target)))) {
    ops::Wipe(&password);
    return 0;
  }
  while (line_target.size() > 2 && line_target.back() == '\\') line_target.pop_back();
  mgr::BuiltCommand b = arj ? mgr::ExpressExtractArj(c, line_archive, line_target, with_password ? &password : nullptr)
                            : mgr::ExpressExtractZip(c, line_archive, line_target, with_password ? &password : nullptr);
  ops::Wipe(&password);
  // "X:" alone would name the drive's current directory.
  SetCurrentDir(target.size() == 2 && target[1] == ':' ? (target + "\\").c_str() : target.c_str());
  return ops::Run(&b) ? 1 : 0;
}
