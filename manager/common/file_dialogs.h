// file_dialogs.h -- the two open-file dialogs every part of the manager asks for a name with.
#pragma once

#include <windows.h>

// The open dialog for archives; the chosen path in FileNameBuf. Nonzero on OK.
int SelectArchiveFile(HWND owner);
// The program dialog "Browse"; the path in FileNameBuf. Nonzero on OK.
int BrowseProgramFile(HWND owner);
