// drag_internal.h -- what the drag operations share: the add half (a drag from a directory list,
// or the second half of a transfer), the extract half, and reading back archives and files for
// the check that lets a move delete its source. Each runs inside the caller's OperationScope.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/drag_rules.h"

namespace drag {

// What an archive holds now (test: each member's data read back); false when unreadable.
bool ReadHeld(const std::string& path, bool zip, bool test, std::vector<mgr::HeldMember>* out);
// The CRC-32 and length of a file; false when it cannot be read.
bool FileCrc(const std::string& path, uint32_t* crc, uint32_t* size);

// The add into the archive of target's window. source_list null: a transfer, whose extracted
// member names are given. A move (or a transfer) deletes each source only once the archive
// holds it intact; held receives the archive's members as read back after the add. Returns
// 1 when the command ran (a ZIP add with nothing selected too), 0 when it stopped first.
LRESULT AddDragged(HWND owner, HWND source_list, HWND target, bool zip, const std::vector<std::string>* transfer,
                   std::vector<mgr::HeldMember>* held);

struct Extracted {
  std::string directory;               // where the members went
  bool folders_restored = false;
  std::vector<int> lines;              // the source list's selected member lines
  std::vector<std::string> names;      // their stored names (field 0)
  std::vector<mgr::HeldMember> source; // the source archive as read before the extraction
};
// The selected members of source_list's archive into target's directory (a list, a drive
// button) or, with target null, into the work directory. False when nothing ran.
bool ExtractDragged(HWND owner, HWND source_list, HWND target, bool zip, Extracted* out);

// Takes the selection off the source lines whose member is not (ok false) where it should be:
// the delete of a move then leaves them in the archive. Returns how many stay selected.
int KeepOnlyArrived(HWND source_list, const Extracted& x, const std::vector<bool>& ok);

}  // namespace drag
