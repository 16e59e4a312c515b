// module_ui.h -- the routines every format module carries: messages, percent bar, message pump,
// folder creation and choosing, and the "UNZIPDLG" frame with its output-folder loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "shared/codec/decoder_io.h"
#include "viewer/modules/common/byte_file.h"
#include "viewer/modules/common/module_record.h"
#include "viewer/modules/common/unicode_names.h"

namespace tk::viewer {

// Set by the module's DllMain and exports.
struct ModuleState {
  HINSTANCE instance = nullptr;
  ModuleRecord* record = nullptr;  // the record of the latest call
  int caption_max = 24;            // PMGZ32: 49
  char title[300] = "";            // the "UNZIPDLG" title of the current UnzipFiles
  char chosen[MAX_PATH] = "";      // the chosen output folder
  bool settings = false;           // the Settings mark
  HFONT title_font = nullptr;
};
extern ModuleState g_module;

inline HWND RecordWindow(Ptr32 w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }
inline HWND OwnerOf(const ModuleRecord* r) { return RecordWindow(r->owner); }
inline ArchiveEntry* EntriesOf(const ModuleRecord* r) {
  return reinterpret_cast<ArchiveEntry*>(static_cast<uintptr_t>(r->entries));
}
inline const char* EntryText(Ptr32 p) { return p ? reinterpret_cast<const char*>(static_cast<uintptr_t>(p)) : ""; }
// A zero-filled copy of text on the process heap (length + extra bytes), owned by the caller afterwards.
Ptr32 HeapText(const char* text, size_t extra);

// Caption and text from the module's string table, shown with MsgBox; MsgBox's answer.
int ShowStringMessage(HWND owner, UINT text_id, UINT caption_id, UINT style);
void PaintPercentBar(HWND control, int percent);
int PumpMessages();
// 1 created (or there), 0 after message 506.
int CreateFolderPath(const char* path);
// 1 and chosen (MAX_PATH bytes) set, or 0 when cancelled.
int BrowseForFolder(HWND dialog, char* chosen);
bool IsFolder(const char* path);
bool PathExists(const char* path);

// A Unix time (seconds since 1970) as a file time.
FILETIME UnixToFileTime(uint32_t unix_time);

// Writes a new file beside target through fill, which puts the bytes into the sink, and moves it
// into target's place only once fill wrote every byte and the file closed: an older file there
// survives a source that no longer reads whole and a write that fails. time, when given, becomes
// the new file's access and modification time.
enum class BesideWrite { kDone, kCannotCreate, kReadFailed, kWriteFailed };
BesideWrite WriteBeside(const std::string& target, const FILETIME* time,
                        const std::function<CopyResult(codec::OutputSink&)>& fill);

// An open file as the portable readers see it; closes the handle.
class HandleFile : public ByteFile {
 public:
  explicit HandleFile(const char* path);
  ~HandleFile() override;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return h_; }
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t max) override;
  uint64_t Size() override;

 private:
  HANDLE h_;
};

// Output written to an open file handle.
class HandleSink : public codec::OutputSink {
 public:
  explicit HandleSink(HANDLE h) : h_(h) {}
  bool Write(const uint8_t* data, size_t len) override;

 private:
  HANDLE h_;
};

// The ANSI code page: a Unicode name is taken only when every character comes back unchanged.
class AnsiNames : public LocalNames {
 public:
  bool FromUnicode(const std::u16string& name, std::string* local) override;
};

// Names a member that is not extracted, with the reason: the format (a member's name, then the
// reason) and both texts from instance's string table; stop icon.
void ShowMemberRefusal(HINSTANCE instance, HWND owner, UINT format_id, UINT reason_id, UINT caption_id,
                       const std::string& member);

// The module's part of "UNZIPDLG".
struct UnzipDlgHooks {
  void (*init)(HWND dialog);  // after the frame's steps
  void (*ok)(HWND dialog);    // after the chosen folder was read
  bool gzip;                  // PMGZ32: its default-folder rule, box 151 written on click, Cancel closes the viewer
};
INT_PTR UnzipDlgFrame(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, const UnzipDlgHooks& hooks);

// The first half of UnzipFiles: the title from title_id with the archive's file name, then
// "UNZIPDLG" until a folder is accepted. -1 when it was (g_module.chosen holds it), else what
// UnzipFiles returns: 0 cancelled, 2 Settings. copy_created: PMTAR32 and PMLZH32 also copy a
// created folder into the record's output folder.
int OutputFolderLoop(ModuleRecord* record, UINT title_id, DLGPROC proc, bool copy_created);

// The folder checks of OutputFolderLoop's steps 3 to 5: 1 accepted, 0 shown again.
int CheckChosenFolder(ModuleRecord* record, char* folder, bool copy_created);

}  // namespace tk::viewer

extern "C" UINT_PTR CALLBACK BrowseHookDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
