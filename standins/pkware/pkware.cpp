// pkware.cpp -- stand-ins for the DOS PKZIP and PKUNZIP (one source, two programs). They do
// real work through the suite's own engines, which lie beside them: the options become one
// quiet engine call, so the archives and extracted files are real. Each journals its command
// line (passwords masked), its current directory and TKWORK. A password ("-s") is dropped:
// the engines read none.
#include <windows.h>

#include <string>
#include <vector>

#include "engines/common/engine_api.h"
#include "standins/common/journal.h"
#include "standins/common/mask.h"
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

  std::string text;
  for (const std::string& t : tokens) {
    if (t.size() >= 2 && t[0] == '-' && (t[1] == 's' || t[1] == 'S')) continue;
    text += (text.empty() ? "" : "|") + t;
  }
  text += "|-q";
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
