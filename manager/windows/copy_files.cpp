// copy_files.cpp -- copying and moving plain files between directories: the Copy command's
// dialog, the progress dialog that runs a copy from its timer, the single-file copier, the
// free-space test and the directory maker.
#include <cstring>
#include <string>

#include "manager/common/free_space.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "shared/win32/file_calls.h"

int LastCopyMade = 0;

namespace {

uint32_t (*FreeBytesProbe)(char) = nullptr;
BOOL (*CopyRead)(HANDLE, void*, DWORD, DWORD*) = nullptr;
// The Copy command's target text: the one parameter of the copier that is no DropRecord.
char CopyTargetText[272];
constexpr DWORD kBlock = 32765;

std::string FullPath(const std::string& p) {
  char full[MAX_PATH + 1] = "";
  DWORD n = GetFullPathNameA(p.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return p;
  // Looked up, not imported: Windows 95 and NT 3.51 lack it (the full form serves there).
  using LongPathName = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  static const LongPathName long_path_name = reinterpret_cast<LongPathName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA")));
  char longer[MAX_PATH + 1] = "";
  n = long_path_name ? long_path_name(full, longer, sizeof longer) : 0;
  return n > 0 && n < sizeof longer ? std::string(longer) : std::string(full);
}

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileInformationByHandle(h, info);
  CloseHandle(h);
  return ok != 0;
}

// Two spellings of one file: compared as canonical full paths, then by the file's identity.
bool SameFile(const char* a, const char* b) {
  if (mgr::SamePathKey(FullPath(a), FullPath(b))) return true;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!FileIdentity(a, &ia) || !FileIdentity(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool Exists(const char* p) { return GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES; }

void ServeOneMessage(HWND owner) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return;
  }
  if (owner && IsWindow(owner) && IsDialogMessageA(owner, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void CopyError(HWND owner) { MsgBoxId(owner, IDS_COPY_IO_ERROR); }

// A temporary file beside the destination; empty when its directory cannot take one.
std::string TempBeside(const std::string& destination) {
  std::string dir = mgr::DirectoryPart(destination);
  if (dir.empty()) dir = ".";
  if (dir.size() == 2 && dir[1] == ':') dir += "\\";
  char temp[MAX_PATH + 1] = "";
  if (!GetTempFileNameA(dir.c_str(), "tk5", 0, temp)) return std::string();
  return temp;
}

std::string VolumeName(char letter) {
  char root[4] = {letter, ':', '\\', 0};
  char fs[32] = "";
  if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, fs, sizeof fs)) return std::string();
  return fs;
}

// The 8.3 name of a long-named file copied onto a FAT volume; false when it cannot be found.
bool FatName(const std::string& source_dir, const std::string& destination_dir, std::string* name) {
  if (source_dir.empty() || destination_dir.empty()) return true;
  std::string from = VolumeName(source_dir[0]), to = VolumeName(destination_dir[0]);
  if (lstrcmpiA(from.c_str(), "FAT") == 0 || lstrcmpiA(to.c_str(), "FAT") != 0) return true;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(mgr::JoinDirName(source_dir, *name).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  if (fd.cAlternateFileName[0]) *name = fd.cAlternateFileName;
  return true;
}

std::string WorkDir() {
  SettingsLock s;
  return s ? std::string(s->WorkDir) : std::string();
}

bool HasDirectoryLine(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find('[') != std::string::npos) return true;
  return false;
}

// ---- The Copying dialog.
struct CopyJob {
  LPARAM parameter;
  HWND source;
  HWND target;
  bool drop;
  bool running;  // the copy loop runs inside the dialog's timer
  bool stop;     // Esc or Close came while it ran: no file after the current one
};
CopyJob Job = {};

void DropCopy(HWND dialog) {
  DropRecord* record = reinterpret_cast<DropRecord*>(Job.parameter);
  ArchiveWindowSlot* source_slot = SlotOf(GetParent(record->SourceList));
  if (!source_slot) return;
  std::string target;
  char cls[32] = "";
  GetClassNameA(record->TargetWindow, cls, sizeof cls);
  if (lstrcmpiA(cls, "tkbutton") == 0) {
    // The folder the drop confirmed: the one the window remembers on that drive first.
    char text[8] = "";
    GetWindowTextA(record->TargetWindow, text, sizeof text);
    target = DriveDirectory(source_slot->ChildWindow, text[0] ? text[0] : 'C');
  } else if (ArchiveWindowSlot* t = SlotOf(GetParent(record->TargetWindow))) {
    target = t->CurrentDirectory;
  }
  std::vector<std::string> lines = SelectedLines(record->SourceList);
  if (lines.empty() || target.empty()) return;
  ConfirmAnswer = 380;
  const bool move = DragMode == mgr::kDragMove;
  BeginBusy();
  for (const std::string& line : lines) {
    if (Job.stop) break;
    if (!line.empty() && line[0] == '>') continue;
    // The copy keeps the file's long name whichever name view is on (an 8.3 one only on FAT).
    std::string name = mgr::LineDisplayName(line, false);
    if (!FatName(source_slot->CurrentDirectory, target, &name)) break;
    if (mgr::SamePathKey(FullPath(target), FullPath(source_slot->CurrentDirectory))) {
      ShowMessageBox(MessageOwnerWindow(), LoadStringText(IDS_COPY_ONTO_ITSELF).c_str(), ProgramCaption,
                     MB_ICONEXCLAMATION);
      break;
    }
    std::string source = mgr::JoinDirName(source_slot->CurrentDirectory, LineName(line));
    std::string destination = mgr::JoinDirName(target, name);
    SetDlgItemTextA(dialog, IDC_COPYING_SOURCE, source.c_str());
    SetDlgItemTextA(dialog, IDC_COPYING_DEST, destination.c_str());
    if (!CopyOneFile(dialog, source.c_str(), destination.c_str())) break;
    // The source goes only once its copy is whole; one that stays is named, as Move names it.
    if (move && LastCopyMade && !DeleteFileA(source.c_str())) {
      const std::string text = "Error: Couldn't Move " + source + ".";
      ShowMessageBox(dialog, text.c_str(), ProgramCaption, MB_ICONEXCLAMATION);
      break;
    }
  }
  EndBusy();
}

INT_PTR CALLBACK CopyProgressDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      Job = {};
      Job.parameter = lparam;
      DropRecord* record = reinterpret_cast<DropRecord*>(lparam);
      Job.drop = record && lparam != reinterpret_cast<LPARAM>(CopyTargetText) && IsWindow(record->SourceList);
      if (Job.drop) {
        Job.source = record->SourceList;
        Job.target = record->TargetWindow;
        if (DragMode == mgr::kDragMove) {
          SetWindowTextA(dialog, "Moving Files");
          SetDlgItemTextA(dialog, IDC_COPYING_LABEL, "Moving:");
        }
      }
      SetTimer(dialog, 1, 500, nullptr);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_COPYING_CANCEL:
          AbortRequested = 1;
          return TRUE;
        case IDOK:
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          // Ended under a running copy, the dialog would go and the copy go on: the copy
          // stops after the file it is on, and the dialog ends when it returns.
          if (Job.running) {
            Job.stop = true;
            return TRUE;
          }
          DialogCancelled = 1;
          EndDialog(dialog, 2);
          return TRUE;
      }
      break;
    case WM_TIMER:
      if (wparam != 1) break;
      KillTimer(dialog, 1);
      Job.running = true;
      if (Job.drop) DropCopy(dialog);
      else CopyMoveFiles(dialog, WM_COMMAND, 0, Job.parameter);
      Job.running = false;
      if (Job.drop && Job.target && IsWindow(Job.target)) {
        char cls[32] = "";
        GetClassNameA(Job.target, cls, sizeof cls);
        if (lstrcmpiA(cls, "tkbutton") != 0)
          if (ArchiveWindowSlot* t = SlotOf(GetParent(Job.target))) RefreshDirList(t);
      }
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK CopyFilesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  switch (message) {
    case WM_INITDIALOG:
      BeginDialog(dialog, true);
      ConfirmAnswer = 380;
      if (slot) {
        SetDlgItemTextA(dialog, IDC_COPY_FROM, slot->CurrentDirectory);
        SetDlgItemTextA(dialog, IDC_COPY_TO, slot->CurrentDirectory);
      }
      SendDlgItemMessageA(dialog, IDC_COPY_TO, EM_LIMITTEXT, 260, 0);
      SendDlgItemMessageA(dialog, IDC_COPY_TO, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, IDC_COPY_TO));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          // A relative target lies in the window's folder, not wherever the process stands.
          std::string typed = DialogItemText(dialog, IDC_COPY_TO, 260);
          std::string target = slot ? FullPathIn(slot->ChildWindow, slot->CurrentDirectory, typed) : typed;
          if (!typed.empty() && target.empty()) {
            MsgBoxId(dialog, IDS_CANT_CREATE_DESTINATION);
            return TRUE;
          }
          lstrcpynA(CopyTargetText, target.c_str(), 261);
          StartCopyFiles(dialog, WM_COMMAND, 0, reinterpret_cast<LPARAM>(CopyTargetText));
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          CancelDialog(dialog);
          return TRUE;
        case IDC_COPY_BROWSE: {
          char chosen[272] = "";
          if (ShowGetTargetDialog(dialog, chosen) != 2 && chosen[0]) SetDlgItemTextA(dialog, IDC_COPY_TO, chosen);
          return TRUE;
        }
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7059) ? TRUE : FALSE;
}

}  // namespace

uint64_t GetDriveFreeBytes(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (FreeBytesProbe) return FreeBytesProbe(letter);
  char root[4] = {letter, ':', '\\', 0};
  // Not clamped: the sizes asked for are added in 64 bits and may pass 4 GB.
  return DriveFreeBytes(root);
}

uint64_t PathFreeBytes(const std::string& path) {
  // A relative or UNC path names its drive by its full form, not by its first character.
  const std::string root = mgr::FreeSpaceRoot(FullPath(path));
  if (root.empty()) return 0;
  if (root.size() == 3) return GetDriveFreeBytes(root[0]);
  return DriveFreeBytes(root.c_str());
}

void SetFreeBytesProbeForTests(uint32_t (*probe)(char)) { FreeBytesProbe = probe; }
void SetCopyReadForTests(BOOL (*read)(HANDLE, void*, DWORD, DWORD*)) { CopyRead = read; }

int MakeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : 1; }

int CopyOneFile(HWND owner, const char* source, const char* destination) {
  LastCopyMade = 0;
  DWORD attr = GetFileAttributesA(source);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Before anything is opened: a copy onto itself would empty the file.
  if (SameFile(source, destination)) {
    ShowMessageBox(owner, LoadStringText(IDS_COPY_ONTO_ITSELF).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
    return 0;
  }
  if (Exists(destination) && (ConfirmFlags & mgr::kConfirmCopy) && ConfirmAnswer != 381) {
    SetArrowCursor();
    HGLOBAL texts = NewConfirmTexts(source, destination);
    if (!texts) return 0;
    AskConfirmOverwrite(owner, texts);
    GlobalFree(texts);
    ArrowCursorIfBusy();
    if (ConfirmAnswer == 382) return 1;
    if (ConfirmAnswer == 0) return 0;
  }
  HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 0;
  // The copy is made beside the destination and put in its place only when it is whole, so a
  // failed copy leaves an existing destination as it was.
  std::string temp = TempBeside(destination);
  if (temp.empty()) {
    std::string dir = mgr::DirectoryPart(destination);
    if (MsgBoxIdFormat(owner, IDS_ASK_CREATE_DIRECTORY, dir.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      CloseHandle(in);
      return 0;
    }
    CreatePath(dir.c_str());
    if (SameFile(source, destination)) {
      CloseHandle(in);
      ShowMessageBox(owner, LoadStringText(IDS_COPY_ONTO_ITSELF).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
      return 0;
    }
    temp = TempBeside(destination);
    if (temp.empty()) {
      CloseHandle(in);
      MsgBoxId(owner, IDS_CANT_CREATE_DESTINATION);
      return 0;
    }
  }
  HANDLE out = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    DeleteFileA(temp.c_str());
    MsgBoxId(owner, IDS_CANT_CREATE_DESTINATION);
    return 0;
  }
  auto fail = [&](bool message) {
    CloseHandle(in);
    CloseHandle(out);
    DeleteFileA(temp.c_str());
    if (message) CopyError(owner);
    return 0;
  };
  AbortRequested = 0;
  std::string buffer(32767, '\0');
  uint64_t copied = 0;
  for (;;) {
    DWORD got = 0;
    // A failed read is an error, never the end of the file.
    if (!(CopyRead ? CopyRead(in, &buffer[0], kBlock, &got) : ReadFile(in, &buffer[0], kBlock, &got, nullptr)))
      return fail(true);
    if (got == 0) break;
    if (!AbortRequested) ServeOneMessage(owner);
    DWORD put = 0;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) return fail(true);
    copied += got;
  }
  if (AbortRequested) return fail(false);
  uint64_t in_size = 0, out_size = 0;
  if (!tk::win32::FileSize(in, &in_size) || !tk::win32::FileSize(out, &out_size) || in_size != copied ||
      out_size != copied)
    return fail(true);
  FILETIME created, accessed, written;
  if (GetFileTime(in, &created, &accessed, &written)) SetFileTime(out, &created, &accessed, &written);
  BOOL flushed = FlushFileBuffers(out);
  CloseHandle(in);
  CloseHandle(out);
  if (!flushed || tk::win32::MoveReplacing(temp.c_str(), destination) != 0) {
    DeleteFileA(temp.c_str());
    MsgBoxId(owner, IDS_CANT_CREATE_DESTINATION);
    return 0;
  }
  LastCopyMade = 1;
  return 1;
}

LRESULT CopyMoveFiles(HWND dialog, UINT, WPARAM, LPARAM lparam) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) return 0;
  HWND list = slot->DirectoryList;
  std::vector<std::string> lines = SelectedLines(list);
  // The window's folder, kept here: SavedDirectory belongs to an operation that may be waiting.
  std::string saved = slot->CurrentDirectory;
  while (saved.size() > 3 && saved.back() == '\\') saved.pop_back();
  uint64_t need = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != '[') need += static_cast<uint32_t>(mgr::GetLineLength(l));
  std::string work = WorkDir();
  if (need > GetDriveFreeBytes(work.empty() ? 'C' : work[0])) {
    ShowMessageBox(dialog, LoadStringText(IDS_NO_DISK_SPACE).c_str(), ProgramCaption, MB_ICONEXCLAMATION);
    return 1;
  }
  std::string target = lparam ? reinterpret_cast<const char*>(lparam) : "";
  if (target.empty()) return 0;
  BeginBusy();
  while (target.size() > 1 && target.back() == '\\') target.pop_back();
  ConfirmAnswer = 380;
  LRESULT result = 1;
  for (const std::string& line : lines) {
    if (ConfirmAnswer == 0 || Job.stop) break;
    if (!line.empty() && line[0] == '[') continue;
    std::string name = LineName(line);
    std::string destination_name = mgr::LineDisplayName(line, false);
    if (!FatName(saved, target, &destination_name)) {
      result = 0;
      break;
    }
    std::string source = mgr::JoinDirName(saved, name);
    std::string destination = mgr::JoinDirName(target, destination_name);
    SetDlgItemTextA(dialog, IDC_COPYING_SOURCE, source.c_str());
    SetDlgItemTextA(dialog, IDC_COPYING_DEST, destination.c_str());
    if (!CopyOneFile(dialog, source.c_str(), destination.c_str())) break;
  }
  EndBusy();
  if (!AbortRequested) RefreshDirList(slot);
  return result;
}

LRESULT StartCopyFiles(HWND owner, UINT, WPARAM, LPARAM parameter) {
  DropRecord* record = reinterpret_cast<DropRecord*>(parameter);
  // A target text is no record: only a record's first word names a list.
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  HWND list = slot ? slot->DirectoryList : nullptr;
  if (record && parameter != reinterpret_cast<LPARAM>(CopyTargetText) && IsWindow(record->SourceList)) {
    list = record->SourceList;
  }
  std::vector<std::string> lines = list ? SelectedLines(list) : std::vector<std::string>();
  if (lines.empty()) {
    MsgBoxId(MessageOwnerWindow(), IDS_NO_SELECTION);
    return 2;
  }
  if (HasDirectoryLine(lines)) {
    MsgBoxId(MessageOwnerWindow(), IDS_NO_DRIVES_OR_DIRS);
    return 2;
  }
  return RunManagerDialog(owner, "Copying", CopyProgressDlgProc, parameter);
}

LRESULT CopyFilesDialog(HWND owner, UINT, WPARAM, LPARAM) {
  ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
  if (!slot) {
    DialogCancelled = 1;
    return 2;
  }
  std::vector<std::string> lines = SelectedLines(slot->DirectoryList);
  if (lines.empty()) {
    MsgBoxId(MessageOwnerWindow(), IDS_NO_SELECTION);
    DialogCancelled = 1;
    return 2;
  }
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '>') {
      MsgBoxId(MessageOwnerWindow(), IDS_NO_COMMENTS);
      DialogCancelled = 1;
      return 2;
    }
    if (l.find('[') != std::string::npos) {
      MsgBoxId(MessageOwnerWindow(), IDS_NO_DRIVES_OR_DIRS);
      DialogCancelled = 1;
      return 2;
    }
  }
  return RunManagerDialog(owner, "COPY_FILES", CopyFilesDlgProc, 0);
}
