// lha.cpp -- LHA.EXE stand-in: a console program that journals its command line and current
// folder (TK_JOURNAL) and carries out the extraction commands the family's viewer and link
// library give it: "e" (without the stored folders) and "x" (or "e" with the option /x, with them),
// then the archive, an output folder ending in "\" (default: the current folder) and the members
// (names, wildcards, "@" and a list file; none or "*.*" for all). Other commands are journalled
// and refused. Names that would leave the output folder are refused.
// Exit codes: 0 done, 1 some members failed, 2 the archive cannot be read, 3 command not served.
#include <windows.h>

#include <string>
#include <vector>

#include "shared/wildcard.h"
#include "standins/common/journal.h"
#include "standins/lha/lzh_archive.h"

namespace {

using standin::lha::Decoded;
using standin::lha::Member;

// Splits at blanks and tabs outside quotes and drops the quotes. A backslash before a quote is an
// ordinary character here, so "C:\out dir\" in quotes keeps its last backslash; the C runtime's
// argv would take that pair as an escaped quote.
std::vector<std::string> Tokens(const char* line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// Succeeds only if the whole file was read. An empty file counts as read and leaves the vector
// empty.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr), got = 0;
  out->resize(size);
  bool ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
  CloseHandle(f);
  return ok;
}

// A member's name or folder that stays inside the output folder: no drive, no root, no "..".
bool Contained(const std::string& path) {
  // A colon is refused at any position, not just after a drive letter.
  if (path.empty() || path[0] == '\\' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only a whole part counts: "a\..\b" is refused, "a..b" is not.
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// A pattern with a backslash is compared with the folder and name together, one without it with
// the name alone, so "*.TXT" also finds members in stored folders.
bool Wanted(const Member& m, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  std::string full = m.folder.empty() ? m.name : m.folder + "\\" + m.name;
  for (const std::string& p : patterns) {
    const std::string& subject = p.find('\\') != std::string::npos ? full : m.name;
    if (MatchWildcard(subject.c_str(), p.c_str())) return true;
  }
  return false;
}

// The search starts at 3 to pass the backslash of "C:\". For "C:\out\sub" it finds the one at 6
// and creates "C:\out", and the last line creates the full path. Results are ignored because a
// level may already exist; a real failure shows when the file itself cannot be created.
void CreateLevels(const std::string& folder) {
  for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
    CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

int main() {
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  standin::Journal("lha", std::string("command [") + GetCommandLineA() + "] folder [" + cwd + "]");
  std::vector<std::string> t = Tokens(GetCommandLineA());
  std::string command;
  bool folders = false;
  std::vector<std::string> plain;
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string& a = t[i];
    // The first word is the command whatever it looks like, so options are recognised only after
    // it.
    if (command.empty()) {
      command = a;
      continue;
    }
    // In "-m/x" the "/" at 2 is followed by x and turns folders on; "/x-" and "/x0" turn them off.
    // A later option overrides an earlier one, and a lone "-" is kept as a plain word.
    if (a[0] == '/' || (a[0] == '-' && a.size() > 1)) {
      // Options may be run together ("-m/x"); only /x (stored folders) matters here.
      for (size_t k = 0; k < a.size(); ++k)
        if ((a[k] == '/' || a[k] == '-') && k + 1 < a.size() && (a[k + 1] == 'x' || a[k + 1] == 'X'))
          folders = !(k + 2 < a.size() && (a[k + 2] == '-' || a[k + 2] == '0'));
      continue;
    }
    plain.push_back(a);
  }
  // Setting this bit lowers ASCII letters, so "E" and "X" are served too. The test for "x" comes
  // after the options, so "x" keeps the folders even with "/x-".
  for (char& c : command) c = char(c | 0x20);
  if (command == "x") folders = true;
  if ((command != "e" && command != "x") || plain.empty()) {
    standin::Journal("lha", "not served: [" + command + "]");
    return 3;
  }
  const std::string archive = plain[0];
  std::string home = cwd;
  size_t first_member = 1;
  // The ending alone marks an output folder: "out\" is one, while "out" is taken as a member name.
  if (plain.size() > 1 && (plain[1].back() == '\\' || plain[1].back() == ':')) {
    home = plain[1];
    first_member = 2;
  }
  if (!home.empty() && home.back() != '\\') home += '\\';
  std::vector<std::string> patterns;
  for (size_t i = first_member; i < plain.size(); ++i) {
    // Either form selects everything, so patterns gathered so far are dropped and later words are
    // not looked at.
    if (plain[i] == "*.*" || plain[i] == "*") {
      patterns.clear();
      patterns.push_back("*");
      break;
    }
    if (plain[i][0] == '@') {
      std::vector<uint8_t> list;
      ReadWhole(plain[i].substr(1), &list);
      std::string line;
      // Runs one step past the end and supplies a line break there, so a last line without one
      // still counts. The empty line between CR and LF is skipped.
      for (size_t k = 0; k <= list.size(); ++k) {
        char c = k < list.size() ? char(list[k]) : '\n';
        if (c == '\r' || c == '\n') {
          if (!line.empty()) patterns.push_back(line);
          line.clear();
        } else {
          line += c == '/' ? '\\' : c;
        }
      }
      continue;
    }
    patterns.push_back(plain[i]);
  }
  // An empty list is how Wanted is told to take every member; this also covers a list file whose
  // only line is "*".
  if (patterns.size() == 1 && patterns[0] == "*") patterns.clear();

  std::vector<uint8_t> bytes;
  if (!ReadWhole(archive, &bytes)) {
    standin::Journal("lha", "cannot open [" + archive + "]");
    return 2;
  }
  size_t start = 0;
  // An .EXE archive has program code before its first header, so the start is searched for; other
  // archives are read from offset 0.
  if (archive.size() > 4 && lstrcmpiA(archive.c_str() + archive.size() - 4, ".EXE") == 0)
    start = standin::lha::FindFirstHeader(bytes.data(), bytes.size());
  std::vector<Member> members;
  bool whole = standin::lha::ReadMembers(bytes.data(), bytes.size(), start, &members);
  // Damaged headers count as one failure, but the members that were read are still extracted.
  int failed = whole ? 0 : 1;
  if (!whole) standin::Journal("lha", "damaged headers");
  for (const Member& m : members) {
    if (!Wanted(m, patterns)) continue;
    // Without folders, members of the same name share one target and the later one overwrites the
    // earlier.
    std::string rel = folders && !m.folder.empty() ? m.folder + "\\" + m.name : m.name;
    if (!Contained(rel)) {
      standin::Journal("lha", "refused [" + rel + "]");
      ++failed;
      continue;
    }
    std::vector<uint8_t> data;
    // Decoding comes before the target is opened, so a member that fails here leaves an existing
    // file as it was.
    Decoded d = standin::lha::DecodeMember(bytes.data() + m.data_offset, m.packed, m, &data);
    if (d != Decoded::kOk) {
      standin::Journal("lha", std::string(d == Decoded::kUnsupported ? "method not served [" : "damaged [") + rel +
                                  "] " + m.method);
      ++failed;
      continue;
    }
    std::string target = home + rel;
    size_t cut = target.rfind('\\');
    // For "C:\a.txt" the cut is 2, the root, and there is no folder to create.
    if (cut != std::string::npos && cut > 2) CreateLevels(target.substr(0, cut));
    HANDLE f = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    // An empty member needs no write; creating the file is enough.
    bool ok = f != INVALID_HANDLE_VALUE && (data.empty() || (WriteFile(f, data.data(), DWORD(data.size()), &put,
                                                                       nullptr) &&
                                                             put == data.size()));
    if (f != INVALID_HANDLE_VALUE) {
      FILETIME local, utc;
      // The stored time is taken as local and converted, since file times are kept in UTC. It is
      // set after the data because writing would change it again. A zero date leaves the time of
      // extraction.
      if (m.dos_date && DosDateTimeToFileTime(m.dos_date, m.dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(f, nullptr, nullptr, &utc);
      CloseHandle(f);
    }
    standin::Journal("lha", std::string(ok ? "extracted [" : "cannot write [") + target + "]");
    if (!ok) ++failed;
  }
  return failed ? 1 : 0;
}
