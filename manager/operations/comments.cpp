// comments.cpp -- Title and Selected Files: the archive's comment or its members' comments,
// asked for by the zip engine's comment dialog, by PKZIP or by ARJ in a DOS window shown
// normally, with both lists read again afterwards.
#include <string>
#include <vector>

#include "manager/common/free_space.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/more_rules.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/more_common.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"

namespace {

using ops::Kind;
using ops::KindByName;

// The lengths of the selected member or file lines of a list, plus the window's archive.
uint64_t BytesNeeded(ArchiveWindowSlot* slot, HWND list) {
  uint64_t needed = static_cast<uint32_t>(ops::WindowLong(slot->ChildWindow, kLongArchiveFileSize));
  if (!list) return needed;
  for (const std::string& l : SelectedLines(list))
    if (l.empty() || l[0] != '>') needed += static_cast<uint32_t>(mgr::GetLineLength(l));
  return needed;
}

// Builds and runs the command; false when it stopped before anything ran.
bool RunComment(HWND owner, const std::string& archive, bool zip, bool members) {
  const bool pkzip = zip && mgr::CommentUsesPkzip(SwitchFlags);
  const bool dos = !zip || pkzip;
  std::string password, line_archive = archive;
  const bool with_password = (SwitchFlags & mgr::kSwPassword) != 0;
  if (with_password && !ops::AskForPassword(owner, &password)) return false;
  mgr::CommandContext c;
  if (!ops::Context(owner, dos, &c) || (dos && !more::DosArgument(owner, archive, &line_archive))) {
    ops::Wipe(&password);
    return false;
  }
  mgr::BuiltCommand b = zip ? mgr::CommentZip(c, line_archive, members, !pkzip, with_password ? &password : nullptr)
                            : mgr::CommentArj(c, line_archive, members, with_password ? &password : nullptr);
  ops::Wipe(&password);
  return ops::Run(&b);
}

}  // namespace

LRESULT CommentArchive(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  HWND focused = slot->LastFocusedList;
  const bool from_directory = focused && focused == slot->DirectoryList;
  std::string archive;
  bool zip = true;
  if (from_directory) {
    std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
    if (lines.empty()) {
      MsgBoxId(ActiveArchiveWindow, IDS_NEED_ARCHIVE_SELECTION);
      return 1;
    }
    if (lines.size() > 1) {
      MsgBoxId(ActiveArchiveWindow, IDS_ONLY_ONE_FILE);
      return 1;
    }
    archive = slot->CurrentDirectory;
    if (!archive.empty() && archive.back() == '\\') archive.pop_back();
    archive += "\\" + LineName(lines[0]);
    Kind kind = KindByName(archive);
    if (kind == Kind::kNone) {
      MsgBoxId(ActiveArchiveWindow, IDS_ZIP_INVALID);
      return 1;
    }
    zip = kind == Kind::kZip;
  } else {
    archive = slot->ArchivePath;
    if (archive.empty()) {
      MsgBoxId(ActiveArchiveWindow, IDS_NEED_LOADED_ARCHIVE);
      return 1;
    }
    zip = ops::WindowLong(slot->ChildWindow, kLongListKind) != kListArj;
  }
  ops::EnterFolderOf(archive);
  if (!CheckFreeSpace(owner, BytesNeeded(slot, focused), archive.c_str(), true)) return 1;
  if (!RunComment(owner, archive, zip, false)) return 1;
  if (focused && focused == slot->ArchiveList) RereadArchiveList(slot);
  else RefreshDirList(slot);
  ReloadArchiveList(ops::SlotNumber(slot));
  return 1;
}

LRESULT CommentSelectedFiles(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  if (!slot) return 0;
  std::vector<std::string> lines = SelectedLines(slot->ArchiveList);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NEED_ARCHIVE_SELECTION);
    return 0;
  }
  ops::OperationScope scope;
  if (!scope.ok()) return 1;
  // The members selected in the archive list, whichever list had the focus last: the
  // directory list's files are no members to comment.
  const bool zip = ops::WindowLong(slot->ChildWindow, kLongListKind) == kListZip;
  // Each program reads the names its own way: what it would take is checked first, so that no
  // comment is asked for a member not chosen.
  const bool engine = zip && !mgr::CommentUsesPkzip(SwitchFlags);
  const ops::MemberReader reader =
      zip ? ops::ZipReaderFor(!engine, "PKZIP") : ops::MemberReader{mgr::NameReader::kArjFullPaths, "ARJ"};
  std::vector<std::string> names;
  if (!ops::NameExactly(owner, slot->ArchivePath, zip, reader, ops::ChosenMembers(lines, false), false, &names) ||
      !WriteListFile(owner, names))
    return 1;
  std::string archive = slot->ArchivePath;
  ops::EnterFolderOf(archive);
  if (!CheckFreeSpace(owner, BytesNeeded(slot, slot->ArchiveList), archive.c_str(), true)) return 1;
  if (!RunComment(owner, archive, zip, true)) return 1;
  RereadArchiveList(slot);
  ReloadArchiveList(ops::SlotNumber(slot));
  return 1;
}
