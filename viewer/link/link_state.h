// link_state.h -- what PMKVLINK keeps from attach to detach, and the helpers its exports share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "viewer/link/host_record.h"
#include "viewer/link/link_core.h"
#include "viewer/modules/common/module_paths.h"

namespace tk::viewer::link {

struct LinkState {
  HINSTANCE instance = nullptr;
  char ini[MAX_PATH] = "";       // the Windows folder's "DU32.INI"
  char own[MAX_PATH] = "";       // the library's folder, with its "\"
  char temp_base[MAX_PATH] = ""; // [Lumbra] temppath, or the own folder
  char work[MAX_PATH] = "";      // temp_base\$LB$
  char checkout[MAX_PATH] = "";  // temppath\$CHECK$, short form when it exists
  char windows[MAX_PATH] = "";
  HMODULE module = nullptr;      // the format module last loaded
  char password[260] = "";
};
extern LinkState g_link;

inline HWND HostWindow(const HostRecord* h) { return reinterpret_cast<HWND>(uintptr_t(h->main_window)); }
inline ArchiveEntry* HostEntries(const HostRecord* h) { return reinterpret_cast<ArchiveEntry*>(uintptr_t(h->entries)); }

std::string IniString(const char* section, const char* key, const char* fallback);
int IniInt(const char* section, const char* key, int fallback);
// [Lumbra] temppath, or the own folder when unset.
std::string TempPathSetting();
std::vector<HostEntry> EntriesOf(const HostRecord* h);
std::vector<HostEntry> EntriesOf(const ArchiveEntry* entries, uint32_t count);
// A library from the own folder.
HMODULE LoadOwnLibrary(const char* name);
std::string ShortPath(const std::string& path);
// Caption and text from the library's string table, shown with MsgBox.
int ShowLinkMessage(HWND owner, UINT text_id, UINT caption_id, UINT style);
// The library's CreateFolderPath: caption 507, the owner passed; 1 made, 0 after message 506.
int CreateLinkFolderPath(HWND owner, const char* path);
// Deletes a file, read-only or not; false when it stays.
bool DeleteAnyFile(const char* path);
// Deletes every file of the current folder (folders stay).
void EmptyCurrentFolder();
// Starts a program and waits for its end, dispatching messages with the owner disabled; false
// when it could not be started. exit_code receives the program's exit code.
bool RunAndWait(HWND owner, const char* application, char* command_line, int show, DWORD* exit_code);
// Extracts a whole LZH archive into a folder with LHA.EXE through the PIF; false, with nothing
// run, when a member of the listing has no plain name (LHA would write it outside the folder or
// into a device), when LHA could not be set up or started, and when LHA failed (its exit code).
bool ExtractWithLha(HWND owner, const char* archive, const std::string& folder, const std::vector<HostEntry>& listing);
// Empties a folder's files, or creates it; false when it is not a folder afterwards.
bool EmptyOrCreateFolder(const std::string& folder);
// Sends FolderChangedMessage for a folder to a window.
void SendFolderChanged(HWND window, const char* folder);

}  // namespace tk::viewer::link

extern "C" {
int WINAPI DLLReadZipFile(char* path, tk::viewer::HostRecord* host);
int WINAPI KVExtract(tk::viewer::HostRecord* host, char* out_folder, int mode);
int WINAPI KVUnzip(tk::viewer::HostRecord* host);
int WINAPI ScanFiles(HWND window, const char* folder, int way, int type);
int WINAPI WritePIF(int program, const char* title, int flag);
int WINAPI RunProgramAndWait(HWND owner, const char* application, char* command_line, int show);
int WINAPI MinorStatusCallback(const char* name, int percent, void* data);
int WINAPI MajorStatusCallback(const char* text, int, int);
int WINAPI MessageDisplay(int code, UINT style, int, int, const char* text, int, void* data);
INT_PTR CALLBACK UnzippingDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK UntarDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK GunzipDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK GetPasswordDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ScanningDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK CheckOutDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK COExistsDlgProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK COSaveDlgProc(HWND, UINT, WPARAM, LPARAM);
}
