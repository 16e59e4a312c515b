// pkware.cpp -- stand-ins for the DOS PKZIP and PKUNZIP (one source, two programs). They do
// real work through the suite's own engines, which lie beside them: the options become one
// quiet engine call, so the archives and extracted files are real. Each journals its command
// line (passwords masked), its current directory and TKWORK. A password ("-s") is dropped:
// the engines read none.
//
// Names are read as the DOS programs read them: the line splits at blanks and knows no quotes;
// "@file" names a list file, one name a line, the blanks around it dropped. Where a name picks
// members of the archive (every PKUNZIP name; PKZIP's -d and -c), it is a DOS pattern, letter
// case ignored and "/" read as "\": one with a folder is matched against the whole stored name,
// one without against the name behind the member's last folder, in every folder. The members
// picked reach the engine each by its exact stored name; names that pick none end the run with
// PKUNZIP's 11 ("no files found") or PKZIP's 12 ("nothing to do"), and nothing is done.
// Errors end the run with the engine's code; the DOS programs print them and ask nothing, so
// the engine's question whether to show its error log is answered No.
#include <windows.h>

#include <string>
#include <vector>

#include "engines/common/core/cmdtext.h"
#include "engines/common/engine_api.h"
#include "engines/zip/archive/archive_io.h"
#include "shared/wildcard.h"
#include "standins/common/journal.h"
#include "standins/common/mask.h"
#include "standins/common/member_out.h"
#include "standins/pkware/typed_comment.h"

namespace {

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) t.push_back(s.substr(i, j - i));
    i = j;
  }
  return t;
}

std::string OwnFolder() {
  char p[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, p, sizeof p);
  std::string s = p;
  return s.substr(0, s.rfind('\\'));
}

bool ReadWhole(const std::string& path, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!standin::ReadWholeFile(path, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// A list file's names: one a line, the blanks around each dropped, empty lines skipped.
void AddListNames(const std::string& text, std::vector<std::string>* names) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
    if (a != std::string::npos) names->push_back(line.substr(a, b - a + 1));
    at = end + 1;
  }
}

// The archive's stored names; false when it cannot be read.
bool StoredNames(const std::string& archive, std::vector<std::string>* out) {
  std::vector<uint8_t> bytes;
  if (!standin::ReadWholeFile(archive, &bytes)) return false;
  tk::zip::MemorySource source(std::move(bytes));
  tk::zip::ZipEntryList list;
  tk::zip::ZipArchiveInfo info;
  if (tk::zip::ReadExistingArchive(source, archive, &list, &info, [](const std::string&, const std::string&) {}) != 0)
    return false;
  for (const tk::zip::ZipEntry& e : list.entries()) out->push_back(e.entry_name);
  return true;
}

// The engine's question after errors, answered No: a DOS program asks nothing.
BOOL CALLBACK HoldsErrorsQuestion(HWND child, LPARAM found) {
  char text[128] = "";
  GetWindowTextA(child, text, sizeof text);
  if (std::string(text).find("Errors Have Been Found") != std::string::npos) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}
LRESULT CALLBACK DeclineErrorLog(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wparam);
    bool found = false;
    EnumChildWindows(box, HoldsErrorsQuestion, reinterpret_cast<LPARAM>(&found));
    if (found) PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int main() {
  const char* cmd = GetCommandLineA();
  std::string line = cmd ? cmd : "";
  std::vector<std::string> tokens = Split(line);
  if (tokens.empty()) return 16;
  tokens.erase(tokens.begin());  // the program
  char cwd[MAX_PATH] = "", work[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  GetEnvironmentVariableA("TKWORK", work, sizeof work);
  standin::Journal(TK_PKWARE_NAME, "line=[" + standin::MaskPasswords(line) + "] cwd=[" + cwd + "] TKWORK=[" + work + "]");

#ifdef TK_PKWARE_UNZIP
  const bool names_members = true;
#else
  bool names_members = false;
  for (const std::string& t : tokens)
    if (t.size() >= 2 && t[0] == '-' && (t[1] == 'd' || t[1] == 'D' || t[1] == 'c' || t[1] == 'C')) names_members = true;
#endif
  // The options and the archive (with PKUNZIP's target folder) stay as they are; the names
  // that pick members are gathered.
  std::string text, archive;
  std::vector<std::string> names;
  for (const std::string& t : tokens) {
    if (t.size() >= 2 && t[0] == '-' && (t[1] == 's' || t[1] == 'S')) continue;
    const bool option = t[0] == '-';
    const bool target = t.back() == '\\';
    if (!option && archive.empty()) {
      archive = t;
    } else if (names_members && !option && !target) {
      std::string list;
      if (t[0] != '@') names.push_back(t);
      else if (ReadWhole(t.substr(1), &list)) AddListNames(list, &names);
      else standin::Journal(TK_PKWARE_NAME, "list file not found: " + t.substr(1));
      continue;
    }
    text += (text.empty() ? "" : "|") + t;
  }
  if (names_members && !names.empty()) {
    std::string path = Backslashed(archive);
    size_t base = path.rfind('\\');
    if (path.find('.', base == std::string::npos ? 0 : base) == std::string::npos) path += ".ZIP";
    std::vector<std::string> stored;
    StoredNames(path, &stored);
    int picked = 0;
    for (const std::string& s : stored) {
      const std::string member = Backslashed(s);
      for (const std::string& n : names)
        if (MatchWildcard(member.c_str(), Backslashed(n).c_str())) {
          text += "|" + tk::ExactSpec(s);
          standin::Journal(TK_PKWARE_NAME, "picked [" + s + "]");
          ++picked;
          break;
        }
    }
    if (!picked) {
      standin::Journal(TK_PKWARE_NAME, "no files found");
#ifdef TK_PKWARE_UNZIP
      return 11;
#else
      return 12;
#endif
    }
  }
  text += "|-q";
  SetWindowsHookExA(WH_CBT, DeclineErrorLog, nullptr, GetCurrentThreadId());
  standin::TypeCommentsFromEnvironment();
  HMODULE lib = LoadLibraryA((OwnFolder() + "\\" + TK_PKWARE_ENGINE).c_str());
  if (!lib) return 9;
  LONG r = 0;
#ifdef TK_PKWARE_UNZIP
  UnzipEntry entry = FindEngineExport<UnzipEntry>(lib, "unzip");
  if (entry) r = entry(nullptr, text.c_str(), EngineCallerConstant);
#else
  ZipEntry entry = FindEngineExport<ZipEntry>(lib, "zip");
  if (entry) r = entry(nullptr, text.c_str(), EngineCallerConstant, 0) ? 0 : 1;
#endif
  FreeLibrary(lib);
  return static_cast<int>(r);
}
