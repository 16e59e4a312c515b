// list_items.cpp -- drawing one owner-drawn line of a list or of the drive combo box: its
// bitmap, its name and its columns, which widen as wider lines are painted.
#include <windows.h>
#include <winnetwk.h>

#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/core/list_lines.h"
#include "manager/dialogs/dialogs.h"
#include "manager/manager_state.h"
#include "manager/windows/controls.h"
#include "manager/windows/core/list_lines_format.h"
#include "manager/windows/lists.h"

// Turns a draw request for one line into pixels, either as a full repaint or as a focus mark.
// DrawListItem chooses between the two, and PaintListItem does the repaint. It fetches the text
// from the control, derives a name and an item kind, then lays down background, bitmap and text in
// that order, because the fill would erase anything drawn earlier. List box lines are measured
// before the tab stops are read from the window slot; combo lines have no columns and skip both
// steps.
mgr::TextWidths MeasureLine(HDC dc, const std::string& line);
void WidenColumns(HWND list, const mgr::TextWidths& w);

namespace {

// Combo boxes and list boxes need different messages for the same question. An error (-1) and an
// empty line both come back as an empty string.
std::string ItemText(const DRAWITEMSTRUCT* item) {
  bool combo = item->CtlType == ODT_COMBOBOX;
  LRESULT len = SendMessageA(item->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item->itemID, 0);
  if (len <= 0) return std::string();
  // The reported length leaves out the terminating zero, hence the extra byte.
  std::vector<char> buf(len + 1, 0);
  SendMessageA(item->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(buf.data()));
  return buf.data();
}

// Returns the volume label with its dots removed, or an empty string when the volume can't be
// read.
std::string Label(char letter) {
  char root[4] = {letter, ':', '\\', 0};
  char label[262] = "";
  if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) return std::string();
  std::string s;
  for (const char* p = label; *p; ++p)
    if (*p != '.') s += *p;
  return s;
}

// A drive line's bitmap and the text shown behind its letter.
const char* DriveBitmap(char letter, std::string* text) {
  char root[4] = {letter, ':', '\\', 0};
  switch (GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE:
      // The comparison expects a capital letter; PaintListItem converts it before the call.
      return letter == 'A' || letter == 'B' ? "lbfd" : "lbhd";
    case DRIVE_FIXED: {
      std::string l = Label(letter);
      if (!l.empty()) *text = "[" + l + "]";
      return "lbhd";
    }
    case DRIVE_REMOTE: {
      char local[3] = {letter, ':', 0};
      std::vector<char> remote(2055, 0);
      DWORD size = static_cast<DWORD>(remote.size());
      DWORD r = WNetGetConnectionA(local, remote.data(), &size);
      // CharUpperA changes the buffer in place and returns the same pointer. On failure the text
      // stays empty and the line shows the bare drive letter.
      if (r == NO_ERROR) *text = CharUpperA(remote.data());
      return r == ERROR_UNEXP_NET_ERR ? "lbnetdisabled" : "lbnetdrive";
    }
    case DRIVE_CDROM:
      *text = "CD-ROM";
      return "lbcdrom";
    case DRIVE_RAMDISK: {
      std::string l = Label(letter);
      if (!l.empty()) *text = "[" + l + "]";
      // Dropping the dots lets a label split in 8.3 style match: MS-RAMDR.IVE becomes MS-RAMDRIVE,
      // which contains RAMDRIVE.
      return l.find("RAMDRIVE") != std::string::npos || l.find("RAMDISK") != std::string::npos ? "lbramdrive" : "lbhd";
    }
  }
  return "lbhd";
}

// kDrive also lands in the default case; PaintListItem then replaces that name with DriveBitmap's
// choice.
const char* BitmapName(mgr::ItemBitmap b) {
  switch (b) {
    case mgr::ItemBitmap::kArj: return "arjfile";
    case mgr::ItemBitmap::kZip: return "zipfile";
    case mgr::ItemBitmap::kWave: return "wavefile";
    case mgr::ItemBitmap::kAvi: return "avifile";
    case mgr::ItemBitmap::kExe: return "exefile";
    case mgr::ItemBitmap::kParent: return "doubledots";
    case mgr::ItemBitmap::kDir: return "dir";
    case mgr::ItemBitmap::kComment: return "comment";
    case mgr::ItemBitmap::kAssociated: return "textfile";
    default: return "file";
  }
}

void PaintListItem(DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1)) return;
  bool combo = item->CtlType == ODT_COMBOBOX;
  if (!combo && item->CtlType != ODT_LISTBOX) return;
  std::string line = ItemText(item);
  if (!combo) WidenColumns(item->hwndItem, MeasureLine(item->hDC, line));

  std::string name = mgr::LineDisplayName(line, ShortNamesView != 0);
  mgr::ItemBitmap kind = mgr::ItemBitmapFor(name, FindAssociation(name.c_str()) != 0);
  std::string display;
  const char* bitmap = BitmapName(kind);
  if (kind == mgr::ItemBitmap::kDrive) {
    // In the form [-d-], index 2 holds the drive letter. The length test keeps a shorter name from
    // being read past its end.
    char letter = name.size() > 2 ? name[2] : 'c';
    std::string text;
    bitmap = DriveBitmap(static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter), &text);
    // The letter keeps the case it has in the line, so d with the label DATA is shown as "d:
    // [DATA]".
    display = std::string(1, letter) + ":" + (text.empty() ? "" : "  " + text);
  } else {
    display = mgr::ItemDisplayText(line, name);
  }

  bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF old_text = SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF old_back = SetBkColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  if (HBITMAP b = ListBitmapNamed(bitmap)) {
    BITMAP bm = {};
    GetObjectA(b, sizeof bm, &bm);
    int h = item->rcItem.bottom - item->rcItem.top;
    // Centres the bitmap vertically: a 12 pixel bitmap in a 16 pixel line starts 2 pixels down.
    DrawBitmap(item->hDC, b, item->rcItem.left, item->rcItem.top + (h - bm.bmHeight) / 2);
  }
  if (combo) {
    RECT r = item->rcItem;
    ExtTextOutA(item->hDC, r.left + 25, r.top, ETO_CLIPPED, &r, display.c_str(), static_cast<UINT>(display.size()), nullptr);
  } else {
    if (!display.empty() && display[0] == '>') display = mgr::CommentLabel(display);
    ArchiveWindowSlot* slot = SlotOf(GetParent(item->hwndItem));
    int kind_of_list = ListKindOf(item->hwndItem);
    // The range test relies on the three list kinds having consecutive values. Without a slot or a
    // known kind, the line gets its background and bitmap but no text.
    if (slot && kind_of_list >= kListDirectory && kind_of_list <= kListArj) {
      const int32_t* cols = kind_of_list == kListDirectory ? slot->DirColumns
                            : kind_of_list == kListZip   ? slot->ZipColumns
                                                         : slot->ArjColumns;
      int n = kind_of_list == kListDirectory ? 3 : kind_of_list == kListZip ? 5 : 4;
      INT stops[6];
      for (int i = 0; i < n; ++i) stops[i] = cols[i];
      SetBkMode(item->hDC, TRANSPARENT);
      // The tab origin is 0, so stops count from the left edge of the list and not from the
      // indented text: a stop of 120 puts its column at x 120, not 138.
      TabbedTextOutA(item->hDC, item->rcItem.left + 18, item->rcItem.top, display.c_str(), static_cast<int>(display.size()),
                     n, stops, 0);
    }
  }
  if (selected) {
    SetTextColor(item->hDC, old_text);
    SetBkColor(item->hDC, old_back);
  }
}

}  // namespace

void DrawListItem(HWND, DRAWITEMSTRUCT* item) {
  // Windows passes an item number of -1 when the control has no items, so there is no text to
  // fetch.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  if (item->CtlType != ODT_LISTBOX && item->CtlType != ODT_COMBOBOX) return;
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    PaintListItem(item);
  } else if (item->itemAction & ODA_FOCUS) {
    if (item->CtlType == ODT_COMBOBOX) {
      DrawFocusRect(item->hDC, &item->rcItem);
    } else if (GetFocus() == item->hwndItem) {
      // DrawFocusRect inverts pixels, and a second call on the same rectangle removes it.
      // Repainting first gives it a fresh background to work on.
      PaintListItem(item);
      DrawFocusRect(item->hDC, &item->rcItem);
    } else {
      // Clears the flag in the draw request, not the list's own selection, so a list without the
      // focus shows this line in window colours inside a highlight frame.
      item->itemState &= ~ODS_SELECTED;
      PaintListItem(item);
      FrameRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
}
