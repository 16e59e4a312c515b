// express_operations.h -- the Express operations the Express dialogs run: add and move, extract
// and delete, each without an archive window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "manager/operations/core/express_rules.h"

// The kind of an archive path: ZIP, ARJ, or an .EXE looked into for a ZIP; kNone otherwise.
mgr::ExpressKind ExpressKindOf(const char* path);

// Adds every entry of the dialog's list to the archive (command 4006 moves them: each file is
// deleted once the archive holds it whole). 1 when the command ran, 0 when it stopped.
int ExpressAddFiles(HWND dialog, int list_id, const char* archive, int command);
// Extracts every entry of the list (list_id 0: the whole archive) into target (no trailing
// "\"). 1 when the command ran, 0 when it stopped.
int ExpressExtractFiles(HWND dialog, int list_id, const char* archive, const char* target);
// Deletes the members named by the list's entries. 1 when a command ran, 0 otherwise.
int DeleteSelectedMembers(HWND dialog, int list_id, const char* archive, mgr::ExpressKind kind);

namespace express {

// The archive's kind by ExpressKindOf; kNone is refused with IDS_ZIP_INVALID over box_owner
// (false).
bool KnownKind(HWND box_owner, const std::string& archive, mgr::ExpressKind* kind);
// Every entry of a dialog's list box, in list order.
std::vector<std::string> ListEntries(HWND dialog, int list_id);
// "tk5files" holding the names; false after 3006 naming the archive.
bool WriteList(HWND owner, const std::vector<std::string>& names, const char* archive);
// The 8.3 form of a path that may not exist yet: its folder's short form and the name.
bool DosArchivePath(HWND owner, const std::string& path, std::string* out);

// The caller's SavedDirectory, which the operation's own scope overwrites, back at the end:
// the Express Extract command restores the directory it saved there.
class KeepSavedDirectory {
 public:
  KeepSavedDirectory();
  ~KeepSavedDirectory();
  KeepSavedDirectory(const KeepSavedDirectory&) = delete;
  KeepSavedDirectory& operator=(const KeepSavedDirectory&) = delete;

 private:
  char kept_[264];
};

}  // namespace express
