// pkzipfix.cpp -- stand-in for the DOS ZIP repair program: pkzipfix <archive> [<folder>].
// It reads the damaged archive, keeps every member whose data is whole and whose CRC holds,
// and writes them with a rebuilt central directory as "PKFIXED.ZIP" in the current
// directory (the archive's folder, where the manager runs it); the damaged archive is left
// as it was. It journals its command line, current directory and what it kept and dropped.
#include <windows.h>

#include <string>
#include <vector>

#include "standins/common/journal.h"
#include "standins/pkzipfix/zip_salvage.h"

namespace {

std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    if (j > i) t.push_back(line.substr(i, j - i));
    i = j;
  }
  if (!t.empty()) t.erase(t.begin());
  return t;
}

bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  out->resize(size);
  DWORD got = 0;
  bool ok = size == INVALID_FILE_SIZE ? false : (size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size));
  CloseHandle(f);
  return ok;
}

}  // namespace

int main() {
  std::string line = GetCommandLineA() ? GetCommandLineA() : "";
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  standin::Journal("pkzipfix", "line=[" + line + "] cwd=[" + cwd + "]");
  std::vector<std::string> args = Arguments(line);
  if (args.empty()) return 16;
  std::vector<uint8_t> data;
  if (!ReadAll(args[0], &data)) {
    standin::Journal("pkzipfix", "cannot read " + args[0]);
    return 2;
  }
  pkzipfix::SalvageReport report;
  std::vector<uint8_t> fixed = pkzipfix::SalvageZip(data, &report);
  std::string kept, dropped;
  for (const std::string& n : report.kept) kept += (kept.empty() ? "" : ",") + n;
  for (const std::string& n : report.dropped) dropped += (dropped.empty() ? "" : ",") + n;
  standin::Journal("pkzipfix", "kept=[" + kept + "] dropped=[" + dropped + "]");
  if (fixed.empty()) return 3;
  HANDLE f = CreateFileA("PKFIXED.ZIP", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  bool ok = WriteFile(f, fixed.data(), static_cast<DWORD>(fixed.size()), &written, nullptr) && written == fixed.size();
  CloseHandle(f);
  if (!ok) DeleteFileA("PKFIXED.ZIP");
  return ok ? 0 : 4;
}
