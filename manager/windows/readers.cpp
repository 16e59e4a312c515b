// readers.cpp -- the ZIP and ARJ readers at work on real files: the archive list or a listing
// file, the window's totals, the messages, and the switch to the program's drive.
#include <cstdio>
#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/archive_window.h"
#include "manager/windows/core/arj_listing.h"
#include "manager/windows/core/zip_listing.h"
#include "manager/windows/lists.h"

namespace {

// An open file as the portable readers read it.
class FileInput : public mgr::ArchiveInput {
 public:
  // The handle is borrowed: this class never closes it, so the caller must keep it open while
  // reading and close it afterwards.
  explicit FileInput(HANDLE f) : f_(f) {}
  uint64_t Size() override {
    DWORD high = 0;
    DWORD low = GetFileSize(f_, &high);
    // INVALID_FILE_SIZE is also a valid low half, for example for a file of 0xFFFFFFFF bytes, so
    // GetLastError decides. A real failure gives size 0.
    return low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR ? 0 : (uint64_t(high) << 32) | low;
  }
  uint64_t Tell() override {
    LONG high = 0;
    DWORD low = SetFilePointer(f_, 0, &high, FILE_CURRENT);
    // The high half goes through DWORD first, because widening a negative LONG directly would fill
    // the upper bits with ones.
    return (uint64_t(static_cast<DWORD>(high)) << 32) | low;
  }
  bool Seek(uint64_t pos) override {
    // Seeking to the very end is allowed. Windows would also accept a position past it, so that
    // case is refused here.
    if (pos > Size()) return false;
    LONG high = static_cast<LONG>(pos >> 32);
    // Position 0x100000010 is passed as high part 1 and low part 0x10.
    DWORD r = SetFilePointer(f_, static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN);
    return !(r == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  }
  size_t Read(uint8_t* out, size_t n) override {
    DWORD got = 0;
    // A read error and the end of the file both give 0, so a caller cannot tell them apart.
    if (!ReadFile(f_, out, static_cast<DWORD>(n), &got, nullptr)) return 0;
    return got;
  }

 private:
  HANDLE f_;
};

bool IsTkList(HWND list) {
  char cls[16] = "";
  // Names longer than the buffer are cut to 15 characters and still cannot equal the nine of
  // "tklistbox".
  return list && IsWindow(list) && GetClassNameA(list, cls, sizeof cls) && lstrcmpiA(cls, "tklistbox") == 0;
}

HANDLE OpenShared(const char* path) {
  // Sharing for writing lets an archive be listed while another handle has it open for writing.
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

void ShowPathMessage(HWND owner, UINT id, const char* path, UINT icon) {
  std::string format = LoadStringText(id, 128);
  std::string p = path;
  // The path is shortened before formatting so that a long one does not push the rest of the
  // message out of the buffer.
  if (p.size() > 200) p = p.substr(0, 200) + "...";
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), p.c_str());
  ShowMessageBox(owner, text, ProgramCaption, icon);
}

// Stays set once any line fails. Each reader clears it at its start, so it must be asked for
// before the next read.
bool WriteFailed = false;

void WriteLine(HANDLE file, const std::string& line) {
  std::string s = line + "\r\n";
  DWORD written = 0;
  if (!WriteFile(file, s.data(), static_cast<DWORD>(s.size()), &written, nullptr) || written != s.size())
    WriteFailed = true;
}

ReaderTotals LastTotals;

}  // namespace

ReaderTotals LastReaderTotals() { return LastTotals; }
bool LastReaderWriteFailed() { return WriteFailed; }

int FindZipStart(HANDLE file) {
  FileInput in(file);
  bool span = false;
  return mgr::FindZipStart(in, &span) ? 1 : 0;
}

// Returns 0 when there is no path, no such file or nowhere to put the lines, and -1 for a mode
// other than 2 or a failed open. Otherwise the listing's own result is returned.
int ReadZipDirectory(const char* path, int mode, HWND list, const char* mask, HANDLE file) {
  LastTotals = {};
  WriteFailed = false;
  if (!path || !path[0]) return 0;
  if (mode != 2) return -1;
  bool has_list = list && IsWindow(list);
  if (!has_list && (!file || file == INVALID_HANDLE_VALUE)) return 0;
  bool tk = IsTkList(list);
  // Only a tklistbox has a window whose totals are updated. A plain list box just receives the
  // lines.
  HWND window = tk ? GetParent(list) : nullptr;
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
  HWND owner = tk ? window : nullptr;
  HANDLE f = OpenShared(path);
  if (f == INVALID_HANDLE_VALUE) {
    ShowPathMessage(owner, IDS_ARCHIVE_NOT_CREATED, path, MB_ICONEXCLAMATION);
    return -1;
  }
  FileInput in(f);
  mgr::ListTarget target = !has_list ? mgr::ListTarget::kListingFile : tk ? mgr::ListTarget::kArchiveList : mgr::ListTarget::kPlainList;
  mgr::ZipListing l = mgr::ListZip(in, target, mask ? mask : "*.*");
  // The listing is complete in memory by now, so the archive is not held open while a message box
  // waits.
  CloseHandle(f);

  if (window && l.encrypted_known) SetWindowLongA(window, kLongHasEncrypted, l.has_encrypted ? 1 : 0);
  if (tk && l.saw_central)
    if (ArchiveWindowSlot* slot = SlotOf(window))
      if (slot->ArchiveHeader) SetWindowTextA(slot->ArchiveHeader, "\n Name\t Length\t Size\t Ratio\t Date\t Time");
  for (const std::string& line : l.lines) {
    if (has_list) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    else WriteLine(file, line);
  }
  // Inserting at index 0 puts this line first, and LB_INSERTSTRING, unlike LB_ADDSTRING, does not
  // sort.
  if (tk && !l.top_line.empty()) SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(l.top_line.c_str()));

  // Lines found before the trouble have already been delivered. A spanned archive leaves the
  // window's member count alone, and the other messages set it to 0.
  if (l.message) {
    UINT id = l.message == mgr::kMsgZipSpanned ? IDS_ZIP_MULTI_VOLUME
              : l.message == mgr::kMsgZip64    ? IDS_ZIP64_ARCHIVE
                                               : IDS_ZIP_DAMAGED;
    ShowPathMessage(owner, id, path, MB_ICONEXCLAMATION);
    if (window && l.message != mgr::kMsgZipSpanned) SetWindowLongA(window, kLongMemberCount, 0);
    return l.result;
  }
  // Totals are published only for result 1. After anything else LastTotals keeps the zeros set at
  // the start.
  if (l.result == 1) LastTotals = {static_cast<int32_t>(l.member_count), static_cast<uint32_t>(l.total_compressed),
                                   static_cast<uint32_t>(l.total_uncompressed)};
  if (l.result == 1 && window) {
    SetWindowLongA(window, kLongTotalUncompressed, static_cast<LONG>(l.total_uncompressed));
    SetWindowLongA(window, kLongArchiveFileSize, static_cast<LONG>(l.file_size));
    SetWindowLongA(window, kLongMemberCount, static_cast<LONG>(l.member_count));
    SetWindowLongA(window, kLongTotalCompressed, static_cast<LONG>(l.total_compressed));
  }
  return l.result;
}

// The readers open the archive by its path as given and never move the current directory:
// the window they read for may not be the active one, and an operation may own it.
int ListZipArchive(int mode, const char* path, HWND list, const char* mask, HANDLE file) {
  // FileNameBuf holds this path afterwards. A null path becomes empty, which ReadZipDirectory
  // answers with 0.
  lstrcpynA(FileNameBuf, path ? path : "", sizeof FileNameBuf);
  if (list) SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  int r = ReadZipDirectory(FileNameBuf, mode, list, mask, file);
  if (list) {
    // Drawing is turned back on whatever the result, otherwise the list would stay frozen.
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  return r;
}

// Unlike the ZIP reader, this one empties the list itself. It returns 0 for an empty path or a
// window without an archive, and -1 after showing an error.
int ReadArjDirectory(HWND owner, const char* path, HWND list, int detailed, const char* mask, HANDLE file) {
  LastTotals = {};
  WriteFailed = false;
  if (!path || !path[0]) return 0;
  bool has_list = list && IsWindow(list);
  bool tk = IsTkList(list);
  bool windows = has_list && owner && IsWindow(owner);
  HWND window = tk ? GetParent(list) : nullptr;
  // Every exit after drawing is switched off has to go through this.
  auto redraw = [&] {
    if (!has_list) return;
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  };
  if (has_list) SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  if (windows && window) {
    ArchiveWindowSlot* slot = SlotOf(window);
    // A window not yet tied to an archive leaves here, before its list is emptied.
    if (slot && !slot->ArchivePath[0]) {
      redraw();
      return 0;
    }
  }
  if (has_list) SendMessageA(list, LB_RESETCONTENT, 0, 0);

  auto fail = [&](UINT id, UINT icon) {
    ShowPathMessage(owner, id, path, icon);
    if (windows && window) SetWindowLongA(window, kLongMemberCount, 0);
    redraw();
    return -1;
  };
  HANDLE f = OpenShared(path);
  if (f == INVALID_HANDLE_VALUE) return fail(IDS_ARCHIVE_NOT_CREATED, MB_ICONQUESTION);
  FileInput in(f);
  mgr::ListTarget target = !has_list ? mgr::ListTarget::kListingFile : tk ? mgr::ListTarget::kArchiveList : mgr::ListTarget::kPlainList;
  mgr::ArjListing l = mgr::ListArj(in, target, detailed != 0, mask ? mask : "*.*");
  CloseHandle(f);
  for (const std::string& line : l.lines) {
    if (has_list) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    else if (file && file != INVALID_HANDLE_VALUE) WriteLine(file, line);
  }
  // Members read before the damage stay in the list, but LastTotals remains zero.
  if (l.message) return fail(IDS_BAD_ARJ, MB_ICONEXCLAMATION);
  LastTotals = {static_cast<int32_t>(l.member_count), static_cast<uint32_t>(l.total_compressed),
                static_cast<uint32_t>(l.total_uncompressed)};
  if (windows && window) {
    SetWindowLongA(window, kLongArchiveFileSize, static_cast<LONG>(l.file_size));
    SetWindowLongA(window, kLongTotalUncompressed, static_cast<LONG>(l.total_uncompressed));
    SetWindowLongA(window, kLongMemberCount, static_cast<LONG>(l.member_count));
    SetWindowLongA(window, kLongTotalCompressed, static_cast<LONG>(l.total_compressed));
  }
  redraw();
  return l.result;
}
