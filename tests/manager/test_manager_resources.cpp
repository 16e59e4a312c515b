// test_manager_resources.cpp -- the manager's resource scripts as the code will use them:
// popups found by position, every key and toolbar command reachable from its mode's menu,
// the list popups carrying the frame's ids, the check marks at load, and the texts the
// start-up and the status bar load by number.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "manager/res/manager_res.h"

namespace {

// The resources are loaded from the test program itself, so the manager's scripts have to be
// linked into it.
HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// CollectItems fills this from the menu: the text with its tab and key name, and the MFS_ state
// bits as loaded.
struct Item {
  std::string text;
  UINT state = 0;
};

// Every command item of a menu and its popups, by id.
void CollectItems(HMENU menu, std::map<UINT, Item>* out) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    // The structure is set up anew for each item because GetMenuItemInfo writes the text's length
    // back into cch; reusing it would cut the next text to that length.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // A failed assertion returns from this call only. The map then holds what was collected so
    // far, and the test is marked as failed.
    ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info)) << i;
    // A popup is entered but gets no entry of its own, and separators are left out. Since the map
    // is keyed by id, a command that appears twice counts once and the later item wins.
    if (info.hSubMenu) {
      CollectItems(info.hSubMenu, out);
    } else if (!(info.fType & MFT_SEPARATOR)) {
      (*out)[info.wID] = Item{text, info.fState};
    }
  }
}

// Returns an empty string when there is no item at that position, so a wrong position shows up as
// a text mismatch.
std::string MenuText(HMENU menu, int pos) {
  char text[256] = {};
  GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);
  return text;
}

// Owns a loaded menu for the length of a scope. When the menu is not in the resources get() is
// null and items() is empty, so tests that loop over the items assert get() first; otherwise they
// would pass with nothing checked.
class MenuFile {
 public:
  explicit MenuFile(const char* name) : menu_(LoadMenuA(Self(), name)) {
    if (menu_) CollectItems(menu_, &items_);
  }
  ~MenuFile() {
    // Destroying the bar destroys its popups too, so handles from GetSubMenu are good only while
    // this object lives.
    if (menu_) DestroyMenu(menu_);
  }
  HMENU get() const { return menu_; }
  const std::map<UINT, Item>& items() const { return items_; }
  bool Has(UINT id) const { return items_.count(id) != 0; }

 private:
  HMENU menu_;
  std::map<UINT, Item> items_;
};

TEST(ManagerResources, MenuBarsHoldTheirPopupsWhereTheCodeCountsThem) {
  struct Bar {
    const char* menu;
    std::vector<std::string> titles;
  };
  const Bar bars[] = {
      {"Manager",
       {"&File", "&Edit", "&View", "&Mail", "Mac&ros", "&Mode", "&Options", "&Applications", "&Window", "&Help"}},
      {"Express", {"&File", "&Edit", "&View", "&Mode", "&Help"}},
  };
  for (const Bar& bar : bars) {
    MenuFile m(bar.menu);
    ASSERT_TRUE(m.get()) << bar.menu;
    // The count is asserted first, so an extra popup at the end of the bar cannot go unnoticed by
    // the loop over the expected titles.
    ASSERT_EQ(int(bar.titles.size()), GetMenuItemCount(m.get())) << bar.menu;
    for (size_t i = 0; i < bar.titles.size(); ++i) {
      EXPECT_EQ(bar.titles[i], MenuText(m.get(), int(i))) << bar.menu << " position " << i;
      // GetSubMenu gives null for a plain command, so this proves that the title opens a popup.
      EXPECT_TRUE(GetSubMenu(m.get(), int(i))) << bar.menu << " position " << i;
    }
  }

  // The popups the code rebuilds or hands to the MDI client, with the item it expects first.
  struct Popup {
    int pos;
    const char* first_text;
    UINT first_id;
    int count;
  };
  const Popup popups[] = {
      {MENU_POS_MACROS, "None Defined", CMD_NONE_DEFINED, 1},
      {MENU_POS_APPLICATIONS, "None Setup", CMD_NONE_SETUP, 1},
      {MENU_POS_WINDOW, "&New\tAlt + W", CMD_NEW_WINDOW, 9},
  };
  MenuFile manager("Manager");
  for (const Popup& p : popups) {
    HMENU sub = GetSubMenu(manager.get(), p.pos);
    ASSERT_TRUE(sub) << p.pos;
    // GetMenuItemCount includes separators, unlike the map built by CollectItems, so the 9 for the
    // Window popup counts lines and not commands.
    EXPECT_EQ(p.count, GetMenuItemCount(sub)) << p.pos;
    EXPECT_EQ(p.first_text, MenuText(sub, 0)) << p.pos;
    // GetMenuItemID gives -1 for an item that opens a popup, so the first item must be a real
    // command.
    EXPECT_EQ(p.first_id, GetMenuItemID(sub, 0)) << p.pos;
  }
  // Express mode attaches no window menu: its bar has nothing at the Window position.
  MenuFile express("Express");
  // Window is at index 8 of the Manager bar's ten titles, while Express has five, at 0 to 4, so
  // the lookup must give null.
  EXPECT_EQ(nullptr, GetSubMenu(express.get(), MENU_POS_WINDOW));
}

TEST(ManagerResources, OnlyTheModeInForceIsCheckedAtLoad) {
  // Everything else (toolbar, drive bar, progress, Zip Options, Mail) is set by the code.
  const struct {
    const char* menu;
    UINT checked;
  } cases[] = {{"Manager", CMD_MODE_MANAGER}, {"Express", CMD_EXPRESS_MODE_EXPRESS}};
  for (const auto& c : cases) {
    MenuFile m(c.menu);
    ASSERT_TRUE(m.get()) << c.menu;
    for (const auto& [id, item] : m.items()) {
      // Comparing the two truth values checks both directions: the mode's own item must be checked
      // and every other item must not be.
      EXPECT_EQ(id == c.checked, (item.state & MFS_CHECKED) != 0) << c.menu << " " << id;
      EXPECT_EQ(0u, item.state & MFS_GRAYED) << c.menu << " " << id;
    }
  }
}

// One accelerator reduced to what the tables promise: the key, its modifier bits and the command
// it sends.
struct Key {
  WORD key;
  BYTE mods;  // FCONTROL, FALT, FSHIFT
  WORD cmd;
};

std::vector<Key> LoadKeys(const char* name) {
  std::vector<Key> keys;
  HACCEL table = LoadAcceleratorsA(Self(), name);
  // A missing table gives an empty list, which the exact comparison then reports as a wrong size.
  if (!table) return keys;
  // With no destination the call returns the number of entries, which sizes the buffer for the
  // second call.
  int n = CopyAcceleratorTableA(table, nullptr, 0);
  std::vector<ACCEL> raw(n);
  CopyAcceleratorTableA(table, raw.data(), n);
  for (const ACCEL& a : raw) {
    // Only with FVIRTKEY is the key a virtual-key code. For letters that code equals the capital
    // letter, which is why the tables below can say 'N'.
    EXPECT_TRUE(a.fVirt & FVIRTKEY) << name << " " << a.cmd;
    // The mask drops FVIRTKEY and FNOINVERT. Ctrl+N, for example, has fVirt 0x09 (FVIRTKEY 0x01
    // and FCONTROL 0x08) and is kept as 0x08.
    keys.push_back(Key{a.key, BYTE(a.fVirt & (FCONTROL | FALT | FSHIFT)), a.cmd});
  }
  DestroyAcceleratorTable(table);
  return keys;
}

TEST(ManagerResources, AcceleratorTablesAreExactlyTheModesKeys) {
  const struct {
    const char* table;
    std::vector<Key> keys;
  } cases[] = {
      {"Express",
       {{'N', FCONTROL, CMD_EXPRESS_NEW},
        {'X', FCONTROL, CMD_EXPRESS_EXTRACT},
        {'A', FCONTROL, CMD_EXPRESS_ADD},
        {'M', FCONTROL, CMD_EXPRESS_MOVE},
        {'D', FCONTROL, CMD_EXPRESS_DELETE},
        {'F', FCONTROL, CMD_EXPRESS_FRESHEN},
        {'U', FCONTROL, CMD_EXPRESS_UPDATE},
        {'T', FCONTROL, CMD_EXPRESS_TEST}}},
      {"Manager",
       {{'N', FCONTROL, CMD_NEW_ARCHIVE},
        {VK_RETURN, FALT, CMD_PROPERTIES},
        {VK_F5, 0, CMD_REFRESH},
        {VK_F7, 0, CMD_MOVE_FILES},
        {VK_F8, 0, CMD_COPY_FILES},
        {'O', FCONTROL, CMD_OPEN},
        {'X', FCONTROL, CMD_EXTRACT},
        {'A', FCONTROL, CMD_ADD},
        {'M', FCONTROL, CMD_MOVE_TO_ARCHIVE},
        {'F', FCONTROL, CMD_FRESHEN},
        {'U', FCONTROL, CMD_UPDATE},
        {'R', FCONTROL, CMD_RENAME_IN_ARJ},
        {'T', FCONTROL, CMD_TEST},
        {'J', FCONTROL, CMD_JOIN_ARJ},
        {'D', FALT, CMD_CHANGE_DIRECTORY},
        {'W', FALT, CMD_NEW_WINDOW},
        {VK_F5, FSHIFT, CMD_CASCADE},
        {VK_F4, FSHIFT, CMD_TILE_VERTICAL},
        {VK_F6, FSHIFT, CMD_TILE_HORIZONTAL},
        {VK_DELETE, 0, CMD_DELETE}}},
  };
  for (const auto& c : cases) {
    std::vector<Key> got = LoadKeys(c.table);
    // The sizes must agree before the loop may index both lists. Entries are compared in order, so
    // moving a line in the script fails the test even if the keys stay the same.
    ASSERT_EQ(c.keys.size(), got.size()) << c.table;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.keys[i].key, got[i].key) << c.table << " entry " << i;
      EXPECT_EQ(c.keys[i].mods, got[i].mods) << c.table << " entry " << i;
      EXPECT_EQ(c.keys[i].cmd, got[i].cmd) << c.table << " entry " << i;
    }
  }
}

// Commands that have no item in their mode's menu, and why that is right.
const std::map<UINT, const char*> kNoMenuItem = {
    {CMD_DELETE, "Del key and toolbar: deletes from the focused list; the menus carry 910 and 973"},
    {CMD_TOGGLE_SELECT_ALL, "toolbar only: select all or none in the focused list"},
    {CMD_MAIL_BUTTON, "toolbar only: log on, send and log off in one"},
    {CMD_PARENT_DIR, "toolbar only"},
    {CMD_LONG_NAMES, "toolbar only: a check button of a group"},
    {CMD_SHORT_NAMES, "toolbar only: a check button of a group"},
};

TEST(ManagerResources, EveryKeyAndToolbarCommandHasAMenuItemOrAReason) {
  // The toolbar's buttons in their order (separators left out).
  const UINT toolbar[] = {CMD_PARENT_DIR,        CMD_NEW_ARCHIVE,     CMD_OPEN,       CMD_EXTRACT,
                          CMD_ADD,               CMD_DELETE,          CMD_TOGGLE_SELECT_ALL,
                          CMD_PRINT_LISTING,     CMD_SCAN_DIRECTORY,  CMD_BY_FILE_TYPE,
                          CMD_FILE_STATISTICS,   CMD_MAIL_BUTTON,     CMD_CLEAR_ARCHIVE_WINDOW,
                          CMD_HELP_CONTENTS,     CMD_LONG_NAMES,      CMD_SHORT_NAMES};
  struct Mode {
    const char* name;
    std::vector<UINT> commands;
  };
  // Manager must stay first: the toolbar's commands are added to modes[0] below.
  std::vector<Mode> modes = {{"Manager", {}}, {"Express", {}}};
  for (Mode& m : modes)
    for (const Key& k : LoadKeys(m.name)) m.commands.push_back(k.cmd);
  // Some commands now stand twice in the list, such as CMD_DELETE from the Del key and from the
  // toolbar. They are just checked twice.
  modes[0].commands.insert(modes[0].commands.end(), std::begin(toolbar), std::end(toolbar));

  for (const Mode& mode : modes) {
    MenuFile menu(mode.name);
    ASSERT_TRUE(menu.get()) << mode.name;
    for (UINT id : mode.commands) {
      // The list of exceptions is held to in both directions. A command named there must have no
      // menu item, so giving it one means taking its entry out of kNoMenuItem.
      if (kNoMenuItem.count(id)) {
        EXPECT_FALSE(menu.Has(id)) << mode.name << " " << id << " is explained as having no item";
      } else {
        EXPECT_TRUE(menu.Has(id)) << mode.name << " has no item for command " << id;
      }
    }
  }
}

TEST(ManagerResources, ListPopupsCarryTheManagerMenusIds) {
  MenuFile manager("Manager");
  const struct {
    const char* name;
    const char* title;
    size_t items;
  } cases[] = {{"PopupFile", "File Popup", 21}, {"PopupArchive", "Edit Popup Menu", 15}};
  for (const auto& c : cases) {
    // The popup is the child of a one-title bar in the resource, so the bar is loaded and the
    // popup taken from it by position.
    HMENU bar = LoadMenuA(Self(), c.name);
    ASSERT_TRUE(bar) << c.name;
    EXPECT_EQ(c.title, MenuText(bar, MENU_POS_LIST_POPUP)) << c.name;
    HMENU popup = GetSubMenu(bar, MENU_POS_LIST_POPUP);
    ASSERT_TRUE(popup) << c.name;
    std::map<UINT, Item> items;
    CollectItems(popup, &items);
    // Counts distinct command ids; separators and the titles of nested popups are not included.
    EXPECT_EQ(c.items, items.size()) << c.name;
    for (const auto& [id, item] : items)
      EXPECT_TRUE(manager.Has(id)) << c.name << " item " << item.text << " (" << id << ") is no frame command";
    // The popup belongs to the bar and goes with it, so it needs no call of its own.
    DestroyMenu(bar);
  }
}

TEST(ManagerResources, StartupAndStatusTextsLoadExactly) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {IDS_CANNOT_CREATE_DIALOG, "Cannot create dialog box"},
      {IDS_READY, "Ready"},
      {IDS_NO_MEMORY, "Couldn't allocate enough memory for this operation!"},
      {IDS_INVALID_ARCHIVE_NAME,
       "Invalid archive filename! Valid file names have an ZIP, ARJ or Zip EXE extensions."},
      {IDS_RUNNER_MISSING,
       "Tamrik can't find the following file:\n%s\nThis file MUST be located in the Tamrik directory."},
      {IDS_DIR_TOTALS, "%ld Bytes In %d Files."},
      {IDS_ARCHIVE_TOTALS, "%d Files at %.1f%%"},
      {IDS_NEED_ARCHIVE, "You Must Specify An Arj, Zip Or Zip Exe File For This Operation."},
      {IDS_HELP_NEW_ARCHIVE, " Create a new archive file"},
      {IDS_DIR_LINE_FORMAT, "%s\t%s\t%ld\t%02d/%02d/%02d\t%02d:%02d%c"},
      {IDS_NAME_TOO_LONG, "Filename Exceeds The Maximum Number of Charcters! "},
  };
  for (const auto& c : cases) {
    char text[512] = {};
    // LoadString returns the length without the terminator. The texts are compared unformatted, so
    // a changed placeholder such as %ld is caught as well.
    int n = LoadStringA(Self(), c.id, text, sizeof text);
    EXPECT_EQ(int(strlen(c.text)), n) << c.id;
    EXPECT_STREQ(c.text, text) << c.id;
  }
  // A number the program names but never gives a text stays out of the table.
  char text[16] = {};
  // LoadString returns 0 when the table has no string under that number.
  EXPECT_EQ(0, LoadStringA(Self(), IDS_NEED_ARC_LZH_PROGRAM, text, sizeof text));
}

// TRUE for WM_INITDIALOG lets the system set the default focus; FALSE for everything else leaves
// the message to the default dialog handling.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(ManagerResources, BannerIsACaptionlessPopupWithItsPicture) {
  HWND banner = CreateDialogParamA(Self(), "banner", nullptr, QuietProc, 0);
  ASSERT_TRUE(banner);
  LONG style = GetWindowLongA(banner, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A banner
  // with only WS_BORDER has no title bar and passes, though the masked value is not zero.
  EXPECT_NE(LONG(WS_CAPTION), style & WS_CAPTION) << "no title bar";
  // CreateDialogParam shows the window at once when the template carries WS_VISIBLE, so the
  // template must leave it out.
  EXPECT_FALSE(style & WS_VISIBLE) << "the splash is shown by the code";
  HWND picture = GetDlgItem(banner, IDC_BANNER_PICTURE);
  ASSERT_TRUE(picture);
  char cls[32] = {};
  GetClassNameA(picture, cls, sizeof cls);
  EXPECT_STRCASEEQ("Static", cls);
  char title[64] = {};
  GetWindowTextA(banner, title, sizeof title);
  EXPECT_STREQ("", title);

  // The picture is painted from the control's corner and clipped to it: all of it must fit.
  HBITMAP bitmap = LoadBitmapA(Self(), MAKEINTRESOURCEA(IDB_BANNER));
  // The picture may be absent from the build. The checks above still count then, and only the size
  // comparison is left out.
  if (bitmap) {
    BITMAP b = {};
    GetObjectA(bitmap, sizeof b, &b);
    RECT r = {};
    GetClientRect(picture, &r);
    // A client rectangle starts at 0,0, so right and bottom are the control's width and height. A
    // control larger than the picture is accepted.
    EXPECT_GE(r.right, b.bmWidth);
    EXPECT_GE(r.bottom, b.bmHeight);
    DeleteObject(bitmap);
  }
  // The window is destroyed before the skip because GTEST_SKIP returns from the test at once.
  DestroyWindow(banner);
  if (!bitmap) GTEST_SKIP() << "built without the images: the picture's size is not checked";
}

}  // namespace
