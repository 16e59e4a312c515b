// express_delete.cpp -- the Express delete: the members chosen in DeleteFiles out of a ZIP
// archive (zip engine or PKZIP) or an ARJ archive (ARJ D).
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/express_operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"

int DeleteSelectedMembers(HWND dialog, int list_id, const char* archive_path, mgr::ExpressKind) {
  const std::string archive = archive_path ? archive_path : "";
  // The kind is decided again from the file itself.
  mgr::ExpressKind kind;
  if (!express::KnownKind(nullptr, archive, &kind)) return 0;
  const bool arj = kind == mgr::ExpressKind::kArj;
  DialogCancelled = 0;
  express::KeepSavedDirectory keep;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  std::string folder = mgr::FolderOf(archive);
  if (!folder.empty()) SetCurrentDir(folder.c_str());
  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  const bool engine = !arj && mgr::ExpressDeleteUsesEngine(SwitchFlags);
  // Each program reads the names its own way: what it would take is checked first.
  const ops::MemberReader reader =
      arj ? ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"} : ops::ZipReaderFor(!engine, "PKZIP");
  std::vector<std::string> names;
  if (!ops::NameExactly(dialog, archive, !arj, reader, ops::ChosenMembers(express::ListEntries(dialog, list_id), false),
                        false, &names) ||
      !express::WriteList(dialog, names, archive.c_str()))
    return 0;

  std::string password, line_archive = archive;
  if (with_password && !ops::AskForPassword(dialog, &password)) return 0;
  mgr::CommandContext c;
  if (!ops::Context(dialog, !engine, &c) || (!engine && !ops::DosPath(dialog, archive, &line_archive))) {
    ops::Wipe(&password);
    return 0;
  }
  mgr::BuiltCommand b = arj ? mgr::ExpressDeleteArj(c, line_archive, with_password ? &password : nullptr)
                            : mgr::ExpressDeleteZip(c, line_archive, with_password ? &password : nullptr);
  ops::Wipe(&password);
  return ops::Run(&b) ? 1 : 0;
}
