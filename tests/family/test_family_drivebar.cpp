// test_family_drivebar.cpp -- KVBB32.EXE run from a program folder beside the KV32.EXE stand-in,
// in the family's prefix with a floppy, a CD-ROM, a network and a RAM drive: the buttons and
// the bar's size for each orientation, the faces and letters on the screen, the single
// instance, a drive chosen starting KV32.EXE with its letter index, message 1325, and what
// closing leaves in KORVEL.INI.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/win32_util.h"

namespace {

std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

std::string WindowsIni(const char* name) {
  char dir[MAX_PATH] = "";
  GetWindowsDirectoryA(dir, sizeof dir);
  return std::string(dir) + "\\" + name;
}

std::string IniValue(const std::string& file, const char* section, const char* key) {
  char buf[300] = "";
  GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file.c_str());
  return buf;
}

struct Bar {
  std::string folder;
  std::string journal;
  PROCESS_INFORMATION pi = {};

  // The bar's folder: the scratch folder, or a folder below it (sub starts with "\\").
  explicit Bar(const std::string& name, const std::string& sub = "") {
    folder = testutil::ScratchDir(name) + sub;
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* f : {"KVBB32.EXE", "KV32.EXE"})
      CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (folder + "\\" + f).c_str(), FALSE);
    journal = folder + "\\journal.txt";
  }
  ~Bar() { Stop(); }

  PROCESS_INFORMATION Start() {
    SetEnvironmentVariableA("TK_JOURNAL", journal.c_str());
    std::string line = "\"" + folder + "\\KVBB32.EXE\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION p = {};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &p)) p = {};
    return p;
  }
  void Stop() {
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = {};
  }
  std::string Journal() const { return testutil::ReadFile(journal); }
};

HWND WaitForBar(DWORD ms) {
  for (DWORD t = GetTickCount(); GetTickCount() - t < ms; Sleep(20)) {
    HWND w = FindWindowA("KVBB", "KV DriveBar");
    if (w && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

std::vector<HWND> Buttons(HWND bar) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == "Button" && IsWindowVisible(c)) out.push_back(c);
  return out;
}

RECT ClientRectOf(HWND bar, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  for (DWORD t = GetTickCount(); GetTickCount() - t < ms; Sleep(20))
    if (done()) return true;
  return done();
}

// The pixels of a screen rectangle, 32 bits each, top row first.
std::vector<COLORREF> ScreenPixels(const RECT& r) {
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  std::vector<COLORREF> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

// A bitmap of the bar's own resources as 26 x 26 pixels: the face, and over its lower ten rows
// (3 pixels in from each side) the letter cut from "alpha".
std::vector<COLORREF> ExpectedButton(HMODULE res, const char* face, int letter) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 26, 26);
  HGDIOBJ old = SelectObject(mem, canvas);
  HDC src = CreateCompatibleDC(screen);
  HBITMAP f = LoadBitmapA(res, face), a = LoadBitmapA(res, "alpha");
  HGDIOBJ o2 = SelectObject(src, f);
  BitBlt(mem, 0, 0, 26, 26, src, 0, 0, SRCCOPY);
  SelectObject(src, a);
  BitBlt(mem, 3, 16, 20, 7, src, 20 * letter, 0, SRCCOPY);
  SelectObject(src, o2);
  std::vector<COLORREF> px(26 * 26);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) px[size_t(y) * 26 + x] = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteObject(f);
  DeleteObject(a);
  DeleteObject(canvas);
  DeleteDC(src);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

int Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class DriveBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = WindowsIni("KORVEL.INI");
    DeleteFileA(ini_.c_str());
    c_ = GetSystemMetrics(SM_CYCAPTION) / 2;
  }
  std::string ini_;
  int c_ = 0;
};

// The drives of the family's prefix, in the system's order, with the face each gets.
struct DriveCase {
  char letter;
  const char* face;
};
const DriveCase kDrives[] = {{'a', "floppyup"}, {'c', "hardup"}, {'d', "cdup"},
                             {'n', "netup"},    {'r', "ramup"},  {'z', "hardup"}};

TEST_F(DriveBarTest, ButtonsFacesOrientationDriveChosenAndClose) {
  for (const DriveCase& d : kDrives) {
    char root[] = "A:\\";
    root[0] = char(d.letter - 32);
    if (GetDriveTypeA(root) <= 1) GTEST_SKIP() << "the family prefix has no drive " << root;
  }
  WritePrivateProfileStringA("launch", "left", "00010", ini_.c_str());
  WritePrivateProfileStringA("launch", "Top", "00020", ini_.c_str());
  // Letters in another order than the system's, and one without a drive.
  WritePrivateProfileStringA("Korvel", "drives", "ZRNDCAQ", ini_.c_str());
  // A bar folder with a blank, as the family's "Korvel Gold", beside a program the unquoted
  // command would start in its place.
  Bar bar("drivebar main", "\\Korvel Gold");
  const std::string decoy = bar.folder.substr(0, bar.folder.rfind('\\')) + "\\Korvel.exe";
  CopyFileA((testutil::ProgramFolder() + "\\KV32.EXE").c_str(), decoy.c_str(), FALSE);
  bar.pi = bar.Start();
  ASSERT_TRUE(bar.pi.hProcess);
  HWND w = WaitForBar(20000);
  ASSERT_TRUE(w);

  RECT wr;
  GetWindowRect(w, &wr);
  EXPECT_EQ(10, wr.left);
  EXPECT_EQ(20, wr.top);
  EXPECT_EQ(158, wr.right - wr.left) << "six buttons in a row and the border";
  EXPECT_EQ(c_ + 28, wr.bottom - wr.top);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) << "visible defaults to on top";

  std::vector<HWND> buttons = Buttons(w);
  ASSERT_EQ(6u, buttons.size());
  HMODULE res = LoadLibraryExA((bar.folder + "\\KVBB32.EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(res);
  for (int i = 0; i < 6; ++i) {
    HWND b = GetDlgItem(w, i);
    ASSERT_TRUE(b) << i;
    RECT r = ClientRectOf(w, b);
    EXPECT_EQ(26 * i, r.left) << i;
    EXPECT_EQ(c_, r.top) << i;
    EXPECT_EQ(26, r.right - r.left) << i;
    EXPECT_EQ(26, r.bottom - r.top) << i;
    RECT screen;
    GetWindowRect(b, &screen);
    std::vector<COLORREF> want = ExpectedButton(res, kDrives[i].face, kDrives[i].letter - 'a');
    int diff = 0;
    WaitFor([&] { return (diff = Differences(ScreenPixels(screen), want)) == 0; }, 3000);
    EXPECT_EQ(0, diff) << "button " << i << " of drive " << kDrives[i].letter << " shows " << kDrives[i].face;
  }
  FreeLibrary(res);

  // A second start activates the first and ends.
  PROCESS_INFORMATION second = bar.Start();
  ASSERT_TRUE(second.hProcess);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.hProcess, 15000));
  DWORD code = 99;
  GetExitCodeProcess(second.hProcess, &code);
  EXPECT_EQ(0u, code);
  CloseHandle(second.hProcess);
  CloseHandle(second.hThread);
  int bars = 0;
  for (HWND h = FindWindowA("KVBB", nullptr); h; h = FindWindowExA(nullptr, h, "KVBB", nullptr)) ++bars;
  EXPECT_EQ(1, bars);

  // Columns and back: the top-left corner stays and every button moves.
  SendMessageA(w, WM_COMMAND, 304, 0);
  GetWindowRect(w, &wr);
  EXPECT_EQ(10, wr.left);
  EXPECT_EQ(20, wr.top);
  EXPECT_EQ(28, wr.right - wr.left);
  EXPECT_EQ(158 + c_, wr.bottom - wr.top);
  for (int i = 0; i < 6; ++i) {
    RECT r = ClientRectOf(w, GetDlgItem(w, i));
    EXPECT_EQ(0, r.left) << i;
    EXPECT_EQ(c_ + 26 * i, r.top) << i;
  }
  SendMessageA(w, WM_COMMAND, 304, 0);
  GetWindowRect(w, &wr);
  EXPECT_EQ(158, wr.right - wr.left);
  EXPECT_EQ(78, ClientRectOf(w, GetDlgItem(w, 3)).left);

  // The strip right of the menu box drags the bar; the box itself does not.
  POINT strip = {c_ + 5, 1}, box = {1, 1};
  ClientToScreen(w, &strip);
  ClientToScreen(w, &box);
  EXPECT_EQ(HTCAPTION, SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y)));
  EXPECT_NE(HTCAPTION, SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)));

  // A click on drive D: runs the bar folder's KV32.EXE with 3.
  PostMessageA(w, WM_COMMAND, 2, reinterpret_cast<LPARAM>(GetDlgItem(w, 2)));
  EXPECT_TRUE(WaitFor([&] { return bar.Journal().find("kv32: args [3]") != std::string::npos; }, 15000))
      << bar.Journal();
  EXPECT_TRUE(WaitFor([&] { return FindWindowA("KORVEL", nullptr) != nullptr; }, 15000));

  // Message 1325 after the drives changed: the buttons are rebuilt, the bar keeps its size.
  WritePrivateProfileStringA("Korvel", "drives", "cd", ini_.c_str());
  SendMessageA(w, 1325, 0, 0);
  EXPECT_EQ(2u, Buttons(w).size());
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(158, after.right - after.left);

  // Always Visible off, then "&Close": the file manager is asked to close, [launch] is written.
  SendMessageA(w, WM_COMMAND, 300, 0);
  EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  PostMessageA(w, WM_COMMAND, 61536, 0);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bar.pi.hProcess, 15000));
  EXPECT_TRUE(WaitFor([&] { return bar.Journal().find("kv32: WM_CLOSE") != std::string::npos; }, 15000))
      << bar.Journal();
  EXPECT_EQ("00010", IniValue(ini_, "launch", "left"));
  EXPECT_EQ("00020", IniValue(ini_, "launch", "top"));
  EXPECT_EQ("00001", IniValue(ini_, "launch", "horz"));
  EXPECT_EQ("00000", IniValue(ini_, "launch", "visible"));
}

TEST_F(DriveBarTest, StoredPlaceOffScreenColumnsAndDoubleClickClose) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  WritePrivateProfileStringA("launch", "left", "02000", ini_.c_str());
  WritePrivateProfileStringA("launch", "top", "02000", ini_.c_str());
  WritePrivateProfileStringA("launch", "horz", "00000", ini_.c_str());
  WritePrivateProfileStringA("launch", "visible", "00000", ini_.c_str());
  WritePrivateProfileStringA("Korvel", "drives", "cz", ini_.c_str());
  Bar bar("drivebar columns");
  bar.pi = bar.Start();
  ASSERT_TRUE(bar.pi.hProcess);
  HWND w = WaitForBar(20000);
  ASSERT_TRUE(w);
  RECT wr;
  GetWindowRect(w, &wr);
  EXPECT_EQ(sw - 78, wr.left);
  EXPECT_EQ(sh - 26, wr.top);
  EXPECT_EQ(28, wr.right - wr.left);
  EXPECT_EQ(2 * 26 + 2 + c_, wr.bottom - wr.top);
  EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(c_ + 26, ClientRectOf(w, GetDlgItem(w, 1)).top);

  // A double-click on the menu box closes the bar; drive clicks start nothing from then on.
  PostMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bar.pi.hProcess, 15000));
  EXPECT_EQ(std::string::npos, bar.Journal().find("kv32: args"));
  EXPECT_EQ("00000", IniValue(ini_, "launch", "horz"));
  char left[16];
  GetPrivateProfileStringA("launch", "left", "", left, sizeof left, ini_.c_str());
  EXPECT_EQ(std::to_string(sw - 78), std::to_string(atoi(left)));
  EXPECT_EQ(5u, std::string(left).size());
}

}  // namespace
