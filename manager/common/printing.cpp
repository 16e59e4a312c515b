// printing.cpp -- the print dialog, the printer context and its metrics, the "Printing..."
// dialog, the abort procedure and the end of a job.
#include "manager/common/printing.h"

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/frame/core/frame_rules.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Carries a print job from the dialog to the spooler. BeginPrintJob locks the saved set-up record,
// obtains a printer context, fills PrintJob with its metrics, disables the frame and starts the
// document. The caller draws through the Print wrappers and passes the context to EndPrintJob,
// which releases all of it; the record stays locked in between. A cancel sets AbortRequested,
// which the abort procedure reports to GDI and EndPrintJob reads to choose between aborting and
// ending. The printer calls in the Device table can be replaced for tests.
PrintJobRecord PrintJob = {};
HGLOBAL PrintSetupMem = nullptr;
HWND PrintDialogWindow = nullptr;
int AbortRequested = 0;

namespace {

BOOL SystemPrintDialog(PRINTDLGA* record) { return PrintDlgA(record); }
HDC SystemCreateDc(const char* driver, const char* device, const char* port, const DEVMODEA* mode) {
  return CreateDCA(driver, device, port && port[0] ? port : nullptr, mode);
}
int SystemStartDoc(HDC dc, const DOCINFOA* info) { return StartDocA(dc, info); }
int SystemEndDoc(HDC dc) { return EndDoc(dc); }
int SystemAbortDoc(HDC dc) { return AbortDoc(dc); }
int SystemStartPage(HDC dc) { return StartPage(dc); }
int SystemEndPage(HDC dc) { return EndPage(dc); }
BOOL SystemTextOut(HDC dc, int x, int y, const char* text, int length) { return TextOutA(dc, x, y, text, length); }
void SystemDeleteDc(HDC dc) { DeleteDC(dc); }

const PrintDevice kSystem = {SystemPrintDialog, SystemCreateDc, SystemStartDoc, SystemEndDoc, SystemAbortDoc,
                             SystemStartPage,   SystemEndPage,  SystemTextOut,  SystemDeleteDc};
const PrintDevice* Device = &kSystem;

// Non-null while the record is locked. Repeated LockSetup calls share that one lock, so a single
// UnlockSetup releases it.
PRINTDLGA* LockedSetup = nullptr;

PRINTDLGA* LockSetup() {
  if (!PrintSetupMem) PrintSetupMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 68);
  if (!LockedSetup && PrintSetupMem) LockedSetup = static_cast<PRINTDLGA*>(GlobalLock(PrintSetupMem));
  return LockedSetup;
}

void UnlockSetup() {
  if (LockedSetup) GlobalUnlock(PrintSetupMem);
  LockedSetup = nullptr;
}

// The system's default printer, unless the dialog chose another one.
HDC DefaultPrinterContext(PRINTDLGA* setup) {
  // Stays empty when no default printer is set; then no context is made unless the saved record
  // names a device.
  char entry[81] = "";
  GetProfileStringA("windows", "device", "", entry, sizeof entry);
  mgr::PrinterEntry p = mgr::SplitDeviceEntry(entry);
  const DEVMODEA* mode = nullptr;
  if (setup && setup->hDevMode && setup->hDevNames) {
    mode = static_cast<const DEVMODEA*>(GlobalLock(setup->hDevMode));
    const DEVNAMES* names = static_cast<const DEVNAMES*>(GlobalLock(setup->hDevNames));
    // When the saved DEVMODE names the default printer, the profile entry already has the right
    // names. Otherwise they come from DEVNAMES, whose offsets count characters from the start of
    // the block.
    if (mode && names && p.device != reinterpret_cast<const char*>(mode->dmDeviceName)) {
      const char* base = reinterpret_cast<const char*>(names);
      p.driver = base + names->wDriverOffset;
      p.device = base + names->wDeviceOffset;
      p.port = base + names->wOutputOffset;
    }
    // The names were copied into strings, so this block can go now. The DEVMODE stays locked until
    // create_dc has read it.
    if (names) GlobalUnlock(setup->hDevNames);
  }
  HDC dc = nullptr;
  if (!p.device.empty() || !p.driver.empty()) dc = Device->create_dc(p.driver.c_str(), p.device.c_str(), p.port.c_str(), mode);
  if (mode) GlobalUnlock(setup->hDevMode);
  return dc;
}

bool ReadMetrics(HDC dc) {
  TEXTMETRICA tm = {};
  if (!GetTextMetricsA(dc, &tm)) return false;
  std::optional<mgr::PageMetrics> m = mgr::ComputePageMetrics(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                                                              tm.tmAveCharWidth, tm.tmHeight, tm.tmExternalLeading);
  // PrintJob is written only below this point, so a context that cannot be measured leaves the
  // record as it was.
  if (!m) return false;
  PrintJob.Metrics = tm;
  PrintJob.CharWidth = m->char_width;
  PrintJob.LineHeight = m->line_height;
  PrintJob.CharsPerLine = m->chars_per_line;
  PrintJob.LinesPerPage = m->lines_per_page;
  return true;
}

HWND DialogOwner() {
  if (ManagerMode && ActiveArchiveWindow && IsWindow(ActiveArchiveWindow)) return ActiveArchiveWindow;
  return FrameWindow;
}

}  // namespace

void SetPrintDeviceForTests(const PrintDevice* device) { Device = device ? device : &kSystem; }
int PrintStartPage(HDC dc) { return Device->start_page(dc); }
int PrintEndPage(HDC dc) { return Device->end_page(dc); }
BOOL PrintText(HDC dc, int x, int y, const char* text, int length) { return Device->text_out(dc, x, y, text, length); }

HDC BeginPrintJob(const char* document_name) {
  PRINTDLGA* setup = LockSetup();
  if (!setup) return nullptr;
  setup->hDC = nullptr;
  setup->lStructSize = sizeof(PRINTDLGA);
  // PD_RETURNDC asks the dialog for a ready context. PD_USEDEVMODECOPIES leaves multiple copies to
  // the printer driver.
  setup->Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES;
  setup->hwndOwner = DialogOwner();
  DialogCancelled = 0;
  if (!Device->print_dialog(setup)) {
    DialogCancelled = 1;
    UnlockSetup();
    return nullptr;
  }
  // The dialog may return OK without a context; one is then built from the saved or default
  // printer.
  HDC dc = setup->hDC ? setup->hDC : DefaultPrinterContext(setup);
  // From here dc alone owns the context. Clearing the field keeps the saved record from holding a
  // handle that the end of the job deletes.
  setup->hDC = nullptr;
  if (!dc) {
    UnlockSetup();
    return nullptr;
  }
  PrintJob = PrintJobRecord{};
  // A context whose font has no size cannot be laid out: that is no printer either.
  if (!ReadMetrics(dc)) {
    Device->delete_dc(dc);
    UnlockSetup();
    return nullptr;
  }
  PrintJob.FromPage = setup->nFromPage;
  PrintJob.ToPage = setup->nToPage;
  PrintJob.MinPage = setup->nMinPage;
  PrintJob.MaxPage = setup->nMaxPage;
  PrintJob.Copies = setup->nCopies;
  PrintJob.CurrentPage = 1;

  // The abort procedure dispatches messages during the job, so an enabled frame could take
  // commands while pages are being printed.
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);
  // WM_INITDIALOG arrives inside this call and clears AbortRequested, so a cancel from the last
  // job does not stop this one.
  PrintDialogWindow = CreateDialogA(AppInstance, "PRTDLG", FrameWindow, PrintDlgProc);
  if (PrintDialogWindow) {
    ShowWindow(PrintDialogWindow, SW_SHOW);
    UpdateWindow(PrintDialogWindow);
  }
  // GDI needs the abort procedure set before the document starts.
  SetAbortProc(dc, PrintAbortProc);

  DOCINFOA info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = document_name;
  if (Device->start_doc(dc, &info) <= 0) {
    // A document the spooler refused is no job: undo what the start did.
    if (FrameWindow) EnableWindow(FrameWindow, TRUE);
    // WM_DESTROY clears PrintDialogWindow in the dialog procedure, so it needs no reset here.
    if (PrintDialogWindow) DestroyWindow(PrintDialogWindow);
    Device->delete_dc(dc);
    UnlockSetup();
    return nullptr;
  }
  return dc;
}

int EndPrintJob(HDC dc) {
  if (!dc) {
    MsgBoxId(FrameWindow, IDS_PRINTER_ERROR);
    return 0;
  }
  // The frame is enabled before the dialog goes. With its owner still disabled, Windows would
  // activate some other window when the dialog closes.
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
  if (AbortRequested) Device->abort_doc(dc);
  else Device->end_doc(dc);
  if (PrintDialogWindow) DestroyWindow(PrintDialogWindow);
  Device->delete_dc(dc);
  UnlockSetup();
  return 1;
}

int GetPrinterMetrics() {
  PRINTDLGA* setup = LockSetup();
  HDC dc = DefaultPrinterContext(setup);
  UnlockSetup();
  if (!dc) return 0;
  PrintJobRecord before = PrintJob;
  int ok = ReadMetrics(dc) ? 1 : 0;
  if (!ok) PrintJob = before;
  Device->delete_dc(dc);
  return ok;
}

INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      AbortRequested = 0;
      SetFocus(dialog);
      SetWindowTextA(dialog, ProgramCaption);
      // With Close greyed, stopping the job goes through WM_COMMAND. No command id is tested
      // there, so each command from the dialog counts as a cancel.
      EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      return TRUE;
    case WM_COMMAND:
      AbortRequested = 1;
      return TRUE;
    case WM_DESTROY:
      PrintDialogWindow = nullptr;
      return FALSE;
  }
  return FALSE;
}

BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  // Ends when the queue is empty, so printing goes on between messages. The click on Cancel is
  // itself delivered by this loop, which then stops at once.
  while (!AbortRequested && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Gives the dialog its keyboard handling; a message it has taken must not be dispatched a
    // second time.
    if (PrintDialogWindow && IsDialogMessageA(PrintDialogWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return !AbortRequested;
}

void FreePrintSetup() {
  UnlockSetup();
  if (!PrintSetupMem) return;
  if (PRINTDLGA* setup = static_cast<PRINTDLGA*>(GlobalLock(PrintSetupMem))) {
    // The two device blocks are separate allocations whose handles live only in the record, so
    // they must be freed before it.
    if (setup->hDevMode) GlobalFree(setup->hDevMode);
    if (setup->hDevNames) GlobalFree(setup->hDevNames);
    GlobalUnlock(PrintSetupMem);
  }
  GlobalFree(PrintSetupMem);
  PrintSetupMem = nullptr;
}

LRESULT PrinterSetupCommand(HWND, UINT, WPARAM, LPARAM) {
  PRINTDLGA* setup = LockSetup();
  if (!setup) return 1;
  setup->lStructSize = sizeof(PRINTDLGA);
  setup->hwndOwner = nullptr;
  setup->hDC = nullptr;
  // Shows the set-up dialog in place of the print dialog. The choice stays in the record's
  // hDevMode and hDevNames, where the next job finds it.
  setup->Flags = PD_PRINTSETUP;
  Device->print_dialog(setup);
  // The set-up dialog's context is not kept: the next job makes its own.
  if (setup->hDC) Device->delete_dc(setup->hDC);
  setup->hDC = nullptr;
  UnlockSetup();
  return 1;
}
