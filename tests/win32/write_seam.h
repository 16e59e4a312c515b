// write_seam.h -- a disk that fills, for the engines under test: the WriteFile calls of a loaded
// module are counted and the Nth one made to come up short, by patching that module's import of
// WriteFile in this process. The libraries tested are the ones shipped, byte for byte; nothing of
// the seam is built into them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace seam {

enum class Fault {
  kNone,       // every write works; the writes are only counted
  kStaysFull,  // the Nth write puts half its bytes and reports that; every later one fails
  kShortOnce,  // the Nth write puts half its bytes and reports that; later ones work again
};

// Routes the module's WriteFile (and MoveFileExA) through the seam; false when the module
// imports no WriteFile.
bool Install(HMODULE module);
// The disk under test: only writes to files in these folders (and below) are counted and
// failed; the rest (the engines' error log beside them, say) lie on other disks.
void SetDisk(const std::vector<std::string>& folders);
// Starts counting from 0; the fault comes at write number at (from 1).
void Arm(Fault fault, int at);
// Writes to the disk since Arm.
int Writes();
// While set, moves out of this folder fail as a move to another drive fails (the temporary
// folder on a drive of its own); empty for none.
void SetOtherDrive(const std::string& folder);

}  // namespace seam
