// family_rules.cpp -- the portable rules of the family's setup program and drive bar.
#include "family/core/family_rules.h"

#include <cctype>

namespace tk::family {

// Fills a line of six before it starts the next: the remainder picks the place in the line, the
// quotient the line. The strip lies on top in both layouts, so c is added to y alone. With i = 8
// and c = 11 a horizontal bar gives x 52, y 37 and a vertical one x 26, y 63.
Point ButtonPlace(int i, bool horz, int c) {
  Point p;
  if (horz) {
    p.x = kButtonSide * (i % kPerLine);
    p.y = c + kButtonSide * (i / kPerLine);
  } else {
    p.x = kButtonSide * (i / kPerLine);
    p.y = c + kButtonSide * (i % kPerLine);
  }
  return p;
}

// The line length must agree with ButtonPlace, or buttons fall outside the window. Eight buttons
// make (8 + 5) / 6 = 2 lines, so along is 158 and across 54; with c = 11 the bar is 158 x 65
// horizontal and 54 x 169 vertical. No buttons still leave one empty line.
Size BarSize(int n, bool horz, int c) {
  if (n < 0) n = 0;
  // Up to six buttons the bar is as long as its buttons; from seven on it is a full line of six
  // and grows by one line for every further six.
  int lines = n <= kPerLine ? 1 : (n + kPerLine - 1) / kPerLine;
  // 26 drives need (26 + 5) / 6 = 5 lines, so the cap takes effect only above 30 buttons.
  if (lines > 5) lines = 5;
  int along = n <= kPerLine ? kButtonSide * n + 2 : kButtonSide * kPerLine + 2;
  int across = kButtonSide * lines + 2;
  Size s;
  if (horz) {
    s.width = along;
    s.height = c + across;
  } else {
    s.width = across;
    s.height = along + c;
  }
  return s;
}

// On a 1024 x 768 screen a left of 1000 is past 998 and becomes 946, three button widths from the
// edge; a top of 750 is past 742 and becomes 742.
Point FirstBarPlace(int left, int top, int screen_width, int screen_height) {
  Point p{left, top};
  if (left > screen_width - kButtonSide) p.x = screen_width - 78;
  if (top > screen_height - kButtonSide) p.y = screen_height - kButtonSide;
  return p;
}

std::string ProfileNumber(long long value) {
  if (value < 0) value = 0;
  // Keeps the first quotient to one digit: 100000 / 10000 would be 10, and '0' + 10 is not a
  // digit.
  if (value > 99999) value = 99999;
  std::string s;
  for (long long d = 10000; d >= 1; d /= 10) {
    s += char('0' + value / d);
    value %= d;
  }
  return s;
}

std::vector<int> ChosenDrives(const std::vector<std::string>& entries, const std::string& drives) {
  std::vector<int> out;
  for (const std::string& e : entries) {
    if (e.size() < 5 || e.compare(0, 2, "[-") != 0) continue;
    char letter = char(std::tolower(static_cast<unsigned char>(e[2])));
    if (letter < 'a' || letter > 'z') continue;
    if (drives.find(letter) == std::string::npos) continue;
    // ReadDriveList copies the result into an array of kMaxDrives entries, so the list must not
    // grow longer.
    if (out.size() < size_t(kMaxDrives)) out.push_back(letter - 'a');
  }
  return out;
}

int FaceBitmap(int drive_type, bool pressed) {
  int face;
  switch (drive_type) {
    case 2: face = 0; break;  // floppy
    case 3: face = 1; break;  // hard
    case 4: face = 2; break;  // net
    case 5: face = 3; break;  // cd
    case 6: face = 4; break;  // ram
    default: return -1;
  }
  return face * 2 + (pressed ? 1 : 0);
}

std::string FileManagerCommand(const std::string& bar_folder, int letter_index) {
  // Quoted when the folder holds a blank: unquoted, the system would try "C:\Korvel.exe" first.
  std::string program = bar_folder + "KV32.EXE";
  if (program.find(' ') != std::string::npos) program = "\"" + program + "\"";
  return program + " " + std::to_string(letter_index);
}

// Takes the root off the front, splits the rest at the separators and joins the parts again,
// recording each longer path as a folder to create. "C:\A\\B\" has the root "C:\" and the parts A
// and B; it gives "C:\A" and "C:\A\B" to create, and the latter as dir.
InstallPath BuildInstallDir(const std::string& typed) {
  InstallPath r;
  std::string text = typed;
  while (!text.empty() && (text.back() == ' ')) text.pop_back();
  if (text.empty()) return r;

  // The root part that is kept as it was typed.
  std::string root;
  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':') {
    root = text.substr(0, 2);
    pos = 2;
    if (pos < text.size() && text[pos] == '\\') root += '\\';
  } else if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    // \\server\share: both names belong to the root and are never created.
    root = "\\\\";
    pos = 2;
    int names = 0;
    while (names < 2) {
      while (pos < text.size() && text[pos] == '\\') ++pos;
      size_t end = text.find('\\', pos);
      if (end == std::string::npos) end = text.size();
      if (end == pos) break;
      if (names) root += '\\';
      root += text.substr(pos, end - pos);
      pos = end;
      ++names;
    }
    if (names < 2) return r;  // a server without a share names no folder
  } else if (text[0] == '\\') {
    root = "\\";
  }

  std::vector<std::string> parts;
  // Setting i to end and then stepping it passes over the separator. Two separators in a row give
  // end == i and so no part, which is how repeated ones collapse.
  for (size_t i = pos; i <= text.size(); ++i) {
    size_t end = text.find('\\', i);
    if (end == std::string::npos) end = text.size();
    if (end > i) parts.push_back(text.substr(i, end - i));
    i = end;
  }

  std::string dir = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Adds a separator only where one is missing: "C:App" becomes "C:\App", a root of "\" is not
    // doubled, and a relative path starts without one.
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    dir += parts[i];
    r.create.push_back(dir);
  }
  // A bare drive is its root, not the drive's current folder.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  if (dir.size() > 2 && dir.compare(0, 2, "\\\\") == 0 && parts.empty()) dir += '\\';
  r.dir = dir;
  r.ok = !dir.empty();
  return r;
}

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string WithoutTrailingSeparator(std::string s) {
  while (s.size() > 1 && s.back() == '\\') s.pop_back();
  return s;
}
}  // namespace

bool SameFolder(const std::string& a, const std::string& b) {
  return Lower(WithoutTrailingSeparator(a)) == Lower(WithoutTrailingSeparator(b));
}

std::string ShownName(const std::string& name) {
  size_t slash = name.rfind('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The product is formed in 64 bits so that it cannot overflow before the division. The result is
// rounded down, so 2 of 3 gives 66; a total of zero or less gives -1 instead of a division by
// zero.
int CopyPercent(int done, int total) { return total > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / total) : -1; }

// Several results share a text, and unlisted ones, 0 included, get the general one, so the number
// is appended to tell them apart. Success has to be sorted out before the call.
std::string UnpackFailureReason(int result) {
  std::string why;
  switch (result) {
    case 1: why = "a file in it is damaged or could not be unpacked"; break;
    case 2:
    case 3:
    case 51: why = "the archive is damaged"; break;
    case 5: why = "there was not enough memory"; break;
    case 9: why = "it could not be opened"; break;
    case 50: why = "a file could not be written (the disk may be full)"; break;
    default: why = "unpacking failed";
  }
  return why + " (DynaZip result " + std::to_string(result) + ")";
}

// Band 0 gives 160 and band 160 gives 0; below zero the mask wraps, so bands 161 to 164 give 255
// down to 252.
int BandBlue(int band) { return (160 - band) & 0xFF; }

// The added 1 makes the 165 bands cover the whole height despite the rounding down: 600 gives 4,
// and 165 * 4 = 660.
int BandHeight(int client_bottom_plus_one) { return client_bottom_plus_one / 165 + 1; }

std::string BrowserIniName(const std::string& wwwpath) {
  size_t slash = wwwpath.rfind('\\');
  if (slash == std::string::npos) return std::string();
  std::string name = wwwpath.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name + ".INI";
}

// A type that is already stored gets its own slot back unless an empty slot comes first. The loop
// has no upper limit, so read must return an empty text or the type at some point.
int FindViewerSlot(const std::function<std::string(int)>& read, const std::string& type) {
  for (int n = 0;; ++n) {
    std::string v = read(n);
    if (v.empty() || v == type) return n;
  }
}

std::string BrowserViewerCommand(const std::string& install_dir) {
  return "\"" + install_dir + "\\ZA32.EXE %ls\"";
}

const char kShellExtensionClassId[] = "{3C7E8A41-92B5-11CF-A3D2-0020AF6B1C05}";

std::vector<ClassesRow> ShellExtensionRows(const std::string& install_dir) {
  const std::string id = kShellExtensionClassId;
  // RegCreateKey refuses a key that starts with a separator: the class key goes in as "CLSID\\...".
  const std::string clsid = "CLSID\\" + id;
  std::string dll = install_dir;
  if (dll.empty() || dll.back() != '\\') dll += '\\';
  dll += "LBSHELL.DLL";
  // In the last row the key itself carries the class id, so name and data stay empty.
  return {
      {clsid, "", "Lumbra Shell Extension"},
      {clsid + "\\InProcServer32", "ThreadingModel", "Apartment"},
      {clsid + "\\InProcServer32", "", dll},
      {"*\\shellex\\ContextMenuHandlers\\Lumbra", "", id},
      {"Directory\\shellex\\DragDropHandlers\\Lumbra", "", id},
      {"Folder\\shellex\\ContextMenuHandlers\\" + id, "", ""},
  };
}

namespace {
// A program path as a command's first word: quoted when it holds a blank.
std::string ProgramWord(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}
}  // namespace

// The file names are appended directly, so short_dir must end with its separator. The "exefile"
// rows stay last because they alone carry the last_rows mark.
std::vector<ClassesRow> AssociationRows(const std::string& short_dir) {
  const std::string viewer = ProgramWord(short_dir + "ZA32.EXE");
  const std::string open = viewer + " " + " \"%1\"";
  std::vector<ClassesRow> rows;
  for (const char* ext : {".zip", ".lzh", ".gz", ".tar"}) {
    rows.push_back({ext, "", ""});
    rows.push_back({std::string(ext) + "\\shell\\open", "", "&Prismet"});
    rows.push_back({std::string(ext) + "\\shell\\open\\command", "", open});
  }
  rows.push_back({".zip\\shellex\\drophandler", "", kShellExtensionClassId});
  rows.push_back({".LBZ", "", ""});
  rows.push_back({".LBZ\\shell\\open\\command", "", ProgramWord(short_dir + "DU32.EXE") + " \"@%1\""});
  rows.push_back({".zip\\shell\\lbsfx", "", "Self-extracting &EXE"});
  rows.push_back({".zip\\shell\\lbsfx\\command", "", ProgramWord(short_dir + "LBSFX.exe") + " " + " \"%1\" /Q"});
  rows.push_back({"exefile\\shell\\Prismet", "", "&Prismet", true});
  rows.push_back({"exefile\\shell\\Prismet\\command", "", open, true});
  return rows;
}

std::vector<std::string> ProgramManagerCommands(const std::string& install_dir) {
  std::string dir = install_dir;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  auto add = [&](const char* file, const char* description) {
    return "[AddItem(\"" + dir + file + "\", " + description + " )]";
  };
  // The group command comes first because Program Manager applies the item commands to the active
  // group. "KV Setup" is deleted without being added again.
  return {
      "[creategroup(Korvel Gold, Korvel)]",
      "[DeleteItem(KV Setup)]",
      "[DeleteItem(KV Drive Bar)]",
      add("KVBB32.EXE", "KV Drive Bar"),
      "[DeleteItem(Korvel for Win 32)]",
      add("KV32.EXE", "Korvel for Win 32"),
      "[DeleteItem(FormatDisk)]",
      add("KVFORM32.EXE", "FormatDisk"),
      "[DeleteItem(Disk Copy)]",
      add("KVCOPY32.EXE", "Disk Copy"),
      "[DeleteItem(Korvel Gold Uninstall)]",
      add("KVGUN.EXE", "Korvel Gold Uninstall"),
      "[DeleteItem(Lumbra for Win32)]",
      add("DU32.EXE", "Lumbra for Win32"),
      "[DeleteItem(Prismet for Win32)]",
      add("ZA32.EXE", "Prismet for Win32"),
  };
}

std::string FolderOfFound(const std::string& found) {
  size_t slash = found.rfind('\\');
  return slash == std::string::npos ? found : found.substr(0, slash + 1);
}

}  // namespace tk::family
