// shared_routines.h -- the small routines every part of the manager calls: message boxes from
// the string table, the busy cursor, the accelerators, centring, fonts, the list bitmaps, paths,
// the settings file, histories and drop blocks.
#pragma once

#include <windows.h>

#include <optional>
#include <cstdint>
#include <string>

#include "manager/core/ini_source.h"

// Message boxes. ShowMessageBox adds the exclamation icon when flags name none and is always
// task-modal; the arrow shows while the box is up.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
int MsgBoxId(HWND owner, UINT id);
// The string with the extra text behind one blank when both fit in 200 characters; a missing
// string shows "Cannot load string." and returns 0.
int MsgBoxIdText(HWND owner, UINT id, const char* extra, UINT flags);
// A string-table format filled with one text, cut to fit the box (never past its buffer).
int MsgBoxIdFormat(HWND owner, UINT id, const char* arg, UINT flags);
std::string LoadStringText(UINT id, int max_chars = 255);

// The busy cursor, nested by a count.
int SetArrowCursor();
int ArrowCursorIfBusy();
int BeginBusy();
int EndBusy();
int BusyDepth();

BOOL CenterOnScreen(HWND window);
// The frame's accelerators and the MDI system keys, for every message loop; 1 when translated.
int AccelFilter(MSG* msg);
// Shows "Ready" in the help pane unless it shows it already (pointer over the bars).
void ShowReadyHelp();
HFONT MakeFont(const char* face, int height, int weight);
int DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);
// The bitmaps the lists draw with: loaded by the frame's creation, freed with the frame.
void LoadListBitmaps();
void FreeListBitmaps();
// A list bitmap by its resource name (null before the load and after the free).
HBITMAP ListBitmapNamed(const char* name);

// Program paths, current directories, short forms and directory chains.
int MakeProgramPath(char* out, const char* name);  // out holds 260 bytes
int SetCurrentDir(const char* dir);                // 0 on success, 1 on failure
// The process's current directory follows the active archive window through FollowDirectory.
// An operation holds it from its start to its end: a follow asked for meanwhile (an
// activation, a drive change) moves nothing and is made when the hold ends. While an engine or
// the runner works under the hold (DirectoryPin), SetCurrentDir itself refuses: whatever the
// pumped messages run, the folder the work writes into stays put.
int FollowDirectory(const char* dir);  // 0 made or kept for later, 1 when dir is no directory
void HoldCurrentDirectory();
void ReleaseCurrentDirectory();
bool CurrentDirectoryHeld();
bool CurrentDirectoryPinned();
class DirectoryPin {
 public:
  DirectoryPin();
  ~DirectoryPin();
  DirectoryPin(const DirectoryPin&) = delete;
  DirectoryPin& operator=(const DirectoryPin&) = delete;
};
// The directory the manager stands in as the user sees it: the last one followed while an
// operation holds the process's, else the process's own (no trailing "\" but at a root).
std::string FollowedDirectory();
// A directory text made full and canonical without the current directory (its own drive or
// share and nothing relative); empty when it names no existing directory.
std::string ExistingDirectory(const std::string& full_path);
int GetShortPath(char* out, const char* path);     // 1 on success; out holds 260 bytes
int CreatePath(const char* path);                  // 1 when the last directory was created
// The program file's path, at most 260 characters.
std::string ProgramModulePath();
// Test seam: the module path MakeProgramPath starts from (empty: the program's own).
void SetProgramModulePathForTests(const char* path);

// The settings file "tk53intl.ini" as the portable rules read it.
class ProfileIni : public mgr::IniSource {
 public:
  explicit ProfileIni(std::string path) : path_(std::move(path)) {}
  std::string Get(const char* section, const char* key, const char* def, size_t max_chars) const override;
  int GetInt(const char* section, const char* key, int def) const override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
// The settings file named in the Settings block.
std::string IniFilePath();

// A name made absolute against the current directory (the text itself when that fails).
std::string AbsolutePath(const std::string& name);
// The absolute name in its long form where the file or its folders exist: two spellings of one
// file give one text.
std::string FullLongPath(const std::string& name);

// History lists in the settings file.
int LoadHistory(const char* section, const char* prefix, HWND control, int count);
int SaveHistory(const char* section, const char* prefix, const char* value, int count, int keep_file);

// Shell drop blocks (DROPFILES) in movable, shareable global memory.
HGLOBAL NewDropFiles(POINT at, BOOL non_client, BOOL wide);
HGLOBAL AddDropFile(HGLOBAL block, const char* name);
