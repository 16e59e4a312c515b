// layout.cpp -- the arithmetic behind the frame's layout, the status panes and the gauge.
#include "manager/core/layout.h"

#include <cstdio>

namespace mgr {

// Bars stack from the top, the status bar takes the bottom, and one pixel row stays free above the
// MDI area. With both bars, height 400, toolbar_height 28 and list_line_height 16: bars 56, status
// 24, mdi_height 319, so mdi covers y 57 to 376, where the status bar starts.
FrameLayout LayOutFrame(int width, int height, bool show_toolbar, bool show_drive_bar, int toolbar_height,
                        int list_line_height) {
  FrameLayout l;
  l.bars = (int(show_toolbar) + int(show_drive_bar)) * toolbar_height;
  l.status = list_line_height + 8;
  l.mdi_height = height - l.bars - l.status - 1;
  // On this return mdi_height is negative and every box is still zero, so callers must test fits
  // first.
  if (l.bars + l.status > height) return l;
  l.fits = true;
  l.mdi = {0, l.bars + 1, width, l.mdi_height};
  if (show_drive_bar) l.drive_bar = Box{0, show_toolbar ? toolbar_height : 0, width, toolbar_height};
  l.status_bar = {0, height - l.status, width, l.status};
  return l;
}

// Three equal panes share seven eighths of the width, mode gets the rest. For sw 800: q 700, p
// 223, panes at 3, 233 and 466, and mode at 694, 100 wide.
StatusPanes LayOutStatusPanes(int sw, int sh) {
  int q = sw - sw / 8;
  int p = q / 3 - 10;
  StatusPanes s;
  s.help = {3, 3, p, sh - 6};
  s.dir = {q / 3, 3, p, sh - 6};
  s.archive = {2 * q / 3, 3, p, sh - 6};
  s.mode = {sw - sw / 8 - 6, 3, sw / 8, sh - 6};
  return s;
}

// An archive larger than its contents gives a negative ratio: 150 bytes for 100 is -50.
double SavingRatio(int32_t archive_file_size, int32_t total_uncompressed) {
  if (total_uncompressed <= 0) return 0.0;
  return 100.0 - double(archive_file_size) * 100.0 / double(total_uncompressed);
}

// The format must take a long, then an int, in that order; the result is cut at 159 characters.
std::string FormatDirTotals(const std::string& format, long bytes, int files) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format.c_str(), bytes, files);
  return buf;
}

std::string FormatArchiveTotals(const std::string& format, int members, double ratio) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format.c_str(), members, ratio);
  return buf;
}

uint16_t GaugePercent(uint32_t position, uint32_t maximum) {
  if (maximum == 0) maximum = 1;
  return static_cast<uint16_t>(position * 100u / maximum);
}

std::string GaugeText(uint16_t percent) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3u%%", unsigned(percent));
  return buf;
}

// The fraction is dropped: 1 of 3 with inner_right 100 gives 33.
int GaugeBarRight(uint32_t position, uint32_t maximum, int inner_right) {
  if (maximum == 0) maximum = 1;
  double right = double(position) / double(maximum) * double(inner_right);
  return static_cast<uint16_t>(static_cast<long long>(right));
}

Point CenterOnScreenPosition(int screen_width, int screen_height, int width, int height) {
  return {(screen_width - width) / 2, (screen_height - height) / 3};
}

// right_aligned wins when both flags are set.
int PaneTextX(int client_right, int text_width, bool centred, bool right_aligned) {
  if (right_aligned) return client_right - text_width - 4;
  if (centred) return (client_right - text_width - 2) / 2;
  return 4;
}

}  // namespace mgr
