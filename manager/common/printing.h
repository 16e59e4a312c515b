// printing.h -- a print job for the frame and the archive lists: the print dialog on the saved printer settings,
// the page metrics, the "Printing..." dialog with Cancel, the abort procedure and the end.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

struct PrintJobRecord {
  int32_t CharWidth;
  int32_t LineHeight;
  int32_t CharsPerLine;
  int32_t LinesPerPage;
  int32_t CurrentPage;
  int32_t FromPage, ToPage, MinPage, MaxPage;
  int32_t Copies;
  TEXTMETRICA Metrics;
};
extern PrintJobRecord PrintJob;
// The saved PRINTDLG record, zero-filled at start and kept for the whole run.
extern HGLOBAL PrintSetupMem;
// The open "Printing..." dialog, null when none.
extern HWND PrintDialogWindow;

// Runs the print dialog and starts the document; the printer context, or null (DialogCancelled
// 1: the user cancelled; 0: no printer).
HDC BeginPrintJob(const char* document_name);
// Ends (or, after Cancel, aborts) the document; 3043 when there is no context. 1, or 0.
int EndPrintJob(HDC dc);
// The metrics of the default printer without a dialog. 1, or 0 when there is none.
int GetPrinterMetrics();
INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CALLBACK PrintAbortProc(HDC dc, int error);
// Frees the saved record's device blocks and the record (at exit).
void FreePrintSetup();
// The Printer Setup command: the set-up dialog on the saved record.
LRESULT PrinterSetupCommand(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);

// The calls a job makes on the printer, replaceable by a test that has no printer.
struct PrintDevice {
  BOOL (*print_dialog)(PRINTDLGA* record);
  HDC (*create_dc)(const char* driver, const char* device, const char* port, const DEVMODEA* mode);
  int (*start_doc)(HDC dc, const DOCINFOA* info);
  int (*end_doc)(HDC dc);
  int (*abort_doc)(HDC dc);
  int (*start_page)(HDC dc);
  int (*end_page)(HDC dc);
  BOOL (*text_out)(HDC dc, int x, int y, const char* text, int length);
  void (*delete_dc)(HDC dc);
};
// Null restores the system's calls.
void SetPrintDeviceForTests(const PrintDevice* device);
// Page and text output of a job, through the same calls.
int PrintStartPage(HDC dc);
int PrintEndPage(HDC dc);
BOOL PrintText(HDC dc, int x, int y, const char* text, int length);
