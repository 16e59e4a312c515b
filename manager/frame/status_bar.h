// status_bar.h -- the flat 3-D status bar with its panes (statusbar3D), the percentage gauge
// (gasguage3D), and the toolbar's tooltips mirrored in the help pane.
#pragma once

#include <windows.h>

// Style bits of the two classes (low word of the window style).
constexpr DWORD kPaneCentred = 0x0001;
constexpr DWORD kPaneRight = 0x0002;
constexpr DWORD kPaneRaised = 0x0100;  // statusbar3D: raised frame; gasguage3D: no digits
constexpr DWORD kPaneSunken = 0x0200;  // statusbar3D: sunken frame; gasguage3D: raised bar
constexpr DWORD kGaugeSunkenBar = 0x0400;

constexpr UINT kGaugeSetMaximum = WM_USER + 36;   // 1060
constexpr UINT kGaugeSetPosition = WM_USER + 37;  // 1061

LRESULT CALLBACK StatusBarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK GaugeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Fills r (the client area when null) and draws its edges: colour b top and left, a bottom
// and right. Draws through the window's own context when dc is null.
int DrawFrame3D(HWND window, HDC dc, const RECT* r, int pen_width, COLORREF a, COLORREF b, COLORREF fill);
// The frame's WM_NOTIFY: tooltip texts of the toolbar buttons, mirrored in the help pane.
LRESULT ShowToolTip(NMHDR* header);
