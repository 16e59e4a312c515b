// not_built.cpp -- the list entry points this build does not carry: the drive combo's choice is
// served by the drive bar itself.
#include "manager/manager_state.h"
#include "manager/windows/file_panel.h"

int ChangeDriveFromCombo(const char*) { return 0; }
