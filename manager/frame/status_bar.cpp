// status_bar.cpp -- the 3-D status bar, its panes and the gauge, drawn in fixed greys, and the
// toolbar's tooltip texts.
#include "manager/frame/status_bar.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/core/layout.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"

namespace {

// Paints the status bar's panes and a percentage gauge, and supplies the toolbar tips that also
// appear in the help pane. Both window procedures leave text, font, move and destroy messages to
// CommonMessage, which repaints at once when the text changes. A window's font, and a gauge's
// maximum and position, live in its extra bytes, so the window class must reserve them.
// DrawFrame3D fills and edges the panes and the gauge's bar alike.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Byte offsets of 32-bit values in the extra bytes: a pane uses bytes 0 to 3, a gauge bytes 0 to
// 11, so the gauge's class needs at least 12.
constexpr int kFontWord = 0;
constexpr int kMaximumWord = 4;
constexpr int kPositionWord = 8;

std::string TextOf(HWND window) {
  int n = GetWindowTextLengthA(window);
  std::string s(n + 1, '\0');
  GetWindowTextA(window, &s[0], n + 1);
  // The reported length may exceed the text actually copied, so the string is cut at the first
  // NUL, which also drops the terminator.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Keeps a copy of the font so the caller may delete its own.
void SetOwnFont(HWND window, HFONT font, BOOL redraw) {
  // The window owns the stored font, so the previous copy is deleted here. A null font only
  // releases it, and painting then uses the context's default font.
  if (HFONT old = reinterpret_cast<HFONT>(GetWindowLongA(window, kFontWord))) DeleteObject(old);
  HFONT copy = nullptr;
  if (font) {
    LOGFONTA lf;
    if (GetObjectA(font, sizeof lf, &lf)) copy = CreateFontIndirectA(&lf);
  }
  SetWindowLongA(window, kFontWord, reinterpret_cast<LONG>(copy));
  if (redraw) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
}

void PaintPane(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongA(window, kFontWord));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DWORD style = GetWindowLongA(window, GWL_STYLE);
  RECT r;
  GetClientRect(window, &r);
  // Raised puts white on the top and left and dark grey on the bottom and right; sunken swaps
  // them. With neither bit nothing is filled, and if both are set raised wins.
  if (style & kPaneRaised) DrawFrame3D(window, dc, &r, 1, kDarkGrey, kWhite, kLightGrey);
  else if (style & kPaneSunken) DrawFrame3D(window, dc, &r, 1, kWhite, kDarkGrey, kLightGrey);
  std::string text = TextOf(window);
  if (!text.empty()) {
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    int x = mgr::PaneTextX(r.right, extent.cx, style & kPaneCentred, style & kPaneRight);
    int y = (r.bottom - extent.cy) / 2;
    // The text is clipped one pixel inside the client area so that a long one cannot overwrite the
    // frame.
    RECT clip = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  }
  // The font must leave the context before EndPaint, since a later WM_SETFONT or WM_DESTROY
  // deletes it and a selected font must not be deleted.
  if (old) SelectObject(dc, old);
  EndPaint(window, &ps);
}

void PaintGauge(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongA(window, kFontWord));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DWORD style = GetWindowLongA(window, GWL_STYLE);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH black = CreateSolidBrush(kBlack);
  FrameRect(dc, &client, black);
  DeleteObject(black);
  RECT inner = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  uint32_t maximum = static_cast<uint32_t>(GetWindowLongA(window, kMaximumWord));
  uint32_t position = static_cast<uint32_t>(GetWindowLongA(window, kPositionWord));
  int bar_right = mgr::GaugeBarRight(position, maximum, inner.right);
  if (bar_right > inner.left) {
    RECT bar = {inner.left, inner.top, bar_right, inner.bottom};
    // The raised-bar bit overrides the sunken-bar bit, and with neither set the bar is raised.
    bool sunken = !(style & kPaneSunken) && (style & kGaugeSunkenBar);
    if (sunken) DrawFrame3D(window, dc, &bar, 1, kWhite, kDarkGrey, kLightGrey);
    else DrawFrame3D(window, dc, &bar, 1, kDarkGrey, kWhite, kLightGrey);
  }
  std::string text = TextOf(window);
  if (!text.empty()) {
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    int x = (inner.right - extent.cx - 2) / 2;
    int y = (inner.bottom - extent.cy) / 2;
    SetBkMode(dc, TRANSPARENT);
    // The text is drawn twice at the same place: black over the whole interior, then white only
    // from the bar's right edge on. With the bar ending at 60 and text from 50 to 80, pixels 50 to
    // 59 stay black and the rest turn white.
    RECT black_clip = {client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    SetTextColor(dc, kBlack);
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &black_clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    RECT white_clip = {bar_right, 1, client.right - 1, client.bottom - 1};
    SetTextColor(dc, kWhite);
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &white_clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  }
  if (old) SelectObject(dc, old);
  EndPaint(window, &ps);
}

LRESULT CommonMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_SETTEXT: {
      // DefWindowProc has to store the new text first, because the forced repaint reads it back.
      // UpdateWindow paints without waiting for the message loop, so progress shows during long
      // work.
      LRESULT r = DefWindowProcA(window, message, wparam, lparam);
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return r;
    }
    case WM_SETFONT:
      SetOwnFont(window, reinterpret_cast<HFONT>(wparam), LOWORD(lparam));
      return 0;
    case WM_MOVE:
      UpdateWindow(window);
      return 0;
    case WM_DESTROY:
      // Frees the font copy; storing null keeps the dead handle from being used again.
      SetOwnFont(window, nullptr, FALSE);
      return 0;
  }
  *handled = false;
  return 0;
}

}  // namespace

int DrawFrame3D(HWND window, HDC dc, const RECT* rect, int pen_width, COLORREF a, COLORREF b, COLORREF fill) {
  bool own = dc == nullptr;
  if (own) dc = GetDC(window);
  RECT r;
  if (rect) r = *rect;
  else GetClientRect(window, &r);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  int w = pen_width;
  HPEN pen_b = CreatePen(PS_SOLID, w, b);
  HGDIOBJ old = SelectObject(dc, pen_b);
  // LineTo leaves out its end point. For a rectangle 0,0 to 100,20 and a one-pixel pen, colour b
  // covers row 0 and column 0, and colour a then covers row 19 from 1 and column 99 up to row 1.
  // The top right and bottom left corners therefore keep colour b.
  MoveToEx(dc, r.right, r.top, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.left, r.bottom);
  HPEN pen_a = CreatePen(PS_SOLID, w, a);
  SelectObject(dc, pen_a);
  MoveToEx(dc, r.left + w, r.bottom - w, nullptr);
  LineTo(dc, r.right - w, r.bottom - w);
  LineTo(dc, r.right - w, r.top);
  // Both pens must be out of the context before they are deleted.
  SelectObject(dc, old);
  DeleteObject(pen_a);
  DeleteObject(pen_b);
  if (own) ReleaseDC(window, dc);
  return 1;
}

LRESULT CALLBACK StatusBarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled;
  LRESULT r = CommonMessage(window, message, wparam, lparam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_PAINT:
      PaintPane(window);
      return 0;
    case WM_SIZE:
      // The frame and the text position depend on the size, so the whole pane is redrawn, not just
      // the uncovered strip.
      InvalidateRect(window, nullptr, TRUE);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK GaugeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // Extra bytes start as zero; this gives a gauge a nonzero maximum before its owner sets one.
      SetWindowLongA(window, kMaximumWord, 1);
      SetWindowLongA(window, kPositionWord, 0);
      return 0;
    case kGaugeSetMaximum:
      // Nothing is repainted here; a new maximum shows with the next position or paint.
      SetWindowLongA(window, kMaximumWord, static_cast<LONG>(wparam));
      return 0;
    case kGaugeSetPosition: {
      uint32_t maximum = static_cast<uint32_t>(GetWindowLongA(window, kMaximumWord));
      uint16_t percent = mgr::GaugePercent(static_cast<uint32_t>(wparam), maximum);
      // The position must be stored before the text is set, because SetWindowText repaints at once
      // and PaintGauge reads the stored value. A gauge without digits still sets an empty text,
      // since that is what redraws its bar.
      SetWindowLongA(window, kPositionWord, static_cast<LONG>(wparam));
      std::string text = (GetWindowLongA(window, GWL_STYLE) & kPaneRaised) ? std::string() : mgr::GaugeText(percent);
      SetWindowTextA(window, text.c_str());
      return 0;
    }
    case WM_PAINT:
      PaintGauge(window);
      return 0;
    case WM_SIZE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
  }
  bool handled;
  LRESULT r = CommonMessage(window, message, wparam, lparam, &handled);
  if (handled) return r;
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT ShowToolTip(NMHDR* header) {
  if (!header) return 0;
  if (header->code == TTN_POP) {
    // The remembered text too: a new layout puts it back in the pane.
    LoadStringA(AppInstance, IDS_READY, StatusHelpText, sizeof StatusHelpText);
    if (StatusHelpPane) SetWindowTextA(StatusHelpPane, StatusHelpText);
    return 0;
  }
  if (header->code != TTN_NEEDTEXTA) return 0;
  static const struct {
    UINT command, string;
  } tips[] = {{166, 2026},  {169, 2081},  {900, 2001},  {907, 2020},  {908, 2021},  {961, 2023},
              {972, 2004},  {974, 2011},  {982, 2048},  {998, 2055},  {1012, 2074}, {1031, 2050},
              {1052, 2080}, {1054, 2085}, {1055, 2083}, {1056, 2084}};
  NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(header);
  for (const auto& t : tips) {
    // Tips are looked up by the button's command, so command 166 loads string 2026. A command not
    // in the table leaves the request unanswered and the help pane as it was.
    if (t.command != header->idFrom) continue;
    LoadStringA(AppInstance, t.string, info->szText, sizeof info->szText);
    info->lpszText = info->szText;
    if (StatusHelpPane) {
      char now[131] = "";
      GetWindowTextA(StatusHelpPane, now, sizeof now);
      // Setting the same text again would repaint the pane for nothing.
      if (std::strcmp(now, info->szText) != 0) SetWindowTextA(StatusHelpPane, info->szText);
    }
    break;
  }
  return 0;
}
