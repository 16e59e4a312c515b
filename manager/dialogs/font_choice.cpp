// font_choice.cpp -- "Fonts...": the system's font dialog for the list font, kept in
// [Current Font] and given at once to every list, header and status pane.
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/settings_rules.h"
#include "manager/dialogs/core/user_settings_rules.h"
#include "manager/dialogs/dialog_run.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

// Lets the user pick the list font and applies it everywhere at once. The choice goes from the
// system dialog into ListLogFont, ListFont and ListTextColor, then into the settings file, then
// into the text metrics and the windows. That order matters: ApplyListFont uses ListLineHeight,
// and the WM_SIZE messages come last so that layout sees the new row heights. Cancelling leaves
// the current font and its settings unchanged.
void* AllocLockedBlock(HGLOBAL* handle, SIZE_T size) {
  *handle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  void* p = *handle ? GlobalLock(*handle) : nullptr;
  // The caller gets either a zeroed block with its handle, or null for both with the message
  // already shown.
  if (!p) {
    if (*handle) GlobalFree(*handle);
    *handle = nullptr;
    MsgBoxId(FrameWindow, IDS_NO_MEMORY);
  }
  return p;
}

// Sets only some members, so the record must arrive zeroed. CF_INITTOLOGFONTSTRUCT makes the
// dialog read lpLogFont, which the caller has to set before ChooseFontA.
void InitChooseFont(CHOOSEFONTA* record) {
  record->lStructSize = sizeof *record;
  record->hwndOwner = FrameWindow;
  record->Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  record->nFontType = SCREEN_FONTTYPE;
  record->nSizeMin = record->nSizeMax = 0;
}

namespace {

// The window's size has not changed, so no WM_SIZE would come by itself; sending one with the
// present client size makes the window lay itself out again.
void SendSize(HWND w) {
  if (!w) return;
  RECT r;
  GetClientRect(w, &r);
  WPARAM state = IsIconic(w) ? SIZE_MINIMIZED : IsZoomed(w) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  SendMessageA(w, WM_SIZE, state, MAKELPARAM(r.right - r.left, r.bottom - r.top));
}

}  // namespace

int ChooseListFont() {
  HGLOBAL block = nullptr;
  auto* record = static_cast<CHOOSEFONTA*>(AllocLockedBlock(&block, sizeof(CHOOSEFONTA)));
  if (!record) return 0;
  InitChooseFont(record);
  LOGFONTA font = ListLogFont;
  font.lfWidth = font.lfEscapement = font.lfOrientation = 0;
  // A negative lfHeight asks for a character height, a positive one for a cell height; 16 becomes
  // -16.
  if (font.lfHeight > 0) font.lfHeight = -font.lfHeight;
  record->lpLogFont = &font;
  record->rgbColors = ListTextColor;
  BOOL chosen = ChooseFontA(record);
  ArrowCursorIfBusy();
  if (!chosen) {
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
  }
  if (ListFont) DeleteObject(ListFont);
  ListLogFont = font;
  ListFont = CreateFontIndirectA(&ListLogFont);
  ListTextColor = record->rgbColors;

  mgr::FontSettings kept;
  kept.face = ListLogFont.lfFaceName;
  kept.height = ListLogFont.lfHeight;
  kept.weight = ListLogFont.lfWeight;
  kept.italic = ListLogFont.lfItalic;
  kept.underline = ListLogFont.lfUnderline;
  kept.strike_out = ListLogFont.lfStrikeOut;
  kept.char_set = ListLogFont.lfCharSet;
  kept.out_precision = ListLogFont.lfOutPrecision;
  kept.clip_precision = ListLogFont.lfClipPrecision;
  kept.quality = ListLogFont.lfQuality;
  kept.pitch_and_family = ListLogFont.lfPitchAndFamily;
  kept.text_color = ListTextColor;
  // iPointSize counts tenths of a point: 120 gives 12, and 105 gives 10. The record must still be
  // allocated here.
  for (const mgr::KeyValue& kv : mgr::ListFontKeys(kept, record->iPointSize / 10)) WriteSetting(kv);
  GlobalUnlock(block);
  GlobalFree(block);

  if (FrameWindow) {
    HDC dc = GetDC(FrameWindow);
    HGDIOBJ old = SelectObject(dc, ListFont ? ListFont : GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &ListTextMetrics);
    SelectObject(dc, old);
    ReleaseDC(FrameWindow, dc);
    ListCharWidth = ListTextMetrics.tmAveCharWidth;
    ListLineHeight = ListTextMetrics.tmHeight;
  }
  ApplyListFont();
  SendSize(FrameWindow);
  if (WindowSlots)
    for (int i = 0; i < kMaxWindows; ++i)
      if (WindowSlots[i].InUse && WindowSlots[i].ChildWindow) SendSize(WindowSlots[i].ChildWindow);
  return 1;
}
