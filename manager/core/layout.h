// layout.h -- the frame's layout arithmetic, the status panes, the gauge and centring.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mgr {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// What the frame's WM_SIZE does with a client area of width x height.
struct FrameLayout {
  bool fits = false;  // false: the bars do not fit, nothing moves
  int bars = 0;       // B: the height of the visible toolbar and drive bar
  int status = 0;     // S: the status bar's height
  int mdi_height = 0; // the height left for the MDI client (FrameClientHeight)
  Box mdi;
  std::optional<Box> drive_bar;  // only when the drive bar is shown
  Box status_bar;
};
FrameLayout LayOutFrame(int width, int height, bool show_toolbar, bool show_drive_bar, int toolbar_height,
                        int list_line_height);

// The four panes inside a status bar whose client area is sw x sh.
struct StatusPanes {
  Box help, dir, archive, mode;
};
StatusPanes LayOutStatusPanes(int sw, int sh);

// The archive pane's saving ratio: 100 - file size * 100 / uncompressed, 0 without members' bytes.
double SavingRatio(int32_t archive_file_size, int32_t total_uncompressed);
// Formats the "%ld Bytes In %d Files." and "%d Files at %.1f%%" pane texts (formats from the string table).
std::string FormatDirTotals(const std::string& format, long bytes, int files);
std::string FormatArchiveTotals(const std::string& format, int members, double ratio);

// The gauge: percent of position in maximum (a maximum of 0 counts as 1), its "%3u%%" text,
// and the right edge of the bar in an inner area whose right edge is inner_right.
uint16_t GaugePercent(uint32_t position, uint32_t maximum);
std::string GaugeText(uint16_t percent);
int GaugeBarRight(uint32_t position, uint32_t maximum, int inner_right);

// Top-left corner of a window centred across the screen and a third of the way down.
struct Point {
  int x, y;
};
Point CenterOnScreenPosition(int screen_width, int screen_height, int width, int height);

// The x at which a status pane draws its text: right-aligned, centred or left.
int PaneTextX(int client_right, int text_width, bool centred, bool right_aligned);

}  // namespace mgr
