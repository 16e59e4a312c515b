// reports.cpp -- the archive listing written to the work file and printed page by page, and
// the file statistics dialog with its gauges.
#include <cstring>
#include <string>

#include "manager/common/printing.h"
#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager/windows/core/file_rules.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "shared/wildcard.h"

namespace {

// Writes an archive's listing to a work file, prints that file in pages, and fills the file
// statistics dialog. PrintArchiveListing first has WriteArchiveListing build "tk5files" in the
// work folder, then PrintListing reads it back by the same path. The headings and summary are
// written here, while the ZIP and ARJ readers put the member lines between them through the same
// handle. Paging and page range live in the shared PrintJob. The statistics dialog stands apart
// and takes its figures from the active window and its selected line.
constexpr UINT kGaugeSetMax = 1060, kGaugeSetPos = 1061;

// false when the line did not go whole (a full disk).
bool WriteText(HANDLE f, const std::string& text) {
  std::string t = text + "\r\n";
  DWORD put = 0;
  return WriteFile(f, t.data(), static_cast<DWORD>(t.size()), &put, nullptr) && put == t.size();
}

bool Matches(const std::string& name, const char* mask) { return MatchWildcard(name.c_str(), mask) != 0; }

void Close(HANDLE f, const std::string& path, bool remove) {
  // The handle is closed first because the work file is opened without sharing, and Windows would
  // refuse to delete it while open.
  CloseHandle(f);
  if (remove) DeleteFileA(path.c_str());
}

// Prints the listing file; 1 when printed.
int PrintListing(const std::string& listing, const std::string& archive, bool zip) {
  HANDLE f = CreateFileA(listing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  std::string text;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
  CloseHandle(f);
  // The metrics must be fetched before the layout, which needs PrintJob.LinesPerPage.
  if (!GetPrinterMetrics()) {
    MsgBoxId(FrameWindow, IDS_PRINTER_ERROR);
    return 0;
  }
  int pages = 1;
  std::vector<mgr::PrintedLine> laid = mgr::LayOutListing(text, archive, zip, PrintJob.LinesPerPage, &pages);
  // The range 1 to the page count is written both to the print dialog's memory block and to
  // PrintJob, so the two start out agreeing.
  if (PrintSetupMem)
    if (PRINTDLGA* pd = static_cast<PRINTDLGA*>(GlobalLock(PrintSetupMem))) {
      pd->nFromPage = 1;
      pd->nToPage = static_cast<WORD>(pages);
      pd->nMinPage = 1;
      pd->nMaxPage = static_cast<WORD>(pages);
      pd->nCopies = 1;
      GlobalUnlock(PrintSetupMem);
    }
  PrintJob.FromPage = PrintJob.MinPage = 1;
  PrintJob.ToPage = PrintJob.MaxPage = pages;
  PrintJob.Copies = 1;
  HDC dc = BeginPrintJob("Archive Listing");
  if (!dc) {
    // A cancelled print dialog is the user's choice and gets no error message.
    if (!DialogCancelled) MsgBoxId(FrameWindow, IDS_PRINTER_ERROR);
    return 0;
  }
  const std::vector<int> stops = mgr::ListingTabStops(zip);
  // These values are read after BeginPrintJob, so a range or copy count changed during that call
  // is honoured.
  const int from = PrintJob.FromPage < 1 ? 1 : PrintJob.FromPage;
  // An end before the start means up to the last page: with 6 pages, from 4 to 2 prints 4, 5 and
  // 6.
  const int to = PrintJob.ToPage < from ? pages : PrintJob.ToPage;
  const int copies = PrintJob.Copies < 1 ? 1 : PrintJob.Copies;
  for (int copy = 0; copy < copies && !AbortRequested; ++copy) {
    // Each copy starts again from the first laid-out line.
    size_t i = 0;
    for (int page = 1; page <= pages && !AbortRequested; ++page) {
      // Pages outside the range are walked too, so that i moves past their lines. Printing from
      // page 3 first consumes pages 1 and 2 silently, which relies on the lines being in page
      // order.
      bool printed = page >= from && page <= to;
      if (printed) PrintStartPage(dc);
      for (; i < laid.size() && laid[i].page == page; ++i) {
        if (!printed) continue;
        // Pieces are placed on a character grid: column times CharWidth across and line times
        // LineHeight down.
        for (const mgr::TabbedPiece& piece : mgr::SplitAtTabStops(laid[i].text, stops))
          PrintText(dc, piece.column * PrintJob.CharWidth, laid[i].line * PrintJob.LineHeight, piece.text.c_str(),
                    static_cast<int>(piece.text.size()));
      }
      if (printed) {
        char footer[40];
        wsprintfA(footer, "Page %d of %d", page, to);
        int len = lstrlenA(footer);
        // Centres the footer in whole characters: on a line of 80, the 11 characters of "Page 1 of
        // 4" start at column (80 - 11) / 2 = 34.
        PrintText(dc, ((PrintJob.CharsPerLine - len) / 2) * PrintJob.CharWidth,
                  (PrintJob.LinesPerPage - 3) * PrintJob.LineHeight, footer, len);
        PrintEndPage(dc);
      }
    }
  }
  // An abort only ends the loops early, so the job is closed here in that case too.
  EndPrintJob(dc);
  return 1;
}

INT_PTR CALLBACK FileStatsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      BeginDialog(dialog, true);
      ArchiveWindowSlot* slot = SlotOf(ActiveArchiveWindow);
      auto close = [&](UINT id) {
        MsgBoxId(dialog, id);
        // The cancel is posted, not sent, so that WM_INITDIALOG finishes before the dialog is
        // closed.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      };
      if (!slot || !slot->ArchivePath[0]) return close(IDS_NEED_ARCHIVE_SELECTION);
      std::string path = slot->ArchivePath;
      size_t slash = path.find_last_of('\\');
      SetDlgItemTextA(dialog, IDC_STATS_ARCHIVE, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
      SetDlgItemInt(dialog, IDC_STATS_COUNT, static_cast<UINT>(GetWindowLongA(slot->ChildWindow, kLongMemberCount)), FALSE);
      // Fills one group of three gauges. The two size gauges have their maximum equal to their
      // value, so their text tells the sizes apart, while the third runs from 0 to 100.
      auto gauges = [&](int original, int compressed, int percent, uint32_t a, uint32_t b) {
        mgr::StatGauges g = mgr::StatisticsGauges(a, b);
        char text[32];
        const int ids[2] = {original, compressed};
        const uint32_t values[2] = {g.original_k, g.compressed_k};
        for (int k = 0; k < 2; ++k) {
          HWND gauge = GetDlgItem(dialog, ids[k]);
          SendMessageA(gauge, kGaugeSetMax, values[k], 0);
          SendMessageA(gauge, kGaugeSetPos, values[k], 0);
          wsprintfA(text, "%u K", values[k]);
          SetWindowTextA(gauge, text);
        }
        HWND pct = GetDlgItem(dialog, percent);
        SendMessageA(pct, kGaugeSetMax, 100, 0);
        SendMessageA(pct, kGaugeSetPos, g.percent, 0);
      };
      // The archive's compressed figure is the size of the whole archive file, not the sum of its
      // members' compressed sizes.
      gauges(IDC_STATS_ORIGINAL, IDC_STATS_COMPRESSED, IDC_STATS_PERCENT,
             static_cast<uint32_t>(GetWindowLongA(slot->ChildWindow, kLongTotalUncompressed)),
             static_cast<uint32_t>(GetWindowLongA(slot->ChildWindow, kLongArchiveFileSize)));
      std::vector<std::string> lines = SelectedLines(slot->ArchiveList, 1);
      if (lines.empty()) return close(IDS_NEED_ARCHIVE_SELECTION);
      // The first character tells the kind of line: '[' marks a drive or directory and '>' a
      // comment, and neither has sizes to show.
      if (!lines[0].empty() && lines[0][0] == '[') return close(IDS_NO_DRIVES_OR_DIRS);
      std::string name = LineName(lines[0]);
      if (!name.empty() && name[0] == '>') return close(IDS_NO_COMMENTS);
      SetDlgItemTextA(dialog, IDC_STATS_FILE, name.c_str());
      // The file's figures are parsed from the text of the list line, so the archive is not read
      // again.
      gauges(IDC_STATS_FILE_ORIGINAL, IDC_STATS_FILE_COMPRESSED, IDC_STATS_FILE_PERCENT,
             static_cast<uint32_t>(mgr::GetLineLength(lines[0])), static_cast<uint32_t>(mgr::GetLineSize(lines[0])));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        CancelDialog(dialog);
        return TRUE;
      }
      break;
  }
  return DialogHelp(dialog, message, wparam, 7071) ? TRUE : FALSE;
}

}  // namespace

// Writes the listing of the archive the command names into the work file; the listed
// archive and its kind on success.
int WriteArchiveListing(HWND frame, WPARAM wparam, std::string* archive_out, bool* zip_out) {
  std::string work;
  {
    // The settings stay locked only while the folder is copied, not during the slow work that
    // follows.
    SettingsLock s;
    if (s) work = s->WorkDir;
  }
  std::string listing = mgr::JoinDirName(work, "tk5files");
  // CREATE_ALWAYS empties a listing left by an earlier run.
  HANDLE f = CreateFileA(listing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    MsgBoxIdFormat(frame, IDS_TEMP_FILE_NOT_CREATED, listing.c_str(), MB_ICONEXCLAMATION);
    return 0;
  }
  // Any other command, or the print command outside Manager mode, lists the archive named in
  // FileNameBuf.
  const bool manager = LOWORD(wparam) == CMD_PRINT_LISTING && ManagerMode;
  std::string archive;
  bool own = false;
  ArchiveWindowSlot* slot = nullptr;
  if (manager) {
    slot = SlotOf(ActiveArchiveWindow);
    if (!slot) return Close(f, listing, false), 0;
    // With the directory list last in use, the one file selected there is listed. Otherwise it is
    // the window's own archive, whose totals are already known.
    if (slot->LastFocusedList == slot->DirectoryList) {
      std::vector<std::string> lines = SelectedLines(slot->DirectoryList, 3);
      if (lines.empty()) return MsgBoxId(frame, IDS_NO_SELECTION), Close(f, listing, false), 0;
      if (lines.size() > 1) return MsgBoxId(frame, IDS_ONLY_ONE_FILE), Close(f, listing, false), 0;
      std::string dir = slot->CurrentDirectory;
      while (!dir.empty() && dir.back() == '\\') dir.pop_back();
      // Trailing backslashes are gone by now, so both "C:\" and "C:" join with "A.ZIP" to
      // "C:\A.ZIP".
      archive = dir + "\\" + LineName(lines[0]);
    } else {
      archive = slot->ArchivePath;
      own = true;
    }
    if (!Matches(archive, "*.ARJ") && !Matches(archive, "*.A0?") && !Matches(archive, "*.EXE") && !Matches(archive, "*.ZIP"))
      return MsgBoxId(frame, IDS_NEED_ARCHIVE), Close(f, listing, false), 0;
  } else {
    archive = FileNameBuf;
  }
  bool whole = WriteText(f, mgr::ListingTitle(archive));
  // The call stands left of && so that it still runs after an earlier failure, while whole stays
  // false once it has been false.
  whole = WriteText(f, "") && whole;
  bool zip;
  if (own) {
    // For the window's own archive the kind comes from its list, not from the file name.
    zip = ListKindOf(slot->ArchiveList) == kListZip;
  } else {
    // A program file is accepted only when a ZIP start is found in it. Other names need only
    // exist.
    if (Matches(archive, "*.EXE")) {
      HANDLE a = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (a == INVALID_HANDLE_VALUE) {
        MsgBoxIdFormat(frame, IDS_CANT_LOAD_LIBRARY, archive.c_str(), MB_ICONEXCLAMATION);
        return Close(f, listing, true), 0;
      }
      bool holds = FindZipStart(a) != 0;
      CloseHandle(a);
      if (!holds) return MsgBoxId(frame, IDS_ZIP_INVALID), Close(f, listing, true), 0;
    } else if (GetFileAttributesA(archive.c_str()) == INVALID_FILE_ATTRIBUTES) {
      MsgBoxIdFormat(frame, IDS_CANT_LOAD_LIBRARY, archive.c_str(), MB_ICONEXCLAMATION);
      return Close(f, listing, true), 0;
    }
    // Every name that is neither ZIP nor EXE is read as ARJ, which covers "*.A0?" volumes.
    zip = Matches(archive, "*.ZIP") || Matches(archive, "*.EXE");
  }
  whole = WriteText(f, zip ? mgr::kZipListingHeader : mgr::kArjListingHeader) && whole;
  whole = WriteText(f, zip ? mgr::kZipListingRule : mgr::kArjListingRule) && whole;
  // With no list given, the reader writes its lines to f at the current position, so title and
  // headings must already be there.
  if (zip) ListZipArchive(2, archive.c_str(), nullptr, "*.*", f);
  else ReadArjDirectory(own ? slot->ChildWindow : nullptr, archive.c_str(), nullptr, 1, "*.*", f);
  // This must be asked before another read, which would clear the flag.
  whole = !LastReaderWriteFailed() && whole;
  if (manager) {
    if (own) {
      HWND child = slot->ChildWindow;
      // The reader was given no list and so left the window's values alone; these are the ones
      // already stored there.
      whole = WriteText(f, mgr::ListingSummary(GetWindowLongA(child, kLongMemberCount),
                                               static_cast<uint32_t>(GetWindowLongA(child, kLongTotalCompressed)),
                                               static_cast<uint32_t>(GetWindowLongA(child, kLongTotalUncompressed)))) &&
              whole;
    } else {
      // No window holds this archive's totals: the reader counted them as it wrote.
      const ReaderTotals t = LastReaderTotals();
      whole = WriteText(f, mgr::ListingSummary(t.members, t.compressed, t.uncompressed)) && whole;
    }
  }
  // A listing cut short (a full disk) is not printed as the archive's.
  if (!whole) {
    Close(f, listing, true);
    MsgBoxIdFormat(frame, IDS_TEMP_FILE_NOT_CREATED, listing.c_str(), MB_ICONEXCLAMATION);
    return 0;
  }
  // The handle shares nothing, so it has to be closed before PrintListing can open the file.
  CloseHandle(f);
  // Either pointer may be null, and both results are written only on success.
  if (archive_out) *archive_out = archive;
  if (zip_out) *zip_out = zip;
  return 1;
}

int PrintArchiveListing(HWND frame, WPARAM wparam) {
  std::string archive;
  bool zip = true;
  if (!WriteArchiveListing(frame, wparam, &archive, &zip)) return 0;
  std::string work;
  {
    SettingsLock s;
    if (s) work = s->WorkDir;
  }
  // The path must be built exactly as in WriteArchiveListing, since only the archive name and kind
  // are handed back.
  return PrintListing(mgr::JoinDirName(work, "tk5files"), archive, zip);
}

LRESULT FileStatsDialog(HWND owner, UINT, WPARAM, LPARAM) {
  // Without an active archive window no dialog is shown, as its procedure takes everything from
  // that window.
  if (!SlotOf(ActiveArchiveWindow)) return 0;
  return RunManagerDialog(owner, "FileStats", FileStatsDlgProc, 0);
}
