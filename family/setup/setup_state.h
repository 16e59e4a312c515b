// setup_state.h -- what KVGSETUP's flow, dialogs and writing steps share.
#pragma once

#include <windows.h>

namespace kvsetup {

extern HINSTANCE AppInstanceSetup;
extern char SourceDir[MAX_PATH];   // the setup program's folder, full length
extern char InstallDir[MAX_PATH];  // the install folder, no trailing "\" but a root's
extern HWND BackdropWindow;

// The six writing steps, in the order RunSetup calls them.
void WriteShellDefaults();
void RegisterAssociations();
void FindToolPaths();
int WriteInstalledAppKey();
void CreateProgramItems();
void WriteUninstallEntry();

}  // namespace kvsetup
